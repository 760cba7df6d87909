#pragma once
// The folders of a frame controller that the programs reach by FTP, named
// once for every program and tool, and the one way into such a folder: every
// connection to a frame's FTP server is made here.
//
//   Config      the configuration root that holds the folders below
//   Live        the configuration the controller runs, with the packed
//               databases, "CONFIG.NEW" and the stations' ".LVC" markers
//   New         a full send's next configuration, swapped in as Live when
//               the controller activates it
//   Old         the configuration Live held before the last swap
//   Supervisor  the supervisor's copy of the files it reads
//   Log         the controller's event log, one file per day

#include <QLatin1StringView>
#include <QString>
#include <memory>

namespace talmaro {

class TdmFTP;

namespace framefolder {
inline constexpr QLatin1StringView Config{"/home/config"};
inline constexpr QLatin1StringView Live{"/home/config/matrix"};
inline constexpr QLatin1StringView New{"/home/config/matrix.new"};
inline constexpr QLatin1StringView Old{"/home/config/matrix.old"};
inline constexpr QLatin1StringView Supervisor{"/home/config/supervisor"};
inline constexpr QLatin1StringView Log{"/fs/log"};
}  // namespace framefolder

// Logs on to the frame at Address:Port and enters Folder (creating its last
// level when missing). Answers the connection, logged off again when the
// frame refused the log-on or left it in another folder: files must never
// land in whatever folder the frame left us in. Each refusal is logged; the
// connection's LastError() keeps the frame's reason. LoggedOn, when given,
// tells whether the frame took the log-on, whatever became of the folder.
std::unique_ptr<TdmFTP> OpenFrameFolder(const QString& address, int port, const QString& folder,
                                        bool* loggedOn = nullptr);

}  // namespace talmaro

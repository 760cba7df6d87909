#pragma once
// The demo data folder: a kernel with one master frame and a few cards of
// different families (one DSP card working as VU meter processor, two more
// that a configuration build gives their roles), an active book with logic inputs and outputs over those cards' lines
// (stereo lines with two layers, a test line, conference lines, multiplexer audio and data lines of an E1 card), two
// working groups, a salvo and a macro, connection types, GPIO resources of the controller card, alarm functions, a
// panic function, schedules of each timer type, codec DSP figures that allow the multiplexer channels (so that a
// configuration build of the demo is not refused), and an operator "demo" (empty password) whose profile lets it
// operate everything and whose default view shows the connection panel. Made only through the data modules' own
// operations, the same way every time.
//
// The folder is built beside its final place and put there only when it is
// complete: a failed build leaves no half-made folder behind, and an
// existing folder is replaced only when asked to and only when it is a data
// folder (it holds "Kernel.zdb").

#include <QString>
#include <QStringList>
#include <functional>

namespace talmaro {

struct TDemoDataOptions {
  // The data folder to make (what the programs find as "matrix/" beside
  // them).
  QString Folder;
  // Replace an existing data folder; without it an existing, non-empty
  // folder is refused.
  bool Replace = false;
  // Where EmptyKernel.zdb and EmptyBook.zdb are; empty: the "matrix/Empty/"
  // folder beside the running program.
  QString TemplateFolder;
  // A VoIP card in the kernel as well, so that TalmaroLVC makes its VoIP
  // monitor.
  bool VoIP = false;
  // Every name and description the windows show as long as its column
  // holds, and the schedules' times with every digit (two-digit hours,
  // seconds that are not zero): the data that shows what a window cuts.
  bool LongNames = false;
};

// What the demo holds, for the programs' documentation and the tests.
namespace demo {
inline constexpr char UserName[] = "demo";
inline constexpr char Password[] = "";
inline constexpr char BookName[] = "Demo Book";
inline constexpr char FrameName[] = "Demo Frame";
inline constexpr char FrameAddress[] = "127.0.0.1";
inline constexpr int FramePort = 2000;
inline constexpr char StudioGroup[] = "Studio";
inline constexpr char MasterGroup[] = "Master Control";
inline constexpr char SalvoName[] = "Morning Show";
inline constexpr char MacroName[] = "Show Start";
inline constexpr char PanicName[] = "Back To Show";
inline constexpr char ScheduleName[] = "Weekday Show";
// Schedules of the other timer types: the macro every day (interval), the
// on-air lamp monthly, the CD player on the studio monitor weekly.
inline constexpr char DailyScheduleName[] = "Daily Jingle";
inline constexpr char MonthlyScheduleName[] = "Month Start Lamp";
inline constexpr char WeeklyScheduleName[] = "Weekly CD Hour";
// The demo user's default view (tool bar and connection panel shown).
inline constexpr char ViewName[] = "Demo Desk";
// The demo user's touch panel (docked at the bottom; its buttons run the
// macro and the salvo).
inline constexpr char TouchPanelName[] = "Demo Touch Panel";
// The demo user's hardware XY panel (its keys take the salvo, run the
// macro and pick a line).
inline constexpr char XYPanelName[] = "Demo XY Panel";
}  // namespace demo

// Names longer than their fields, as a database written by something else
// may hold them: in the data folder Folder, the first name of every name
// field of the kernel and the books (every text field declared with a length
// whose column holds a name, an alias, a description, a caption or a display
// text) goes on past its field, to Characters characters, and a user with
// such a name and description is added. The users the programs log on with
// keep their names, and so do the texts the programs look rows up by (the
// windows of saved views, the fields of views, the input and output types).
// Answers the fields so filled ("Book1.zdb: LogicLines.Name"); raises
// EDatabaseError.
QStringList MakeNamesOverlong(const QString& folder, qsizetype characters);

class TDemoDataBuilder {
 public:
  explicit TDemoDataBuilder(TDemoDataOptions options);

  // Each step as it starts ("Kernel: card QX401 in slot 1", ...).
  std::function<void(const QString&)> OnProgress;

  // Makes the folder; false with ErrorText() when anything fails (the
  // folder named is then as it was).
  bool Build();
  const QString& ErrorText() const { return error_; }

 private:
  void Progress(const QString& text) const;
  bool CheckTarget(bool& replacing);
  bool PutInPlace(const QString& stage, bool replacing);

  TDemoDataOptions options_;
  QString error_;
};

}  // namespace talmaro

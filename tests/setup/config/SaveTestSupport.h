#pragma once
// The save phase of the generator against real frames: the satellite
// fixture with its main frame served by one FTP server on 127.0.0.1 and its
// satellite by another on 127.0.0.3, both on the same port as frames are.

#include "GeneratorTestSupport.h"

#include "common/SettingsKeys.h"
#include "support/servers/FtpServer.h"
#include "transfer/udmFTP.h"

namespace talmaro::test {

class SaveTest : public GeneratorTest {
 protected:
  static inline const QString kMain = QStringLiteral("127.0.0.1");
  static inline const QString kSatellite = QStringLiteral("127.0.0.3");

  void SetUp() override {
    if (const QString why = UnusableLoopbackAddress({kMain, kSatellite}); !why.isEmpty())
      GTEST_SKIP() << why.toStdString();
    fx.BuildSatelliteFrame(2);
    fx.ExecK(QStringLiteral("UPDATE Rack SET IP1 = ? WHERE IDRACK = ?"), {kSatellite, fx.satRack});
    fx.inst.WriteSetting(QStringLiteral("FTP"), QStringLiteral("Passive"), QStringLiteral("0"));
  }
  void TearDown() override {
    main.Stop();
    satellite.Stop();
  }

  // Starts both servers, each with /home/config; the satellite's with its
  // own options (its address and port are set here).
  void StartServers(FtpServer::Options mainOptions = {}, FtpServer::Options satOptions = {}) {
    mainOptions.address = kMain;
    if (mainOptions.password.isEmpty()) mainOptions.password = QString::fromLatin1(ini::FtpPassword.def);
    satOptions.address = kSatellite;
    if (satOptions.password.isEmpty()) satOptions.password = QString::fromLatin1(ini::FtpPassword.def);
    QString why;
    ASSERT_TRUE(StartFramesFtp({&main, &satellite}, {mainOptions, satOptions}, &why)) << why.toStdString();
    main.MakeFolder(QStringLiteral("/home/config"));
    satellite.MakeFolder(QStringLiteral("/home/config"));
  }

  void Setting(const char* section, const char* key, const char* value) {
    fx.inst.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(value));
  }

  // A generator for the main frame, built (full or partial) with upload on.
  std::unique_ptr<TdmGenerateMXConfig> BuildForSave(bool newConfig, bool upload = true) {
    auto gen = MakeGenerator();
    gen->SetHost(kMain);
    gen->FTPPort = main.Port();
    try {
      gen->Generate(newConfig, upload);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "build failed: " << e.what();
    }
    progress.clear();
    return gen;
  }

  // The arguments of one verb in the server's command log, in order.
  static QStringList Args(const FtpServer& server, const QString& verb) {
    QStringList out;
    for (const QString& c : server.Commands())
      if (c.section(QLatin1Char(' '), 0, 0) == verb) out << c.section(QLatin1Char(' '), 1);
    return out;
  }
  static QStringList BaseNames(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << p.section(QLatin1Char('/'), -1);
    return out;
  }
  static QByteArray Bytes(const TGenerateObject* w) { return TGenerateObject::LinesToBytes(w->GetLines()); }

  FtpServer main;
  FtpServer satellite;
};

}  // namespace talmaro::test

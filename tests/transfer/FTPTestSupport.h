#pragma once
// A private program folder with its settings file, a local folder for the
// transfers and a real FTP server on loopback holding the frame's folder
// "/home/config/matrix", for the tests of the FTP module.

#include <gtest/gtest.h>

#include <QDir>
#include <QMap>
#include <memory>

#include "common/SettingsKeys.h"
#include "platform/IniFile.h"
#include "support/TestUtil.h"
#include "support/servers/FtpServer.h"
#include "transfer/udmFTP.h"

namespace talmaro::test {

inline QString ShippedFtpPassword() { return QString::fromLatin1(ini::FtpPassword.def); }

class FTPTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<ProgramPathScope>(program_.path(), "TalmaroSetup");
    WriteSettings();
  }
  void TearDown() override {
    server_.Stop();
    scope_.reset();
  }

  // The [FTP] section of the settings file ("Key" -> value).
  void WriteSettings(const QMap<QString, QString>& ftp = {}) {
    QFile::remove(program_.file("TalmaroSetup.INI"));
    IniFile ini(program_.file("TalmaroSetup.INI"));
    ini.SetValue("FTP", "Passive", "0");
    for (auto it = ftp.cbegin(); it != ftp.cend(); ++it) ini.SetValue("FTP", it.key(), it.value());
    ini.Save();
  }

  // Starts the server (with the shipped password unless one is given) and
  // makes the frame's folder.
  void StartServer(FtpServer::Options options = {}) {
    if (options.password.isEmpty()) options.password = ShippedFtpPassword();
    ASSERT_TRUE(server_.Start(options)) << server_.Error().toStdString();
    server_.MakeFolder(framefolder::Live);
  }

  std::unique_ptr<TdmFTP> LogOn(const QString& folder = framefolder::Live) {
    auto ftp = std::make_unique<TdmFTP>("127.0.0.1", server_.Port());
    ftp->RemoteFolder = folder;
    ftp->SetConnected(true);
    return ftp;
  }

  // Everything in the local folder, hidden entries included (a temporary
  // file left behind shows here).
  QStringList LocalEntries() const {
    return QDir(local_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

  TempDir program_;
  TempDir local_;
  FtpServer server_;
  std::unique_ptr<ProgramPathScope> scope_;
};

}  // namespace talmaro::test

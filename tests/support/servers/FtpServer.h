#pragma once
// A real FTP server for the tests: Debian's pyftpdlib, started with
// /usr/bin/python3 on a free loopback port, serving a private root folder
// that the test reads and writes directly. The server records every command
// it receives (a password is recorded without its value), lists folders
// sorted by name, can refuse folders by permission, can break the download
// of chosen files part way and can add hostile names to its listings.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "support/TestUtil.h"
#include "support/servers/ScriptServer.h"

namespace talmaro::test {

class FtpServer {
 public:
  struct Options {
    QString user = QStringLiteral("root");
    QString password;
    // Remote folder (absolute, e.g. "/home/config/locked") -> the server's
    // permission letters for it and below ("" refuses even to enter it,
    // "elr" allows reading only).
    QList<QPair<QString, QString>> permissions;
    // Remote file name (base name) -> bytes sent before reading it fails,
    // so that its download ends with an error part way.
    QMap<QString, qint64> failReadsAfter;
    // Names a hostile server adds to every listing (as files of 3 bytes).
    QStringList fakeListing;
    // Answer the machine listing (MLSD) as unknown, as older servers do.
    bool noMachineListing = false;
    // Never answer QUIT (the connection stays open until the client closes
    // it), as a frame busy elsewhere may do.
    bool silentQuit = false;
    // The loopback address to listen on.
    QString address = QStringLiteral("127.0.0.1");
    // The port; 0 lets the system pick a free one (servers of several frames
    // on their own addresses share one port, as frames do).
    quint16 port = 0;

    Options& WithPassword(const QString& value) {
      password = value;
      return *this;
    }
    Options& WithPermission(const QString& folder, const QString& letters) {
      permissions.append({folder, letters});
      return *this;
    }
    Options& FailReadAfter(const QString& name, qint64 bytes) {
      failReadsAfter.insert(name, bytes);
      return *this;
    }
    Options& WithoutMachineListing() {
      noMachineListing = true;
      return *this;
    }
    Options& WithSilentQuit() {
      silentQuit = true;
      return *this;
    }
    Options& WithFakeListing(const QStringList& names) {
      fakeListing = names;
      return *this;
    }
  };

  FtpServer() = default;
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // Starts the server and waits until it listens; false (with the reason in
  // Error()) when it does not come up.
  bool Start(const Options& options);
  // Ends the server, as a frame that goes away; its port stays the test's
  // until the next start or the end of the object (connections to it are
  // refused, and nobody else can take it meanwhile).
  void Stop() { server_.Stop(); }
  bool Running() const { return server_.Running(); }
  // The port it listens on, after a stop the one it keeps.
  quint16 Port() const { return server_.Port(); }
  QString Error() const { return server_.Error(); }
  // The private root folder ("/" of the server).
  QString Root() const { return root_.path(); }
  // The local path of a remote path ("/home/config/matrix/x" -> Root()+...).
  QString Local(const QString& remotePath) const;
  void MakeFolder(const QString& remotePath) const;
  void Write(const QString& remotePath, const QByteArray& bytes) const;
  QByteArray Read(const QString& remotePath) const;
  bool Exists(const QString& remotePath) const;
  // The plain file and folder names of a remote folder, sorted.
  QStringList List(const QString& remoteFolder) const;

  // The commands received so far, each "VERB argument" ("PASS" alone), and
  // "CONNECT" for each new control connection.
  QStringList Commands() const;
  // Only the verbs of Commands().
  QStringList Verbs() const;
  void ClearCommands() const;

 private:
  TempDir root_;
  TempDir work_;
  ScriptServer server_;
};

// The FTP servers of several frames: servers[i] with options[i] on that
// frame's address, all on one port as frames serve FTP (StartOnOnePort of
// TestUtil.h; the options' ports are set here). False, with why in *error,
// when they do not listen together.
bool StartFramesFtp(const QList<FtpServer*>& servers, QList<FtpServer::Options> options, QString* error = nullptr);

}  // namespace talmaro::test

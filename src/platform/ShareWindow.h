#pragma once
// Hidden notification windows between the processes of one user. Each
// window is a local server in a private folder of the user's runtime folder
// ("talmaro-windows", mode 0700), with a handle unique on this computer, a
// class and a title that others find it by. Messages carry a registered
// name and two integers; a sent message waits for the receiver's result
// (with a time-out, serving the messages sent to the waiting window
// meanwhile), a posted one does not. Every connection's peer must run
// under the user's own account; others are closed unread.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace talmaro {

struct TWindowEntry {
  qint32 Handle = 0;
  QString ClassName;
  QString Title;
};

class TShareWindow : public QObject {
  Q_OBJECT
 public:
  // Creates the window and starts serving; Handle() is 0 when that failed
  // (logged).
  explicit TShareWindow(const QString& className, QObject* parent = nullptr);
  ~TShareWindow() override;

  qint32 Handle() const { return handle_; }
  QString ClassName() const { return className_; }
  QString Title() const { return title_; }
  void SetTitle(const QString& title);

  // The window's message handler: (message, wParam, lParam, sent) → result.
  std::function<qint64(const QByteArray& message, qint32 wParam, qint32 lParam, bool sent)> OnMessage;

  // Sends and waits at most TimeoutMs for the result, serving the messages
  // sent to this window meanwhile. False when the window is gone, refused or
  // did not answer in time.
  bool SendMessageTimeout(qint32 to, const QByteArray& message, qint32 wParam, qint32 lParam, int timeoutMs,
                          qint64* result = nullptr);
  bool PostMessage(qint32 to, const QByteArray& message, qint32 wParam, qint32 lParam);
  // Serves the messages sent to this window that are waiting, for at most
  // WaitMs (0: only those already there). Posted ones are left to the
  // event loop.
  void ServeSent(int waitMs);
  // True while a message sent by another participant is being handled.
  bool InSendMessage() const { return sendDepth_ > 0; }

  // Windows of this computer's user.
  static QList<TWindowEntry> EnumWindows(const QString& className);
  static qint32 FindWindow(const QString& className, const QString& title);
  static bool IsWindow(qint32 handle);
  static QString WindowTitle(qint32 handle);

 private:
  struct Connection;
  void Accept();
  void ReadFrames(Connection* c);
  void Dispatch(Connection* c, const QByteArray& frame);
  void DispatchPosted();
  void SweepClosed();
  Connection* ConnectTo(qint32 to, int timeoutMs);
  void DropConnection(qint32 to);
  QList<int> ServedDescriptors() const;
  void WriteInfo();

  qint32 handle_ = 0;
  QString className_;
  QString title_;
  QLocalServer* server_ = nullptr;
  QList<Connection*> incoming_;
  QHash<qint32, Connection*> outgoing_;
  QList<QByteArray> posted_;
  qint32 sequence_ = 0;
  int sendDepth_ = 0;
  bool postScheduled_ = false;
};

}  // namespace talmaro

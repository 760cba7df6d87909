#pragma once
// The warnings (and notes) logged while it lives, by category, for tests
// that check a failure the code swallows on purpose is still told to the
// engineer, and that its end is told too.

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace talmaro::test {

class LogCapture {
 public:
  LogCapture() {
    entries_.clear();
    previous_ = qInstallMessageHandler(&LogCapture::Handle);
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The warning texts of one category ("talmaro.db").
  static QStringList Warnings(const char* category) { return Texts(category, QtWarningMsg); }
  // The informational texts of one category.
  static QStringList Infos(const char* category) { return Texts(category, QtInfoMsg); }

 private:
  struct Entry {
    QtMsgType type;
    QString category;
    QString text;
  };
  static QStringList Texts(const char* category, QtMsgType type) {
    QStringList texts;
    for (const Entry& e : entries_)
      if (e.type == type && e.category == QLatin1String(category)) texts << e.text;
    return texts;
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg || type == QtInfoMsg)
      entries_.push_back({type, QString::fromLatin1(context.category ? context.category : ""), text});
  }
  static inline std::vector<Entry> entries_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace talmaro::test

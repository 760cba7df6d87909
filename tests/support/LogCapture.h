#pragma once
// The warnings logged while it lives, by category, for tests that check a
// failure the code swallows on purpose is still told to the engineer.

#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>
#include <vector>

namespace talmaro::test {

class LogCapture {
 public:
  LogCapture() {
    warnings_.clear();
    previous_ = qInstallMessageHandler(&LogCapture::Handle);
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The warning texts of one category ("talmaro.db").
  static QStringList Warnings(const char* category) {
    QStringList texts;
    for (const auto& [c, text] : warnings_)
      if (c == QLatin1String(category)) texts << text;
    return texts;
  }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg)
      warnings_.emplace_back(QString::fromLatin1(context.category ? context.category : ""), text);
  }
  static inline std::vector<std::pair<QString, QString>> warnings_;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace talmaro::test

// The rule every text of the programs follows: sources and the dictionary
// are UTF-8 and hold no replacement character and no text decoded twice
// ("Â´", "â€"); a doubled "&" belongs to the caption of a button, menu
// entry or page, where Qt shows it as one "&", never to a message, a row of
// a list or a progress record. Walks the dictionary, every string literal of
// the programs' sources, and, for the "&" rule, every message of the
// sources that show or send messages: the generator, the send, and every
// call of a message box.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <vector>

#include "support/TestUtil.h"

namespace talmaro::test {
namespace {

QString SourceRoot() { return qEnvironmentVariable("TALMARO_SOURCE_DIR"); }

// One string literal of a source file: where it is, its text as the program
// holds it, whether its bytes are UTF-8 (narrow literals), and the statement
// around it (from the last ";", "{" or "}" before it to the next ";").
struct TSourceLiteral {
  QString file;
  int line = 0;
  QString text;
  bool validUtf8 = true;
  bool readAsLatin1 = false;  // the argument of QLatin1String or fromLatin1
  QString statement;
};

void AppendUtf8(QByteArray& out, uint code) {
  char32_t c = code;
  out += QString::fromUcs4(&c, 1).toUtf8();
}

// The escape at text[i] (after the backslash); advances i past it.
uint DecodeEscape(const QString& text, qsizetype& i, bool& isByte) {
  isByte = false;
  const QChar c = text.at(i++);
  auto hex = [&](int max) {
    uint v = 0;
    int n = 0;
    while (i < text.size() && n < max && QStringLiteral("0123456789abcdefABCDEF").contains(text.at(i))) {
      v = v * 16 + static_cast<uint>(QString(text.at(i)).toUInt(nullptr, 16));
      ++i;
      ++n;
    }
    return v;
  };
  switch (c.unicode()) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      uint v = c.unicode() - '0';
      for (int n = 0; n < 2 && i < text.size() && text.at(i) >= '0' && text.at(i) <= '7'; ++n)
        v = v * 8 + (text.at(i++).unicode() - '0');
      isByte = true;
      return v;
    }
    case 'x':
      isByte = true;
      return hex(8);
    case 'u':
      return hex(4);
    case 'U':
      return hex(8);
    default:
      return c.unicode();  // \" \' \\ \? \a ...
  }
}

// Every string literal of a file (comments, character literals and raw
// strings skipped).
std::vector<TSourceLiteral> LiteralsOf(const QString& path, const QString& name) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString src = QString::fromUtf8(f.readAll());
  std::vector<TSourceLiteral> out;
  std::vector<qsizetype> starts;  // of each literal's statement
  int line = 1;
  qsizetype statementStart = 0;
  for (qsizetype i = 0; i < src.size(); ++i) {
    const QChar c = src.at(i);
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < src.size() && src.at(i + 1) == '/') {
      while (i < src.size() && src.at(i) != '\n') ++i;
      ++line;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src.at(i + 1) == '*') {
      const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
      line += src.mid(i, end - i).count('\n');
      i = end < 0 ? src.size() : end + 1;
      continue;
    }
    if (c == ';' || c == '{' || c == '}') statementStart = i + 1;
    if (c == '\'' && !(i > 0 && src.at(i - 1).isLetterOrNumber())) {
      ++i;
      while (i < src.size() && src.at(i) != '\'') i += src.at(i) == '\\' ? 2 : 1;
      continue;
    }
    if (c != '"') continue;
    qsizetype p = i;
    while (p > 0 && (src.at(p - 1).isLetterOrNumber() || src.at(p - 1) == '_')) --p;
    const QString prefix = src.mid(p, i - p);
    if (prefix.endsWith('R') && QStringList{"R", "u8R", "uR", "UR", "LR"}.contains(prefix)) {
      const qsizetype open = src.indexOf('(', i);
      const QString close = ')' + src.mid(i + 1, open - i - 1) + '"';
      const qsizetype end = src.indexOf(close, open);
      line += src.mid(i, end - i).count('\n');
      i = end + close.size() - 1;
      continue;
    }
    const bool wide = prefix == "u" || prefix == "U" || prefix == "L" ||
                      src.mid(qMax<qsizetype>(0, i - 15), 15).endsWith(QStringLiteral("QStringLiteral("));
    const QString before = src.mid(qMax<qsizetype>(0, i - 20), i - qMax<qsizetype>(0, i - 20));
    TSourceLiteral lit{name, line, {}, true, false, {}};
    lit.readAsLatin1 = before.endsWith(QStringLiteral("QLatin1String(")) ||
                       before.endsWith(QStringLiteral("QLatin1StringView(")) ||
                       before.endsWith(QStringLiteral("fromLatin1("));
    QByteArray bytes;
    QString chars;
    for (++i; i < src.size() && src.at(i) != '"'; ++i) {
      if (src.at(i) == '\\') {
        ++i;
        bool isByte = false;
        const uint v = DecodeEscape(src, i, isByte);
        --i;
        if (isByte && !wide)
          bytes += static_cast<char>(v);
        else
          AppendUtf8(bytes, v);
        chars += QString::fromUcs4(reinterpret_cast<const char32_t*>(&v), 1);
      } else {
        bytes += QString(src.at(i)).toUtf8();
        chars += src.at(i);
      }
    }
    if (wide) {
      lit.text = chars;
    } else {
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      lit.text = utf8.decode(bytes);
      lit.validUtf8 = !utf8.hasError();
    }
    starts.push_back(statementStart);
    out.push_back(lit);
  }
  // The statement of each literal, to its end.
  for (size_t k = 0; k < out.size(); ++k) {
    const qsizetype from = starts[k];
    qsizetype to = src.indexOf(';', from);
    if (to < 0) to = src.size();
    out[k].statement = src.mid(from, to - from);
  }
  return out;
}

// Text decoded twice: the second byte of a two-byte UTF-8 sequence read as
// a character of its own, or the start of a three-byte one ("â€").
bool LooksDecodedTwice(const QString& text) {
  static const QRegularExpression twice(QStringLiteral("[\\x{C2}\\x{C3}][\\x{80}-\\x{BF}]|\\x{E2}[\\x{80}\\x{20AC}]"));
  return twice.match(text).hasMatch();
}

// A statement that makes a caption: Qt shows "&&" there as one "&".
bool MakesACaption(const QString& statement) {
  static const QRegularExpression caption(
      QStringLiteral("\\b(Button|AddButton|ToolButton|AddEntry|addAction|addMenu|QAction|addTab|setTabText|page|Page|"
                     "QPushButton|QToolButton|QCheckBox|QRadioButton|QGroupBox)\\s*\\("));
  return caption.match(statement).hasMatch();
}

// A statement that shows, records or sends a message.
bool ShowsAMessage(const QString& statement) {
  static const QRegularExpression message(
      QStringLiteral("\\b(MessageDlg|ShowMessage|InputQuery|Ask|AskYes|Inform|GeneratorMessage|OnMessage|Refuse\\w*|"
                     "RowPosted|Subject)\\b"));
  return message.match(statement).hasMatch();
}

// The sources whose every text may end up in a message, a row of the send's
// check list or a progress record: the generator and the send.
bool IsSendOrGenerator(const QString& name) {
  return name.startsWith(QStringLiteral("src/setup/config/")) || name.startsWith(QStringLiteral("src/setup/send/")) ||
         name.startsWith(QStringLiteral("src/setup/shell/uUploadBook")) ||
         name.startsWith(QStringLiteral("src/setup/shell/uNewConfigToFrame"));
}

// The message boxes of a source whose text is a bare literal: shown in
// English whatever the user's language.
QStringList UntranslatedMessageBoxes(const QString& source) {
  static const QRegularExpression bare(
      QStringLiteral("\\bMessageDlg(WithDefault)?\\(\\s*(QStringLiteral\\s*\\(|QString\\s*\\(|u?\")"));
  QStringList found;
  for (auto m = bare.globalMatch(source); m.hasNext();) {
    const QRegularExpressionMatch match = m.next();
    found << QStringLiteral("line %1").arg(source.left(match.capturedStart()).count('\n') + 1);
  }
  return found;
}

QString Where(const TSourceLiteral& l) { return QStringLiteral("%1:%2: \"%3\"").arg(l.file).arg(l.line).arg(l.text); }

TEST(MessageTexts, EverySourceTextIsUtf8DecodedOnce) {
  const QString root = SourceRoot();
  ASSERT_FALSE(root.isEmpty());
  QStringList faults;
  int literals = 0;
  for (const QString& folder : {QStringLiteral("src"), QStringLiteral("apps")}) {
    QDirIterator it(root + '/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString name = path.mid(root.size() + 1);
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      utf8.decode(f.readAll());
      if (utf8.hasError()) faults << name + QStringLiteral(": the file is not UTF-8");
      for (const TSourceLiteral& l : LiteralsOf(path, name)) {
        ++literals;
        if (!l.validUtf8) faults << Where(l) + QStringLiteral(" is no UTF-8 (a byte escape of a single-byte code?)");
        if (l.text.contains(QChar::ReplacementCharacter)) faults << Where(l) + QStringLiteral(" holds U+FFFD");
        if (LooksDecodedTwice(l.text)) faults << Where(l) + QStringLiteral(" was decoded twice");
        if (l.readAsLatin1 && std::any_of(l.text.begin(), l.text.end(), [](QChar ch) { return ch.unicode() > 0x7F; }))
          faults << Where(l) + QStringLiteral(" is UTF-8 read as Latin-1");
      }
    }
  }
  EXPECT_GT(literals, 10000) << "the sources were not found under " << root.toStdString();
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST(MessageTexts, ADoubledAmpersandOnlyInCaptions) {
  const QString root = SourceRoot();
  QStringList faults;
  int messages = 0;
  QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = path.mid(root.size() + 1);
    const bool everyText = IsSendOrGenerator(name);
    for (const TSourceLiteral& l : LiteralsOf(path, name)) {
      if (!everyText && !ShowsAMessage(l.statement)) continue;
      ++messages;
      if (l.text.contains(QStringLiteral("&&")) && !MakesACaption(l.statement))
        faults << Where(l) + QStringLiteral(": \"&&\" outside a caption shows as two");
    }
  }
  EXPECT_GT(messages, 1000);
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST(MessageTexts, TheDictionaryIsUtf8AndKeepsTheAmpersandsOfItsSources) {
  QFile f(SourceRoot() + QStringLiteral("/data/Talmaro.mld"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(f.readAll());
  EXPECT_FALSE(utf8.hasError());
  QStringList faults;
  int number = 0;
  for (const QString& line : text.split('\n')) {
    ++number;
    if (line.contains(QChar::ReplacementCharacter) || LooksDecodedTwice(line))
      faults << QStringLiteral("line %1: %2").arg(number).arg(line);
    const qsizetype tab = line.indexOf('\t');
    if (line.startsWith('#') || tab <= 0) continue;
    // A translation doubles "&" only where its source text is a caption.
    if (line.mid(tab + 1).contains(QStringLiteral("&&")) != line.left(tab).contains(QStringLiteral("&&")))
      faults << QStringLiteral("line %1: the \"&&\" of source and translation differ: %2").arg(number).arg(line);
  }
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST(MessageTexts, EveryMessageBoxTextIsTranslated) {
  const QString root = SourceRoot();
  QStringList faults;
  QDirIterator it(root + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    for (const QString& line : UntranslatedMessageBoxes(QString::fromUtf8(f.readAll())))
      faults << path.mid(root.size() + 1) + ':' + line;
  }
  EXPECT_TRUE(faults.isEmpty()) << "message texts not passed through Translate:\n" << faults.join('\n').toStdString();
  // The walk finds a bare text, also on the next line, and passes a
  // translated one.
  EXPECT_EQ(UntranslatedMessageBoxes(QStringLiteral("x;\nMessageDlg(QStringLiteral(\"No rack IP.\"), a, b);")),
            QStringList{"line 2"});
  EXPECT_EQ(UntranslatedMessageBoxes(QStringLiteral("MessageDlgWithDefault(\n    QStringLiteral(\"Go?\"), a);")),
            QStringList{"line 1"});
  EXPECT_TRUE(UntranslatedMessageBoxes(QStringLiteral("MessageDlg(Translate(QStringLiteral(\"Go?\")), a);")).isEmpty());
}

// The walk itself finds the faults it looks for.
TEST(MessageTexts, TheWalkFindsEachFault) {
  struct Case {
    const char* what;
    QByteArray source;
    bool utf8, replacement, twice, latin1, ampersand;
  };
  const std::vector<Case> cases{
      {"a single-byte accent", "Ask(\"Can\\xB4t send.\");", false, true, false, false, false},
      {"an accent decoded twice", "MessageDlg(Tr(\"View VU\xC3\x82\xC2\xB4s\"));", true, false, true, false, false},
      {"an accent read as Latin-1", "Ask(QString::fromLatin1(\"Can\xC2\xB4t\"));", true, false, false, true, false},
      {"a doubled ampersand in a question", "Ask(QStringLiteral(\"Send && Reset?\"));", true, false, false, false,
       true},
      {"a doubled ampersand in a caption", "btUpload = Button(QStringLiteral(\"Send && Reset\"));", true, false, false,
       false, false},
      {"an accent written once", "Ask(QStringLiteral(\"Can\\u00B4t send.\"));", true, false, false, false, false},
      {"code that joins two conditions", "if (a && b) Ask(\"Fine\");", true, false, false, false, false},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::vector<TSourceLiteral> literals =
        LiteralsOf(dir.write(QStringLiteral("Case.cpp"), c.source), QStringLiteral("case"));
    ASSERT_EQ(literals.size(), 1u) << c.what;
    const TSourceLiteral& l = literals[0];
    EXPECT_EQ(l.validUtf8, c.utf8) << c.what;
    EXPECT_EQ(l.text.contains(QChar::ReplacementCharacter), c.replacement) << c.what;
    EXPECT_EQ(LooksDecodedTwice(l.text), c.twice) << c.what;
    EXPECT_EQ(l.readAsLatin1, c.latin1) << c.what;
    EXPECT_EQ(l.text.contains(QStringLiteral("&&")) && ShowsAMessage(l.statement) && !MakesACaption(l.statement),
              c.ampersand)
        << c.what;
  }
}

}  // namespace
}  // namespace talmaro::test

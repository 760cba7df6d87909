/*
 * Tests the base class of the config writers through a small subclass whose lines each test sets.
 * Saving turns those lines into bytes and hands them to the OnWrite handler; comparing asks
 * OnGetFileName for a path and holds that file against the same lines. A test therefore sets the
 * handler it needs before the call, or checks what happens without one. The last two tests cover
 * the rules for single fields and integer lists.
 */
#include "setup/config/GenerateObject.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

// A writer of fixed lines, to drive the base class.
class TFixedLines : public TGenerateObject {
 public:
  TFixedLines() : TGenerateObject(QStringLiteral("fixed.cfg")) {}
  QStringList GetLines() const override {
    ++calls;
    return lines;
  }
  QString ClassName() const override { return QStringLiteral("TFixedLines"); }
  QStringList lines;
  mutable int calls = 0;
};

// Saves w through a handler of its own and returns the bytes. It replaces OnWrite, and the handler
// left behind refers to locals of this call, so set a new one before saving w again.
QByteArray Saved(TGenerateObject& w, QString* folderSeen = nullptr) {
  QByteArray bytes;
  w.OnWrite = [&](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder) {
    EXPECT_EQ(&sender, &w);
    // The stream arrives positioned at its end, so reading on from there would give nothing;
    // data() ignores the position.
    EXPECT_EQ(stream->pos(), stream->size());
    bytes = stream->data();
    if (folderSeen) *folderSeen = folder;
  };
  w.Save();
  return bytes;
}

TEST(GenerateObject, SaveWritesSingleByteLinesWithCrLf) {
  TFixedLines w;
  // U+00E9 has to come out as the single byte E9, where UTF-8 would give C3 A9.
  w.lines = {QStringLiteral("1#Caf\u00e9"), QStringLiteral("2#B")};
  EXPECT_EQ(Saved(w), QByteArray("1#Caf\xe9\r\n2#B\r\n"));
  TFixedLines empty;
  EXPECT_EQ(Saved(empty), QByteArray());
}

TEST(GenerateObject, SavePassesFolderAndNeedsHandler) {
  TFixedLines w;
  w.lines = {QStringLiteral("a")};
  try {
    w.Save();
    FAIL() << "no exception";
  } catch (const EGenerateError& e) {
    EXPECT_STREQ(e.what(), "TFixedLines");
  }
  // The missing handler is noticed before the lines are fetched.
  EXPECT_EQ(w.calls, 0);
  QString folder;
  w.OnWrite = [&](TGenerateObject&, std::unique_ptr<QBuffer>, const QString& f) { folder = f; };
  w.Save(QStringLiteral("/home/config/supervisor"));
  EXPECT_EQ(folder, QStringLiteral("/home/config/supervisor"));
}

struct CompareCase {
  const char* name;
  QStringList lines;
  QByteArray stored;
  bool same;
};

TEST(GenerateObject, IsSameAsFileComparesLines) {
  const std::vector<CompareCase> cases = {
      {"empty vs empty", {}, "", true},
      {"crlf", {"1#A", "2#B"}, "1#A\r\n2#B\r\n", true},
      {"lf only", {"1#A", "2#B"}, "1#A\n2#B\n", true},
      {"no final break", {"1#A", "2#B"}, "1#A\r\n2#B", true},
      {"extra empty line", {"1#A", "2#B"}, "1#A\r\n2#B\r\n\r\n", false},
      {"letter case", {"1#A"}, "1#a\r\n", false},
      {"one line less", {"1#A", "2#B"}, "1#A\r\n", false},
      {"single byte text", {QStringLiteral("1#\u00c9")}, "1#\xc9\r\n", true},
      {"empty file vs lines", {"1#A"}, "", false},
  };
  // Each case needs a fresh writer, since IsSameAsFile keeps its first answer.
  for (const auto& c : cases) {
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("f.cfg"), c.stored);
    TFixedLines w;
    w.lines = c.lines;
    w.OnGetFileName = [&](TGenerateObject&, QString& name) { name = path; };
    EXPECT_EQ(w.IsSameAsFile(), c.same) << c.name;
  }
}

TEST(GenerateObject, IsSameAsFileWithoutCopyIsFalse) {
  TFixedLines none;
  EXPECT_FALSE(none.IsSameAsFile());
  TFixedLines missing;
  missing.OnGetFileName = [](TGenerateObject&, QString& name) { name = QStringLiteral("/nonexistent/x.cfg"); };
  EXPECT_FALSE(missing.IsSameAsFile());
  TFixedLines emptyPath;
  emptyPath.OnGetFileName = [](TGenerateObject&, QString& name) { name.clear(); };
  EXPECT_FALSE(emptyPath.IsSameAsFile());
}

TEST(GenerateObject, IsSameAsFileAnswerIsCached) {
  test::TempDir dir;
  const QString path = dir.write(QStringLiteral("f.cfg"), "1#A\r\n");
  TFixedLines w;
  w.lines = {QStringLiteral("1#A")};
  int asked = 0;
  w.OnGetFileName = [&](TGenerateObject&, QString& name) {
    ++asked;
    name = path;
  };
  EXPECT_TRUE(w.IsSameAsFile());
  dir.write(QStringLiteral("f.cfg"), "changed\r\n");
  // File and lines now differ, so a new comparison would give false; the true below can only be
  // the kept answer.
  w.lines.append(QStringLiteral("2#B"));
  EXPECT_TRUE(w.IsSameAsFile());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w.calls, 1);
}

TEST(GenerateObject, FieldRules) {
  EXPECT_EQ(StripHash(QStringLiteral("X#Y##Z")), QStringLiteral("XYZ"));
  EXPECT_EQ(BoolToCfg(true), QStringLiteral("1"));
  EXPECT_EQ(BoolToCfg(false), QStringLiteral("0"));
  EXPECT_EQ(IntOrX(-1), QStringLiteral("x"));
  EXPECT_EQ(IntOrX(-2), QStringLiteral("-2"));
  EXPECT_EQ(IntOrX(7), QStringLiteral("7"));
  EXPECT_EQ(IntToCfg(-1), QString());
  EXPECT_EQ(IntToCfg(0), QStringLiteral("0"));
  TFixedLines w;
  EXPECT_EQ(w.IntToCfg(-5), QString());
  EXPECT_EQ(w.FileName(), QStringLiteral("fixed.cfg"));
}

TEST(CustomIntegerList, CfgText) {
  struct Case {
    std::initializer_list<int> items;
    const char* text;
  };
  // A -1 in first place empties the whole text, while a later one becomes x: {-1, 3, 4} gives
  // nothing, {3, -1, 4} gives 3,x,4.
  const Case cases[] = {{{-1, 3, 4}, ""}, {{3, -1, 4}, "3,x,4"}, {{3, -2}, "3,-2"}, {{}, ""}, {{5}, "5"}};
  for (const auto& c : cases) {
    TCustomIntegerList l(c.items);
    EXPECT_EQ(l.GetCfgText(), QString::fromLatin1(c.text));
  }
  TCustomIntegerList l;
  EXPECT_THROW(
      {
        try {
          (void)l.GetLines();
        } catch (const EGenerateError& e) {
          // The text is checked here and the exception thrown on, so that EXPECT_THROW still sees
          // its type.
          EXPECT_STREQ(e.what(), "BAD FUNCTION CALL");
          throw;
        }
      },
      EGenerateError);
}

}  // namespace
}  // namespace talmaro

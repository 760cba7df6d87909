// Texts that users or the book bring into the configuration files: a "#"
// inside one must never shift the fields of its record, and every file goes
// out as single-byte text with CR LF line ends.

#include "setup/config/MxActions.h"
#include "setup/config/MxControlUnits.h"
#include "setup/config/MxHardware.h"
#include "setup/config/MxLines.h"
#include "setup/config/MxLogicLines.h"
#include "setup/config/MxPanels.h"
#include "setup/config/MxSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace talmaro {
namespace {

// Pairs a file label with a function that builds that file's lines around a given text. The label
// doubles as the key by which the width test looks a case up, so it must match exactly; the
// several back.cfg cases carry a suffix that keeps them apart.
struct TextCase {
  const char* file;
  // The file's lines with Text in every text field of one record.
  std::function<QStringList(const QString& text)> lines;
};

// Each call fills a list of its own, so the lines for a dirty text and for a clean one can be
// compared with nothing carried over. TList has to be named by the caller, since it can't be
// deduced from a lambda.
template <class TList>
QStringList LinesOf(const std::function<void(TList&)>& fill) {
  TList l;
  fill(l);
  return l.GetLines();
}

// The model number has to fit the alternative held in the card data, as with 12 for TQX411_12Data
// or 113 for TQXRVLNData. An empty list would give an empty string here, not an out-of-range
// access.
QString BackLine(const TCardData& data, int model) {
  TMxBackList l;
  TMxBack& b = l.Add();
  b.Model = model;
  b.CardData = data;
  return l.GetLines().value(0);
}

// Built on the first call and shared from then on. Every call returns the same vector, which is
// why begin() and end() taken from two separate calls can be used as one range.
const std::vector<TextCase>& TextCases() {
  static const std::vector<TextCase> cases = {
      {"inputs.cfg", [](const QString& t) { return LinesOf<TMxInputList>([&](auto& l) { l.Add().Name = t; }); }},
      {"outputs.cfg", [](const QString& t) { return LinesOf<TMxOutputList>([&](auto& l) { l.Add().Name = t; }); }},
      {"linputs.cfg",
       [](const QString& t) {
         return LinesOf<TMxLInputList>([&](auto& l) {
           TMxLInput& in = l.Add();
           in.Name = t;
           in.Layers.push_back(TMxPLayer(1, 1, 1, true, 1));
         });
       }},
      {"loutputs.cfg", [](const QString& t) { return LinesOf<TMxLOutputList>([&](auto& l) { l.Add().Name = t; }); }},
      {"mac.cfg", [](const QString& t) { return LinesOf<TMxMACList>([&](auto& l) { l.Add().Mac = t; }); }},
      {"subframes.cfg",
       [](const QString& t) {
         return LinesOf<TMxSuframeList>([&](auto& l) {
           l.Add(std::make_unique<TMxSubFrame>(TMxSubFrame{2, t, t, t}));
         });
       }},
      {"satellites.cfg",
       [](const QString& t) { return LinesOf<TMxSatelliteList>([&](auto& l) { l.Add().Address = t; }); }},
      {"matrix.cfg",
       [](const QString& t) {
         return LinesOf<TMxMatrixList>([&](auto& l) {
           TMxMatrix& m = l.Add();
           // All five fields get the same text, so a "#" left in any one of them makes the record
           // differ from the one built with the clean text.
           m.MasterAddress = m.NTPServerIP = m.TimeZone = m.Name = m.McIP = t;
         });
       }},
      {"version.cfg", [](const QString& t) { return LinesOf<TMxVersionList>([&](auto& l) { l.Add().Version = t; }); }},
      {"voip.cfg",
       [](const QString& t) {
         return LinesOf<TMxVOipList>([&](auto& l) {
           l.AddVoIPCard(1, 1, 5000);
           l[0].IPin = l[0].IPout = t;
         });
       }},
      {"pactionname.cfg",
       [](const QString& t) { return LinesOf<TMXActionNameList>([&](auto& l) { l.Add().Name = t; }); }},
      {"xypanels.cfg",
       [](const QString& t) {
         return LinesOf<TMxXYPanelList>([&](auto& l) {
           TMxXYPanel& p = l.Add();
           p.Name = p.FrameName = p.IP = t;
           p.Users.Items = {1};
         });
       }},
      {"pusers.cfg",
       [](const QString& t) {
         return LinesOf<TMxUserList>([&](auto& l) {
           TMxUser& u = l.Add();
           u.UserName = u.Password = t;
         });
       }},
      {"pgroups.cfg", [](const QString& t) { return LinesOf<TMxPGroupList>([&](auto& l) { l.Add().Name = t; }); }},
      {"cu.cfg",
       [](const QString& t) {
         return LinesOf<TMxCUList>([&](auto& l) {
           TMxCU& u = l.Add();
           // Key numbers start at 1, so the loop includes kKeys itself.
           for (int k = 1; k <= TMxCU::kKeys; ++k) u.SetKeyName(k, t);
           u.Status = u.Name = t;
         });
       }},
      {"vcu.cfg",
       [](const QString& t) {
         return LinesOf<TMxVCUList>([&](auto& l) {
           TMxVCU& v = l.Add();
           v.Prg_name = v.CC_name = t;
         });
       }},
      {"vccu.cfg", [](const QString& t) { return LinesOf<TMxVCCUList>([&](auto& l) { l.Add().Address = t; }); }},
      {"local.cfg", [](const QString& t) { return LinesOf<TMxLocalPanelList>([&](auto& l) { l.Add().Name = t; }); }},
      {"back.cfg (MADI)",
       [](const QString& t) {
         TQX411_12Data d;
         d.SatAddress1 = d.SatAddress2 = t;
         return QStringList{BackLine(d, 12)};
       }},
      {"back.cfg (Ethernet)",
       [](const QString& t) {
         TQX416Data d;
         d.Mac = d.Mchash = t;
         return QStringList{BackLine(d, 16)};
       }},
      {"back.cfg (QX418)",
       [](const QString& t) {
         TQX418Data d;
         d.Mac = d.IP = t;
         return QStringList{BackLine(d, 18)};
       }},
      {"back.cfg (VoIP)",
       [](const QString& t) {
         TQX419Data d;
         d.Mac = d.IP = d.Mask = d.Gateway = d.LogIP = t;
         return QStringList{BackLine(d, 19)};
       }},
      {"back.cfg (router)",
       [](const QString& t) {
         TQXRVLNData d;
         // Addresses are numbered 1 to 5, not from 0.
         for (int i = 1; i <= 5; ++i) d.SetAddress(i, t);
         return QStringList{BackLine(d, 113)};
       }},
  };
  return cases;
}

// Compares whole records built from "A#B##C" and from "ABC", so the test needs no knowledge of any
// file's layout. The doubled "#" shows that neighbouring separators all go, not just the first.
TEST(FieldTexts, HashInsideATextNeverShiftsAField) {
  for (const TextCase& c : TextCases()) {
    const QStringList withHash = c.lines(QStringLiteral("A#B##C"));
    EXPECT_EQ(withHash, c.lines(QStringLiteral("ABC"))) << c.file;
    // Two empty lists would also compare equal, so a case that writes no lines must fail here.
    ASSERT_FALSE(withHash.isEmpty()) << c.file;
  }
}

// A line break or another control character inside a text would make the
// frame read a record as two (the second one the text's to choose): they
// go like the "#", in every text field of every file.
TEST(FieldTexts, ControlCharactersNeverBreakARecord) {
  // Besides CR, LF and tab this holds 0x01, DEL (0x7F) and 0x85. The last two lie above the 0x20
  // limit of the byte check below, so only the comparison with "ABC" catches them.
  const QString dirty = QStringLiteral("A\r\nB\tC") + QChar(0x01) + QChar(0x7F) + QChar(0x85) + QStringLiteral("#");
  for (const TextCase& c : TextCases()) {
    const QStringList lines = c.lines(dirty);
    EXPECT_EQ(lines, c.lines(QStringLiteral("ABC"))) << c.file;
    const QByteArray bytes = TGenerateObject::LinesToBytes(lines);
    // One CR LF per line: a break that survived inside a text would raise the count above the
    // number of lines.
    EXPECT_EQ(bytes.count("\r\n"), lines.size()) << c.file;
    // The cast matters where char is signed: a byte such as 0xFC would be negative there and
    // wrongly count as below 0x20.
    for (const char b : bytes) EXPECT_FALSE(static_cast<uchar>(b) < 0x20 && b != '\r' && b != '\n') << c.file;
  }
}

// A name far longer than any field (a book made elsewhere) is cut to the
// width the frame reads for that field, never written whole.
TEST(FieldTexts, AnOverLongNameIsCutToItsFieldsWidth) {
  // One field of one file and the number of characters that must be left in it.
  struct Case {
    const char* file;
    int field;  // 1-based
    int width;
  };
  const Case cases[] = {
      {"inputs.cfg", 2, cfgwidth::LineName},
      {"outputs.cfg", 2, cfgwidth::LineName},
      {"linputs.cfg", 2, cfgwidth::LogicName},
      {"loutputs.cfg", 2, cfgwidth::LogicName},
      {"matrix.cfg", 16, 16},
      {"matrix.cfg", 5, cfgwidth::Address},
      {"pactionname.cfg", 2, cfgwidth::Name},
      {"xypanels.cfg", 2, cfgwidth::Name},
      {"xypanels.cfg", 3, cfgwidth::Name},
      {"xypanels.cfg", 4, cfgwidth::Address},
      {"pusers.cfg", 2, cfgwidth::Name},
      {"pgroups.cfg", 2, cfgwidth::Name},
      {"cu.cfg", 32, cfgwidth::Unit},
      {"cu.cfg", 52, cfgwidth::Unit},
      {"cu.cfg", 54, cfgwidth::Unit},
      {"vcu.cfg", 5, cfgwidth::Unit},
      {"vcu.cfg", 9, cfgwidth::Unit},
      {"vccu.cfg", 2, cfgwidth::Address},
      {"local.cfg", 2, cfgwidth::Name},
      {"subframes.cfg", 2, cfgwidth::Address},
      {"satellites.cfg", 2, cfgwidth::Address},
      {"voip.cfg", 5, cfgwidth::Address},
  };
  // Contains no "#", so the field positions stay as they are and only the length is put to the
  // test.
  const QString huge(10000, QLatin1Char('N'));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " field " + std::to_string(c.field));
    const auto it = std::find_if(TextCases().begin(), TextCases().end(),
                                 [&](const TextCase& t) { return std::string(t.file) == c.file; });
    // Must stop the test, because the iterator is dereferenced next.
    ASSERT_NE(it, TextCases().end());
    const QStringList lines = it->lines(huge);
    ASSERT_FALSE(lines.isEmpty());
    // section() counts from 0 and includes both ends, so field 2 is read as section 1 to 1.
    // Comparing with exactly width characters fails for a text cut too short as well as for one
    // left too long.
    EXPECT_EQ(lines[0].section(QLatin1Char('#'), c.field - 1, c.field - 1), QString(c.width, QLatin1Char('N')));
  }
}

// The rule every text field goes through, and what it tells the send.
TEST(FieldTexts, CleanedTextsAreNotedOnceEach) {
  struct Case {
    QString stored;
    int width;
    QString written;
  };
  const Case cases[] = {
      {QStringLiteral("Mic 1"), cfgwidth::Name, QStringLiteral("Mic 1")},
      {QStringLiteral("Mic#1"), cfgwidth::Name, QStringLiteral("Mic1")},
      {QStringLiteral("Mic\r\n3#0#1"), cfgwidth::Name, QStringLiteral("Mic301")},
      {QStringLiteral("Tab\tDel") + QChar(0x7F) + QChar(0x9B), cfgwidth::Whole, QStringLiteral("TabDel")},
      {QStringLiteral("S\u00fcd \u20ac"), cfgwidth::Name, QStringLiteral("S\u00fcd ?")},
      {QStringLiteral("ABCDEFGHIJ"), cfgwidth::LogicName, QStringLiteral("ABCDEFGHI")},
      {QString(40, QLatin1Char('x')), cfgwidth::Whole, QString(40, QLatin1Char('x'))},
  };
  // Has to run before the collection below is constructed, as it covers the call with none alive.
  EXPECT_EQ(CfgText(QStringLiteral("A\nB"), 0), QStringLiteral("AB")) << "no collection: nothing noted, no fault";
  // CfgText is never handed this object: a collection takes effect by being alive while texts are
  // cleaned.
  TCfgTextChanges changes;
  for (const Case& c : cases) EXPECT_EQ(CfgText(c.stored, c.width), c.written) << c.stored.toStdString();
  // The same text as in the second case, cleaned again: it must not add a second entry.
  CfgText(QStringLiteral("Mic#1"), cfgwidth::Name);
  std::vector<std::pair<QString, QString>> noted;
  for (const auto& n : changes.Changes()) noted.emplace_back(n.Stored, n.Written);
  std::vector<std::pair<QString, QString>> expected;
  // Only texts that were altered are expected, in the order they were cleaned: five of the seven
  // cases, without "Mic 1" and the forty letters.
  for (const Case& c : cases)
    if (c.stored != c.written) expected.emplace_back(c.stored, c.written);
  EXPECT_EQ(noted, expected);
  {
    // Lives only to the end of this block. It must note its own text alone, and the outer count
    // must still be five afterwards.
    TCfgTextChanges inner;
    CfgText(QStringLiteral("In#ner"), cfgwidth::Name);
    EXPECT_EQ(inner.Changes().size(), 1u);
  }
  EXPECT_EQ(changes.Changes().size(), expected.size()) << "an inner collection hides the outer one";
  EXPECT_EQ(TCfgTextChanges::Printable(QStringLiteral("A\r\nB") + QChar(0x01), 30), QStringLiteral("A\\r\\nB\\x01"));
  // The limit applies to the text without its dots: forty letters become thirty plus "...".
  EXPECT_EQ(TCfgTextChanges::Printable(QString(40, QLatin1Char('L')), 30),
            QString(30, QLatin1Char('L')) + QStringLiteral("..."));
}

// Files as the controller receives them: single-byte characters, CR LF
// after every line (the last one included).
TEST(FieldTexts, SavedFileBytes) {
  // The save function must set OnWrite before it calls Save(), since the bytes are delivered
  // through that handler.
  struct Case {
    const char* file;
    std::function<void(const TGenerateObject::TWriteEvent&)> save;
    QByteArray bytes;
  };
  // The literals are split after \xfc because a hex escape swallows every hex digit that follows,
  // and "d" is one. In "J\xf6rg" the "r" ends the escape by itself.
  const std::vector<Case> cases = {
      {"CONFIG.NEW",
       [](const auto& onWrite) {
         TMxNewConfig n;
         n.Time = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58));
         n.OnWrite = onWrite;
         n.Save();
       },
       "20261231235958#\r\n"},
      {"outputs.cfg",
       [](const auto& onWrite) {
         TMxOutputList l;
         // The output of kind 4 gets no line but still uses up its number, so the file goes from 1
         // straight to 3.
         for (const int kind : {0, 4, 0}) {
           TMxOutput& o = l.Add();
           o.Name = QStringLiteral("S\u00fcd");
           o.OutputKind = kind;
         }
         l.OnWrite = onWrite;
         l.Save();
       },
       "1#S\xfc"
       "d#32#0#0#0#0\r\n3#S\xfc"
       "d#32#0#0#0#0\r\n"},
      {"pusers.cfg",
       [](const auto& onWrite) {
         TMxUserList l;
         TMxUser& u = l.Add();
         u.UserName = QStringLiteral("J\u00f6rg");
         u.Password = QStringLiteral("\u00e9t\u00e9");
         l.OnWrite = onWrite;
         l.Save();
       },
       "1#J\xf6rg#0#0#\xe9t\xe9\r\n"},
      {"size.cfg",
       [](const auto& onWrite) {
         TMxSizeList l;
         // A request for 1000 outputs is written as 1024.
         l.Add().Size = TMxSize::ForOutputs(1000);
         l.OnWrite = onWrite;
         l.Save();
       },
       "1024\r\n"},
  };
  for (const Case& c : cases) {
    QByteArray bytes;
    QString name;
    // The handler owns the stream, which is destroyed on return, so the bytes and the name are
    // copied out to the locals.
    c.save([&](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString&) {
      bytes = stream->data();
      name = sender.FileName();
    });
    // Also catches a Save() that never called the handler, since the name would still be empty.
    EXPECT_EQ(name, QString::fromLatin1(c.file));
    EXPECT_EQ(bytes, c.bytes) << c.file;
  }
}

}  // namespace
}  // namespace talmaro

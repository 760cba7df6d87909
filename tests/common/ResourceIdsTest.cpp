// Resource ids of macro steps, salvo contents and alarm data: makers and
// parsers.

#include <gtest/gtest.h>

#include <vector>

#include "common/ResourceIds.h"

using namespace talmaro;

namespace {

enum class Kind { Crosspoint, Protect, Gpo, Macro, Salvo, System };

// Every field its parser reads from Text, in order.
std::vector<int> Fields(Kind kind, const char* text) {
  const QString t = QString::fromLatin1(text);
  int a = 99, b = 99, c = 99, d = 99;
  unsigned char state = 99;
  bool flag = false;
  switch (kind) {
    case Kind::Crosspoint:
      ParseCrosspointResourceId(t, a, b, c);
      return {a, b, c};
    case Kind::Protect:
      ParseProtectResourceId(t, a, b, c);
      return {a, b, c};
    case Kind::Gpo:
      state = 0;
      b = 0;
      ParseGPOResourceId(t, a, state, b, d);
      return {a, int(state), b, d};
    case Kind::Macro:
      ParseMacroResourceId(t, a);
      return {a};
    case Kind::Salvo:
      ParseSalvoResourceId(t, a, flag);
      return {a, int(flag)};
    case Kind::System:
      ParseSystemResourceId(t, a, state);
      return {a, int(state)};
  }
  return {};
}

}  // namespace

// The one rule of every reader of these texts (the book's checks before a
// deletion and its nested-macro walk among them): a field
// is its width of characters (fewer at the end of the text) read as hex of
// either letter case; a field that is missing or not hex, a sign included,
// reads as 0 and the next field keeps its place; a prefix that is not there
// exactly gives -1.
TEST(ResourceIds, OneRuleForFieldsThatAreNotHex) {
  struct Case {
    Kind kind;
    const char* text;
    std::vector<int> fields;
  };
  const Case cases[] = {
      // Well formed.
      {Kind::Crosspoint, "CR0005000901", {5, 9, 1}},
      {Kind::Macro, "MC000A", {10}},
      {Kind::Macro, "MC0010", {16}},
      {Kind::Salvo, "MXSV001F01", {31, 1}},
      {Kind::System, "SYS000201", {2, 1}},
      // A field that is not hex.
      {Kind::Crosspoint, "CR000G000901", {0, 9, 1}},
      {Kind::Protect, "MXPR0005 00901", {5, 0, 0x01}},
      {Kind::Macro, "MC00zz", {0}},
      {Kind::Macro, "MC+00A", {0}},
      {Kind::Macro, "MC-001", {0}},
      {Kind::Salvo, "MXSVzzzz01", {0, 1}},
      {Kind::System, "SYS00 2x1", {0, 0}},
      {Kind::Gpo, "GPO00030G01F4L", {3, 0, 500, 0}},
      // A short field: what is there is read; what is missing reads 0.
      {Kind::Crosspoint, "CR00", {0, 0, 0}},
      {Kind::Crosspoint, "CR000500", {5, 0, 0}},
      {Kind::Macro, "MC1", {1}},
      {Kind::Macro, "MC", {0}},
      {Kind::Salvo, "MXSV1F", {0x1F, 0}},
      {Kind::System, "SYS0002", {2, 0}},
      // A longer text: each field takes its width only.
      {Kind::Macro, "MC12345", {0x1234}},
      // Lower-case digits read; a lower-case prefix does not match.
      {Kind::Crosspoint, "CR000a000b0c", {10, 11, 12}},
      {Kind::Macro, "MC00ff", {255}},
      {Kind::Crosspoint, "cr0005000901", {-1, -1, -1}},
      {Kind::Macro, "mc000A", {-1}},
      {Kind::Salvo, "Mxsv001F01", {-1, 0}},
      // A missing prefix, or the prefix of another kind.
      {Kind::Crosspoint, "0005000901", {-1, -1, -1}},
      {Kind::Crosspoint, "GPO12", {-1, -1, -1}},
      {Kind::Macro, "000A", {-1}},
      {Kind::Macro, "MXSV000101", {-1}},
      {Kind::System, "MC0002", {-1, 0}},
      {Kind::Gpo, "0003010000L", {-1, 0, 0, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Fields(c.kind, c.text), c.fields) << c.text;
}

TEST(ResourceIds, Makers) {
  struct Case {
    QString made;
    const char* expected;
  };
  const Case cases[] = {
      {MakeCrosspointResourceId(10, 20, 1), "CR000A001401"},
      {MakeCrosspointResourceId(10, 20, -1), "CR"},
      {MakeCrosspointResourceId(-1, 20, 1), ""},
      {MakeCrosspointResourceId(10, -1, 1), ""},
      {MakeCrosspointResourceId(0x12345, 1, 2), "CR12345000102"},  // never cut
      {MakeProtectResourceId(10, 20, 1), "MXPR000A001401"},
      {MakeProtectResourceId(10, 20, -1), "MXPR000A0014FFFFFFFF"},
      {MakeProtectResourceId(-1, 20, 0), ""},
      {MakeGPOResourceId(3, 1, 500, 0), "GPO00030101F4L"},
      {MakeGPOResourceId(3, 0, 0, 1), "GPO0003000000P"},
      {MakeGPOResourceId(3, 0x101, 0, 2), "GPO0003010000C"},  // low byte of the state
      {MakeGPOResourceId(3, 1, 0, -1), "GPO0003010000"},
      {MakeGPOResourceId(3, 1, 0, 7), "GPO0003010000"},
      {MakeGPOResourceId(-1, 1, 0, 0), ""},
      {MakeMacroResourceId(10), "MC000A"},
      {MakeMacroResourceId(16), "MC0010"},
      {MakeMacroResourceId(255), "MC00FF"},
      {MakeMacroResourceId(-1), ""},
      {MakeSalvoResourceId(7, true), "MXSV000701"},
      {MakeSalvoResourceId(7, false), "MXSV000700"},
      {MakeSalvoResourceId(-1, true), ""},
      {MakeSystemResourceId(12, 1), "SYS000C01"},
      {MakeSystemResourceId(12, 0x1FF), "SYS000CFF"},
      {MakeSystemResourceId(-1, 1), ""},
      {FormatCrosspointNumbers(1, 2, 3), "0001000203"},
      {FormatCrosspointNumbers(1, 2, -1), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, QString::fromLatin1(c.expected));
  // A crosspoint step stores the crosspoint and the protection of the pair.
  EXPECT_EQ(MakeCrosspointResourceId(10, 20, 1) + MakeProtectResourceId(10, 20, 1),
            QStringLiteral("CR000A001401MXPR000A001401"));
}

TEST(ResourceIds, CrosspointAndProtectParsers) {
  struct Case {
    const char* text;
    int input, output, value;
  };
  const Case crosspoints[] = {
      {"CR000A001401", 10, 20, 1},
      {"CR000A001401MXPR000A001401", 10, 20, 1},  // the crosspoint part of a step
      {"CR", 0, 0, 0},                            // a lone prefix reads zeros
      {"CR000a", 10, 0, 0},                       // digits of either case
      {"CRzzzz00140G", 0, 20, 0},                 // a field that is not hex reads 0
      {"cr000A001401", -1, -1, -1},               // a lower-case prefix does not match
      {"MXPR000A001401", -1, -1, -1},
      {"", -1, -1, -1},
      {"C", -1, -1, -1},
  };
  for (const Case& c : crosspoints) {
    int in = 99, out = 99, action = 99;
    ParseCrosspointResourceId(QString::fromLatin1(c.text), in, out, action);
    EXPECT_EQ((std::array{in, out, action}), (std::array{c.input, c.output, c.value})) << c.text;
  }
  const Case protections[] = {
      {"MXPR000A001401", 10, 20, 1},
      {"MXPR000A0014FFFFFFFF", 10, 20, 255},  // a protect of -1 reads back as 255
      {"MXPR", 0, 0, 0},
      {"CR000A001401MXPR000A001401", -1, -1, -1},  // callers pass the part from "MXPR"
      {"mxpr000A001401", -1, -1, -1},
  };
  for (const Case& c : protections) {
    int in = 99, out = 99, protect = 99;
    ParseProtectResourceId(QString::fromLatin1(c.text), in, out, protect);
    EXPECT_EQ((std::array{in, out, protect}), (std::array{c.input, c.output, c.value})) << c.text;
  }
}

TEST(ResourceIds, GpoParser) {
  struct Case {
    const char* text;
    int resource, state, duration, kind;
  };
  const Case cases[] = {
      {"GPO00030101F4L", 3, 1, 500, 0},
      {"GPO0003000000P", 3, 0, 0, 1},
      {"GPO0003010000C", 3, 1, 0, 2},
      {"GPO0003010000X", 3, 1, 0, -1},  // an unknown letter
      {"GPO0003010000", 3, 1, 0, -1},   // no letter
      {"GPO0003", 3, 0, 0, -1},         // missing fields read 0
      {"GPO", 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    int resource = 99, duration = 99, kind = 99;
    unsigned char state = 99;
    ParseGPOResourceId(QString::fromLatin1(c.text), resource, state, duration, kind);
    EXPECT_EQ((std::array{resource, int(state), duration, kind}), (std::array{c.resource, c.state, c.duration, c.kind}))
        << c.text;
  }
  // Without the prefix only the resource and the kind are set.
  int resource = 99, duration = 42, kind = 99;
  unsigned char state = 7;
  ParseGPOResourceId(QStringLiteral("gpo0003010000L"), resource, state, duration, kind);
  EXPECT_EQ((std::array{resource, int(state), duration, kind}), (std::array{-1, 7, 42, -1}));
}

TEST(ResourceIds, MacroSalvoAndSystemParsers) {
  int macro = 0;
  for (auto [text, expected] :
       {std::pair{"MC00FF", 255}, std::pair{"MCzzzz", 0}, std::pair{"MC", 0}, std::pair{"MC1", 1},
        std::pair{"mc00FF", -1}, std::pair{"MXSV000701", -1}, std::pair{"", -1}}) {
    ParseMacroResourceId(QString::fromLatin1(text), macro);
    EXPECT_EQ(macro, expected) << text;
  }
  struct SalvoCase {
    const char* text;
    int salvo;
    bool connect;
  };
  for (const SalvoCase& c :
       {SalvoCase{"MXSV000701", 7, true}, SalvoCase{"MXSV000700", 7, false}, SalvoCase{"MXSV0007FF", 7, true},
        SalvoCase{"MXSV0007", 7, false}, SalvoCase{"MXSV", 0, false}, SalvoCase{"mxsv000701", -1, false},
        SalvoCase{"MC0007", -1, false}}) {
    int salvo = 99;
    bool connect = !c.connect;
    ParseSalvoResourceId(QString::fromLatin1(c.text), salvo, connect);
    EXPECT_EQ(salvo, c.salvo) << c.text;
    EXPECT_EQ(connect, c.connect) << c.text;
  }
  struct SystemCase {
    const char* text;
    int alarm, state;
  };
  for (const SystemCase& c : {SystemCase{"SYS000C01", 12, 1}, SystemCase{"SYS000CFF", 12, 255}, SystemCase{"SYS", 0, 0},
                              SystemCase{"Sys000C01", -1, 0}, SystemCase{"", -1, 0}}) {
    int alarm = 99;
    unsigned char state = 99;
    ParseSystemResourceId(QString::fromLatin1(c.text), alarm, state);
    EXPECT_EQ(alarm, c.alarm) << c.text;
    EXPECT_EQ(int(state), c.state) << c.text;
  }
}

TEST(ResourceIds, MadeTextsParseBack) {
  for (int in : {0, 1, 10, 0xFFFF})
    for (int out : {0, 20, 0xFFFF})
      for (int action : {0, 1, 2}) {
        int a = -2, b = -2, c = -2;
        ParseCrosspointResourceId(MakeCrosspointResourceId(in, out, action), a, b, c);
        EXPECT_EQ((std::array{a, b, c}), (std::array{in, out, action}));
        ParseProtectResourceId(MakeProtectResourceId(in, out, action), a, b, c);
        EXPECT_EQ((std::array{a, b, c}), (std::array{in, out, action}));
      }
  for (int kind : {0, 1, 2}) {
    int r = 0, d = 0, k = 0;
    unsigned char s = 0;
    ParseGPOResourceId(MakeGPOResourceId(0x1234, 1, 0xFFFF, kind), r, s, d, k);
    EXPECT_EQ((std::array{r, int(s), d, k}), (std::array{0x1234, 1, 0xFFFF, kind}));
  }
}

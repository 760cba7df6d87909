/*
 * Translate looks a text up in the dictionary section for the language set on the object
 * dmResources points to, and returns it unchanged when nothing matches. The translation tests
 * write Talmaro.mld to a temporary directory, or leave it out, before setting a language; the last
 * test checks the pictures a new TdmResources holds.
 */
#include <gtest/gtest.h>

#include "common/udmResources.h"
#include "support/TestUtil.h"

using namespace talmaro;
using talmaro::test::ProgramPathScope;
using talmaro::test::TempDir;

TEST(Translation, LooksUpBySourceTextAndLanguage) {
  TempDir dir;
  ProgramPathScope scope(dir.path(), "TalmaroLVC");
  dir.write("Talmaro.mld",
            "# comment\n[2]\nCannot connect to \tNo se puede conectar a \n"
            "Line\\tone\tL\\\\1\\n\n[3]\nCannot connect to \tImpossible de se connecter a \r\n"
            "[x]\nignored\tnever\nno tab here\n");
  EXPECT_EQ(Translate("Cannot connect to "), QStringLiteral("Cannot connect to ")) << "no module yet";
  {
    // Setting a language on an object has no effect on lookups until dmResources points to it.
    TdmResources made;
    made.SetLanguage(2);
    EXPECT_EQ(Translate("Cannot connect to "), QStringLiteral("Cannot connect to ")) << "made, not yet named";
  }
  TdmResources res;
  dmResources = &res;
  res.SetLanguage(2);
  EXPECT_EQ(Translate("Cannot connect to ") + "Kernel.zdb", QStringLiteral("No se puede conectar a Kernel.zdb"));
  // Escapes are decoded on both sides of the separating tab: \t in the key matches a real tab, and
  // L\\1\n yields one backslash and a line feed.
  EXPECT_EQ(Translate("Line\tone"), QStringLiteral("L\\1\n"));
  EXPECT_EQ(Translate("Unknown text"), QStringLiteral("Unknown text"));
  res.SetLanguage(3);
  // This entry ends in CR LF, and the CR must not reach the translation.
  EXPECT_EQ(Translate("Cannot connect to "), QStringLiteral("Impossible de se connecter a "));
  // No [9] section exists, so texts known in 2 and 3 come back untranslated.
  res.SetLanguage(9);
  EXPECT_EQ(Translate("Cannot connect to "), QStringLiteral("Cannot connect to "));
  EXPECT_EQ(Translate("ignored"), QStringLiteral("ignored"));
}

TEST(Translation, MissingDictionaryGivesTextUnchanged) {
  TempDir dir;
  ProgramPathScope scope(dir.path(), "TalmaroSetup");
  TdmResources res;
  dmResources = &res;
  res.SetLanguage(2);
  EXPECT_EQ(Translate("No Active Book found."), QStringLiteral("No Active Book found."));
}

TEST(Resources, SharedPicturesExist) {
  TdmResources res;
  EXPECT_GE(res.imgConnP.size(), 24u);
  EXPECT_FALSE(res.ConnPicture18.isNull());
  EXPECT_FALSE(res.LogoPicture.isNull());
  EXPECT_TRUE(res.ConnPicture4.hasAlphaChannel());
}

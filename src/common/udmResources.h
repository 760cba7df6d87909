#pragma once
// The resources module: the translation dictionary that every message passes
// through, and the pictures shared by many windows. Created first at program
// start by the program's main, which names it in dmResources, and freed at
// program end.

#include <QHash>
#include <QPixmap>
#include <QString>
#include <vector>

#include "common/cdsIni.h"

namespace talmaro {

// The dictionary file "Talmaro.mld": a UTF-8 text file.
//   - Lines starting with '#' and blank lines are ignored.
//   - A line "[N]" starts the entries of language N (the users' IdLanguage).
//   - Each entry is one line: the source text, a tab, the translated text.
//     In both, "\t", "\n" and "\\" stand for a tab, a line break and a
//     backslash.
// A text without an entry, a language without entries and a missing file all
// give the text unchanged.
class TTranslationDictionary {
 public:
  // Reads the file; answers false (and keeps no entries) when it cannot.
  bool LoadFromFile(const QString& path);
  void SetLanguage(int language) { language_ = language; }
  int Language() const { return language_; }
  QString FileName() const { return fileName_; }
  QString Translate(const QString& text) const;

 private:
  QString fileName_;
  int language_ = 0;
  QHash<int, QHash<QString, QString>> entries_;
};

// A list of pictures of one size, picked by index.
using TImageList = std::vector<QPixmap>;

class TdmResources {
 public:
  TdmResources();
  ~TdmResources();
  TdmResources(const TdmResources&) = delete;
  TdmResources& operator=(const TdmResources&) = delete;

  TTranslationDictionary ivDict;
  TdsIni Ini;

  // Set after logon: the dictionary beside the program, in the user's language.
  void SetLanguage(int language);

  // Shared pictures of tool bars, trees and grids.
  TImageList ImEdit, imgSecurity, imgTalmaroSystem, imgBig, imgConn, imgConnP, imDSPFunctions, imMenu, imButtonsView,
      imSalvos, imgRackListPeq, imgActiveBooks, imLogo, imTest, imVoIP, imgNodes;
  // Transparent pictures prepared for drawing by other windows: pictures 4,
  // 18 and 23 of imgConnP and picture 0 of imLogo.
  QPixmap ConnPicture4, ConnPicture18, ConnPicture23, LogoPicture;
};

// The resources module whose dictionary Translate reads, or none. Set by
// the program's main as soon as it made the module (and by tests the same
// way); cleared by the module's destructor, so that no text is translated
// through a freed dictionary. It stays program-wide because every
// user-visible text of every layer passes through Translate, most of them
// in code that is handed no module at all.
extern TdmResources* dmResources;

// The dictionary's translation of Text in the current language (the text
// unchanged without a resources module or entry).
QString Translate(const QString& text);

}  // namespace talmaro

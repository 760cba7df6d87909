/*
 * Loads the translation file into a table per language and draws the shared picture lists in code.
 * The constructor fills the lists first and then reads the dictionary; SetLanguage reads it again
 * and selects the language. The free function Translate goes through dmResources and hands the
 * text back unchanged while that is null. QPixmap needs a QGuiApplication, so the module has to be
 * made after the application object.
 */
#include "common/udmResources.h"

#include <QColor>
#include <QFile>
#include <QPainter>

#include "common/CommonLog.h"
#include "platform/ProgramPaths.h"

namespace talmaro {

TdmResources* dmResources = nullptr;

namespace {

QString Unescape(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    // A backslash at the very end has nothing to escape and is kept. Before a character other than
    // t or n it is dropped, so C:\\temp gives C:\temp.
    if (c == '\\' && i + 1 < s.size()) {
      const QChar n = s.at(++i);
      if (n == 't')
        out += '\t';
      else if (n == 'n')
        out += '\n';
      else
        out += n;
    } else {
      out += c;
    }
  }
  return out;
}

// A simple picture for slot index of a list: a coloured glyph, so that every
// slot of every list is distinct and transparent around its shape.
QPixmap MakePicture(int size, int listSeed, int index) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The hue comes from list and slot: seed 1 with index 4 gives 47 + 116 = 163 degrees.
  const QColor c = QColor::fromHsv((listSeed * 47 + index * 29) % 360, 160, 200);
  p.setBrush(c);
  p.setPen(c.darker(150));
  // The inset leaves room for the outline; size 16 gives a square from 1.5 to 14.5.
  const QRectF r(1.5, 1.5, size - 3, size - 3);
  switch (index % 3) {
    case 0:
      p.drawEllipse(r);
      break;
    case 1:
      p.drawRoundedRect(r, 3, 3);
      break;
    default: {
      const QPointF tri[3] = {{r.center().x(), r.top()}, {r.right(), r.bottom()}, {r.left(), r.bottom()}};
      p.drawPolygon(tri, 3);
    }
  }
  return pm;
}

TImageList MakeList(int seed, int count, int size = 16) {
  TImageList list;
  list.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) list.push_back(MakePicture(size, seed, i));
  return list;
}

}  // namespace

bool TTranslationDictionary::LoadFromFile(const QString& path) {
  fileName_ = path;
  // Cleared before the file is opened, so a failed reload leaves no entries of the earlier file.
  entries_.clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // Entries ahead of the first section line belong to language 0, which is also the language
  // selected at the start.
  int language = 0;
  const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
  for (QString line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      bool ok = false;
      const int n = line.mid(1, line.size() - 2).trimmed().toInt(&ok);
      // A section line without a valid number sets -1, and its entries are skipped until the next
      // valid section.
      language = ok ? n : -1;
      continue;
    }
    const qsizetype tab = line.indexOf('\t');
    // Skips lines without a tab and lines with an empty source text.
    if (tab <= 0 || language < 0) continue;
    // The line is split at the real tab before unescaping, so an escaped one stays inside its
    // text. A repeated source text replaces the earlier entry.
    entries_[language].insert(Unescape(line.left(tab)), Unescape(line.mid(tab + 1)));
  }
  return true;
}

QString TTranslationDictionary::Translate(const QString& text) const {
  const auto lang = entries_.constFind(language_);
  if (lang == entries_.constEnd()) return text;
  const auto hit = lang->constFind(text);
  return hit == lang->constEnd() ? text : *hit;
}

TdmResources::TdmResources() {
  int seed = 0;
  for (TImageList* list :
       {&ImEdit, &imgSecurity, &imgTalmaroSystem, &imgBig, &imgConn, &imgConnP, &imDSPFunctions, &imMenu,
        &imButtonsView, &imSalvos, &imgRackListPeq, &imgActiveBooks, &imLogo, &imTest, &imVoIP, &imgNodes})
    *list = MakeList(++seed, 32, list == &imgBig ? 32 : 16);
  ConnPicture4 = imgConnP[4];
  ConnPicture18 = imgConnP[18];
  ConnPicture23 = imgConnP[23];
  LogoPicture = imLogo[0];
  // Without a dictionary the texts show as written; that is the usual case
  // until a language is chosen.
  if (!ivDict.LoadFromFile(ProgramFolder() + "Talmaro.mld"))
    qCDebug(lcCommon) << "No dictionary read from" << ProgramFolder() + "Talmaro.mld";
}

TdmResources::~TdmResources() {
  // Another module may have been named in the meantime; its pointer must stay.
  if (dmResources == this) dmResources = nullptr;
}

void TdmResources::SetLanguage(int language) {
  if (!ivDict.LoadFromFile(ProgramFolder() + "Talmaro.mld"))
    qCWarning(lcCommon) << "Language" << language << "chosen, but no dictionary read from"
                        << ProgramFolder() + "Talmaro.mld"
                        << "- texts stay untranslated";
  // Set even when the file could not be read; Translate then finds no entries and returns its
  // input.
  ivDict.SetLanguage(language);
}

QString Translate(const QString& text) { return dmResources ? dmResources->ivDict.Translate(text) : text; }

}  // namespace talmaro

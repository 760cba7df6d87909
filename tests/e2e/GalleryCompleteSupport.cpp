/*
 * Matches window classes to gallery pictures by name alone; the two walk functions repeat that
 * match for each key of Reached.
 */
#include "e2e/GalleryCompleteSupport.h"

#include "ui/WindowWalk.h"

namespace talmaro::test {

QStringList PicturesOf(const QString& windowClass, const QStringList& gallery) {
  QStringList out;
  // The hyphen keeps "TfmLVCScheduleView" from counting for "TfmLVCSchedule", while
  // "TfmTalmaroBook-Macros" counts for "TfmTalmaroBook".
  for (const QString& picture : gallery)
    if (picture == windowClass || picture.startsWith(windowClass + QLatin1Char('-'))) out << picture;
  return out;
}

QStringList Missing(const TWindowWalk& walk, const QStringList& gallery) {
  QStringList out;
  for (auto it = walk.Reached.cbegin(); it != walk.Reached.cend(); ++it)
    if (PicturesOf(it.key(), gallery).isEmpty()) out << it.key() + QStringLiteral(" (reached by ") + it.value() + ')';
  return out;
}

QStringList Pictures(const TWindowWalk& walk, const QStringList& gallery) {
  QStringList out;
  for (auto it = walk.Reached.cbegin(); it != walk.Reached.cend(); ++it) out << PicturesOf(it.key(), gallery);
  // A picture "A-B-C" would match both reached classes "A" and "A-B"; its first place is kept.
  out.removeDuplicates();
  return out;
}

}  // namespace talmaro::test

#pragma once
// The windows a walk of a program reached (ui/WindowWalk.h) held against the
// program's gallery.

#include <QString>
#include <QStringList>

namespace talmaro {
class TWindowWalk;
}

namespace talmaro::test {

// Whether a gallery of these picture names holds a picture of that class:
// its own name, or one of its variants "<class>-<variant>".
QStringList PicturesOf(const QString& windowClass, const QStringList& gallery);

// The windows of the walk that the gallery lacks, one line each.
QStringList Missing(const TWindowWalk& walk, const QStringList& gallery);
// The gallery's pictures of the windows of the walk.
QStringList Pictures(const TWindowWalk& walk, const QStringList& gallery);

}  // namespace talmaro::test

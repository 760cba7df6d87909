#pragma once
// Runs scripts/gallery.sh over the built programs and checks what it did.

#include <QString>
#include <QStringList>

namespace talmaro::test {

// The script with Options (e.g. "--setup") into a fresh folder: it ends
// with 0 and leaves a picture <name>.png of every window name, each showing
// something (more than one colour), after the layout check found no cut
// text, squeezed list, read-only field taking typing or one-item list shown
// blank in any of them. Under CTest the program's one gallery
// run of the test run is looked at (TALMARO_GALLERY_RUNS).
void ExpectEveryWindowPictured(const QStringList& options, const QStringList& names);

// The same run (the program's one gallery run under CTest): every window it
// opened said it was placed within its time, and once placed had the size
// it showed at (a window sized before it shows; under a window manager, a
// busy machine's slower turns change nothing of it).
void ExpectEveryWindowShownAtItsSettledSize(const QStringList& options);

// The same run (the program's one gallery run under CTest), started with an
// empty home of its own and no XDG folder set, as an ordinary user's run:
// it leaves the home empty (every program it starts keeps its settings,
// caches and logs in the run's own folders).
void ExpectTheHomeLeftAlone(const QStringList& options);

// The script with Options where a file takes the place of the pictures'
// folder: nothing can be saved, it ends with 1 and names every window as
// not opened.
void ExpectEveryWindowNamedWhenNothingIsSaved(const QStringList& options, const QStringList& names);

// The same run (the program's one gallery run under CTest): no window it
// opened read a field its query does not return, neither by a grid column
// bound to the field nor by a row read by the field's name (each would
// always show nothing).
void ExpectNoWindowReadsAFieldItsQueryLacks(const QStringList& options);

}  // namespace talmaro::test

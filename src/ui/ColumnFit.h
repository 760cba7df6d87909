#pragma once
// Column widths of the grids: each shown column as wide as its caption and
// the texts of its rows, then one column (a description, a comment) takes
// the room that is left. A grid calls it once its rows are read, and again
// when it reads them anew.

#include <QList>

class QTableView;
class QTreeView;
class QWidget;

namespace talmaro {

// Sizes every shown column of View to its caption and contents (the
// programs' style bounds a hostile length); Stretch, when a column, then
// takes the room left in the viewport and follows the window's width, but
// never gets narrower than its own fit (the grid scrolls sideways instead);
// the others keep their fitted size. At most the first thousand rows are
// read.
void FitColumns(QTableView* view, int stretch = -1);
void FitColumns(QTreeView* view, int stretch = -1);

// Keeps View's columns as wide as the rows a person sees: now, whenever
// rows arrive or change, and whenever rows not seen yet come into sight
// (the person scrolls, the grid grows taller), every shown column grows to
// its caption and the rows in sight. A row is measured once until it
// changes (a reset of the model changes them all, but only those in sight
// are measured again). No column gets narrower: one a saved layout made
// wider keeps its width, and one the person has sized by hand keeps the
// size given. Called again (after a saved layout is applied), it measures
// the rows in sight once more.
void KeepColumnsFitted(QTableView* view);

// Sizes every shown column of View to its caption and contents, but never
// narrower than its width in Least (pixels, by column; the columns past
// its end have no least width).
void FitColumnsAtLeast(QTableView* view, const QList<int>& least);

// The width View needs to show every shown column as it is now sized (its
// row captions, frame and a vertical scroll bar included): what a window
// asks for to show a fitted grid without scrolling sideways.
int ColumnsWidth(const QTableView* view);
int ColumnsWidth(const QTreeView* view);

// Widens Window, a window about to open around View, so that View shows
// its columns as now sized without scrolling sideways, up to the width of
// the screen; its height is kept (or its size hint's when it has none yet).
void WidenForColumns(QWidget& window, const QTableView* view);
void WidenForColumns(QWidget& window, const QTreeView* view);
// The same for grids whose columns need Columns pixels in all (grids side by
// side, with the room between them).
void WidenForColumns(QWidget& window, int columns);

}  // namespace talmaro

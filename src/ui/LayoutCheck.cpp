/*
 * Walks a window and its visible descendants and gathers findings: texts given too few pixels,
 * lists too low for their rows, read-only fields that seem to take typing and one-item combo boxes
 * shown blank. CheckLayout builds a checker for one run; it tries the window's title, then hands
 * the widgets one by one to a dispatcher that picks the checks by Qt class. The checks compare
 * room needed with room given and append to one shared list. The Allow functions leave their marks
 * as dynamic properties on the widgets, where the checks read them, so marks must be set before
 * CheckLayout runs.
 */
#include "ui/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace talmaro {

namespace {

// These names are the only link between the Allow functions, which set the properties, and the
// checks, which read them. A property never set reads as an invalid QVariant, which is how a check
// tells "not marked" from a marked value.
constexpr char kElidesProperty[] = "talmaroLayoutElides";
constexpr char kElidedColumnsProperty[] = "talmaroLayoutElidedColumns";
constexpr char kRowsProperty[] = "talmaroLayoutRows";
constexpr char kBlankChoiceProperty[] = "talmaroLayoutBlankChoice";
// A pixel of rounding between a size hint and the laid-out size is not a cut.
constexpr int kTolerance = 1;
// The room a window frame's icon and buttons take beside its title: a main
// or MDI window has three buttons, a dialog or tool window one.
constexpr int kTitleBarButtons = 120;
constexpr int kTitleBarCloseOnly = 60;
// The room a push button's text needs inside its frame on each side.
constexpr int kButtonTextPadding = 2;
// The fewest characters an edit box of free text must have room for.
constexpr int kEditMinimumCharacters = 8;

using TKind = TLayoutFinding::TKind;

// Builds a name such as "QLineEdit#port in page/form": class, own object name, then the named
// parents, outermost first. The window itself is left out, and so are parents whose names start
// with "qt_", which Qt gives to its own inner widgets.
QString Name(const QWidget& widget, const QWidget& window) {
  QString name = QString::fromLatin1(widget.metaObject()->className());
  if (!widget.objectName().isEmpty()) name += QLatin1Char('#') + widget.objectName();
  QStringList parents;
  for (const QWidget* parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
    if (!parent->objectName().isEmpty() && !parent->objectName().startsWith(QLatin1String("qt_")))
      parents.prepend(parent->objectName());
  if (!parents.isEmpty()) name += QStringLiteral(" in ") + parents.join(QLatin1Char('/'));
  return name;
}

// A text as drawn: one line per line, mnemonics removed.
QString Drawn(QString text) {
  // A doubled ampersand is drawn as one, a single one only marks the mnemonic. The pair is parked
  // as character 1 while the single ones are removed: "Save && &Quit" becomes "Save & Quit".
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x01), QLatin1Char('&'));
  return text;
}

// The width of the widest line, since lines stand under each other and do not add up. An empty
// text gives 0.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : Drawn(text).split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// Whether Widget or one of its parents up to the window elides on purpose.
bool Elides(const QWidget& widget, const QWidget& window) {
  for (const QWidget* at = &widget; at; at = at->parentWidget()) {
    // A mark that names columns excuses those cells alone, so it does not count here; Cells reads
    // it instead. A mark without columns covers the widget and everything inside it, because the
    // walk goes up through the parents.
    if (at->property(kElidesProperty).toBool() && at->property(kElidedColumnsProperty).isNull()) return true;
    if (at == &window) break;
  }
  return false;
}

// The width of Widget that its parents let be seen. A scroll area's
// viewport does not cut, nor does the area around it: its contents are
// scrolled to, so the parents inside the contents are the last that cut.
int SeenWidth(const QWidget& widget, const QWidget& window) {
  // Kept in the widget's own coordinates; each parent's rectangle is moved into them before the
  // two are intersected. A label 100 wide at x 50 in a parent 120 wide sees the parent as -50 to
  // 69, which leaves 0 to 69, so 70 pixels.
  QRect seen = widget.rect();
  const QWidget* child = &widget;
  QPoint offset;
  for (const QWidget* parent = widget.parentWidget(); parent && child != &window; parent = parent->parentWidget()) {
    offset += child->pos();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    // Tested before the intersection, so that the viewport itself does not narrow the result.
    if (area && area->viewport() == parent) break;
    // Without any overlap the intersection is empty and the width comes out as 0.
    seen &= parent->rect().translated(-offset);
    child = parent;
  }
  return seen.width();
}

class TChecker {
 public:
  // Only a reference is kept, so the window must outlive the checker.
  explicit TChecker(const QWidget& window) : window_(window) {}

  QList<TLayoutFinding> Run() {
    CheckTitle(window_);
    Widget(window_);
    // The search goes down through all levels, so the inner parts of a compound widget, such as
    // the header of a table or the line edit of a spin box, get their own turn.
    for (QWidget* child : window_.findChildren<QWidget*>()) {
      // Visibility is asked relative to the window, so the pages of a tab widget that are not
      // current are passed over. Widgets without any area are skipped too, as they would report
      // everything as cut.
      if (!child->isVisibleTo(&window_) || child->width() <= 0 || child->height() <= 0) continue;
      Widget(*child);
    }
    return findings_;
  }

 private:
  // The common test for widths. With the tolerance of 1, a text needing 101 pixels in 100 passes
  // and one needing 102 is reported. The text is put on one line, without mnemonics, for the
  // report.
  void Cut(const QWidget& widget, const QString& text, int needed, int given) {
    if (needed <= given + kTolerance) return;
    findings_ << TLayoutFinding{TKind::CutText, Name(widget, window_), Drawn(text).simplified(), needed, given};
  }

  // Picks the checks for one widget. The order matters: typing and blank choices are tested before
  // the elide mark, so that mark does not silence them.
  void Widget(const QWidget& widget) {
    if (qobject_cast<const QMdiSubWindow*>(&widget)) CheckTitle(widget);
    Typing(widget);
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) Choice(*combo);
    // From here on a mark without columns ends the checks, the count of rows included. A list
    // marked for certain columns goes on to Rows and Cells.
    if (Elides(widget, window_)) return;
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return Label(*label);
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return Button(*button);
    if (auto* box = qobject_cast<const QGroupBox*>(&widget)) return GroupBox(*box);
    if (auto* tabs = qobject_cast<const QTabBar*>(&widget)) return Tabs(*tabs);
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return Combo(*combo);
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) return Edit(*edit);
    // A header is itself an item view in Qt, so it must be caught before the test for
    // QAbstractItemView, or its sections would be checked as rows and cells.
    if (auto* header = qobject_cast<const QHeaderView*>(&widget)) return Header(*header);
    if (auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
      Rows(*view);
      Cells(*view);
    }
  }

  // A field nothing can be typed into takes no keyboard focus, so no caret
  // shows where typing would be lost and the focus goes where typing lands;
  // a one-line field also looks read-only (the window's colour behind its
  // text). A text area read from end to end keeps the focus for scrolling
  // and copying, but shows no caret.
  void Typing(const QWidget& widget) {
    // A disabled widget cannot get the keyboard focus, so it needs no check.
    if (!widget.isEnabled()) return;
    bool readOnly = false;
    bool oneLine = false;
    // For one-line fields any focus policy counts, even focus by click alone. Text areas narrow
    // this further down.
    bool caret = widget.focusPolicy() != Qt::NoFocus;
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
      // The edit field of a spin box or combo box is its owner's.
      if (qobject_cast<const QAbstractSpinBox*>(edit->parentWidget()) ||
          qobject_cast<const QComboBox*>(edit->parentWidget()))
        return;
      readOnly = edit->isReadOnly();
      oneLine = true;
    } else if (auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget)) {
      readOnly = spin->isReadOnly();
      oneLine = true;
    } else if (auto* text = qobject_cast<const QTextEdit*>(&widget)) {
      readOnly = text->isReadOnly();
      // A read-only text area draws a caret only when its flags allow editing or selecting by
      // keyboard, so one that is selectable by mouse alone may keep its focus policy. The same
      // holds for plain text areas below.
      caret = caret && (text->textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
      readOnly = plain->isReadOnly();
      caret = caret && (plain->textInteractionFlags() & (Qt::TextEditable | Qt::TextSelectableByKeyboard));
    }
    // Widgets of other classes leave here as well, because nothing has set the flag for them.
    if (!readOnly) return;
    if (caret)
      findings_ << TLayoutFinding{TKind::ReadOnlyTyping, Name(widget, window_),
                                  QStringLiteral("takes the keyboard focus"), 0, 1};
    const QPalette& palette = widget.palette();
    // The two colours are compared as the palette holds them for the field's present state.
    // ShowReadOnly makes them equal, so a field treated by it passes. One field can give both
    // findings, for focus and for looks.
    if (oneLine && palette.color(QPalette::Base) != palette.color(QPalette::Window))
      findings_ << TLayoutFinding{TKind::ReadOnlyTyping, Name(widget, window_),
                                  QStringLiteral("looks as if it took typing"), 0, 1};
  }

  // A drop-down list of one item shows it, unless none chosen means "none".
  void Choice(const QComboBox& combo) {
    // An editable combo box can hold typed text without a current item, and with several items a
    // blank start may be a real question, so only a fixed list of exactly one item with no current
    // index is reported.
    if (combo.isEditable() || combo.count() != 1 || combo.currentIndex() >= 0 ||
        combo.property(kBlankChoiceProperty).toBool())
      return;
    findings_ << TLayoutFinding{TKind::BlankChoice, Name(combo, window_), combo.itemText(0), 1, 0};
  }

  void CheckTitle(const QWidget& window) {
    const QString title = window.windowTitle();
    // Only top-level windows and MDI subwindows have a title bar; a title set on another widget is
    // not drawn.
    if (title.isEmpty() || (!window.isWindow() && !qobject_cast<const QMdiSubWindow*>(&window))) return;
    QFont font = window.font();
    // The title is measured in bold, which gives the wider estimate, since the frame may draw it
    // heavier than the window's own font.
    font.setBold(true);
    const Qt::WindowType type = window.windowType();
    // Example: a title 200 pixels wide needs 260 in a dialog and 320 in a main or MDI window.
    const bool closeOnly = !qobject_cast<const QMdiSubWindow*>(&window) && (type == Qt::Dialog || type == Qt::Tool);
    const int needed = TextWidth(QFontMetrics(font), title) + (closeOnly ? kTitleBarCloseOnly : kTitleBarButtons);
    if (needed > window.width() + kTolerance)
      findings_ << TLayoutFinding{TKind::CutText, Name(window, window_) + QStringLiteral(" (title)"), title, needed,
                                  window.width()};
  }

  void Label(const QLabel& label) {
    if (label.text().isEmpty()) return;
    // Wrapped text adapts to the width it gets and runs out of height instead, so the height for
    // the present width is what has to fit.
    if (label.wordWrap()) {
      const int needed = label.heightForWidth(label.width());
      if (needed > label.height() + kTolerance)
        findings_ << TLayoutFinding{TKind::CutText, Name(label, window_) + QStringLiteral(" (height)"),
                                    PlainText(label), needed, label.height()};
      return;
    }
    const QSize hint = label.sizeHint();
    Cut(label, PlainText(label), hint.width(), SeenWidth(label, window_));
    const int lineHeight = label.fontMetrics().height();
    // Taking the smaller of hint and line height means that one full line is enough, even for a
    // label of several lines. With both at 16 pixels a height of 14 passes and 13 is reported.
    if (label.height() + 2 < std::min(hint.height(), lineHeight))
      findings_ << TLayoutFinding{TKind::CutText, Name(label, window_) + QStringLiteral(" (height)"), PlainText(label),
                                  lineHeight, label.height()};
  }

  // Turns rich text into what a person reads, so that the finding carries no markup. The guess by
  // mightBeRichText is the one Qt uses for labels with automatic format.
  static QString PlainText(const QLabel& label) {
    if (label.textFormat() == Qt::PlainText || !Qt::mightBeRichText(label.text())) return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
  }

  void Button(const QAbstractButton& button) {
    if (button.text().isEmpty()) return;
    // An icon-only tool button keeps a text that is never drawn, so it cannot be cut.
    if (auto* tool = qobject_cast<const QToolButton*>(&button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
      return;
    int needed = 0;
    if (qobject_cast<const QPushButton*>(&button)) {
      // A push button's own hint is never under 80 pixels and keeps wide
      // margins; the text must fit inside the frame with a little room.
      const QStyle* style = button.style();
      // With a frame width of 1 the extra room is 2 * (1 + 2) = 6 pixels, and an icon adds its
      // width and a gap of 4.
      needed = TextWidth(button.fontMetrics(), button.text()) +
               2 * (style->pixelMetric(QStyle::PM_DefaultFrameWidth) + kButtonTextPadding);
      if (!button.icon().isNull()) needed += button.iconSize().width() + 4;
    } else {
      // For check boxes, radio buttons and tool buttons the size hint already includes the
      // indicator or icon.
      needed = button.sizeHint().width();
    }
    Cut(button, button.text(), needed, SeenWidth(button, window_));
  }

  void GroupBox(const QGroupBox& box) {
    if (box.title().isEmpty()) return;
    // The 16 pixels allow for the frame beside the title; a checkable box also draws an indicator
    // and a gap before it.
    int needed = TextWidth(box.fontMetrics(), box.title()) + 16;
    if (box.isCheckable())
      needed += box.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                box.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    Cut(box, box.title(), needed, SeenWidth(box, window_));
  }

  void Tabs(const QTabBar& tabs) {
    const bool horizontal = tabs.shape() == QTabBar::RoundedNorth || tabs.shape() == QTabBar::RoundedSouth ||
                            tabs.shape() == QTabBar::TriangularNorth || tabs.shape() == QTabBar::TriangularSouth;
    const int seen = SeenWidth(tabs, window_);
    for (int i = 0; i < tabs.count(); ++i) {
      // Hidden tabs and tabs with only an icon have no text to cut.
      if (!tabs.isTabVisible(i) || tabs.tabText(i).isEmpty()) continue;
      const QRect rect = tabs.tabRect(i);
      int needed = TextWidth(tabs.fontMetrics(), tabs.tabText(i)) +
                   tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
      if (!tabs.tabIcon(i).isNull()) needed += tabs.iconSize().width() + 4;
      for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
        if (const QWidget* button = tabs.tabButton(i, side)) needed += button->width();
      // On a bar at the side the text runs along the tab's height, so the height is the room
      // given.
      Cut(tabs, tabs.tabText(i), needed, horizontal ? rect.width() : rect.height());
      // A tab half beyond the bar's end shows half its text.
      if (horizontal && rect.left() < seen && rect.right() >= seen)
        Cut(tabs, tabs.tabText(i), rect.width(), seen - rect.left());
    }
  }

  void Combo(const QComboBox& combo) {
    const QString text = combo.currentText();
    if (text.isEmpty() || combo.isEditable()) return;  // an editable one is its line edit
    // The style is asked where it draws the text, as the arrow and frame take a share of the width
    // that differs between styles. The option has to describe the box as drawn, or the rectangle
    // would be for another one.
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.frame = combo.hasFrame();
    option.currentText = text;
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    int needed = TextWidth(combo.fontMetrics(), text) + 2;
    if (!combo.itemIcon(combo.currentIndex()).isNull()) needed += combo.iconSize().width() + 4;
    // The field's rectangle is in the box's coordinates, so its left edge is taken off the seen
    // width before the smaller of the two is used.
    Cut(combo, text, needed, std::min(field.width(), SeenWidth(combo, window_) - field.left()));
  }

  void Edit(const QLineEdit& edit) {
    // The edit field of a spin box or combo box: its value must show.
    const bool part = qobject_cast<const QAbstractSpinBox*>(edit.parentWidget()) ||
                      qobject_cast<const QComboBox*>(edit.parentWidget());
    const QMargins margins = edit.textMargins();
    const int frame = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    // What is left for text after the frame on both sides, the text margins and 4 pixels of inner
    // padding.
    const int room =
        std::min(edit.width(), SeenWidth(edit, window_)) - 2 * frame - margins.left() - margins.right() - 4;
    const QFontMetrics metrics = edit.fontMetrics();
    // Text under another echo mode is not measured and does not reach the report; the placeholder
    // is taken instead, as it is for an empty field.
    QString text = edit.echoMode() == QLineEdit::Normal ? edit.displayText() : QString();
    if (text.isEmpty()) text = edit.placeholderText();
    if (!text.isEmpty()) Cut(edit, text, metrics.horizontalAdvance(text), room);
    if (part || edit.isReadOnly()) return;
    // A field limited to 3 characters needs room for 3, not 8. The width is counted in zeros: at 7
    // pixels each, 8 characters need 56. Read-only fields and the inner edits of spin and combo
    // boxes are exempt, having passed the test of their present text.
    const int characters = std::min(edit.maxLength(), kEditMinimumCharacters);
    const int needed = characters * metrics.horizontalAdvance(QLatin1Char('0'));
    if (needed > room + kTolerance)
      findings_ << TLayoutFinding{TKind::CutText, Name(edit, window_),
                                  QStringLiteral("(room for %1 characters)").arg(characters), needed, room};
  }

  void Header(const QHeaderView& header) {
    if (!header.model()) return;
    if (header.orientation() == Qt::Vertical) {
      // Row captions share one width, so the header's own hint is compared once for all of them.
      if (header.count() > 0) Cut(header, QStringLiteral("(row captions)"), header.sizeHint().width(), header.width());
      return;
    }
    const int viewport = header.viewport()->width();
    for (int logical = 0; logical < header.count(); ++logical) {
      if (header.isSectionHidden(logical)) continue;
      const int at = header.sectionViewportPosition(logical);
      // Sections scrolled out of view are skipped; one partly in view is still judged by its full
      // size, as scrolling brings the rest.
      if (at >= viewport || at + header.sectionSize(logical) <= 0) continue;
      const QString text = header.model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      // The section's hint covers the margins and the sort arrow as well as the text.
      Cut(header, text, header.sectionSizeHint(logical), header.sectionSize(logical));
    }
  }

  // The columns of a view a person reads: a table's or tree's shown
  // sections, or a list's one column.
  static QList<int> Columns(const QAbstractItemView& view) {
    QList<int> columns;
    const QHeaderView* header = nullptr;
    if (auto* table = qobject_cast<const QTableView*>(&view)) header = table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(&view)) header = tree->header();
    // Lists have no header; their cells are read from column 0.
    if (!header) return {0};
    for (int logical = 0; logical < header->count(); ++logical)
      if (!header->isSectionHidden(logical)) columns << logical;
    return columns;
  }

  void Cells(const QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model) return;
    auto* list = qobject_cast<const QListView*>(&view);
    // Lists that flow sideways or show icons do not lay out one item per row, which ShownRows
    // relies on.
    if (list && (list->flow() != QListView::TopToBottom || list->viewMode() == QListView::IconMode)) return;
    const QVariant elided = view.property(kElidedColumnsProperty);
    QList<int> allowed;
    // An unset property gives an empty list, so no column is excused.
    for (const QVariant& column : elided.toList()) allowed << column.toInt();
    const QRect viewport = view.viewport()->rect();
    const QList<QModelIndex> rows = ShownRows(view);
    // Only rows now in view are measured, so the cost follows the height of the view, not the size
    // of the model, and a long text further down is found only once scrolled to.
    for (int column : Columns(view)) {
      if (allowed.contains(column)) continue;
      for (const QModelIndex& row : rows) {
        const QModelIndex index = row.sibling(row.row(), column);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect rect = view.visualRect(index);
        if (text.isEmpty() || rect.isEmpty() || rect.left() >= viewport.width() || rect.right() < 0) continue;
        // The delegate's own hint is used, so icons, check boxes and margins in the cell count as
        // needed room.
        const int needed = view.sizeHintForIndex(index).width();
        if (needed > rect.width() + kTolerance)
          findings_ << TLayoutFinding{TKind::CutText, Name(view, window_) + QStringLiteral(" (column %1)").arg(column),
                                      text, needed, rect.width()};
      }
    }
  }

  // The first cell of each row the view shows, top to bottom.
  static QList<QModelIndex> ShownRows(const QAbstractItemView& view) {
    // The caller must have made sure that the view has a model.
    QList<QModelIndex> rows;
    const int height = view.viewport()->height();
    if (auto* table = qobject_cast<const QTableView*>(&view)) {
      const int count = table->model()->rowCount(table->rootIndex());
      const int first = table->rowAt(0);
      // No row at the bottom edge means that the rows end above it, so the last one of the model
      // is taken. An empty table gives -1 for the first row, and the loop does not start.
      const int last = table->rowAt(height - 1) < 0 ? count - 1 : table->rowAt(height - 1);
      for (int row = std::max(first, 0); first >= 0 && row <= last; ++row)
        if (!table->isRowHidden(row)) rows << table->model()->index(row, 0, table->rootIndex());
      return rows;
    }
    if (auto* tree = qobject_cast<const QTreeView*>(&view)) {
      QModelIndex index;
      // Tries points 8 pixels apart along the top until one falls on an item, then goes to column
      // 0 of that row. indexBelow follows the rows as expanded on screen, and is invalid after the
      // last.
      for (int x = 0; x < view.viewport()->width() && !index.isValid(); x += 8) index = tree->indexAt(QPoint(x, 1));
      for (index = index.sibling(index.row(), 0); index.isValid() && tree->visualRect(index).top() < height;
           index = tree->indexBelow(index))
        rows << index;
      return rows;
    }
    for (int y = 0; y < height;) {
      const QModelIndex index = view.indexAt(QPoint(1, y));
      if (!index.isValid()) break;
      rows << index;
      // Jumps to just below the item found. At least one pixel is always gained, so an item with
      // an empty rectangle cannot hold the loop.
      y = std::max(y + 1, view.visualRect(index).bottom() + 1);
    }
    return rows;
  }

  // Counts the rows there is room for, not the rows present, so an empty list is held to the same
  // minimum. A viewport 70 high with rows of 30 shows 70 / 30 = 2 whole rows, which is under the
  // usual 3.
  void Rows(const QAbstractItemView& view) {
    if (auto* list = qobject_cast<const QListView*>(&view); list && list->flow() != QListView::TopToBottom) return;
    const QVariant asked = view.property(kRowsProperty);
    const int rows = asked.isValid() ? asked.toInt() : kLayoutMinimumRows;
    // An estimate for a view without rows; the first real row, where there is one, replaces it. A
    // table without rows uses its default section size.
    int rowHeight = view.fontMetrics().height() + 4;
    if (auto* table = qobject_cast<const QTableView*>(&view)) {
      rowHeight = table->verticalHeader()->defaultSectionSize();
      if (table->model() && table->model()->rowCount() > 0) rowHeight = table->rowHeight(0);
    } else if (view.model() && view.model()->rowCount() > 0) {
      rowHeight = std::max(1, view.sizeHintForRow(0));
    }
    const int shown = view.viewport()->height() / std::max(1, rowHeight);
    if (shown < rows)
      findings_ << TLayoutFinding{TKind::SqueezedList, Name(view, window_), QStringLiteral("%1 rows").arg(shown), rows,
                                  shown};
  }

  const QWidget& window_;
  QList<TLayoutFinding> findings_;
};

}  // namespace

// Each kind has its own wording, and what falls through to the end is a cut text. Long texts are
// shortened to 80 characters to keep the report readable.
QString TLayoutFinding::Describe() const {
  if (Kind == TKind::ReadOnlyTyping) return QStringLiteral("read-only field: %1 %2").arg(Widget, Text);
  if (Kind == TKind::BlankChoice)
    return QStringLiteral("blank choice: %1 shows none of its one item \"%2\"").arg(Widget, Text.left(80));
  if (Kind == TKind::SqueezedList)
    return QStringLiteral("squeezed list: %1 shows %2 rows, needs %3").arg(Widget).arg(Given).arg(Needed);
  return QStringLiteral("cut text: %1 \"%2\" needs %3 px, has %4 px").arg(Widget, Text.left(80)).arg(Needed).arg(Given);
}

QList<TLayoutFinding> CheckLayout(const QWidget& window) { return TChecker(window).Run(); }

// Without columns no column list is stored, and that absence is what makes Elides excuse the whole
// widget. With columns only those cells are excused.
void AllowElided(QWidget* widget, const QList<int>& columns) {
  widget->setProperty(kElidesProperty, true);
  if (columns.isEmpty()) return;
  QVariantList list;
  for (int column : columns) list << column;
  widget->setProperty(kElidedColumnsProperty, list);
}

// The number is used as given: 1 suits a strip of one line, and 0 asks for no rows at all.
void AllowRows(QWidget* widget, int rows) { widget->setProperty(kRowsProperty, rows); }

void AllowBlankChoice(QComboBox* combo) { combo->setProperty(kBlankChoiceProperty, true); }

}  // namespace talmaro

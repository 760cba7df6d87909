/*
 * Edits a view of status and VU meter panels in a modal dialog that works on its own copy of the
 * rows. ShowCustomVUsStatus loads the rows into Model, runs the dialog and writes them back on OK.
 * The panel grid leads: its current row picks the panel whose lines and status items the lower
 * grids show, and a panel's type decides which of the two tabs is visible. The button handlers
 * change Model first and then refill the grids from it, because grid row numbers serve as indices
 * into the model's lists. Three small dialogs collect the fields of one panel, meter line or
 * status item, and the free functions above them look up I/Os and names in the kernel and book
 * databases.
 */
#include "control/views/uLVCCustomVUsStatus.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <limits>

#include "common/udmResources.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCVuMeter.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Limit of the text fields in characters. QLineEdit applies it to text set by code as well, so a
// 50-character name loaded into a field is cut to 40 and goes back that way on OK.
constexpr int kEditLength = 40;

// The connections go through the virtual QDialog::accept, so a dialog that overrides accept(), as
// the status item dialog does, gets its check run by the OK button.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->setObjectName(QStringLiteral("Buttons"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The object name is what findChild looks a widget up by. The parent owns the field.
QLineEdit* Edit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(kEditLength);
  return e;
}

// The range also clamps values set later by code: a title size of 4 loaded into a box of 8 to 64
// shows as 8 and is saved as 8.
QSpinBox* Spin(QWidget* parent, const QString& name, int min, int max) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(name);
  s->setRange(min, max);
  return s;
}

// Starts with no rows; the fill methods set the row count. Cells are read-only and a single whole
// row is selected, so editing goes through the dialogs and the current row alone names the entry.
QTableWidget* Grid(QWidget* parent, const QString& name, const QStringList& columns) {
  auto* g = new QTableWidget(0, static_cast<int>(columns.size()), parent);
  g->setObjectName(name);
  g->setHorizontalHeaderLabels(columns);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  // Room for five rows under the captions, whatever the window's height,
  // and for a scroll bar under them when the columns are wider than the grid.
  g->setMinimumHeight(g->horizontalHeader()->sizeHint().height() + 5 * g->verticalHeader()->defaultSectionSize() +
                      2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g));
  return g;
}

// The row must exist already, so callers set the row count first. setItem hands each new item to
// the table, which deletes the one it replaces.
void SetRow(QTableWidget* g, int row, const QStringList& texts) {
  for (int c = 0; c < texts.size(); ++c) g->setItem(row, c, new QTableWidgetItem(texts[c]));
}

// A colour value of the view table (red in the low byte) and back.
QColor FromValue(int v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }
// Alpha is dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, and FromValue splits
// that into the same three parts.
int ToValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The button's background is the display only; the colour itself is kept in status_, from which it
// is saved.
void ShowColour(QPushButton* b, const QColor& c) {
  b->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

// Indexed by the stored VUType, 0 to 3. The panel dialog's combo has no "None", so its index is
// one lower: Big is 3 here and 2 there.
const char* const kVuTypes[] = {"None", "Standard", "Medium", "Big"};
// Indexed by the stored IdType, which is 1 to 3; the blank first entry is what a value of 0 or
// less shows after clamping.
const char* const kItemTypes[] = {"", "GPO", "GPI", "Audio Mod"};

}  // namespace

// --- rules ---------------------------------------------------------------------------

int GpoIoNumber(int board, int port) { return port + (board <= 21 ? 4 : 7); }

// Callers pass ioType 2 for a GPO and 1 for a GPI. A query that throws is logged and counts as
// "does not exist", so the status item dialog then refuses the new item instead of adding one it
// could not verify.
bool KernelIoExists(const QSqlDatabase& kernel, int board, int number, int ioType) {
  try {
    return SqlValue(kernel,
                    QStringLiteral("SELECT COUNT(*) FROM IOResources IO INNER JOIN Board B ON IO.IdBoard = B.IdBoard "
                                   "WHERE B.RackSlot = ? AND IO.IONumber = ? AND IO.IOType = ?"),
                    {board, number, ioType})
               .toInt() > 0;
  } catch (const std::exception& e) {
    // Logged because the user sees just the message that the I/O does not exist, which alone would
    // not tell a failed query from an absent I/O.
    qCWarning(lcViews) << "the kernel's IOs could not be read:" << e.what();
    return false;
  }
}

// Takes the I/O number, not the port, so a GPO's port has to pass through GpoIoNumber first. A
// failed query gives an empty name, which the caller puts into the name field like any other
// result.
QString LogicIoName(const QSqlDatabase& book, int board, int number, int ioType) {
  try {
    return SqlValue(book,
                    QStringLiteral("SELECT R.Name FROM LogicIOResources R INNER JOIN vKernel_IOResources K ON "
                                   "K.IdIOResource = R.IdIOResource WHERE K.RackSlot = ? AND K.IONumber = ? AND "
                                   "K.IOType = ?"),
                    {board, number, ioType})
        .toString();
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "the book's logic IOs could not be read:" << e.what();
    return QString();
  }
}

// Skips the first two characters and reads the rest as line ids of four hex digits each.
// "010012000A" gives "0012" and "000A", so 18 and 10. An unreadable group is logged and left out
// while the groups after it are still read.
QList<int> ModulationLineIds(const QString& eventData) {
  QList<int> ids;
  // The bound admits whole groups only: one to three characters left at the end are ignored, and a
  // text shorter than six characters yields no ids.
  for (qsizetype at = 2; at + 4 <= eventData.size(); at += 4) {
    // Four hex digits exactly: a sign or a blank, which a plain number
    // reading would take, makes the group unreadable.
    const QStringView group = QStringView(eventData).mid(at, 4);
    // The test for 128 must come before isxdigit, whose behaviour is undefined for values outside
    // the range of unsigned char, and a QChar can hold far larger ones.
    bool ok = std::all_of(group.begin(), group.end(),
                          [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
    // toInt runs only for four hex digits, so the result lies between 0 and 65535 and cannot
    // overflow.
    const int id = ok ? group.toInt(&ok, 16) : 0;
    if (ok)
      ids << id;
    else
      qCInfo(lcViews) << "a modulation alarm names a line that is not hex:" << eventData.mid(at, 4);
  }
  return ids;
}

// One entry per id in each alarm's data, so a line named by two alarms appears twice. Each id
// costs a query of its own for the name. Exceptions are not caught here; the status item dialog's
// constructor handles them.
QList<std::pair<int, QString>> ModulationLines(const QSqlDatabase& book) {
  QList<std::pair<int, QString>> lines;
  QSqlQuery q = OpenSql(book, QStringLiteral("SELECT EventData FROM AlarmFunctions WHERE IdEventSourceType=11"));
  while (q.next())
    for (int id : ModulationLineIds(q.value(0).toString()))
      lines.append(
          {id, SqlValue(book, QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLine = ?"), {id}).toString()});
  return lines;
}

// --- "Panel" ------------------------------------------------------------------------------

TfmLVCCustomVUsStatusPnl::TfmLVCCustomVUsStatusPnl(bool adding, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmLVCCustomVUsStatusPnl"));
  setWindowTitle(Translate(QStringLiteral("Panel")));
  auto* form = new QFormLayout(this);
  edName = Edit(this, QStringLiteral("edName"));
  cbTYpe = new QComboBox(this);
  cbTYpe->setObjectName(QStringLiteral("cbTYpe"));
  cbTYpe->addItems({Translate(QStringLiteral("Status")), Translate(QStringLiteral("Vu Meter"))});
  // The type can be chosen only for a new panel. The edit handler does not pass it on to the
  // model, so a change there would be lost.
  cbTYpe->setEnabled(adding);
  edText = Edit(this, QStringLiteral("edText"));
  edText2 = Edit(this, QStringLiteral("edText2"));
  cbVU = new QComboBox(this);
  cbVU->setObjectName(QStringLiteral("cbVU"));
  cbVU->addItems(
      {Translate(QStringLiteral("Standard")), Translate(QStringLiteral("Medium")), Translate(QStringLiteral("Big"))});
  form->addRow(Translate(QStringLiteral("Name")), edName);
  form->addRow(Translate(QStringLiteral("Type")), cbTYpe);
  form->addRow(Translate(QStringLiteral("Text")), edText);
  form->addRow(Translate(QStringLiteral("Text 2")), edText2);
  form->addRow(Translate(QStringLiteral("Vu Type")), cbVU);
  form->addRow(OkCancel(this));
  connect(cbTYpe, &QComboBox::currentIndexChanged, this, &TfmLVCCustomVUsStatusPnl::cbTYpeChange);
  // The combo took its first index before the signal was connected, so the enabled states have to
  // be set once by hand.
  cbTYpeChange();
}

// Index 1 is the VU meter, the one type with a second text and a meter size. Disabled fields keep
// their contents, and the handlers still read them on OK.
void TfmLVCCustomVUsStatusPnl::cbTYpeChange() {
  const bool vu = cbTYpe->currentIndex() == 1;
  cbVU->setEnabled(vu);
  edText2->setEnabled(vu);
}

// --- "VU Item" -------------------------------------------------------------------------

TfmLVCVUItem::TfmLVCVUItem(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmLVCVUItem"));
  setWindowTitle(Translate(QStringLiteral("VU Item")));
  auto* form = new QFormLayout(this);
  edName = Edit(this, QStringLiteral("edName"));
  // Level is limited to 1 or 2; a stored value outside that is clamped as soon as the dialog is
  // filled.
  spLevel = Spin(this, QStringLiteral("spLevel"), 1, 2);
  // The full int range keeps a stored offset, negative ones included, from being clamped on
  // loading; a spin box left alone would accept just 0 to 99.
  spOffset = Spin(this, QStringLiteral("spOffset"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  form->addRow(Translate(QStringLiteral("Name")), edName);
  form->addRow(Translate(QStringLiteral("Level")), spLevel);
  form->addRow(Translate(QStringLiteral("Offset")), spOffset);
  form->addRow(OkCancel(this));
}

// --- "Status Item" ---------------------------------------------------------------------------

TfmLVCCustomVUsStatusSt::TfmLVCCustomVUsStatusSt(TLvcSession& session, bool adding, QWidget* parent)
    : QDialog(parent), session_(session), adding_(adding) {
  setObjectName(QStringLiteral("fmLVCCustomVUsStatusSt"));
  setWindowTitle(Translate(QStringLiteral("Status Item")));
  auto* form = new QFormLayout(this);
  cbTYpe = new QComboBox(this);
  cbTYpe->setObjectName(QStringLiteral("cbTYpe"));
  cbTYpe->addItems({QStringLiteral("GPO"), QStringLiteral("GPI"), Translate(QStringLiteral("Audio Modulation"))});
  // Fixed when editing, as EditStatus takes a name and an alarm time but no type.
  cbTYpe->setEnabled(adding);
  edName = Edit(this, QStringLiteral("edName"));
  spAlarm = Spin(this, QStringLiteral("spAlarm"), 0, std::numeric_limits<int>::max());
  pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("pages"));
  // Board and port are references to the member pointers, so one lambda builds both pages and
  // fills in the members that RackSlot and Port read.
  const auto boardPage = [&](const QString& name, QSpinBox*& board, QSpinBox*& port) {
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    auto* f = new QFormLayout(page);
    // Any slot of the card byte: boards above slot 21 carry GPIOs too (their
    // GPOs follow seven GPIs).
    board = Spin(page, QStringLiteral("spBoard") + name, 1, 255);
    port = Spin(page, QStringLiteral("spPort") + name, 1, 8);
    f->addRow(Translate(QStringLiteral("Board")), board);
    f->addRow(Translate(QStringLiteral("Port")), port);
    pages->addWidget(page);
  };
  // The pages must be added in the order of the type combo, GPO, GPI, modulation, because
  // cbTYpeChange uses the combo's index as the page index.
  boardPage(QStringLiteral("GPO"), spGpoBoard, spGpoPort);
  boardPage(QStringLiteral("GPI"), spGpiBoard, spGpiPort);
  lstModulation = new QListWidget(pages);
  lstModulation->setObjectName(QStringLiteral("lstModulation"));
  lstModulation->setToolTip(Translate(QStringLiteral("LogicLine Name")));
  pages->addWidget(lstModulation);
  form->addRow(Translate(QStringLiteral("Type")), cbTYpe);
  form->addRow(Translate(QStringLiteral("Name")), edName);
  form->addRow(Translate(QStringLiteral("Alarm Time")), spAlarm);
  form->addRow(pages);
  form->addRow(OkCancel(this));
  // Without a connected book the modulation list stays empty and the dialog still opens.
  if (session_.Engine && session_.Engine->BookConnected()) {
    // ModulationLines returns its list whole or throws, so a failure leaves the list widget empty,
    // not half filled.
    try {
      for (const auto& [id, name] : ModulationLines(session_.Engine->ConnBook())) {
        auto* item = new QListWidgetItem(name, lstModulation);
        // The id travels with the item, since names need not be unique; RackSlot reads it back
        // from the same role.
        item->setData(Qt::UserRole, id);
      }
    } catch (const std::exception& e) {
      qCWarning(lcViews) << "the modulation alarms could not be read:" << e.what();
    }
  }
  connect(cbTYpe, &QComboBox::currentIndexChanged, this, &TfmLVCCustomVUsStatusSt::cbTYpeChange);
  // Each change of board or port names the item as the book does (or
  // empties the name where the book has none).
  connect(spGpoBoard, &QSpinBox::valueChanged, this, &TfmLVCCustomVUsStatusSt::GpoChanged);
  connect(spGpoPort, &QSpinBox::valueChanged, this, &TfmLVCCustomVUsStatusSt::GpoChanged);
  connect(spGpiBoard, &QSpinBox::valueChanged, this, &TfmLVCCustomVUsStatusSt::GpiChanged);
  connect(spGpiPort, &QSpinBox::valueChanged, this, &TfmLVCCustomVUsStatusSt::GpiChanged);
  connect(lstModulation, &QListWidget::itemClicked, this, &TfmLVCCustomVUsStatusSt::ModulationClicked);
  // Brings page and alarm time in line with the initial type, GPO, whose selection happened before
  // the signal was connected.
  cbTYpeChange();
}

// Turns the combo index into the stored type: 1 GPO, 2 GPI, 3 audio modulation. The same numbers
// index kItemTypes.
int TfmLVCCustomVUsStatusSt::ItemType() const { return cbTYpe->currentIndex() + 1; }

// The result has two meanings: the board's slot for a GPO or GPI, the logic line id for a
// modulation. FillItems makes the same distinction by type when it shows the value. Without a
// current line the result is 0.
int TfmLVCCustomVUsStatusSt::RackSlot() const {
  switch (ItemType()) {
    case 1:
      return spGpoBoard->value();
    case 2:
      return spGpiBoard->value();
    default:
      return lstModulation->currentItem() ? lstModulation->currentItem()->data(Qt::UserRole).toInt() : 0;
  }
}

// A modulation has no port and gets 0. For a GPO this is the port as entered, 1 to 8, not the
// kernel's I/O number.
int TfmLVCCustomVUsStatusSt::Port() const {
  switch (ItemType()) {
    case 1:
      return spGpoPort->value();
    case 2:
      return spGpiPort->value();
    default:
      return 0;
  }
}

// Resets the alarm time on each change of type: 0 and locked for a GPO, 15 as the starting value
// for the others. Code that fills the dialog must therefore set the type before the alarm time.
void TfmLVCCustomVUsStatusSt::cbTYpeChange() {
  pages->setCurrentIndex(cbTYpe->currentIndex());
  const bool gpo = cbTYpe->currentIndex() == 0;
  spAlarm->setValue(gpo ? 0 : 15);
  spAlarm->setEnabled(!gpo);
}

// Replaces the name even if the user typed one, so a board or port changed afterwards discards
// that text. Without a book the name is left alone.
void TfmLVCCustomVUsStatusSt::GpoChanged() {
  if (!session_.Engine || !session_.Engine->BookConnected()) return;
  // The lookup needs the I/O number: port 3 is number 7 on board 21 and number 10 on board 22.
  edName->setText(LogicIoName(session_.Engine->ConnBook(), spGpoBoard->value(),
                              GpoIoNumber(spGpoBoard->value(), spGpoPort->value()), 2));
}

// For a GPI the port is the I/O number itself, so nothing is converted; the type is 1 here and 2
// for a GPO.
void TfmLVCCustomVUsStatusSt::GpiChanged() {
  if (!session_.Engine || !session_.Engine->BookConnected()) return;
  edName->setText(LogicIoName(session_.Engine->ConnBook(), spGpiBoard->value(), spGpiPort->value(), 1));
}

// Unlike the board and port handlers this fills in an empty name only. Clicking a second line
// therefore keeps the name taken from the first one, though the line id changes.
void TfmLVCCustomVUsStatusSt::ModulationClicked() {
  if (edName->text().isEmpty() && lstModulation->currentItem()) edName->setText(lstModulation->currentItem()->text());
}

// Checks a new GPO or GPI against the kernel before the dialog may close. Editing skips the check
// because the board and port boxes are hidden then and hold their starting values, not the item's.
// A modulation has no I/O to look up.
void TfmLVCCustomVUsStatusSt::accept() {
  if (adding_ && ItemType() != 3) {
    const bool gpo = ItemType() == 1;
    // Must be the same conversion as in GpoChanged, or the name shown and the I/O checked would
    // differ.
    const int number = gpo ? GpoIoNumber(RackSlot(), Port()) : Port();
    const bool exists =
        session_.Engine && KernelIoExists(session_.Engine->ConnKernel(), RackSlot(), number, gpo ? 2 : 1);
    if (!exists) {
      MessageDlg(Translate(gpo ? QStringLiteral("This GPO does not exist") : QStringLiteral("This GPI does not exist")),
                 MsgDlgType::Error, mbOK);
      // Returning without the base call keeps the dialog open with its entries, so the user can
      // correct board or port.
      return;
    }
  }
  QDialog::accept();
}

// --- the dialog ---------------------------------------------------------------------------

TfmLVCCustomVUsStatus::TfmLVCCustomVUsStatus(TLvcSession& session, QWidget* parent)
    : QDialog(parent), session_(session) {
  setObjectName(QStringLiteral("fmLVCCustomVUsStatus"));
  setWindowTitle(Translate(QStringLiteral("Vu Meters and Status View Customize")));
  auto* layout = new QVBoxLayout(this);

  auto* settings = new QFormLayout;
  JvFontTitle = new QFontComboBox(this);
  JvFontTitle->setObjectName(QStringLiteral("JvFontTitle"));
  JvFontItem = new QFontComboBox(this);
  JvFontItem->setObjectName(QStringLiteral("JvFontItem"));
  spTitle = Spin(this, QStringLiteral("spTitle"), 8, 64);
  spItem = Spin(this, QStringLiteral("spItem"), 8, 64);
  const auto bold = [this](const QString& name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(QStringLiteral("B"));
    b->setCheckable(true);
    return b;
  };
  spTitleBold = bold(QStringLiteral("spTitleBold"));
  spItemBold = bold(QStringLiteral("spItemBold"));
  JvCStatus = new QPushButton(this);
  JvCStatus->setObjectName(QStringLiteral("JvCStatus"));
  connect(JvCStatus, &QPushButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(status_, this);
    // An invalid colour means that the colour dialog was cancelled; the present one stays.
    if (!c.isValid()) return;
    status_ = c;
    ShowColour(JvCStatus, status_);
  });
  cbColorFont = new QComboBox(this);
  cbColorFont->setObjectName(QStringLiteral("cbColorFont"));
  cbColorFont->addItems({Translate(QStringLiteral("Black")), Translate(QStringLiteral("White"))});
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(JvFontTitle, 1);
  titleRow->addWidget(spTitle);
  titleRow->addWidget(spTitleBold);
  auto* itemRow = new QHBoxLayout;
  itemRow->addWidget(JvFontItem, 1);
  itemRow->addWidget(spItem);
  itemRow->addWidget(spItemBold);
  settings->addRow(Translate(QStringLiteral("Title font")), titleRow);
  settings->addRow(Translate(QStringLiteral("Item font")), itemRow);
  settings->addRow(Translate(QStringLiteral("Status colour")), JvCStatus);
  settings->addRow(Translate(QStringLiteral("Font colour")), cbColorFont);
  layout->addLayout(settings);

  // Each entry is "objectName|Caption": "btUpLines|Up" becomes an action named btUpLines with the
  // translated caption "Up". Enable finds the actions by these names, so renaming one here without
  // changing it there leaves its enabled state unmanaged.
  const auto toolBar = [this](const QList<std::pair<QString, void (TfmLVCCustomVUsStatus::*)()>>& buttons) {
    auto* bar = new QToolBar(this);
    for (const auto& [name, slot] : buttons) {
      QAction* a = bar->addAction(Translate(name.section(QLatin1Char('|'), 1)));
      a->setObjectName(name.section(QLatin1Char('|'), 0, 0));
      connect(a, &QAction::triggered, this, slot);
    }
    return bar;
  };
  layout->addWidget(toolBar({{QStringLiteral("btAddInLayer|Add"), &TfmLVCCustomVUsStatus::btAddInLayerClick},
                             {QStringLiteral("btEditinLayer|Edit"), &TfmLVCCustomVUsStatus::btEditinLayerClick},
                             {QStringLiteral("btDelInLayer|Delete"), &TfmLVCCustomVUsStatus::btDelInLayerClick}}));
  grPanels = Grid(this, QStringLiteral("grPanels"),
                  {Translate(QStringLiteral("Name")), Translate(QStringLiteral("Text")),
                   Translate(QStringLiteral("Text2")), Translate(QStringLiteral("VU Type"))});
  layout->addWidget(grPanels, 1);

  pcItems = new QTabWidget(this);
  pcItems->setObjectName(QStringLiteral("pcItems"));
  auto* linesPage = new QWidget;
  auto* linesLayout = new QVBoxLayout(linesPage);
  // The layouts reparent the bars, but they stay descendants of the dialog, which is enough for
  // findChild in Enable.
  linesLayout->addWidget(toolBar({{QStringLiteral("btAddInLines|Add"), &TfmLVCCustomVUsStatus::btAddInLinesClick},
                                  {QStringLiteral("btEditLines|Edit"), &TfmLVCCustomVUsStatus::btEditLinesClick},
                                  {QStringLiteral("btDelInLines|Delete"), &TfmLVCCustomVUsStatus::btDelInLinesClick},
                                  {QStringLiteral("btUpLines|Up"), &TfmLVCCustomVUsStatus::btUpLinesClick},
                                  {QStringLiteral("btDownLines|Down"), &TfmLVCCustomVUsStatus::btDownLinesClick}}));
  grLines = Grid(linesPage, QStringLiteral("grLines"),
                 {Translate(QStringLiteral("Logical Name")), Translate(QStringLiteral("Name")),
                  Translate(QStringLiteral("Level")), Translate(QStringLiteral("OffSet"))});
  linesLayout->addWidget(grLines);
  auto* statusPage = new QWidget;
  auto* statusLayout = new QVBoxLayout(statusPage);
  statusLayout->addWidget(toolBar({{QStringLiteral("btaddStatus|Add"), &TfmLVCCustomVUsStatus::btaddStatusClick},
                                   {QStringLiteral("btEditStatus|Edit"), &TfmLVCCustomVUsStatus::btEditStatusClick},
                                   {QStringLiteral("btDelStatus|Delete"), &TfmLVCCustomVUsStatus::btDelStatusClick},
                                   {QStringLiteral("btUpStatus|Up"), &TfmLVCCustomVUsStatus::btUpStatusClick},
                                   {QStringLiteral("btDownStatus|Down"), &TfmLVCCustomVUsStatus::btDownStatusClick}}));
  grStatus = Grid(
      statusPage, QStringLiteral("grStatus"),
      {Translate(QStringLiteral("Type")), Translate(QStringLiteral("Name")), Translate(QStringLiteral("Slot | Line")),
       Translate(QStringLiteral("Port")), Translate(QStringLiteral("Alarm Time"))});
  statusLayout->addWidget(grStatus);
  pcItems->addTab(linesPage, Translate(QStringLiteral("VU Meters")));
  pcItems->addTab(statusPage, Translate(QStringLiteral("Status")));
  layout->addWidget(pcItems, 1);
  layout->addWidget(OkCancel(this));
  // Moving to another panel reloads both item grids, whether the user or FillPanels moves the
  // current cell.
  connect(grPanels, &QTableWidget::currentCellChanged, this, [this] { FillItems(); });
  // Tall enough for both grids' rows (each asks for five).
  resize(640, std::max(560, sizeHint().height()));
  // Loading an empty set of rows gives the controls, status_ and the buttons a defined state
  // before a caller loads its own view.
  LoadFromView({});
}

// Runs one query per call. Without a book, or when the query fails, the name is empty, so a grid
// shows a blank cell and the rest of the row is still filled.
QString TfmLVCCustomVUsStatus::LineName(int id) const {
  if (!session_.Engine || !session_.Engine->BookConnected()) return QString();
  try {
    return SqlValue(session_.Engine->ConnBook(), QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLine = ?"),
                    {id})
        .toString();
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "the name of logic line" << id << "could not be read:" << e.what();
    return QString();
  }
}

// Returns -1 when no cell is current, which the handlers take as "nothing to do".
int TfmLVCCustomVUsStatus::CurrentRow(QTableWidget* grid) const {
  const int row = grid->currentRow();
  return row >= 0 && row < grid->rowCount() ? row : -1;
}

// The grid row is used directly as the index into Model.Panels(), so the panel grid must be
// refilled whenever panels are added or removed. The result 0 stands for no current panel, and the
// add handlers stop on it.
int TfmLVCCustomVUsStatus::CurrentPanel() const {
  const int row = CurrentRow(grPanels);
  return row < 0 ? 0 : Model.Panels()[static_cast<size_t>(row)].idPanel;
}

// The model is loaded first and the controls are then set from it, ending with the first panel
// selected. SaveToView does the reverse for the same settings, so a new setting needs a line in
// both.
void TfmLVCCustomVUsStatus::LoadFromView(const TVuViewRows& rows) {
  Model.LoadFromView(rows);
  spTitle->setValue(Model.TitleSize);
  spItem->setValue(Model.ItemSize);
  spTitleBold->setChecked(Model.TitleBold);
  spItemBold->setChecked(Model.ItemBold);
  status_ = FromValue(Model.StatusColour);
  ShowColour(JvCStatus, status_);
  JvFontTitle->setCurrentFont(QFont(Model.TitleFont));
  JvFontItem->setCurrentFont(QFont(Model.ItemFont));
  // Any value but 0 shows as White and goes back to the model as index 1: a stored 5 becomes 1 on
  // saving.
  cbColorFont->setCurrentIndex(Model.FontColour == 0 ? 0 : 1);
  FillPanels(0);
}

// Panels and their items are in Model already, as each button handler writes there at once. Only
// the fonts, sizes and colours still sit in controls and have to be copied before the model
// produces its rows.
TVuViewRows TfmLVCCustomVUsStatus::SaveToView() {
  Model.TitleSize = spTitle->value();
  Model.ItemSize = spItem->value();
  Model.TitleBold = spTitleBold->isChecked();
  Model.ItemBold = spItemBold->isChecked();
  Model.StatusColour = ToValue(status_);
  Model.TitleFont = JvFontTitle->currentFont().family();
  Model.ItemFont = JvFontItem->currentFont().family();
  Model.FontColour = cbColorFont->currentIndex();
  return Model.SaveToView();
}

// Rebuilds the panel grid from the model and makes the row nearest to select current.
void TfmLVCCustomVUsStatus::FillPanels(int select) {
  const auto& panels = Model.Panels();
  grPanels->setRowCount(static_cast<int>(panels.size()));
  for (int r = 0; r < static_cast<int>(panels.size()); ++r) {
    const TVuPanelEntry& p = panels[static_cast<size_t>(r)];
    // The clamp keeps a stored type outside 0 to 3 from reading past the table of names.
    SetRow(grPanels, r,
           {p.pnlName, p.PnlText, p.PnlText2, Translate(QString::fromUtf8(kVuTypes[std::clamp(p.VUType, 0, 3)]))});
  }
  // With three panels and the last one deleted, select is 2, two rows remain and row 1 becomes
  // current. An empty list has to be skipped, as the clamp's upper bound would be -1.
  if (!panels.empty()) grPanels->setCurrentCell(std::clamp(select, 0, static_cast<int>(panels.size()) - 1), 0);
  FitColumns(grPanels, 1);
  // Needed although a change of cell fills the items as well: when the current row stays the same,
  // as after an edit, the grid sends no signal.
  FillItems();
}

// Fills both lower grids for the current panel, the hidden one too. The current row is kept by
// number, not by entry, so the move handlers shift it before they call this.
void TfmLVCCustomVUsStatus::FillItems() {
  const int id = CurrentPanel();
  const auto lines = Model.LinesOf(id);
  // Read before the row count changes, since removing rows can move the current cell.
  const int keepLine = CurrentRow(grLines);
  grLines->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const TVuLineEntry& l = lines[static_cast<size_t>(r)];
    SetRow(grLines, r, {LineName(l.idLogicLine).left(30), l.Name, QString::number(l.Level), QString::number(l.OffSet)});
  }
  // Row 4 kept over a list of two lines becomes row 1; -1, meaning no current row, becomes row 0.
  if (!lines.empty()) grLines->setCurrentCell(std::clamp(keepLine, 0, static_cast<int>(lines.size()) - 1), 0);
  const auto status = Model.StatusOf(id);
  const int keepStatus = CurrentRow(grStatus);
  grStatus->setRowCount(static_cast<int>(status.size()));
  for (int r = 0; r < static_cast<int>(status.size()); ++r) {
    const TVuStatusEntry& s = status[static_cast<size_t>(r)];
    // The third column follows RackSlot's double meaning: type 3 shows the name of the logic line,
    // the others the slot number.
    SetRow(grStatus, r,
           {Translate(QString::fromUtf8(kItemTypes[std::clamp(s.IdType, 0, 3)])), s.Name,
            s.IdType == 3 ? LineName(s.RackSlot) : QString::number(s.RackSlot), QString::number(s.Port),
            QString::number(s.AlarmTime)});
  }
  if (!status.empty()) grStatus->setCurrentCell(std::clamp(keepStatus, 0, static_cast<int>(status.size()) - 1), 0);
  FitColumns(grLines, 1);
  FitColumns(grStatus, 1);
  // Comes last because it decides by the row counts just set.
  Enable();
}

// PnlType 2 shows the meter tab and 1 the status tab. Without a current panel the type is 0 and
// both are hidden. Edit, delete and move need at least one row in their grid, while the add
// buttons need only a panel.
void TfmLVCCustomVUsStatus::Enable() {
  const bool any = !Model.Panels().empty();
  for (const char* name : {"btEditinLayer", "btDelInLayer"})
    if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(any);
  const int row = CurrentRow(grPanels);
  const int type = row < 0 ? 0 : Model.Panels()[static_cast<size_t>(row)].PnlType;
  pcItems->setTabVisible(0, type == 2);
  pcItems->setTabVisible(1, type == 1);
  if (type == 2) pcItems->setCurrentIndex(0);
  if (type == 1) pcItems->setCurrentIndex(1);
  for (const char* name : {"btAddInLines", "btaddStatus"})
    if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(any);
  const bool lines = any && grLines->rowCount() > 0;
  for (const char* name : {"btEditLines", "btDelInLines", "btUpLines", "btDownLines"})
    if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(lines);
  const bool status = any && grStatus->rowCount() > 0;
  for (const char* name : {"btEditStatus", "btDelStatus", "btUpStatus", "btDownStatus"})
    if (auto* a = findChild<QAction*>(QString::fromLatin1(name))) a->setEnabled(status);
}

// Type and VU size are passed on as combo indices counted from 0, whereas the stored PnlType and
// VUType that the edit handler reads are counted from 1.
void TfmLVCCustomVUsStatus::btAddInLayerClick() {
  TfmLVCCustomVUsStatusPnl dialog(true, this);
  dialog.edName->setText(Model.NewPanelName());
  if (dialog.exec() != QDialog::Accepted) return;
  Model.AddPanel(dialog.edName->text(), dialog.cbTYpe->currentIndex(), dialog.edText->text(), dialog.edText2->text(),
                 dialog.cbVU->currentIndex());
  FillPanels(static_cast<int>(Model.Panels().size()) - 1);
}

void TfmLVCCustomVUsStatus::btEditinLayerClick() {
  const int row = CurrentRow(grPanels);
  if (row < 0) return;
  // A copy, because it is used across the modal dialog and for the call that changes the model's
  // list.
  const TVuPanelEntry p = Model.Panels()[static_cast<size_t>(row)];
  TfmLVCCustomVUsStatusPnl dialog(false, this);
  dialog.edName->setText(p.pnlName);
  dialog.cbTYpe->setCurrentIndex(p.PnlType == 2 ? 1 : 0);
  dialog.edText->setText(p.PnlText);
  dialog.edText2->setText(p.PnlText2);
  // VUType 3 selects index 2, Big. A panel with 0, None, would give -1, which the maximum turns
  // into Standard.
  dialog.cbVU->setCurrentIndex(std::max(0, p.VUType - 1));
  if (dialog.exec() != QDialog::Accepted) return;
  Model.EditPanel(p.idPanel, dialog.edName->text(), dialog.edText->text(), dialog.edText2->text(),
                  dialog.cbVU->currentIndex());
  FillPanels(row);
}

// Passing the old row selects the panel that moved up into the gap, or the new last one if the
// last was deleted.
void TfmLVCCustomVUsStatus::btDelInLayerClick() {
  const int row = CurrentRow(grPanels);
  if (row < 0) return;
  Model.DeletePanel(CurrentPanel());
  FillPanels(row);
}

void TfmLVCCustomVUsStatus::btAddInLinesClick() {
  const int id = CurrentPanel();
  if (id == 0) return;
  const QList<int> ids = SelectLogicLines(this, {1, 2, 3, 4, 5, 8});
  // An empty selection adds nothing and leaves the grids as they are.
  if (ids.isEmpty()) return;
  TdmBook* book = session_.Book();
  // The model gets the way to find a line's name as a callback: from the session's book object if
  // there is one, otherwise by LineName's query. The display text comes with the call and is not
  // used.
  Model.AddLines(id, ids, [book, this](int line) {
    if (!book) return LineName(line);
    QString name, display;
    book->GetLogicLineTexts(line, name, display);
    return name;
  });
  FillItems();
}

void TfmLVCCustomVUsStatus::btEditLinesClick() {
  const int row = CurrentRow(grLines);
  if (row < 0) return;
  // Rows of the grid follow the order of LinesOf for the same panel, so the row is the index. The
  // entry is copied out and afterwards addressed by its idPanel and Pos.
  const TVuLineEntry l = Model.LinesOf(CurrentPanel())[static_cast<size_t>(row)];
  TfmLVCVUItem dialog(this);
  dialog.edName->setText(l.Name);
  dialog.spLevel->setValue(l.Level);
  dialog.spOffset->setValue(l.OffSet);
  if (dialog.exec() != QDialog::Accepted) return;
  Model.EditLine(l.idPanel, l.Pos, dialog.edName->text(), dialog.spLevel->value(), dialog.spOffset->value());
  FillItems();
}

void TfmLVCCustomVUsStatus::btDelInLinesClick() {
  const int row = CurrentRow(grLines);
  if (row < 0) return;
  const TVuLineEntry l = Model.LinesOf(CurrentPanel())[static_cast<size_t>(row)];
  Model.DeleteLine(l.idPanel, l.Pos);
  FillItems();
}

// The current cell moves along with the entry, from row 3 to 2 for example, before FillItems reads
// it as the row to keep. Otherwise a second click would move the neighbour instead.
void TfmLVCCustomVUsStatus::btUpLinesClick() {
  const int row = CurrentRow(grLines);
  Model.MoveLine(CurrentPanel(), row, true);
  if (row > 0) grLines->setCurrentCell(row - 1, 0);
  FillItems();
}

void TfmLVCCustomVUsStatus::btDownLinesClick() {
  const int row = CurrentRow(grLines);
  Model.MoveLine(CurrentPanel(), row, false);
  // The last row has nowhere to go, so the current cell stays put there.
  if (row >= 0 && row + 1 < grLines->rowCount()) grLines->setCurrentCell(row + 1, 0);
  FillItems();
}

// On OK a GPO or GPI has passed the kernel check in accept(). For a modulation, RackSlot() hands
// over the line id and Port() 0.
void TfmLVCCustomVUsStatus::btaddStatusClick() {
  const int id = CurrentPanel();
  if (id == 0) return;
  TfmLVCCustomVUsStatusSt dialog(session_, true, this);
  if (dialog.exec() != QDialog::Accepted) return;
  Model.AddStatus(id, dialog.ItemType(), dialog.RackSlot(), dialog.Port(), dialog.edName->text(),
                  dialog.spAlarm->value());
  FillItems();
}

void TfmLVCCustomVUsStatus::btEditStatusClick() {
  const int row = CurrentRow(grStatus);
  if (row < 0) return;
  const TVuStatusEntry s = Model.StatusOf(CurrentPanel())[static_cast<size_t>(row)];
  TfmLVCCustomVUsStatusSt dialog(session_, false, this);
  // Stored types 1 to 3 are the combo's 0 to 2. This must precede the alarm time below, since a
  // change of type resets that field to 0 or 15.
  dialog.cbTYpe->setCurrentIndex(s.IdType - 1);
  // Slot, port and line cannot be changed by an edit, and their controls were not filled from the
  // item, so they are hidden.
  dialog.pages->hide();
  dialog.edName->setText(s.Name);
  dialog.spAlarm->setValue(s.AlarmTime);
  if (dialog.exec() != QDialog::Accepted) return;
  Model.EditStatus(s.idPanel, s.Pos, dialog.edName->text(), dialog.spAlarm->value());
  FillItems();
}

void TfmLVCCustomVUsStatus::btDelStatusClick() {
  const int row = CurrentRow(grStatus);
  if (row < 0) return;
  const TVuStatusEntry s = Model.StatusOf(CurrentPanel())[static_cast<size_t>(row)];
  Model.DeleteStatus(s.idPanel, s.Pos);
  FillItems();
}

// Works like the meter lines: the current cell follows the entry before the refill keeps it.
void TfmLVCCustomVUsStatus::btUpStatusClick() {
  const int row = CurrentRow(grStatus);
  Model.MoveStatus(CurrentPanel(), row, true);
  if (row > 0) grStatus->setCurrentCell(row - 1, 0);
  FillItems();
}

void TfmLVCCustomVUsStatus::btDownStatusClick() {
  const int row = CurrentRow(grStatus);
  Model.MoveStatus(CurrentPanel(), row, false);
  if (row >= 0 && row + 1 < grStatus->rowCount()) grStatus->setCurrentCell(row + 1, 0);
  FillItems();
}

// rows is replaced only on OK. On Cancel the function returns false and rows is untouched, because
// the edits went to the dialog's own Model.
bool ShowCustomVUsStatus(TLvcSession& session, TVuViewRows& rows, QWidget* parent) {
  TfmLVCCustomVUsStatus dialog(session, parent);
  dialog.LoadFromView(rows);
  if (dialog.exec() != QDialog::Accepted) return false;
  rows = dialog.SaveToView();
  return true;
}

}  // namespace talmaro

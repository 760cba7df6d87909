// Names of a hostile size in the book: a logic line, a physical line, the
// salvo, the macro and a working group named with a megabyte and with ten
// megabytes each. The book's name fields have lengths: each name is read no
// longer than its field (the book keeps it whole), so no window measures or
// lays out megabytes.
// The operator program's pickers, combo boxes, list columns and buttons keep
// a sane width whichever window shows the line (the connection panel with
// the line and the salvo chosen, a connection list with the line taken, the
// crosspoint grid with its labels, a VU meter window of the line, a
// connection panel view); the main window opens no wider than the screen,
// or than its controls need, and what they need stays bounded; and an idle
// second, the clocks stopped, paints nothing: there is no layout or repaint
// loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>

#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCVuMeter.h"
#include "ui/BoundedStyle.h"

namespace talmaro::test {
namespace {

// Counts the paint events of every widget while it lives.
class PaintCount : public QObject {
 public:
  PaintCount() { qApp->installEventFilter(this); }
  ~PaintCount() override { qApp->removeEventFilter(this); }
  QStringList painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }
};

// The length of the book's name fields.
constexpr int kNameChars = 30;

// The index of the entry that was the long name (cut to its field), -1
// when there is none.
int LongEntry(const QComboBox* combo) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).startsWith(QStringLiteral("WiWiWi"))) return i;
  return -1;
}

class HostileSizes : public MainLVCTest {
 public:
  // Starts the program on the test's data folder with the long names of
  // Bytes characters, opens the windows and checks them.
  void RunWithLongNames(int bytes);
};

TEST_F(HostileSizes, LongNamesAreCutToTheirFieldsAndKeepWidthsBoundedAndTheWindowIdle) {
  for (const int bytes : {1 << 20, 10 << 20}) {
    SCOPED_TRACE(bytes);
    if (window) Close();
    Script().Reset();
    QDir(Matrix()).removeRecursively();
    ASSERT_TRUE(CopyFolder(DemoMatrix(), Matrix()));
    ASSERT_NO_FATAL_FAILURE(RunWithLongNames(bytes));
  }
}

void HostileSizes::RunWithLongNames(int bytes) {
  AllowTextsLongerThanTheirFields();
  const QString longName = QStringLiteral("replace(hex(zeroblob(%1)), '00', 'Wi')").arg(bytes / 2);
  Book({QStringLiteral("UPDATE LogicLines SET Name = %1 WHERE Name = 'Playout 1'").arg(longName),
        QStringLiteral("UPDATE PhysicLines SET Name = %1 WHERE IdPhysicLine = (SELECT MIN(IdPhysicLine) FROM "
                       "PhysicLines)")
            .arg(longName),
        QStringLiteral("UPDATE Salvos SET Name = %1").arg(longName),
        QStringLiteral("UPDATE Macros SET Name = %1").arg(longName),
        QStringLiteral("UPDATE WorkingGroup SET Name = %1 WHERE IdWorkingGroup = (SELECT MIN(IdWorkingGroup) FROM "
                       "WorkingGroup)")
            .arg(longName)});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  // Each name is read no longer than its field, and the book keeps it whole.
  for (const char* table : {"LogicLines", "PhysicLines", "Salvos", "Macros", "WorkingGroup"}) {
    QSqlQuery names =
        OpenSql(window->SQLEngine()->ConnBook(), QStringLiteral("SELECT Name FROM %1").arg(QString::fromLatin1(table)));
    qsizetype longest = 0;
    while (names.next()) longest = std::max(longest, names.value(0).toString().size());
    EXPECT_EQ(longest, kNameChars) << table;
    EXPECT_EQ(SqlValue(window->SQLEngine()->ConnBook(),
                       QStringLiteral("SELECT max(length(Name)) FROM %1").arg(QString::fromLatin1(table)))
                  .toInt(),
              bytes)
        << table;
  }
  const int widest = TBoundedStyle::MaxContentWidth(window->fontMetrics());
  const QRect area = window->screen()->availableGeometry();
  // Before anything is painted: a window that needs more would take for
  // ever to paint.
  ASSERT_LE(window->minimumSizeHint().width(), area.width() + widest);

  // The line and the salvo chosen in the connection panel, the line taken.
  const int line = LongEntry(window->cbInput);
  ASSERT_GE(line, 0) << "the line of the long name is offered, cut to its field";
  window->cbInput->setCurrentIndex(line);
  ASSERT_GE(LongEntry(window->cbSalvo), 0);
  window->cbSalvo->setCurrentIndex(LongEntry(window->cbSalvo));
  window->btTake->click();
  ASSERT_TRUE(window->OpenConnectionList());
  ASSERT_TRUE(window->OpenLogicalXYView());
  ASSERT_TRUE(window->OpenConnectionPanel());
  auto* vu = qobject_cast<TfmLVCVuMeter*>(window->OpenVuMeterView());
  ASSERT_TRUE(vu);
  const int idLine = SqlValue(window->SQLEngine()->ConnBook(),
                              QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name LIKE 'WiWiWi%'"))
                         .toInt();
  vu->AddLogicLines({idLine});
  QCoreApplication::processEvents();

  // The texts the windows hold are bounded by the fields.
  for (QComboBox* combo : window->findChildren<QComboBox*>())
    for (int i = 0; i < combo->count(); ++i)
      EXPECT_LE(combo->itemText(i).size(), kNameChars) << combo->objectName().toStdString();
  // The crosspoint grid's first column is as wide as a name of the field's
  // length needs, at most.
  const QList<TfmLVCLogicalXY*> grids = window->findChildren<TfmLVCLogicalXY*>();
  ASSERT_EQ(grids.size(), 1);
  TzolXY& grid = *grids.first()->zolXY1;
  const QFontMetrics gridFont(grid.font());
  EXPECT_LE(grid.FirstColSize(), std::max(140, gridFont.horizontalAdvance(QString(kNameChars, QLatin1Char('W'))) + 30));
  for (QComboBox* combo : window->findChildren<QComboBox*>())
    EXPECT_LE(combo->sizeHint().width(), widest) << combo->objectName().toStdString();
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
    EXPECT_LE(button->sizeHint().width(), widest) << button->objectName().toStdString();
  for (QHeaderView* header : window->findChildren<QHeaderView*>())
    for (int section = 0; section < header->count(); ++section)
      EXPECT_LE(header->sectionSize(section), widest)
          << header->parent()->metaObject()->className() << " section " << section;
  // The screen of the offscreen platform is narrower than the window's
  // controls need with any names: the window is as narrow as they let it
  // be, and what they need stays within the screen and one bounded control.
  EXPECT_LE(window->width(), std::max(area.width(), window->minimumSizeHint().width()));
  EXPECT_LE(window->minimumSizeHint().width(), area.width() + widest);
  for (QWidget* child : window->findChildren<QWidget*>())
    EXPECT_LE(child->width(), window->width()) << child->metaObject()->className();

  // Idle: nothing changes, and once the windows are drawn nothing is
  // painted again. The clocks stopped: the status bar's, and the VU meter
  // window's, whose meters move on their own offline.
  window->StatusBarModel().tiTime()->stop();
  vu->parentWidget()->close();
  // Drawn once half a second passes without a paint: on a busy machine a
  // paint already asked for may come after a shorter quiet spell.
  {
    PaintCount drawing;
    for (int round = 0, quiet = 0; round < 100 && quiet < 5; ++round) {
      drawing.painted.clear();
      BusyShareWhileWaiting(100);
      quiet = drawing.painted.isEmpty() ? quiet + 1 : 0;
    }
  }
  PaintCount paints;
  BusyShareWhileWaiting(1000);
  EXPECT_TRUE(paints.painted.isEmpty()) << paints.painted.join(' ').toStdString();
}

}  // namespace
}  // namespace talmaro::test

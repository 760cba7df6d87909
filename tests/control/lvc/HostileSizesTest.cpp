// Names of a hostile size in the book: a logic line, a physical line and the
// salvo named with a megabyte each. The operator program's pickers, combo
// boxes, list columns and buttons keep a sane width and elide the name,
// whichever window shows it (the connection panel with the line and the
// salvo chosen, a connection list with the line taken, the crosspoint
// grid, a VU meter window of the line, a connection panel view); the main
// window opens no wider than the screen, or than its controls need, and
// what they need stays bounded; and an idle second, the clocks stopped,
// paints nothing: there is no layout or repaint loop.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QScreen>

#include "control/lvc/MainLVCTestSupport.h"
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

// The index of the entry of a megabyte, -1 when there is none.
int LongEntry(const QComboBox* combo) {
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i).size() >= (1 << 20)) return i;
  return -1;
}

class HostileSizes : public MainLVCTest {};

TEST_F(HostileSizes, AMegabyteNameKeepsWidthsBoundedAndTheWindowIdle) {
  const QString megabyte = QStringLiteral("replace(hex(zeroblob(524288)), '00', 'Wi')");
  Book({QStringLiteral("UPDATE LogicLines SET Name = %1 WHERE Name = 'Playout 1'").arg(megabyte),
        QStringLiteral("UPDATE PhysicLines SET Name = %1 WHERE IdPhysicLine = (SELECT MIN(IdPhysicLine) FROM "
                       "PhysicLines)")
            .arg(megabyte),
        QStringLiteral("UPDATE Salvos SET Name = %1").arg(megabyte)});
  ASSERT_TRUE(Start());
  ASSERT_TRUE(window->Started);
  const int widest = TBoundedStyle::MaxContentWidth(window->fontMetrics());
  const QRect area = window->screen()->availableGeometry();
  // Before anything is painted: a window that needs more would take for
  // ever to paint.
  ASSERT_LE(window->minimumSizeHint().width(), area.width() + widest);

  // The line and the salvo chosen in the connection panel, the line taken.
  const int line = LongEntry(window->cbInput);
  ASSERT_GE(line, 0) << "the line of the long name is offered";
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
                              QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE length(Name) >= 1048576"))
                         .toInt();
  vu->AddLogicLines({idLine});
  QCoreApplication::processEvents();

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
  {
    PaintCount drawing;
    for (int round = 0; round < 50; ++round) {
      drawing.painted.clear();
      BusyShareWhileWaiting(100);
      if (drawing.painted.isEmpty()) break;
    }
  }
  PaintCount paints;
  BusyShareWhileWaiting(1000);
  EXPECT_TRUE(paints.painted.isEmpty()) << paints.painted.join(' ').toStdString();
}

}  // namespace
}  // namespace talmaro::test

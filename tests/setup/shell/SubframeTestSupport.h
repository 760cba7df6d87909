#pragma once
// A main frame and a sub-frame with MADI cards for the sub-frame dialogs:
// the main frame has a double MADI card (slot 3) and a single one (slot 5);
// the sub-frame a double (slot 2) and a single MADI card (slot 4), an
// analogue (slot 6), a digital (slot 7) and a DSP card (slot 8).

#include "setup/shell/HardwareDialogTestSupport.h"

namespace talmaro::test {

class SubframeTest : public HardwareDialogTest {
 protected:
  static constexpr int kQX401 = 1, kQX402 = 2, kMadi = 11, kDoubleMadi = 12, kDsp = 20;

  void SetUp() override {
    HardwareDialogTest::SetUp();
    main = AddRack(QStringLiteral("Main"));
    sub = AddRack(QStringLiteral("Sub"), QStringLiteral("10.0.0.2"), main);
    main12 = AddBoard(main, 3, kDoubleMadi);
    main11 = AddBoard(main, 5, kMadi);
    sub12 = AddBoard(sub, 2, kDoubleMadi);
    sub11 = AddBoard(sub, 4, kMadi);
    AddBoard(sub, 6, kQX401);
    AddBoard(sub, 7, kQX402);
    AddBoard(sub, 8, kDsp);
  }
  // Points link 1 or 2 of a main card at an interface of a sub-frame card.
  void Link(int idBoard, bool link1, int satBoard, int satInterface) {
    session.Kernel->SetMadiSatellite(idBoard, satBoard, satInterface, link1);
  }
  QString Links(int idBoard) {
    return Rows("SELECT idSatBoard1, idInterSatBoard1, idSatBoard2, idInterSatBoard2 FROM QXMADI WHERE IdBoard = ?",
                {idBoard});
  }
  QString Modes() {
    return Rows("SELECT IdBoard, TransportMode, SatelliteMode, SendReturn FROM QXMADI ORDER BY IdBoard");
  }

  int main = 0, sub = 0, main12 = 0, main11 = 0, sub12 = 0, sub11 = 0;
};

}  // namespace talmaro::test

// The connections list of the main window on demo data against the
// simulated controller over TCP: a crosspoint the controller reports shows
// up as a row; Protect reaches the controller as MXPR, a protected row is
// never disconnected, and once unprotected Disconnect reaches it as
// CROSSPOINT records that release every layer; the row goes with the
// controller's answer.

#include <gtest/gtest.h>

#include <QTableView>

#include "common/HexCodec.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/uLVCConnection.h"
#include "support/ScriptedDialogs.h"

namespace talmaro::test {
namespace {

class ConnectionListOnline : public MainLVCConnectedTest {
 public:
  // The list's row of the pair; -1 when it has none.
  static int RowOf(const TfmLVCConnection& list, int in, int out) {
    for (size_t i = 0; i < list.List.Rows.size(); ++i)
      if (list.List.Rows[i].InputLine == in && list.List.Rows[i].OutputLine == out) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(ConnectionListOnline, ProtectAndDisconnectReachTheController) {
  StartConnected();
  auto* list = qobject_cast<TfmLVCConnection*>(window->OpenConnectionList());
  ASSERT_TRUE(list);
  const int in = LineHwId(QStringLiteral("CD Player")), out = LineHwId(QStringLiteral("Studio Monitor"));
  TdmLVCStatus* live = window->LVCStatus();
  ASSERT_TRUE(live->SendCrosspoints({live->BuildCrosspointRecords(in, out, true)}));
  ASSERT_TRUE(WaitUntil([&] { return RowOf(*list, in, out) >= 0; }));
  const int priority = std::max(live->GetUserPriority(), 1);

  // Protect: MXPR with the user's priority; the padlock with the answer.
  sim->ClearReceived();
  list->cxgConnView->selectRow(RowOf(*list, in, out));
  Script().Reset();
  Script().answers = {mrYes};
  list->miProtectClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Change Protection < CD Player => Studio Monitor > ?"});
  ASSERT_TRUE(WaitForWord("MXPR"));
  EXPECT_EQ(Received("MXPR").front(), HexText(in, 4) + HexText(out, 4) + HexText(priority, 2));
  ASSERT_TRUE(WaitUntil([&] {
    const int row = RowOf(*list, in, out);
    return row >= 0 && list->List.Rows[static_cast<size_t>(row)].Protected;
  }));

  // A protected row is skipped without a message.
  sim->ClearReceived();
  list->cxgConnView->selectRow(RowOf(*list, in, out));
  Script().answers = {mrYes};
  list->miClearClick();
  EXPECT_FALSE(WaitForWord("CROSSPOINT", 1, 300));

  // Unprotected, then disconnected: every layer released.
  list->cxgConnView->selectRow(RowOf(*list, in, out));
  Script().answers = {mrYes};
  list->miProtectClick();
  ASSERT_TRUE(WaitUntil([&] {
    const int row = RowOf(*list, in, out);
    return row >= 0 && !list->List.Rows[static_cast<size_t>(row)].Protected;
  }));
  sim->ClearReceived();
  list->cxgConnView->selectRow(RowOf(*list, in, out));
  Script().answers = {mrYes};
  list->miClearClick();
  EXPECT_EQ(Script().Texts().back(), "Disconnect < CD Player => Studio Monitor > ?");
  ASSERT_TRUE(WaitForWord("CROSSPOINT"));
  const QByteArray records = Received("CROSSPOINT").front();
  ASSERT_EQ(records.size(), 20) << "two layers";
  EXPECT_TRUE(records.mid(8, 2) == "00" && records.mid(18, 2) == "00") << records.constData();
  ASSERT_TRUE(WaitUntil([&] { return RowOf(*list, in, out) < 0; }));
}

}  // namespace
}  // namespace talmaro::test

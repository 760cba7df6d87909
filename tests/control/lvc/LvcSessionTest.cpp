// A window built from the program's session works with the live model and
// the controller link through the session alone: it takes a connection,
// hears the change and sees the link.

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "control/core/LiveEvents.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/lvc/MainLVCTestSupport.h"
#include "control/views/LvcSession.h"
#include "database/udmBook.h"

namespace talmaro::test {
namespace {

// The shape of an operator window: everything from the session it is
// handed.
class TSessionWindow : public QObject {
 public:
  explicit TSessionWindow(TLvcSession& session) : session_(session) {
    connect(&session_.Live->Events(), &TLiveEvents::CrosspointChanged, this, [this](int input, int state, int output) {
      Heard << QStringLiteral("%1 %2 %3").arg(input).arg(state).arg(output);
    });
  }
  bool Take(int input, int output) {
    return session_.Live->SendCrosspoints({session_.Live->BuildCrosspointRecords(input, output, true)});
  }
  TdmNetwork* Link() const { return session_.Link.get(); }

  QStringList Heard;

 private:
  TLvcSession& session_;
};

class LvcSession : public MainLVCTest {};

TEST_F(LvcSession, AWindowReachesTheModelAndTheLinkThroughTheSessionAlone) {
  ASSERT_TRUE(Start());
  TLvcSession& session = window->Session();
  ASSERT_NE(session.Live, nullptr);
  ASSERT_NE(session.Link, nullptr);
  EXPECT_NE(session.Book(), nullptr) << "the active book is open";
  const int in = LineHwId(QStringLiteral("Playout 1")), out = LineHwId(QStringLiteral("Transmitter"));
  {
    TSessionWindow view(session);
    EXPECT_EQ(view.Link(), window->Network());
    EXPECT_FALSE(view.Link()->Online()) << "the demo runs offline";
    ASSERT_TRUE(view.Take(in, out));
    ASSERT_FALSE(view.Heard.isEmpty());
    EXPECT_EQ(view.Heard.last(), QStringLiteral("%1 1 %2").arg(in).arg(out));
  }
  EXPECT_NE(window->LVCStatus()->CrossPoints().Find(in, out), nullptr);
}

}  // namespace
}  // namespace talmaro::test

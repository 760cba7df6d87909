#pragma once
// A setup session on a private installation (kernel from the template, all
// rights) whose [SETUP] PORT points at a simulated controller on loopback,
// for the windows that talk to a frame's controller.

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "database/SecurityObjects.h"
#include "database/udmActions.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "framesim/FrameSimulator.h"
#include "setup/shell/SetupSession.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

class FrameLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = std::make_unique<sim::TFrameSimulator>();
    ASSERT_TRUE(sim->Start(QHostAddress::LocalHost, 0, 0)) << sim->ListenError().toStdString();
    inst.WriteSetting(QStringLiteral("SETUP"), QStringLiteral("PORT"), QString::number(sim->CommandPort()));
    session.Engine = std::make_unique<TdmSQLEngine>();
    ASSERT_NO_THROW(session.Engine->OpenKernel());
    session.Kernel = std::make_unique<TdmKernel>(session.Engine.get());
    session.Actions = std::make_unique<TdmActions>(session.Engine.get());
    session.Actions->CurrentActions = std::make_unique<TUserAction>();  // nothing granted: every right
  }

  // Runs Act once Window shows (inside its modal loop).
  static void WhenShown(QWidget* window, std::function<void()> act) {
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [window, timer, act = std::move(act)] {
      if (!window->isVisible()) return;
      timer->stop();
      act();
    });
    timer->start(5);
  }

  Installation inst{true};
  TSetupSession session;
  std::unique_ptr<sim::TFrameSimulator> sim;
};

}  // namespace talmaro::test

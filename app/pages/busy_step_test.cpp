#include "pages/busy_step.h"

#include "coro_test.h"
#include "gate.h"
#include "toolkit/material_app.h"
#include "toolkit/page.h"
#include "toolkit/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using morv::BusyStepDone;
using morv::runBusyStep;
using morv::testing::Gate;
using morv::testing::waitUntil;
using morv::toolkit::SnackBarHost;

// A free coroutine, as a screen's step must not rely on the screen after its wait.
QCoro::Task<BusyStepDone> heldStep(Gate* gate, bool fails, std::vector<std::string>* log) {
  co_await qCoro(gate, &Gate::opened);
  if (fails) {
    throw std::runtime_error("the cloud is unreachable");
  }
  co_return [log] { log->push_back("done"); };
}

TEST(BusyStep, BusyUntilTheStepEndsAndOnlyAShownScreenIsTouched) {
  struct Case {
    const char* name;
    bool fails;
    bool closedDuringTheStep;
    std::vector<std::string> log;
    QString snackBar;
  } cases[] = {
      {"success", false, false, {"busy", "done", "idle"}, {}},
      {"failure",
       true,
       false,
       {"busy", "idle"},
       QStringLiteral("登録に失敗しました: the cloud is unreachable")},
      {"success after the screen closed", false, true, {"busy"}, {}},
      {"failure after the screen closed", true, true, {"busy"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    morv::toolkit::MaterialApp root(
        QStringLiteral("App"), morv::toolkit::ColorScheme::fromSeed(0xFF4B4FA8),
        {{QStringLiteral("/"),
          [] { return std::make_unique<morv::toolkit::Page>(QStringLiteral("P")); }}},
        QStringLiteral("/"));
    SnackBarHost* host = root.snackBars();
    auto* screen = new QWidget(root.navigator()->currentPage());
    Gate gate;
    std::vector<std::string> log;
    const QCoro::Task<void> running = runBusyStep(
        screen, [&log](bool busy) { log.push_back(busy ? "busy" : "idle"); },
        [&] { return heldStep(&gate, c.fails, &log); }, QStringLiteral("登録に失敗しました: "));
    EXPECT_EQ(log, std::vector<std::string>{"busy"}) << "busy before the step's first wait";
    if (c.closedDuringTheStep) {
      delete screen;
    }
    gate.open();
    EXPECT_TRUE(waitUntil([&] { return running.isReady(); }));
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(host->currentText(), c.snackBar);
  }
}

}  // namespace

#include "toolkit/snack_bar_host.h"

#include "toolkit/material_app.h"
#include "toolkit/page.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <coro_test.h>

namespace {

using namespace morv::toolkit;
using namespace std::chrono_literals;

class SnackBarHostTest : public ::testing::Test {
 protected:
  SnackBarHostTest()
      : app_(QStringLiteral("App"), ColorScheme::fromSeed(0xFF4B4FA8),
             {{QStringLiteral("/"), [] { return std::make_unique<Page>(QStringLiteral("P")); }}},
             QStringLiteral("/")) {
    app_.navigator()->setAnimated(false);
    app_.resize(400, 500);
    app_.show();
  }

  MaterialApp app_;
};

TEST_F(SnackBarHostTest, ShowsAtTheBottomAndANewOneReplacesIt) {
  SnackBarHost* host = SnackBarHost::of(app_.navigator()->currentPage());
  ASSERT_EQ(host, app_.snackBars());
  EXPECT_TRUE(host->currentText().isEmpty());

  host->show(QStringLiteral("保存しました"));
  EXPECT_EQ(host->currentText(), QStringLiteral("保存しました"));
  EXPECT_EQ(host->label()->accessibleName(), QStringLiteral("保存しました"));
  const QRect bar = host->label()->parentWidget()->geometry();
  EXPECT_GT(bar.top(), app_.height() / 2);
  EXPECT_LE(bar.bottom(), app_.height());

  host->show(QStringLiteral("保存に失敗しました: boom"));
  EXPECT_EQ(host->currentText(), QStringLiteral("保存に失敗しました: boom"));
}

TEST_F(SnackBarHostTest, HidesAfterItsTimeAndSurvivesNavigation) {
  SnackBarHost* host = app_.snackBars();
  host->show(QStringLiteral("short"), 50ms);
  app_.navigator()->pushAndRemoveAll(std::make_unique<Page>(QStringLiteral("Other")));
  EXPECT_EQ(host->currentText(), QStringLiteral("short"));
  EXPECT_TRUE(morv::testing::waitUntil([&] { return !host->isShowing(); }, 2000));
  EXPECT_TRUE(host->currentText().isEmpty());
}

}  // namespace

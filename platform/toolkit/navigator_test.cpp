#include "toolkit/navigator.h"

#include "internal/widget_test_util.h"
#include "toolkit/app_bar.h"
#include "toolkit/material_app.h"
#include "toolkit/page.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <coro_test.h>

namespace {

using namespace morv::toolkit;
using morv::toolkit::testing::flushDeletes;

std::vector<Route> routes() {
  return {
      {QStringLiteral("/home"), [] { return std::make_unique<Page>(QStringLiteral("Home")); }},
      {QStringLiteral("/detail"), [] { return std::make_unique<Page>(QStringLiteral("Detail")); }},
  };
}

class NavigatorTest : public ::testing::Test {
 protected:
  NavigatorTest()
      : app_(QStringLiteral("App"), ColorScheme::fromSeed(0xFF4B4FA8), routes(),
             QStringLiteral("/home")) {
    nav()->setAnimated(false);
    app_.resize(400, 600);
  }

  Navigator* nav() { return app_.navigator(); }
  Page* top() { return qobject_cast<Page*>(nav()->currentPage()); }

  MaterialApp app_;
};

TEST_F(NavigatorTest, StartsOnTheInitialRouteWithoutBackArrow) {
  app_.show();
  ASSERT_NE(top(), nullptr);
  EXPECT_EQ(nav()->depth(), 1);
  EXPECT_FALSE(nav()->canPop());
  EXPECT_EQ(nav()->currentRouteName(), QStringLiteral("/home"));
  EXPECT_EQ(top()->appBar()->title(), QStringLiteral("Home"));
  EXPECT_FALSE(top()->appBar()->backButton()->isVisible());
  EXPECT_EQ(app_.windowTitle(), QStringLiteral("App"));
}

TEST_F(NavigatorTest, PushShowsBackArrowThatPopsAndDeletesThePage) {
  app_.show();
  QWidget* home = nav()->currentPage();
  QPointer<QWidget> detail = nav()->pushNamed(QStringLiteral("/detail"));
  EXPECT_EQ(nav()->depth(), 2);
  EXPECT_EQ(nav()->currentPage(), detail);
  EXPECT_FALSE(home->isVisible()) << "the page below is hidden";

  QToolButton* back = top()->appBar()->backButton();
  ASSERT_TRUE(back->isVisible());
  EXPECT_EQ(back->accessibleName(), QStringLiteral("Back"));
  QTest::mouseClick(back, Qt::LeftButton);

  EXPECT_EQ(nav()->depth(), 1);
  EXPECT_EQ(nav()->currentPage(), home);
  EXPECT_TRUE(home->isVisible());
  flushDeletes();
  EXPECT_TRUE(detail.isNull());
}

TEST_F(NavigatorTest, NamedRouteGivesAFreshPageEachTime) {
  QPointer<QWidget> first = nav()->pushNamed(QStringLiteral("/detail"));
  ASSERT_TRUE(nav()->pop());
  flushDeletes();
  EXPECT_TRUE(first.isNull());
  QWidget* second = nav()->pushNamed(QStringLiteral("/detail"));
  QWidget* third = nav()->pushNamed(QStringLiteral("/detail"));
  EXPECT_NE(second, third);
  EXPECT_EQ(nav()->depth(), 3);
}

TEST_F(NavigatorTest, PopOnTheLastPageDoesNothing) {
  QWidget* home = nav()->currentPage();
  EXPECT_FALSE(nav()->pop());
  EXPECT_EQ(nav()->depth(), 1);
  EXPECT_EQ(nav()->currentPage(), home);
}

TEST_F(NavigatorTest, UnknownRouteThrowsAndLeavesTheStack) {
  EXPECT_THROW(nav()->pushNamed(QStringLiteral("/nowhere")), UnknownRouteError);
  EXPECT_EQ(nav()->depth(), 1);
}

TEST_F(NavigatorTest, PushAndRemoveAllLeavesOnlyTheNewPage) {
  QPointer<QWidget> home = nav()->currentPage();
  QPointer<QWidget> detail = nav()->pushNamed(QStringLiteral("/detail"));
  auto replacement = std::make_unique<Page>(QStringLiteral("New"));
  Page* fresh = replacement.get();
  nav()->pushAndRemoveAll(std::move(replacement));

  EXPECT_EQ(nav()->depth(), 1);
  EXPECT_FALSE(nav()->canPop());
  EXPECT_EQ(nav()->currentPage(), fresh);
  EXPECT_TRUE(nav()->currentRouteName().isEmpty());
  flushDeletes();
  EXPECT_TRUE(home.isNull());
  EXPECT_TRUE(detail.isNull());
  app_.show();
  EXPECT_FALSE(fresh->appBar()->backButton()->isVisible());
}

TEST_F(NavigatorTest, AnimatedReplacementDeletesOldPagesWhenTheTransitionEnds) {
  nav()->setAnimated(true);
  app_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&app_));
  QPointer<QWidget> home = nav()->currentPage();
  nav()->pushAndRemoveAll(std::make_unique<Page>(QStringLiteral("New")));
  ASSERT_TRUE(nav()->isTransitioning());
  flushDeletes();
  EXPECT_FALSE(home.isNull()) << "the old page stays while the new one comes in";
  EXPECT_TRUE(morv::testing::waitUntil([&] { return !nav()->isTransitioning(); }, 2000));
  EXPECT_TRUE(morv::testing::waitUntil([&] { return home.isNull(); }, 2000));
  EXPECT_EQ(nav()->depth(), 1);
}

TEST_F(NavigatorTest, OfFindsTheNavigatorFromInsideAPage) {
  Page* page = top();
  EXPECT_EQ(Navigator::of(page->appBar()), nav());
  QWidget orphan;
  EXPECT_THROW(Navigator::of(&orphan), std::runtime_error);
}

}  // namespace

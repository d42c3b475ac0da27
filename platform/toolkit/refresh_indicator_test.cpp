#include "toolkit/refresh_indicator.h"

#include "toolkit/progress_spinner.h"

#include "coro_test.h"
#include "gate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using morv::testing::Gate;
using morv::testing::waitUntil;
using morv::toolkit::ProgressSpinner;
using morv::toolkit::RefreshIndicator;

struct ActionLog {
  int started = 0;
  int ended = 0;
  Gate* gate = nullptr;  // none: the action ends at once
  bool fails = false;
};

// A free coroutine, so that nothing it uses belongs to the indicator that calls it.
QCoro::Task<void> loggedAction(ActionLog* log) {
  ++log->started;
  if (log->gate != nullptr) {
    co_await qCoro(log->gate, &Gate::opened);
  }
  ++log->ended;
  if (log->fails) {
    throw std::runtime_error("the list can't be read");
  }
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void drag(QWidget* target, QPoint from, int dy) {
  sendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    sendMouse(target, QEvent::MouseMove, from + QPoint(0, dy * i / steps), Qt::NoButton,
              Qt::LeftButton);
  }
  sendMouse(target, QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
}

void wheel(QWidget* target, QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
  const QPoint pos(target->width() / 2, target->height() / 2);
  QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), pixels, angle, Qt::NoButton,
                    Qt::NoModifier, phase, false);
  QApplication::sendEvent(target, &event);
}

class RefreshIndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override { makeIndicator(); }

  void makeIndicator() {
    auto* list = new QListWidget;
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int i = 0; i < 60; ++i) {
      list->addItem(QStringLiteral("row %1").arg(i));
    }
    indicator_ =
        std::make_unique<RefreshIndicator>(list, [log = &log_] { return loggedAction(log); });
    indicator_->resize(300, 400);
    indicator_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(indicator_.get()));
  }

  QWidget* viewport() const { return indicator_->content()->viewport(); }
  ProgressSpinner* spinner() const {
    return indicator_->indicator()->findChild<ProgressSpinner*>();
  }
  QScrollBar* scrollBar() const { return indicator_->content()->verticalScrollBar(); }

  ActionLog log_;
  std::unique_ptr<RefreshIndicator> indicator_;
};

TEST_F(RefreshIndicatorTest, OnlyAPullFarEnoughPastTheTopRefreshes) {
  struct Case {
    const char* name;
    int startScroll;  // where the list stands before the gesture
    std::function<void(QWidget*)> gesture;
    int refreshes;
  } cases[] = {
      {"mouse drag far down from the top", 0,
       [](QWidget* v) {
         drag(v, {150, 40}, 200);
       },
       1},
      {"mouse drag a little down from the top", 0,
       [](QWidget* v) {
         drag(v, {150, 40}, 60);
       },
       0},
      {"two wheel notches up at the top", 0,
       [](QWidget* v) {
         wheel(v, {}, {0, 120}, Qt::NoScrollPhase);
         wheel(v, {}, {0, 120}, Qt::NoScrollPhase);
       },
       1},
      {"one wheel notch up at the top", 0,
       [](QWidget* v) {
         wheel(v, {}, {0, 120}, Qt::NoScrollPhase);
       },
       0},
      {"touchpad swipe past the top, then lifted", 0,
       [](QWidget* v) {
         wheel(v, {}, {}, Qt::ScrollBegin);
         wheel(v, {0, 80}, {0, 80}, Qt::ScrollUpdate);
         wheel(v, {0, 80}, {0, 80}, Qt::ScrollUpdate);
         wheel(v, {}, {}, Qt::ScrollEnd);
       },
       1},
      {"short touchpad swipe at the top", 0,
       [](QWidget* v) {
         wheel(v, {}, {}, Qt::ScrollBegin);
         wheel(v, {0, 40}, {0, 40}, Qt::ScrollUpdate);
         wheel(v, {}, {}, Qt::ScrollEnd);
       },
       0},
      {"wheel notches up away from the top", 200,
       [](QWidget* v) {
         wheel(v, {}, {0, 120}, Qt::NoScrollPhase);
         wheel(v, {}, {0, 120}, Qt::NoScrollPhase);
       },
       0},
      {"mouse drag down in the middle of the list", 300,
       [](QWidget* v) {
         drag(v, {150, 40}, 200);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_ = {};
    makeIndicator();
    scrollBar()->setValue(c.startScroll);
    ASSERT_EQ(scrollBar()->value(), c.startScroll);
    QSignalSpy finished(indicator_.get(), &RefreshIndicator::refreshFinished);
    c.gesture(viewport());
    if (c.refreshes > 0) {
      EXPECT_TRUE(waitUntil([&] { return finished.count() == c.refreshes; }));
    } else {
      // Past the wheel's pause, a pull that wasn't far enough has been let go.
      QTest::qWait(RefreshIndicator::kWheelPauseMs + 150);
    }
    EXPECT_EQ(log_.started, c.refreshes);
    EXPECT_EQ(indicator_->pullDistance(), 0);
    EXPECT_FALSE(indicator_->isRefreshing());
    EXPECT_TRUE(waitUntil([&] { return !indicator_->indicator()->isVisible(); }));
  }
}

TEST_F(RefreshIndicatorTest, DraggingInTheMiddleScrollsTheContentWithThePointer) {
  scrollBar()->setValue(300);
  drag(viewport(), {150, 40}, 120);
  EXPECT_EQ(scrollBar()->value(), 180);
  drag(viewport(), {150, 200}, -100);
  EXPECT_EQ(scrollBar()->value(), 280);
}

TEST_F(RefreshIndicatorTest, IndicatorStaysUntilTheActionHasEnded) {
  Gate gate;
  log_.gate = &gate;
  QSignalSpy finished(indicator_.get(), &RefreshIndicator::refreshFinished);
  drag(viewport(), {150, 40}, 200);
  ASSERT_EQ(log_.started, 1);
  EXPECT_TRUE(indicator_->isRefreshing());
  QTest::qWait(100);
  EXPECT_TRUE(indicator_->isRefreshing());
  EXPECT_TRUE(indicator_->indicator()->isVisible());

  // Pulling again while the refresh runs starts nothing more.
  drag(viewport(), {150, 40}, 200);
  indicator_->refresh();
  EXPECT_EQ(log_.started, 1);

  gate.open();
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(log_.ended, 1);
  EXPECT_FALSE(indicator_->isRefreshing());
  EXPECT_TRUE(waitUntil([&] { return !indicator_->indicator()->isVisible(); }));
}

TEST_F(RefreshIndicatorTest, TheSpinnerShowsThePullThenTurnsUntilTheActionHasEnded) {
  ASSERT_NE(spinner(), nullptr);
  const QPoint from(150, 40);
  sendMouse(viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int dy = 10; dy <= 60; dy += 10) {
    sendMouse(viewport(), QEvent::MouseMove, from + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
  }
  ASSERT_GT(indicator_->pullDistance(), 0);
  EXPECT_TRUE(indicator_->indicator()->isVisible());
  EXPECT_FALSE(spinner()->isSpinning());
  ASSERT_TRUE(spinner()->value().has_value());
  EXPECT_NEAR(*spinner()->value(),
              static_cast<double>(indicator_->pullDistance()) / RefreshIndicator::kTriggerDistance,
              0.02);
  sendMouse(viewport(), QEvent::MouseButtonRelease, from + QPoint(0, 60), Qt::LeftButton,
            Qt::NoButton);
  ASSERT_EQ(log_.started, 0);

  Gate gate;
  log_.gate = &gate;
  QSignalSpy finished(indicator_.get(), &RefreshIndicator::refreshFinished);
  indicator_->refresh();
  EXPECT_TRUE(spinner()->isSpinning());
  EXPECT_FALSE(spinner()->value().has_value());
  gate.open();
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_FALSE(spinner()->isSpinning());
  EXPECT_EQ(spinner()->value(), 1.0);
}

TEST_F(RefreshIndicatorTest, AFailingActionStillEndsTheRefresh) {
  log_.fails = true;
  QSignalSpy finished(indicator_.get(), &RefreshIndicator::refreshFinished);
  indicator_->refresh();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(indicator_->isRefreshing());
  indicator_->refresh();
  EXPECT_EQ(log_.started, 2) << "a failure doesn't block the next refresh";
}

TEST_F(RefreshIndicatorTest, ActionThatEndsAfterTheIndicatorWasClosedTouchesNothing) {
  Gate gate;
  log_.gate = &gate;
  indicator_->refresh();
  ASSERT_TRUE(indicator_->isRefreshing());
  QPointer<RefreshIndicator> gone = indicator_.get();
  indicator_.reset();
  ASSERT_TRUE(gone.isNull());
  gate.open();
  EXPECT_TRUE(waitUntil([&] { return log_.ended == 1; }));
}

TEST_F(RefreshIndicatorTest, F5RefreshesFromTheKeyboard) {
  indicator_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(indicator_.get()));
  indicator_->content()->setFocus();
  QTest::keyClick(indicator_->content(), Qt::Key_F5);
  EXPECT_EQ(log_.started, 1);
}

}  // namespace

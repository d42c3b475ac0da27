#include "toolkit/busy_layer.h"

#include "internal/widget_test_util.h"
#include "toolkit/button.h"
#include "toolkit/progress_spinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

using namespace morv::toolkit;

// A window with a button outside the layer and a button and a slider inside its body.
class BusyLayerTest : public ::testing::Test {
 protected:
  BusyLayerTest() {
    auto* column = new QVBoxLayout(&window_);
    outside_ = new Button(ButtonVariant::Text, QStringLiteral("Outside"), Icon::None, &window_);
    column->addWidget(outside_);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    inside_ = new Button(ButtonVariant::Filled, QStringLiteral("Inside"), Icon::None, body);
    slider_ = new QSlider(Qt::Horizontal, body);
    slider_->setRange(0, 4);
    slider_->setValue(2);
    bodyColumn->addWidget(inside_);
    bodyColumn->addWidget(slider_);
    layer_ = new BusyLayer(body, &window_);
    column->addWidget(layer_);
    window_.resize(300, 300);
    QObject::connect(inside_, &QPushButton::clicked, [this] { ++insideClicks_; });
    QObject::connect(outside_, &QPushButton::clicked, [this] { ++outsideClicks_; });
  }

  void SetUp() override { ASSERT_TRUE(morv::toolkit::testing::showActive(window_)); }

  QPoint insideCentre() const { return inside_->mapTo(&window_, inside_->rect().center()); }

  QWidget window_;
  Button* outside_;
  Button* inside_;
  QSlider* slider_;
  BusyLayer* layer_;
  int insideClicks_ = 0;
  int outsideClicks_ = 0;
};

struct InputCase {
  const char* name;
  std::function<void()> send;
};

TEST_F(BusyLayerTest, SwallowsPointerAndKeysOnlyWhileBusy) {
  const InputCase cases[] = {
      {"click sent to the button", [this] { QTest::mouseClick(inside_, Qt::LeftButton); }},
      {"click through the window",
       [this] { QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {}, insideCentre()); }},
      {"Space sent to the button", [this] { QTest::keyClick(inside_, Qt::Key_Space); }},
      {"Enter sent to the button", [this] { QTest::keyClick(inside_, Qt::Key_Return); }},
      {"Space to the focused widget",
       [this] { QTest::keyClick(window_.windowHandle(), Qt::Key_Space); }},
      {"Enter to the focused widget",
       [this] { QTest::keyClick(window_.windowHandle(), Qt::Key_Enter); }},
  };
  for (const InputCase& c : cases) {
    insideClicks_ = 0;
    inside_->setFocus();
    layer_->setBusy(true);
    c.send();
    EXPECT_EQ(insideClicks_, 0) << c.name << " while busy";
    layer_->setBusy(false);
    EXPECT_TRUE(inside_->hasFocus()) << c.name << ": focus comes back";
    c.send();
    EXPECT_EQ(insideClicks_, 1) << c.name << " when not busy";
  }
}

TEST_F(BusyLayerTest, SwallowsWheelAndDragOnTheBody) {
  layer_->setBusy(true);
  QWheelEvent wheel(QPointF(10, 5), slider_->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(slider_, &wheel);
  QTest::mousePress(slider_, Qt::LeftButton, {}, QPoint(2, slider_->height() / 2));
  QTest::mouseMove(slider_, QPoint(slider_->width() - 2, slider_->height() / 2));
  QTest::mouseRelease(slider_, Qt::LeftButton, {},
                      QPoint(slider_->width() - 2, slider_->height() / 2));
  EXPECT_EQ(slider_->value(), 2);

  layer_->setBusy(false);
  QWheelEvent again(QPointF(10, 5), slider_->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(slider_, &again);
  EXPECT_NE(slider_->value(), 2);
}

TEST_F(BusyLayerTest, LayerCoversTheBodyWithASpinnerAndLeavesTheRestUsable) {
  EXPECT_FALSE(layer_->layer()->isVisible());
  layer_->setBusy(true);
  EXPECT_TRUE(layer_->isBusy());
  EXPECT_TRUE(layer_->layer()->isVisible());
  EXPECT_EQ(layer_->layer()->geometry(), layer_->rect());
  EXPECT_TRUE(layer_->spinner()->isVisible());
  EXPECT_TRUE(layer_->spinner()->isSpinning());
  EXPECT_EQ(layer_->spinner()->accessibleName(), QStringLiteral("Loading"));
  const QImage shot = window_.grab().toImage();
  const QPoint probe = layer_->mapTo(&window_, QPoint(2, 2));
  EXPECT_LT(qGray(shot.pixel(probe)), qGray(window_.palette().color(QPalette::Window).rgb()))
      << "the body is dimmed";

  QTest::mouseClick(outside_, Qt::LeftButton);
  EXPECT_EQ(outsideClicks_, 1);

  layer_->setBusy(false);
  EXPECT_FALSE(layer_->layer()->isVisible());
  EXPECT_FALSE(layer_->spinner()->isSpinning());
}

}  // namespace

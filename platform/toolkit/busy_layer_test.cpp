#include "toolkit/busy_layer.h"

#include "internal/widget_test_util.h"
#include "toolkit/button.h"
#include "toolkit/progress_spinner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPointingDevice>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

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

// Counts the events it is given, in its own handler or, as an event filter, on the way to others.
class EventLog : public QWidget {
 public:
  explicit EventLog(QWidget* parent = nullptr) : QWidget(parent) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAcceptDrops(true);
  }

  int count(QEvent::Type type) const {
    return static_cast<int>(std::count(seen_.begin(), seen_.end(), type));
  }

 protected:
  bool event(QEvent* event) override {
    seen_.push_back(event->type());
    const bool handled = QWidget::event(event);
    // Takes touches and drags, as a widget that wants the rest of them does.
    if (event->type() == QEvent::TouchBegin || dynamic_cast<QDropEvent*>(event) != nullptr) {
      event->accept();
    }
    return handled;
  }
  bool eventFilter(QObject*, QEvent* event) override {
    seen_.push_back(event->type());
    return false;
  }

 private:
  std::vector<QEvent::Type> seen_;
};

// An event of `type` at (5, 5), of the kinds the other cases leave out: shortcuts, input methods,
// touch, tablets and drags.
std::unique_ptr<QEvent> makeInput(QEvent::Type type) {
  static const QPointingDevice* touchScreen = QTest::createTouchDevice();
  static const QPointingDevice* stylus = QTest::createTouchDevice(
      QInputDevice::DeviceType::Stylus,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure);
  static QMimeData text;
  text.setText(QStringLiteral("dropped"));
  const QPoint at(5, 5);
  auto touch = [&](QEventPoint::State state) {
    const QEventPoint point(1, state, QPointF(at), QPointF(at));
    return std::make_unique<QTouchEvent>(type, touchScreen, Qt::NoModifier,
                                         QList<QEventPoint>{point});
  };
  auto tablet = [&](Qt::MouseButton button, Qt::MouseButtons buttons) {
    return std::make_unique<QTabletEvent>(type, stylus, QPointF(at), QPointF(at), 0.5, 0.0f, 0.0f,
                                          0.0f, 0.0, 0.0f, Qt::NoModifier, button, buttons);
  };
  switch (type) {
    case QEvent::Shortcut:
      return std::make_unique<QShortcutEvent>(QKeySequence(QStringLiteral("Ctrl+S")), 1);
    case QEvent::InputMethod: {
      auto event = std::make_unique<QInputMethodEvent>();
      event->setCommitString(QStringLiteral("あ"));
      return event;
    }
    case QEvent::TouchBegin:
      return touch(QEventPoint::State::Pressed);
    case QEvent::TouchUpdate:
      return touch(QEventPoint::State::Updated);
    case QEvent::TouchEnd:
      return touch(QEventPoint::State::Released);
    case QEvent::TabletPress:
      return tablet(Qt::LeftButton, Qt::LeftButton);
    case QEvent::TabletMove:
      return tablet(Qt::NoButton, Qt::LeftButton);
    case QEvent::TabletRelease:
      return tablet(Qt::LeftButton, Qt::NoButton);
    case QEvent::DragEnter:
      return std::make_unique<QDragEnterEvent>(at, Qt::CopyAction, &text, Qt::LeftButton,
                                               Qt::NoModifier);
    case QEvent::DragMove:
      return std::make_unique<QDragMoveEvent>(at, Qt::CopyAction, &text, Qt::LeftButton,
                                              Qt::NoModifier);
    case QEvent::Drop:
      return std::make_unique<QDropEvent>(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton,
                                          Qt::NoModifier);
    default:
      ADD_FAILURE() << "no input of type " << type;
      return std::make_unique<QEvent>(type);
  }
}

// One event and what Qt wants its receiver to have taken first (a touch or a drag goes on only to
// the widget that took its start).
struct OtherInput {
  const char* name;
  QEvent::Type type;
  std::vector<QEvent::Type> leadIn;
};

const OtherInput kOtherInput[] = {
    {"shortcut", QEvent::Shortcut, {}},
    {"input method", QEvent::InputMethod, {}},
    {"touch begin", QEvent::TouchBegin, {}},
    {"touch update", QEvent::TouchUpdate, {QEvent::TouchBegin}},
    {"touch end", QEvent::TouchEnd, {QEvent::TouchBegin}},
    {"tablet press", QEvent::TabletPress, {}},
    {"tablet move", QEvent::TabletMove, {}},
    {"tablet release", QEvent::TabletRelease, {}},
    {"drag enter", QEvent::DragEnter, {}},
    {"drag move", QEvent::DragMove, {QEvent::DragEnter}},
    {"drop", QEvent::Drop, {QEvent::DragEnter, QEvent::DragMove}},
};

struct Sent {
  std::unique_ptr<QEvent> event;
  bool handled;
};

// Sends the lead-in of `input`, then the event itself.
Sent send(QWidget* target, const OtherInput& input) {
  for (const QEvent::Type type : input.leadIn) {
    QApplication::sendEvent(target, makeInput(type).get());
  }
  Sent sent{makeInput(input.type), false};
  sent.handled = QApplication::sendEvent(target, sent.event.get());
  return sent;
}

TEST_F(BusyLayerTest, KeepsShortcutsInputMethodsTouchTabletsAndDragsFromTheBodyWhileBusy) {
  auto* target = new EventLog(layer_->body());
  target->setGeometry(0, 0, 40, 40);
  target->show();
  for (const OtherInput& input : kOtherInput) {
    // The lead-in reaches the body, so that only the busy layer can stop the event itself.
    for (const QEvent::Type type : input.leadIn) {
      QApplication::sendEvent(target, makeInput(type).get());
    }
    const int before = target->count(input.type);
    layer_->setBusy(true);
    QApplication::sendEvent(target, makeInput(input.type).get());
    EXPECT_EQ(target->count(input.type), before) << input.name << " while busy";

    layer_->setBusy(false);
    send(target, input);
    EXPECT_EQ(target->count(input.type), before + 1) << input.name << " when not busy";
  }
}

TEST_F(BusyLayerTest, TheLayerTakesShortcutsInputMethodsTouchTabletsAndDrags) {
  EventLog around;
  layer_->installEventFilter(&around);
  window_.installEventFilter(&around);
  layer_->setBusy(true);
  for (const OtherInput& input : kOtherInput) {
    const Sent sent = send(layer_->layer(), input);
    if (dynamic_cast<QDropEvent*>(sent.event.get()) != nullptr) {
      EXPECT_FALSE(sent.event->isAccepted()) << input.name << ": nothing can be dropped there";
    } else {
      EXPECT_TRUE(sent.handled && sent.event->isAccepted()) << input.name << ": the layer takes it";
    }
    EXPECT_EQ(around.count(input.type), 0) << input.name << " goes on past the layer";
  }
}

}  // namespace

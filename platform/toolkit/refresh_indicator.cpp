#include "toolkit/refresh_indicator.h"

#include "toolkit/progress_spinner.h"
#include "toolkit/theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace morv::toolkit {

namespace {

constexpr int kKnobSize = 40;
// Where the indicator rests while the refresh runs, below the top edge.
constexpr double kRestingTop = 20.0;
// A drag pulls half as far as the pointer moves, so the pull feels held back.
constexpr double kDragResistance = 0.5;
constexpr int kRetractMs = 150;

// The round indicator: a spinner on a raised disc, showing how far the content is pulled, and
// turning while refreshing.
class RefreshKnob final : public QWidget {
 public:
  explicit RefreshKnob(QWidget* parent)
      : QWidget(parent), spinner_(new ProgressSpinner(kSpinnerSize, kSpinnerStroke, this)) {
    setObjectName(QStringLiteral("refreshIndicatorKnob"));
    setAccessibleName(QStringLiteral("Refresh"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kKnobSize + 4, kKnobSize + 4);
    spinner_->setValue(0.0);
    // Centred on the disc, which stands a pixel higher than the widget's centre for its shadow.
    spinner_->move((width() - kSpinnerSize) / 2, (width() - kSpinnerSize) / 2 - 1);
  }

  ProgressSpinner* spinner() const { return spinner_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& scheme = Theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 1, kKnobSize, kKnobSize);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(scheme.shadow, 0.18));
    p.drawEllipse(circle.translated(0, 1.5));
    p.setBrush(QColor::fromRgb(scheme.surfaceContainerLowest));
    p.drawEllipse(circle);
  }

 private:
  static constexpr int kSpinnerSize = 24;
  static constexpr qreal kSpinnerStroke = 3.0;

  ProgressSpinner* spinner_;
};

ProgressSpinner* spinnerOf(QWidget* knob) {
  return static_cast<RefreshKnob*>(knob)->spinner();
}

}  // namespace

RefreshIndicator::RefreshIndicator(QAbstractScrollArea* content, Action onRefresh, QWidget* parent)
    : QWidget(parent),
      content_(content),
      onRefresh_(std::move(onRefresh)),
      knob_(new RefreshKnob(this)),
      retraction_(new QVariantAnimation(this)) {
  content_->setParent(this);
  content_->viewport()->installEventFilter(this);
  knob_->hide();
  knob_->raise();

  retraction_->setDuration(kRetractMs);
  retraction_->setEasingCurve(QEasingCurve::OutCubic);
  connect(retraction_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    knobTop_ = value.toDouble();
    placeKnob();
  });
  connect(retraction_, &QVariantAnimation::finished, this, [this] {
    if (!refreshing_ && pull_ <= 0.0) {
      knob_->hide();
    }
  });

  wheelIdle_.setSingleShot(true);
  wheelIdle_.setInterval(kWheelPauseMs);
  connect(&wheelIdle_, &QTimer::timeout, this, &RefreshIndicator::release);

  auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  connect(shortcut, &QShortcut::activated, this, &RefreshIndicator::refresh);
}

RefreshIndicator::~RefreshIndicator() = default;

void RefreshIndicator::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  content_->setGeometry(rect());
  placeKnob();
}

bool RefreshIndicator::atTop() const {
  const QScrollBar* bar = content_->verticalScrollBar();
  return bar->value() <= bar->minimum();
}

void RefreshIndicator::placeKnob() {
  knob_->move((width() - knob_->width()) / 2, static_cast<int>(std::lround(knobTop_)));
}

void RefreshIndicator::setPull(double pull) {
  pull_ = std::max(0.0, pull);
  if (refreshing_) {
    return;
  }
  retraction_->stop();
  // The indicator follows the pull, and a little further down than needed at most.
  const double shown = std::min(pull_, kTriggerDistance * 1.25);
  knobTop_ =
      shown - kKnobSize + (kRestingTop - (kTriggerDistance - kKnobSize)) * shown / kTriggerDistance;
  spinnerOf(knob_)->setValue(pull_ / kTriggerDistance);
  knob_->setVisible(pull_ > 0.0);
  placeKnob();
}

void RefreshIndicator::release() {
  wheelIdle_.stop();
  if (refreshing_) {
    return;
  }
  const bool farEnough = pull_ >= kTriggerDistance;
  pull_ = 0.0;
  if (farEnough) {
    refresh();
  } else {
    retract();
  }
}

void RefreshIndicator::retract() {
  if (!knob_->isVisible()) {
    return;
  }
  retraction_->stop();
  retraction_->setStartValue(knobTop_);
  retraction_->setEndValue(-static_cast<double>(knob_->height()));
  retraction_->start();
}

void RefreshIndicator::refresh() {
  if (refreshing_) {
    return;
  }
  run();
}

QCoro::Task<void> RefreshIndicator::run() {
  QPointer<RefreshIndicator> self(this);
  refreshing_ = true;
  pull_ = 0.0;
  wheelIdle_.stop();
  retraction_->stop();
  knobTop_ = kRestingTop;
  spinnerOf(knob_)->setValue(std::nullopt);
  knob_->show();
  placeKnob();
  Q_EMIT refreshStarted();
  try {
    co_await onRefresh_();
  } catch (...) {
    // The action's failure is the action's business; the indicator only has to go away.
  }
  if (!self) {
    co_return;
  }
  refreshing_ = false;
  spinnerOf(knob_)->setValue(1.0);
  retract();
  Q_EMIT refreshFinished();
}

bool RefreshIndicator::eventFilter(QObject* watched, QEvent* event) {
  if (watched != content_->viewport()) {
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      return handleMouse(event);
    case QEvent::Wheel:
      return handleWheel(event);
    default:
      return false;
  }
}

bool RefreshIndicator::handleMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const int y = mouse->position().toPoint().y();
  QScrollBar* bar = content_->verticalScrollBar();
  if (event->type() == QEvent::MouseButtonPress) {
    if (mouse->button() == Qt::LeftButton) {
      pressed_ = true;
      dragging_ = false;
      pressY_ = y;
      pressScroll_ = bar->value();
    }
    return false;
  }
  if (event->type() == QEvent::MouseMove) {
    if (!pressed_ || !(mouse->buttons() & Qt::LeftButton)) {
      return false;
    }
    const int moved = y - pressY_;
    if (!dragging_ && std::abs(moved) < QApplication::startDragDistance()) {
      return false;
    }
    // The content follows the pointer, as under a finger; what goes beyond the top is the pull.
    dragging_ = true;
    const int target = pressScroll_ - moved;
    if (target >= bar->minimum() || refreshing_) {
      bar->setValue(target);
      setPull(0.0);
    } else {
      bar->setValue(bar->minimum());
      setPull((bar->minimum() - target) * kDragResistance);
    }
    return true;
  }
  // Release.
  if (mouse->button() != Qt::LeftButton || !pressed_) {
    return false;
  }
  const bool wasDragging = dragging_;
  pressed_ = false;
  dragging_ = false;
  if (wasDragging) {
    release();
  }
  return wasDragging;
}

bool RefreshIndicator::handleWheel(QEvent* event) {
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (refreshing_) {
    return false;
  }
  const Qt::ScrollPhase phase = wheel->phase();
  if (phase == Qt::ScrollEnd) {
    if (pull_ > 0.0) {
      release();
      return true;
    }
    return false;
  }
  if (phase == Qt::ScrollMomentum) {
    // The fling after a touchpad swipe isn't a pull.
    return pull_ > 0.0;
  }
  // Positive is towards the top. Touchpads report pixels, wheels notches of 120.
  const bool fromTouchpad = !wheel->pixelDelta().isNull();
  const double delta = fromTouchpad ? wheel->pixelDelta().y() * kDragResistance
                                    : wheel->angleDelta().y() / 120.0 * kWheelNotchDistance;
  if (pull_ <= 0.0 && (delta <= 0.0 || !atTop())) {
    return false;
  }
  setPull(pull_ + delta);
  if (pull_ <= 0.0) {
    retract();
    return true;
  }
  if (phase == Qt::NoScrollPhase) {
    // A wheel reports no end of its turning: refresh once far enough, else wait for a pause.
    if (pull_ >= kTriggerDistance) {
      release();
    } else {
      wheelIdle_.start();
    }
  }
  return true;
}

}  // namespace morv::toolkit

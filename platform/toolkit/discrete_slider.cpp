#include "toolkit/discrete_slider.h"

#include "toolkit/focus_ring.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace morv::toolkit {
namespace {

// A QSlider on which a click on the track jumps the handle to the click, as on touch sliders,
// instead of paging towards it.
class TrackSlider final : public QSlider {
 public:
  explicit TrackSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      QStyleOptionSlider option;
      initStyleOption(&option);
      const QRect groove =
          style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
      const QRect handle =
          style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
      const QPoint pos = event->position().toPoint();
      if (!handle.contains(pos)) {
        const int span = groove.width() - handle.width();
        const int offset = pos.x() - groove.x() - handle.width() / 2;
        setSliderPosition(
            QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown));
      }
    }
    QSlider::mousePressEvent(event);
  }

  // Sliders stand in scrolled forms, where the wheel scrolls the page: the slider takes it only
  // while it has the keyboard focus, so scrolling past it never changes its value. Ignored, the
  // event goes on to the scroll area around it.
  void wheelEvent(QWheelEvent* event) override {
    if (!hasFocus()) {
      event->ignore();
      return;
    }
    QSlider::wheelEvent(event);
  }

  // A Material track: the active part up to the handle, a dot at each step, and a round handle
  // with a state layer while hovered, held or keyboard-focused, and then also the focus ring.
  // Positions come from the style, so hit tests agree.
  void paintEvent(QPaintEvent*) override {
    const ColorScheme& s = Theme::current();
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const qreal y = height() / 2.0;
    const qreal left = groove.left() + handle.width() / 2.0;
    const qreal right = groove.right() - handle.width() / 2.0;
    const qreal knob = handle.center().x();
    const int span = groove.width() - handle.width();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(s.secondaryContainer));
    p.drawRoundedRect(QRectF(left, y - 2, right - left, 4), 2, 2);
    p.setBrush(QColor::fromRgb(s.primary));
    p.drawRoundedRect(QRectF(left, y - 2, knob - left, 4), 2, 2);
    for (int step = minimum(); step <= maximum(); ++step) {
      const qreal x = groove.left() + handle.width() / 2.0 +
                      QStyle::sliderPositionFromValue(minimum(), maximum(), step, span);
      p.setBrush(x <= knob ? withOpacity(s.onPrimary, 0.6) : withOpacity(s.onSurfaceVariant, 0.6));
      p.drawEllipse(QPointF(x, y), 1.5, 1.5);
    }
    const bool keyboardFocus = FocusRing::isShownOn(this);
    const double layer = isSliderDown() || keyboardFocus ? 0.10 : (underMouse() ? 0.08 : 0.0);
    if (layer > 0) {
      p.setBrush(withOpacity(s.primary, layer));
      p.drawEllipse(QPointF(knob, y), 15, 15);
    }
    p.setBrush(isEnabled() ? QColor::fromRgb(s.primary) : withOpacity(s.onSurface, 0.38));
    p.drawEllipse(QPointF(knob, y), 10, 10);
    if (keyboardFocus) {
      p.setPen(QPen(QColor::fromRgb(s.secondary), 3));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QPointF(knob, y), 13.5, 13.5);
    }
  }
};

}  // namespace

DiscreteSlider::DiscreteSlider(double minimum, double maximum, int divisions, QWidget* parent)
    : QWidget(parent), minimum_(minimum), maximum_(maximum), divisions_(divisions) {
  if (!(minimum < maximum) || divisions < 1) {
    throw std::invalid_argument("a discrete slider needs minimum < maximum and divisions >= 1");
  }
  slider_ = new TrackSlider(this);
  slider_->setProperty("morvSlider", true);
  slider_->setFixedHeight(32);
  slider_->setRange(0, divisions);
  slider_->setSingleStep(1);
  slider_->setPageStep(1);
  slider_->setTracking(true);
  slider_->setFocusPolicy(Qt::StrongFocus);
  slider_->setAttribute(Qt::WA_Hover);
  FocusRing::setPaintedByControl(slider_);
  setFocusProxy(slider_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(slider_);

  connect(slider_, &QSlider::valueChanged, this, [this](int step) {
    updateValueText();
    placeBubble();
    Q_EMIT valueChanged(valueAt(step));
  });
  connect(slider_, &QSlider::sliderPressed, this, &DiscreteSlider::showBubble);
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    if (bubble_) {
      bubble_->hide();
    }
  });
  updateValueText();
}

DiscreteSlider::~DiscreteSlider() {
  delete bubble_.data();
}

double DiscreteSlider::valueAt(int step) const {
  return minimum_ + (maximum_ - minimum_) * step / divisions_;
}

double DiscreteSlider::value() const {
  return valueAt(slider_->value());
}

void DiscreteSlider::setValue(double value) {
  const double clamped = std::clamp(value, minimum_, maximum_);
  const int step =
      static_cast<int>(std::lround((clamped - minimum_) / (maximum_ - minimum_) * divisions_));
  {
    const QSignalBlocker blocker(slider_);
    slider_->setValue(step);
  }
  updateValueText();
  placeBubble();
}

QString DiscreteSlider::valueText() const {
  return QString::number(value(), 'f', 0);
}

void DiscreteSlider::setLabel(const QString& label) {
  slider_->setAccessibleName(label);
}

void DiscreteSlider::updateValueText() {
  slider_->setAccessibleDescription(valueText());
  if (bubble_) {
    bubble_->setText(valueText());
    bubble_->adjustSize();
  }
}

void DiscreteSlider::showBubble() {
  if (!bubble_) {
    bubble_ = new QLabel(window());
    bubble_->setObjectName(QStringLiteral("morvSliderBubble"));
    bubble_->setAlignment(Qt::AlignCenter);
    bubble_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  updateValueText();
  bubble_->show();
  bubble_->raise();
  placeBubble();
}

void DiscreteSlider::placeBubble() {
  if (!bubble_ || bubble_->isHidden()) {
    return;
  }
  QStyleOptionSlider option;
  option.initFrom(slider_);
  option.orientation = Qt::Horizontal;
  option.minimum = slider_->minimum();
  option.maximum = slider_->maximum();
  option.sliderPosition = slider_->sliderPosition();
  option.sliderValue = slider_->value();
  option.subControls = QStyle::SC_All;
  const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, slider_);
  const QPoint top = slider_->mapTo(window(), QPoint(handle.center().x(), handle.top()));
  bubble_->move(top.x() - bubble_->width() / 2, top.y() - bubble_->height() - 10);
}

}  // namespace morv::toolkit

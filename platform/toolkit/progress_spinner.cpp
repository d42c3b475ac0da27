#include "toolkit/progress_spinner.h"

#include "toolkit/theme.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace morv::toolkit {

ProgressSpinner::ProgressSpinner(QWidget* parent) : ProgressSpinner(48, 4.0, parent) {}

ProgressSpinner::ProgressSpinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), diameter_(diameter), strokeWidth_(strokeWidth) {
  setAccessibleName(QStringLiteral("Loading"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressSpinner::setValue(std::optional<double> value) {
  if (value) {
    value = std::clamp(*value, 0.0, 1.0);
  }
  const bool wasIndeterminate = !value_;
  value_ = value;
  if (value_) {
    timer_.stop();
  } else if (!wasIndeterminate && isVisible()) {
    startTurning();
  }
  update();
}

void ProgressSpinner::startTurning() {
  clock_.start();
  timer_.start();
}

void ProgressSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!value_) {
    startTurning();
  }
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  // Angles in degrees from three o'clock, counter-clockwise as Qt counts them.
  double start = 0.0;
  double span = 0.0;
  double opacity = 1.0;
  if (value_) {
    // From twelve o'clock, the arc turns clockwise and grows from a short dash to most of the
    // circle as the value goes towards 1.
    const double progress = *value_;
    start = 90.0 - progress * 200.0;
    span = -(20.0 + progress * 250.0);
    opacity = progress < 1.0 ? 0.45 + 0.4 * progress : 1.0;
  } else {
    const double seconds = clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0;
    // The arc turns once every 1.5 s while its length breathes between 30° and 270°.
    start = -std::fmod(seconds * 240.0, 360.0);
    span = 150.0 + 120.0 * std::sin(seconds * std::numbers::pi);
  }
  const QRectF box =
      QRectF(rect()).adjusted(strokeWidth_, strokeWidth_, -strokeWidth_, -strokeWidth_);

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(withOpacity(Theme::current().primary, opacity), strokeWidth_, Qt::SolidLine,
                Qt::RoundCap));
  p.drawArc(box, static_cast<int>(start * 16), static_cast<int>(span * 16));
}

}  // namespace morv::toolkit

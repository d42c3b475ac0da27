#include "toolkit/progress_spinner.h"

#include "toolkit/theme.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace morv::toolkit {

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
  setAccessibleName(QStringLiteral("Loading"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
  timer_.setInterval(16);
  connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ProgressSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  clock_.start();
  timer_.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  const double seconds = clock_.isValid() ? clock_.elapsed() / 1000.0 : 0.0;
  // The arc turns once every 1.5 s while its length breathes between 30° and 270°.
  const double rotation = std::fmod(seconds * 240.0, 360.0);
  const double span = 150.0 + 120.0 * std::sin(seconds * std::numbers::pi);
  const qreal stroke = 4.0;
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);

  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor::fromRgb(Theme::current().primary), stroke, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(box, static_cast<int>(-rotation * 16), static_cast<int>(span * 16));
}

}  // namespace morv::toolkit

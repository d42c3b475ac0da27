#include "toolkit/text_field.h"

#include "toolkit/theme.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

namespace morv::toolkit {
namespace {

// Room above the outline for the upper half of the floating label.
constexpr int kLabelRoom = 8;
constexpr int kBoxHeight = 56;
constexpr int kPadding = 16;
constexpr qreal kRadius = 4.0;

}  // namespace

TextField::TextField(const QString& label, const QString& hint, QWidget* parent)
    : QLineEdit(parent), label_(label), hint_(hint) {
  setProperty("morvField", true);
  setAccessibleName(label);
  setFrame(false);
  setTextMargins(kPadding, kLabelRoom, kPadding, 0);
  setFixedHeight(kLabelRoom + kBoxHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QLineEdit::textChanged, this, &TextField::updateLabelState);
  updateLabelState();
}

bool TextField::isLabelFloating() const {
  return hasFocus() || !text().isEmpty();
}

QSize TextField::sizeHint() const {
  return {280, kLabelRoom + kBoxHeight};
}

QSize TextField::minimumSizeHint() const {
  return {120, kLabelRoom + kBoxHeight};
}

void TextField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  updateLabelState();
}

void TextField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  updateLabelState();
}

void TextField::updateLabelState() {
  // The resting label sits where the hint would be drawn, so the hint shows only while floating.
  const QString placeholder = isLabelFloating() ? hint_ : QString();
  if (placeholderText() != placeholder) {
    setPlaceholderText(placeholder);
  }
  update();
}

void TextField::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);

  const ColorScheme& s = Theme::current();
  const bool floating = isLabelFloating();
  const bool focused = hasFocus();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);

  QFont labelFont = font();
  labelFont.setPixelSize(floating ? 12 : 16);
  const QFontMetricsF metrics(labelFont);
  const qreal labelWidth = label_.isEmpty() ? 0.0 : metrics.horizontalAdvance(label_);

  const qreal penWidth = focused ? 2.0 : 1.0;
  const QRectF box = QRectF(0, kLabelRoom, width(), kBoxHeight)
                         .adjusted(penWidth / 2, penWidth / 2, -penWidth / 2, -penWidth / 2);
  QPainterPath outline;
  outline.addRoundedRect(box, kRadius, kRadius);
  QPainterPathStroker stroker;
  stroker.setWidth(penWidth);
  QPainterPath stroke = stroker.createStroke(outline);
  if (floating && labelWidth > 0) {
    // A gap in the top edge for the floating label.
    QPainterPath gap;
    gap.addRect(QRectF(kPadding - 4, 0, labelWidth + 8, kLabelRoom + penWidth + 1));
    stroke = stroke.subtracted(gap);
  }
  const QRgb lineColor = focused ? s.primary : s.outline;
  p.setPen(Qt::NoPen);
  p.setBrush(isEnabled() ? QColor::fromRgb(lineColor) : withOpacity(s.onSurface, 0.12));
  p.drawPath(stroke);

  if (!label_.isEmpty()) {
    const QRgb labelColor = focused ? s.primary : s.onSurfaceVariant;
    p.setPen(isEnabled() ? QColor::fromRgb(labelColor) : withOpacity(s.onSurface, 0.38));
    p.setFont(labelFont);
    const QRectF labelRect = floating
                                 ? QRectF(kPadding, 0, labelWidth + 1, 2 * kLabelRoom)
                                 : QRectF(kPadding, kLabelRoom, width() - 2 * kPadding, kBoxHeight);
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, label_);
  }
}

}  // namespace morv::toolkit

#include "toolkit/list_tile_delegate.h"

#include "toolkit/theme.h"

#include <QPainter>

namespace morv::toolkit {
namespace {

constexpr int kOuterX = 16;
constexpr int kOuterY = 4;
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kLineGap = 2;
constexpr int kTrailingGap = 16;

QFont sized(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QRect ListTileDelegate::cardRect(const QRect& row) {
  return row.adjusted(kOuterX, kOuterY, -kOuterX, -kOuterY);
}

QSize ListTileDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  int height = QFontMetrics(sized(option.font, 16)).height();
  if (!index.data(SubtitleRole).toString().isEmpty()) {
    height += kLineGap + QFontMetrics(sized(option.font, 14)).height();
  }
  return {option.rect.width() > 0 ? option.rect.width() : 320, height + 2 * kPadY + 2 * kOuterY};
}

void ListTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const ColorScheme& s = Theme::current();
  const QRect card = cardRect(option.rect);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgb(s.surfaceContainerLow));
  painter->drawRoundedRect(card, 12, 12);

  const QRect content = card.adjusted(kPadX, kPadY, -kPadX, -kPadY);
  const QString trailing = index.data(TrailingTextRole).toString();
  const QFont trailingFont = sized(option.font, 14);
  const int trailingWidth =
      trailing.isEmpty() ? 0 : QFontMetrics(trailingFont).horizontalAdvance(trailing);
  if (!trailing.isEmpty()) {
    painter->setFont(trailingFont);
    painter->setPen(QColor::fromRgb(s.onSurfaceVariant));
    painter->drawText(content, Qt::AlignRight | Qt::AlignVCenter, trailing);
  }

  const int textWidth = content.width() - (trailing.isEmpty() ? 0 : trailingWidth + kTrailingGap);
  const QFont titleFont = sized(option.font, 16);
  const QFontMetrics titleMetrics(titleFont);
  const QString subtitle = index.data(SubtitleRole).toString();
  QRect line(content.left(), content.top(), textWidth, titleMetrics.height());
  if (subtitle.isEmpty()) {
    line.moveTop(content.top() + (content.height() - line.height()) / 2);
  }
  painter->setFont(titleFont);
  painter->setPen(QColor::fromRgb(s.onSurface));
  painter->drawText(
      line, Qt::AlignLeft | Qt::AlignVCenter,
      titleMetrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, textWidth));
  if (!subtitle.isEmpty()) {
    const QFont subtitleFont = sized(option.font, 14);
    const QFontMetrics subtitleMetrics(subtitleFont);
    const QRect below(content.left(), line.bottom() + 1 + kLineGap, textWidth,
                      subtitleMetrics.height());
    painter->setFont(subtitleFont);
    painter->setPen(QColor::fromRgb(s.onSurfaceVariant));
    painter->drawText(below, Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, textWidth));
  }
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(QColor::fromRgb(s.secondary), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 12, 12);
  }
  painter->restore();
}

}  // namespace morv::toolkit

#include "pages/history_list.h"

#include "utils/date_format.h"
#include "utils/fixed_decimal.h"

#include "toolkit/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace morv {

namespace {
// Card margins inside the row, padding inside the card, corner radius and the gap between the
// title and the subtitle.
constexpr int kCardMarginX = 16;
constexpr int kCardMarginY = 4;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;
constexpr int kRadius = 12;
constexpr int kLineGap = 2;
constexpr int kTrailingGap = 16;

QFont sized(QFont font, int pixelSize) {
  font.setPixelSize(pixelSize);
  return font;
}
}  // namespace

HistoryListModel::HistoryListModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryListModel::setRecords(std::vector<CheckinRecord> records) {
  beginResetModel();
  records_ = std::move(records);
  endResetModel();
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= records_.size()) {
    return {};
  }
  const CheckinRecord& record = records_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return titleOf(record);
    case SubtitleRole:
      return subtitleOf(record);
    case HasSubtitleRole:
      return !record.tags().isEmpty();
    case TrailingRole:
      return trailingOf(record);
    case Qt::ToolTipRole:
      return record.tags().isEmpty() ? QVariant() : QVariant(subtitleOf(record));
    case Qt::AccessibleTextRole: {
      QString text = titleOf(record);
      if (!record.tags().isEmpty()) {
        text += QStringLiteral(", ") + subtitleOf(record);
      }
      return text + QStringLiteral(", ") + trailingOf(record);
    }
    default:
      return {};
  }
}

QString HistoryListModel::titleOf(const CheckinRecord& record) {
  return dfDateTime().format(record.createdAt());
}

QString HistoryListModel::subtitleOf(const CheckinRecord& record) {
  return record.tags().join(QStringLiteral(" / "));
}

QString HistoryListModel::trailingOf(const CheckinRecord& record) {
  return fixedDecimals(record.average(), 1);
}

HistoryItemDelegate::HistoryItemDelegate(const QFont& baseFont, QObject* parent)
    : QStyledItemDelegate(parent),
      titleFont_(sized(baseFont, 16)),
      subtitleFont_(sized(baseFont, 14)),
      trailingFont_(sized(baseFont, 14)),
      titleHeight_(QFontMetrics(titleFont_).height()),
      subtitleHeight_(QFontMetrics(subtitleFont_).height()) {}

int HistoryItemDelegate::rowHeight(bool withSubtitle) const {
  int height = 2 * kCardMarginY + 2 * kPaddingY + titleHeight_;
  if (withSubtitle) {
    height += kLineGap + subtitleHeight_;
  }
  return height;
}

QSize HistoryItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // Called for every row when the view lays out, so it reads only a flag, never a text.
  return {option.rect.width(), rowHeight(index.data(HistoryListModel::HasSubtitleRole).toBool())};
}

void HistoryItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const toolkit::ColorScheme& scheme = toolkit::Theme::current();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);

  const QRectF card =
      QRectF(option.rect).adjusted(kCardMarginX, kCardMarginY, -kCardMarginX, -kCardMarginY);
  // A soft shadow under the card, as the elevated cards elsewhere have.
  painter->setPen(Qt::NoPen);
  painter->setBrush(toolkit::withOpacity(scheme.shadow, 0.10));
  painter->drawRoundedRect(card.translated(0, 1.5), kRadius, kRadius);
  painter->setBrush(QColor::fromRgb(scheme.surfaceContainerLow));
  painter->drawRoundedRect(card, kRadius, kRadius);

  const QRect content = card.toAlignedRect().adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
  const QString trailing = index.data(HistoryListModel::TrailingRole).toString();
  const QFontMetrics trailingMetrics(trailingFont_);
  const int trailingWidth = trailingMetrics.horizontalAdvance(trailing);
  painter->setFont(trailingFont_);
  painter->setPen(QColor::fromRgb(scheme.onSurfaceVariant));
  painter->drawText(
      QRect(content.right() - trailingWidth + 1, content.top(), trailingWidth, content.height()),
      Qt::AlignRight | Qt::AlignVCenter, trailing);

  const int textWidth = std::max(0, content.width() - trailingWidth - kTrailingGap);
  const QString title = index.data(Qt::DisplayRole).toString();
  painter->setFont(titleFont_);
  painter->setPen(QColor::fromRgb(scheme.onSurface));
  painter->drawText(QRect(content.left(), content.top(), textWidth, titleHeight_),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont_).elidedText(title, Qt::ElideRight, textWidth));

  if (index.data(HistoryListModel::HasSubtitleRole).toBool()) {
    const QString subtitle = index.data(HistoryListModel::SubtitleRole).toString();
    painter->setFont(subtitleFont_);
    painter->setPen(QColor::fromRgb(scheme.onSurfaceVariant));
    painter->drawText(
        QRect(content.left(), content.top() + titleHeight_ + kLineGap, textWidth, subtitleHeight_),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(subtitleFont_).elidedText(subtitle, Qt::ElideRight, textWidth));
  }
  painter->restore();
}

}  // namespace morv

// Paints the rows of a model as cards holding a list tile (title, an optional subtitle line, a
// trailing text), for long lists in a QListView: rows are painted as they come into view instead
// of being built as widgets. Rows read TitleRole (the display text), SubtitleRole and
// TrailingTextRole; a row without a subtitle has no subtitle line. For screen readers the model
// should also give Qt::AccessibleDescriptionRole. Owned by its Qt parent (usually the view).
#pragma once

#include <QStyledItemDelegate>

namespace morv::toolkit {

class ListTileDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum Role {
    TitleRole = Qt::DisplayRole,
    SubtitleRole = Qt::UserRole + 1,
    TrailingTextRole,
  };

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The card's rectangle inside a row's rectangle.
  static QRect cardRect(const QRect& row);
};

}  // namespace morv::toolkit

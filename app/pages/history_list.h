// The history list as a model and a view delegate: one row per stored record, painted as a card
// with the record's date and time, its tags and its average. Nothing is built per row: the texts
// of a row are made when the view asks for them, so a long history costs only the rows in view.
#pragma once

#include "models/checkin_record.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStyledItemDelegate>

#include <vector>

namespace morv {

// The history's rows: the records it was last given, in their order. It owns them; views are told
// when they are replaced. UI thread only.
class HistoryListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    // Qt::DisplayRole is the title: the creation time in the shared date format.
    SubtitleRole = Qt::UserRole + 1,  // the tags joined by " / "; empty without tags
    HasSubtitleRole,                  // whether the record has tags (cheaper than the text)
    TrailingRole,                     // the average with one decimal
  };

  // Without rows.
  explicit HistoryListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<CheckinRecord>& records() const { return records_; }
  // Makes `records` the rows, in their order, as a reset of the model.
  void setRecords(std::vector<CheckinRecord> records);

  static QString titleOf(const CheckinRecord& record);
  static QString subtitleOf(const CheckinRecord& record);
  static QString trailingOf(const CheckinRecord& record);

 private:
  std::vector<CheckinRecord> records_;
};

// Paints a row of HistoryListModel as a card holding a list tile: the title and, when there is
// one, the subtitle on the left, the average at the right end. A row without a subtitle is a line
// shorter. Texts too long for the card are elided (the full subtitle is the row's tooltip).
class HistoryItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit HistoryItemDelegate(const QFont& baseFont, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Row heights, with and without a subtitle line.
  int rowHeight(bool withSubtitle) const;

 private:
  QFont titleFont_;
  QFont subtitleFont_;
  QFont trailingFont_;
  int titleHeight_;
  int subtitleHeight_;
};

}  // namespace morv

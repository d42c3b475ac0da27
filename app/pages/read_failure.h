// What a reading screen shows when the stored records can't be read: the failure's own text, so
// that a list that can't be read never looks like no records (and never invites deleting them).
#pragma once

#include "models/checkin_record.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace morv {

// "記録を読み込めませんでした: " followed by the error's own text.
QString readFailureText(const std::exception& error);

// What a reading screen's read of the stored records gave: the records (newest first), or, when
// they can't be read, the failure's text and no records.
struct RecordsRead {
  std::vector<CheckinRecord> records;
  std::optional<QString> failure;
};

// RecordStore::all, with a failure to read turned into RecordsRead::failure.
QCoro::Task<RecordsRead> readStoredRecords();

// A notice for that text: wrapped, centred, in the scheme's error colour, with the text as its
// accessible name; object name "readFailure". Hidden until showFailure. Owned by its Qt parent.
// Shows a failure's text as readFailureText gives it.
class ReadFailureNotice : public QLabel {
  Q_OBJECT

 public:
  explicit ReadFailureNotice(QWidget* parent = nullptr);

  void showFailure(const QString& text);
  // Hides the notice, after a read that worked.
  void clearFailure();
};

}  // namespace morv

// Every check-in record saved on this machine, newest first, kept as one record list encoding
// (models/record_list.h) under the preference "morv_records_v1".
//
// Stateless: each call opens the preferences itself and reads or writes the whole list; nothing is
// cached. Calls run on the UI thread; overlapping add() calls would lose a record, so callers keep
// saves from overlapping. Other instances of the application on the same profile may add at the
// same time: each add is applied to the list as it is on disk, under the file's lock.
#pragma once

#include "models/checkin_record.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace morv {

class RecordStore {
 public:
  RecordStore() = delete;

  // The preference key that holds the list.
  static const char kRecordsKey[];

  // A new list of the stored records, newest first; empty when the key is absent or holds the
  // empty text. Throws what the preferences or record_list::decode throw (a stored value
  // that isn't a valid list fails every time until clear()).
  static QCoro::Task<std::vector<CheckinRecord>> all();

  // Stores `record` as the newest. Reads the list first, so a corrupt stored list fails here
  // before anything is written; a write that can't be made throws PreferencesError with the
  // system's reason ("No space left on device"), and the stored list stays as it was.
  static QCoro::Task<void> add(CheckinRecord record);

  // Removes every stored record, without reading them.
  static QCoro::Task<void> clear();
};

}  // namespace morv

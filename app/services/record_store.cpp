#include "services/record_store.h"

#include "models/record_list.h"
#include "preferences/preferences.h"

namespace morv {

const char RecordStore::kRecordsKey[] = "morv_records_v1";

QCoro::Task<std::vector<CheckinRecord>> RecordStore::all() {
  Preferences* prefs = co_await Preferences::instance();
  const std::optional<QString> text = prefs->getString(QString::fromLatin1(kRecordsKey));
  if (!text || text->isEmpty()) {
    co_return std::vector<CheckinRecord>{};
  }
  co_return record_list::decode(*text);
}

namespace {

// The stored list with `record` put first. The list is read, and must be a valid list, exactly as
// all() reads it; prepend spares re-encoding the records already stored in their written form.
std::optional<QString> withNewest(const CheckinRecord& record,
                                  const std::optional<QString>& stored) {
  return !stored || stored->isEmpty() ? record_list::encode({record})
                                      : record_list::prepend(record, *stored);
}

}  // namespace

QCoro::Task<void> RecordStore::add(CheckinRecord record) {
  Preferences* prefs = co_await Preferences::instance();
  // Read and written under the file's lock: a record that another instance on this profile saved
  // meanwhile stays in the list.
  Preferences::Change change = [&record](const std::optional<QString>& stored) {
    return withNewest(record, stored);
  };
  co_await prefs->update(QString::fromLatin1(kRecordsKey), std::move(change));
}

QCoro::Task<void> RecordStore::clear() {
  Preferences* prefs = co_await Preferences::instance();
  co_await prefs->remove(QString::fromLatin1(kRecordsKey));
}

}  // namespace morv

#include "services/record_store.h"

#include "preferences/preferences.h"


namespace morv {

const char RecordStore::kRecordsKey[] = "morv_records_v1";

QCoro::Task<std::vector<CheckinRecord>> RecordStore::all() {
  Preferences* prefs = co_await Preferences::instance();
  const std::optional<QString> text = prefs->getString(QString::fromLatin1(kRecordsKey));
  if (!text || text->isEmpty()) {
    co_return std::vector<CheckinRecord>{};
  }
  co_return CheckinRecord::decodeList(*text);
}

QCoro::Task<void> RecordStore::add(CheckinRecord record) {
  Preferences* prefs = co_await Preferences::instance();
  // The stored list is read, and must be a valid list, exactly as all() reads it; prependToList
  // then spares re-encoding the records that are already stored in their written form.
  const std::optional<QString> stored = prefs->getString(QString::fromLatin1(kRecordsKey));
  const QString text = !stored || stored->isEmpty() ? CheckinRecord::encodeList({record})
                                                    : CheckinRecord::prependToList(record, *stored);
  co_await prefs->setString(QString::fromLatin1(kRecordsKey), text);
}

QCoro::Task<void> RecordStore::clear() {
  Preferences* prefs = co_await Preferences::instance();
  co_await prefs->remove(QString::fromLatin1(kRecordsKey));
}

}  // namespace morv

#include "services/record_store.h"

#include "coro_test.h"
#include "preferences/preferences.h"
#include "testing/fresh_profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <functional>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::Preferences;
using morv::RecordStore;
using morv::ScoreMap;
using morv::testing::runTask;

const QString kKey = QStringLiteral("morv_records_v1");

CheckinRecord record(int minute) {
  return CheckinRecord(
      DateTime::local(2025, 11, 17, 9, minute, 3, 120456),
      ScoreMap{{QStringLiteral("attitude"), minute % 5 + 1.0}, {QStringLiteral("cleaning"), 4.5}},
      {QStringLiteral("レジ%1").arg(minute)});
}

Preferences& prefs() {
  return *runTask(Preferences::instance());
}
std::optional<QString> stored() {
  return prefs().getString(kKey);
}
void store(const QString& text) {
  runTask(prefs().setString(kKey, text));
}
std::vector<CheckinRecord> all() {
  return runTask(RecordStore::all());
}
void add(CheckinRecord r) {
  runTask(RecordStore::add(std::move(r)));
}
void clear() {
  runTask(RecordStore::clear());
}

class RecordStoreTest : public morv::testing::FreshProfileTest {};

TEST_F(RecordStoreTest, FreshMachineHasNoRecordsAndTheFirstAddStoresOne) {
  EXPECT_TRUE(all().empty());
  add(record(1));
  EXPECT_EQ(stored(), CheckinRecord::encodeList({record(1)}));
  EXPECT_EQ(all(), std::vector<CheckinRecord>{record(1)});
}

TEST_F(RecordStoreTest, EmptyTextOrEmptyArrayCountsAsNoRecords) {
  for (const QString& text : {QString(), QStringLiteral("[]")}) {
    store(text);
    EXPECT_TRUE(all().empty()) << text.toStdString();
    add(record(2));
    EXPECT_EQ(stored(), CheckinRecord::encodeList({record(2)})) << text.toStdString();
  }
}

TEST_F(RecordStoreTest, AddPutsTheNewestFirst) {
  add(record(1));
  add(record(2));
  add(record(3));
  EXPECT_EQ(all(), (std::vector<CheckinRecord>{record(3), record(2), record(1)}));
  EXPECT_EQ(stored(), CheckinRecord::encodeList({record(3), record(2), record(1)}));
}

TEST_F(RecordStoreTest, EveryReadIsANewListOfItsOwn) {
  add(record(1));
  std::vector<CheckinRecord> first = all();
  first.clear();
  EXPECT_EQ(all().size(), 1u);
}

TEST_F(RecordStoreTest, ClearRemovesEveryRecordAndAddStartsAfresh) {
  add(record(1));
  add(record(2));
  clear();
  EXPECT_TRUE(all().empty());
  EXPECT_EQ(stored(), std::nullopt);
  add(record(3));
  EXPECT_EQ(stored(), CheckinRecord::encodeList({record(3)}));
}

TEST_F(RecordStoreTest, RecordsPersistAcrossAFreshOpen) {
  add(record(1));
  add(record(2));
  Preferences::resetForTesting();
  EXPECT_EQ(all(), (std::vector<CheckinRecord>{record(2), record(1)}));
}

TEST_F(RecordStoreTest, CorruptStoredValueFailsAllAndAddUntilCleared) {
  const QString valid = CheckinRecord::encodeList({record(1)});
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const auto text = [](QString t) { return [t] { store(t); }; };
  const Case cases[] = {
      {"not JSON", text(QStringLiteral("{oops"))},
      {"not an array", text(QStringLiteral(R"({"createdAt":"2025-11-17"})"))},
      {"an element that isn't an object", text(QStringLiteral("[1]"))},
      {"a record without tags",
       text(valid.left(valid.size() - 1) +
            QStringLiteral(R"(,{"createdAt":"2025-11-17","scores":{}}])"))},
      {"a bad date-time", text(QStringLiteral(R"([{"createdAt":"x","scores":{},"tags":[]}])"))},
      {"a value that isn't a text",
       [] {
         Preferences::resetForTesting();
         const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
         QDir().mkpath(folder);
         QFile file(QDir(folder).filePath(QStringLiteral("shared_preferences.json")));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         file.write(R"({"morv_records_v1":[{"createdAt":"2025-11-17","scores":{},"tags":[]}]})");
       }},
  };
  for (const Case& c : cases) {
    morv::testing::resetProfile();
    c.plant();
    const QByteArray onDisk = [] {
      QFile file(prefs().filePath());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THROW(all(), std::runtime_error) << c.name;
      EXPECT_THROW(add(record(2)), std::runtime_error) << c.name;
    }
    QFile file(prefs().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), onDisk) << c.name << ": a failed add must write nothing";

    clear();
    EXPECT_TRUE(all().empty()) << c.name;
    add(record(3));
    EXPECT_EQ(all(), std::vector<CheckinRecord>{record(3)}) << c.name;
  }
}

TEST_F(RecordStoreTest, FailedWriteReachesTheCallerAndChangesNothing) {
  add(record(1));
  Preferences::setBeforeReplaceHookForTesting(
      [](const QString&) { throw morv::PreferencesError("disk full"); });
  EXPECT_THROW(add(record(2)), morv::PreferencesError);
  EXPECT_THROW(clear(), morv::PreferencesError);
  EXPECT_EQ(all(), std::vector<CheckinRecord>{record(1)});

  Preferences::resetForTesting();
  EXPECT_EQ(all(), std::vector<CheckinRecord>{record(1)});
}

}  // namespace

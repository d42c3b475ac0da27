#include "services/record_store.h"

#include "coro_test.h"
#include "preferences/preferences.h"
#include "testing/fresh_profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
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

// Another instance of the application on this profile.
class Peer {
 public:
  explicit Peer(const QStringList& arguments) {
    process_.start(QStringLiteral(MORV_RECORD_STORE_PEER), arguments);
  }
  // Waits for the end; the lines it printed (the tags of the records whose add returned).
  QStringList finish() {
    if (process_.state() != QProcess::NotRunning) {
      EXPECT_TRUE(process_.waitForFinished(60000));
    }
    EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process_.exitCode(), 0) << process_.readAllStandardError().toStdString();
    return QString::fromUtf8(process_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  }
  // Also takes note of an end, which no event loop may have seen yet.
  bool running() {
    return process_.state() != QProcess::NotRunning && !process_.waitForFinished(0);
  }

 private:
  QProcess process_;
};

QStringList storedTags() {
  QStringList tags;
  for (const CheckinRecord& r : all()) {
    tags += r.tags();
  }
  return tags;
}

TEST_F(RecordStoreTest, InstancesSavingAtOnceLoseNoAcknowledgedRecord) {
  // This instance has read the list before the others start, and keeps saving while they do.
  const auto mine = [](int i) {
    return CheckinRecord(DateTime::now(), ScoreMap{{QStringLiteral("attitude"), 1.0}},
                         {QStringLiteral("here-%1").arg(i)});
  };
  add(mine(0));
  QStringList acknowledged{QStringLiteral("here-0")};
  Peer first({QStringLiteral("add"), QStringLiteral("60"), QStringLiteral("first")});
  Peer second({QStringLiteral("add"), QStringLiteral("60"), QStringLiteral("second")});
  QElapsedTimer clock;
  clock.start();
  for (int i = 1; (first.running() || second.running()) && clock.elapsed() < 60000; ++i) {
    add(mine(i));
    acknowledged += QStringLiteral("here-%1").arg(i);
  }
  const QStringList fromFirst = first.finish();
  const QStringList fromSecond = second.finish();
  EXPECT_EQ(fromFirst.size(), 60);
  EXPECT_EQ(fromSecond.size(), 60);
  acknowledged += fromFirst + fromSecond;

  const QStringList stored = storedTags();
  EXPECT_EQ(stored.size(), acknowledged.size());
  for (const QString& tag : acknowledged) {
    EXPECT_EQ(stored.count(tag), 1) << tag.toStdString() << " was acknowledged";
  }
  // Each instance's records stay newest first.
  for (const QString& prefix : {QStringLiteral("first-"), QStringLiteral("second-")}) {
    EXPECT_LT(stored.indexOf(prefix + QStringLiteral("1")),
              stored.indexOf(prefix + QStringLiteral("0")))
        << prefix.toStdString();
  }
}

TEST_F(RecordStoreTest, ReadsSeeWhatAnotherInstanceSaved) {
  add(record(1));
  EXPECT_EQ(all().size(), 1u);
  EXPECT_EQ(Peer({QStringLiteral("add"), QStringLiteral("2"), QStringLiteral("peer")}).finish(),
            (QStringList{"peer-0", "peer-1"}));
  EXPECT_EQ(storedTags(), (QStringList{"peer-1", "peer-0", QStringLiteral("レジ1")}));
}

TEST_F(RecordStoreTest, AnAddKeepsTheSessionThatAnotherInstanceSaved) {
  add(record(1));
  Peer({QStringLiteral("session"), QStringLiteral("MRV-AB12"), QStringLiteral("store-1"),
        QStringLiteral("花子"), QStringLiteral("crew")})
      .finish();
  add(record(2));
  Preferences::resetForTesting();
  EXPECT_EQ(prefs().getString(QStringLiteral("store_id")), QStringLiteral("store-1"));
  EXPECT_EQ(prefs().getString(QStringLiteral("user_role")), QStringLiteral("crew"));
  EXPECT_EQ(all(), (std::vector<CheckinRecord>{record(2), record(1)}));
}

}  // namespace

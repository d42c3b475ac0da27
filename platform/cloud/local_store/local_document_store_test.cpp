#include "local_document_store.h"
#include "file_limits.h"
#include "raw_sqlite_connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>

namespace {

using morv::cloud::testing::RawConnection;

using morv::cloud::Array;
using morv::cloud::CloudError;
using morv::cloud::Document;
using morv::cloud::Fields;
using morv::cloud::LocalDocumentStore;
using morv::cloud::Null;
using morv::cloud::ServerTimestamp;
using morv::cloud::Timestamp;
using morv::cloud::Value;
using namespace std::chrono_literals;

class StoreFile {
 public:
  StoreFile() {
    if (!dir_.isValid()) {
      throw std::runtime_error("no temporary folder");
    }
  }
  std::string path() const {
    return dir_.filePath(QStringLiteral("cloud_local.sqlite3")).toStdString();
  }
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
};

std::string codeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CloudError& error) {
    return error.code();
  }
  return "no error";
}

TEST(LocalDocumentStore, AddGivesThePathAndIdOfTheNewDocument) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const Document store1 = store.add("stores", {{"name", "駅前店"}});
  EXPECT_EQ(store1.id.size(), 20u);
  EXPECT_EQ(store1.path, "stores/" + store1.id);
  const Document user = store.add("stores/" + store1.id + "/users", {{"name", "山田"}});
  EXPECT_EQ(user.path, "stores/" + store1.id + "/users/" + user.id);
  EXPECT_NE(user.id, store1.id);
}

TEST(LocalDocumentStore, FolderAndFileAreForTheOwnerOnlyWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE(mask);
    StoreFile file;
    const QString folder = file.folder() + QStringLiteral("/Morvane");
    const std::string path = (folder + QStringLiteral("/cloud_local.sqlite3")).toStdString();
    const morv::testing::ScopedUmask umask(mask);
    LocalDocumentStore store(path);
    store.add("stores", {{"code", "MRV-AB12"}});
    EXPECT_EQ(morv::testing::permissionsOf(folder), 0700);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      EXPECT_EQ(morv::testing::permissionsOf(folder + QLatin1Char('/') + name), 0600)
          << name.toStdString();
    }
    EXPECT_EQ(morv::testing::permissionsOf(QString::fromStdString(path)), 0600);
  }
}

TEST(LocalDocumentStore, FieldsComeBackInTheirOrderWithTheirKinds) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const Fields fields{
      {"createdAt", Timestamp{1'763'370'303, 120'000'000}},
      {"scores", Fields{{"attitude", 3.0}, {"cleaning", 4.5}, {"hygiene", 5.0}}},
      {"tags", Array{"応援", "フロア"}},
      {"userName", Null{}},
      {"count", int64_t{7}},
      {"done", true},
      {"key", "k1"},
  };
  const Document added = store.add("stores/s1/checkins", fields);
  EXPECT_EQ(added.fields, fields);
  const auto found = store.queryEqual("stores/s1/checkins", "key", "k1", 10);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, added.id);
  EXPECT_EQ(found[0].path, added.path);
  EXPECT_EQ(found[0].fields, fields);
  EXPECT_TRUE(found[0].fields[1].second.as<Fields>()[0].second.is<double>())
      << "a whole double stays a double";
}

TEST(LocalDocumentStore, ServerTimestampBecomesTheTimeOfTheWrite) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const auto before = std::chrono::system_clock::now();
  const Document added = store.add("stores", {{"name", "a"},
                                              {"createdAt", ServerTimestamp{}},
                                              {"meta", Fields{{"at", ServerTimestamp{}}}}});
  const auto after = std::chrono::system_clock::now();
  const Value& createdAt = added.fields[1].second;
  ASSERT_TRUE(createdAt.is<Timestamp>());
  const Timestamp time = createdAt.as<Timestamp>();
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(time.seconds) + std::chrono::nanoseconds(time.nanos)));
  EXPECT_GE(written, std::chrono::time_point_cast<std::chrono::microseconds>(before));
  EXPECT_LE(written, after);
  EXPECT_EQ(time.nanos % 1000, 0) << "kept to the microsecond";
  EXPECT_EQ(added.fields[2].second.as<Fields>()[0].second, createdAt) << "one time per write";
  const auto found = store.queryEqual("stores", "name", "a", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].fields, added.fields);
}

TEST(LocalDocumentStore, QueryMatchesTheExactValueOnly) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const Document wanted = store.add("stores", {{"name", "a"}, {"code", "MRV-AB23"}});
  store.add("stores", {{"name", "b"}, {"code", "MRV-CD45"}});
  store.add("stores/" + wanted.id + "/users", {{"code", "MRV-AB23"}});
  store.add("stores", {{"name", "c"}, {"number", int64_t{5}}});

  struct Case {
    const char* field;
    Value value;
    size_t expected;
  } cases[] = {
      {"code", "MRV-AB23", 1}, {"code", "mrv-ab23", 0}, {"code", "MRV-AB23 ", 0},
      {"code", "MRV-AB2", 0},  {"name", "MRV-AB23", 0}, {"number", int64_t{5}, 1},
      {"number", 5.0, 0},      {"number", "5", 0},      {"missing", Null{}, 0},
  };
  for (const Case& c : cases) {
    const auto found = store.queryEqual("stores", c.field, c.value, 10);
    EXPECT_EQ(found.size(), c.expected) << c.field;
  }
  const auto found = store.queryEqual("stores", "code", "MRV-AB23", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, wanted.id) << "only the top-level collection is searched";
}

TEST(LocalDocumentStore, QueryStopsAtItsLimit) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  for (int i = 0; i < 3; ++i) {
    store.add("stores", {{"code", "MRV-SAME"}});
  }
  EXPECT_EQ(store.queryEqual("stores", "code", "MRV-SAME", 1).size(), 1u);
  EXPECT_EQ(store.queryEqual("stores", "code", "MRV-SAME", 10).size(), 3u);
}

TEST(LocalDocumentStore, BadPathsAndFieldsAreRefused) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const std::function<void()> calls[] = {
      [&] {
        store.add("", {{"a", 1}});
      },
      [&] {
        store.add("stores/abc", {{"a", 1}});
      },
      [&] {
        store.add("stores//users", {{"a", 1}});
      },
      [&] {
        store.add("/stores", {{"a", 1}});
      },
      [&] {
        store.add("stores/", {{"a", 1}});
      },
      [&] {
        store.add("stores", {{"", 1}});
      },
      [&] {
        store.add("stores", {{"a", 1}, {"a", 2}});
      },
      [&] {
        store.add("stores", {{"m", Fields{{"b", 1}, {"b", 2}}}});
      },
      [&] {
        store.add("stores", {{"list", Array{ServerTimestamp{}}}});
      },
      [&] {
        store.add("stores", {{"list", Array{Fields{{"at", ServerTimestamp{}}}}}});
      },
      [&] {
        store.add("stores", {{"bad", std::string("\xff\xfe")}});
      },
      [&] { store.queryEqual("stores/abc", "a", 1, 1); },
      [&] { store.queryEqual("stores", "", 1, 1); },
      [&] { store.queryEqual("stores", "a", 1, 0); },
  };
  int index = 0;
  for (const auto& call : calls) {
    EXPECT_EQ(codeOf(call), "invalid-argument") << "case " << index++;
  }
  EXPECT_TRUE(store.queryEqual("stores", "a", 1, 10).empty()) << "nothing was written";
}

TEST(LocalDocumentStore, SecondConnectionSeesTheDocuments) {
  StoreFile file;
  LocalDocumentStore first(file.path());
  LocalDocumentStore second(file.path());
  const Document a = first.add("stores", {{"code", "MRV-AAAA"}});
  const auto seen = second.queryEqual("stores", "code", "MRV-AAAA", 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].id, a.id);
  const Document b = second.add("stores", {{"code", "MRV-BBBB"}});
  const auto seenBack = first.queryEqual("stores", "code", "MRV-BBBB", 1);
  ASSERT_EQ(seenBack.size(), 1u);
  EXPECT_EQ(seenBack[0].id, b.id);
}

TEST(LocalDocumentStore, SecondProcessSharesTheFileAndWaitsForItsLock) {
  StoreFile file;
  LocalDocumentStore store(file.path());
  const Document mine = store.add("stores", {{"code", "MRV-MINE"}});

  QProcess reader;
  reader.start(QStringLiteral(MORV_LOCAL_STORE_PEER),
               {QString::fromStdString(file.path()), "query", "stores", "code", "MRV-MINE"});
  ASSERT_TRUE(reader.waitForFinished(10000));
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  EXPECT_EQ(reader.readAllStandardOutput().trimmed().toStdString(), mine.id);

  // While this process holds the write lock, the other one waits for it instead of failing.
  RawConnection blocker(file.path());
  blocker.execute("BEGIN IMMEDIATE");
  QProcess writer;
  writer.start(QStringLiteral(MORV_LOCAL_STORE_PEER),
               {QString::fromStdString(file.path()), "add", "stores", "code", "MRV-PEER"});
  ASSERT_TRUE(writer.waitForStarted(10000));
  EXPECT_FALSE(writer.waitForFinished(300)) << "the writer should wait for the lock";
  blocker.execute("COMMIT");
  ASSERT_TRUE(writer.waitForFinished(10000));
  EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  const std::string peerId = writer.readAllStandardOutput().trimmed().toStdString();
  const auto found = store.queryEqual("stores", "code", "MRV-PEER", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, peerId);
}

void expectWritesRefusedAndReadsServed(const std::string& path, const std::string& id) {
  LocalDocumentStore store(path);
  try {
    store.add("stores", {{"code", "MRV-RO01"}});
    ADD_FAILURE() << "a read-only file took a write";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), "permission-denied");
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("readonly database"), std::string::npos)
        << error.what();
  }
  const auto found = store.queryEqual("stores", "code", "MRV-RO00", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, id);
}

TEST(LocalDocumentStore, ReadOnlyFileRefusesWritesButServesReads) {
  StoreFile file;
  std::string id;
  {
    LocalDocumentStore writer(file.path());
    id = writer.add("stores", {{"code", "MRV-RO00"}}).id;
  }
  ASSERT_EQ(::chmod(file.path().c_str(), 0444), 0);
  if (::geteuid() != 0) {
    expectWritesRefusedAndReadsServed(file.path(), id);
    return;
  }
  // File modes don't stop root, so as root the checks run in a child that has given up root.
  ASSERT_EQ(::chmod(file.folder().toLocal8Bit().constData(), 0777), 0);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
          std::fprintf(stderr, "could not give up root\n");
          std::_Exit(2);
        }
        expectWritesRefusedAndReadsServed(file.path(), id);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The file taken away while the program runs: the next call works on the file at the path again,
// created anew, instead of failing as read-only for the rest of the run.
TEST(LocalDocumentStore, FileTakenAwayWhileOpenIsOpenedAgainByTheNextCall) {
  struct Case {
    const char* name;
    std::function<void(const StoreFile&)> takeAway;
  } cases[] = {
      {"file deleted",
       [](const StoreFile& f) { ASSERT_TRUE(QFile::remove(QString::fromStdString(f.path()))); }},
      {"file moved away",
       [](const StoreFile& f) {
         ASSERT_TRUE(QFile::rename(QString::fromStdString(f.path()), f.folder() + "/moved"));
       }},
      {"folder deleted",
       [](const StoreFile& f) { ASSERT_TRUE(QDir(f.folder()).removeRecursively()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFile file;
    LocalDocumentStore store(file.path());
    store.add("stores", {{"code", "MRV-GONE"}});
    c.takeAway(file);

    const Document added = store.add("stores", {{"code", "MRV-BACK"}});
    const auto found = store.queryEqual("stores", "code", "MRV-BACK", 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, added.id);
    EXPECT_TRUE(store.queryEqual("stores", "code", "MRV-GONE", 1).empty())
        << "reads come from the file at the path, not from the one taken away";
    // The document is in the file at the path, for every other connection too.
    LocalDocumentStore other(file.path());
    EXPECT_EQ(other.queryEqual("stores", "code", "MRV-BACK", 1).size(), 1u);
  }
}

TEST(LocalDocumentStore, UnusableFileGivesACloudErrorWithSqlitesMessage) {
  StoreFile file;
  const QString folder = file.folder();
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("a-folder")));
  QFile notAFolder(folder + QStringLiteral("/a-file"));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  QFile garbage(folder + QStringLiteral("/garbage.sqlite3"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(4096, 'x'));
  garbage.close();

  struct Case {
    QString path;
    const char* code;
    const char* message;
  } cases[] = {
      {folder + QStringLiteral("/a-folder"), "unavailable", "unable to open database file"},
      {folder + QStringLiteral("/a-file/cloud_local.sqlite3"), "unavailable", "folder"},
      {folder + QStringLiteral("/garbage.sqlite3"), "data-loss", "file is not a database"},
  };
  for (const Case& c : cases) {
    LocalDocumentStore store(c.path.toStdString());
    for (int attempt = 0; attempt < 2;
         ++attempt) {  // a failed open is tried again, and fails again
      try {
        store.add("stores", {{"a", 1}});
        ADD_FAILURE() << "no failure for " << c.path.toStdString();
      } catch (const CloudError& error) {
        EXPECT_EQ(error.code(), c.code) << c.path.toStdString();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      }
    }
  }
}

TEST(LocalDocumentStore, CancelPendingEndsACallWaitingForTheFile) {
  StoreFile file;
  LocalDocumentStore store(file.path(), std::chrono::seconds(60));
  store.add("stores", {{"a", 1}});
  RawConnection blocker(file.path());
  blocker.execute("BEGIN EXCLUSIVE");
  auto pending = std::async(std::launch::async, [&] {
    return codeOf([&] { store.add("stores", {{"a", 2}}); });
  });
  EXPECT_EQ(pending.wait_for(200ms), std::future_status::timeout) << "the call waits for the file";
  store.cancelPending();
  ASSERT_EQ(pending.wait_for(10s), std::future_status::ready) << "the wait goes on after cancel";
  EXPECT_EQ(pending.get(), "cancelled");
  blocker.execute("ROLLBACK");
  EXPECT_EQ(codeOf([&] { store.queryEqual("stores", "a", 1, 1); }), "cancelled");
  EXPECT_EQ(LocalDocumentStore(file.path()).queryEqual("stores", "a", 2, 1).size(), 0u);
}

}  // namespace

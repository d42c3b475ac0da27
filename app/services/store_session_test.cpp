#include "services/store_session.h"

#include "coro_test.h"
#include "preferences/preferences.h"
#include "testing/fresh_profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <optional>
#include <stdexcept>

namespace {

using morv::Preferences;
using morv::StoreSession;
using morv::testing::runTask;

using Text = std::optional<QString>;

Preferences& prefs() {
  return *runTask(Preferences::instance());
}

// What the next start of the application finds.
struct Loaded {
  Text storeId;
  Text userName;
  Text userRole;
  bool hasStore;
};
Loaded loadAtNextStart() {
  Preferences::resetForTesting();
  StoreSession session;
  runTask(session.load());
  return {session.storeId(), session.userName(), session.userRole(), session.hasStore()};
}

class StoreSessionTest : public morv::testing::FreshProfileTest {};

TEST_F(StoreSessionTest, NewSessionIsEmpty) {
  const StoreSession session;
  EXPECT_EQ(session.storeId(), std::nullopt);
  EXPECT_EQ(session.userName(), std::nullopt);
  EXPECT_EQ(session.userRole(), std::nullopt);
  EXPECT_FALSE(session.hasStore());
}

TEST_F(StoreSessionTest, LoadReadsTheStoredValues) {
  struct Case {
    const char* name;
    Text storeId;
    Text storeCode;
    Text userName;
    Text userRole;
    bool hasStore;
  };
  const Case cases[] = {
      {"nothing stored", {}, {}, {}, {}, false},
      {"empty store id", QString(), QStringLiteral("MRV-AB12"), QStringLiteral("花子"),
       QStringLiteral("manager"), false},
      {"store code without store id", {}, QStringLiteral("MRV-AB12"), {}, {}, false},
      {"store id only", QStringLiteral("s1"), {}, {}, {}, true},
      {"all four", QStringLiteral("s1"), QStringLiteral("MRV-AB12"), QStringLiteral("花子"),
       QStringLiteral("crew"), true},
  };
  for (const Case& c : cases) {
    morv::testing::resetProfile();
    const auto plant = [](const char* key, const Text& value) {
      if (value) {
        runTask(prefs().setString(QString::fromLatin1(key), *value));
      }
    };
    plant("store_id", c.storeId);
    plant("store_code", c.storeCode);
    plant("user_name", c.userName);
    plant("user_role", c.userRole);

    const Loaded loaded = loadAtNextStart();
    EXPECT_EQ(loaded.storeId, c.storeId) << c.name;
    EXPECT_EQ(loaded.userName, c.userName) << c.name;
    EXPECT_EQ(loaded.userRole, c.userRole) << c.name;
    EXPECT_EQ(loaded.hasStore, c.hasStore) << c.name;
  }
}

TEST_F(StoreSessionTest, SaveAsCrewShowsAtOnceAndAtTheNextStart) {
  StoreSession session;
  runTask(session.load());
  const StoreSession& heldByAScreen = session;
  runTask(session.save(QStringLiteral("MRV-AB12"), QStringLiteral("store-1"),
                       QStringLiteral("花子"), QStringLiteral("crew")));
  EXPECT_EQ(heldByAScreen.storeId(), QStringLiteral("store-1"));
  EXPECT_EQ(heldByAScreen.userName(), QStringLiteral("花子"));
  EXPECT_EQ(heldByAScreen.userRole(), QStringLiteral("crew"));
  EXPECT_TRUE(heldByAScreen.hasStore());

  EXPECT_EQ(prefs().getString(QStringLiteral("store_code")), QStringLiteral("MRV-AB12"));
  const Loaded next = loadAtNextStart();
  EXPECT_EQ(next.storeId, QStringLiteral("store-1"));
  EXPECT_EQ(next.userName, QStringLiteral("花子"));
  EXPECT_EQ(next.userRole, QStringLiteral("crew"));
  EXPECT_TRUE(next.hasStore);
}

TEST_F(StoreSessionTest, SaveThatCannotBeWrittenLeavesAllFourKeysAsTheyWere) {
  struct Case {
    const char* name;
    bool earlierSetup;  // whether the machine had saved a session before
    bool diskFails;     // else the user name is a text the file can't hold
  };
  const Case cases[] = {{"first setup, disk fails", false, true},
                        {"over an earlier setup, disk fails", true, true},
                        {"first setup, unstorable name", false, false},
                        {"over an earlier setup, unstorable name", true, false}};
  for (const Case& c : cases) {
    morv::testing::resetProfile();
    const Text oldStoreId = c.earlierSetup ? Text(QStringLiteral("old-store")) : Text();
    const Text oldCode = c.earlierSetup ? Text(QStringLiteral("MRV-OLD1")) : Text();
    const Text oldName = c.earlierSetup ? Text(QStringLiteral("太郎")) : Text();
    const Text oldRole = c.earlierSetup ? Text(QStringLiteral("manager")) : Text();
    if (c.earlierSetup) {
      StoreSession earlier;
      runTask(earlier.save(*oldCode, *oldStoreId, *oldName, *oldRole));
    }

    StoreSession session;
    runTask(session.load());
    int writes = 0;
    Preferences::setBeforeReplaceHookForTesting([&writes, &c](const QString&) {
      ++writes;
      if (c.diskFails) {
        throw morv::PreferencesError("disk full");
      }
    });
    const QString name =
        c.diskFails ? QStringLiteral("花子") : QStringLiteral("花") + QChar(0xd800);
    EXPECT_THROW(runTask(session.save(QStringLiteral("MRV-NEW2"), QStringLiteral("new-store"), name,
                                      QStringLiteral("crew"))),
                 morv::PreferencesError)
        << c.name;
    EXPECT_EQ(writes, c.diskFails ? 1 : 0) << c.name << ": the four keys are one write";
    EXPECT_EQ(session.storeId(), oldStoreId) << c.name;
    EXPECT_EQ(session.userName(), oldName) << c.name;
    EXPECT_EQ(session.userRole(), oldRole) << c.name;

    const Loaded next = loadAtNextStart();
    EXPECT_EQ(next.storeId, oldStoreId) << c.name;
    EXPECT_EQ(next.userName, oldName) << c.name;
    EXPECT_EQ(next.userRole, oldRole) << c.name;
    EXPECT_EQ(next.hasStore, c.earlierSetup) << c.name;
    EXPECT_EQ(prefs().getString(QStringLiteral("store_code")), oldCode) << c.name;
  }
}

TEST_F(StoreSessionTest, LoadFailsWhenAValueIsNotATextAndKeepsTheFields) {
  for (const char* key : {"store_id", "store_code", "user_name", "user_role"}) {
    morv::testing::resetProfile();
    StoreSession session;
    runTask(session.save(QStringLiteral("MRV-AB12"), QStringLiteral("store-1"),
                         QStringLiteral("花子"), QStringLiteral("crew")));
    Preferences::resetForTesting();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QFile file(QDir(folder).filePath(QStringLiteral("shared_preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        QByteArray(R"({"store_id":"s2","store_code":"c2","user_name":"n2","user_role":"r2",")") +
        key + "\":5}");
    file.close();

    EXPECT_THROW(runTask(session.load()), morv::PreferencesTypeError) << key;
    EXPECT_EQ(session.storeId(), QStringLiteral("store-1")) << key;
    EXPECT_EQ(session.userName(), QStringLiteral("花子")) << key;
    EXPECT_EQ(session.userRole(), QStringLiteral("crew")) << key;
  }
}

}  // namespace

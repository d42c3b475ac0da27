// The application's cloud client through the real engine (headless) and the host's real cloud
// plug-ins, on the embedded local store of the test's private profile.

#include "backend_factory.h"
#include "cloud_app.h"
#include "cloud_core_plugin.h"
#include "cloud_plugins.h"
#include "firestore_client.h"
#include "internal/protocol.h"
#include "local_document_store.h"
#include "local_store_module.h"
#include "raw_sqlite_connection.h"
#include "silent_http2_server.h"
#include "value_codec.h"

#include "app_side_bindings.h"
#include "coro_test.h"
#include "engine.h"
#include "loaded_library.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using morv::cloud::testing::RawConnection;
using morv::cloud::testing::SilentHttp2Server;

using morv::cloud::AppOptions;
using morv::cloud::Array;
using morv::cloud::CloudApp;
using morv::cloud::CloudAppRegistry;
using morv::cloud::CloudError;
using morv::cloud::DocumentReference;
using morv::cloud::Fields;
using morv::cloud::FieldValue;
using morv::cloud::Firestore;
using morv::cloud::kDefaultAppName;
using morv::cloud::LocalDocumentStore;
using morv::cloud::Null;
using morv::cloud::QuerySnapshot;
using morv::cloud::Timestamp;
using morv::cloud::Value;
using morv::engine::AppBindings;
using morv::engine::Engine;
using morv::testing::runTask;
using morv::testing::waitUntil;

MorvRegistrarRef handle(MorvRegistrar* registrar) {
  return registrar;
}

// Options of a machine without a cloud project: the local store serves it.
AppOptions localOptions() {
  AppOptions options;
  options.apiKey = "key-1";
  options.appId = "1:100:web:abc";
  options.messagingSenderId = "100";
  options.authDomain = "morvane.example";
  options.storageBucket = "bucket-1";
  options.measurementId = "G-1";
  return options;
}

std::string localStorePath() {
  return morv::cloud::localStorePath().toStdString();
}

void removeLocalStore() {
  const QString path = morv::cloud::localStorePath();
  QDir(path).removeRecursively();
  QFile::remove(path);
}

class CloudClient : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudAppRegistry::clearForTesting();
    CloudApp::resetForTesting();
    removeLocalStore();
    engine_ = std::make_unique<Engine>(QDir::tempPath(), QStringList{}, 800, 600);
    MorvCloudFirestorePluginRegisterWithRegistrar(
        handle(engine_->registrar(MORV_CLOUD_FIRESTORE_PLUGIN_NAME)));
    MorvCloudCorePluginRegisterWithRegistrar(
        handle(engine_->registrar(MORV_CLOUD_CORE_PLUGIN_NAME)));
    AppBindings::attach(engine_->appBinding());
  }

  void TearDown() override {
    AppBindings::detach();
    engine_.reset();
    removeLocalStore();
  }

  static Fields store(const char* code) {
    Fields fields;
    fields.emplace_back("code", code);
    return fields;
  }
  // An add on the app `app` straight over the plug-in's channel: the client itself reaches the
  // default app only.
  static QCoro::Task<morv::cloud::Json> addOn(std::string app, Fields fields) {
    morv::cloud::Json args = morv::cloud::Json::object();
    args["app"] = std::move(app);
    args["collection"] = "stores";
    args["fields"] = morv::cloud::encodeFields(fields);
    morv::channels::MethodChannel channel(AppBindings::instance().messenger(),
                                          morv::cloud::protocol::kFirestoreChannel);
    co_return co_await channel.invoke(morv::cloud::protocol::kAdd, std::move(args));
  }

  std::unique_ptr<Engine> engine_;
};

TEST_F(CloudClient, StoreIsRegisteredJoinedAndFoundByItsCode) {
  runTask(CloudApp::initializeDefault(localOptions()));
  const auto stores = Firestore::instance().collection("stores");

  const DocumentReference store = runTask(stores.add(
      {{"name", "駅前店"}, {"code", "MRV-AB23"}, {"createdAt", FieldValue::serverTimestamp()}}));
  EXPECT_EQ(store.id().size(), 20u);
  EXPECT_EQ(store.path(), "stores/" + store.id());

  const DocumentReference user = runTask(stores.doc(store.id())
                                             .collection("users")
                                             .add({{"name", "山田"},
                                                   {"role", "manager"},
                                                   {"createdAt", FieldValue::serverTimestamp()}}));
  EXPECT_EQ(user.path(), "stores/" + store.id() + "/users/" + user.id());
  EXPECT_EQ(user.parent(), stores.doc(store.id()).collection("users"));

  const QuerySnapshot found = runTask(stores.where("code", "MRV-AB23").limit(1).get());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found.docs[0].id, store.id());
  EXPECT_EQ(found.docs[0].reference, store);
  ASSERT_NE(found.docs[0].get("name"), nullptr);
  EXPECT_EQ(*found.docs[0].get("name"), Value("駅前店"));
  ASSERT_NE(found.docs[0].get("createdAt"), nullptr);
  EXPECT_TRUE(found.docs[0].get("createdAt")->is<Timestamp>()) << "the server's time of the write";

  EXPECT_TRUE(runTask(stores.where("code", "mrv-ab23").limit(1).get()).empty());

  // The documents are in the machine's own store.
  LocalDocumentStore direct(localStorePath());
  const auto users = direct.queryEqual(user.parent().path(), "role", "manager", 10);
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].id, user.id());
  EXPECT_EQ(users[0].fields[0], (std::pair<std::string, Value>{"name", "山田"}));
}

TEST_F(CloudClient, CheckinDocumentKeepsItsFieldsAndKinds) {
  runTask(CloudApp::initializeDefault(localOptions()));
  const QDateTime savedAt(QDate(2025, 11, 17), QTime(9, 5, 3, 120), QTimeZone::utc());
  const Fields checkin{
      {"createdAt", morv::cloud::toTimestamp(savedAt)},
      {"scores", Fields{{"attitude", 3.0}, {"cleaning", 5.0}, {"hygiene", 4.0}}},
      {"tags", Array{"応援", "フロア"}},
      {"userName", Null{}},
  };
  const DocumentReference added =
      runTask(Firestore::instance().collection("stores/s1/checkins").add(checkin));

  LocalDocumentStore direct(localStorePath());
  const auto stored = direct.queryEqual("stores/s1/checkins", "userName", Null{}, 10);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, added.id());
  EXPECT_EQ(stored[0].fields, checkin);
  EXPECT_EQ(stored[0].fields[0].second, Value(Timestamp{1'763'370'303, 120'000'000}));
}

TEST_F(CloudClient, DefaultAppOfTheProcessIsReusedWhenKeyAndBucketMatch) {
  AppOptions earlier = localOptions();
  earlier.appId = "earlier-app";
  CloudAppRegistry::create(kDefaultAppName, earlier);

  AppOptions mine = localOptions();
  mine.appId = "other-app";
  mine.messagingSenderId = "200";
  mine.authDomain = "elsewhere.example";
  mine.measurementId = "G-2";
  runTask(CloudApp::initializeDefault(mine));
  EXPECT_EQ(CloudAppRegistry::find(kDefaultAppName)->appId, "earlier-app") << "used unchanged";
  EXPECT_EQ(CloudApp::defaultAppOptions()->appId, "earlier-app");

  // The rest of the run asks the host nothing more.
  MorvMessengerSetMessageHandler(
      MorvRegistrarGetMessenger(handle(engine_->registrar(MORV_CLOUD_CORE_PLUGIN_NAME))),
      morv::cloud::protocol::kCoreChannel, nullptr, nullptr);
  runTask(CloudApp::initializeDefault(mine));
}

TEST_F(CloudClient, DefaultAppWithAnotherKeyOrBucketIsADuplicate) {
  struct Case {
    const char* name;
    bool heldByTheHost;  // else created earlier in this run
    void (*change)(AppOptions&);
  } cases[] = {
      {"another key, same run", false, [](AppOptions& o) { o.apiKey = "key-2"; }},
      {"another bucket, same run", false, [](AppOptions& o) { o.storageBucket = "bucket-2"; }},
      {"another key, held by the host", true, [](AppOptions& o) { o.apiKey = "KEY-1"; }},
      {"another bucket, held by the host", true, [](AppOptions& o) { o.storageBucket = ""; }},
  };
  for (const Case& c : cases) {
    CloudAppRegistry::clearForTesting();
    CloudApp::resetForTesting();
    if (c.heldByTheHost) {
      CloudAppRegistry::create(kDefaultAppName, localOptions());
    } else {
      runTask(CloudApp::initializeDefault(localOptions()));
    }
    AppOptions changed = localOptions();
    c.change(changed);
    try {
      runTask(CloudApp::initializeDefault(changed));
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code(), "duplicate-app") << c.name;
      EXPECT_EQ(std::string(error.what()),
                "[core/duplicate-app] A cloud app named \"[DEFAULT]\" already exists with "
                "different options")
          << c.name;
    }
    EXPECT_EQ(*CloudAppRegistry::find(kDefaultAppName), localOptions()) << c.name;
  }
}

TEST_F(CloudClient, DatabaseBeforeTheDefaultAppIsRefused) {
  try {
    Firestore::instance();
    FAIL() << "a database without an app";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), "no-app");
  }
}

TEST_F(CloudClient, ReferencesThatNameTheWrongThingAreRefusedAtOnce) {
  runTask(CloudApp::initializeDefault(localOptions()));
  const Firestore db = Firestore::instance();
  const std::function<void()> calls[] = {
      [&] { db.collection(""); },
      [&] { db.collection("stores/abc"); },
      [&] { db.collection("stores//users"); },
      [&] { db.collection("stores").doc(""); },
      [&] { db.collection("stores").doc("abc/users"); },
      [&] { db.collection("stores").doc("abc").collection("users/x"); },
      [&] { db.collection("stores").where("", "x"); },
      [&] { db.collection("stores").where("code", "x").limit(0); },
  };
  int index = 0;
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "case " << index << " accepted";
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code(), "invalid-argument") << "case " << index;
    }
    ++index;
  }
  EXPECT_EQ(db.collection("stores").doc("abc/users/def").path(), "stores/abc/users/def");
}

TEST_F(CloudClient, FailingBackendCallReachesTheApplicationWithCodeAndText) {
  // A folder where the store's file belongs: SQLite can't open it.
  ASSERT_TRUE(QDir().mkpath(morv::cloud::localStorePath()));
  runTask(CloudApp::initializeDefault(localOptions()));
  const auto stores = Firestore::instance().collection("stores");
  const std::function<void()> calls[] = {
      [&] {
        runTask(stores.add({{"code", "MRV-AB23"}}));
      },
      [&] { runTask(stores.where("code", "MRV-AB23").limit(1).get()); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "the call succeeded";
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code(), "unavailable");
      const std::string text = error.what();
      EXPECT_EQ(text.rfind("[cloud_firestore/unavailable] the local document store", 0), 0u)
          << text;
      EXPECT_NE(text.find("unable to open database file"), std::string::npos) << text;
    }
  }
}

TEST_F(CloudClient, DestroyingTheEngineMidCallEndsCleanly) {
  runTask(CloudApp::initializeDefault(localOptions()));
  const auto stores = Firestore::instance().collection("stores");
  runTask(stores.add({{"code", "MRV-DONE"}}));

  RawConnection blocker(localStorePath());
  blocker.execute("BEGIN EXCLUSIVE");
  int completed = 0;
  auto call = [&](std::string code) -> QCoro::Task<void> {
    Fields fields;
    fields.emplace_back("code", code);
    try {
      co_await stores.add(std::move(fields));
    } catch (const std::exception&) {
    }
    ++completed;
  };
  auto inFlight = call("MRV-FLIGHT");
  auto queued = call("MRV-QUEUED");
  waitUntil([] { return false; }, 200);  // both calls reach the plug-in; the first one waits

  const auto start = std::chrono::steady_clock::now();
  AppBindings::detach();
  engine_.reset();
  // Without the cancel, the call in flight would wait out the store's busy timeout (5 s) and
  // the queued one would wait again.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  blocker.execute("ROLLBACK");
  QCoreApplication::processEvents();
  EXPECT_EQ(completed, 0) << "no answer comes from an engine that is gone";

  LocalDocumentStore direct(localStorePath());
  EXPECT_EQ(direct.queryEqual("stores", "code", "MRV-DONE", 10).size(), 1u);
  EXPECT_EQ(direct.queryEqual("stores", "code", "MRV-FLIGHT", 10).size(), 0u);
  EXPECT_EQ(direct.queryEqual("stores", "code", "MRV-QUEUED", 10).size(), 0u);
}

// A cloud project whose server takes the connection and never answers a call.
class SilentCloud : public CloudClient {
 protected:
  void SetUp() override {
    setenv("FIRESTORE_EMULATOR_HOST", silent_.host().c_str(), 1);
    CloudClient::SetUp();
  }
  void TearDown() override {
    CloudClient::TearDown();
    morv::cloud::setCallDeadline(morv::cloud::kDefaultCallDeadline);
    unsetenv("FIRESTORE_EMULATOR_HOST");
  }

  static AppOptions silentProject() {
    AppOptions options = localOptions();
    options.projectId = "morv-silent-test";
    return options;
  }

  SilentHttp2Server silent_;
};

TEST_F(SilentCloud, StuckCallsHoldUpNoOtherAndFailAtTheirDeadline) {
  morv::cloud::setCallDeadline(std::chrono::seconds(5));
  runTask(CloudApp::initializeDefault(silentProject()));
  CloudAppRegistry::create("local", localOptions());
  const auto stores = Firestore::instance().collection("stores");

  std::vector<std::string> ended;
  std::vector<CloudError> failures;
  auto stuck = [&](bool query) -> QCoro::Task<void> {
    try {
      if (query) {
        co_await stores.where("code", "MRV-SLNT").limit(1).get();
      } else {
        co_await stores.add(store("MRV-SLNT"));
      }
    } catch (const CloudError& error) {
      failures.push_back(error);
    }
    ended.push_back(query ? "stuck query" : "stuck add");
  };
  auto local = [&]() -> QCoro::Task<void> {
    co_await addOn("local", store("MRV-LOCL"));
    ended.push_back("local add");
  };
  auto stuckAdd = stuck(false);
  auto stuckQuery = stuck(true);
  ASSERT_TRUE(waitUntil([&] { return silent_.callsReceived() == 2; }))
      << "the second call on the silent server waits for the first";
  auto working = local();
  ASSERT_TRUE(waitUntil([&] { return !ended.empty(); }, 4000));
  EXPECT_EQ(ended.front(), "local add") << "a call on a working backend waits for no stuck one";
  EXPECT_EQ(LocalDocumentStore(localStorePath()).queryEqual("stores", "code", "MRV-LOCL", 1).size(),
            1u);

  ASSERT_TRUE(waitUntil([&] { return ended.size() == 3; }, 15000)) << "no deadline ended them";
  for (const CloudError& error : failures) {
    EXPECT_EQ(error.code(), "deadline-exceeded") << error.what();
    EXPECT_EQ(
        std::string(error.what()).rfind("[cloud_firestore/deadline-exceeded] DEADLINE_EXCEEDED", 0),
        0u)
        << error.what();
  }
  EXPECT_EQ(failures.size(), 2u);
}

TEST_F(SilentCloud, ClosingWhileCallsWaitForTheSilentServerEndsAtOnce) {
  runTask(CloudApp::initializeDefault(silentProject()));  // the default deadline, a minute
  const auto stores = Firestore::instance().collection("stores");
  int completed = 0;
  auto call = [&](const char* code) -> QCoro::Task<void> {
    try {
      co_await stores.add(store(code));
    } catch (const std::exception&) {
    }
    ++completed;
  };
  auto first = call("MRV-ONE1");
  auto second = call("MRV-TWO2");
  ASSERT_TRUE(waitUntil([&] { return silent_.callsReceived() == 2; }));

  const auto start = std::chrono::steady_clock::now();
  AppBindings::detach();
  engine_.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
      << "closing waited for the calls in flight";
  QCoreApplication::processEvents();
  EXPECT_EQ(completed, 0) << "no answer comes from an engine that is gone";
}

// Backends whose making takes as long as the test wants, as loading the Firestore library or
// reading the system's certificates can; each is the local store.
class SlowBackend : public CloudClient {
 protected:
  void SetUp() override {
    CloudClient::SetUp();
    morv::cloud::setBackendMakerForTesting([this](const AppOptions& options) {
      std::unique_lock lock(mutex_);
      ++makes_[options.projectId];
      changed_.notify_all();
      if (options.projectId == kSlowProject) {
        // Bounded, so that a plug-in that waits for this can't hang the test.
        changed_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      }
      if (options.projectId == kRefusedProject && makes_[options.projectId] == 1) {
        throw CloudError("unavailable", "the first making fails");
      }
      lock.unlock();
      return std::unique_ptr<morv::cloud::DocumentBackend>(
          std::make_unique<LocalDocumentStore>(localStorePath()));
    });
  }
  void TearDown() override {
    release();
    CloudClient::TearDown();
    morv::cloud::setBackendMakerForTesting({});
  }

  static AppOptions project(const char* projectId) {
    AppOptions options = localOptions();
    options.projectId = projectId;
    return options;
  }
  int makes(const std::string& projectId) {
    std::lock_guard lock(mutex_);
    return makes_[projectId];
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  static constexpr const char* kSlowProject = "morv-slow-making";
  static constexpr const char* kRefusedProject = "morv-refused-once";

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> makes_;
  bool released_ = false;
};

TEST_F(SlowBackend, MakingOneAppsBackendHoldsUpNoOtherAppAndHappensOnce) {
  runTask(CloudApp::initializeDefault(project(kSlowProject)));
  CloudAppRegistry::create("local", localOptions());
  const auto stores = Firestore::instance().collection("stores");
  std::vector<std::string> ended;
  auto slow = [&](const char* code) -> QCoro::Task<void> {
    co_await stores.add(store(code));
    ended.push_back(code);
  };
  auto local = [&]() -> QCoro::Task<void> {
    co_await addOn("local", store("MRV-LOCL"));
    ended.push_back("MRV-LOCL");
  };
  auto first = slow("MRV-SLW1");
  auto second = slow("MRV-SLW2");
  ASSERT_TRUE(waitUntil([&] { return makes(kSlowProject) == 1; }));
  auto other = local();
  ASSERT_TRUE(waitUntil([&] { return !ended.empty(); }, 4000))
      << "the call on another app waited while a backend was made";
  EXPECT_EQ(ended, std::vector<std::string>{"MRV-LOCL"});

  release();
  ASSERT_TRUE(waitUntil([&] { return ended.size() == 3; }));
  EXPECT_EQ(makes(kSlowProject), 1) << "the second call made the app's backend again";
  LocalDocumentStore direct(localStorePath());
  for (const char* code : {"MRV-SLW1", "MRV-SLW2", "MRV-LOCL"}) {
    EXPECT_EQ(direct.queryEqual("stores", "code", code, 10).size(), 1u) << code;
  }
}

TEST_F(SlowBackend, ABackendThatCantBeMadeFailsItsCallAndTheNextCallMakesItAgain) {
  runTask(CloudApp::initializeDefault(project(kRefusedProject)));
  const auto stores = Firestore::instance().collection("stores");
  try {
    runTask(stores.add(store("MRV-FAIL")));
    ADD_FAILURE() << "the call succeeded";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), "unavailable") << error.what();
  }
  runTask(stores.add(store("MRV-NEXT")));
  EXPECT_EQ(makes(kRefusedProject), 2);
}

TEST_F(SlowBackend, ClosingAfterAFailedMakingEndsCleanly) {
  runTask(CloudApp::initializeDefault(project(kRefusedProject)));
  EXPECT_THROW(runTask(Firestore::instance().collection("stores").add(store("MRV-FAIL"))),
               CloudError);
  // The plug-in ends with the app's slot still empty.
  AppBindings::detach();
  engine_.reset();
  EXPECT_EQ(makes(kRefusedProject), 1);
}

TEST(CloudBackendChoice, NoProjectMeansTheLocalStoreAndAProjectNever) {
  AppOptions options = localOptions();
  EXPECT_FALSE(morv::testing::isLibraryLoaded(MORV_LOCAL_STORE_MODULE_FILE))
      << "SQLite is loaded by the first local call only";
  auto local = morv::cloud::makeBackend(options, "/nonexistent/cloud_local.sqlite3");
  EXPECT_NE(dynamic_cast<LocalDocumentStore*>(local.get()), nullptr);
  EXPECT_TRUE(morv::testing::isLibraryLoaded(MORV_LOCAL_STORE_MODULE_FILE));

  options.projectId = "morvane-test";
  try {
    auto remote = morv::cloud::makeBackend(options, "/nonexistent/cloud_local.sqlite3");
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(dynamic_cast<LocalDocumentStore*>(remote.get()), nullptr);
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), "unimplemented") << "only a host without the Firestore backend";
  }
}

}  // namespace

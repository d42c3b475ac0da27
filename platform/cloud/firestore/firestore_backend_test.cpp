// The backend against a real Firestore emulator (started by the test fixture), with what it wrote
// read back by Google's own Node client.
#include "firestore_backend.h"

#include "emulator_port.h"
#include "silent_http2_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <thread>

namespace {

using morv::cloud::testing::closedLoopbackHost;
using morv::cloud::testing::emulatorPort;
using morv::cloud::testing::SilentHttp2Server;

using morv::cloud::AppOptions;
using morv::cloud::Array;
using morv::cloud::CloudError;
using morv::cloud::DocumentBackend;
using morv::cloud::Fields;
using morv::cloud::Null;
using morv::cloud::ServerTimestamp;
using morv::cloud::Timestamp;
using morv::cloud::Value;
using nlohmann::json;

// Each test process writes to a project of its own, so parallel tests never see each other.
std::string freshProjectId() {
  std::random_device random;
  return "morv-test-" + std::to_string(random()) + std::to_string(random());
}

std::unique_ptr<DocumentBackend> backendAt(
    const std::string& host, const std::string& project,
    std::chrono::milliseconds deadline = morv::cloud::kDefaultCallDeadline) {
  setenv("FIRESTORE_EMULATOR_HOST", host.c_str(), 1);
  AppOptions options;
  options.projectId = project;
  return morv::cloud::makeFirestoreBackend(options, deadline);
}

// Runs `call` on a worker thread, as the plug-in does; cancels it if it hangs, so that a hang
// fails the test instead of blocking it.
CloudError errorOf(DocumentBackend& backend, std::function<void()> call) {
  auto result = std::async(std::launch::async, [&]() -> std::optional<CloudError> {
    try {
      call();
    } catch (const CloudError& error) {
      return error;
    }
    return std::nullopt;
  });
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    backend.cancelPending();
    ADD_FAILURE() << "the call did not end within 30 s";
  }
  std::optional<CloudError> error = result.get();
  if (!error) {
    ADD_FAILURE() << "the call succeeded";
    return CloudError("none", "none");
  }
  return *error;
}

// Maps compared without regard to the order of their fields, which the database needn't keep.
Value sortedMaps(const Value& value) {
  if (value.is<Array>()) {
    Array array;
    for (const Value& element : value.as<Array>()) {
      array.push_back(sortedMaps(element));
    }
    return array;
  }
  if (value.is<Fields>()) {
    Fields fields;
    for (const auto& [name, field] : value.as<Fields>()) {
      fields.emplace_back(name, sortedMaps(field));
    }
    std::sort(fields.begin(), fields.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return fields;
  }
  return value;
}

class FirestoreBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = emulatorPort();
    ASSERT_GT(port_, 0) << "no emulator port in " << MORV_FIRESTORE_EMULATOR_PORT_FILE
                        << ": the firestore_emulator_start fixture did not run or failed";
    backend_ = backendAt("127.0.0.1:" + std::to_string(port_), project_);
  }

  // The documents at `paths`, as Google's Node client reads them: {path: {exists, fields}}, each
  // field with its wire kind ({"doubleValue": 3}, {"nullValue": null}, ...).
  json readBack(const std::vector<std::string>& paths) {
    QStringList arguments{QStringLiteral(MORV_CLOUD_PEER_DIR "/reader.js"),
                          QStringLiteral("--port"), QString::number(port_),
                          QStringLiteral("--project"), QString::fromStdString(project_)};
    for (const auto& path : paths) {
      arguments << QString::fromStdString(path);
    }
    QProcess reader;
    reader.start(QStringLiteral(MORV_NODE_EXECUTABLE), arguments);
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0) {
      ADD_FAILURE() << "reader.js failed: " << reader.readAllStandardError().toStdString();
      return json::object();
    }
    return json::parse(reader.readAllStandardOutput().toStdString());
  }

  static int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }

  static void expectServerTime(const json& field, int64_t before, int64_t after) {
    ASSERT_TRUE(field.contains("timestampValue")) << field;
    const int64_t seconds = std::stoll(field["timestampValue"]["seconds"].get<std::string>());
    EXPECT_GE(seconds, before - 5) << field;
    EXPECT_LE(seconds, after + 5) << field;
  }

  std::string project_ = freshProjectId();
  int port_ = 0;
  std::unique_ptr<DocumentBackend> backend_;
};

TEST_F(FirestoreBackendTest, StoreIsWrittenWithTheServersTime) {
  const int64_t before = now();
  const auto store = backend_->add(
      "stores", {{"name", "駅前店"}, {"code", "MRV-AB2C"}, {"createdAt", ServerTimestamp{}}});
  const int64_t after = now();

  EXPECT_EQ(store.id.size(), 20u);
  EXPECT_EQ(store.path, "stores/" + store.id);

  const json doc = readBack({store.path})[store.path];
  ASSERT_TRUE(doc.value("exists", false)) << doc;
  const json& fields = doc["fields"];
  EXPECT_EQ(fields.size(), 3u) << fields;
  EXPECT_EQ(fields["name"], json({{"stringValue", "駅前店"}}));
  EXPECT_EQ(fields["code"], json({{"stringValue", "MRV-AB2C"}}));
  expectServerTime(fields["createdAt"], before, after);
}

TEST_F(FirestoreBackendTest, UserGoesIntoTheStoresUsers) {
  const auto store = backend_->add("stores", {{"name", "駅前店"}, {"code", "MRV-USER"}});
  const int64_t before = now();
  const auto user =
      backend_->add("stores/" + store.id + "/users",
                    {{"name", "山田"}, {"role", "manager"}, {"createdAt", ServerTimestamp{}}});
  const int64_t after = now();
  EXPECT_EQ(user.path, "stores/" + store.id + "/users/" + user.id);

  const json doc = readBack({user.path})[user.path];
  ASSERT_TRUE(doc.value("exists", false)) << doc;
  EXPECT_EQ(doc["fields"]["name"], json({{"stringValue", "山田"}}));
  EXPECT_EQ(doc["fields"]["role"], json({{"stringValue", "manager"}}));
  expectServerTime(doc["fields"]["createdAt"], before, after);

  // A query in a sub-collection is asked of the document that holds it.
  const auto found = backend_->queryEqual("stores/" + store.id + "/users", "role", "manager", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, user.id);
  EXPECT_EQ(found[0].path, user.path);
}

TEST_F(FirestoreBackendTest, CheckinKeepsEveryFieldsKind) {
  struct Case {
    Array tags;
    Value userName;
    json tagsRead;
    json userNameRead;
  };
  const Case cases[] = {
      {Array{"応援", "フロア"}, Null{},
       json({{"arrayValue", {{{"stringValue", "応援"}}, {{"stringValue", "フロア"}}}}}),
       json({{"nullValue", nullptr}})},
      {Array{}, "佐藤", json({{"arrayValue", json::array()}}), json({{"stringValue", "佐藤"}})},
  };
  for (const Case& c : cases) {
    const auto checkin =
        backend_->add("stores/s1/checkins", {{"createdAt", Timestamp{1765432100, 123456789}},
                                             {"scores", Fields{{"greeting", 3.0}, {"speed", 4.5}}},
                                             {"tags", c.tags},
                                             {"userName", c.userName}});
    const json doc = readBack({checkin.path})[checkin.path];
    ASSERT_TRUE(doc.value("exists", false)) << doc;
    const json& fields = doc["fields"];
    EXPECT_EQ(fields.size(), 4u) << fields;
    // Microseconds survive; the finer part is not sent.
    EXPECT_EQ(fields["createdAt"],
              json({{"timestampValue", {{"seconds", "1765432100"}, {"nanos", 123456000}}}}));
    // Whole scores stay doubles, never integers.
    EXPECT_EQ(fields["scores"],
              json({{"mapValue",
                     {{"greeting", {{"doubleValue", 3}}}, {"speed", {{"doubleValue", 4.5}}}}}}));
    EXPECT_EQ(fields["tags"], c.tagsRead);
    EXPECT_EQ(fields["userName"], c.userNameRead);
  }
}

TEST_F(FirestoreBackendTest, QueryReadsBackEveryKind) {
  const Fields fields{
      {"code", "MRV-KIND"},
      {"flag", true},
      {"count", int64_t{-42}},
      {"whole", 2.0},
      {"when", Timestamp{1700000000, 999999000}},
      {"nothing", Null{}},
      {"list", Array{"b", int64_t{1}, Array{}, Fields{{"x", 0.5}}}},
      {"map", Fields{{"z", "last"}, {"a", Fields{{"deep", false}}}}},
  };
  const auto added = backend_->add("stores", fields);

  const auto found = backend_->queryEqual("stores", "code", "MRV-KIND", 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, added.id);
  EXPECT_EQ(found[0].path, added.path);
  EXPECT_EQ(sortedMaps(found[0].fields), sortedMaps(fields));
}

TEST_F(FirestoreBackendTest, QueryByCodeIsExact) {
  const auto first = backend_->add("stores", {{"name", "A"}, {"code", "MRV-AB2C"}});
  const auto second = backend_->add("stores", {{"name", "B"}, {"code", "MRV-XY9Z"}});
  struct Case {
    std::string code;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"MRV-AB2C", {first.id}},
      {"MRV-XY9Z", {second.id}},
      {"mrv-ab2c", {}},
      {"MRV-AB2C ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> ids;
    for (const auto& doc : backend_->queryEqual("stores", "code", c.code, 1)) {
      ids.push_back(doc.id);
    }
    EXPECT_EQ(ids, c.ids) << '"' << c.code << '"';
  }
}

// A server that can't be reached fails each call at once; one that takes the connection and
// never answers fails it at its deadline.
TEST_F(FirestoreBackendTest, UnreachableOrSilentServerFailsEachCall) {
  SilentHttp2Server silent;
  struct Case {
    std::string host;
    const char* code;
    const char* text;
  } cases[] = {
      {closedLoopbackHost(), "unavailable", "UNAVAILABLE: "},
      {silent.host(), "deadline-exceeded", "DEADLINE_EXCEEDED"},
  };
  for (const Case& c : cases) {
    auto backend = backendAt(c.host, project_, std::chrono::milliseconds(500));
    const std::function<void()> calls[] = {
        [&] {
          backend->add("stores", {{"code", "MRV-AB2C"}, {"createdAt", ServerTimestamp{}}});
        },
        [&] { backend->queryEqual("stores", "code", "MRV-AB2C", 1); },
    };
    for (const auto& call : calls) {
      const CloudError error = errorOf(*backend, call);
      EXPECT_EQ(error.code(), c.code) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(c.text, 0), 0u) << error.what();
    }
  }
  EXPECT_EQ(silent.callsReceived(), 2) << "both calls reached the silent server";
}

TEST_F(FirestoreBackendTest, CancelPendingEndsCallsInFlightAndLater) {
  SilentHttp2Server silent;  // takes the connection and never answers
  auto backend = backendAt(silent.host(), project_);
  auto call = std::async(std::launch::async, [&] {
    try {
      backend->queryEqual("stores", "code", "MRV-AB2C", 1);
    } catch (const CloudError& error) {
      return error.code();
    }
    return std::string("no error");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  backend->cancelPending();
  ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the call was not cancelled";
  EXPECT_EQ(call.get(), "cancelled");

  const CloudError later = errorOf(*backend, [&] { backend->add("stores", {{"code", "x"}}); });
  EXPECT_EQ(later.code(), "cancelled") << later.what();
}

// The id goes into every request's headers, where a line break or a non-ASCII byte aborts the
// RPC library: a backend is never made for an id that no project can have.
TEST(FirestoreBackendOptions, ProjectIdThatNoProjectCanHaveIsRefused) {
  const char* ids[] = {
      "morvane\r\n", "morvane\nx-evil: 1", "morvan\u00e9", "morvane/../x", "Morvane", "abc"};
  for (const char* id : ids) {
    AppOptions options;
    options.projectId = id;
    try {
      morv::cloud::makeFirestoreBackend(options);
      ADD_FAILURE() << "a backend was made for " << id;
    } catch (const CloudError& error) {
      EXPECT_EQ(error.code(), "invalid-argument") << id;
    }
  }
}

TEST(FirestoreBackendOptions, ProjectIsRequired) {
  try {
    morv::cloud::makeFirestoreBackend(AppOptions{});
    FAIL() << "a backend without a project was made";
  } catch (const CloudError& error) {
    EXPECT_EQ(error.code(), "invalid-argument");
  }
}

}  // namespace

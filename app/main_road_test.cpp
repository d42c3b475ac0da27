// The main road against Cloud Firestore: registration, joining and a self-check through the real
// screens, client, plug-in and gRPC backend, against an emulator that nobody here wrote; what
// arrived is read back with Google's own Node client.

#include "pages/home_page.h"
#include "pages/onboarding_page.h"
#include "services/record_store.h"
#include "testing/app_fixture.h"
#include "toolkit/button.h"
#include "toolkit/segmented_button.h"
#include "toolkit/text_field.h"

#include "cloud_plugins_testing.h"
#include "document_backend.h"
#include "emulator_port.h"
#include "firestore_client.h"
#include "silent_http2_server.h"

#include <nlohmann/json.hpp>

#include <QProcess>
#include <QtTest>

#include <fstream>
#include <random>

namespace {

using morv::cloud::testing::emulatorPort;

using morv::testing::AppFixture;
using morv::testing::runTask;
using morv::testing::waitUntil;
using nlohmann::json;

class MainRoadTest : public AppFixture {
 protected:
  void SetUp() override {
    if (host_.empty()) {
      const int port = emulatorPort();
      ASSERT_GT(port, 0) << "no emulator port in " << MORV_FIRESTORE_EMULATOR_PORT_FILE;
      host_ = "127.0.0.1:" + std::to_string(port);
    }
    setenv("FIRESTORE_EMULATOR_HOST", host_.c_str(), 1);
    AppFixture::SetUp();
  }

  morv::cloud::AppOptions cloudOptions() const override {
    morv::cloud::AppOptions options;
    options.projectId = project_;
    return options;
  }

  QWidget* page() { return navigator().currentPage(); }
  void type(const char* label, const QString& text) {
    auto* field = byName<morv::toolkit::TextField>(page(), QString::fromUtf8(label));
    field->clear();
    field->insert(text);
  }
  void press(const char* label) {
    QTest::mouseClick(byName<morv::toolkit::Button>(page(), QString::fromUtf8(label)),
                      Qt::LeftButton);
  }
  void chooseCrew() {
    QTest::mouseClick(byName<QAbstractButton>(page(), QStringLiteral("クルーとして参加")),
                      Qt::LeftButton);
  }
  std::optional<QString> stored(const char* key) {
    return runTask(morv::Preferences::instance())->getString(QString::fromLatin1(key));
  }
  // The ids of the documents of `collection` whose `field` is `value`, through our own client.
  std::vector<std::string> idsWhere(const std::string& collection, const char* field,
                                    const char* value) {
    auto snapshot = runTask(morv::cloud::Firestore::instance()
                                .collection(collection)
                                .where(field, morv::cloud::Value(value))
                                .get());
    std::vector<std::string> ids;
    for (const auto& document : snapshot.docs) {
      ids.push_back(document.id);
    }
    return ids;
  }
  // The documents at `paths` as Google's Node client reads them, each field with its wire kind.
  json readBack(const std::vector<std::string>& paths) {
    QStringList arguments{QStringLiteral(MORV_CLOUD_PEER_DIR "/reader.js"),
                          QStringLiteral("--port"),
                          QString::fromStdString(host_.substr(host_.find(':') + 1)),
                          QStringLiteral("--project"), QString::fromStdString(project_)};
    for (const auto& path : paths) {
      arguments << QString::fromStdString(path);
    }
    QProcess reader;
    reader.start(QStringLiteral(MORV_NODE_EXECUTABLE), arguments);
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
      ADD_FAILURE() << "reader.js failed: " << reader.readAllStandardError().toStdString();
      return json::object();
    }
    return json::parse(reader.readAllStandardOutput().toStdString());
  }

  std::string project_ = "morv-road-" + std::to_string(std::random_device()());
  std::string host_;
};

TEST_F(MainRoadTest, RegisterJoinAndSaveLandInFirestoreWithTheirKinds) {
  startApp();
  type("店舗名", QStringLiteral(" 駅前店 "));
  type("名前", QStringLiteral("山田"));
  press("店舗を登録して開始");
  ASSERT_TRUE(waitUntil([&] { return currentPage<morv::HomePage>() != nullptr; }, 15000))
      << snackText().toStdString();
  const QString prefix = QStringLiteral("店舗を登録しました。店舗コード: ");
  ASSERT_TRUE(snackText().startsWith(prefix)) << snackText().toStdString();
  const QString code = snackText().mid(prefix.size());
  const std::string storeId = stored("store_id").value_or(QString()).toStdString();
  ASSERT_EQ(storeId.size(), 20u);

  restartAsAnotherMachine();
  chooseCrew();
  type("店舗コード", code.toLower());
  type("名前", QStringLiteral("鈴木"));
  press("店舗に参加して開始");
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }, 15000));
  EXPECT_EQ(snackText(), QStringLiteral("店舗が見つかりません。コードを確認してください。"));
  app().snackBars()->hide();
  type("店舗コード", QStringLiteral("  ") + code);
  press("店舗に参加して開始");
  ASSERT_TRUE(waitUntil([&] { return currentPage<morv::HomePage>() != nullptr; }, 15000))
      << snackText().toStdString();
  EXPECT_EQ(stored("store_id"), QString::fromStdString(storeId));

  navigator().pushNamed(QStringLiteral("/checkin"));
  QTest::mouseClick(byName<QAbstractButton>(page(), QStringLiteral("応援")), Qt::LeftButton);
  QTest::mouseClick(byName<QAbstractButton>(page(), QStringLiteral("フロア")), Qt::LeftButton);
  press("保存（ローカル + クラウド）");
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }, 15000));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.0）"));

  const std::string stores = "stores/" + storeId;
  const auto managers = idsWhere(stores + "/users", "role", "manager");
  const auto crew = idsWhere(stores + "/users", "role", "crew");
  const auto checkins = idsWhere(stores + "/checkins", "userName", "鈴木");
  ASSERT_EQ(managers.size(), 1u);
  ASSERT_EQ(crew.size(), 1u);
  ASSERT_EQ(checkins.size(), 1u);
  const std::string checkinPath = stores + "/checkins/" + checkins[0];
  json read = readBack(
      {stores, stores + "/users/" + managers[0], stores + "/users/" + crew[0], checkinPath});

  const json& store = read[stores]["fields"];
  EXPECT_EQ(store["name"], (json{{"stringValue", "駅前店"}}));
  EXPECT_EQ(store["code"], (json{{"stringValue", code.toStdString()}}));
  EXPECT_TRUE(store["createdAt"].contains("timestampValue")) << store;
  const json& crewUser = read[stores + "/users/" + crew[0]]["fields"];
  EXPECT_EQ(crewUser["name"], (json{{"stringValue", "鈴木"}}));
  EXPECT_EQ(crewUser["role"], (json{{"stringValue", "crew"}}));
  EXPECT_TRUE(crewUser["createdAt"].contains("timestampValue"));

  const json& checkin = read[checkinPath]["fields"];
  EXPECT_EQ(checkin.size(), 4u) << checkin;
  EXPECT_EQ(checkin["userName"], (json{{"stringValue", "鈴木"}}));
  EXPECT_EQ(checkin["tags"],
            (json{{"arrayValue", json::array({json{{"stringValue", "応援"}},
                                              json{{"stringValue", "フロア"}}})}}));
  EXPECT_EQ(checkin["scores"]["mapValue"]["attitude"], (json{{"doubleValue", 3}}));
  EXPECT_EQ(checkin["scores"]["mapValue"].size(), 10u);
  const auto local = runTask(morv::RecordStore::all());
  ASSERT_EQ(local.size(), 1u);
  const json& created = checkin["createdAt"]["timestampValue"];
  const int64_t micros = local[0].createdAt().toMicrosecondsSinceEpoch();
  EXPECT_EQ(std::stoll(created["seconds"].get<std::string>()), micros / 1'000'000);
  EXPECT_EQ(created["nanos"].get<int64_t>(), (micros % 1'000'000) * 1000);
}

// A project whose server fails every call: each operation shows the failure's text after its
// fixed prefix, the setup screen stays, and every self-check is still kept on the machine.
class FailingCloudTest : public MainRoadTest {
 protected:
  // The snack bar's text once shown: `prefix`, then `failure`.
  void expectFailure(const char* prefix, const QString& failure) {
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }, 15000));
    EXPECT_TRUE(snackText().startsWith(QString::fromUtf8(prefix) + failure))
        << snackText().toStdString();
    app().snackBars()->hide();
  }

  // Registers, joins, then saves `saves` times on a machine that belongs to a store.
  void everyOperationFailsWith(const QString& failure, int saves) {
    startApp();
    type("店舗名", QStringLiteral("駅前店"));
    type("名前", QStringLiteral("山田"));
    press("店舗を登録して開始");
    expectFailure("店舗登録に失敗しました: ", failure);
    EXPECT_NE(currentPage<morv::OnboardingPage>(), nullptr);

    chooseCrew();
    type("店舗コード", QStringLiteral("MRV-ABCD"));
    type("名前", QStringLiteral("鈴木"));
    press("店舗に参加して開始");
    expectFailure("参加に失敗しました: ", failure);
    EXPECT_FALSE(stored("store_id"));

    // A machine that already belongs to a store saves while the cloud fails.
    TearDown();
    SetUp();
    runTask(runTask(morv::Preferences::instance())
                ->setString(QStringLiteral("store_id"), QStringLiteral("store0000000000000001")));
    startApp();
    navigator().pushNamed(QStringLiteral("/checkin"));
    for (int press_ = 1; press_ <= saves; ++press_) {
      press("保存（ローカル + クラウド）");
      expectFailure("保存に失敗しました: ", failure);
      EXPECT_EQ(runTask(morv::RecordStore::all()).size(), static_cast<size_t>(press_));
    }
  }
};

// Nothing listens where the project's server should be.
class UnreachableCloudTest : public FailingCloudTest {
 protected:
  void SetUp() override {
    host_ = "127.0.0.1:1";
    MainRoadTest::SetUp();
  }
};

TEST_F(UnreachableCloudTest, FailuresAreShownAndNoLocalRecordIsLost) {
  everyOperationFailsWith(QStringLiteral("[cloud_firestore/unavailable] "), 2);
}

// The server takes the connection and never answers: each call ends at the client's deadline.
class SilentCloudTest : public FailingCloudTest {
 protected:
  void SetUp() override {
    host_ = silent_.host();
    MorvCloudFirestorePluginSetCallDeadlineForTesting(2000);
    MainRoadTest::SetUp();
  }
  void TearDown() override {
    MainRoadTest::TearDown();
    MorvCloudFirestorePluginSetCallDeadlineForTesting(morv::cloud::kDefaultCallDeadline.count());
  }

  morv::cloud::testing::SilentHttp2Server silent_;
};

TEST_F(SilentCloudTest, RegisterJoinAndSaveFailAtTheDeadlineAndKeepTheRecord) {
  everyOperationFailsWith(QStringLiteral("[cloud_firestore/deadline-exceeded] "), 1);
  EXPECT_GE(silent_.callsReceived(), 3) << "every call reached the server, which kept silent";
}

}  // namespace

#include "pages/onboarding_page.h"

#include "pages/home_page.h"
#include "services/record_store.h"
#include "testing/app_fixture.h"
#include "toolkit/app_bar.h"
#include "toolkit/busy_layer.h"
#include "toolkit/button.h"
#include "toolkit/segmented_button.h"
#include "toolkit/text_field.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

using morv::testing::AppFixture;
using morv::testing::runTask;
using morv::testing::waitUntil;
using morv::toolkit::TextField;

constexpr const char* kRegister = "店舗を登録して開始";
constexpr const char* kJoin = "店舗に参加して開始";

class OnboardingPageTest : public AppFixture {
 protected:
  morv::OnboardingPage* page() { return currentPage<morv::OnboardingPage>(); }
  TextField* field(const QString& label) { return byName<TextField>(page(), label); }
  void type(const QString& label, const QString& text) {
    TextField* edit = field(label);
    edit->setFocus();
    edit->clear();
    edit->insert(text);  // as typed, Japanese included
  }
  void press(const char* label) {
    QTest::mouseClick(byName<morv::toolkit::Button>(page(), QString::fromUtf8(label)),
                      Qt::LeftButton);
  }
  void chooseCrew() {
    auto* toggle = page()->findChild<morv::toolkit::SegmentedButton*>();
    QTest::mouseClick(byName<QAbstractButton>(toggle, "クルーとして参加"), Qt::LeftButton);
  }
  std::optional<QString> stored(const char* key) {
    return runTask(morv::Preferences::instance())->getString(QString::fromLatin1(key));
  }
  static std::vector<morv::cloud::Document> cloudDocuments(const std::string& collection,
                                                           const std::string& field,
                                                           const std::string& value) {
    return AppFixture::cloudDocuments(collection, field, morv::cloud::Value(value), 10);
  }
  // Registers a store through the screen; returns its code.
  QString registerStore(const QString& storeName, const QString& userName) {
    type("店舗名", storeName);
    type("名前", userName);
    press(kRegister);
    EXPECT_TRUE(waitUntil([&] { return currentPage<morv::HomePage>() != nullptr; }));
    const QString prefix = QStringLiteral("店舗を登録しました。店舗コード: ");
    EXPECT_TRUE(snackText().startsWith(prefix)) << snackText().toStdString();
    return snackText().mid(prefix.size());
  }
};

TEST_F(OnboardingPageTest, FirstShowIsTheManagerFormWithEmptyFields) {
  startApp();
  ASSERT_NE(page(), nullptr);
  EXPECT_EQ(page()->findChild<morv::toolkit::SegmentedButton*>()->currentIndex(), 0);
  EXPECT_TRUE(field("店舗名")->text().isEmpty());
  EXPECT_TRUE(field("名前")->text().isEmpty());
  EXPECT_EQ(field("店舗名")->hint(), QStringLiteral("例）○○店"));
  EXPECT_FALSE(page()->findChild<morv::toolkit::BusyLayer*>()->isBusy());
}

TEST_F(OnboardingPageTest, SwitchingModesKeepsEveryText) {
  startApp();
  type("店舗名", "駅前店");
  type("名前", "山田");
  chooseCrew();
  EXPECT_EQ(field("名前")->text(), QStringLiteral("山田"));
  EXPECT_EQ(field("店舗コード")->hint(), QStringLiteral("例）MRV-4821"));
  type("店舗コード", "MRV-ABCD");
  type("名前", "鈴木");
  QTest::mouseClick(byName<QAbstractButton>(page(), "店長として登録"), Qt::LeftButton);
  EXPECT_EQ(field("店舗名")->text(), QStringLiteral("駅前店"));
  EXPECT_EQ(field("名前")->text(), QStringLiteral("鈴木"));
  chooseCrew();
  EXPECT_EQ(field("店舗コード")->text(), QStringLiteral("MRV-ABCD"));
}

TEST_F(OnboardingPageTest, EmptyInputAfterTrimmingIsReportedBeforeAnyCall) {
  struct Case {
    bool manager;
    QString first;  // store name or code
    QString name;
    const char* message;
  } cases[] = {
      {true, "", "山田", "店舗名と店長名を入力してください。"},
      {true, "  \t", "山田", "店舗名と店長名を入力してください。"},
      {true, QString(QChar(0x3000)) + QChar(0x3000), "山田", "店舗名と店長名を入力してください。"},
      {true, "駅前店", QString(QChar(0xFEFF)) + QChar(0x00A0),
       "店舗名と店長名を入力してください。"},
      {false, "", "鈴木", "店舗コードと名前を入力してください。"},
      {false, "MRV-ABCD", QString(QChar(0x2003)), "店舗コードと名前を入力してください。"},
  };
  startApp();
  for (const Case& c : cases) {
    app().snackBars()->hide();
    if (c.manager) {
      QTest::mouseClick(byName<QAbstractButton>(page(), "店長として登録"), Qt::LeftButton);
      type("店舗名", c.first);
    } else {
      chooseCrew();
      type("店舗コード", c.first);
    }
    type("名前", c.name);
    press(c.manager ? kRegister : kJoin);
    EXPECT_EQ(snackText(), QString::fromUtf8(c.message)) << c.first.toStdString();
    EXPECT_FALSE(page()->findChild<morv::toolkit::BusyLayer*>()->isBusy());
  }
  EXPECT_FALSE(stored("store_id"));
  EXPECT_TRUE(cloudDocuments("stores", "name", "駅前店").empty());
}

TEST_F(OnboardingPageTest, RegisterThenJoinFromASecondProfileThenSave) {
  startApp();
  const QString code = registerStore(QStringLiteral("  駅前 店\u3000"), QStringLiteral(" 山田 "));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^MRV-[A-HJ-NP-Z2-9]{4}$")).match(code).hasMatch())
      << code.toStdString();
  EXPECT_EQ(currentPage<morv::HomePage>()->appBar()->title(),
            QStringLiteral("Morvane コンビニ （店長）"));
  EXPECT_FALSE(navigator().canPop()) << "no way back to the setup";

  auto stores = cloudDocuments("stores", "code", code.toStdString());
  ASSERT_EQ(stores.size(), 1u);
  const morv::cloud::Document& store = stores[0];
  ASSERT_EQ(store.fields.size(), 3u);
  EXPECT_EQ(store.fields[0], std::make_pair(std::string("name"), morv::cloud::Value("駅前 店")));
  EXPECT_EQ(store.fields[1].first, "code");
  EXPECT_EQ(store.fields[2].first, "createdAt");
  EXPECT_TRUE(store.fields[2].second.is<morv::cloud::Timestamp>());
  EXPECT_EQ(store.id.size(), 20u);
  auto managers = cloudDocuments("stores/" + store.id + "/users", "role", "manager");
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0].fields[0].second, morv::cloud::Value("山田"));
  EXPECT_EQ(stored("store_id"), QString::fromStdString(store.id));
  EXPECT_EQ(stored("store_code"), code);
  EXPECT_EQ(stored("user_name"), QStringLiteral("山田"));
  EXPECT_EQ(stored("user_role"), QStringLiteral("manager"));

  restartAsAnotherMachine();
  chooseCrew();
  type("店舗コード", code.toLower());
  type("名前", "鈴木");
  press(kJoin);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("店舗が見つかりません。コードを確認してください。"));
  EXPECT_NE(page(), nullptr);
  EXPECT_FALSE(stored("store_id"));

  app().snackBars()->hide();
  type("店舗コード", QStringLiteral(" ") + code + QStringLiteral("\t"));
  press(kJoin);
  ASSERT_TRUE(waitUntil([&] { return currentPage<morv::HomePage>() != nullptr; }));
  EXPECT_TRUE(snackText().isEmpty()) << "a join shows no message";
  EXPECT_EQ(currentPage<morv::HomePage>()->appBar()->title(),
            QStringLiteral("Morvane コンビニ （クルー）"));
  EXPECT_EQ(stored("store_id"), QString::fromStdString(store.id));
  EXPECT_EQ(stored("store_code"), code);
  EXPECT_EQ(stored("user_role"), QStringLiteral("crew"));
  EXPECT_EQ(cloudDocuments("stores/" + store.id + "/users", "role", "crew").size(), 1u);

  navigator().pushNamed(QStringLiteral("/checkin"));
  QTest::mouseClick(
      byName<morv::toolkit::Button>(navigator().currentPage(), "保存（ローカル + クラウド）"),
      Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.0）"));
  auto checkins = cloudDocuments("stores/" + store.id + "/checkins", "userName", "鈴木");
  ASSERT_EQ(checkins.size(), 1u);
  const auto& fields = checkins[0].fields;
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].first, "createdAt");
  EXPECT_TRUE(fields[0].second.is<morv::cloud::Timestamp>());
  EXPECT_EQ(fields[1].first, "scores");
  const auto& scores = fields[1].second.as<morv::cloud::Fields>();
  ASSERT_EQ(scores.size(), 10u);
  EXPECT_EQ(scores[0], std::make_pair(std::string("attitude"), morv::cloud::Value(3.0)));
  EXPECT_EQ(fields[2],
            std::make_pair(std::string("tags"), morv::cloud::Value(morv::cloud::Array{})));
  EXPECT_EQ(fields[3].first, "userName");
  auto local = runTask(morv::RecordStore::all());
  ASSERT_EQ(local.size(), 1u);
  const auto& created = fields[0].second.as<morv::cloud::Timestamp>();
  EXPECT_EQ(created.seconds * 1'000'000 + created.nanos / 1000,
            local[0].createdAt().toMicrosecondsSinceEpoch());
}

TEST_F(OnboardingPageTest, StoreAddedButUserFailingLeavesTheSessionAndTheForm) {
  startApp();
  int adds = 0;
  engine->pluginMessenger().setMessageHandler(
      "morv/cloud_firestore", [&adds](const QByteArray& call, morv::channels::Responder respond) {
        if (morv::channels::codec::decodeCall(call).first == "query") {
          // No store has the code drawn.
          respond(morv::channels::codec::encodeResult(
              morv::channels::Json{{"documents", morv::channels::Json::array()}}));
          return;
        }
        if (++adds == 1) {
          respond(morv::channels::codec::encodeResult(morv::channels::Json{
              {"id", "store0000000000000001"}, {"path", "stores/store0000000000000001"}}));
        } else {
          respond(morv::channels::codec::encodeError("permission-denied",
                                                     "Missing or insufficient permissions."));
        }
      });
  type("店舗名", "駅前店");
  type("名前", "山田");
  press(kRegister);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_TRUE(snackText().startsWith(QStringLiteral("店舗登録に失敗しました: ")));
  EXPECT_TRUE(snackText().contains(QStringLiteral("Missing or insufficient permissions.")));
  EXPECT_EQ(adds, 2);
  EXPECT_NE(page(), nullptr);
  EXPECT_EQ(field("店舗名")->text(), QStringLiteral("駅前店"));
  EXPECT_FALSE(page()->findChild<morv::toolkit::BusyLayer*>()->isBusy());
  EXPECT_FALSE(stored("store_id"));
}

TEST_F(OnboardingPageTest, BusyLayerCoversTheFormWhileRegistering) {
  startApp();
  morv::channels::Responder held;
  engine->pluginMessenger().setMessageHandler(
      "morv/cloud_firestore",
      [&held](const QByteArray&, morv::channels::Responder respond) { held = std::move(respond); });
  type("店舗名", "駅前店");
  type("名前", "山田");
  press(kRegister);
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(held); }));
  auto* busy = page()->findChild<morv::toolkit::BusyLayer*>();
  EXPECT_TRUE(busy->isBusy());
  chooseCrew();
  EXPECT_EQ(page()->findChild<morv::toolkit::SegmentedButton*>()->currentIndex(), 0);
  held(morv::channels::codec::encodeError("unavailable", "down"));
  ASSERT_TRUE(waitUntil([&] { return !busy->isBusy(); }));
  EXPECT_EQ(field("店舗名")->text(), QStringLiteral("駅前店"));
}

TEST_F(OnboardingPageTest, FirstFieldHasTheFocusAtOpenAndAfterEachModeSwitch) {
  startApp();
  engine->view()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(engine->view()));
  EXPECT_EQ(QApplication::focusWidget(), field("店舗名"));
  chooseCrew();
  EXPECT_EQ(QApplication::focusWidget(), field("店舗コード"));
  QStringList stops;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    stops << QApplication::focusWidget()->accessibleName();
  }
  EXPECT_EQ(stops, (QStringList{"名前", kJoin, "クルーとして参加", "店舗コード"}));
  QTest::mouseClick(byName<QAbstractButton>(page(), "店長として登録"), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), field("店舗名"));
}

TEST_F(OnboardingPageTest, EnterInTheLastFieldRegistersAsThePressDoes) {
  startApp();
  engine->view()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(engine->view()));
  QByteArrayList requests;  // the adds; the lookups of the drawn code are counted apart
  int lookups = 0;
  morv::channels::Responder held;
  engine->pluginMessenger().setMessageHandler(
      "morv/cloud_firestore", [&](const QByteArray& request, morv::channels::Responder respond) {
        if (morv::channels::codec::decodeCall(request).first == "query") {
          ++lookups;  // no store has the code drawn
          respond(morv::channels::codec::encodeResult(
              morv::channels::Json{{"documents", morv::channels::Json::array()}}));
          return;
        }
        requests << request;
        const morv::channels::Json added{{"id", "store0000000000000001"},
                                         {"path", "stores/store0000000000000001"}};
        if (requests.size() == 1) {
          held = [respond = std::move(respond), added](const QByteArray&) {
            respond(morv::channels::codec::encodeResult(added));
          };
        } else {
          respond(morv::channels::codec::encodeResult(added));
        }
      });

  // Enter in a field that is empty after trimming gives the message, without the busy layer.
  QTest::keyClicks(QApplication::focusWidget(), "  Ekimae ");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClicks(QApplication::focusWidget(), "   ");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(snackText(), QStringLiteral("店舗名と店長名を入力してください。"));
  EXPECT_TRUE(requests.isEmpty());
  EXPECT_EQ(lookups, 0);

  QTest::keyClicks(QApplication::focusWidget(), "Yamada ");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(held); }));
  auto* busy = page()->findChild<morv::toolkit::BusyLayer*>();
  EXPECT_TRUE(busy->isBusy());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(requests.size(), 1) << "a second Enter under the busy layer would register twice";
  EXPECT_EQ(lookups, 1);
  EXPECT_TRUE(requests[0].contains("\"Ekimae\"")) << requests[0].toStdString();

  held({});
  ASSERT_TRUE(waitUntil([&] { return currentPage<morv::HomePage>() != nullptr; }));
  EXPECT_EQ(stored("user_name"), QStringLiteral("Yamada"));
}

// Registration looks each drawn code up as joining does and draws again while a store has it.
class StoreCodeDrawTest : public OnboardingPageTest {
 protected:
  void TearDown() override {
    morv::setStoreCodeSourceForTesting({});
    OnboardingPageTest::TearDown();
  }
  // Stores already registered, one per code.
  static void seed(const QStringList& codes) {
    for (const QString& code : codes) {
      addCloudDocument("stores", {{"name", "既存店"}, {"code", code.toStdString()}});
    }
  }
  // The codes that registration will draw, in order; counts the draws.
  void drawInTurn(QStringList codes) {
    morv::setStoreCodeSourceForTesting([this, codes] { return codes.at(draws++ % codes.size()); });
  }
  int draws = 0;
};

TEST_F(StoreCodeDrawTest, ACodeThatIsTakenIsDrawnAgain) {
  seed({"MRV-AAAA", "MRV-BBBB"});
  drawInTurn({"MRV-AAAA", "MRV-BBBB", "MRV-CCCC"});
  startApp();
  EXPECT_EQ(registerStore(QStringLiteral("駅前店"), QStringLiteral("山田")),
            QStringLiteral("MRV-CCCC"));
  EXPECT_EQ(draws, 3);
  EXPECT_EQ(stored("store_code"), QStringLiteral("MRV-CCCC"));
  for (const char* code : {"MRV-AAAA", "MRV-BBBB", "MRV-CCCC"}) {
    EXPECT_EQ(cloudDocuments("stores", "code", code).size(), 1u) << code;
  }
}

TEST_F(StoreCodeDrawTest, EveryDrawTakenIsAClearFailureThatWritesNothing) {
  seed({"MRV-AAAA"});
  drawInTurn({"MRV-AAAA"});
  startApp();
  type("店舗名", "駅前店");
  type("名前", "山田");
  press(kRegister);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(),
            QStringLiteral("店舗登録に失敗しました: "
                           "使われていない店舗コードが見つかりませんでした（5 回試しました）"));
  EXPECT_EQ(draws, morv::kStoreCodeDraws);
  EXPECT_EQ(cloudDocuments("stores", "code", "MRV-AAAA").size(), 1u) << "no second store";
  EXPECT_FALSE(stored("store_id"));
  ASSERT_NE(page(), nullptr);
  EXPECT_FALSE(page()->findChild<morv::toolkit::BusyLayer*>()->isBusy());
}

TEST(StoreCode, EightCharactersFromTheAlphabet) {
  const QString alphabet = QString::fromLatin1(morv::storeCodeAlphabet);
  ASSERT_EQ(alphabet.size(), 32);
  for (QChar excluded : {QChar('I'), QChar('O'), QChar('0'), QChar('1')}) {
    EXPECT_FALSE(alphabet.contains(excluded));
  }
  QSet<QString> seen;
  for (int i = 0; i < 2000; ++i) {
    const QString code = morv::_generateStoreCode();
    ASSERT_EQ(code.size(), 8);
    ASSERT_TRUE(code.startsWith(QStringLiteral("MRV-")));
    for (QChar c : code.mid(4)) {
      ASSERT_TRUE(alphabet.contains(c)) << code.toStdString();
    }
    seen.insert(code);
  }
  EXPECT_GT(seen.size(), 1990) << "codes repeat far more often than 32^4 allows";
}

}  // namespace

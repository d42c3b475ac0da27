#include "main.h"

#include "pages/checkin_page.h"
#include "pages/home_page.h"
#include "pages/onboarding_page.h"
#include "pages/score_items.h"
#include "testing/app_fixture.h"

#include <QtTest>

#include <algorithm>

namespace {

using morv::testing::AppFixture;
using morv::testing::runTask;

class ShellTest : public AppFixture {
 protected:
  void store(const char* key, const char* value) {
    morv::Preferences* preferences = runTask(morv::Preferences::instance());
    runTask(preferences->setString(QString::fromLatin1(key), QString::fromUtf8(value)));
  }
};

TEST_F(ShellTest, FreshMachineOpensTheStoreSetup) {
  startApp();
  EXPECT_NE(currentPage<morv::OnboardingPage>(), nullptr);
  EXPECT_EQ(navigator().depth(), 1);
  EXPECT_EQ(app().title(), QStringLiteral("Morvane コンビニ"));
}

TEST_F(ShellTest, EmptyStoreIdCountsAsNoStore) {
  store("store_id", "");
  store("user_role", "manager");
  startApp();
  EXPECT_NE(currentPage<morv::OnboardingPage>(), nullptr);
}

TEST_F(ShellTest, StoredStoreIdOpensHomeWithoutAskingTheCloud) {
  // A store id whose store no longer exists still opens the home screen.
  store("store_id", "no-such-store");
  store("user_role", "crew");
  startApp();
  EXPECT_NE(currentPage<morv::HomePage>(), nullptr);
  EXPECT_FALSE(navigator().canPop());
}

TEST_F(ShellTest, EveryRouteBuildsAFreshScreenEachTime) {
  store("store_id", "s1");
  startApp();
  for (const char* route : {"/checkin", "/summary", "/history", "/charts", "/report"}) {
    QPointer<QWidget> first = navigator().pushNamed(QString::fromLatin1(route));
    ASSERT_TRUE(navigator().pop());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* second = navigator().pushNamed(QString::fromLatin1(route));
    EXPECT_TRUE(first.isNull()) << route << ": a closed screen is discarded";
    EXPECT_NE(second, nullptr) << route;
    navigator().pop();
  }
}

TEST_F(ShellTest, RouteTableHasTheSevenNamesInOrder) {
  morv::StoreSession session;
  QStringList names;
  for (const auto& route : morv::MorvApp::routesFor(session)) {
    names << route.name;
  }
  EXPECT_EQ(names, (QStringList{"/onboarding", "/home", "/checkin", "/summary", "/history",
                                "/charts", "/report"}));
}

// The accessible names of the focus stops that Tab reaches from the focus of now, until it comes
// round to the first one again (at most `limit` stops).
QStringList tabStops(int limit) {
  QStringList names;
  QWidget* first = nullptr;
  for (int i = 0; i < limit; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    if (now == first) {
      break;
    }
    first = first != nullptr ? first : now;
    names << (now != nullptr ? now->accessibleName() : QStringLiteral("(none)"));
  }
  return names;
}

TEST_F(ShellTest, TabGoesThroughEveryScreenInReadingOrderAndOnlyToControls) {
  store("store_id", "s1");
  startApp();
  engine->view()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(engine->view()));

  QStringList checkin{"Back", "タグの説明", "サマリー"};
  for (const QString& key : morv::scoreLabels().keys()) {
    checkin << morv::scoreLabels().at(key);
  }
  checkin << morv::tagOptions()
          << QStringList{"保存（ローカル + クラウド）", "履歴を見る", "統計グラフ", "PDFレポート",
                         "リセット（全部 3）"};
  const struct {
    const char* route;
    QStringList stops;
  } screens[] = {
      {"/home", {"セルフチェック", "サマリー", "履歴", "統計グラフ", "PDFレポート"}},
      {"/checkin", checkin},
      {"/summary", {"Back", "戻る"}},
      {"/history", {"Back", "全削除", "履歴"}},
      {"/charts", {"Back", "統計グラフ（平均）"}},
      {"/report", {"Back", "週報（プレビュー/印刷）", "月報（プレビュー/印刷）"}},
  };
  for (const auto& screen : screens) {
    const bool pushed = QLatin1String(screen.route) != QLatin1String("/home");
    if (pushed) {
      navigator().pushNamed(QString::fromLatin1(screen.route));
    }
    QWidget* page = navigator().currentPage();
    // The summary shows its button once its read is done.
    ASSERT_TRUE(morv::testing::waitUntil([&] {
      const auto named = page->findChildren<QWidget*>();
      return std::any_of(named.begin(), named.end(), [&](QWidget* w) {
        return w->accessibleName() == screen.stops.last() && w->isVisibleTo(page);
      });
    })) << screen.route;
    EXPECT_EQ(QApplication::focusWidget(), page) << screen.route << ": no control has the focus";
    EXPECT_EQ(tabStops(64).join(u'|').toStdString(), screen.stops.join(u'|').toStdString())
        << screen.route;
    if (pushed) {
      navigator().pop();
    }
  }
}

}  // namespace

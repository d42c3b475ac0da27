#include "pages/home_page.h"

#include "testing/app_fixture.h"
#include "toolkit/app_bar.h"
#include "toolkit/list_tile.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

using morv::testing::AppFixture;
using morv::testing::runTask;

class HomePageTest : public AppFixture {
 protected:
  void storeSession(std::optional<QString> role) {
    morv::Preferences* preferences = runTask(morv::Preferences::instance());
    runTask(preferences->setString(QStringLiteral("store_id"), QStringLiteral("s1")));
    if (role) {
      runTask(preferences->setString(QStringLiteral("user_role"), *role));
    }
  }
  morv::HomePage* home() { return currentPage<morv::HomePage>(); }
};

TEST_F(HomePageTest, TitleTellsManagerOnlyForTheExactRole) {
  struct Case {
    std::optional<QString> role;
    QString suffix;
  } cases[] = {
      {QStringLiteral("manager"), QStringLiteral("（店長）")},
      {QStringLiteral("crew"), QStringLiteral("（クルー）")},
      {QStringLiteral("Manager"), QStringLiteral("（クルー）")},
      {QStringLiteral("manager "), QStringLiteral("（クルー）")},
      {std::nullopt, QStringLiteral("（クルー）")},
  };
  for (const Case& c : cases) {
    morv::Preferences::resetForTesting();
    QFile::remove(runTask(morv::Preferences::instance())->filePath());
    morv::Preferences::resetForTesting();
    storeSession(c.role);
    morv::StoreSession session;
    runTask(session.load());
    EXPECT_EQ(morv::HomePage::titleFor(session), QStringLiteral("Morvane コンビニ ") + c.suffix)
        << c.role.value_or(QStringLiteral("<none>")).toStdString();
  }
}

TEST_F(HomePageTest, EachCardOpensItsRouteAndBackShowsHomeAgain) {
  storeSession(QStringLiteral("crew"));
  startApp();
  const QString title = home()->appBar()->title();
  struct Card {
    const char* title;
    const char* route;
  } cards[] = {{"セルフチェック", "/checkin"},
               {"サマリー", "/summary"},
               {"履歴", "/history"},
               {"統計グラフ", "/charts"},
               {"PDFレポート", "/report"}};
  for (const Card& card : cards) {
    auto* tile = byName<morv::toolkit::ListTile>(home(), QString::fromUtf8(card.title));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(navigator().currentRouteName(), QString::fromLatin1(card.route)) << card.title;
    EXPECT_EQ(navigator().depth(), 2);
    navigator().pop();
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(home()->appBar()->title(), title);
  }
}

TEST_F(HomePageTest, MenuShowsBothSectionsInOrderForCrewToo) {
  storeSession(QStringLiteral("crew"));
  startApp();
  QStringList order;
  for (auto* tile : home()->findChildren<morv::toolkit::ListTile*>()) {
    order << tile->title();
  }
  EXPECT_EQ(order,
            (QStringList{"セルフチェック", "サマリー", "履歴", "統計グラフ", "PDFレポート"}));
  QStringList headings;
  for (auto* label : home()->findChildren<QLabel*>(QStringLiteral("sectionHeading"))) {
    headings << label->text();
  }
  EXPECT_EQ(headings, (QStringList{"クルー向け", "店長向け"}));
  EXPECT_FALSE(home()->appBar()->backButton()->isVisibleTo(home()));
}

}  // namespace

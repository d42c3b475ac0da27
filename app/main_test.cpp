#include "main.h"

#include "pages/checkin_page.h"
#include "pages/home_page.h"
#include "pages/onboarding_page.h"
#include "testing/app_fixture.h"

#include <QtTest>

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

}  // namespace

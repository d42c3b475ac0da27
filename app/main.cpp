#include "main.h"

#include "pages/charts_page.h"
#include "pages/checkin_page.h"
#include "pages/history_page.h"
#include "pages/home_page.h"
#include "pages/onboarding_page.h"
#include "pages/report_page.h"
#include "pages/summary_page.h"

#include "app_side_bindings.h"
#include "cloud_app.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/color_scheme.h"
#include "toolkit/fonts.h"

#include <exception>

namespace morv {

namespace {
constexpr QRgb kSeedColor = 0xFF4B4FA8;
}  // namespace

MorvApp::MorvApp(std::unique_ptr<StoreSession> session, QWidget* parent)
    : toolkit::MaterialApp(QStringLiteral("Morvane コンビニ"),
                           toolkit::ColorScheme::fromSeed(kSeedColor), routesFor(*session),
                           initialRouteFor(*session), parent),
      session_(std::move(session)) {}

MorvApp::~MorvApp() = default;

QString MorvApp::initialRouteFor(const StoreSession& session) {
  return session.hasStore() ? QStringLiteral("/home") : QStringLiteral("/onboarding");
}

std::vector<toolkit::Route> MorvApp::routesFor(StoreSession& session) {
  return {
      {QStringLiteral("/onboarding"),
       [&session] { return std::make_unique<OnboardingPage>(session); }},
      {QStringLiteral("/home"), [&session] { return std::make_unique<HomePage>(session); }},
      {QStringLiteral("/checkin"), [&session] { return std::make_unique<CheckinPage>(session); }},
      {QStringLiteral("/summary"), [] { return std::make_unique<SummaryPage>(); }},
      {QStringLiteral("/history"), [] { return std::make_unique<HistoryPage>(); }},
      {QStringLiteral("/charts"), [] { return std::make_unique<ChartsPage>(); }},
      {QStringLiteral("/report"), [] { return std::make_unique<ReportPage>(); }},
  };
}

QCoro::Task<void> main() {
  engine::AppBindings& bindings = engine::AppBindings::instance();
  toolkit::AssetBundle::setRoot(bindings.assetsPath());
  toolkit::Fonts::ensureLoaded();

  co_await cloud::CloudApp::initializeDefault(cloud::loadCloudOptions());

  // Qt's locale data (month and weekday names, patterns) is built into QtCore: every locale's
  // data is there before the first use of the shared date format.

  auto session = std::make_unique<StoreSession>();
  co_await session->load();

  bindings.setRoot(new MorvApp(std::move(session)));
}

}  // namespace morv

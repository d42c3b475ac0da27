// The reading screens over 100,000 stored records: the time from opening each screen to its first
// paint that shows the records, beside the floor that no screen can beat (reading and decoding
// the same stored list alone), and the peak memory growth of the history while it is scrolled
// from its first row to its last.
//
// Run: build/<dir>/bench/reading_pages_bench [--benchmark_filter=...]. Runs on Qt's offscreen
// platform unless QT_QPA_PLATFORM says otherwise; the preferences live in a temporary folder that
// is removed at the end.

#include "private_profile.h"
#include "sample_records.h"

#include "pages/charts_page.h"
#include "pages/history_page.h"
#include "pages/score_items.h"
#include "pages/summary_page.h"
#include "preferences/preferences.h"
#include "services/record_store.h"

#include "toolkit/material_app.h"
#include "toolkit/navigator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QScrollBar>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::Preferences;
using morv::RecordStore;
using morv::bench::sampleRecord;
namespace toolkit = morv::toolkit;

constexpr int kRecords = 100'000;

// Stores `count` records as the whole list, unless that many are stored already.
void plantRecords(int count) {
  static int planted = -1;
  if (planted == count) {
    return;
  }
  planted = count;
  std::vector<CheckinRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records.push_back(sampleRecord(i));
  }
  Preferences* prefs = QCoro::waitFor(Preferences::instance());
  QCoro::waitFor(prefs->setString(QString::fromLatin1(RecordStore::kRecordsKey),
                                  CheckinRecord::encodeList(records)));
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// Makes the peak resident size start again from the present one (Linux 4.0 and later).
void resetPeakRss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::unique_ptr<toolkit::MaterialApp> makeApp() {
  std::vector<toolkit::Route> routes = {
      {QStringLiteral("/home"),
       [] { return std::make_unique<toolkit::Page>(QStringLiteral("Home")); }},
      {QStringLiteral("/summary"), [] { return std::make_unique<morv::SummaryPage>(); }},
      {QStringLiteral("/history"), [] { return std::make_unique<morv::HistoryPage>(); }},
      {QStringLiteral("/charts"), [] { return std::make_unique<morv::ChartsPage>(); }},
  };
  auto app = std::make_unique<toolkit::MaterialApp>(QStringLiteral(MORV_PRODUCT_NAME),
                                                    toolkit::ColorScheme::fromSeed(0xFF4B4FA8),
                                                    std::move(routes), QStringLiteral("/home"));
  app->resize(1280, 720);
  app->show();
  QCoreApplication::processEvents();
  return app;
}

bool summaryShown(QWidget* page) {
  return page->findChild<QLabel*>(QStringLiteral("summaryAverageValue")) != nullptr;
}

// The number of records stored now.
int stored = 0;

bool historyShown(QWidget* page) {
  auto* list = page->findChild<QListView*>();
  return list != nullptr && list->model()->rowCount() == stored;
}

bool chartsShown(QWidget* page) {
  auto* view = page->findChild<QChartView*>();
  if (view == nullptr || view->chart()->series().isEmpty()) {
    return false;
  }
  auto* series = static_cast<QBarSeries*>(view->chart()->series().first());
  return stored == 0 || series->barSets().first()->at(0) > 0.0;
}

// Ends `loop` once the window has finished a paint while `shown` holds. The paint request is
// handled inside the filter, so the time taken includes the paint itself.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWidget* window, std::function<bool()> shown, QEventLoop& loop)
      : window_(window), shown_(std::move(shown)), loop_(loop) {
    window_->installEventFilter(this);
  }
  ~FirstPaintWatch() override { window_->removeEventFilter(this); }

  bool done() const { return done_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || event->type() != QEvent::UpdateRequest || inside_ || done_ ||
        !shown_()) {
      return false;
    }
    inside_ = true;
    QCoreApplication::sendEvent(watched, event);
    inside_ = false;
    done_ = true;
    loop_.quit();
    return true;
  }

 private:
  QWidget* window_;
  std::function<bool()> shown_;
  QEventLoop& loop_;
  bool inside_ = false;
  bool done_ = false;
};

// Opens `route` and runs the event loop as the application does, until the first paint that
// shows the records has ended; returns the time that took.
double secondsToFirstPaint(toolkit::MaterialApp& app, const QString& route,
                           const std::function<bool(QWidget*)>& shown) {
  QEventLoop loop;
  QWidget* page = nullptr;
  FirstPaintWatch watch(
      &app, [&] { return page != nullptr && shown(page); }, loop);
  QElapsedTimer clock;
  clock.start();
  page = app.navigator()->pushNamed(route);
  if (!watch.done()) {
    loop.exec();
  }
  const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
  app.navigator()->pop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  return seconds;
}

void plantFor(benchmark::State& state) {
  stored = static_cast<int>(state.range(0));
  plantRecords(stored);
  state.counters["records"] = stored;
}

// Only the read is timed: the screens, too, free their lists after the paint measured.
void BM_DecodeStoredListFloor(benchmark::State& state) {
  plantFor(state);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    std::vector<CheckinRecord> records = QCoro::waitFor(RecordStore::all());
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    benchmark::DoNotOptimize(records.data());
  }
}

void openScreen(benchmark::State& state, const char* route, std::function<bool(QWidget*)> shown) {
  plantFor(state);
  auto app = makeApp();
  for (auto _ : state) {
    state.SetIterationTime(secondsToFirstPaint(*app, QString::fromLatin1(route), shown));
  }
}

void BM_SummaryFirstPaint(benchmark::State& state) {
  openScreen(state, "/summary", summaryShown);
}
void BM_HistoryFirstPaint(benchmark::State& state) {
  openScreen(state, "/history", historyShown);
}
void BM_ChartsFirstPaint(benchmark::State& state) {
  openScreen(state, "/charts", chartsShown);
}

// Scrolls the open history a page at a time from the first row to the last, painting each step.
void BM_HistoryScrollMemory(benchmark::State& state) {
  plantFor(state);
  auto app = makeApp();
  QWidget* page = app->navigator()->pushNamed(QStringLiteral("/history"));
  while (!historyShown(page)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  app->repaint();
  auto* list = page->findChild<QListView*>();
  QScrollBar* bar = list->verticalScrollBar();
  long growthKb = 0;
  long rssBeforeKb = 0;
  int steps = 0;
  for (auto _ : state) {
    bar->setValue(bar->minimum());
    list->viewport()->repaint();
    rssBeforeKb = statusKb("VmRSS");
    resetPeakRss();
    steps = 0;
    for (;;) {
      list->viewport()->repaint();
      ++steps;
      if (bar->value() >= bar->maximum()) {
        break;
      }
      bar->setValue(bar->value() + list->viewport()->height());
    }
    growthKb = statusKb("VmHWM") - rssBeforeKb;
  }
  const QModelIndex last = list->indexAt(QPoint(10, list->viewport()->height() - 10));
  state.counters["rows"] = list->model()->rowCount();
  state.counters["pages_painted"] = steps;
  state.counters["last_row_shown"] = last.row();
  state.counters["rss_before_MB"] = static_cast<double>(rssBeforeKb) / 1024.0;
  state.counters["peak_growth_MB"] = static_cast<double>(growthKb) / 1024.0;
}

// Each at 100,000 records; the screens also with none, for their fixed cost.
BENCHMARK(BM_DecodeStoredListFloor)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Arg(kRecords);
BENCHMARK(BM_SummaryFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Arg(kRecords)
    ->Arg(0);
BENCHMARK(BM_HistoryFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Arg(kRecords)
    ->Arg(0);
BENCHMARK(BM_ChartsFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10)
    ->Arg(kRecords)
    ->Arg(0);
BENCHMARK(BM_HistoryScrollMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(kRecords);

}  // namespace

int main(int argc, char** argv) {
  const morv::testing::PrivateProfile profile;
  if (!profile.isValid()) {
    return 2;
  }
  setenv("MORV_NO_ANIMATIONS", "1", 1);
  morv::testing::preferTheOffscreenPlatform();
  QApplication app(argc, argv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

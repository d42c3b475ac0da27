#include "pages/charts_page.h"

#include "pages/score_items.h"
#include "preferences/preferences.h"
#include "services/record_store.h"

#include "coro_test.h"
#include "testing/records.h"
#include "toolkit/material_app.h"
#include "toolkit/navigator.h"
#include "toolkit/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QLabel>
#include <QTest>
#include <QValueAxis>

#include <memory>
#include <vector>

namespace {

using morv::ChartsPage;
using morv::CheckinRecord;
using morv::DateTime;
using morv::RecordStore;
using morv::ScoreMap;
using morv::testing::allScores;
using morv::testing::runTask;
using morv::testing::waitUntil;
namespace toolkit = morv::toolkit;

std::vector<double> tenTimes(double value) {
  return std::vector<double>(10, value);
}

TEST(ChartsPageBottomLabel, CutsTheValueTowardsZeroAndNamesOnlyTheTenItems) {
  struct Case {
    double value;
    const char* text;  // empty: no label
  } cases[] = {
      {0.0, "接客"},  {0.7, "接客"}, {-0.5, "接客"}, {4.0, "速さ"}, {9.0, "安全"},
      {9.99, "安全"}, {-1.0, ""},    {10.0, ""},     {10.5, ""},    {-123.0, ""},
  };
  for (const Case& c : cases) {
    const morv::ChartAxisLabel label = ChartsPage::bottomLabel(c.value);
    const QString expected = QString::fromUtf8(c.text);
    EXPECT_EQ(label.text, expected) << c.value;
    EXPECT_EQ(label.isEmpty(), expected.isEmpty()) << c.value;
    EXPECT_EQ(label.pixelSize, expected.isEmpty() ? 0 : 10) << c.value;
  }
}

class ChartsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("MORV_NO_ANIMATIONS", "1");
    runTask(RecordStore::clear());
  }

  ChartsPage* open() {
    std::vector<toolkit::Route> routes = {
        {QStringLiteral("/home"),
         [] { return std::make_unique<toolkit::Page>(QStringLiteral("Home")); }},
        {QStringLiteral("/charts"), [] { return std::make_unique<ChartsPage>(); }},
    };
    app_ = std::make_unique<toolkit::MaterialApp>(QStringLiteral("Test"),
                                                  toolkit::ColorScheme::fromSeed(0xFF4B4FA8),
                                                  std::move(routes), QStringLiteral("/home"));
    app_->resize(640, 480);
    app_->show();
    return qobject_cast<ChartsPage*>(app_->navigator()->pushNamed(QStringLiteral("/charts")));
  }

  static QChart* chartOf(ChartsPage* page) {
    auto* view = page->findChild<QChartView*>();
    return view != nullptr ? view->chart() : nullptr;
  }

  static std::vector<double> bars(ChartsPage* page) {
    std::vector<double> heights;
    auto* series = qobject_cast<QBarSeries*>(chartOf(page)->series().value(0));
    if (series == nullptr || series->barSets().size() != 1) {
      return heights;
    }
    const QBarSet* set = series->barSets().first();
    for (int i = 0; i < set->count(); ++i) {
      heights.push_back(set->at(i));
    }
    return heights;
  }

  static QValueAxis* valueAxis(ChartsPage* page) {
    return qobject_cast<QValueAxis*>(chartOf(page)->axes(Qt::Vertical).value(0));
  }

  // A load that changes nothing can't be waited for; it runs on the first pass of the loop.
  static void letTheLoadRun() { QTest::qWait(50); }

  std::unique_ptr<toolkit::MaterialApp> app_;
};

TEST_F(ChartsPageTest, BarsAreTheItemAveragesOverAllRecordsInLabelTableOrder) {
  const QStringList keys = morv::shortScoreLabels().keys();
  ScoreMap
      reversed;  // stored in the opposite order, with the scores 10, 9, ... 1 by table position
  for (qsizetype i = keys.size() - 1; i >= 0; --i) {
    reversed.set(keys[i], static_cast<double>(10 - i) / 2.0);
  }
  ScoreMap withoutSpeed;
  for (const QString& key : keys) {
    if (key != QStringLiteral("speed")) {
      withoutSpeed.set(key, 4);
    }
  }
  ScoreMap withExtraKey = allScores(2);
  withExtraKey.set(QStringLiteral("bonus"), 5);
  std::vector<double> speedHalved = tenTimes(4);
  speedHalved[4] = 2;
  struct Case {
    const char* name;
    std::vector<ScoreMap> records;
    std::vector<double> expected;
  } cases[] = {
      {"one record of all 3", {allScores(3)}, tenTimes(3)},
      {"all 5 and all 1", {allScores(5), allScores(1)}, tenTimes(3)},
      {"a record without speed counts in the divisor", {allScores(4), withoutSpeed}, speedHalved},
      {"keys stored in another order",
       {reversed},
       {5.0, 4.5, 4.0, 3.5, 3.0, 2.5, 2.0, 1.5, 1.0, 0.5}},
      {"a key outside the ten is left out", {withExtraKey}, tenTimes(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(RecordStore::clear());
    int minute = 0;
    for (const ScoreMap& scores : c.records) {
      runTask(
          RecordStore::add(CheckinRecord(DateTime::local(2025, 3, 7, 9, minute++), scores, {})));
    }
    ChartsPage* page = open();
    EXPECT_TRUE(waitUntil([&] { return bars(page) == c.expected; }));
    EXPECT_EQ(bars(page), c.expected);
    EXPECT_EQ(valueAxis(page)->min(), 0.0);
    EXPECT_EQ(valueAxis(page)->max(), 5.0);
  }
}

// No records draw ten empty bars. A list that can't be read is not "no records": the screen says
// why, with the error's text, in place of the chart.
TEST_F(ChartsPageTest, NoRecordsDrawTenEmptyBarsAndAListThatCannotBeReadSaysWhy) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const char* error;   // nullptr: the read works
  } cases[] = {{nullptr, nullptr},
               {"not json", "record list is not JSON"},
               {"[{\"scores\":{}}]", "record 0 in the list"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "nothing stored");
    runTask(RecordStore::clear());
    if (c.stored != nullptr) {
      morv::Preferences* preferences = runTask(morv::Preferences::instance());
      runTask(preferences->setString(QString::fromLatin1(RecordStore::kRecordsKey),
                                     QString::fromUtf8(c.stored)));
    }
    ChartsPage* page = open();
    letTheLoadRun();
    EXPECT_EQ(bars(page), tenTimes(0));
    EXPECT_EQ(valueAxis(page)->min(), 0.0);
    EXPECT_EQ(valueAxis(page)->max(), 5.0);
    EXPECT_FALSE(app_->snackBars()->isShowing());
    auto* notice = page->findChild<QLabel*>(QStringLiteral("readFailure"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->isVisible(), c.error != nullptr);
    EXPECT_EQ(page->findChild<QChartView*>()->isVisible(), c.error == nullptr);
    if (c.error != nullptr) {
      EXPECT_TRUE(notice->text().startsWith(QStringLiteral("記録を読み込めませんでした: ") +
                                            QString::fromUtf8(c.error)))
          << notice->text().toStdString();
    }
  }
}

TEST_F(ChartsPageTest, ChartHasTheShortLabelsBelowAndAFixedAxisWithoutBorder) {
  ChartsPage* page = open();
  letTheLoadRun();
  QChart* chart = chartOf(page);
  ASSERT_NE(chart, nullptr);
  auto* items = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  ASSERT_NE(items, nullptr);
  QStringList shortLabels;
  for (const auto& entry : morv::shortScoreLabels().entries()) {
    shortLabels << entry.second;
  }
  EXPECT_EQ(items->categories(), shortLabels);
  EXPECT_EQ(items->categories().first(), QStringLiteral("接客"));
  EXPECT_EQ(items->categories().last(), QStringLiteral("安全"));
  EXPECT_EQ(items->labelsFont().pixelSize(), 10);
  EXPECT_EQ(chart->axes(Qt::Horizontal).size(), 1) << "no labels on top";
  EXPECT_EQ(chart->axes(Qt::Vertical).size(), 1) << "no labels on the right";
  EXPECT_EQ(chart->axes(Qt::Vertical).first()->alignment(), Qt::AlignLeft);
  EXPECT_EQ(chart->axes(Qt::Horizontal).first()->alignment(), Qt::AlignBottom);
  for (QAbstractAxis* axis : chart->axes()) {
    EXPECT_TRUE(axis->isGridLineVisible());
    EXPECT_TRUE(axis->labelsVisible());
    EXPECT_FALSE(axis->isLineVisible()) << "no border along the plot";
  }
  EXPECT_EQ(chart->backgroundPen().style(), Qt::NoPen);

  // The label strips keep their sizes whatever the size of the screen.
  for (const QSize size : {QSize(640, 480), QSize(900, 700)}) {
    app_->resize(size);
    EXPECT_TRUE(waitUntil([&] {
      return chart->size().toSize() == chart->scene()->views().first()->viewport()->size();
    }));
    const QRectF plot = chart->plotArea();
    const QRectF whole = chart->rect();
    EXPECT_DOUBLE_EQ(plot.left() - whole.left(),
                     ChartsPage::kChartPadding + ChartsPage::kLeftLabelsWidth);
    EXPECT_DOUBLE_EQ(whole.bottom() - plot.bottom(),
                     ChartsPage::kChartPadding + ChartsPage::kBottomLabelsHeight);
  }

  EXPECT_TRUE(chart->animationOptions().testFlag(QChart::SeriesAnimations));
  EXPECT_EQ(chart->animationDuration(), 150);
  EXPECT_EQ(chart->animationEasingCurve().type(), QEasingCurve::Linear);
}

}  // namespace

/*
 * Drives SummaryPage through a real app, navigator and record store. Each test clears the stored
 * records, writes its own, pushes /summary over a plain home page and waits for the asynchronous
 * read to replace the spinner. The helpers find widgets by the object names the page sets, and
 * read each row's item key from its itemKey property. The cases cover the averaging arithmetic,
 * the empty state, unreadable stored data, the spinner phase and the back button.
 */
#include "pages/summary_page.h"

#include "pages/score_items.h"
#include "preferences/preferences.h"
#include "services/record_store.h"

#include "coro_test.h"
#include "testing/records.h"
#include "toolkit/material_app.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_spinner.h"
#include "toolkit/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::RecordStore;
using morv::ScoreMap;
using morv::SummaryPage;
using morv::testing::allScores;
using morv::testing::runTask;
using morv::testing::waitUntil;
namespace toolkit = morv::toolkit;

// Copies every pair except key, so the result lacks that item entirely rather than holding 0 for
// it.
ScoreMap without(ScoreMap scores, const QString& key) {
  ScoreMap kept;
  for (const auto& [k, v] : scores) {
    if (k != key) {
      kept.set(k, v);
    }
  }
  return kept;
}

void store(const std::vector<ScoreMap>& scoresOfRecords) {
  // Each record gets the next minute, so their creation times differ.
  int minute = 0;
  for (const ScoreMap& scores : scoresOfRecords) {
    runTask(RecordStore::add(CheckinRecord(DateTime::local(2025, 3, 7, 18, minute++), scores, {})));
  }
}

struct Row {
  QString key;
  QString title;
  QString value;
};

class SummaryPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("MORV_NO_ANIMATIONS", "1");
    // Each test starts from an empty store; tests that need records store them after this.
    runTask(RecordStore::clear());
  }

  // Starts on a plain home page and opens the summary over it.
  SummaryPage* open() {
    // The routes are factories. The home route is the starting one, so the summary is pushed above
    // it to depth 2.
    std::vector<toolkit::Route> routes = {
        {QStringLiteral("/home"),
         [] { return std::make_unique<toolkit::Page>(QStringLiteral("Home")); }},
        {QStringLiteral("/summary"), [] { return std::make_unique<SummaryPage>(); }},
    };
    // Assigning app_ destroys any app left by an earlier call, so each looping case gets a fresh
    // tree of widgets.
    app_ = std::make_unique<toolkit::MaterialApp>(QStringLiteral("Test"),
                                                  toolkit::ColorScheme::fromSeed(0xFF4B4FA8),
                                                  std::move(routes), QStringLiteral("/home"));
    app_->resize(480, 800);
    app_->show();
    // The read is deferred by a zero-delay timer, so on return the page still shows only the
    // spinner.
    return qobject_cast<SummaryPage*>(app_->navigator()->pushNamed(QStringLiteral("/summary")));
  }

  // Waits until the read has been shown: the average bar appears with it.
  static QString waitForBar(SummaryPage* page) {
    // On a timeout the expectation fails, and an empty string is returned instead of dereferencing
    // null.
    EXPECT_TRUE(waitUntil([&] { return valueOf(page, "summaryAverageValue") != nullptr; }));
    QLabel* value = valueOf(page, "summaryAverageValue");
    return value != nullptr ? value->text() : QString();
  }

  static QLabel* valueOf(QWidget* parent, const char* name) {
    return parent->findChild<QLabel*>(QString::fromLatin1(name));
  }

  static std::vector<Row> rows(SummaryPage* page) {
    std::vector<Row> found;
    for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("summaryRow"))) {
      found.push_back({row->property("itemKey").toString(), valueOf(row, "summaryRowTitle")->text(),
                       valueOf(row, "summaryRowValue")->text()});
    }
    return found;
  }

  std::unique_ptr<toolkit::MaterialApp> app_;
};

TEST_F(SummaryPageTest, AveragesEveryItemOverAllRecordsInTableOrder) {
  // Adds a key outside the ten, which itemAverages must ignore.
  ScoreMap withExtraKey = allScores(3);
  withExtraKey.set(QStringLiteral("bonus"), 5);
  const QStringList keys = morv::scoreLabels().keys();
  struct Case {
    const char* name;
    std::vector<ScoreMap> records;
    // Expected value of every row except "speed", the value of "speed", and the bar.
    QString others;
    QString speed;
    QString overall;
  } cases[] = {
      {"one record of all 3", {allScores(3)}, "3.0", "3.0", "3.0"},
      {"a record without speed counts in the divisor",
       {allScores(4), without(allScores(4), QStringLiteral("speed"))},
       "4.0",
       "2.0",
       "3.8"},
      {"overall is the mean of item averages, not of record averages",
       {allScores(4), ScoreMap{{QStringLiteral("speed"), 2}}},
       "2.0",
       "3.0",
       "2.1"},
      {"a key outside the ten is ignored", {withExtraKey}, "3.0", "3.0", "3.0"},
  };
  // In case two, speed is (4 + 0) / 2 = 2.0 and every other item 4.0, so overall is (36 + 2) / 10
  // = 3.8. In case three, the other items are (4 + 0) / 2 = 2.0 and speed is (4 + 2) / 2 = 3.0, so
  // overall is (18 + 3) / 10 = 2.1. The mean of the two records' own means would be 3.0 instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears again so each case sees only its own records.
    runTask(RecordStore::clear());
    store(c.records);
    SummaryPage* page = open();
    EXPECT_EQ(waitForBar(page), c.overall);
    const std::vector<Row> shown = rows(page);
    ASSERT_EQ(shown.size(), 10u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const QString& key = keys[static_cast<qsizetype>(i)];
      EXPECT_EQ(shown[i].key, key);
      EXPECT_EQ(shown[i].title, morv::scoreLabels().at(key));
      EXPECT_EQ(shown[i].value, key == QStringLiteral("speed") ? c.speed : c.others)
          << key.toStdString();
    }
    // Nine dividers, one between each pair of neighbouring rows among the ten.
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("summaryDivider")).size(), 9);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("summaryEmpty")), nullptr);
  }
}

TEST_F(SummaryPageTest, ShowsTheEmptyStateForNoRecords) {
  SummaryPage* page = open();
  // With no records the bar still appears, at 0.0.
  EXPECT_EQ(waitForBar(page), QStringLiteral("0.0"));
  QLabel* empty = page->findChild<QLabel*>(QStringLiteral("summaryEmpty"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), QStringLiteral("まだセルフチェックの記録がありません。"));
  EXPECT_TRUE(rows(page).empty());
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("readFailure")), nullptr);
  EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("summaryBack")), nullptr);
  // The empty state is shown in the page itself, not as a snack bar.
  EXPECT_FALSE(app_->snackBars()->isShowing());
}

// A list that can't be read is not "no records": the screen says why, and shows no average.
TEST_F(SummaryPageTest, AListThatCannotBeReadIsSaidSoWithTheErrorsText) {
  struct Case {
    const char* name;
    const char* stored;
    const char* error;
  } cases[] = {{"not JSON", "[{\"createdAt\":", "record list is not JSON"},
               {"not a list", "{\"createdAt\":\"2025-03-07T18:05:00.000\"}",
                "record list must be an array"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    morv::Preferences* preferences = runTask(morv::Preferences::instance());
    // Writes the raw stored value under the records key directly, bypassing RecordStore, so the
    // malformed data reaches the read.
    runTask(preferences->setString(QString::fromLatin1(RecordStore::kRecordsKey),
                                   QString::fromUtf8(c.stored)));
    SummaryPage* page = open();
    // ASSERT rather than EXPECT, because the lines below dereference the notice.
    ASSERT_TRUE(waitUntil([&] { return valueOf(page, "readFailure") != nullptr; }));
    QLabel* notice = valueOf(page, "readFailure");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("記録を読み込めませんでした: ") +
                                          QString::fromUtf8(c.error)))
        << notice->text().toStdString();
    EXPECT_EQ(valueOf(page, "summaryEmpty"), nullptr);
    // No bar: an unreadable list must not look like an average of 0.0.
    EXPECT_EQ(valueOf(page, "summaryAverageValue"), nullptr);
    EXPECT_TRUE(rows(page).empty());
    EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("summaryBack")), nullptr);
    // The read must leave the malformed stored value in place.
    EXPECT_EQ(preferences->getString(QString::fromLatin1(RecordStore::kRecordsKey)),
              QString::fromUtf8(c.stored))
        << "nothing is removed";
  }
}

TEST_F(SummaryPageTest, ShowsOnlyASpinnerUntilTheReadHasFinished) {
  store({allScores(2)});
  SummaryPage* page = open();
  // Checked right after open, before the deferred read can run.
  auto* spinner = page->findChild<toolkit::ProgressSpinner*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(valueOf(page, "summaryAverageValue"), nullptr);
  EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("summaryBack")), nullptr);

  EXPECT_EQ(waitForBar(page), QStringLiteral("2.0"));
  // The spinner is gone once the body has been replaced.
  EXPECT_EQ(page->findChild<toolkit::ProgressSpinner*>(), nullptr);
}

TEST_F(SummaryPageTest, BackButtonShowsTheScreenThatOpenedTheSummary) {
  SummaryPage* page = open();
  waitForBar(page);
  auto* back = page->findChild<QPushButton*>(QStringLiteral("summaryBack"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->text(), QStringLiteral("戻る"));
  EXPECT_TRUE(back->isEnabled());
  // Clicking back pops the summary, leaving only the home route.
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(app_->navigator()->depth(), 1);
  EXPECT_EQ(app_->navigator()->currentRouteName(), QStringLiteral("/home"));
}

}  // namespace

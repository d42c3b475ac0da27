#include "pages/history_page.h"

#include "pages/history_list.h"
#include "pages/score_items.h"
#include "preferences/preferences.h"
#include "services/record_store.h"

#include "coro_test.h"
#include "testing/dialogs.h"
#include "testing/records.h"
#include "toolkit/app_bar.h"
#include "toolkit/icon_button.h"
#include "toolkit/material_app.h"
#include "toolkit/navigator.h"
#include "toolkit/refresh_indicator.h"
#include "toolkit/snack_bar_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <optional>
#include <vector>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::HistoryListModel;
using morv::HistoryPage;
using morv::RecordStore;
using morv::ScoreMap;
using morv::testing::allScores;
using morv::testing::runTask;
using morv::testing::shownDialog;
using morv::testing::waitUntil;
using morv::toolkit::RefreshIndicator;
namespace toolkit = morv::toolkit;

CheckinRecord record(int day, QStringList tags = {}, ScoreMap scores = allScores(3)) {
  return CheckinRecord(DateTime::local(2025, 3, day, 18, 5, 42), std::move(scores),
                       std::move(tags));
}

void storeText(const QString& text) {
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  runTask(preferences->setString(QString::fromLatin1(RecordStore::kRecordsKey), text));
}

std::optional<QString> storedText() {
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  return preferences->getString(QString::fromLatin1(RecordStore::kRecordsKey));
}

void dragDown(QWidget* target, int dy) {
  const QPoint from(target->width() / 2, 30);
  auto send = [&](QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 10; ++i) {
    send(QEvent::MouseMove, from + QPoint(0, dy * i / 10), Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
}

void wheelUp(QWidget* target) {
  const QPointF pos(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

class HistoryPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("MORV_NO_ANIMATIONS", "1");
    runTask(RecordStore::clear());
  }

  void TearDown() override {
    if (QDialog* dialog = shownDialog()) {
      dialog->reject();
    }
  }

  // Opens the history over a plain home page and waits for its first read.
  HistoryPage* open(int expectedRows) {
    std::vector<toolkit::Route> routes = {
        {QStringLiteral("/home"),
         [] { return std::make_unique<toolkit::Page>(QStringLiteral("Home")); }},
        {QStringLiteral("/history"), [] { return std::make_unique<HistoryPage>(); }},
    };
    app_ = std::make_unique<toolkit::MaterialApp>(QStringLiteral("Test"),
                                                  toolkit::ColorScheme::fromSeed(0xFF4B4FA8),
                                                  std::move(routes), QStringLiteral("/home"));
    app_->resize(480, 800);
    app_->show();
    auto* page =
        qobject_cast<HistoryPage*>(app_->navigator()->pushNamed(QStringLiteral("/history")));
    list_ = page->findChild<QListView*>();
    refresh_ = page->findChild<RefreshIndicator*>();
    EXPECT_TRUE(waitUntil([&] { return rows() == expectedRows; }));
    QTest::qWait(20);  // a first read that fails leaves nothing to wait for
    return page;
  }

  int rows() const { return list_->model()->rowCount(); }
  QString text(int row, int role) const {
    return list_->model()->index(row, 0).data(role).toString();
  }

  // Pulls the list down past its top with the mouse and waits until the refresh has ended.
  void pullToRefresh() {
    QSignalSpy finished(refresh_, &RefreshIndicator::refreshFinished);
    dragDown(list_->viewport(), 220);
    EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  }

  QDialog* pressDeleteAll(HistoryPage* page) {
    toolkit::AppBar* bar = page->appBar();
    EXPECT_EQ(bar->actionWidgets().size(), 1);
    auto* action = qobject_cast<toolkit::IconButton*>(bar->actionWidgets().value(0));
    EXPECT_NE(action, nullptr);
    EXPECT_EQ(action->toolTip(), QStringLiteral("全削除"));
    EXPECT_EQ(action->materialIcon(), toolkit::Icon::DeleteSweep);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([] { return shownDialog() != nullptr; }));
    return shownDialog();
  }

  std::unique_ptr<toolkit::MaterialApp> app_;
  QListView* list_ = nullptr;
  RefreshIndicator* refresh_ = nullptr;
};

TEST_F(HistoryPageTest, EntriesShowTimeTagsAndAverageNewestFirst) {
  ScoreMap mixed = allScores(4);
  for (const char* key : {"hygiene", "speed", "stock", "safety"}) {
    mixed.set(QString::fromLatin1(key), 3);
  }
  struct Case {
    CheckinRecord stored;
    const char* title;
    const char* subtitle;  // nullptr: no subtitle line
    const char* trailing;
  } cases[] = {
      // Listed as shown, newest first; the times are deliberately not in order.
      {record(7), "2025/03/07 18:05", nullptr, "3.0"},
      {record(9, {QStringLiteral("レジ")}, ScoreMap{}), "2025/03/09 18:05", "レジ", "0.0"},
      {record(8, {QStringLiteral("フロア"), QStringLiteral("レジ"), QStringLiteral("ピーク")},
              mixed),
       "2025/03/08 18:05", "フロア / レジ / ピーク", "3.6"},
      {CheckinRecord(DateTime::local(2026, 1, 5, 0, 0, 59), allScores(5), {}), "2026/01/05 00:00",
       nullptr, "5.0"},
  };
  for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) {
    runTask(RecordStore::add(it->stored));
  }
  open(4);
  const int shortRow = list_->visualRect(list_->model()->index(0, 0)).height();
  const int tallRow = list_->visualRect(list_->model()->index(1, 0)).height();
  EXPECT_LT(shortRow, tallRow) << "a row without tags has no subtitle line";
  for (int row = 0; row < 4; ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.title);
    EXPECT_EQ(text(row, Qt::DisplayRole), QString::fromUtf8(c.title));
    EXPECT_EQ(text(row, HistoryListModel::SubtitleRole), QString::fromUtf8(c.subtitle));
    EXPECT_EQ(list_->model()->index(row, 0).data(HistoryListModel::HasSubtitleRole).toBool(),
              c.subtitle != nullptr);
    EXPECT_EQ(text(row, HistoryListModel::TrailingRole), QString::fromUtf8(c.trailing));
    EXPECT_EQ(list_->visualRect(list_->model()->index(row, 0)).height(),
              c.subtitle != nullptr ? tallRow : shortRow);
  }
}

TEST_F(HistoryPageTest, ALongHistoryBuildsNoWidgetPerRecord) {
  std::vector<CheckinRecord> many;
  for (int i = 0; i < 2000; ++i) {
    many.push_back(record(1 + i % 28, {QStringLiteral("フロア")}));
  }
  storeText(CheckinRecord::encodeList(many));
  HistoryPage* page = open(2000);
  const qsizetype widgets = page->findChildren<QWidget*>().size();
  EXPECT_LT(widgets, 40);
  list_->scrollToBottom();
  QTest::qWait(20);
  EXPECT_EQ(page->findChildren<QWidget*>().size(), widgets);
}

TEST_F(HistoryPageTest, DeleteAllClearsTheStoreOnlyWhenConfirmed) {
  enum class Answer { Cancel, Dismiss, Delete };
  struct Case {
    const char* name;
    int stored;
    Answer answer;
    bool cleared;
  } cases[] = {
      {"キャンセル keeps everything", 2, Answer::Cancel, false},
      {"closing without an answer keeps everything", 2, Answer::Dismiss, false},
      {"削除 clears the store and the list", 2, Answer::Delete, true},
      {"削除 with nothing stored", 0, Answer::Delete, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(RecordStore::clear());
    for (int i = 0; i < c.stored; ++i) {
      runTask(RecordStore::add(record(10 + i)));
    }
    const std::optional<QString> before = storedText();
    HistoryPage* page = open(c.stored);
    QDialog* dialog = pressDeleteAll(page);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("morvDialogTitle"))->text(),
              QStringLiteral("履歴を全削除しますか？"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("morvDialogContent"))->text(),
              QStringLiteral("この操作は取り消せません。"));
    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("キャンセル"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("削除"));
    switch (c.answer) {
      case Answer::Cancel:
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        break;
      case Answer::Dismiss:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
      case Answer::Delete:
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        break;
    }
    EXPECT_TRUE(waitUntil([] { return shownDialog() == nullptr; }));
    QTest::qWait(20);
    if (c.cleared) {
      EXPECT_FALSE(storedText().has_value()) << "the records key is removed";
      EXPECT_EQ(rows(), 0);
    } else {
      EXPECT_EQ(storedText(), before);
      EXPECT_EQ(rows(), c.stored);
    }
    EXPECT_FALSE(app_->snackBars()->isShowing());
  }
}

TEST_F(HistoryPageTest, PullingDownOrScrollingPastTheTopShowsRecordsAddedSince) {
  runTask(RecordStore::add(record(1)));
  open(1);
  runTask(RecordStore::add(record(2)));
  EXPECT_EQ(rows(), 1) << "the list doesn't follow the store by itself";
  pullToRefresh();
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(text(0, Qt::DisplayRole), QStringLiteral("2025/03/02 18:05"));

  runTask(RecordStore::add(record(3)));
  QSignalSpy finished(refresh_, &RefreshIndicator::refreshFinished);
  wheelUp(list_->viewport());
  wheelUp(list_->viewport());
  EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(rows(), 3);
}

// A list that can't be read keeps what is shown and says why above it, with the error's text,
// instead of passing for an empty history; nothing is removed, and a read that works again
// takes the notice away.
TEST_F(HistoryPageTest, AListThatCannotBeReadKeepsWhatIsShownAndSaysWhy) {
  struct Case {
    const char* name;
    int shownBefore;
  } cases[] = {{"opened on a broken list", 0}, {"broken after the first read", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(RecordStore::clear());
    for (int i = 0; i < c.shownBefore; ++i) {
      runTask(RecordStore::add(record(10 + i)));
    }
    if (c.shownBefore == 0) {
      storeText(QStringLiteral("[{\"createdAt\": 5}]"));
    }
    HistoryPage* page = open(c.shownBefore);
    auto* notice = page->findChild<QLabel*>(QStringLiteral("readFailure"));
    ASSERT_NE(notice, nullptr);
    if (c.shownBefore == 0) {
      EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));
      EXPECT_TRUE(notice->text().startsWith(QStringLiteral("記録を読み込めませんでした: record 0")))
          << notice->text().toStdString();
    } else {
      EXPECT_FALSE(notice->isVisible());
    }
    storeText(QStringLiteral("not json at all"));
    pullToRefresh();
    EXPECT_EQ(rows(), c.shownBefore);
    EXPECT_FALSE(refresh_->isRefreshing());
    EXPECT_FALSE(app_->snackBars()->isShowing());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(
        QStringLiteral("記録を読み込めませんでした: record list is not JSON")))
        << notice->text().toStdString();
    EXPECT_EQ(storedText(), QStringLiteral("not json at all")) << "nothing is removed";

    storeText(CheckinRecord::encodeList({record(20)}));
    pullToRefresh();
    EXPECT_EQ(rows(), 1);
    EXPECT_FALSE(notice->isVisible());
  }
}

TEST(HistoryListModel, KeepsTheRowsItIsGivenAndTellsViewsWhenTheyAreReplaced) {
  HistoryListModel model;
  EXPECT_EQ(model.rowCount(), 0);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  {
    std::vector<CheckinRecord> given{record(7), record(9, {QStringLiteral("レジ")})};
    model.setRecords(given);
    given.clear();  // the model's rows are its own
  }
  EXPECT_EQ(resets.count(), 1);
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("2025/03/07 18:05"));
  EXPECT_EQ(model.index(1, 0).data(HistoryListModel::SubtitleRole).toString(),
            QStringLiteral("レジ"));
  EXPECT_EQ(model.records().size(), 2u);

  model.setRecords({});
  EXPECT_EQ(resets.count(), 2);
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace

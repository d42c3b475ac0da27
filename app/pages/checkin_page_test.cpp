#include "pages/checkin_page.h"

#include "file_limits.h"
#include "pages/score_items.h"
#include "services/record_store.h"
#include "testing/app_fixture.h"
#include "testing/dialogs.h"
#include "toolkit/app_bar.h"
#include "toolkit/busy_layer.h"
#include "toolkit/button.h"
#include "toolkit/discrete_slider.h"
#include "toolkit/filter_chip.h"
#include "toolkit/icon_button.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <QtTest>

namespace {

using morv::testing::AppFixture;
using morv::testing::runTask;
using morv::testing::waitUntil;
using morv::toolkit::FilterChip;

// One notch of the mouse wheel at `global`, delivered as the window system delivers it: to the
// widget under the pointer first, then to each parent in turn while the event is ignored. Returns
// the widget that took it, or nullptr.
QWidget* wheelAt(QWidget* window, QPoint global, int notches) {
  QWidget* target = window->childAt(window->mapFromGlobal(global));
  for (QWidget* w = target; w != nullptr; w = w->parentWidget()) {
    QWheelEvent event(w->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    if (QApplication::sendEvent(w, &event) && event.isAccepted()) {
      return w;
    }
    if (w->isWindow() || w->testAttribute(Qt::WA_NoMousePropagation)) {
      break;
    }
  }
  return nullptr;
}

class CheckinPageTest : public AppFixture {
 protected:
  // Opens the self-check screen from home; `storeId` empty leaves the machine without a store.
  morv::CheckinPage* open(const QString& storeId = {}) {
    morv::Preferences* preferences = runTask(morv::Preferences::instance());
    runTask(preferences->setString(QStringLiteral("store_id"), storeId));
    runTask(preferences->setString(QStringLiteral("user_name"), QStringLiteral("佐藤")));
    startApp();
    navigator().pushNamed(QStringLiteral("/checkin"));
    return currentPage<morv::CheckinPage>();
  }

  // Holds every cloud request without answering, until `answer` is called.
  void holdCloudRequests() {
    engine->pluginMessenger().setMessageHandler(
        "morv/cloud_firestore", [this](const QByteArray&, morv::channels::Responder respond) {
          held = std::move(respond);
        });
  }
  void failHeldRequest(const std::string& text) {
    ASSERT_TRUE(held);
    held(morv::channels::codec::encodeError("unavailable", text));
    held = {};
  }

  static QStringList chipOrder(morv::CheckinPage* page) {
    QStringList labels;
    for (auto* chip : page->findChildren<FilterChip*>()) {
      labels << chip->text();
    }
    return labels;
  }
  static FilterChip* chip(morv::CheckinPage* page, const QString& tag) {
    return byName<FilterChip>(page, tag);
  }
  static morv::toolkit::Button* button(morv::CheckinPage* page, const QString& label) {
    return byName<morv::toolkit::Button>(page, label);
  }
  static std::vector<morv::CheckinRecord> stored() { return runTask(morv::RecordStore::all()); }

  morv::channels::Responder held;
};

TEST_F(CheckinPageTest, NewFormShowsTenItemsAtThreeAndNoTag) {
  morv::CheckinPage* page = open();
  ASSERT_NE(page, nullptr);
  QStringList order;
  for (auto* slider : page->findChildren<morv::toolkit::DiscreteSlider*>()) {
    order << slider->objectName();
    EXPECT_EQ(slider->value(), 3.0);
    EXPECT_EQ(slider->valueText(), QStringLiteral("3"));
  }
  EXPECT_EQ(order, morv::scoreLabels().keys());
  EXPECT_EQ(chipOrder(page), morv::tagOptions());
  for (auto* c : page->findChildren<FilterChip*>()) {
    EXPECT_FALSE(c->isSelected());
  }
}

TEST_F(CheckinPageTest, TagsAreSavedInTheOrderOfSelection) {
  morv::CheckinPage* page = open();
  QTest::mouseClick(chip(page, "応援"), Qt::LeftButton);
  QTest::mouseClick(chip(page, "フロア"), Qt::LeftButton);
  QTest::mouseClick(chip(page, "応援"), Qt::LeftButton);
  QTest::mouseClick(chip(page, "応援"), Qt::LeftButton);
  auto* slider = page->findChild<morv::toolkit::DiscreteSlider*>(QStringLiteral("speed"));
  slider->slider()->setFocus();
  QTest::keyClick(slider->slider(), Qt::Key_End);  // to 5
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.2）"));
  auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].tags(), (QStringList{"フロア", "応援"}));
  EXPECT_EQ(records[0].scores().value("speed"), 5.0);
  EXPECT_EQ(records[0].scores().keys(), morv::scoreLabels().keys());
  // The form keeps what was saved.
  EXPECT_TRUE(chip(page, "フロア")->isSelected());
  EXPECT_EQ(slider->value(), 5.0);
}

TEST_F(CheckinPageTest, ResetPutsEveryScoreBackAtThreeAndStartsANewTagOrder) {
  morv::CheckinPage* page = open();
  QTest::mouseClick(chip(page, "レジ"), Qt::LeftButton);
  auto* slider = page->findChild<morv::toolkit::DiscreteSlider*>(QStringLiteral("attitude"));
  slider->slider()->setFocus();
  QTest::keyClick(slider->slider(), Qt::Key_Home);
  EXPECT_EQ(slider->valueText(), QStringLiteral("1"));
  QTest::mouseClick(button(page, "リセット（全部 3）"), Qt::LeftButton);
  EXPECT_EQ(slider->value(), 3.0);
  EXPECT_FALSE(chip(page, "レジ")->isSelected());
  QTest::mouseClick(chip(page, "ピーク"), Qt::LeftButton);
  QTest::mouseClick(chip(page, "レジ"), Qt::LeftButton);
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(stored().at(0).tags(), (QStringList{"ピーク", "レジ"}));
}

// Scrolling the form with the pointer over the sliders moves the page and no score; a slider
// takes the wheel only while it has the keyboard focus.
TEST_F(CheckinPageTest, WheelOverTheSlidersScrollsThePageAndOnlyAFocusedSliderTakesIt) {
  morv::CheckinPage* page = open();
  QWidget* window = page->window();
  QScrollBar* scroll = page->findChild<QScrollArea*>()->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0) << "the form must be longer than the window";
  auto* first = page->findChild<morv::toolkit::DiscreteSlider*>(QStringLiteral("attitude"));
  const QPoint pointer = first->slider()->mapToGlobal(first->slider()->rect().center());

  int overASlider = 0;
  for (int notch = 0; notch < 30; ++notch) {
    const QWidget* under = window->childAt(window->mapFromGlobal(pointer));
    overASlider += qobject_cast<const QSlider*>(under) != nullptr ? 1 : 0;
    QWidget* taker = wheelAt(window, pointer, -1);
    EXPECT_EQ(qobject_cast<QSlider*>(taker), nullptr) << "notch " << notch;
  }
  EXPECT_GE(overASlider, 3) << "the pointer passed over sliders while the page scrolled";
  EXPECT_GT(scroll->value(), 0);
  for (auto* slider : page->findChildren<morv::toolkit::DiscreteSlider*>()) {
    EXPECT_EQ(slider->value(), 3.0) << slider->objectName().toStdString();
  }

  // With the keyboard focus the slider under the pointer takes the wheel, and the page stays.
  scroll->setValue(0);
  first->slider()->setFocus();
  ASSERT_TRUE(first->slider()->hasFocus());
  EXPECT_EQ(wheelAt(window, pointer, 1), first->slider());
  EXPECT_EQ(first->value(), 4.0);
  EXPECT_EQ(scroll->value(), 0);

  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.1）"));
}

TEST_F(CheckinPageTest, TagHelpDialogShowsTheHelpAndCloses) {
  morv::CheckinPage* page = open();
  auto* help = byName<morv::toolkit::IconButton>(page->appBar(), "タグの説明");
  QTest::mouseClick(help, Qt::LeftButton);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = morv::testing::shownDialog();
    return dialog != nullptr;
  }));
  bool shown = false;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    shown = shown || label->text() == morv::tagHelpText();
  }
  EXPECT_TRUE(shown);
  QTest::mouseClick(byName<QPushButton>(dialog, "閉じる"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([] { return morv::testing::shownDialog() == nullptr; }));
}

TEST_F(CheckinPageTest, WhileSavingTheFormTakesNoInputButTheAppBarDoes) {
  morv::CheckinPage* page = open(QStringLiteral("store-1"));
  holdCloudRequests();
  QTest::mouseClick(chip(page, "レジ"), Qt::LeftButton);
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(held); }));
  auto* busy = page->findChild<morv::toolkit::BusyLayer*>();
  ASSERT_TRUE(busy->isBusy());

  QTest::mouseClick(chip(page, "レジ"), Qt::LeftButton);
  QTest::mouseClick(button(page, "リセット（全部 3）"), Qt::LeftButton);
  auto* save = button(page, "保存（ローカル + クラウド）");
  save->setFocus();
  QTest::keyClick(save, Qt::Key_Space);
  QTest::keyClick(save, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(chip(page, "レジ")->isSelected()) << "clicks under the busy layer do nothing";
  EXPECT_EQ(stored().size(), 1u) << "a second save from the keyboard would drop a record";

  // The app bar stays usable: the summary opens on top, and the save's message still shows.
  QTest::mouseClick(byName<morv::toolkit::Button>(page->appBar(), "サマリー"), Qt::LeftButton);
  EXPECT_EQ(navigator().currentRouteName(), QStringLiteral("/summary"));
  failHeldRequest("failed to connect to all addresses");
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_TRUE(snackText().startsWith(QStringLiteral("保存に失敗しました: ")));
  EXPECT_TRUE(snackText().contains(QStringLiteral("failed to connect to all addresses")));
  EXPECT_FALSE(busy->isBusy());
  EXPECT_EQ(stored().size(), 1u) << "the local record stays";
}

TEST_F(CheckinPageTest, CloudFailureKeepsTheRecordAndASecondPressStoresAnother) {
  morv::CheckinPage* page = open(QStringLiteral("store-1"));
  holdCloudRequests();
  for (int press = 1; press <= 2; ++press) {
    QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(held); }));
    failHeldRequest("refused");
    ASSERT_TRUE(waitUntil([&] { return snackText().startsWith("保存に失敗しました: "); }));
    page->findChild<morv::toolkit::BusyLayer*>()->isBusy();
    ASSERT_TRUE(waitUntil([&] { return !page->findChild<morv::toolkit::BusyLayer*>()->isBusy(); }));
    EXPECT_EQ(stored().size(), static_cast<size_t>(press));
  }
}

TEST_F(CheckinPageTest, LeavingDuringASaveShowsNothingLaterAndKeepsTheRecord) {
  QPointer<morv::CheckinPage> page = open(QStringLiteral("store-1"));
  holdCloudRequests();
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return static_cast<bool>(held); }));
  navigator().pop();
  ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
  failHeldRequest("late");
  QTest::qWait(50);
  EXPECT_TRUE(snackText().isEmpty());
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(CheckinPageTest, WithoutAStoreTheRecordStaysLocalAndNothingIsSent) {
  morv::CheckinPage* page = open();  // the empty store id counts as no store
  bool sent = false;
  engine->pluginMessenger().setMessageHandler(
      "morv/cloud_firestore", [&sent](const QByteArray&, morv::channels::Responder respond) {
        sent = true;
        respond(morv::channels::codec::encodeError("internal", "unexpected"));
      });
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.0）"));
  EXPECT_FALSE(sent);
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(CheckinPageTest, SessionWithoutAUserNameUploadsANullName) {
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  runTask(preferences->setString(QStringLiteral("store_id"), QStringLiteral("store-9")));
  startApp();
  navigator().pushNamed(QStringLiteral("/checkin"));
  auto* page = currentPage<morv::CheckinPage>();
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_EQ(snackText(), QStringLiteral("保存しました（平均 3.0）"));
  auto uploaded = cloudDocuments("stores/store-9/checkins", "userName",
                                 morv::cloud::Value(morv::cloud::Null{}), 5);
  ASSERT_EQ(uploaded.size(), 1u);
  EXPECT_EQ(uploaded[0].fields.back().first, "userName");
}

TEST_F(CheckinPageTest, FullDiskFailsTheSaveWithItsReasonAndKeepsTheStoredList) {
  morv::CheckinPage* page = open();
  const auto save = [&] {
    app().snackBars()->hide();
    QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
    return waitUntil([&] { return !snackText().isEmpty(); });
  };
  ASSERT_TRUE(save());
  ASSERT_EQ(stored().size(), 1u);
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  QFile file(preferences->filePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  {
    // Room for the file as it is, not for one more record.
    const morv::testing::ScopedFileSizeLimit full(static_cast<rlim_t>(before.size()));
    ASSERT_TRUE(save());
  }
  EXPECT_TRUE(snackText().startsWith(QStringLiteral("保存に失敗しました: ")))
      << snackText().toStdString();
  EXPECT_TRUE(snackText().contains(QStringLiteral("File too large"))) << snackText().toStdString();
  EXPECT_FALSE(page->findChild<morv::toolkit::BusyLayer*>()->isBusy());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before) << "the stored list must stay byte for byte";
  file.close();
  morv::Preferences::resetForTesting();
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(CheckinPageTest, CorruptStoredListFailsTheSaveWithTheReadError) {
  morv::CheckinPage* page = open();
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  runTask(preferences->setString(QStringLiteral("morv_records_v1"), QStringLiteral("{not json")));
  QTest::mouseClick(button(page, "保存（ローカル + クラウド）"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
  EXPECT_TRUE(snackText().startsWith(QStringLiteral("保存に失敗しました: ")));
  EXPECT_EQ(preferences->getString(QStringLiteral("morv_records_v1")), QStringLiteral("{not json"));
}

}  // namespace

#include "pages/report_page.h"

#include "pages/report_pdf.h"
#include "pages/score_items.h"
#include "printing_plugin.h"
#include "printing_protocol.h"
#include "services/record_store.h"
#include "testing/app_fixture.h"
#include "toolkit/app_bar.h"
#include "toolkit/asset_bundle.h"
#include "toolkit/button.h"
#include "toolkit/progress_spinner.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPointer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using morv::channels::Json;
using morv::channels::MethodChannel;
using morv::testing::AppFixture;
using morv::testing::runTask;
using morv::testing::waitUntil;
using morv::toolkit::Button;

const QString kWeekly = QStringLiteral("週報（プレビュー/印刷）");
const QString kMonthly = QStringLiteral("月報（プレビュー/印刷）");

class ReportPageTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    MorvPrintingPluginRegisterWithRegistrar(engine->registrar(MORV_PRINTING_PLUGIN_NAME));
    printed = dir.filePath(QStringLiteral("printed.pdf"));
    setenv("MORV_PRINT_TO_FILE", printed.toLocal8Bit().constData(), 1);
    morv::toolkit::AssetBundle::setRoot(dir.filePath(QStringLiteral("assets")));
    installFont();
    runTask(morv::RecordStore::clear());
  }
  void TearDown() override {
    unsetenv("MORV_PRINT_TO_FILE");
    morv::toolkit::AssetBundle::setRoot(QString());
    AppFixture::TearDown();
  }

  void installFont() {
    const QString font =
        dir.filePath(QStringLiteral("assets/") + QString::fromLatin1(morv::kReportFontAsset));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(font).path()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_CJK_TRUETYPE_FONT), font));
  }

  static void store(int count) {
    for (int i = 0; i < count; ++i) {
      morv::ScoreMap scores;
      for (const QString& key : morv::pdfScoreLabels().keys()) {
        scores.set(key, 4.0);
      }
      runTask(morv::RecordStore::add(morv::CheckinRecord(
          morv::DateTime::local(2025, 11, 2, 8, i), std::move(scores), {QStringLiteral("レジ")})));
    }
  }

  morv::ReportPage* open() {
    startApp();
    navigator().pushNamed(QStringLiteral("/report"));
    return currentPage<morv::ReportPage>();
  }

  static QString count(morv::ReportPage* page) {
    return page->findChild<QLabel*>(QStringLiteral("recordCount"))->text();
  }

  // The file that the printing plug-in wrote, once it is there.
  std::optional<QByteArray> printedBytes() const {
    QFile file(printed);
    if (!file.open(QIODevice::ReadOnly)) {
      return std::nullopt;
    }
    return file.readAll();
  }

  QTemporaryDir dir;
  QString printed;
};

// Keeps every thread of Qt's global pool busy until released, so that work handed to the pool
// waits deterministically: what the UI thread does meanwhile can't be the report's doing.
class BusyPool {
 public:
  BusyPool() {
    QThreadPool* pool = QThreadPool::globalInstance();
    threads_ = pool->maxThreadCount();
    for (int i = 0; i < threads_; ++i) {
      pool->start([this] {
        ++running_;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return free_; });
      });
    }
    while (running_ < threads_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~BusyPool() { release(); }

  void release() {
    {
      const std::lock_guard lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }

 private:
  int threads_ = 0;
  std::atomic<int> running_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool free_ = false;
};

QString textOfFirstPage(QByteArray bytes) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  return document.pageCount() > 0 ? document.getAllText(0).text() : QString();
}

TEST_F(ReportPageTest, ShowsItsTitleButtonsAndCountZeroWithoutRecords) {
  morv::ReportPage* page = open();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("PDFレポート"));
  EXPECT_TRUE(page->appBar()->actionWidgets().isEmpty());
  Button* weekly = byName<Button>(page, kWeekly);
  Button* monthly = byName<Button>(page, kMonthly);
  ASSERT_NE(weekly, nullptr);
  ASSERT_NE(monthly, nullptr);
  EXPECT_EQ(weekly->variant(), morv::toolkit::ButtonVariant::Filled);
  EXPECT_EQ(weekly->materialIcon(), morv::toolkit::Icon::PictureAsPdf);
  EXPECT_EQ(monthly->materialIcon(), morv::toolkit::Icon::Print);
  EXPECT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：0 件"); }))
      << count(page).toStdString();
}

// A list that can't be read is not "0 件": the screen says why, with the error's text, in place of
// the count, and removes nothing.
TEST_F(ReportPageTest, AListThatCannotBeReadIsSaidSoInPlaceOfTheCount) {
  morv::Preferences* preferences = runTask(morv::Preferences::instance());
  runTask(preferences->setString(QString::fromLatin1(morv::RecordStore::kRecordsKey),
                                 QStringLiteral("{not json")));
  morv::ReportPage* page = open();
  auto* notice = page->findChild<QLabel*>(QStringLiteral("readFailure"));
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
  EXPECT_TRUE(notice->text().startsWith(
      QStringLiteral("記録を読み込めませんでした: record list is not JSON")))
      << notice->text().toStdString();
  EXPECT_FALSE(page->findChild<QLabel*>(QStringLiteral("recordCount"))->isVisible());
  EXPECT_EQ(preferences->getString(QString::fromLatin1(morv::RecordStore::kRecordsKey)),
            QStringLiteral("{not json"));
}

TEST_F(ReportPageTest, CountIsWhatWasReadAtOpeningAndStaysAfterAReport) {
  store(12);
  morv::ReportPage* page = open();
  ASSERT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：12 件"); }))
      << count(page).toStdString();
  store(1);
  QTest::mouseClick(byName<Button>(page, kMonthly), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return printedBytes().has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(count(page), QStringLiteral("保存件数：12 件"));
  // The report is of the records the screen holds: 12 rows of history, not 13.
  EXPECT_EQ(textOfFirstPage(*printedBytes()).count(QStringLiteral("レジ")) -
                textOfFirstPage(*printedBytes()).count(QStringLiteral("レジ対応")),
            12);
}

TEST_F(ReportPageTest, EachButtonHandsItsReportToThePrintingPlugin) {
  store(2);
  morv::ReportPage* page = open();
  ASSERT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：2 件"); }));
  const struct {
    QString button;
    QString word;
  } cases[] = {{kWeekly, QStringLiteral("週報")}, {kMonthly, QStringLiteral("月報")}};
  for (const auto& c : cases) {
    QFile::remove(printed);
    QTest::mouseClick(byName<Button>(page, c.button), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return printedBytes().has_value(); })) << c.word.toStdString();
    const QByteArray bytes = *printedBytes();
    EXPECT_TRUE(bytes.startsWith("%PDF-")) << c.word.toStdString();
    const QString text = textOfFirstPage(bytes);
    EXPECT_TRUE(text.contains(c.word)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4.00"))) << text.toStdString();
  }
}

TEST_F(ReportPageTest, RequestIsDocumentOnA4AndTheLayoutIgnoresThePageFormat) {
  // A stand-in plug-in that asks for the layout twice, for A4 and for Letter with other margins.
  MethodChannel plugin(engine->pluginMessenger(), morv::printing::kChannel);
  std::optional<Json> request;
  std::vector<std::string> layouts;
  plugin.setMethodHandler([&](std::string, Json args) -> QCoro::Task<Json> {
    request = args;
    const std::vector<morv::printing::PageFormat> formats = {
        morv::printing::PageFormat::a4(), {612.0, 792.0, 10.0, 20.0, 30.0, 40.0}};
    for (const morv::printing::PageFormat& format : formats) {
      // Built before the wait: GCC mishandles string literals inside a co_await expression.
      const Json call = {{"job", args["job"]}, {"format", morv::printing::encodeFormat(format)}};
      Json laidOut = co_await plugin.invoke(morv::printing::kOnLayout, call);
      layouts.push_back(laidOut["bytes"].get<std::string>());
    }
    co_return true;
  });
  morv::ReportPage* page = open();
  QTest::mouseClick(byName<Button>(page, kWeekly), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return layouts.size() == 2; }));
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ((*request)["name"], "Document");
  EXPECT_EQ(morv::printing::decodeFormat((*request)["format"]), morv::printing::PageFormat::a4());
  EXPECT_NEAR((*request)["format"]["marginLeft"].get<double>(), 56.69, 0.01);
  EXPECT_EQ((*request)["dynamicLayout"], true);
  EXPECT_EQ((*request)["usePrinterSettings"], false);
  EXPECT_EQ((*request)["outputType"], "generic");
  EXPECT_EQ((*request)["forceCustomPaper"], false);
  EXPECT_EQ(layouts[0], layouts[1]);
  EXPECT_TRUE(QByteArray::fromBase64(QByteArray::fromStdString(layouts[0])).startsWith("%PDF-"));
}

TEST_F(ReportPageTest, MissingFontHandsNothingToThePluginAndKeepsTheScreenUsable) {
  store(1);
  QFile::remove(
      dir.filePath(QStringLiteral("assets/") + QString::fromLatin1(morv::kReportFontAsset)));
  bool asked = false;
  MethodChannel(engine->pluginMessenger(), morv::printing::kChannel)
      .setMethodHandler([&](std::string, Json) -> QCoro::Task<Json> {
        asked = true;
        co_return true;
      });
  morv::ReportPage* page = open();
  ASSERT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：1 件"); }));
  Button* weekly = byName<Button>(page, kWeekly);
  QTest::mouseClick(weekly, Qt::LeftButton);
  EXPECT_FALSE(waitUntil([&] { return asked; }, 300));
  EXPECT_TRUE(weekly->isEnabled());
  EXPECT_EQ(count(page), QStringLiteral("保存件数：1 件"));
}

TEST_F(ReportPageTest, TheWindowPaintsAndAnswersInputWhileAReportIsBuilt) {
  store(3);
  morv::ReportPage* page = open();
  ASSERT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：3 件"); }));
  auto* spinner =
      page->findChild<morv::toolkit::ProgressSpinner*>(QStringLiteral("reportBuilding"));
  ASSERT_NE(spinner, nullptr);
  EXPECT_FALSE(spinner->isVisible());
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(1);

  BusyPool pool;
  Button* weekly = byName<Button>(page, kWeekly);
  Button* monthly = byName<Button>(page, kMonthly);
  weekly->setFocus();
  QTest::mouseClick(weekly, Qt::LeftButton);
  // The build waits for the pool: the UI thread runs its timers, paints the spinner and takes
  // keys meanwhile.
  EXPECT_TRUE(spinner->isVisible());
  EXPECT_TRUE(waitUntil([&] { return ticks >= 20 && spinner->isSpinning(); }));
  QTest::keyClick(weekly, Qt::Key_Tab);
  EXPECT_TRUE(monthly->hasFocus());
  EXPECT_FALSE(printedBytes().has_value());
  EXPECT_TRUE(spinner->isVisible());

  pool.release();
  ASSERT_TRUE(waitUntil([&] { return printedBytes().has_value(); }));
  EXPECT_TRUE(textOfFirstPage(*printedBytes()).contains(QStringLiteral("週報")));
  EXPECT_TRUE(waitUntil([&] { return !spinner->isVisible(); }));
}

TEST_F(ReportPageTest, LeavingTheScreenMidBuildStillHandsTheReportOver) {
  store(2);
  QPointer<morv::ReportPage> page = open();
  ASSERT_TRUE(waitUntil([&] { return count(page) == QStringLiteral("保存件数：2 件"); }));
  BusyPool pool;
  QTest::mouseClick(byName<Button>(page, kMonthly), Qt::LeftButton);
  navigator().pop();
  ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
  EXPECT_FALSE(printedBytes().has_value());
  pool.release();
  ASSERT_TRUE(waitUntil([&] { return printedBytes().has_value(); }));
  // Built from the records that the screen held when it went.
  const QString text = textOfFirstPage(*printedBytes());
  EXPECT_TRUE(text.contains(QStringLiteral("月報"))) << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("4.00")), 10 + 2) << text.toStdString();
}

TEST_F(ReportPageTest, LeavingTheScreenStillHandsTheReportOver) {
  morv::ReportPage* page = open();
  QTest::mouseClick(byName<Button>(page, kWeekly), Qt::LeftButton);
  navigator().pop();
  ASSERT_TRUE(waitUntil([&] { return printedBytes().has_value(); }));
  EXPECT_TRUE(printedBytes()->startsWith("%PDF-"));
}

}  // namespace

#include "pages/report_pdf.h"

#include "coro_test.h"
#include "pages/score_items.h"
#include "testing/records.h"
#include "toolkit/asset_bundle.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>

#include <variant>

namespace {

using morv::CheckinRecord;
using morv::DateTime;
using morv::ScoreMap;
using morv::testing::allScores;
using morv::testing::runTask;
namespace pdf = morv::pdf;

const DateTime kMadeAt = DateTime::local(2025, 11, 17, 9, 5, 30);

CheckinRecord record(int minute, ScoreMap scores, QStringList tags = {}) {
  return CheckinRecord(DateTime::local(2025, 11, 1, 10, minute), std::move(scores),
                       std::move(tags));
}

const pdf::Table& tableAt(const std::vector<pdf::Element>& content, std::size_t index) {
  return std::get<pdf::Table>(content.at(index));
}

std::vector<QStringList> rowsOf(const pdf::Table& table) {
  return table.rows;
}

TEST(ReportContent, NoRecordsStillGiveAllEightElementsWithHeaderOnlyTables) {
  const auto content = morv::reportContent({}, false, kMadeAt);
  ASSERT_EQ(content.size(), 8u);
  EXPECT_EQ(std::get<pdf::Heading>(content[0]).text, QStringLiteral("Morvane コンビニ  週報"));
  const auto& created = std::get<pdf::Text>(content[1]);
  EXPECT_EQ(created.text, QStringLiteral("作成日時：2025/11/17 09:05"));
  EXPECT_FALSE(created.size.has_value());  // the theme's 12 pt
  EXPECT_EQ(std::get<pdf::Gap>(content[2]).height, 12.0);
  EXPECT_EQ(std::get<pdf::Text>(content[3]).text, QStringLiteral("平均スコア"));
  EXPECT_EQ(std::get<pdf::Text>(content[3]).size, 16.0);
  EXPECT_EQ(tableAt(content, 4).header,
            QStringList({QStringLiteral("項目"), QStringLiteral("平均")}));
  EXPECT_TRUE(tableAt(content, 4).rows.empty());
  EXPECT_EQ(std::get<pdf::Gap>(content[5]).height, 16.0);
  EXPECT_EQ(std::get<pdf::Text>(content[6]).text, QStringLiteral("履歴（最新 30 件）"));
  EXPECT_EQ(std::get<pdf::Text>(content[6]).size, 16.0);
  EXPECT_EQ(tableAt(content, 7).header,
            QStringList({QStringLiteral("日時"), QStringLiteral("平均"), QStringLiteral("タグ")}));
  EXPECT_TRUE(tableAt(content, 7).rows.empty());
}

TEST(ReportContent, HeadingHasTwoAsciiBlanksBeforeTheTitleWordAndNothingAfter) {
  for (bool monthly : {false, true}) {
    const QString heading =
        std::get<pdf::Heading>(morv::reportContent({}, monthly, kMadeAt)[0]).text;
    const QString word = monthly ? QStringLiteral("月報") : QStringLiteral("週報");
    EXPECT_EQ(heading, QStringLiteral("Morvane コンビニ") + QStringLiteral("\x20\x20") + word)
        << heading.toStdString();
    EXPECT_EQ(heading.count(QLatin1Char(' ')), 3) << heading.toStdString();
  }
}

TEST(ReportContent, OneRecordAllThreeGivesTenRowsOfThreeInLabelOrder) {
  const auto content = morv::reportContent({record(0, allScores(3.0))}, false, kMadeAt);
  const pdf::Table& averages = tableAt(content, 4);
  ASSERT_EQ(averages.rows.size(), 10u);
  const auto& labels = morv::pdfScoreLabels().entries();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(averages.rows[i], QStringList({labels[i].second, QStringLiteral("3.00")})) << i;
  }
  EXPECT_EQ(averages.rows[6][0], QStringLiteral("品出し・在庫"));
  EXPECT_EQ(rowsOf(tableAt(content, 7)),
            std::vector<QStringList>(
                {{QStringLiteral("2025/11/01 10:00"), QStringLiteral("3.00"), QString()}}));
}

TEST(ReportContent, ThirtyOneRecordsListTheThirtyNewestWhileAveragesTakeThemAll) {
  std::vector<CheckinRecord> records;
  for (int i = 0; i < 31; ++i) {
    // Newest first; only the oldest scores 5.
    records.push_back(record(59 - i, allScores(i == 30 ? 5.0 : 1.0)));
  }
  const auto content = morv::reportContent(records, true, kMadeAt);
  for (const QStringList& row : tableAt(content, 4).rows) {
    EXPECT_EQ(row[1], QStringLiteral("1.13")) << row[0].toStdString();  // 35 / 31
  }
  const pdf::Table& history = tableAt(content, 7);
  ASSERT_EQ(history.rows.size(), 30u);
  EXPECT_EQ(history.rows.front()[0], QStringLiteral("2025/11/01 10:59"));
  EXPECT_EQ(history.rows.back()[0], QStringLiteral("2025/11/01 10:30"));
  for (const QStringList& row : history.rows) {
    EXPECT_EQ(row[1], QStringLiteral("1.00"));
  }
}

TEST(ReportContent, WeeklyAndMonthlyDifferOnlyInTheTitleWord) {
  const std::vector<CheckinRecord> records = {record(2, allScores(4.0), {QStringLiteral("フロア")}),
                                              record(1, allScores(2.5))};
  const auto weekly = morv::reportContent(records, false, kMadeAt);
  const auto monthly = morv::reportContent(records, true, kMadeAt);
  ASSERT_EQ(weekly.size(), monthly.size());
  const QString weeklyHeading = std::get<pdf::Heading>(weekly[0]).text;
  const QString monthlyHeading = std::get<pdf::Heading>(monthly[0]).text;
  EXPECT_EQ(weeklyHeading.chopped(2), monthlyHeading.chopped(2));
  EXPECT_EQ(weeklyHeading.right(2), QStringLiteral("週報"));
  EXPECT_EQ(monthlyHeading.right(2), QStringLiteral("月報"));
  for (std::size_t i = 1; i < weekly.size(); ++i) {
    ASSERT_EQ(weekly[i].index(), monthly[i].index()) << i;
  }
  EXPECT_EQ(std::get<pdf::Text>(weekly[1]).text, std::get<pdf::Text>(monthly[1]).text);
  for (std::size_t table : {4u, 7u}) {
    EXPECT_EQ(tableAt(weekly, table).header, tableAt(monthly, table).header);
    EXPECT_EQ(tableAt(weekly, table).rows, tableAt(monthly, table).rows);
  }
}

TEST(ReportContent, KeysFollowTheNewestRecordAndEveryRecordCountsInTheDivisor) {
  const std::vector<CheckinRecord> records = {
      record(3, ScoreMap{{QStringLiteral("speed"), 4.0}, {QStringLiteral("bonus"), 3.0}},
             {QStringLiteral("フロア"), QStringLiteral("レジ")}),
      record(2, ScoreMap{{QStringLiteral("speed"), 2.5}, {QStringLiteral("extra"), 5.0}}),
      record(1, ScoreMap{}),
  };
  const auto content = morv::reportContent(records, false, kMadeAt);
  // speed (4 + 2.5) / 3; bonus 3 / 3; "extra", unknown to the newest record, has no row.
  EXPECT_EQ(rowsOf(tableAt(content, 4)),
            std::vector<QStringList>({{QStringLiteral("スピード"), QStringLiteral("2.17")},
                                      {QStringLiteral("bonus"), QStringLiteral("1.00")}}));
  const pdf::Table& history = tableAt(content, 7);
  ASSERT_EQ(history.rows.size(), 3u);
  EXPECT_EQ(history.rows[0],
            QStringList({QStringLiteral("2025/11/01 10:03"), QStringLiteral("3.50"),
                         QStringLiteral("フロア / レジ")}));
  EXPECT_EQ(history.rows[1][1], QStringLiteral("3.75"));
  EXPECT_EQ(history.rows[2][1], QStringLiteral("0.00"));
  EXPECT_EQ(history.rows[2][2], QString());
}

class ReportPdfTest : public ::testing::Test {
 protected:
  void SetUp() override { morv::toolkit::AssetBundle::setRoot(assets.path()); }
  void TearDown() override { morv::toolkit::AssetBundle::setRoot(QString()); }

  void installFont() {
    ASSERT_TRUE(QDir(assets.path()).mkpath(QStringLiteral("assets/fonts")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORV_CJK_TRUETYPE_FONT),
                            assets.filePath(QString::fromLatin1(morv::kReportFontAsset))));
  }

  QTemporaryDir assets;
};

TEST_F(ReportPdfTest, ReportIsOneA4PageWithTheTextsInTheReportFont) {
  installFont();
  const QByteArray bytes = runTask(morv::buildReportPdf({record(0, allScores(3.0))}, true));
  ASSERT_TRUE(bytes.startsWith("%PDF-"));
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  ASSERT_EQ(document.pageCount(), 1);
  EXPECT_NEAR(document.pagePointSize(0).width(), 595.28, 1.0);
  const QString text = document.getAllText(0).text();
  for (const QString& expected :
       {QStringLiteral("月報"), QStringLiteral("作成日時："), QStringLiteral("平均スコア"),
        QStringLiteral("品出し・在庫"), QStringLiteral("履歴（最新 30 件）"),
        QStringLiteral("2025/11/01 10:00")}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
  }
  EXPECT_EQ(text.count(QStringLiteral("3.00")), 11) << text.toStdString();
}

TEST_F(ReportPdfTest, MissingFontAssetFailsTheBuildWithTheAssetError) {
  try {
    runTask(morv::buildReportPdf({}, false));
    FAIL() << "built without a font";
  } catch (const morv::toolkit::AssetError& error) {
    EXPECT_TRUE(
        QString::fromUtf8(error.what()).contains(QString::fromLatin1(morv::kReportFontAsset)))
        << error.what();
  }
}

}  // namespace

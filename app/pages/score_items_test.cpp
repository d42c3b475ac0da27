/*
 * Pins the shared constants: the key order of all three tables, which labels differ between them,
 * how lookup fails, the character used in middle dots, and the shape of the tag list and of the
 * tag help text.
 */
#include "score_items.h"

#include <gtest/gtest.h>

namespace {

// The expected display order; reordering the keys in any table fails the first test.
const QStringList kItemKeys = {"attitude", "cleaning", "hygiene", "communication", "speed",
                               "accuracy", "stock",    "cashier", "prep",          "safety"};

TEST(ScoreItems, EveryLabelTableEnumeratesTheTenKeysInDisplayOrder) {
  for (const morv::LabelTable* table :
       {&morv::scoreLabels(), &morv::shortScoreLabels(), &morv::pdfScoreLabels()}) {
    EXPECT_EQ(table->keys(), kItemKeys);
  }
}

TEST(ScoreItems, TheThreeTablesAreSeparate) {
  EXPECT_EQ(morv::scoreLabels().at("stock"), QStringLiteral("在庫管理"));
  EXPECT_EQ(morv::shortScoreLabels().at("stock"), QStringLiteral("在庫"));
  EXPECT_EQ(morv::pdfScoreLabels().at("stock"), QStringLiteral("品出し・在庫"));
  int differing = 0;
  for (const QString& key : kItemKeys) {
    // Counts the keys whose PDF label differs from the long label; the other four keys share the
    // same label in both tables.
    differing += morv::pdfScoreLabels().at(key) != morv::scoreLabels().at(key) ? 1 : 0;
  }
  EXPECT_EQ(differing, 6);
  EXPECT_EQ(morv::pdfScoreLabels().find("unknown"), nullptr);
  EXPECT_THROW(morv::scoreLabels().at("unknown"), std::out_of_range);
}

TEST(ScoreItems, MiddleDotsAreKatakanaMiddleDots) {
  // 0x30FB is the character the test name calls the katakana middle dot; a look-alike character in
  // a label fails here.
  EXPECT_TRUE(morv::scoreLabels().at("cleaning").contains(QChar(0x30FB)));
  EXPECT_TRUE(morv::pdfScoreLabels().at("stock").contains(QChar(0x30FB)));
}

TEST(ScoreItems, TagHelpTextHasFiveLinesAndNoTrailingLineFeed) {
  const QString& text = morv::tagHelpText();
  EXPECT_EQ(text.count(QLatin1Char('\n')), 4);
  EXPECT_TRUE(text.endsWith(QStringLiteral("日")));
  EXPECT_EQ(text.size(), 95);
  // Splitting on line feeds yields the five lines, and each must open with that same middle dot.
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    EXPECT_TRUE(line.startsWith(QChar(0x30FB))) << line.toStdString();
  }
  EXPECT_TRUE(text.contains(QChar(0xFF0F)));
  EXPECT_TRUE(text.contains(QChar(0xFF1A)));
}

TEST(ScoreItems, TenTagsInChipOrder) {
  ASSERT_EQ(morv::tagOptions().size(), 10);
  EXPECT_EQ(morv::tagOptions().front(), QStringLiteral("フロア"));
  EXPECT_EQ(morv::tagOptions().back(), QStringLiteral("清掃強化"));
}

}  // namespace

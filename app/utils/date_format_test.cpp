#include "utils/date_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

using morv::DateTime;
using morv::dfDateTime;

TEST(DateFormatTest, ShowsDateAndTimeToTheMinute) {
  struct Case {
    DateTime value;
    const char* shown;
  };
  const Case cases[] = {
      {DateTime::local(2025, 11, 17, 9, 5, 3), "2025/11/17 09:05"},
      {DateTime::local(2026, 1, 1, 0, 0), "2026/01/01 00:00"},
      {DateTime::local(2025, 12, 31, 23, 59), "2025/12/31 23:59"},
      {DateTime::local(2026, 1, 5, 7, 3), "2026/01/05 07:03"},
      {DateTime::local(999, 2, 3, 12, 30), "0999/02/03 12:30"},
      {DateTime::local(12345, 6, 7, 8, 9), "12345/06/07 08:09"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dfDateTime().format(c.value).toStdString(), c.shown)
        << c.value.toIso8601String().toStdString();
  }
}

TEST(DateFormatTest, SecondsAndFractionsAreNotShown) {
  EXPECT_EQ(dfDateTime().format(DateTime::local(2025, 11, 17, 9, 5, 0)),
            dfDateTime().format(DateTime::local(2025, 11, 17, 9, 5, 59, 999999)));
}

TEST(DateFormatTest, FieldsAreShownInTheirOwnMarkingWithoutZoneConversion) {
  // In a zone far from UTC, so that any conversion would show.
  const char* old = std::getenv("TZ");
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  const QString utc = dfDateTime().format(DateTime::utc(2025, 11, 17, 23, 30));
  const QString local = dfDateTime().format(DateTime::local(2025, 11, 17, 23, 30));
  if (old != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(utc, QStringLiteral("2025/11/17 23:30"));
  EXPECT_EQ(local, QStringLiteral("2025/11/17 23:30"));
}

TEST(DateFormatTest, EveryUseSharesOneJapaneseFormatter) {
  const morv::DateFormatter& first = dfDateTime();
  EXPECT_EQ(&first, &dfDateTime());
  EXPECT_EQ(first.pattern(), QStringLiteral("yyyy/MM/dd HH:mm"));
  EXPECT_EQ(first.locale().language(), QLocale::Japanese);
}

TEST(DateFormatTest, UnknownLocaleIsRefused) {
  EXPECT_THROW(morv::DateFormatter(QStringLiteral("yyyy"), QStringLiteral("zz-not-a-locale")),
               std::invalid_argument);
}

}  // namespace

/*
 * Checks DateTime parsing, writing, field validation and epoch conversion with GoogleTest, running
 * local-time cases under fixed zones so that results don't depend on the machine. Parse cases pair
 * each accepted text with its written form, while rejections, round trips and instant conversions
 * each have their own table. ScopedTimeZone wraps the tests that depend on the system zone and
 * restores the earlier setting when it goes out of scope.
 */
#include "models/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using morv::DateTime;
using morv::DateTimeFormatError;

// Runs the rest of a test with the process in the time zone `zone`.
class ScopedTimeZone {
 public:
  // Remembers whether TZ was set at all, so the destructor can unset it instead of leaving a value
  // behind.
  explicit ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
    }
    setenv("TZ", zone, 1);
    // tzset makes the C library reread TZ; without it the change might not reach local-time
    // conversions in this process.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would restore the old zone a second time.
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(DateTimeTest, ParsesEveryAcceptedFormAndWritesItBack) {
  struct Case {
    const char* text;
    const char* written;
  };
  // Each text is parsed and written back. Zoned texts come back as UTC fields ending in "Z", so
  // "+09:00" moves the hour back by nine.
  const Case cases[] = {
      {"2025-11-17T09:05:03.120456", "2025-11-17T09:05:03.120456"},
      {"2025-11-17T09:05:03.120", "2025-11-17T09:05:03.120"},
      {"2025-11-17T09:05:03.120000", "2025-11-17T09:05:03.120"},
      {"2025-11-17T09:05:03.000001", "2025-11-17T09:05:03.000001"},
      {"2025-11-17T09:05:03Z", "2025-11-17T09:05:03.000Z"},
      {"2025-11-17 09:05", "2025-11-17T09:05:00.000"},
      {"2025-11-17T09", "2025-11-17T09:00:00.000"},
      {"2025-11-17", "2025-11-17T00:00:00.000"},
      {"20251117T090503", "2025-11-17T09:05:03.000"},
      {"20251117 0905", "2025-11-17T09:05:00.000"},
      {"2025-11-17T09:05:03,5", "2025-11-17T09:05:03.500"},
      {"2025-11-17T09:05:03.1234569999", "2025-11-17T09:05:03.123456"},
      {"2025-11-17T09:05:03.9999999", "2025-11-17T09:05:03.999999"},
      {"2025-11-17T09:05:03z", "2025-11-17T09:05:03.000Z"},
      {"2025-11-17T09:05:03 Z", "2025-11-17T09:05:03.000Z"},
      {"2025-11-17T09:05:03+09:00", "2025-11-17T00:05:03.000Z"},
      {"2025-11-17T09:05:03+0900", "2025-11-17T00:05:03.000Z"},
      {"2025-11-17T09:05:03 -01:30", "2025-11-17T10:35:03.000Z"},
      {"2025-11-17T00:30+01", "2025-11-16T23:30:00.000Z"},
      {"2025-12-31T23:30:00-01:00", "2026-01-01T00:30:00.000Z"},
      {"2024-02-29T12:00:00", "2024-02-29T12:00:00.000"},
      {"+002025-11-17T09:05:03", "2025-11-17T09:05:03.000"},
      {"0005-01-02T03:04:05", "0005-01-02T03:04:05.000"},
      {"0000-03-01T00:00:00Z", "0000-03-01T00:00:00.000Z"},
      {"-0044-03-15T12:00:00", "-0044-03-15T12:00:00.000"},
      {"-9999-01-01T00:00:00", "-9999-01-01T00:00:00.000"},
      {"10000-01-01", "+010000-01-01T00:00:00.000"},
      {"+123456-01-02T03:04:05.000006Z", "+123456-01-02T03:04:05.000006Z"},
      {"-012345-06-07T08:09:10", "-012345-06-07T08:09:10.000"},
  };
  for (const Case& c : cases) {
    try {
      const DateTime parsed = DateTime::parse(QString::fromLatin1(c.text));
      EXPECT_EQ(parsed.toIso8601String().toStdString(), c.written) << c.text;
      // The marking must agree with the written form: UTC exactly when the text ends in "Z".
      EXPECT_EQ(parsed.isUtc(), std::string(c.written).back() == 'Z') << c.text;
    } catch (const DateTimeFormatError& e) {
      // A throw for an accepted text fails only that case, and the loop goes on with the rest.
      ADD_FAILURE() << c.text << ": " << e.what();
    }
  }
}

TEST(DateTimeTest, RejectsTextsThatAreNotDateTimes) {
  // Syntax errors come first. The second group matches the syntax but fails fieldsAreValid or the
  // offset checks, and both kinds must raise DateTimeFormatError.
  const char* cases[] = {
      "",
      "yesterday",
      "2025-11-17T",
      "2025-11-17T9:05",
      "2025-1-17",
      "202-11-17",
      "1234567-01-01",
      "2025-11-17T09:05:03.",
      "2025-11-17T09:05:03Zx",
      "2025-11-17T09:05:03+9",
      "2025-11-17T09:05:03+09:",
      "2025-11-17t09:05:03",
      "2025-11-17T09:05:03  Z",
      "2025-11-17Z",
      " 2025-11-17",
      "2025-11-17 ",
      "２０２５-11-17",
      // Fields out of range.
      "2025-13-01",
      "2025-00-10",
      "2025-02-29",
      "2025-04-31",
      "2025-11-17T24:00",
      "2025-11-17T09:60",
      "2025-11-17T09:05:60",
      "2025-11-17T09:05+24:00",
      "+999999-01-01",
  };
  for (const char* text : cases) {
    // fromUtf8 is used so the full-width digits reach parse as non-ASCII characters.
    EXPECT_THROW(DateTime::parse(QString::fromUtf8(text)), DateTimeFormatError) << text;
  }
}

TEST(DateTimeTest, WritesYearsAndFractionsAsTheirFieldsSay) {
  struct Case {
    DateTime value;
    const char* written;
  };
  const Case cases[] = {
      {DateTime::local(2025, 11, 17, 9, 5, 3, 120456), "2025-11-17T09:05:03.120456"},
      {DateTime::local(2025, 11, 17, 9, 5, 3, 120000), "2025-11-17T09:05:03.120"},
      {DateTime::local(2025, 11, 17, 9, 5, 3), "2025-11-17T09:05:03.000"},
      {DateTime::utc(2025, 11, 17, 9, 5, 3, 7), "2025-11-17T09:05:03.000007Z"},
      {DateTime::local(9999, 12, 31, 23, 59, 59, 999999), "9999-12-31T23:59:59.999999"},
      {DateTime::local(10000, 1, 1), "+010000-01-01T00:00:00.000"},
      {DateTime::local(-1, 1, 1), "-0001-01-01T00:00:00.000"},
      {DateTime::local(-9999, 1, 1), "-9999-01-01T00:00:00.000"},
      {DateTime::utc(-10000, 1, 1), "-010000-01-01T00:00:00.000Z"},
      {DateTime::local(42, 7, 8), "0042-07-08T00:00:00.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.toIso8601String().toStdString(), c.written);
  }
}

TEST(DateTimeTest, TextRoundTripKeepsEveryMicrosecond) {
  // The extreme years sit close to the 100,000,000-day limit on either side, and the microseconds
  // cover both the three-digit and the six-digit fraction forms.
  const DateTime values[] = {
      DateTime::local(2025, 11, 17, 9, 5, 3, 120456),
      DateTime::utc(2025, 11, 17, 9, 5, 3, 999),
      DateTime::local(1, 1, 1, 0, 0, 0, 1),
      DateTime::utc(275000, 12, 31, 23, 59, 59),
      DateTime::local(-271000, 1, 1, 0, 0, 0, 999999),
  };
  for (const DateTime& value : values) {
    const QString text = value.toIso8601String();
    // Equality compares fields and marking, so this shows that no field is lost through the text.
    EXPECT_EQ(DateTime::parse(text), value) << text.toStdString();
  }
}

TEST(DateTimeTest, RefusesFieldsOutOfRange) {
  EXPECT_THROW(DateTime::local(2025, 2, 29), std::invalid_argument);
  EXPECT_THROW(DateTime::local(2025, 1, 1, 0, 0, 0, 1'000'000), std::invalid_argument);
  EXPECT_THROW(DateTime::utc(2025, 1, 1, -1), std::invalid_argument);
  // Year 300000 passes the year bound but lies past the 100,000,000-day limit.
  EXPECT_THROW(DateTime::utc(300'000, 1, 1), std::invalid_argument);
}

TEST(DateTimeTest, UtcInstantsAreCountedFromTheEpoch) {
  struct Case {
    DateTime value;
    std::int64_t micros;
  };
  // The -1 case checks floor rounding before the epoch; each value is converted in both
  // directions.
  const Case cases[] = {
      {DateTime::utc(1970, 1, 1), 0},
      {DateTime::utc(1969, 12, 31, 23, 59, 59, 999999), -1},
      {DateTime::utc(2025, 11, 17, 9, 5, 3, 120456), 1763370303120456},
      {DateTime::utc(1, 1, 1), -62135596800000000},
  };
  for (const Case& c : cases) {
    const std::string text = c.value.toIso8601String().toStdString();
    EXPECT_EQ(c.value.toMicrosecondsSinceEpoch(), c.micros) << text;
    EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(c.micros, true), c.value) << text;
  }
}

TEST(DateTimeTest, LocalTimesFollowTheSystemZone) {
  const ScopedTimeZone tokyo("Asia/Tokyo");
  const DateTime local = DateTime::local(2025, 11, 17, 9, 5, 3, 120456);
  // Tokyo is nine hours ahead, so the local instant is the UTC one minus nine hours.
  EXPECT_EQ(local.toMicrosecondsSinceEpoch(), 1763370303120456 - 9LL * 3600 * 1'000'000);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(local.toMicrosecondsSinceEpoch()), local);
  // An instant written with a zone keeps its UTC fields, whatever the system zone.
  EXPECT_EQ(DateTime::parse(u"2025-11-17T09:05:03+09:00"), DateTime::utc(2025, 11, 17, 0, 5, 3));
}

TEST(DateTimeTest, LocalTimeTakenAtAnInstantGivesThatInstantBack) {
  struct Case {
    const char* zone;
    std::int64_t instant;  // microseconds since the epoch
    const char* written;   // the local text, which carries no offset
  };
  // Each Berlin and New York pair is one hour apart but has the same local text; only the kept
  // offset tells the two apart.
  const Case cases[] = {
      {"Asia/Tokyo", 1763337903120456, "2025-11-17T09:05:03.120456"},
      // The hour that repeats when the clocks go back: the same local text twice, an hour apart.
      {"Europe/Berlin", 1761438600000000, "2025-10-26T02:30:00.000"},  // summer time
      {"Europe/Berlin", 1761442200000000, "2025-10-26T02:30:00.000"},  // winter time
      {"America/New_York", 1762061400000000, "2025-11-02T01:30:00.000"},
      {"America/New_York", 1762065000000000, "2025-11-02T01:30:00.000"},
  };
  for (const Case& c : cases) {
    const ScopedTimeZone zone(c.zone);
    const DateTime taken = DateTime::fromMicrosecondsSinceEpoch(c.instant);
    EXPECT_FALSE(taken.isUtc());
    EXPECT_EQ(taken.toIso8601String().toStdString(), c.written) << c.zone << " " << c.instant;
    // Shows that the kept offset, not the system zone's reading of the fields, gives the instant
    // back.
    EXPECT_EQ(taken.toMicrosecondsSinceEpoch(), c.instant) << c.zone << " " << c.written;
    // Parsing drops the offset, yet equality holds because operator== ignores it.
    EXPECT_EQ(DateTime::parse(taken.toIso8601String()), taken) << "the text form is unchanged";
  }
}

TEST(DateTimeTest, NowIsTheLocalClock) {
  const ScopedTimeZone tokyo("Asia/Tokyo");
  // Clock readings taken before and after bracket now(), since it has no fixed value to compare
  // against.
  const auto before = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const DateTime now = DateTime::now();
  const auto after = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  EXPECT_FALSE(now.isUtc());
  EXPECT_GE(now.toMicrosecondsSinceEpoch(), before);
  EXPECT_LE(now.toMicrosecondsSinceEpoch(), after);
  const DateTime utcNow =
      DateTime::fromMicrosecondsSinceEpoch(now.toMicrosecondsSinceEpoch(), true);
  // Adding 24 before the modulo keeps the difference non-negative when the UTC and local dates
  // differ.
  EXPECT_EQ((now.hour() - utcNow.hour() + 24) % 24, 9) << "local fields must be Tokyo time";
}

}  // namespace

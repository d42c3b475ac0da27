// A calendar date and time to the microsecond, marked as the machine's local time or as UTC, and
// its extended ISO-8601 text form ("2025-11-17T09:05:03.120456", "...Z" for UTC).
//
// The fields are kept as given: a local date-time is read back in local clock time and a UTC one in
// UTC clock time, without any zone conversion. Only toMicrosecondsSinceEpoch() (and creation from
// an instant) consults the system's time zone, for local date-times. A local date-time made from
// an instant (now(), fromMicrosecondsSinceEpoch()) also keeps the offset from UTC in force then,
// so that its instant is known exactly even in the hour that repeats when the clocks go back; the
// text form doesn't carry it.
#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace morv {

// A text that isn't a date-time, or fields that name no moment in the supported range.
class DateTimeFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DateTime {
 public:
  // The machine's clock now, in local time.
  static DateTime now();

  // A date-time from its fields. Months run 1 to 12, days within the month, hours 0 to 23, minutes
  // and seconds 0 to 59, microseconds 0 to 999999; the year may be 0 or negative (ISO years: 0 is
  // 1 BC). Dates are allowed up to 100,000,000 days either side of 1970-01-01. Throws
  // std::invalid_argument otherwise.
  static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int microsecond = 0);
  static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int microsecond = 0);

  // The moment `microseconds` after 1970-01-01T00:00Z, in UTC or in local time.
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc = false);

  // Reads an ISO-8601 date-time: a year of four to six digits with an optional sign, month and day
  // of two digits (hyphens optional); optionally "T" or a space and the hour, then optionally the
  // minute, the second and a fraction after "." or "," (any length; digits after the sixth are
  // dropped), colons optional; after the time optionally a zone: "Z"/"z", or "+"/"-" with two
  // hour digits and optionally two minute digits (colon optional), a space allowed before it.
  // Without a zone the result is local; with one it is that instant, marked UTC. Throws
  // DateTimeFormatError for any other text and for fields out of range (month 13, 30 February).
  static DateTime parse(QStringView text);

  // The extended ISO-8601 form: "yyyy-MM-ddTHH:mm:ss.mmm", three more digits when the microsecond
  // within the millisecond isn't 0, and "Z" when UTC. Years outside -9999..9999 are a sign and six
  // digits; negative years inside it are "-" and four digits.
  QString toIso8601String() const;

  // Writes the same text, in ASCII, to `out`, which has room for kMaxIso8601Length characters;
  // returns its length. For writers of long lists that want no QString per date-time.
  static constexpr std::size_t kMaxIso8601Length = 32;
  std::size_t writeIso8601(char* out) const;

  // The instant as microseconds since 1970-01-01T00:00Z. A local date-time made from an instant
  // gives that instant back; other local fields are read in the system's time zone (a local time
  // skipped or repeated by a clock change is taken as the system resolves it).
  std::int64_t toMicrosecondsSinceEpoch() const;

  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  int hour() const { return hour_; }
  int minute() const { return minute_; }
  int second() const { return second_; }
  int microsecond() const { return microsecond_; }
  bool isUtc() const { return isUtc_; }

  // Same fields and same marking: what the text form says. A kept offset is not compared, so a
  // date-time equals itself written and read back.
  friend bool operator==(const DateTime& a, const DateTime& b);

 private:
  DateTime(int year, int month, int day, int hour, int minute, int second, int microsecond,
           bool isUtc);

  int year_;
  int month_;
  int day_;
  int hour_;
  int minute_;
  int second_;
  int microsecond_;
  bool isUtc_;
  std::optional<int> utcOffsetSeconds_;  // local only: the offset when it was made from an instant
};

}  // namespace morv

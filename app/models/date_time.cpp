/*
 * Holds a calendar date-time as plain fields and converts it to and from microsecond instants and
 * ISO-8601 text. Integer calendar arithmetic handles UTC and any local value whose offset was
 * kept; QDateTime is asked only for other local values, where the system zone decides the offset.
 * Parsing runs a small Scanner through matchWithYearDigits, which only reads fields; parse then
 * range-checks them with fieldsAreValid and, for a zoned text, shifts them to UTC through the
 * epoch arithmetic. Writing goes through writeIso8601 into a fixed buffer, which toIso8601String
 * wraps.
 */
#include "models/date_time.h"

#include <QDateTime>

#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace morv {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;
// The supported span, checked by fieldsAreValid and again by parse after a zone shift.
constexpr std::int64_t kMaxDaysFromEpoch = 100'000'000;

// Days since 1970-01-01 in the proleptic Gregorian calendar with ISO years (H. Hinnant's
// algorithm, exact for every year that fits in an int).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Counting years from March puts February's leap day at the end of the year, so the day-of-year
  // formula needs no leap test. Worked: 1970-01-01 becomes year 1969, era 4, yearOfEra 369,
  // dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 before dividing makes the division round down for negative years, so years
  // -400 to -1 fall in era -1.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  int year;
  int month;
  int day;
};

// Inverse of daysFromCivil: it finds the March-based year and month, then moves January and
// February into the following civil year.
CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  // The same floor trick as in daysFromCivil, so negative day counts land in the earlier era.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

bool isLeapYear(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Whether the fields name a real calendar moment within the supported range.
bool fieldsAreValid(std::int64_t year, int month, int day, int hour, int minute, int second,
                    int microsecond) {
  // The month test comes before daysInMonth in the same || chain, so its unchecked array index is
  // never reached with a month outside 1 to 12.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || microsecond < 0 ||
      microsecond >= kMicrosPerSecond) {
    return false;
  }
  // 300,000 years is past the day limit in either direction; it keeps the arithmetic small.
  if (year < -300'000 || year > 300'000) {
    return false;
  }
  const std::int64_t days = daysFromCivil(year, month, day);
  return days >= -kMaxDaysFromEpoch && days <= kMaxDaysFromEpoch;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  // C++ division truncates toward zero; this rounds down instead. Worked: floorDiv(-1,
  // kMicrosPerDay) has q 0, a remainder and mixed signs, so it returns -1, and the caller finds
  // 23:59:59.999999 on 1969-12-31.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// QDate has no year 0: its year -1 is the ISO year 0.
int toQtYear(int isoYear) {
  // Worked: ISO 0 becomes Qt -1 and ISO -44 becomes Qt -45; positive years pass through unchanged.
  return isoYear <= 0 ? isoYear - 1 : isoYear;
}
int fromQtYear(int qtYear) {
  return qtYear < 0 ? qtYear + 1 : qtYear;
}

// Fields as read from a text, before range checks.
struct ParsedFields {
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;
  std::optional<int> offsetMinutes;  // set when the text carries a zone
};

// A cursor over the text. Each take* either consumes what it matched or leaves the position alone,
// and copying a Scanner gives a trial cursor that can be kept or dropped.
class Scanner {
 public:
  Scanner(QStringView text, qsizetype pos) : text_(text), pos_(pos) {}

  bool atEnd() const { return pos_ == text_.size(); }
  bool isDigitAt(qsizetype offset) const {
    const qsizetype i = pos_ + offset;
    return i < text_.size() && text_[i] >= u'0' && text_[i] <= u'9';
  }
  bool take(char16_t c) {
    if (!atEnd() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool peekIs(char16_t c, qsizetype offset = 0) const {
    const qsizetype i = pos_ + offset;
    return i < text_.size() && text_[i] == c;
  }
  // Takes exactly `count` digits, or nothing.
  std::optional<std::int64_t> takeDigits(int count) {
    // Checking every digit before consuming any keeps the all-or-nothing rule: a short run leaves
    // pos_ where it was.
    for (int i = 0; i < count; ++i) {
      if (!isDigitAt(i)) {
        return std::nullopt;
      }
    }
    std::int64_t value = 0;
    for (int i = 0; i < count; ++i) {
      value = value * 10 + (text_[pos_++].unicode() - u'0');
    }
    return value;
  }
  // An optional colon and then two digits; takes nothing unless the digits are there.
  std::optional<int> takeTimeField() {
    // The colon is counted only as an offset until both digits are confirmed, so a colon followed
    // by a non-digit consumes nothing.
    const qsizetype colon = peekIs(u':') ? 1 : 0;
    if (!isDigitAt(colon) || !isDigitAt(colon + 1)) {
      return std::nullopt;
    }
    pos_ += colon;
    // takeDigits cannot fail here because both digits were just checked.
    return static_cast<int>(*takeDigits(2));
  }
  // One or more digits as microseconds: the first six count, the rest are dropped.
  std::optional<int> takeFraction() {
    if (!isDigitAt(0)) {
      return std::nullopt;
    }
    int micros = 0;
    int scale = 100'000;
    // After six digits scale reaches 0, so later digits are consumed but add nothing:
    // ".1234569999" gives 123456.
    while (isDigitAt(0)) {
      micros += static_cast<int>(text_[pos_++].unicode() - u'0') * scale;
      scale /= 10;
    }
    return micros;
  }

 private:
  QStringView text_;
  qsizetype pos_;
};

// Matches the whole text with a year of exactly `yearDigits` digits.
std::optional<ParsedFields> matchWithYearDigits(QStringView text, int yearDigits) {
  ParsedFields f;
  // The sign is skipped through the scanner's start position; only '-' negates the year.
  const bool negative = !text.isEmpty() && text[0] == u'-';
  const bool signed_ = negative || (!text.isEmpty() && text[0] == u'+');
  Scanner s(text, signed_ ? 1 : 0);

  const auto year = s.takeDigits(yearDigits);
  if (!year) {
    return std::nullopt;
  }
  f.year = negative ? -*year : *year;
  // Each hyphen is optional on its own, so "2025-11-17", "20251117" and "2025-1117" all give the
  // same fields.
  s.take(u'-');
  const auto month = s.takeDigits(2);
  if (!month) {
    return std::nullopt;
  }
  s.take(u'-');
  const auto day = s.takeDigits(2);
  if (!day) {
    return std::nullopt;
  }
  f.month = static_cast<int>(*month);
  f.day = static_cast<int>(*day);
  // A date alone is complete; the time fields keep their zero defaults.
  if (s.atEnd()) {
    return f;
  }

  if (!s.take(u'T') && !s.take(u' ')) {
    return std::nullopt;
  }
  const auto hour = s.takeDigits(2);
  if (!hour) {
    return std::nullopt;
  }
  f.hour = static_cast<int>(*hour);
  // Minute and second nest: a second is read only after a minute, and a fraction only after a
  // second.
  if (const auto minute = s.takeTimeField()) {
    f.minute = *minute;
    if (const auto second = s.takeTimeField()) {
      f.second = *second;
      if (s.peekIs(u'.') || s.peekIs(u',')) {
        // The trial copy leaves a mark without digits, as in "03.", unconsumed, so the leftover
        // '.' makes the zone check below fail.
        Scanner afterMark = s;
        afterMark.take(s.peekIs(u'.') ? u'.' : u',');
        if (const auto micros = afterMark.takeFraction()) {
          f.microsecond = *micros;
          s = afterMark;
        }
      }
    }
  }

  if (s.atEnd()) {
    return f;
  }
  // At most one space may come before the zone; peeking past it decides the zone kind before
  // anything is taken.
  const bool spaced = s.peekIs(u' ');
  const bool z = s.peekIs(u'Z', spaced ? 1 : 0) || s.peekIs(u'z', spaced ? 1 : 0);
  const bool plus = s.peekIs(u'+', spaced ? 1 : 0);
  const bool minus = s.peekIs(u'-', spaced ? 1 : 0);
  if (!z && !plus && !minus) {
    return std::nullopt;
  }
  s.take(u' ');
  if (z) {
    s.take(s.peekIs(u'Z') ? u'Z' : u'z');
    f.offsetMinutes = 0;
  } else {
    s.take(plus ? u'+' : u'-');
    const auto offsetHours = s.takeDigits(2);
    // Only the offset's own ranges are checked here; the resulting instant is checked in parse.
    if (!offsetHours || *offsetHours > 23) {
      return std::nullopt;
    }
    int offset = static_cast<int>(*offsetHours) * 60;
    if (const auto offsetMinutes = s.takeTimeField()) {
      if (*offsetMinutes > 59) {
        return std::nullopt;
      }
      offset += *offsetMinutes;
    }
    f.offsetMinutes = minus ? -offset : offset;
  }
  // Any trailing text, such as the "x" in "Zx", rejects the whole match.
  return s.atEnd() ? std::optional<ParsedFields>(f) : std::nullopt;
}

// Writes `value` (not negative) with at least `width` digits; returns the end.
char* putPadded(char* out, std::int64_t value, int width) {
  // 24 places cover every int64 magnitude.
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  // Width only pads: a longer value is written in full, so 123456 at width 4 stays six digits.
  for (int i = count; i < width; ++i) {
    *out++ = '0';
  }
  while (count > 0) {
    *out++ = digits[--count];
  }
  return out;
}

}  // namespace

// Private and unchecked: callers validate first or derive the fields from arithmetic that yields
// valid ones.
DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int microsecond,
                   bool isUtc)
    : year_(year),
      month_(month),
      day_(day),
      hour_(hour),
      minute_(minute),
      second_(second),
      microsecond_(microsecond),
      isUtc_(isUtc) {}

DateTime DateTime::now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // Local, so the QDateTime path also records the offset in force now.
  return fromMicrosecondsSinceEpoch(
      std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count(), false);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second,
                         int microsecond) {
  if (!fieldsAreValid(year, month, day, hour, minute, second, microsecond)) {
    throw std::invalid_argument("date-time fields out of range");
  }
  return DateTime(year, month, day, hour, minute, second, microsecond, false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second,
                       int microsecond) {
  if (!fieldsAreValid(year, month, day, hour, minute, second, microsecond)) {
    throw std::invalid_argument("date-time fields out of range");
  }
  return DateTime(year, month, day, hour, minute, second, microsecond, true);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc) {
  if (isUtc) {
    // Floor division keeps inDay within 0 to kMicrosPerDay - 1 for instants before the epoch.
    const std::int64_t days = floorDiv(microseconds, kMicrosPerDay);
    const std::int64_t inDay = microseconds - days * kMicrosPerDay;
    const CivilDate date = civilFromDays(days);
    const std::int64_t seconds = inDay / kMicrosPerSecond;
    return DateTime(date.year, date.month, date.day, static_cast<int>(seconds / 3600),
                    static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                    static_cast<int>(inDay % kMicrosPerSecond), true);
  }
  // QDateTime works in milliseconds; splitting with floorDiv keeps microsInMilli within 0 to 999
  // for negative instants, and it is added back into the microsecond field.
  const std::int64_t millis = floorDiv(microseconds, 1000);
  const int microsInMilli = static_cast<int>(microseconds - millis * 1000);
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
  const QDate date = local.date();
  const QTime time = local.time();
  DateTime result(fromQtYear(date.year()), date.month(), date.day(), time.hour(), time.minute(),
                  time.second(), time.msec() * 1000 + microsInMilli, false);
  // The kept offset lets toMicrosecondsSinceEpoch return exactly this instant, even in a repeated
  // local hour, without asking the system zone again.
  result.utcOffsetSeconds_ = local.offsetFromUtc();
  return result;
}

DateTime DateTime::parse(QStringView text) {
  std::optional<ParsedFields> fields;
  // A year takes as many digits as it can while the rest still matches.
  for (int yearDigits = 6; yearDigits >= 4 && !fields; --yearDigits) {
    fields = matchWithYearDigits(text, yearDigits);
  }
  if (!fields) {
    throw DateTimeFormatError("not a date-time: \"" + text.toString().toStdString() + "\"");
  }
  const ParsedFields& f = *fields;
  // Syntax alone allows month 13 or hour 24; this reports such texts as DateTimeFormatError rather
  // than std::invalid_argument.
  if (!fieldsAreValid(f.year, f.month, f.day, f.hour, f.minute, f.second, f.microsecond)) {
    throw DateTimeFormatError("date-time out of range: \"" + text.toString().toStdString() + "\"");
  }
  const int year = static_cast<int>(f.year);
  if (!f.offsetMinutes) {
    return DateTime(year, f.month, f.day, f.hour, f.minute, f.second, f.microsecond, false);
  }
  // The text's fields are first read as UTC clock time and the offset is then subtracted:
  // "09:05:03+09:00" gives 00:05:03Z, and "23:30-01:00" on 31 December moves into the next year.
  const DateTime asIfUtc(year, f.month, f.day, f.hour, f.minute, f.second, f.microsecond, true);
  const std::int64_t instant =
      asIfUtc.toMicrosecondsSinceEpoch() - std::int64_t{*f.offsetMinutes} * 60 * kMicrosPerSecond;
  // An offset of up to 23:59 can push a date at the edge of the span past it, so the shifted
  // instant is checked again.
  if (floorDiv(instant, kMicrosPerDay) < -kMaxDaysFromEpoch ||
      floorDiv(instant, kMicrosPerDay) > kMaxDaysFromEpoch) {
    throw DateTimeFormatError("date-time out of range: \"" + text.toString().toStdString() + "\"");
  }
  return fromMicrosecondsSinceEpoch(instant, true);
}

QString DateTime::toIso8601String() const {
  // kMaxIso8601Length leaves room above the 30 characters writeIso8601 can produce.
  char buffer[kMaxIso8601Length];
  const std::size_t length = writeIso8601(buffer);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(length));
}

std::size_t DateTime::writeIso8601(char* buffer) const {
  // At most 7 + 6 + 9 + 7 + 1 = 30 characters: "+123456-12-31T23:59:59.999999Z".
  char* p = buffer;
  const std::int64_t absYear = year_ < 0 ? -std::int64_t{year_} : year_;
  // Years from -9999 to 9999 take four digits and others a sign and six, so 10000 becomes
  // "+010000".
  if (year_ < -9999 || year_ > 9999) {
    *p++ = year_ < 0 ? '-' : '+';
    p = putPadded(p, absYear, 6);
  } else {
    if (year_ < 0) {
      *p++ = '-';
    }
    p = putPadded(p, absYear, 4);
  }
  *p++ = '-';
  p = putPadded(p, month_, 2);
  *p++ = '-';
  p = putPadded(p, day_, 2);
  *p++ = 'T';
  p = putPadded(p, hour_, 2);
  *p++ = ':';
  p = putPadded(p, minute_, 2);
  *p++ = ':';
  p = putPadded(p, second_, 2);
  *p++ = '.';
  // Milliseconds are always written and the last three digits only when they are non-zero, so
  // 120000 gives ".120" and 7 gives ".000007".
  p = putPadded(p, microsecond_ / 1000, 3);
  if (microsecond_ % 1000 != 0) {
    p = putPadded(p, microsecond_ % 1000, 3);
  }
  if (isUtc_) {
    *p++ = 'Z';
  }
  return static_cast<std::size_t>(p - buffer);
}

bool operator==(const DateTime& a, const DateTime& b) {
  // utcOffsetSeconds_ is left out, so a local date-time made from an instant equals the one parsed
  // back from its text.
  return a.year_ == b.year_ && a.month_ == b.month_ && a.day_ == b.day_ && a.hour_ == b.hour_ &&
         a.minute_ == b.minute_ && a.second_ == b.second_ && a.microsecond_ == b.microsecond_ &&
         a.isUtc_ == b.isUtc_;
}

std::int64_t DateTime::toMicrosecondsSinceEpoch() const {
  // UTC values and local values with a kept offset use plain arithmetic. Worked: 1970-01-01T09:00
  // with offset 32400 gives 32400 - 32400 = 0 seconds.
  if (isUtc_ || utcOffsetSeconds_) {
    const std::int64_t days = daysFromCivil(year_, month_, day_);
    const std::int64_t seconds =
        std::int64_t{hour_} * 3600 + minute_ * 60 + second_ - (isUtc_ ? 0 : *utcOffsetSeconds_);
    return days * kMicrosPerDay + seconds * kMicrosPerSecond + microsecond_;
  }
  // Otherwise the system zone resolves the local fields to millisecond precision, and the
  // sub-millisecond part is added back afterwards.
  const QDateTime local(QDate(toQtYear(year_), month_, day_),
                        QTime(hour_, minute_, second_, microsecond_ / 1000), Qt::LocalTime);
  return local.toMSecsSinceEpoch() * 1000 + microsecond_ % 1000;
}

}  // namespace morv

// The one date-time format that the application shows: "yyyy/MM/dd HH:mm" in the locale "ja"
// (2025/11/17 09:05), shared by the history and the PDF report.
#pragma once

#include "models/date_time.h"

#include <QLocale>
#include <QString>

namespace morv {

// Formats date-times with a fixed pattern and locale. Holds no state that changes.
class DateFormatter {
 public:
  // Throws std::invalid_argument when Qt has no data for `localeName`.
  DateFormatter(QString pattern, const QString& localeName);

  // The date-time's own fields in the pattern: local clock time for a local date-time, UTC clock
  // time for a UTC one, never converted. Years below 1 are shown as Qt counts them (0 is "-0001").
  QString format(const DateTime& dateTime) const;

  const QString& pattern() const { return pattern_; }
  const QLocale& locale() const { return locale_; }

 private:
  QString pattern_;
  QLocale locale_;
};

// The shared "yyyy/MM/dd HH:mm" formatter for "ja": created on the first call, the same object on
// every later one. Lives until the end of the run.
const DateFormatter& dfDateTime();

}  // namespace morv

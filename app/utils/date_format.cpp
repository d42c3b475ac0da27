#include "utils/date_format.h"

#include <QDateTime>

#include <stdexcept>
#include <utility>

namespace morv {

DateFormatter::DateFormatter(QString pattern, const QString& localeName)
    : pattern_(std::move(pattern)), locale_(localeName) {
  // QLocale falls back to "C" for a name it has no data for.
  if (locale_.language() == QLocale::C && localeName != QLatin1String("C")) {
    throw std::invalid_argument("invalid locale \"" + localeName.toStdString() + "\"");
  }
}

QString DateFormatter::format(const DateTime& dateTime) const {
  // QDate has no year 0: its year -1 is the ISO year 0.
  const int qtYear = dateTime.year() <= 0 ? dateTime.year() - 1 : dateTime.year();
  // Built as UTC so that Qt applies no zone rules (no skipped local hours) to the fields.
  const QDateTime fields(QDate(qtYear, dateTime.month(), dateTime.day()),
                         QTime(dateTime.hour(), dateTime.minute(), dateTime.second()), Qt::UTC);
  return locale_.toString(fields, pattern_);
}

const DateFormatter& dfDateTime() {
  static const DateFormatter formatter(QStringLiteral("yyyy/MM/dd HH:mm"), QStringLiteral("ja"));
  return formatter;
}

}  // namespace morv

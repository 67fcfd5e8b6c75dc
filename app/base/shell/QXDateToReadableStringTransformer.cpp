// Days are counted between local calendar dates, so 23:59 yesterday is "Yesterday" a minute later.
#include "base/shell/QXDateToReadableStringTransformer.h"


#include <QCoreApplication>
#include <QRegularExpression>

#include "platform/Clock.h"
#include "platform/StringsTable.h"

namespace quova {

// Builds the short date label of the windows. transformedValue turns away invalid input and
// supplies the shared clock's time and the default locale; readable compares calendar days and
// falls back to mediumDateFormat's pattern for other days.
QString QXDateToReadableStringTransformer::mediumDateFormat(const QLocale& locale) {
  QString f = locale.dateFormat(QLocale::LongFormat);
  // Takes out the weekday with its comma and blanks: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy",
  // then "MMM d, yyyy". A single "d" is the day number and stays.
  f.remove(QRegularExpression(R"(d{4}[,.]?\s*)"));
  f.replace("MMMM", "MMM");
  return f.trimmed();
}

QString QXDateToReadableStringTransformer::readable(const QDateTime& date, const QDateTime& now, const QLocale& locale) {
  // A future date gives a negative count, so it is written out as a date.
  const qint64 days = date.toLocalTime().date().daysTo(now.toLocalTime().date());
  QString day;
  if (days == 0) day = StringsTable::localized("Today");
  else if (days == 1) day = StringsTable::localized("Yesterday");
  else day = locale.toString(date.toLocalTime().date(), mediumDateFormat(locale));
  return day + " " + locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QVariant QXDateToReadableStringTransformer::transformedValue(const QVariant& value) {
  const QDateTime d = value.toDateTime();
  if (!value.isValid() || !d.isValid()) return {};
  return readable(d, Clock::shared().now(), QLocale());
}

}  // namespace quova

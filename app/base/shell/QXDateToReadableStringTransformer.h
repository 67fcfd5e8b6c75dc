// A date as the short text of the windows: "Today" or "Yesterday" by calendar day, else the date in the
// locale's medium style, then a blank and the time in the locale's short style. No reverse.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QVariant>

namespace quova {

class QXDateToReadableStringTransformer {
 public:
  // An invalid input gives an invalid result.
  static QVariant transformedValue(const QVariant& value);
  static QString readable(const QDateTime& date, const QDateTime& now, const QLocale& locale);
  // The locale's medium date pattern (its long pattern without the weekday, months abbreviated).
  static QString mediumDateFormat(const QLocale& locale);
};

}  // namespace quova

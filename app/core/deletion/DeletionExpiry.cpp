// Today comes from the shared clock so that tests pin it; the key is the store's own.
#include "core/deletion/DeletionExpiry.h"

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"

namespace quova {

QDateTime DeletionExpiry::expireDateForDays(int days) {
  const QDate today = Clock::shared().now().toLocalTime().date();
  return QDateTime(today, QTime(23, 59), Qt::LocalTime).addDays(days);
}

QString DeletionExpiry::dateStringForDays(int days) {
  return QXScheduleForDeletionHelper::getDateStringFromDate(expireDateForDays(days));
}

QString DeletionExpiry::cappedDaysText(const QString& typed) {
  const QString t = typed.trimmed();
  if (t.isEmpty()) return typed;
  for (QChar c : t)
    if (c < '0' || c > '9') return typed;
  // Long digit strings are over the cap whatever their value; no conversion can overflow.
  QString digits = t;
  while (digits.size() > 1 && digits.startsWith('0')) digits.remove(0, 1);
  if (digits.size() > 4 || digits.toInt() > kMaxDays) return QString::number(kMaxDays);
  return typed;
}

std::optional<int> DeletionExpiry::daysFromText(const QString& text) {
  const QString capped = cappedDaysText(text).trimmed();
  if (capped.isEmpty()) return std::nullopt;
  bool ok = false;
  const int n = capped.toInt(&ok);
  if (!ok || n < 0) return std::nullopt;
  return n;
}

}  // namespace quova

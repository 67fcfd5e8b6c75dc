// The snapshot reads its record's keys once; the day count is taken afresh on every call.
#include "backup/QXScheduleForDeletionTaskItem.h"

#include "backup/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"

namespace quova {

// Turns a stored record into a deletion entry and answers date questions about it. Missing keys
// give empty strings, an invalid date or 0, and device and inode are kept as decimal text, with 0
// for text that does not parse.
QXScheduleForDeletionTaskItem::QXScheduleForDeletionTaskItem(const QVariantMap& record)
    : fullPath(record.value("s4dfullpath").toString()),
      expireDate(record.value("s4dexpiredate").toDateTime()),
      entryId(record.value("s4dentryid").toString()),
      parentId(record.value("s4dparentid").toString()),
      cloudName(record.value("s4dcloudservicename").toString()),
      cloudIdentifier(record.value("s4dcloudidentifier").toString()),
      device(record.value("s4ddevice").toString().toULongLong()),
      inode(record.value("s4dinode").toString().toULongLong()) {}

QString QXScheduleForDeletionTaskItem::expireDateString() const {
  return QXScheduleForDeletionHelper::getDateStringFromDate(expireDate);
}

// Compares local calendar dates, so hours do not count: from 23:50 today to 00:10 tomorrow is 1.
int QXScheduleForDeletionTaskItem::daysLeft() const {
  const QDate today = Clock::shared().now().toLocalTime().date();
  const qint64 days = today.daysTo(expireDate.toLocalTime().date());
  return days < 0 ? 0 : static_cast<int>(days);
}

}  // namespace quova

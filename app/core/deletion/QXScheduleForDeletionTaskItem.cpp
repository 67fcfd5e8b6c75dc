// The snapshot reads its record's keys once; the day count is taken afresh on every call. An identity is
// one statx, not followed.
#include "core/deletion/QXScheduleForDeletionTaskItem.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"

namespace quova {

QXScheduleForDeletionTaskItem::QXScheduleForDeletionTaskItem(const QVariantMap& record)
    : fullPath(record.value("s4dfullpath").toString()),
      expireDate(record.value("s4dexpiredate").toDateTime()),
      entryId(record.value("s4dentryid").toString()),
      parentId(record.value("s4dparentid").toString()),
      cloudName(record.value("s4dcloudservicename").toString()),
      cloudIdentifier(record.value("s4dcloudidentifier").toString()),
      identityText(record.value("s4didentity").toString()) {}

QString QXScheduleForDeletionTaskItem::identityAt(int dfd, const char* name) {
  struct statx sx {};
  if (::statx(dfd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &sx) != 0) return {};
  const QString birth = (sx.stx_mask & STATX_BTIME) != 0
                            ? QString("%1.%2").arg(qint64(sx.stx_btime.tv_sec)).arg(sx.stx_btime.tv_nsec)
                            : QString();
  return QString("%1:%2:%3:%4:%5")
      .arg(sx.stx_dev_major)
      .arg(sx.stx_dev_minor)
      .arg(quint64(sx.stx_ino))
      .arg(sx.stx_mode & S_IFMT)
      .arg(birth);
}

QString QXScheduleForDeletionTaskItem::identityOf(const QString& path) {
  return identityAt(AT_FDCWD, QFile::encodeName(path).constData());
}

QString QXScheduleForDeletionTaskItem::expireDateString() const {
  return QXScheduleForDeletionHelper::getDateStringFromDate(expireDate);
}

int QXScheduleForDeletionTaskItem::daysLeft() const {
  const QDate today = Clock::shared().now().toLocalTime().date();
  const qint64 days = today.daysTo(expireDate.toLocalTime().date());
  return days < 0 ? 0 : static_cast<int>(days);
}

}  // namespace quova

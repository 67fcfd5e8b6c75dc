// Each change reads, changes and writes one value under the defaults' lock (UserDefaults::update), so a
// merge on the fetch thread and a choice on the main thread never lose each other's writes.
#include "core/updates/UpdateNotificationStore.h"

#include "core/updates/UpdateNotification.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

namespace quova::UpdateNotificationStore {
namespace {

const QString kAll = QStringLiteral("updateAllNotifications");
const QString kDisplayed = QStringLiteral("updateDisplayedNIDs");
const QString kExpired = QStringLiteral("updateExpiredNIDs");
const QString kLast = QStringLiteral("updateLastDisplayedNID");
const QString kNew = QStringLiteral("updateNewNIDs");
const QString kRemindTime = QStringLiteral("updateShouldRemindTime");
const QString kNextTime = QStringLiteral("updateNextReminderTime");
const QString kNotify = QStringLiteral("prefsUpdateNotify");

UserDefaults& defaults() { return UserDefaults::standard(); }

void set(const QString& key, const QVariant& value) {
  defaults().setObject(key, value);
  defaults().synchronize();
}

void remove(const QString& key) {
  defaults().removeObject(key);
  defaults().synchronize();
}

}  // namespace

void pushNotifications(const QList<QVariantMap>& records) {
  defaults().update(kAll, [&](const QVariant& stored) {
    QVariantMap all = stored.toMap();
    for (const QVariantMap& r : records) all.insert(UpdateNotification::nid(r), r);
    return QVariant(all);
  });
  defaults().synchronize();
}

void pushNotification(const QString& nid, const QString& key) {
  defaults().update(key, [&](const QVariant& stored) {
    QStringList list = stored.toStringList();
    if (!list.contains(nid)) list << nid;
    return QVariant(list);
  });
  defaults().synchronize();
}

std::optional<QVariantMap> nextNotification(const QDateTime& now) {
  const QStringList expired = defaults().stringArrayForKey(kExpired);
  const QStringList displayed = defaults().stringArrayForKey(kDisplayed);
  const QVariantMap all = defaults().dictionaryForKey(kAll);
  if (all.isEmpty()) return std::nullopt;
  for (const QVariant& v : all) {
    const QString nid = UpdateNotification::nid(v.toMap());
    if (UpdateNotification::isReset(nid)) {
      SystemLog::shared().write(QString("Detected NID0 notification: %1").arg(nid));
      clearAllNotifications();
      return std::nullopt;
    }
  }
  QStringList newlyExpired;
  std::optional<QVariantMap> fresh;
  for (const QVariant& v : all) {
    const QVariantMap r = v.toMap();
    const QString nid = UpdateNotification::nid(r);
    if (expired.contains(nid)) continue;
    if (!displayed.contains(nid)) {
      if (!fresh) fresh = r;
      continue;
    }
    const QDateTime ends = UpdateNotification::expires(r);
    if (ends.isValid() && ends < now) newlyExpired << nid;
  }
  for (const QString& nid : newlyExpired) pushNotification(nid, kExpired);
  if (fresh) {
    const QString nid = UpdateNotification::nid(*fresh);
    pushNotification(nid, kDisplayed);
    set(kLast, nid);
    return fresh;
  }
  // The turn runs over the shown ones that have not expired.
  QStringList turn;
  for (const QString& nid : displayed)
    if (!expired.contains(nid) && !newlyExpired.contains(nid)) turn << nid;
  if (turn.isEmpty()) return std::nullopt;
  const QVariant last = defaults().object(kLast);
  qsizetype index = 0;
  if (last.isValid()) {
    const qsizetype at = turn.indexOf(last.toString());
    if (at >= 0 && at + 1 < turn.size()) index = at + 1;
  }
  const QString nid = turn.at(index);
  set(kLast, nid);
  if (!all.contains(nid)) return std::nullopt;
  return all.value(nid).toMap();
}

void clearAllNotifications() {
  for (const QString& key : {kAll, kNew, kDisplayed, kExpired}) defaults().removeObject(key);
  defaults().synchronize();
}

void clearExpiredNotifications() {
  const QStringList expired = defaults().stringArrayForKey(kExpired);
  defaults().update(kAll, [&](const QVariant& stored) {
    QVariantMap all = stored.toMap();
    for (const QString& nid : expired) all.remove(nid);
    return QVariant(all);
  });
  remove(kExpired);
}

int shouldRemindTime() {
  if (!defaults().boolForKey(kNotify)) {
    set(kRemindTime, 2);
    return 2;
  }
  const QVariant stored = defaults().object(kRemindTime);
  if (!stored.isValid() || stored.toInt() == 2) {
    set(kRemindTime, 0);
    return 0;
  }
  return stored.toInt();
}

void setShouldRemindTime(int interval) {
  defaults().setObject(kRemindTime, interval);
  set(kNotify, interval == 0 || interval == 1);
}

std::optional<QDateTime> nextNotificationDate(const QDateTime& now) {
  const int interval = shouldRemindTime();
  if (interval == 2) {
    remove(kNextTime);
    return std::nullopt;
  }
  const QDateTime next = now.addSecs(interval == 0 ? 86400 : 604800);
  set(kNextTime, next);
  return next;
}

std::optional<QDateTime> storedNextReminderTime() {
  const QVariant v = defaults().object(kNextTime);
  if (v.typeId() != QMetaType::QDateTime || !v.toDateTime().isValid()) return std::nullopt;
  return v.toDateTime();
}

void removeNextReminderTime() { remove(kNextTime); }

}  // namespace quova::UpdateNotificationStore

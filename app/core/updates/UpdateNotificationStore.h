// The update check's state in the user defaults: every notification received ("updateAllNotifications",
// keyed by nid), those shown ("updateDisplayedNIDs", in the order first shown), those found expired
// after showing ("updateExpiredNIDs"), the last shown ("updateLastDisplayedNID"), the reminder interval
// ("updateShouldRemindTime": 0 daily, 1 weekly, 2 never, tied to "prefsUpdateNotify") and the next
// silent check ("updateNextReminderTime", a date). Records are taken in nid order. Every write is
// synchronised at once. Thread-safe (merges run on the fetch queue's thread, the rest on the main one).
#pragma once

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <optional>

namespace quova::UpdateNotificationStore {

// Stores each record under its nid, replacing an older one.
void pushNotifications(const QList<QVariantMap>& records);
// Appends the nid to the array under `key` unless it is there.
void pushNotification(const QString& nid, const QString& key);
// The notification to show now: the first not yet shown, else the next shown one in turn; expired
// ones are listed and leave the turn. A stored reset notification clears everything and gives none.
std::optional<QVariantMap> nextNotification(const QDateTime& now);
void clearAllNotifications();
void clearExpiredNotifications();

// The reminder interval: 2 while reminders are off, else the stored 0 or 1 (an unset or 2 becomes 0).
int shouldRemindTime();
void setShouldRemindTime(int interval);
// Stores and gives the date one interval from `now`; none (and the stored date removed) for never.
std::optional<QDateTime> nextNotificationDate(const QDateTime& now);
// The stored next date; none when absent or not a date.
std::optional<QDateTime> storedNextReminderTime();
void removeNextReminderTime();

}  // namespace quova::UpdateNotificationStore

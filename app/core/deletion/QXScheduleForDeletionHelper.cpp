// Each operation is one read-modify-write of the whole defaults; the day's agent follows its records.
#include "core/deletion/QXScheduleForDeletionHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QVariantList>

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Keeps the deletion schedule in the user defaults as a flat list of full paths, which answers the
// lookups, and a map from day key to that day's records. The two must agree, so adding, removing
// and renaming update both. A third map holds failure texts by path. Adding a record also saves a
// scheduler entry for its day, and taking out a day's last record removes that entry. Mutators
// assert the main thread, because two interleaved read-and-store sequences would lose one of the
// changes.
void assertMainThread() {
  // With no application object there is no main thread to compare with, so the check passes.
  Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

QStringList readList() { return UserDefaults::standard().stringArrayForKey(QXScheduleForDeletionHelper::kListKey); }
QVariantMap readDetail() { return UserDefaults::standard().dictionaryForKey(QXScheduleForDeletionHelper::kDetailKey); }
void storeList(const QStringList& list) { UserDefaults::standard().setObject(QXScheduleForDeletionHelper::kListKey, list); }
void storeDetail(const QVariantMap& d) { UserDefaults::standard().setObject(QXScheduleForDeletionHelper::kDetailKey, d); }

// Leading slashes are stripped so that exactly one separates prefix and path: "Linkora" and
// "//a/b" give "Linkora/a/b". An empty path or "/" gives the prefix alone.
QString joinCloudPath(const QString& prefix, QString path) {
  while (path.startsWith('/')) path.remove(0, 1);
  return path.isEmpty() ? prefix : prefix + "/" + path;
}

// The full path with its last component replaced.
QString withLastComponent(const QString& fullPath, const QString& name) {
  const qsizetype slash = fullPath.lastIndexOf('/');
  // The slash itself is kept: "a/b.txt" with "c.txt" becomes "a/c.txt". A path without a slash is
  // replaced whole.
  return slash < 0 ? name : fullPath.left(slash + 1) + name;
}

}  // namespace

DeletionNode DeletionNode::local(const QString& path) {
  DeletionNode n;
  n.localPath = path;
  return n;
}

DeletionNode DeletionNode::cloud(const QString& cloudName, const QString& accountIdentifier, const QString& accountEmail,
                                 const QString& cloudPath, const QString& entryId, const QString& parentId) {
  DeletionNode n;
  n.cloudName = cloudName;
  n.accountIdentifier = accountIdentifier;
  n.accountEmail = accountEmail;
  n.cloudPath = cloudPath;
  n.entryId = entryId;
  n.parentId = parentId;
  return n;
}

QString QXScheduleForDeletionHelper::getDateStringFromDate(const QDateTime& date) {
  // The key names the local day, without zero padding: 5 March 2025 is "3-5-2025". Every lookup by
  // day depends on this exact form.
  const QDate d = date.toLocalTime().date();
  return QString("%1-%2-%3").arg(d.month()).arg(d.day()).arg(d.year());
}

std::optional<QDateTime> QXScheduleForDeletionHelper::getDateFromString(const QString& key) {
  const QStringList parts = key.split('-');
  // A minus sign adds a part, so "-3-5-2025" splits into four and is refused.
  if (parts.size() != 3) return std::nullopt;
  bool ok[3] = {};
  const int month = parts[0].toInt(&ok[0]), day = parts[1].toInt(&ok[1]), year = parts[2].toInt(&ok[2]);
  const QDate date(year, month, day);
  // The date check also refuses days that don't exist, such as "2-30-2025".
  if (!ok[0] || !ok[1] || !ok[2] || !date.isValid()) return std::nullopt;
  // The time of day is not in the key; 23:59 matches the hour and minute
  // saveScheduleInfoWithDate() gives the scheduler.
  return QDateTime(date, QTime(23, 59, 0), Qt::LocalTime);
}

QString QXScheduleForDeletionHelper::getFullPathWithNode(const DeletionNode& node) {
  if (!node.isCloud()) return node.localPath;
  // The account email keeps equal paths in two accounts of one service apart. The two-argument
  // arg() fills both places in one pass, so a "%2" inside the name is left alone.
  const QString prefix =
      node.cloudName == "Linkora" ? node.cloudName : QString("%1(%2)").arg(node.cloudName, node.accountEmail);
  return joinCloudPath(prefix, node.cloudPath);
}

bool QXScheduleForDeletionHelper::isBelow(const QString& path, const QString& folder) {
  if (folder.isEmpty() || path.size() <= folder.size()) return false;
  // Comparing with a trailing slash stops "/a/bc" from counting as below "/a/b".
  const QString base = folder.endsWith('/') ? folder : folder + '/';
  return path.startsWith(base);
}

bool QXScheduleForDeletionHelper::hasDeletionScheduledForNode(const DeletionNode& node) {
  const QString p = getFullPathWithNode(node);
  return !p.isEmpty() && readList().contains(p);
}

bool QXScheduleForDeletionHelper::hasDeletionScheduledForPath(const QString& path) { return readList().contains(path); }

bool QXScheduleForDeletionHelper::hasParentFolderUnderScheduleDeletionForNode(const DeletionNode& node) {
  const QString p = getFullPathWithNode(node);
  // Entries at any depth above the node count, but an entry for the node itself does not.
  for (const QString& e : readList())
    if (isBelow(p, e)) return true;
  return false;
}

std::optional<QXScheduleForDeletionTaskItem> QXScheduleForDeletionHelper::findScheduledItemWithFullPath(const QString& fullPath) {
  const QVariantMap detail = readDetail();
  // Days are visited in the string order of their keys, not by date: "10-1-2025" comes before
  // "9-1-2025". For a path with several records, the first in that order is returned.
  for (auto it = detail.cbegin(); it != detail.cend(); ++it)
    for (const QVariant& r : it.value().toList())
      if (r.toMap().value("s4dfullpath").toString() == fullPath) return QXScheduleForDeletionTaskItem(r.toMap());
  return std::nullopt;
}

QList<QXScheduleForDeletionTaskItem> QXScheduleForDeletionHelper::findScheduledItemsBeforeCurrentTime() {
  const QDateTime now = Clock::shared().now();
  QList<QXScheduleForDeletionTaskItem> items;
  const QVariantMap detail = readDetail();
  for (auto it = detail.cbegin(); it != detail.cend(); ++it) {
    const auto due = getDateFromString(it.key());
    // A day is due from 23:59 local time on, that minute included. Keys that don't parse are
    // skipped.
    if (!due || *due > now) continue;
    for (const QVariant& r : it.value().toList()) items << QXScheduleForDeletionTaskItem(r.toMap());
  }
  return items;
}

QList<QXScheduleForDeletionTaskItem> QXScheduleForDeletionHelper::allScheduledItems() {
  QList<QXScheduleForDeletionTaskItem> items;
  const QVariantMap detail = readDetail();
  for (auto it = detail.cbegin(); it != detail.cend(); ++it)
    for (const QVariant& r : it.value().toList()) items << QXScheduleForDeletionTaskItem(r.toMap());
  return items;
}

QMap<QString, QString> QXScheduleForDeletionHelper::failedInfo() {
  QMap<QString, QString> out;
  const QVariantMap stored = UserDefaults::standard().dictionaryForKey(kFailedKey);
  for (auto it = stored.cbegin(); it != stored.cend(); ++it) out.insert(it.key(), it.value().toString());
  return out;
}

void QXScheduleForDeletionHelper::addRecord(const QVariantMap& record, const QDateTime& expireDate) {
  assertMainThread();
  QStringList list = readList();
  QVariantMap detail = readDetail();
  const QString key = getDateStringFromDate(expireDate);
  QVariantList day = detail.value(key).toList();
  // The path is appended even if already listed, so the list holds it once per record.
  list << record.value("s4dfullpath").toString();
  day << record;
  detail.insert(key, day);
  storeList(list);
  storeDetail(detail);
  // The scheduler entry comes last, when the day's records are already stored.
  saveScheduleInfoWithDate(expireDate);
}

void QXScheduleForDeletionHelper::addDeletionScheduledForNode(const DeletionNode& node, const QDateTime& expireDate) {
  const QString fullPath = getFullPathWithNode(node);
  if (fullPath.isEmpty()) return;
  QVariantMap record{{"s4dfullpath", fullPath}, {"s4dexpiredate", expireDate}};
  if (node.isCloud()) {
    record.insert("s4dentryid", node.entryId);
    record.insert("s4dparentid", node.parentId);
    record.insert("s4dcloudservicename", node.cloudName);
    // The identifier stays empty here just as getFullPathWithNode() leaves the account out of the
    // path.
    record.insert("s4dcloudidentifier", node.cloudName == "Linkora" ? QString() : node.accountIdentifier);
  } else {
    // The object the path names now, not followed: the run deletes only that object.
    const QString identity = QXScheduleForDeletionTaskItem::identityOf(node.localPath);
    if (!identity.isEmpty()) record.insert("s4didentity", identity);
  }
  addRecord(record, expireDate);
}

void QXScheduleForDeletionHelper::addDeletionScheduledForItem(const QXScheduleForDeletionTaskItem& item,
                                                              const QDateTime& expireDate) {
  QVariantMap record{{"s4dfullpath", item.fullPath}, {"s4dexpiredate", expireDate}};
  // A non-empty entry id selects the cloud fields. Otherwise the item's own identity is carried
  // over instead of being read from disk again, so a new date still refers to the object recorded
  // earlier.
  if (!item.entryId.isEmpty()) {
    record.insert("s4dentryid", item.entryId);
    record.insert("s4dparentid", item.parentId);
    record.insert("s4dcloudservicename", item.cloudName);
    record.insert("s4dcloudidentifier", item.cloudIdentifier);
  } else if (item.hasIdentity()) {
    record.insert("s4didentity", item.identity());
  }
  addRecord(record, expireDate);
}

void QXScheduleForDeletionHelper::changeDeletionScheduledForNode(const DeletionNode& node, const QDateTime& expireDate) {
  // The old records must go first: deletion drops every record of the path and would take the new
  // one with it.
  deleteDeletionScheduledForNode(node);
  addDeletionScheduledForNode(node, expireDate);
}

void QXScheduleForDeletionHelper::changeDeletionScheduledForItem(const QXScheduleForDeletionTaskItem& item,
                                                                 const QDateTime& expireDate) {
  deleteDeletionScheduledForFullPath(item.fullPath);
  addDeletionScheduledForItem(item, expireDate);
}

void QXScheduleForDeletionHelper::deleteDeletionScheduledForNode(const DeletionNode& node) {
  const QString p = getFullPathWithNode(node);
  if (!p.isEmpty()) deleteDeletionScheduledForFullPath(p);
}

void QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath(const QString& fullPath) {
  assertMainThread();
  QVariantMap failed = UserDefaults::standard().dictionaryForKey(kFailedKey);
  // The failure text goes even when no record of the path is left.
  if (failed.remove(fullPath) > 0) UserDefaults::standard().setObject(kFailedKey, failed);
  // Every record of the path goes: an entry added twice and taken out once is not deleted on its day.
  QVariantMap detail = readDetail();
  bool changed = false;
  // keys() returns a copy, so days can be removed from the map inside the loop.
  for (const QString& key : detail.keys()) {
    QVariantList day = detail.value(key).toList();
    const qsizetype before = day.size();
    day.erase(std::remove_if(day.begin(), day.end(),
                             [&](const QVariant& r) { return r.toMap().value("s4dfullpath").toString() == fullPath; }),
              day.end());
    if (day.size() == before) continue;
    changed = true;
    if (day.isEmpty()) {
      detail.remove(key);
      // The day has no records left, so its scheduler entry goes too.
      removePlistAndScriptForDate(key);
    } else {
      detail.insert(key, day);
    }
  }
  if (!changed) return;
  storeDetail(detail);
  QStringList list = readList();
  // removeAll() matches the loop above, which dropped every record of this path on all days.
  list.removeAll(fullPath);
  storeList(list);
}

void QXScheduleForDeletionHelper::renameDeletionScheduledForPath(const QString& oldPath, const QString& newPath) {
  assertMainThread();
  if (oldPath.isEmpty() || oldPath == newPath) return;
  // Gives the new path for the renamed entry and for entries below it, or nothing for others.
  // Renaming "/a/b" to "/x" turns "/a/b/c" into "/x/c", as mid() keeps the slash, and leaves
  // "/a/bc" alone.
  auto moved = [&](const QString& p) -> std::optional<QString> {
    if (p == oldPath) return newPath;
    if (isBelow(p, oldPath)) return newPath + p.mid(oldPath.size());
    return std::nullopt;
  };
  QStringList list = readList();
  bool listChanged = false;
  for (QString& p : list)
    if (auto m = moved(p)) {
      p = *m;
      listChanged = true;
    }
  if (listChanged) storeList(list);
  QVariantMap detail = readDetail();
  bool changed = false;
  // Only paths inside the records change. Day keys stay, so the scheduler needs no update.
  for (auto it = detail.begin(); it != detail.end(); ++it) {
    QVariantList day = it.value().toList();
    for (QVariant& r : day) {
      QVariantMap m = r.toMap();
      if (auto to = moved(m.value("s4dfullpath").toString())) {
        m.insert("s4dfullpath", *to);
        // toMap() and toList() return copies, so the edited record goes back into the day and the
        // day back into the map.
        r = m;
        changed = true;
      }
    }
    it.value() = day;
  }
  if (changed) storeDetail(detail);
}

void QXScheduleForDeletionHelper::renameDeletionScheduledForEntryId(const QString& entryId, const QString& newName) {
  assertMainThread();
  if (entryId.isEmpty()) return;
  QVariantMap detail = readDetail();
  QList<std::pair<QString, QString>> renamed;
  for (auto it = detail.begin(); it != detail.end(); ++it) {
    QVariantList day = it.value().toList();
    for (QVariant& r : day) {
      QVariantMap m = r.toMap();
      if (m.value("s4dentryid").toString() != entryId) continue;
      const QString old = m.value("s4dfullpath").toString();
      m.insert("s4dfullpath", withLastComponent(old, newName));
      // The list holds no entry ids, so the old and new paths are collected here to find its
      // matching lines afterwards.
      renamed << std::pair{old, m.value("s4dfullpath").toString()};
      r = m;
    }
    it.value() = day;
  }
  if (renamed.isEmpty()) return;
  storeDetail(detail);
  QStringList list = readList();
  for (const auto& [from, to] : renamed)
    for (QString& p : list)
      if (p == from) p = to;
  storeList(list);
}

// Clears the due days after a run. Records whose path is in `failed` stay, and with them their day
// and its scheduler entry; a null `failed` keeps none.
void QXScheduleForDeletionHelper::removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* failed) {
  assertMainThread();
  const QDateTime now = Clock::shared().now();
  QStringList list = readList();
  QVariantMap detail = readDetail();
  for (const QString& key : detail.keys()) {
    const auto due = getDateFromString(key);
    // The same test as in findScheduledItemsBeforeCurrentTime(), but with the clock read anew.
    if (!due || *due > now) continue;
    QVariantList kept;
    for (const QVariant& r : detail.value(key).toList()) {
      const QString p = r.toMap().value("s4dfullpath").toString();
      if (failed && failed->contains(p))
        kept << r;
      else
        list.removeAll(p);
    }
    if (kept.isEmpty()) {
      detail.remove(key);
      removePlistAndScriptForDate(key);
    } else {
      detail.insert(key, kept);
    }
  }
  storeList(list);
  storeDetail(detail);
}

void QXScheduleForDeletionHelper::addFailedInfo(const QMap<QString, QString>& failed) {
  assertMainThread();
  QVariantMap stored = UserDefaults::standard().dictionaryForKey(kFailedKey);
  // Merges into the stored texts: a path already there gets the new text, other paths keep theirs.
  for (auto it = failed.cbegin(); it != failed.cend(); ++it) stored.insert(it.key(), it.value());
  UserDefaults::standard().setObject(kFailedKey, stored);
}

void QXScheduleForDeletionHelper::setFailedInfo(const QMap<QString, QString>& failed) {
  assertMainThread();
  // Starting from an empty map replaces the whole stored set, so an empty `failed` clears it.
  QVariantMap stored;
  for (auto it = failed.cbegin(); it != failed.cend(); ++it) stored.insert(it.key(), it.value());
  UserDefaults::standard().setObject(kFailedKey, stored);
}

void QXScheduleForDeletionHelper::saveScheduleInfoWithDate(const QDateTime& date) {
  const QDate d = date.toLocalTime().date();
  Schedule s;
  s.kind = ScheduleKind::Deletion;
  // The same key as in the detail map, which lets removePlistAndScriptForDate() find this schedule
  // by day.
  s.key = getDateStringFromDate(date);
  s.command = "runs4d";
  CalendarEntry at;
  at.year = d.year();
  // With the year set as well, the entry names one calendar day: "3-5-2025" gives year 2025, month
  // 3, day 5, at 23:59.
  at.months = {d.month()};
  at.days = {d.day()};
  at.hour = 23;
  at.minute = 59;
  ScheduleAgent agent;
  agent.entries = {at};
  s.agents = {agent};
  Scheduler::shared().save(s);
}

void QXScheduleForDeletionHelper::removePlistAndScriptForDate(const QString& key) {
  Scheduler::shared().remove(ScheduleKind::Deletion, key);
}

}  // namespace quova

// The deletion schedule's store: local files and folders and cloud items to delete on a chosen day, kept
// in three user defaults (the list of full paths, the records by day key, the failed deletions with
// their reasons), and one scheduler agent per day, which runs `quova --script runs4d` at 23:59 of it.
//
// A day key is "M-d-yyyy" in ASCII digits (3-7-2026); its entries fall due at 23:59 local time of that
// day. A local entry is known by its path and records the identity of the object the path named when it
// was scheduled; a cloud entry by the service's prefix ("Linkora", else "Service(e-mail)") joined with its
// path in the account, and records its entry and parent ids, service name and account.
//
// Every call reads the defaults afresh and writes whole values back, on the main thread only. Taking a
// path out removes every record of it; renaming a local folder moves the entries below it too; a parent
// folder is a parent by whole path components.
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "core/deletion/QXScheduleForDeletionTaskItem.h"

namespace quova {

// What the callers schedule: a local path, or a cloud item.
struct DeletionNode {
  QString localPath;
  QString cloudName;          // "Dropbox", "Google Drive", "OneDrive" or "Linkora"
  QString accountIdentifier;  // the service's account identifier
  QString accountEmail;       // the e-mail address recorded for the account
  QString cloudPath;          // the item's path inside the account
  QString entryId;
  QString parentId;

  static DeletionNode local(const QString& path);
  static DeletionNode cloud(const QString& cloudName, const QString& accountIdentifier, const QString& accountEmail,
                            const QString& cloudPath, const QString& entryId, const QString& parentId);
  bool isCloud() const { return !cloudName.isEmpty(); }
};

class QXScheduleForDeletionHelper {
 public:
  static constexpr const char* kListKey = "scheduleForDeletionListKey";
  static constexpr const char* kDetailKey = "scheduleForDeletionAllInDetailKey";
  static constexpr const char* kFailedKey = "scheduleForDeletionFailedInfoKey";

  // Day keys.
  static QString getDateStringFromDate(const QDateTime& date);
  static std::optional<QDateTime> getDateFromString(const QString& key);  // 23:59 local time of the day
  static QString getFullPathWithNode(const DeletionNode& node);

  // Questions.
  static bool hasDeletionScheduledForNode(const DeletionNode& node);
  static bool hasDeletionScheduledForPath(const QString& path);
  static bool hasParentFolderUnderScheduleDeletionForNode(const DeletionNode& node);
  static std::optional<QXScheduleForDeletionTaskItem> findScheduledItemWithFullPath(const QString& fullPath);
  static QList<QXScheduleForDeletionTaskItem> findScheduledItemsBeforeCurrentTime();
  static QList<QXScheduleForDeletionTaskItem> allScheduledItems();
  static QMap<QString, QString> failedInfo();

  // Changes.
  static void addDeletionScheduledForNode(const DeletionNode& node, const QDateTime& expireDate);
  static void addDeletionScheduledForItem(const QXScheduleForDeletionTaskItem& item, const QDateTime& expireDate);
  static void changeDeletionScheduledForNode(const DeletionNode& node, const QDateTime& expireDate);
  static void changeDeletionScheduledForItem(const QXScheduleForDeletionTaskItem& item, const QDateTime& expireDate);
  static void deleteDeletionScheduledForNode(const DeletionNode& node);
  static void deleteDeletionScheduledForFullPath(const QString& fullPath);
  static void renameDeletionScheduledForPath(const QString& oldPath, const QString& newPath);
  static void renameDeletionScheduledForEntryId(const QString& entryId, const QString& newName);
  // Drops every due entry except those the failures name (all of them when `failed` is null).
  static void removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* failed);
  static void addFailedInfo(const QMap<QString, QString>& failed);
  // Replaces the failed deletions with these (the failed list's window after a removal).
  static void setFailedInfo(const QMap<QString, QString>& failed);

  // Whether `path` lies below `folder`, by whole components.
  static bool isBelow(const QString& path, const QString& folder);

 private:
  static void addRecord(const QVariantMap& record, const QDateTime& expireDate);
  static void saveScheduleInfoWithDate(const QDateTime& date);
  static void removePlistAndScriptForDate(const QString& key);
};

}  // namespace quova

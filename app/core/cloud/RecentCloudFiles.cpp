// The records are read and changed through the one locked store (RecentCloudFilesStore); this file reads
// them in the sidebar's terms and forgets one, for the sidebar's and the document controller's "Remove".
#include "core/cloud/RecentCloudFiles.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "core/cloud/RecentCloudFilesStore.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova::RecentCloudFiles {

QVariantList records() { return RecentCloudFilesStore::shared()->records(); }

void setRecords(const QVariantList& list) { RecentCloudFilesStore::shared()->setRecords(list); }

QString keyOf(const QVariant& record) {
  const QVariantMap m = record.toMap();
  return m.isEmpty() ? QString() : m.firstKey();
}

QStringList valuesOf(const QVariant& record) {
  const QVariantMap m = record.toMap();
  return m.isEmpty() ? QStringList() : m.first().toStringList();
}

QString notFoundText() {
  return "The file cannot be found in this cloud. \u201CRemove\u201D forgets it and moves its local copy to the Trash.";
}

bool forgetRecord(const QString& entryId, QString* trashedPath, QString* error) {
  bool found = false;
  QString copy;
  RecentCloudFilesStore::shared()->changeRecords([&](QVariantList& list) {
    for (qsizetype i = 0; i < list.size(); ++i) {
      if (keyOf(list[i]) != entryId) continue;
      copy = QUrl(valuesOf(list[i]).value(1)).toLocalFile();
      list.removeAt(i);
      found = true;
      return;
    }
  });
  if (!found) return false;
  UserDefaults::standard().synchronize();
  if (!copy.isEmpty() && QFileInfo::exists(copy)) {
    QString why;
    if (!Workspace::moveToTrash(copy, trashedPath, &why)) {
      SystemLog::shared().write("The copy " + copy + " was not moved to the Trash: " + why);
      if (error) *error = why;
    }
  }
  return true;
}

}  // namespace quova::RecentCloudFiles

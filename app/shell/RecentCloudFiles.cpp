// The records live in the user defaults as the cloud download writes them; this file only reads them
// and forgets one, for the sidebar's and the document controller's "Remove".
#include "shell/RecentCloudFiles.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova::RecentCloudFiles {

namespace {
// Reads the list of records under one defaults key, takes a record apart into its id and its
// values, and drops a record together with its local copy. Each change writes the whole list back.
const char kKey[] = "kRecentCloudFilesArray";
}

QVariantList records() { return UserDefaults::standard().arrayForKey(kKey); }

void setRecords(const QVariantList& list) { UserDefaults::standard().setObject(kKey, list); }

QString keyOf(const QVariant& record) {
  // A record is a map whose first key is the entry's id and whose value is a string list; a record
  // that is no map gives an empty id.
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
  QVariantList list = records();
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (keyOf(list[i]) != entryId) continue;
    // The second value is the local copy's URL. A missing value or a URL that is not a file URL
    // gives an empty path, and the Trash step is skipped.
    const QString copy = QUrl(valuesOf(list[i]).value(1)).toLocalFile();
    if (!copy.isEmpty() && QFileInfo::exists(copy)) {
      QString why;
      // A failed move does not keep the record: it is still removed and the result is true, so the
      // caller learns of the failure from error alone.
      if (!Workspace::moveToTrash(copy, trashedPath, &why)) {
        SystemLog::shared().write("The copy " + copy + " was not moved to the Trash: " + why);
        if (error) *error = why;
      }
    }
    list.removeAt(i);
    setRecords(list);
    UserDefaults::standard().synchronize();
    return true;
  }
  return false;
}

}  // namespace quova::RecentCloudFiles

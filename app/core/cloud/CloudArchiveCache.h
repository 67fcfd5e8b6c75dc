// The cache of cloud archives opened for reading and their recent-files record: a downloaded archive
// is recorded in "kRecentCloudFilesArray" (one element per entry id and cloud name, "NewDownload" or
// "OldDownload") and moved into its cache folder, PickerDownloadAndUploadSubFolder / cloud name /
// account label / time / cloud name / file name, each a single safe name. A new download of a recorded
// file deletes the earlier copy only when it lies inside our cloud folder (told by the folder's device
// and inode, links resolved) and no open document uses it. Used on the main thread.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/cloud/QXPickerItem.h"

namespace quova::CloudArchiveCache {

// PickerDownloadAndUploadSubFolder in the private temporary directory ("" when there is none).
QString folder();

struct Recorded {
  QString copy;        // the cached file, or the downloaded one when it could not be moved
  QDateTime modified;  // the copy's modification time
  QString state;       // "NewDownload" or "OldDownload"
  QString keptEarlier; // the earlier copy, kept because an open document used it ("" none)
};

// Records the download of the item's file at `downloaded` (its account shown as `accountLabel`) and
// moves it into its cache folder; the work folder that held it goes once empty. `openDocuments` are the
// files the open documents use.
Recorded recordAndCache(const PickerItemRef& item, const QString& downloaded, const QString& accountLabel,
                        const QStringList& openDocuments);

// Moves the file into a new cache folder of the cloud and account; the cached file, or "" when it could
// not be moved (the file then stays where it was). The work folder that held it goes once empty.
QString moveIntoCache(const QString& cloudName, const QString& accountLabel, const QString& file);

// Deletes an earlier copy once it is ours and no open document uses it; false when it stays.
bool removeEarlierCopy(const QString& path, const QStringList& openDocuments);
// Whether the path lies inside folder() (the folder itself counts as outside).
bool isInsideCloudFolder(const QString& path);
// Whether the two paths name one file (device and inode; a missing one names none).
bool isSameFile(const QString& a, const QString& b);

}  // namespace quova::CloudArchiveCache

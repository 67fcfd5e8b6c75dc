// The records of cloud archives downloaded for opening ("kRecentCloudFilesArray"): one-key maps from the
// cloud entry id to [cloud name, the local copy's URL text, the account, the download mark, the parent
// entry id]. Forgetting a record moves its local copy to the Trash rather than deleting it: when the
// archive is gone from its cloud the copy is the last one there is.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace quova::RecentCloudFiles {

QVariantList records();
void setRecords(const QVariantList& list);
// A record's entry id and its values.
QString keyOf(const QVariant& record);
QStringList valuesOf(const QVariant& record);
// The informative text of the not-found alert whose "Remove" forgets the record.
QString notFoundText();
// Removes the first record of the entry id, moves its local copy (when it exists) to the Trash and saves
// the defaults. False when no record has the id; the record goes also when the copy could not be moved
// (its path and why in `error`).
bool forgetRecord(const QString& entryId, QString* trashedPath = nullptr, QString* error = nullptr);

}  // namespace quova::RecentCloudFiles

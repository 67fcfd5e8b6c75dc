// One scheduled deletion as the store hands it to the run and the windows: a snapshot of its record
// (nothing written to it reaches the store). A local entry carries the device and inode its path named
// when it was scheduled, so that the run deletes only that object.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace quova {

class QXScheduleForDeletionTaskItem {
 public:
  QXScheduleForDeletionTaskItem() = default;
  explicit QXScheduleForDeletionTaskItem(const QVariantMap& record);

  QString fullPath;
  QDateTime expireDate;
  QString entryId;  // empty for a local entry
  QString parentId;
  QString cloudName;
  QString cloudIdentifier;
  // The local object's identity when it was scheduled; 0 and 0 when unknown (a record made before
  // identities were kept, or a path that did not exist).
  quint64 device = 0;
  quint64 inode = 0;

  bool isCloud() const { return !entryId.isEmpty(); }
  // The day key of the expiry date ("M-d-yyyy").
  QString expireDateString() const;
  // Whole days from 00:00 today to the expiry date, never below 0.
  int daysLeft() const;
};

}  // namespace quova

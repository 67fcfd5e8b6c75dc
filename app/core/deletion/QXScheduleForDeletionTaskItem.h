// One scheduled deletion as the store hands it to the run and the windows: a snapshot of its record
// (nothing written to it reaches the store). A local entry carries the identity of what its path named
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
  // The local object's identity when it was scheduled: its device, inode, kind (the mode's type bits)
  // and birth time ("" where the file system keeps none). Inode numbers are reused at once, so the kind
  // and the birth time tell a new object from the old one. All empty when unknown (the path did not exist).
  QString identity() const { return identityText; }
  bool hasIdentity() const { return !identityText.isEmpty(); }
  // The identity of what `name` in the folder `dfd` is now, not followed; "" when nothing is there.
  static QString identityAt(int dfd, const char* name);
  static QString identityOf(const QString& path);
  QString identityText;

  bool isCloud() const { return !entryId.isEmpty(); }
  // The day key of the expiry date ("M-d-yyyy").
  QString expireDateString() const;
  // Whole days from 00:00 today to the expiry date, never below 0.
  int daysLeft() const;
};

}  // namespace quova

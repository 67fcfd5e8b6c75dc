// Moves members to other folders inside the archive, after the user chose the target in the move
// sheet. The entries under the new paths are rebuilt after the run whether or not the move succeeded,
// so the window shows the archive as it is; a failure's alert then runs what the document prepared
// (the move sheet again).
#pragma once

#include <QStringList>

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXMoveOperation : public QXZipOperation {
 public:
  explicit QXMoveOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  void setEntriesToMove(const EntryList& entries) { entries_ = entries; }
  const EntryList& entriesToMove() const { return entries_; }
  void setTheNewPathOfEntries(const QStringList& paths) { newPaths_ = paths; }
  const QStringList& theNewPathOfEntries() const { return newPaths_; }

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  AlertRequest createErrorAlertWithError(const QvErrorDescription& error) override;

 private:
  EntryList entries_;
  QStringList newPaths_;
};

}  // namespace quova

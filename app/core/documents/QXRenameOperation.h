// Renames one entry, or moves it to another path inside the archive. A failure shows the alert its
// code calls for (a taken or invalid name, told for a file or a folder) and then runs what the
// document prepared for it, such as the rename sheet again. The result is told by lastError alone.
#pragma once

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXRenameOperation : public QXZipOperation {
 public:
  explicit QXRenameOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  EntryPtr entryToRename() const;
  void setEntryToRename(const EntryPtr& entry);
  // The full new path inside the archive.
  QString theNewPathOfEntry() const;
  void setTheNewPathOfEntry(const QString& path);
  QString caption() const override { return "Renaming"; }

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  AlertRequest createErrorAlertWithError(const QvErrorDescription& error) override;

 private:
  mutable std::mutex mutex_;
  EntryPtr entry_;
  QString newPath_;
};

}  // namespace quova

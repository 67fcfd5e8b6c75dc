// Puts an edited copy of one archive entry back: the file is added under the entry's folder, which
// replaces the member of that path in the same rewrite, so a failed add leaves the old member in place.
#pragma once

#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXZipEntry.h"

namespace quova {

class QXUpdateFilesOperation : public QXAddFilesOperation {
 public:
  QXUpdateFilesOperation(QXZipArchive* archive, const QString& fileToUpdate, EntryPtr updateEntry);
  const EntryPtr& updateEntry() const { return entry_; }

 protected:
  void operateOnArchive(QXZipArchive* archive) override;

 private:
  EntryPtr entry_;
};

}  // namespace quova

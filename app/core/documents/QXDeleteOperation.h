// Deletes entries of a document (a folder with everything below it) after checking that their
// passwords are known: a failed or cancelled check deletes nothing and shows nothing. The whole tree
// is read again afterwards, unless a delete of files alone already left it as the archive is. The result is told by lastError alone.
#pragma once

#include "core/documents/QXZipEntry.h"
#include "core/documents/QXZipOperation.h"

namespace quova {

class QXDeleteOperation : public QXZipOperation {
 public:
  explicit QXDeleteOperation(QXZipArchive* archive) : QXZipOperation(archive) {}
  EntryList entriesToDelete() const;
  void setEntriesToDelete(const EntryList& entries);
  bool removePasswordCheck() const { return removePasswordCheck_.load(); }
  void setRemovePasswordCheck(bool remove) { removePasswordCheck_.store(remove); }
  QString caption() const override;

 protected:
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  AlertRequest createErrorAlertWithError(const QvErrorDescription& error) override;

 private:
  mutable std::mutex mutex_;
  EntryList entries_;
  std::atomic<bool> removePasswordCheck_{false};
  std::atomic<bool> treeSettled_{false};
};

}  // namespace quova

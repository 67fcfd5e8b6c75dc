// The document renames; the operation picks the alert by code and hands the document's after-alert
// block to the base class, which runs it once the alert is dismissed.
#include "core/documents/QXRenameOperation.h"

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

EntryPtr QXRenameOperation::entryToRename() const {
  std::lock_guard lock(mutex_);
  return entry_;
}
void QXRenameOperation::setEntryToRename(const EntryPtr& entry) {
  std::lock_guard lock(mutex_);
  entry_ = entry;
}
QString QXRenameOperation::theNewPathOfEntry() const {
  std::lock_guard lock(mutex_);
  return newPath_;
}
void QXRenameOperation::setTheNewPathOfEntry(const QString& path) {
  std::lock_guard lock(mutex_);
  newPath_ = path;
}

void QXRenameOperation::operateOnArchive(QXZipArchive* archive) {
  const EntryPtr entry = entryToRename();
  const QString newPath = theNewPathOfEntry();
  if (!entry) return;
  if (const QvErrorRef error = archive->renameFile(entry, newPath)) {
    setLastError(error);
    setAfterOperation(archive->afterErrorAlertBlock());
    logAt(Q_FUNC_INFO, __LINE__, "rename failed");
    return;
  }
  archive->updateChildrenOf(QStringList{newPath}, false);
}

AlertRequest QXRenameOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  const EntryPtr entry = entryToRename();
  const bool folder = entry && entry->isFolder();
  const QString newPath = theNewPathOfEntry();
  AlertRequest alert;
  switch (error.code()) {
    case 29:
      return nameTakenWarning();
    case 257:
      alert.message = localizedString(folder ? "kRenameFolderRepetitiveNameAlertMessageText"
                                             : "kRenameFileRepetitiveNameAlertMessageText");
      alert.informativeText = formatString(localizedString(folder ? "kRenameFolderRepetitiveNameAlertInformativeTextFormat"
                                                                  : "kRenameFileRepetitiveNameAlertInformativeTextFormat"),
                                           {newPath});
      return alert;
    case 256:
      alert.message =
          localizedString(folder ? "kRenameFolderInvalidNameAlertMessageText" : "kRenameFileInvalidNameAlertMessageText");
      alert.informativeText = formatString(localizedString(folder ? "kRenameFolderInvalidNameAlertInformativeTextFormat"
                                                                  : "kRenameFileInvalidNameAlertInformativeTextFormat"),
                                           {newPath});
      return alert;
    default:
      return QXZipOperation::createErrorAlertWithError(error);
  }
}

}  // namespace quova

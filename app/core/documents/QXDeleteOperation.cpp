// Check, delete, re-read unless the delete settled the tree. Code 29 has its own warning text.
#include "core/documents/QXDeleteOperation.h"

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EntryPasswordCheck.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

EntryList QXDeleteOperation::entriesToDelete() const {
  std::lock_guard lock(mutex_);
  return entries_;
}
void QXDeleteOperation::setEntriesToDelete(const EntryList& entries) {
  std::lock_guard lock(mutex_);
  entries_ = entries;
}

QString QXDeleteOperation::caption() const { return localizedString("Deleting"); }

void QXDeleteOperation::operateOnArchive(QXZipArchive* archive) {
  const EntryList entries = entriesToDelete();
  if (!removePasswordCheck()) {
    if (const QvErrorRef error = passwordCheckEntries(archive, entries)) {
      QXLog_(QString("Password check before the delete failed with code %1").arg(error->code()));
      return;
    }
  }
  bool settled = false;
  const QvErrorRef error = archive->deleteFiles(entries, &settled);
  treeSettled_.store(settled);
  if (error) {
    setLastError(error);
    logAt(Q_FUNC_INFO, __LINE__, "delete failed");
  }
}

void QXDeleteOperation::afterOperateOnArchive(QXZipArchive* archive) {
  // A delete that settled the tree itself leaves a read nothing to find.
  if (!treeSettled_.exchange(false)) archive->forceLoadChildrenOf(std::nullopt, false);
}

AlertRequest QXDeleteOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  if (error.code() == 29) return nameTakenWarning();
  return QXZipOperation::createErrorAlertWithError(error);
}

}  // namespace quova

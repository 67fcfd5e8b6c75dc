// The move's alerts by error code: 29 (the name exists), 256 (an invalid name), 257 (a folder moved
// into itself or a clash), anything else the internal-error alert with the engine's description.
#include "core/documents/QXMoveOperation.h"

#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

void QXMoveOperation::operateOnArchive(QXZipArchive* archive) {
  if (!archive) return;
  const QvErrorRef error = archive->moveFiles(entries_, newPaths_);
  if (!error) return;
  setLastError(error);
  setAfterOperation(archive->afterErrorAlertBlock());
  logAt(Q_FUNC_INFO, __LINE__, "move failed");
}

void QXMoveOperation::afterOperateOnArchive(QXZipArchive* archive) {
  if (archive) archive->updateChildrenOf(newPaths_, false);
  QXZipOperation::afterOperateOnArchive(archive);
}

AlertRequest QXMoveOperation::createErrorAlertWithError(const QvErrorDescription& error) {
  AlertRequest alert;
  switch (error.code()) {
    case 29:
      alert = nameTakenWarning();
      break;
    case 256:
      alert.message = "Invalid name";
      alert.informativeText = "The file or folder name is invalid. Please choose a different name.";
      break;
    case 257:
      alert.message = localizedString("kMoveItemsErrorAlertMessageText");
      alert.informativeText = localizedString("kMoveItemsErrorAlertInformativeText");
      break;
    default:
      return QXZipOperation::createErrorAlertWithError(error);
  }
  return alert;
}

}  // namespace quova

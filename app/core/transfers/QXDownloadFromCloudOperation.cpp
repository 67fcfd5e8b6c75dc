// The download's task kinds, its target check and its completion log line.
#include "core/transfers/QXDownloadFromCloudOperation.h"

#include <QFileInfo>

#include "platform/SystemLog.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"

namespace quova {

using namespace Treeloom;

// Supplies what the download adds to the base's transfer run: a check of the local target, the
// task for each node and the handling of a finished task. The constructor takes the cloud service
// from the last source item and sets none for an empty list, on which last() may not be called.
// The context info is separate from the run and kept under its own mutex.
QXDownloadFromCloudOperation::QXDownloadFromCloudOperation(QXZipArchive* archive, QList<PickerItemRef> sourceItems,
                                                           const QString& targetFolder)
    : QXCloudServiceOperation(archive, TransferDirection::Download, sourceItems,
                              PickerItemRef::initWithLocalPath(targetFolder, true)) {
  if (!sourceItems.isEmpty()) setUsingCloudService(sourceItems.last().cloudService());
}

void QXDownloadFromCloudOperation::setContextInfo(const QVariantMap& info) {
  std::lock_guard lock(contextMutex_);
  contextInfo_ = info;
}
// The copy is made while the lock is held, so a caller never sees a map that setContextInfo is
// halfway through replacing.
QVariantMap QXDownloadFromCloudOperation::contextInfo() const {
  std::lock_guard lock(contextMutex_);
  return contextInfo_;
}

bool QXDownloadFromCloudOperation::checkTarget(QString* reason) {
  const QFileInfo info(target().localPath());
  // A missing path fails isDir too, so a folder that does not exist is refused here and not
  // created.
  if (target().localPath().isEmpty() || !info.isDir() || !info.isWritable()) {
    *reason = QString("\"%1\" is not a folder that can be written to.").arg(target().localPath());
    return false;
  }
  return true;
}

// The node's dynamic type picks the task. Null comes back for a target that is no local folder and
// for a node that is neither cloud kind; only a folder's task also takes itemCompletion.
Task* QXDownloadFromCloudOperation::makeTask(const std::shared_ptr<NItem>& node, const std::shared_ptr<NItem>& targetNode,
                                             TaskProgressCallback progress, TaskCompletionCallback completion,
                                             TaskCompletionCallback itemCompletion, TaskAlertCallback alert) {
  auto target = std::dynamic_pointer_cast<NLocalFolder>(targetNode);
  if (!target) return nullptr;
  if (auto file = std::dynamic_pointer_cast<NCloudFile>(node)) return file->DownloadTo(target, progress, completion, alert);
  if (auto folder = std::dynamic_pointer_cast<NCloudFolder>(node))
    return folder->DownloadTo(target, progress, completion, itemCompletion, alert);
  return nullptr;
}

void QXDownloadFromCloudOperation::taskCompleted(Task*) {
  SystemLog::shared().write(QString(kCompletedLogLine).arg(completedCount()));
}

bool QXDownloadFromCloudOperation::delegateIsProgressWindow() const {
  // A cross cast: the mark is no base of the delegate's own interface, so only the object's real
  // type can tell. A null delegate gives false.
  return dynamic_cast<DownloadProgressDelegateMark*>(delegate().get()) != nullptr;
}

}  // namespace quova

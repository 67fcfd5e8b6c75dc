// Neither success nor an error: the tree shows the outcome.
#include "core/documents/QXForceLoadChildrenOperation.h"

#include "core/documents/QXZipArchive.h"

namespace quova {

// Holds one folder path and, when the operation runs, has the archive load that folder's children;
// the mutex lets one thread replace the path while another reads it.
QXForceLoadChildrenOperation::QXForceLoadChildrenOperation(QXZipArchive* archive, const QString& childrenOfPath)
    : QXZipOperation(archive), parentPath_(childrenOfPath) {}

QString QXForceLoadChildrenOperation::parentPath() const {
  std::lock_guard lock(mutex_);
  return parentPath_;
}
void QXForceLoadChildrenOperation::setParentPath(const QString& path) {
  std::lock_guard lock(mutex_);
  parentPath_ = path;
}

void QXForceLoadChildrenOperation::operateOnArchive(QXZipArchive* archive) {
  // parentPath() returns a copy, so the lock is released before the load starts.
  archive->forceLoadChildrenOf(parentPath(), true);
}

}  // namespace quova

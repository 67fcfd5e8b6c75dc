// The entry's parent is the target folder ("" for the root); success is left as the base class has it.
#include "core/documents/QXUpdateOperation.h"

#include "core/documents/DocumentStrings.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"

namespace quova {

QXUpdateOperation::QXUpdateOperation(QXZipArchive* archive, const QStringList& files, const QString& basePath,
                                     EntryPtr entry)
    : QXZipOperation(archive), files_(files), basePath_(basePath), entry_(std::move(entry)) {}

QStringList QXUpdateOperation::files() const {
  std::lock_guard lock(mutex_);
  return files_;
}
QString QXUpdateOperation::basePath() const {
  std::lock_guard lock(mutex_);
  return basePath_;
}
EntryPtr QXUpdateOperation::entry() const {
  std::lock_guard lock(mutex_);
  return entry_;
}

QString QXUpdateOperation::caption() const { return localizedString("Updating"); }

void QXUpdateOperation::operateOnArchive(QXZipArchive* archive) {
  const EntryPtr target = entry();
  const QString kept = archive->password();
  const bool cleared = target && !target->isEncrypted();
  if (cleared) archive->setPassword(QString());
  QXZipFolder* parent = target ? target->parent() : nullptr;
  const QString folder = parent && parent->parent() ? parent->path() : QString();
  setLastError(archive->updateFiles(files(), basePath(), folder));
  if (cleared) archive->setPassword(kept);
}

}  // namespace quova

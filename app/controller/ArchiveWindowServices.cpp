// The children's read is a QXForceLoadChildrenOperation on the archive's own queue, so it waits its turn
// behind a load or a change; its end hops back to the main thread.
#include "controller/ArchiveWindowServices.h"

#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "documents/QXForceLoadChildrenOperation.h"
#include "documents/QXZipArchive.h"
#include "platform/MainThread.h"

namespace quova {

void ArchiveWindowServices::forceLoadChildren(const QString& path, std::function<void()> done) {
  if (!archive_) {
    if (done) done();
    return;
  }
  auto op = std::make_shared<QXForceLoadChildrenOperation>(archive_.data(), path);
  op->setCompletionBlock([done = std::move(done)] {
    if (done) MainThread::post(done);
  });
  archive_->performOperation(op);
}

QString ArchiveWindowServices::defaultCloudServiceName() const {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  return QXSingletonCloudServiceDictionary::getCloudServiceName(registry.getDefaultCloudService());
}

}  // namespace quova

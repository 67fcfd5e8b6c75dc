// The children's read is a QXForceLoadChildrenOperation on the archive's own queue, so it waits its turn
// behind a load or a change; its end hops back to the main thread.
#include "controller/ArchiveWindowServices.h"

#include "analytics/QXTallyportHelper.h"
#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "controller/QXAppDelegate.h"
#include "controller/QXDocumentController.h"
#include "documents/QXForceLoadChildrenOperation.h"
#include "documents/QXZipArchive.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"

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

QString ArchiveWindowServices::archiveCloudServiceName() const {
  QXDocumentController* controller = QXDocumentController::shared();
  if (!archive_ || !controller) return {};
  const CloudFileLink link = controller->seam().cloudFile(archive_.data());
  if (link.entryId.isEmpty()) return {};
  // The last name the registry holds the account under.
  QString name;
  const auto services = QXSingletonCloudServiceDictionary::getInstance().cloudServiceDictionary();
  for (auto it = services.begin(); it != services.end(); ++it)
    if (link.service && it.value().get() == link.service.get()) name = it.key();
  return name.isEmpty() ? link.cloudName : name;
}

void ArchiveWindowServices::abandonQuitAfterSave() {
  if (QXAppDelegate* delegate = QXAppDelegate::instance())
    NotificationCenter::defaultCenter().removeObserver(delegate, "QXCloseApplicationAfterSaveCompletedNotification");
}

void ArchiveWindowServices::trackEvent(const QString& event, const QVariantMap& data) {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(event, data);
}

}  // namespace quova

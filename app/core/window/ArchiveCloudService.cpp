// Service answers come on the framework's threads; each is posted to the main thread before anything is
// shown, registered or handed to a block, with a weak hold on the view controller.
#include "core/window/ArchiveCloudService.h"

#include <QFileInfo>

#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/window/OperationPrompts.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {

namespace {

using Registry = QXSingletonCloudServiceDictionary;
using Guard = QPointer<QXZipArchiveViewController>;

void post(const QString& name, const QVariant& object) { NotificationCenter::defaultCenter().post(name, object); }

// What a sign-in's end means: signed in, an error to show and retry, or nothing (cancelled, or an error
// of another kind, or no error without a signed-in service).
enum class SignIn { Done, Retry, Nothing };
SignIn outcome(const Stratoline::CloudErrorPtr& error, const CloudServicePtr& service) {
  if (!error) return service->isLogin() ? SignIn::Done : SignIn::Nothing;
  if (error->domain == Stratoline::kCSErrorDomain && error->code != Stratoline::kCSErrorCancelled) return SignIn::Retry;
  return SignIn::Nothing;
}

// The error alert of a failed sign-in: OK tries again, Cancel ends the command.
bool askRetry(const Stratoline::CloudErrorPtr& error) {
  const int answer = Prompter::shared().runAlert({QString::fromStdString(error->localizedDescription), {},
                                                  {QObject::tr("OK"), QObject::tr("Cancel")},
                                                  AlertRequest::Style::Warning});
  return answer == kAlertFirstButton;
}

}  // namespace

ArchiveCloudService::ArchiveCloudService(QXZipArchiveViewController* controller) : controller_(controller) {}

QString ArchiveCloudService::pickerTempFolder() { return CloudArchiveCache::folder(); }

// ---- signing in ----

void ArchiveCloudService::loginCloudService(const CloudServicePtr& service, std::function<void()> completionBlock) {
  if (!service) return;
  Guard guard(controller_);
  // The window may go while the error is up: checked again after it.
  auto again = [guard, service, completionBlock](const Stratoline::CloudErrorPtr& error) {
    if (guard && askRetry(error) && guard) guard->cloudService().loginCloudService(service, completionBlock);
  };
  if (service->className() == "LinkoraService") {
    service->login([guard, service, completionBlock, again](Stratoline::CloudErrorPtr error, std::string) {
      MainThread::post([guard, service, completionBlock, again, error] {
        if (!guard) return;
        switch (outcome(error, service)) {
          case SignIn::Done:
            post("QXAccountNeedUpdateNotification", ServiceVariant(service));
            if (completionBlock) completionBlock();
            return;
          case SignIn::Retry: return again(error);
          case SignIn::Nothing: return;
        }
      });
    });
    return;
  }
  const QString before = QString::fromStdString(service->getAccountIdentifier());
  service->login([guard, service, completionBlock, again, before](Stratoline::CloudErrorPtr error, std::string reported) {
    MainThread::post([guard, service, completionBlock, again, before, error, reported] {
      if (!guard) return;
      const SignIn result = outcome(error, service);
      if (result == SignIn::Retry) return again(error);
      if (result == SignIn::Nothing) return;
      service->loadAccountInfoWithCompletionBlock([guard, service, completionBlock, before, reported](
                                                      std::shared_ptr<const Stratoline::CloudAccountInfo> info,
                                                      Stratoline::CloudErrorPtr infoError) {
        MainThread::post([guard, service, completionBlock, before, reported, info, infoError] {
          const QString name = Registry::getCloudServiceName(service);
          if (infoError || !info) return post("QXUpdateAccountInfoFailedNotification", name);
          const QString id = QString::fromStdString(reported);
          if (service->className() == "DropboxService")
            post("QXDropboxUpdateAccountIdentifierNotification", QStringList{before, id});
          Registry::getInstance().addCloudAccountIdentifier(id, name, QString::fromStdString(info->email));
          post("QXAccountNeedUpdateNotification", ServiceVariant(service));
          if (guard && completionBlock) completionBlock();
        });
      });
    });
  });
  Registry::getInstance().setLastLoginCloudService(service);
}

CloudServicePtr ArchiveCloudService::cloudServiceWithName(const QString& name) const {
  auto& registry = Registry::getInstance();
  if (name != "Linkora") {
    const QStringList ids = registry.getMutliCloudIdentifierDictionary().value(name).toStringList();
    if (!ids.isEmpty())
      if (auto service = registry.getCloudServiceWithCloudName(name, ids.last())) return service;
  }
  return CloudNames::sharedService(name);
}

void ArchiveCloudService::configureDefaultCloudService(const CloudServicePtr& service, std::function<void()> completionBlock) {
  if (!service) return;
  auto makeDefault = [service, completionBlock] {
    Registry::setAsDefaultCloud(service);
    if (completionBlock) completionBlock();
  };
  if (service->isLogin()) return makeDefault();
  loginCloudService(service, makeDefault);
}

// ---- the cloud temp folder ----

void ArchiveCloudService::getCloudTempFolderWithCloudServiceName(const QString& name, FolderBlock onCreated,
                                                                 std::function<void()> reLoginComplete) {
  if (name == "Linkora") return getLinkoraTempFolderOnCloudTempFolderCreatedBlock(std::move(onCreated));
  const CloudServicePtr service = cloudServiceWithName(name);
  if (!service) return;
  if (!service->isLogin()) return loginCloudService(service, std::move(reLoginComplete));
  tempRootFolder_ << PickerItemRef::initWithCloudService(service);
  Guard guard(controller_);
  CloudShareFolders::shareFolder(service, [guard, name, onCreated](std::optional<PickerItemRef> folder, QString error) {
    if (!folder) {
      QXLog_(QString("The upload folder of %1 could not be made: %2").arg(name, error));
      return;
    }
    if (guard && onCreated) onCreated(*folder);
  });
}

void ArchiveCloudService::getCloudTempFolderWithCloudServiceName(const QString& name, FolderBlock onCreated) {
  Guard guard(controller_);
  getCloudTempFolderWithCloudServiceName(name, std::move(onCreated), [guard, name] {
    if (!guard || (name != "Dropbox" && name != "Google Drive" && name != "OneDrive")) return;
    if (const auto& compose = guard->cloudService().composeMailAndInsertTheLinkUsing) compose(name);
  });
}

void ArchiveCloudService::getLinkoraTempFolderOnCloudTempFolderCreatedBlock(FolderBlock onCreated) {
  const CloudServicePtr service = cloudServiceWithName("Linkora");
  if (!service) return;
  Guard guard(controller_);
  auto handOver = [guard, service, onCreated] {
    if (!guard) return;
    const PickerItemRef root = PickerItemRef::initWithCloudService(service);
    guard->cloudService().tempRootFolder_ << root;
    // The listing answers on the main thread.
    root.reloadChildren([guard, root, onCreated](QList<PickerItemRef>, QString) {
      if (guard && onCreated) onCreated(root);
    });
  };
  if (service->isLogin()) return handOver();
  loginCloudService(service, handOver);
}

// ---- work folders and prompts ----

QString ArchiveCloudService::createTempFolderAccordingToTimeWithDir(const QString& dir, QString* error) {
  return TemporaryFolders::makeTimeFolder(dir, error);
}

void ArchiveCloudService::configureDialogWindowControllerDisplayMode(Prompt controller, bool isSingleFileMode) {
  OperationPrompts* prompts = controller_ ? controller_->operationPrompts() : nullptr;
  if (!prompts) return;
  switch (controller) {
    case Prompt::Replace: return prompts->setDisplayMode(OperationPrompts::Kind::Replace, isSingleFileMode);
    case Prompt::Overwrite: return prompts->setDisplayMode(OperationPrompts::Kind::Overwrite, isSingleFileMode);
    case Prompt::Retry: return prompts->setDisplayMode(OperationPrompts::Kind::Retry, isSingleFileMode);
    case Prompt::Other: return;
  }
}

// ---- the changed cloud archive ----

void ArchiveCloudService::resolveFileVersionConflicToModifiedCloudFileWithCloudServiceName(
    const QString& cloudServiceName, std::function<void(bool)> complete) {
  QXZipArchive* archive = controller_ ? controller_->zipArchive() : nullptr;
  if (!archive || !archive->isCloudFile) {
    if (complete) complete(false);
    return;
  }
  resolveFileVersionConflicLinkWithCloudServiceName(cloudServiceName, std::move(complete));
}

void ArchiveCloudService::resolveFileVersionConflicLinkWithCloudServiceName(const QString& cloudServiceName,
                                                                            std::function<void(bool)> complete) {
  if (!controller_) return;
  QXZipArchiveViewController* vc = controller_.data();
  QXZipArchive* archive = vc->zipArchive();
  const QFileInfo file(archive->filePath());
  const QDateTime modified = file.exists() ? file.lastModified() : vc->fileModificationDate();
  if (QXZipArchiveViewController::isZipArchiveModified(modified, vc->modificationDateWhenOpen())) {
    if (complete) complete(false);
    return;
  }
  AlertRequest reminder{StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"),
                        StringsTable::localized("kCloudZipFileSaveReminderInformativeTextFormat").arg(file.fileName(), cloudServiceName),
                        {StringsTable::localized("kCloudZipFileSaveReminderSaveButtonTitle"),
                         StringsTable::localized("kCloudZipFileSaveReminderCancelButtonTitle"),
                         StringsTable::localized("kCloudZipFileSaveReminderDoNotSaveButtonTitle")}};
  reminder.windowTitle = StringsTable::localized("kCloudZipFileSaveReminderWindowTitle");
  alert_ = reminder.message;
  // The window, and this with it, may go while the reminder is up: then nothing follows.
  const Guard guard(controller_);
  const int answer = Prompter::shared().runAlert(reminder);
  if (!guard) return;
  alert_.clear();
  if (answer == kAlertFirstButton + 2) {
    if (complete) complete(false);
    return;
  }
  if (answer != kAlertFirstButton) return;
  const std::optional<PickerItemRef> cloudFile = vc->collaborators()->archiveCloudFile();
  const auto parent = cloudFile && cloudFile->entry() ? cloudFile->entry()->parent() : nullptr;
  if (!parent) {
    Prompter::shared().runAlert({QObject::tr("The cloud folder of this archive is not known."), {}, {},
                                 AlertRequest::Style::Warning});
    return;
  }
  const PickerItemRef folder(parent, cloudFile->cloudService());
  auto upload = std::make_shared<QXUploadToCloudOperation>(
      archive, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(archive->filePath(), false)}, folder);
  upload->setReplaceIfExist(true);
  upload->setDelegate(archive->delegate());
  upload->setUsingCloudService(cloudFile->cloudService());
  std::weak_ptr<QXUploadToCloudOperation> weak = upload;
  upload->setOnAllTaskCompleted([weak, guard, complete] {
    const auto op = weak.lock();
    if (!op || !op->success()) return;
    MainThread::post([guard, complete] {
      if (!guard) return;
      // The cloud holds this file now: it counts as unchanged from here on.
      guard->setModificationDateWhenOpen(QFileInfo(guard->zipArchive()->filePath()).lastModified());
      if (complete) complete(true);
    });
  });
  archive->performOperation(upload);
}

}  // namespace quova

namespace quova {

ArchiveCloudService& QXZipArchiveViewController::cloudService() {
  if (!cloudService_) cloudService_ = std::make_shared<ArchiveCloudService>(this);
  return *cloudService_;
}

}  // namespace quova

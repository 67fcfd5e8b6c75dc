// Writing to the cloud from the archive window: entries unzipped into a work folder and uploaded into a
// cloud folder; the archive saved under a new name (copied, converted when the name asks for another
// of our formats, or every member written anew with the panel's password and filter), uploaded, looked up in its folder (six tries a second apart), recorded
// among the recent cloud files with its cached copy and reopened from there as a cloud archive; local
// items pasted into a cloud folder (the folder's listing dropped a second after an unzip or a paste, so
// that views list it afresh); the archive uploaded to a service's top folder. Every operation goes
// on the document's queue; their ends hop to the main thread, where every later step and block runs.
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/cloud/SafeNames.h"
#include "core/documents/QXConvertOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/QXSaveToMacOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/CloudSaveFormat.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {

constexpr const char* kRefreshExpandedView = "QXRefreshExpandedViewAfterZipFileNotification";
constexpr const char* kDropChildren = "QXCloudFolderChildrenDropNotification";

// The notifications' object for a cloud folder: its entry id and its service.
QVariant folderObject(const PickerItemRef& folder) {
  return QVariantMap{{"entryId", folder.entryId()}, {"service", QVariant::fromValue(static_cast<void*>(folder.cloudService().get()))}};
}

// A second later the views holding the folder's children drop them, so that it lists afresh.
void dropChildrenLater(const PickerItemRef& folder) {
  Clock::shared().performAfter(std::chrono::seconds(1),
                               [folder] { NotificationCenter::defaultCenter().post(kDropChildren, folderObject(folder)); });
}

QString pickerFolder() { return ArchiveCloudService::pickerTempFolder(); }

// A new work folder in the picker's folder; empty after the alert saying why it could not be made.
QString makeWorkFolder() {
  QString error;
  const QString base = pickerFolder();
  const QString folder = base.isEmpty() ? QString() : ArchiveCloudService::createTempFolderAccordingToTimeWithDir(base, &error);
  if (folder.isEmpty())
    Prompter::shared().runAlert({QObject::tr("The folder \u201C%1\u201D couldn't be created.")
                                     .arg(ArchiveCloudService::kPickerDownloadAndUploadTempSubFolder()),
                                 error, {}, AlertRequest::Style::Critical});
  return folder;
}

QString accountOf(const std::shared_ptr<Stratoline::CloudService>& service, const QString& cloudName) {
  if (!service || cloudName == "Linkora") return {};
  return QString::fromStdString(service->getAccountIdentifier());
}

// The folder's path from the account's top folder ("/" for the top itself).
QString cloudPathOf(const PickerItemRef& folder) {
  QStringList names;
  std::shared_ptr<Stratoline::CloudEntry> e = folder.entry();
  while (e) {
    std::shared_ptr<Stratoline::CloudEntry> parent = e->parent();
    if (!parent) break;  // the top folder has no name of its own in the path
    names.prepend(QString::fromStdString(e->name()));
    e = parent;
  }
  return "/" + names.join('/');
}

QString urlText(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

QString fileNameOfUrlText(const QString& text) { return QFileInfo(QUrl(text).toLocalFile()).fileName(); }

// The upload of local items into a cloud folder, its end on the main thread with whether it went
// through (neither failed nor stopped).
std::shared_ptr<QXUploadToCloudOperation> queueUpload(QXZipArchive* archive, const QList<PickerItemRef>& items,
                                                      const PickerItemRef& folder, std::function<void(bool done, QXUploadToCloudOperation* op)> ended) {
  auto upload = std::make_shared<QXUploadToCloudOperation>(archive, items, folder);
  upload->setDelegate(archive->delegate());
  upload->setUsingCloudService(folder.cloudService());
  std::weak_ptr<QXUploadToCloudOperation> weak = upload;
  upload->setCompletionBlock([weak, ended = std::move(ended)] {
    auto op = weak.lock();
    const bool done = op && op->success() && !op->stoped();
    MainThread::post([op, done, ended] { ended(done, op.get()); });
  });
  archive->performOperation(upload);
  return upload;
}

}  // namespace

// ---- unzip into a cloud folder ----

void QXZipArchiveViewController::extractFilesToCloudFolder(const EntryList& entries, const PickerItemRef& folder) {
  if (!folder.cloudService()) return;
  const QString cloudName = QXSingletonCloudServiceDictionary::getCloudServiceName(folder.cloudService());
  UserDefaults& d = UserDefaults::standard();
  d.setObject("prefsLastUnzipCloudName", cloudName);
  d.setObject("prefsLastUnzipCloudIdentifier", accountOf(folder.cloudService(), cloudName));
  QString folderPath = cloudPathOf(folder);
  if (remainLastUnzipPath) folderPath = QFileInfo(folderPath).path();
  d.setObject("prefsLastUnzipFolderPath", folderPath);
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
  remainLastUnzipPath = false;
  const bool single = entries.size() == 1 && entries.first().get() != archive_->rootFolder().get();
  using Prompt = ArchiveCloudService::Prompt;
  for (Prompt p : {Prompt::Replace, Prompt::Overwrite, Prompt::Retry}) cloudService().configureDialogWindowControllerDisplayMode(p, single);

  const QString work = makeWorkFolder();
  if (work.isEmpty()) return;
  auto op = std::make_shared<QXExtractOperation>(archive_);
  op->setDelegate(archive_->delegate());
  op->setDestinationPath(work);
  op->setEntriesToExtract(entries);
  op->setShowInFinder(false);
  QPointer<QXZipArchiveViewController> self(this);
  op->setFinishedBlock([self, work, folder](QXExtractOperation* done) {
    if (!done->success()) return;
    MainThread::post([self, work, folder] {
      if (self && self->alive_) self->uploadUnzipped(work, folder);
    });
  });
  archive_->performOperation(op);
}

void QXZipArchiveViewController::uploadUnzipped(const QString& work, const PickerItemRef& folder) {
  QList<PickerItemRef> items;
  const QDir dir(work);
  for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    if (info.exists()) items << PickerItemRef::initWithLocalPath(info.absoluteFilePath(), info.isDir() && !info.isSymLink());
  if (items.isEmpty()) return;
  QPointer<QXZipArchiveViewController> self(this);
  queueUpload(archive_, items, folder, [self, folder](bool done, QXUploadToCloudOperation*) {
    if (!done) return;
    if (self && self->oneClickToCloud) {
      self->oneClickToCloud = false;
      UserDefaults::standard().setObject("LastSuccessOcuCloudName", QString::fromStdString(folder.cloudService()->className()));
    } else {
      NotificationCenter::defaultCenter().post(kRefreshExpandedView, folderObject(folder));
    }
    dropChildrenLater(folder);
  });
}

// ---- save into a cloud folder ----

void QXZipArchiveViewController::saveToCloudDestination(const CloudSaveChoice& choice, const PickerItemRef& target) {
  using Prompt = ArchiveCloudService::Prompt;
  for (Prompt p : {Prompt::Replace, Prompt::Retry}) cloudService().configureDialogWindowControllerDisplayMode(p, true);
  const CloudSaveFormat::Decision format =
      CloudSaveFormat::decide(choice.name, archive_->filePath(), {choice.password, choice.filterIndex});
  if (!format.refusal.isEmpty()) {
    Prompter::shared().runAlert({tr("The archive was not saved to the cloud."), format.refusal, {}, AlertRequest::Style::Warning});
    return;
  }
  const QString work = makeWorkFolder();
  if (work.isEmpty()) return;
  const QString path = work + "/" + SafeNames::component(choice.name);
  QPointer<QXZipArchiveViewController> self(this);
  const auto upload = [self, path, target] {
    MainThread::post([self, path, target] {
      if (self && self->alive_) self->saveFileToCloud(path, target);
    });
  };
  if (format.rewrite) {
    // Every member into the new archive, with the password and through the filter.
    auto rewrite = std::make_shared<QXConvertOperation>(archive_);
    rewrite->setDelegate(archive_->delegate());
    rewrite->setArchivePath(path);
    rewrite->setSelectedArchiveTypeExtension(format.extension);
    rewrite->setSelectedArchiveType(format.archiveType);
    rewrite->setTheNewPassword(choice.password);
    rewrite->setSelectFilterIndex(CloudSaveFormat::filterLeavesFilesOut(choice.filterIndex) ? choice.filterIndex : -1);
    rewrite->setSelectedFiles(archive_->rootFolder()->children());
    rewrite->setWholeArchive(true);
    rewrite->setOpenNewArchive([upload](const QString&) { upload(); });
    archive_->performOperation(rewrite);
    return;
  }
  if (format.convert) {
    auto save = std::make_shared<QXSaveAsOperation>(archive_);
    save->setDelegate(archive_->delegate());
    save->setArchivePath(path);
    save->setSelectedArchiveTypeExtension(format.extension);
    save->setSelectedArchiveType(format.archiveType);
    save->setSaveOnly(true);
    save->setOnCompleteBlock(upload);
    archive_->performOperation(save);
    return;
  }
  auto copy = std::make_shared<QXSaveToMacOperation>(archive_);
  copy->setTheNewPath(path);
  copy->setDisplayAlertOnError(true);
  copy->setOnCompleteBlock(upload);
  archive_->performOperation(copy);
}

void QXZipArchiveViewController::saveFileToCloud(const QString& path, const PickerItemRef& target) {
  QPointer<QXZipArchiveViewController> self(this);
  queueUpload(archive_, {PickerItemRef::initWithLocalPath(path, false)}, target,
              [self, path](bool done, QXUploadToCloudOperation* op) {
                if (!done || !self || !self->alive_) return;
                self->loadUploadFileRetryCount = 0;
                self->loadUploadedFile({path, op->target()});
              });
}

void QXZipArchiveViewController::loadUploadedFile(const UploadedFileLookup& lookup) {
  QPointer<QXZipArchiveViewController> self(this);
  lookup.targetFolder.loadChildWithName(
      QFileInfo(lookup.uploadedFilePath).fileName(), [self, lookup](std::optional<PickerItemRef> found, long, QString) {
        if (!self || !self->alive_) return;
        if (found && found->isLeaf()) return self->recordUploadedArchive(lookup, *found);
        if (self->loadUploadFileRetryCount > 4) {
          Prompter::shared().runAlert({QString(), tr("Upload file failed, please try again."), {}, AlertRequest::Style::Warning});
          return;
        }
        ++self->loadUploadFileRetryCount;
        Clock::shared().performAfter(std::chrono::seconds(1), [self, lookup] {
          if (self && self->alive_) self->retryLoadUploadedFile(lookup);
        });
      });
}

void QXZipArchiveViewController::retryLoadUploadedFile(const UploadedFileLookup& lookup) { loadUploadedFile(lookup); }

void QXZipArchiveViewController::recordUploadedArchive(const UploadedFileLookup& lookup, const PickerItemRef& file) {
  const auto service = file.cloudService();
  if (!service) return;
  QPointer<QXZipArchiveViewController> self(this);
  service->loadAccountInfoWithCompletionBlock(
      [self, lookup, file](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr) {
        QString account;
        if (info) account = QString::fromStdString(info->email.empty() ? info->userName : info->email);
        MainThread::post([self, lookup, file, account] {
          if (self && self->alive_) self->recordUploadedArchiveForAccount(lookup, file, account);
        });
      });
}

void QXZipArchiveViewController::recordUploadedArchiveForAccount(const UploadedFileLookup& lookup, const PickerItemRef& file,
                                                                 const QString& account) {
  const QString fileId = file.entryId();
  const QString parentId = file.parentId();
  const QString cloudName = QXSingletonCloudServiceDictionary::getCloudServiceName(file.cloudService());
  const QString uploaded = lookup.uploadedFilePath;
  const QString name = QFileInfo(uploaded).fileName();

  auto store = RecentCloudFilesStore::shared();
  auto hold = store->hold();  // nothing else changes the record between this read and the write
  QVariantList list = store->records();
  qsizetype at = -1;
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QStringList values = RecentCloudFiles::valuesOf(list[i]);
    if (values.value(4) == parentId && values.value(0) == cloudName && fileNameOfUrlText(values.value(1)) == name) {
      at = i;
      break;
    }
  }
  const QString state = at >= 0 ? "OldDownload" : "NewDownload";
  const auto entry = [&](const QString& path) { return QVariant(QVariantMap{{fileId, QStringList{cloudName, urlText(path), account, state, parentId}}}); };
  if (at >= 0) {
    list[at] = entry(uploaded);
  } else {
    list << entry(uploaded);
    at = list.size() - 1;
  }
  std::optional<QDateTime> date;
  if (const QFileInfo info(uploaded); info.exists()) date = info.lastModified();

  // The cached copy, as an opened cloud archive's.
  QString opened = uploaded;
  if (const QString cached = CloudArchiveCache::moveIntoCache(cloudName, account, uploaded); !cached.isEmpty()) {
    opened = cached;
    if (const QFileInfo info(opened); info.exists()) date = info.lastModified();
    list[at] = entry(opened);
  }
  store->setRecords(list);
  UserDefaults::standard().synchronize();
  hold.unlock();
  openUploadedFile({opened, lookup.targetFolder, file, date});
}

void QXZipArchiveViewController::openUploadedFile(const UploadedFileOpen& open) {
  // The copy opens first; only then this window closes (a refused close leaves both).
  if (!collaborators_->openUploadedCloudArchive(open.path, open.folder, open.file, open.createDate)) return;
  if (archive_) archive_->close();
}

// ---- paste into a cloud folder ----

void QXZipArchiveViewController::pasteItems(const QList<PickerItemRef>& items, const PickerItemRef& folder) {
  if (items.isEmpty() || !folder.cloudService()) return;
  queueUpload(archive_, items, folder, [folder](bool done, QXUploadToCloudOperation*) {
    if (!done) return;
    NotificationCenter::defaultCenter().post(kRefreshExpandedView, folderObject(folder));
    // The pasted items show once the folder lists again.
    dropChildrenLater(folder);
  });
}

// ---- the archive uploaded to a service's top folder ----

void QXZipArchiveViewController::getCloudUploadFileWithCloudServiceName(const QString& cloudName,
                                                                       std::function<void(std::optional<PickerItemRef>)> block) {
  const auto service = QXSingletonCloudServiceDictionary::getInstance().cloudServiceDictionary().value(cloudName);
  if (!service) {
    AlertRequest alert{StringsTable::localized("kNoCloudServiceAvialableMessageText"),
                       StringsTable::localized("kNoCloudServiceAvialableInformativeText"), {tr("OK")}, AlertRequest::Style::Warning};
    Prompter::shared().beginAlertSheet(archive_->windowForSheet(), alert, {});
    return;
  }
  QPointer<QXZipArchiveViewController> self(this);
  if (!service->isLogin()) {
    // The sign-in is all this command does then, but for Linkora's link mail.
    cloudService().loginCloudService(service, [self, cloudName] {
      if (self && cloudName == "Linkora" && self->cloudService().composeMailAndInsertTheLinkUsing)
        self->cloudService().composeMailAndInsertTheLinkUsing(cloudName);
    });
    return;
  }
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  root.reloadChildren([self, root, block](QList<PickerItemRef>, QString) {
    if (!self || !self->alive_) return;
    const QString path = self->archive_->filePath();
    queueUpload(self->archive_, {PickerItemRef::initWithLocalPath(path, false)}, root,
                [self, path, block](bool done, QXUploadToCloudOperation* op) {
                  if (!done || !self || !self->alive_) return;
                  const PickerItemRef target = op->target();
                  self->archive_->isCloudFile = true;
                  self->relatedCloudFolder = target;
                  // The block runs once the folder has answered for the uploaded file, with its item.
                  target.loadChildWithName(QFileInfo(path).fileName(),
                                           [self, block](std::optional<PickerItemRef> file, long, QString) {
                                             if (!self) return;
                                             if (file && file->isLeaf()) self->relatedCloudFile = file;
                                             if (block) block(self->relatedCloudFile);
                                           });
                });
  });
}

}  // namespace quova

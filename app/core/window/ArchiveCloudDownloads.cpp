// The download's end runs on the archive's queue thread: the listing and the dates are done there (cloud
// folders listed through the service and waited for), and the add or the opening hops to the main
// thread. The account facts come on the service's threads; the record is written on the main thread.
#include "core/window/ArchiveCloudDownloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/PickerItemNames.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/SafeNames.h"
#include "core/documents/QXZipArchive.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/CloudCommandNames.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/DesktopApplications.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "platform/Workspace.h"

namespace quova::ArchiveCloudDownloads {

namespace {

using Guard = QPointer<QXZipArchiveViewController>;
// The picker's add-files mode (with the add options: encryption, filter, add way) and the code it ends
// with when items were picked.
constexpr int kPickerModeAddFiles = 0;
constexpr int kPickerAddFilesCode = 1;

void alertLater(const QString& message) {
  MainThread::post([message] { Prompter::shared().runAlert({message, {}, {}, AlertRequest::Style::Critical}); });
}

// The entries of a cloud folder, waited for (empty when it could not be listed).
std::vector<std::shared_ptr<Stratoline::CloudEntry>> listAndWait(const PickerItemRef& item) {
  auto folder = Stratoline::AsCloudFolder(item.entry());
  if (!folder) return {};
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries;
  };
  auto wait = std::make_shared<Wait>();
  folder->listWithCompletionBlock([wait](std::vector<std::shared_ptr<Stratoline::CloudEntry>> entries, Stratoline::CloudErrorPtr) {
    std::lock_guard lock(wait->m);
    wait->entries = std::move(entries);
    wait->done = true;
    wait->cv.notify_all();
  });
  std::unique_lock lock(wait->m);
  wait->cv.wait_for(lock, std::chrono::seconds(60), [&] { return wait->done; });
  return wait->entries;
}

// The item whose download has that file name (its name made one safe component), or null.
const PickerItemRef* itemNamed(const QList<PickerItemRef>& items, const QString& fileName) {
  for (const PickerItemRef& item : items)
    if (SafeNames::component(item.name()) == fileName) return &item;
  return nullptr;
}

// Sets the modification time without following a link at the path. The listing's date is the
// service's: one that is no time at all, or past what a file can carry, leaves the file's own.
void setModified(const QString& path, double seconds) {
  // Whole seconds rounded down, so a date before 1970 keeps a fraction in [0, 1).
  const double whole = std::floor(seconds);
  if (!std::isfinite(whole) || whole < -double(1LL << 62) || whole > double(1LL << 62)) return;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = time_t(whole);
  times[1].tv_nsec = std::min(999999999L, long((seconds - whole) * 1e9));
  ::futimens(fd, times);
  ::close(fd);
}

// The immediate contents of the work folder, or an error text.
QStringList listWorkFolder(const QString& folder, QString* error) {
  const QDir dir(folder);
  if (!dir.exists()) {
    *error = QObject::tr("The folder \u201C%1\u201D couldn't be read.").arg(QFileInfo(folder).fileName());
    return {};
  }
  QStringList out;
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    out << folder + "/" + name;
  return out;
}

// Runs the work once the archive's queue is idle: the download that leads here is counted on it until
// its end has run. After ten seconds it runs all the same (the load then says the archive is busy).
void whenIdle(Guard guard, std::function<void()> work, int tries = 2000) {
  if (!guard) return;
  if (guard->zipArchive()->isBusy() && tries > 0) {
    QTimer::singleShot(5, guard.data(), [guard, work = std::move(work), tries]() mutable { whenIdle(guard, std::move(work), tries - 1); });
    return;
  }
  work();
}

// Records and caches a downloaded archive, then loads it into the window as a cloud archive.
void recordAndOpen(Guard guard, const PickerItemRef& item, const QString& downloaded, const QString& account) {
  if (!guard) return;
  // This window's archive counts as open until the copy replaces it.
  const QStringList open = guard->collaborators()->openDocumentPaths() << guard->zipArchive()->filePath();
  const CloudArchiveCache::Recorded r = CloudArchiveCache::recordAndCache(item, downloaded, account, open);
  if (guard->loadRecentArchiveWithUrl(r.copy)) {
    guard->zipArchive()->isCloudFile = true;
    guard->zipArchive()->setRelatedCloudService(item.cloudService());
    guard->collaborators()->setArchiveCloudFile(item, r.modified);
    guard->setModificationDateWhenOpen(r.modified);
    // The earlier copy this window showed goes, unless another window has it open.
    CloudArchiveCache::removeEarlierCopy(r.keptEarlier, guard->collaborators()->openDocumentPaths());
  }
  guard->activeZipPaneShow();
}

// Opens the downloaded files one after another: the next starts once the one before has been handed
// over (an archive's load queued), since loading into the window may run posted work meanwhile.
void openDownloaded(Guard guard, const QList<PickerItemRef>& items, const QStringList& files, const QString& application,
                    int index = 0) {
  if (!guard || index >= files.size()) return;
  const QString file = files[index];
  auto next = [guard, items, files, application, index] {
    MainThread::post([guard, items, files, application, index] { openDownloaded(guard, items, files, application, index + 1); });
  };
  const QString extension = QFileInfo(file).suffix().toLower();
  if (!QXZipArchiveViewController::zipFileNameArray().contains(extension)) {
    if (application.isEmpty()) {
      Workspace::openUrl(QUrl::fromLocalFile(file));
    } else if (auto entry = DesktopApplications::entryForId(application)) {
      DesktopApplications::launch(*entry, {file});
    } else if (auto byPath = DesktopApplications::entryForPath(application)) {
      DesktopApplications::launch(*byPath, {file});
    } else {
      Workspace::openUrl(QUrl::fromLocalFile(file));
    }
    return next();
  }
  const PickerItemRef item = pickedItemFor(items, QFileInfo(file).fileName());
  const auto service = item.cloudService();
  if (!service) return next();
  service->loadAccountInfoWithCompletionBlock(
      [guard, item, file, next](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr) {
        QString account;
        if (info) account = QString::fromStdString(info->email.empty() ? info->userName : info->email);
        MainThread::post([guard, item, file, account, next] {
          whenIdle(guard, [guard, item, file, account, next] {
            recordAndOpen(guard, item, file, account);
            next();
          });
        });
      });
}

}  // namespace

PickerItemRef pickedItemFor(const QList<PickerItemRef>& items, const QString& fileName) {
  if (const PickerItemRef* named = itemNamed(items, fileName)) return *named;
  return items.isEmpty() ? PickerItemRef() : items.first();
}

void restoreDateOfCloudFiles(const QList<PickerItemRef>& items, const QStringList& files) {
  for (const QString& file : files) {
    const PickerItemRef* match = itemNamed(items, QFileInfo(file).fileName());
    if (!match || !match->entry()) continue;
    if (const auto seconds = match->entry()->modifiedDate()) setModified(file, *seconds);
    if (match->isLeaf()) continue;
    QList<PickerItemRef> children;
    for (const auto& entry : listAndWait(*match)) children << PickerItemRef(entry, match->cloudService());
    if (children.isEmpty()) continue;
    QStringList below;
    for (const QString& child : QDir(file).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      below << file + "/" + child;
    restoreDateOfCloudFiles(children, below);
  }
}

bool performAddFromCloudCommand(QXZipArchiveViewController* vc, const QString& action, const QString& accountIdentifier) {
  const QString cloudName = CloudCommandNames::cloudOf(action, "addFilesFrom", {":", "SubMenuItem:"});
  if (cloudName.isEmpty() || !vc) return false;
  QString account;
  if (cloudName != "Linkora") {
    account = !accountIdentifier.isNull() ? accountIdentifier : CloudCommandNames::defaultAccount(cloudName);
    if (account.isEmpty()) return true;  // an account submenu's parent
  }
  if (!vc->collaborators()->checkInternetConnect() || !vc->canAddFilesToArchive()) return true;
  Guard guard(vc);
  vc->collaborators()->runCloudPicker(vc->zipArchive(),
                                      {cloudName, account, kPickerModeAddFiles, true, vc->encryptionChoice()},
                                      [guard](const WindowHost::CloudPickAnswer& answer) {
                                        if (!guard || answer.code != kPickerAddFilesCode || answer.selected.isEmpty()) return;
                                        downloadAndAddCloudItemsWithPickerWindowController(guard.data(), nullptr, answer.selected,
                                                                                           false, {}, answer.addWay, true);
                                      });
  return true;
}

void downloadAndAddCloudItemsWithPickerWindowController(QXZipArchiveViewController* vc, const void* picker,
                                                        const QList<PickerItemRef>& picked, bool isOpen,
                                                        const QString& application, int addWay, bool tracked) {
  (void)picker;
  if (!vc || picked.isEmpty()) return;
  if (!isOpen && !vc->canAddFilesToArchive()) return;
  QList<PickerItemRef> items;
  for (PickerItemRef item : picked) {
    if (!checkAndSanitizeIllegalFileNameWithItem(item)) return;
    // Written under one safe component of the name the service reports.
    item = item.withName(SafeNames::component(item.name()));
    items << item;
  }
  ArchiveCloudService& cloud = vc->cloudService();
  cloud.configureDialogWindowControllerDisplayMode(ArchiveCloudService::Prompt::Retry, items.size() == 1);
  QString error;
  const QString folder = ArchiveCloudService::createTempFolderAccordingToTimeWithDir(ArchiveCloudService::pickerTempFolder(), &error);
  if (folder.isEmpty()) {
    Prompter::shared().runAlert({error, {}, {}, AlertRequest::Style::Critical});
    return;
  }
  QXZipArchive* archive = vc->zipArchive();
  auto op = std::make_shared<QXDownloadFromCloudOperation>(archive, items, folder);
  op->setContextInfo({{"path", folder}});
  op->setDelegate(archive->delegate());
  op->setUsingCloudServiceName(QXSingletonCloudServiceDictionary::getCloudServiceName(items.first().cloudService()));
  std::weak_ptr<QXDownloadFromCloudOperation> weak = op;
  Guard guard(vc);
  op->setOnAllTaskCompleted([weak, guard, items, folder, isOpen, application, addWay, tracked] {
    const auto self = weak.lock();
    if (!self || !self->success()) return;
    QString listError;
    const QStringList files = listWorkFolder(folder, &listError);
    if (!listError.isEmpty()) return alertLater(listError);
    if (isOpen) {
      MainThread::post([guard, items, files, application] { openDownloaded(guard, items, files, application); });
      return;
    }
    if (files.isEmpty()) return;
    bool addable = false;
    MainThread::runAndWait([&] {
      if (!guard) return;
      const auto info = guard->zipArchive()->supportInfo();
      addable = (guard->zipArchive()->isNewArchive() || (info && info->supportsAddFiles())) && guard->archiveWasntBurned();
    });
    if (!addable) return;
    restoreDateOfCloudFiles(items, files);
    MainThread::post([guard, files, addWay, tracked] {
      if (!guard) return;
      guard->sourceFiles = files;
      // The add reads the mark as it starts; later adds are not from the cloud.
      guard->addFromCloud = true;
      guard->addFilesFromFilePane(files, addWay, tracked ? QStringLiteral("CloudPicker") : QStringLiteral("FilesPane"));
      guard->addFromCloud = false;
    });
  });
  archive->performOperation(op);
}

}  // namespace quova::ArchiveCloudDownloads

// The framework's answers (account facts, folder listings) and a download's end arrive on other threads;
// every step that touches the defaults, the documents or the screen is posted to the main thread with a
// weak hold on the controller. Time-named folders are made exclusively: a taken name gives the next
// millisecond. The system's recent-documents list lives in the defaults ("RecentDocuments", newest first).
#include "program/controller/CloudArchives.h"

#include "core/documents/QXZipArchive.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>

#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudArchiveCache.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/PickerItemNames.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/cloud/SafeNames.h"
#include "core/documents/QXZipArchive.h"
#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXDraggedFile.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/cloud/CloudAccountMenuItem.h"

namespace quova {
namespace {

using std::chrono::milliseconds;

// An entry: {entryId: [cloud name, copy URL, account, New/OldDownload, parent id]}.
using RecentCloudFiles::keyOf;
using RecentCloudFiles::valuesOf;

// Returns before the alert is shown. The request is captured by value, so a caller on the download
// queue's thread can end meanwhile.
void alertLater(AlertRequest alert) {
  MainThread::post([alert] { Prompter::shared().runAlert(alert); });
}

// The reverse of urlText. Text that is not a file URL gives an empty path, which matches no open
// copy when the recent list is cleared.
QString pathOfUrlText(const QString& text) { return QUrl(text).toLocalFile(); }

// Removes everything below dir except the kept paths and the folders that lead to them.
void prune(const QString& dir, const QStringList& keep) {
  QDir d(dir);
  // Hidden and System are asked for so that dot files and links whose target is gone are listed
  // too; otherwise they would stay behind in the folder.
  for (const QFileInfo& child : d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QString p = child.absoluteFilePath();
    // A kept folder is skipped whole and not entered, so a download's target folder keeps whatever
    // is already in it.
    if (keep.contains(p)) continue;
    bool leads = false;
    // The slash makes this a test on whole path components: with "/c/10/a.zip" kept, "/c/10" leads
    // there but "/c/1" does not and is removed.
    for (const QString& k : keep) leads = leads || k.startsWith(p + "/");
    if (leads && child.isDir() && !child.isSymLink()) {
      prune(p, keep);
      continue;
    }
    // A link to a folder is not followed. It goes to the other branch, which deletes the link
    // itself and leaves its target's contents alone.
    if (child.isDir() && !child.isSymLink()) QDir(p).removeRecursively();
    else QFile::remove(p);
  }
}

// The account a recent cloud file of that cloud and account label belongs to: the registered account whose
// e-mail is the label, else the cloud's first account; empty when the cloud has none.
QString AccountIdentifierForLabel(const QString& cloudName, const QString& label) {
  const QStringList ids =
      QXSingletonCloudServiceDictionary::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  for (const QString& id : ids) {
    // An empty label is never compared, since it would match an account that reports no e-mail; it
    // falls through to the first account instead.
    if (!label.isEmpty() && QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(id) == label)
      return id;
  }
  // On an empty list value(0) gives an empty string rather than failing, and callers read that as
  // "no account".
  return ids.value(0);
}

// The service such a file reopens through: its account's, else the cloud's shared service, made when missing.
std::shared_ptr<Stratoline::CloudService> CloudServiceForName(const QString& cloudName, const QString& label) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  const QString id = AccountIdentifierForLabel(cloudName, label);
  if (!id.isEmpty()) return registry.getCloudServiceWithCloudName(cloudName, id);
  return CloudNames::sharedService(cloudName);
}

}  // namespace

CloudArchives::CloudArchives(QXDocumentController& controller) : controller_(controller) {}
CloudArchives::~CloudArchives() {
  // Documents may outlive the controller; their watches must not reach it then.
  for (const QMetaObject::Connection& c : std::as_const(watches_)) QObject::disconnect(c);
}

// A link without an entry id turns the cloud state off: the archive stops being a cloud file and
// its related service is cleared. The link is still stored, so whoever tests for a cloud file must
// look at its entry id, as clearRecentDocuments does.
void CloudArchives::setCloudFile(Document* d, const CloudFileLink& link) {
  if (auto* a = qobject_cast<QXZipArchive*>(d)) {
    a->isCloudFile = !link.entryId.isEmpty();
    a->setRelatedCloudService(a->isCloudFile ? link.service : nullptr);
  }
  links_.insert(d, link);
  // One watch per document, however often its link is replaced. A second insert would overwrite
  // the first connection's handle, and the destructor could then no longer disconnect it.
  if (!watches_.contains(d))
    watches_.insert(d, QObject::connect(d, &QObject::destroyed, &controller_, [this, d] {
                      // By the time destroyed is emitted the document's own class has already been
                      // torn down, so the pointer serves only as a key here and must not be
                      // dereferenced.
                      links_.remove(d);
                      watches_.remove(d);
                    }));
}

QVariantList CloudArchives::recentCloudFiles() { return RecentCloudFilesStore::shared()->records(); }

void CloudArchives::setRecentCloudFiles(const QVariantList& list) { RecentCloudFilesStore::shared()->setRecords(list); }

QString CloudArchives::downloadFolder() { return CloudArchiveCache::folder(); }

QString CloudArchives::urlText(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

QString CloudArchives::makeTimeFolder(const QString& parent) { return TemporaryFolders::makeTimeFolder(parent); }

// ---- the cloud open commands ----

void CloudArchives::openDocumentFromCloud(const QString& cloudName, const QString& accountIdentifier) {
  // Linkora is the one service opened without an account identifier; for the others an empty one
  // ends the command silently.
  if (cloudName != "Linkora" && accountIdentifier.isEmpty()) return;
  QXAppDelegate* delegate = QXAppDelegate::instance();
  if (delegate != nullptr && !delegate->checkInternetConnect()) return;
  QPointer<QXDocumentController> self(&controller_);
  picker().show(cloudName, accountIdentifier, [self](int result, QList<PickerItemRef> items) {
    if (!self || result != CloudPicker::kResultOpen) return;
    // The items are taken by reference because the check may change a name in place, and the
    // changed items are what gets downloaded. One refused item stops the whole selection before
    // any download is queued.
    for (PickerItemRef& item : items)
      if (!checkAndSanitizeIllegalFileNameWithItem(item)) return;
    self->cloud().downloadAndOpenFilesFromCloud(items);
    self->cloud().progressWindow().orderFront();
  });
}

void CloudArchives::configMenuItemWithMultiAccountSupport(QAction* item, const QString& cloudName) {
  QPointer<QXDocumentController> self(&controller_);
  // The choice comes back after this method has returned, so the controller is held weakly and the
  // cloud name by value.
  CloudAccountMenuItem::configure(item, cloudName, [self, cloudName](const QString& id) {
    FeatureUnavailable::alertIfUnavailable([&] {
      if (self) self->cloud().openDocumentFromCloud(cloudName, id);
    });
  });
}

void CloudArchives::downloadAndOpenFilesFromCloud(const QList<PickerItemRef>& items) {
  for (const PickerItemRef& item : items) {
    // Each item gets a folder and an operation of its own, so two chosen files of the same name
    // cannot replace each other and each opens as soon as it has arrived.
    const QString folder = makeTimeFolder(downloadFolder());
    if (folder.isEmpty()) {
      Prompter::shared().runAlert({QString("The folder \u201C%1\u201D couldn't be created. %2")
                                       .arg("PickerDownloadAndUploadSubFolder", strerror(errno)),
                                   QString(), {}, AlertRequest::Style::Critical});
      // Stops at the first folder that cannot be made. Downloads queued for earlier items carry
      // on.
      return;
    }
    // The copy is written under a safe form of the name the service reports.
    const PickerItemRef safe = item.withName(SafeNames::component(item.name()));
    auto op = std::make_shared<QXDownloadFromCloudOperation>(nullptr, QList<PickerItemRef>{safe}, folder);
    op->setContextInfo({{"path", folder}});
    op->setDelegate(progressWindow().downloadDelegate());
    op->setUsingCloudServiceName(QXSingletonCloudServiceDictionary::getCloudServiceName(item.cloudService()));
    QPointer<QXDocumentController> self(&controller_);
    // The block belongs to the operation, so a shared pointer captured in it would keep the
    // operation alive for good. The raw pointer is used only while the operation itself runs the
    // block.
    QXDownloadFromCloudOperation* raw = op.get();
    op->setOnAllTaskCompleted([self, raw] {
      if (self) self->cloud().downloadFinished(raw);
    });
    controller_.operationQueue().addOperation(op);
  }
}

// On the download queue's thread, while the operation still counts as queued.
void CloudArchives::downloadFinished(QXDownloadFromCloudOperation* op) {
  QPointer<QXDocumentController> self(&controller_);
  // The ending operation is still counted, so 1 means it is the last. With three downloads ending
  // in turn the counts are 3, 2 and 1, and only the third hides the window. This comes before the
  // success test so that a failed or cancelled last download hides it too.
  if (controller_.operationQueue().operationCount() == 1)
    MainThread::post([self] {
      if (self) self->cloud().progressWindow().hide();
    });
  if (!op->success()) return;
  const QString folder = op->targetFolder();
  const QDir dir(folder);
  if (!dir.exists()) {
    alertLater({QString("The folder \u201C%1\u201D couldn't be read.").arg(QFileInfo(folder).fileName()), QString(), {},
                AlertRequest::Style::Critical});
    return;
  }
  // The folder was made for this download alone, so its files are what was fetched. Hidden ones
  // are included because a cloud file's name may begin with a dot.
  const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  // The list holds exactly one item, the one under its safe name that
  // downloadAndOpenFilesFromCloud passed in.
  const PickerItemRef item = op->sourceItems().first();
  MainThread::post([self, files, folder, item] {
    for (const QString& f : files) {
      const QString downloaded = folder + "/" + f;
      auto service = item.cloudService();
      if (!self || !service) return;
      service->loadAccountInfoWithCompletionBlock(
          [self, item, downloaded](std::shared_ptr<const Stratoline::CloudAccountInfo> info, Stratoline::CloudErrorPtr) {
            QString account;
            // Without account facts the label stays empty and the file is opened all the same. The
            // e-mail is preferred because AccountIdentifierForLabel later compares the label with
            // the accounts' e-mails.
            if (info) account = QString::fromStdString(info->email.empty() ? info->userName : info->email);
            // The account facts may arrive on another thread, while recordAndOpen reads the open
            // documents and opens a new one, so it has to run on the main thread.
            MainThread::post([self, item, downloaded, account] {
              if (self) self->cloud().recordAndOpen(item, downloaded, account);
            });
          });
    }
  });
}

void CloudArchives::recordAndOpen(const PickerItemRef& item, const QString& downloaded, const QString& accountText) {
  // The paths of the open documents are collected before the cache is touched, so that the caching
  // step knows which files are in use.
  QStringList open;
  for (Document* d : controller_.documents()) open << d->filePath();
  const CloudArchiveCache::Recorded recorded = CloudArchiveCache::recordAndCache(item, downloaded, accountText, open);
  if (recorded.copy == downloaded) return;  // not cached: nothing opens
  const QString copy = recorded.copy;
  const QDateTime modified = recorded.modified;
  const QString entryId = item.entryId();
  const QString cloudName = QXSingletonCloudServiceDictionary::getCloudServiceName(item.cloudService());
  const QString parentId = item.parentId();

  QString error;
  Document* d = controller_.openDocumentAfterUploadWithContentsOfURL(copy, true, &error);
  if (d == nullptr) {
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
    return;
  }
  // A download that opens as another kind of document stays open but gets no cloud link and no
  // notification.
  if (qobject_cast<QXZipArchive*>(d) == nullptr) return;
  CloudFileLink link;
  link.service = item.cloudService();
  link.cloudName = cloudName;
  link.entryId = entryId;
  link.name = item.name();
  link.parentId = parentId;
  link.file = item;
  link.modificationDateWhenOpen = modified;
  // The link is set before the status update and the notification, so that both find the document
  // already marked as a cloud file.
  setCloudFile(d, link);
  // A document already open on the file loads it again (a new one is busy with its first load).
  qobject_cast<QXZipArchive*>(d)->updateDownloadFileStatusAction();
  NotificationCenter::defaultCenter().post("OpenArchiveFromDownloadFinshedNotification", QVariant::fromValue<QObject*>(d));
}

// ---- fetching a recent cloud file again ----

void CloudArchives::reDownloadRecentCloudFile(const QString& path) {
  QXLog_(QString("%1 (Line: %2) Fetching again: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(path));
  const QString url = urlText(path);
  QVariant entry;
  // The first record with this URL wins. A path without a record ends the command silently just
  // below.
  for (const QVariant& e : recentCloudFiles())
    if (valuesOf(e).value(1) == url) {
      entry = e;
      break;
    }
  if (!entry.isValid()) return;
  const QStringList v = valuesOf(entry);
  const QString cloudName = v.value(0);
  if (!cloudNames().contains(cloudName)) return;
  auto service = CloudServiceForName(cloudName, v.value(2));
  if (!service) return;
  if (service->isLogin()) {
    const PickerItemRef root = PickerItemRef::initWithCloudService(service);
    // The search needs the record's key, which is the entry id, and its fifth value, the parent
    // folder's id. The root is passed twice: as the folder to start in and as the place where "Try
    // again" starts over.
    loadNeedDownloadCloudRecentFile(root, keyOf(entry), v.value(4), root);
    return;
  }
  const int answer = Prompter::shared().runAlert(
      {"Please sign in first", QString("Please sign in as the \"%1\" account to continue this operation").arg(v.value(2)),
       {"Login", "Cancel"}, AlertRequest::Style::Warning});
  // The handler is empty, so signing in does not resume the fetch; the file has to be asked for
  // again.
  if (answer == kAlertFirstButton) QXCloudServiceAccount::create(cloudName, service)->loginWithComplementedHandler({});
}

bool CloudArchives::recentCopyIsSignedIn(const QString& path) {
  const QString url = urlText(path);
  for (const QVariant& e : recentCloudFiles()) {
    const QStringList v = valuesOf(e);
    if (v.value(1) != url) continue;
    const QString cloudName = v.value(0);
    auto& registry = QXSingletonCloudServiceDictionary::getInstance();
    const QString id = AccountIdentifierForLabel(cloudName, v.value(2));
    // Picks the account as CloudServiceForName does, but takes an account's service from the
    // dictionary as it is. A missing service counts as signed out.
    const auto service = id.isEmpty() ? registry.cloudService(cloudName) : registry.multicloudServiceDictionary().value(id);
    return service && service->isLogin();
  }
  return false;
}

void CloudArchives::loadNeedDownloadCloudRecentFile(const PickerItemRef& item, const QString& entryId,
                                                    const QString& parentId, const PickerItemRef& root) {
  // Each search has its own set, so "Try again" enters all folders anew. It is shared because the
  // listings come back after this method has returned.
  auto visited = std::make_shared<QSet<QString>>();
  visited->insert(item.entryId());
  searchFolder(item, entryId, parentId, root, visited);
}

void CloudArchives::searchFolder(const PickerItemRef& item, const QString& entryId, const QString& parentId,
                                 const PickerItemRef& root, const Visited& visited) {
  QPointer<QXDocumentController> self(&controller_);
  // Each folder's listing arrives on its own and starts those of its subfolders, so sibling
  // branches are under way at the same time and the order of answers is not fixed.
  item.reloadChildren([self, item, entryId, parentId, root, visited](QList<PickerItemRef> children, QString) {
    if (!self) return;
    // An account's root item has no entry of its own; its children say which folder they are in.
    const bool isParent = item.entryId() == parentId ||
                          (item.isRoot() && !children.isEmpty() && children.first().parentId() == parentId);
    if (!isParent) {
      // A root learns its folder's identifier from its children: a child naming that folder again is
      // not entered.
      if (item.isRoot() && !children.isEmpty()) visited->insert(children.first().parentId());
      for (const PickerItemRef& child : children) {
        if (child.isLeaf() || visited->contains(child.entryId())) continue;
        // Marked before its listing is asked for, so a folder reachable by two ways, or one that
        // contains itself through a loop, is entered once.
        visited->insert(child.entryId());
        self->cloud().searchFolder(child, entryId, parentId, root, visited);
      }
      return;
    }
    for (const PickerItemRef& child : children) {
      // Matched by id and not by name, so a file renamed in the cloud since it was recorded is
      // still found.
      if (child.entryId() != entryId) continue;
      PickerItemRef wanted = child;
      if (!checkAndSanitizeIllegalFileNameWithItem(wanted)) return;
      self->cloud().downloadAndOpenFilesFromCloud({wanted});
      self->cloud().progressWindow().orderFront();
      return;
    }
    // Asked only when the parent folder itself was listed and lacks the entry. The listing may
    // have arrived on another thread, hence the post.
    MainThread::post([self, entryId, parentId, root] {
      const int answer = Prompter::shared().runAlert(
          {QString(), RecentCloudFiles::notFoundText(), {"Try again", "Remove", "Cancel"},
           AlertRequest::Style::Warning});
      // The alert waits for an answer and the controller may go while it is open, so the check
      // belongs after it.
      if (!self) return;
      // The answers follow the order of the button texts: the first is "Try again", the next
      // "Remove", and "Cancel" changes nothing.
      if (answer == kAlertFirstButton) {
        Clock::shared().performAfter(milliseconds(500), [self, entryId, parentId, root] {
          if (self) self->cloud().loadNeedDownloadCloudRecentFile(root, entryId, parentId, root);
        });
      } else if (answer == kAlertFirstButton + 1) {
        RecentCloudFiles::forgetRecord(entryId);
        emit self->recentDocumentsCleared();
      }
    });
  });
}

// ---- recent documents ----

void CloudArchives::noteNewRecentDocument(Document* document) {
  if (document == nullptr || qobject_cast<QXDraggedFile*>(document) != nullptr) return;
  const QString path = document->filePath();
  // A document whose file does not exist, such as one never saved, is not listed.
  if (!QFileInfo::exists(path)) return;
  const QString temp = TemporaryFolders::directory();
  if (!temp.isEmpty() && path.contains(temp)) {
    if (path.contains("QuovaNewZipTempSubFolder")) return;
    // A copy taken out of an archive (opened, previewed) is no recent archive; cloud copies are.
    const QString cloud = downloadFolder();
    // The empty test matters: without it the prefix would be just "/", which every absolute path
    // starts with, and all temporary files would pass as cloud copies.
    if (cloud.isEmpty() || !path.startsWith(cloud + "/")) return;
    const QStringList parts = path.split('/');
    const QVariantList cloudList = recentCloudFiles();
    if (cloudList.isEmpty()) {
      // The qualified call goes straight to the base class's list, past the filtering done here.
      controller_.DocumentController::noteNewRecentDocument(path);
      return;
    }
    const QString url = urlText(path);
    for (const QVariant& e : cloudList) {
      const QStringList v = valuesOf(e);
      // At least five parts are needed for the indexes below, which reach back to the fifth from
      // the end.
      if (v.value(1) != url || v.value(3) != "OldDownload" || parts.size() < 5) continue;
      // Counted from the end: "/c/Dropbox/ann/17/1/a.zip" gives the file "a.zip", the account
      // "ann" and the cloud "Dropbox"; the two folders between account and file are ignored, as
      // they differ from one download to the next.
      const QString file = parts.last(), account = parts[parts.size() - 4], cloud = parts[parts.size() - 5];
      QStringList recents = controller_.recentDocuments();
      for (qsizetype i = 0; i < recents.size(); ++i) {
        const QString& r = recents[i];
        // An entry that contains all three parts is taken for an earlier copy of the same cloud
        // file and gives way to the new path, so the file is not listed twice.
        if (!(r.contains(file) && r.contains(account) && r.contains(cloud))) continue;
        recents.removeAt(i);
        recents.prepend(path);
        UserDefaults::standard().setObject("RecentDocuments", QStringList());
        // Each addition goes to the front, so the list is put back from its end: for new, b, c the
        // calls are c, b, new, which leaves new on top.
        for (qsizetype j = recents.size() - 1; j >= 0; --j) {
          QXLog_(QString("add new recent %1").arg(recents[j]));
          controller_.DocumentController::noteNewRecentDocument(recents[j]);
        }
        // The path has just been added with the others, so the general addition at the end must
        // not run as well.
        return;
      }
    }
  }
  // Cloud copies without an earlier entry to replace also come through here and are added like
  // ordinary files.
  if (path.contains("/-Tmp-/")) return;
  controller_.DocumentController::noteNewRecentDocument(path);
}

void CloudArchives::clearRecentDocuments() {
  // What open cloud archives still use stays: their entries and copies; so do the folders of the
  // downloads under way. With no document open the cloud list is emptied too.
  QStringList openCopies;
  // Either sign is enough: a linked entry id, or a file lying in the download folder, which covers
  // documents that have no link.
  for (Document* d : controller_.documents())
    if (!cloudFile(d).entryId.isEmpty() || d->filePath().startsWith(downloadFolder() + "/"))
      openCopies << QFileInfo(d->filePath()).absoluteFilePath();
  QVariantList kept;
  QStringList keepPaths;
  // Held from reading the records until the shortened list is written and synchronized, so that a
  // record added in between is not lost. It is released before the slower work on the folders.
  auto hold = RecentCloudFilesStore::shared()->hold();
  for (const QVariant& e : recentCloudFiles()) {
    const QString copy = pathOfUrlText(valuesOf(e).value(1));
    if (openCopies.contains(copy)) kept << e, keepPaths << copy;
  }
  // Downloads under way have no record yet, so only their target folders can protect them from the
  // removal below.
  for (const auto& op : controller_.operationQueue().operations())
    if (auto* download = dynamic_cast<QXDownloadFromCloudOperation*>(op.get())) keepPaths << download->targetFolder();
  setRecentCloudFiles(kept);
  UserDefaults::standard().synchronize();
  hold.unlock();
  UserDefaults::standard().setObject("RecentDocuments", QStringList());

  const QList<Document*> docs = controller_.documents();
  QPointer<Document> first = docs.isEmpty() ? nullptr : docs.first();
  QPointer<QXDocumentController> self(&controller_);
  // The first open document returns to the emptied list a second later. Both it and the controller
  // are held weakly, since either may be gone by then, and its file must still exist.
  if (first)
    Clock::shared().performAfter(milliseconds(1000), [self, first] {
      if (self && first && QFileInfo::exists(first->filePath())) self->noteNewRecentDocument(first.data());
    });
  emit controller_.recentDocumentsCleared();
  const QString folder = downloadFolder();
  // With no download folder there is nothing to remove; an empty name must not reach the removal
  // below.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  // With nothing to keep the download folder itself goes too; otherwise it stays and only its
  // contents are thinned out.
  if (keepPaths.isEmpty()) QDir(folder).removeRecursively();
  else prune(folder, keepPaths);
}

}  // namespace quova

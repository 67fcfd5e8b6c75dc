// The add and extract actions of the view controller. Every add goes through the name check, then a
// filter step on the archive's queue (FilterStageOperation), which queues the add operation behind
// itself only when files are left; the add's completion block runs on its thread and hops to the main
// thread for the views. Extractions are one extract operation each.
#include <QDir>
#include <QFileInfo>

#include "base/shell/PathUtilities.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXFilterOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/window/FilterStageOperation.h"
#include "core/window/MoveAfterAdd.h"
#include "core/window/OneClickDestination.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova {

// Symbolic links are ruled out by hand because isDir() follows them. Hidden and system entries
// count as content, so a folder holding just a dot file is not empty.
bool QXZipArchiveViewController::isEmptyFolder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && !info.isSymLink() &&
         QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

namespace {
// Turns the selection's raw pointers into owning ones, so the entries outlive a change of
// selection while an extraction is queued. Null pointers are dropped. Each entry must already be
// owned by a shared pointer, or shared_from_this throws.
EntryList holdEntries(const QList<QXZipEntry*>& entries) {
  EntryList out;
  for (QXZipEntry* e : entries)
    if (e) out << e->shared_from_this();
  return out;
}
}  // namespace

qint64 QXZipArchiveViewController::selectFilterIndex() const { return collaborators_->actionPane.selectFilterIndex; }

// True means the add was refused and the user has been told, so callers stop on true.
bool QXZipArchiveViewController::showNameAlert(AddNameCheck::Result result) {
  if (result == AddNameCheck::Allowed) return false;
  Prompter::shared().runAlert({tr("Add Failed"), AddNameCheck::refusalText(result), {}, AlertRequest::Style::Warning});
  return true;
}

// A new archive passes without its support info being consulted. For any other, missing support
// info counts as a refusal and brings up the alert.
bool QXZipArchiveViewController::canAddFilesToArchive() {
  const auto info = archive_->supportInfo();
  if (archive_->isNewArchive() || (info && info->supportsAddFiles())) return true;
  Prompter::shared().runAlert({tr("Add Fail"), tr("Quova cannot add to 7Z, Rar, Tar, GZip, Z, XZ, Bzip and Vdisk files."), {},
                               AlertRequest::Style::Warning});
  return false;
}

void QXZipArchiveViewController::addFilesFromFilePane(const QStringList& paths, int addWay, const QString& addSource) {
  const QString basePath = PathUtilities::commonPathForFilenames(paths);
  // A lone empty folder skips the encryption choice: it is added with an empty password even when
  // the pane asks for encryption, and no add source is tracked for it.
  if (paths.size() == 1 && isEmptyFolder(paths.first())) {
    addFilesToArchive(paths, basePath, QString(), addWay);
    return;
  }
  addFilesWithEncryptionChoice(paths, basePath, addWay);
  trackAddOperationWithAddSource(addSource);
}

// With encryption on, a password kept from an earlier answer is used at once. With none kept, the
// sheet callback gets the paths and nothing is added here. With encryption off, a kept password is
// ignored and an empty one is passed.
void QXZipArchiveViewController::addFilesWithEncryptionChoice(const QStringList& paths, const QString& basePath,
                                                              int addWay) {
  if (collaborators_->actionPane.needEncrypt) {
    if (!encryptPassword_.isEmpty()) addFilesToArchive(paths, basePath, encryptPassword_, addWay);
    else if (beginEncryptionPasswordSheet) beginEncryptionPasswordSheet(archive_, paths, basePath, addWay);
  } else {
    addFilesToArchive(paths, basePath, QString(), addWay);
  }
}

// The Paste way also decides the target: the add then asks getZipPanePasteDestiantion instead of
// the drag rule.
void QXZipArchiveViewController::pasteItem(const QStringList& clipboardPaths) {
  if (clipboardPaths.isEmpty()) return;
  addFilesWithEncryptionChoice(clipboardPaths, PathUtilities::commonPathForFilenames(clipboardPaths),
                               QXAddFilesOperation::Paste);
}

// The password is kept in encryptPassword_, so later adds with encryption on go ahead without the
// sheet. The archive is passed on explicitly and need not be archive_.
void QXZipArchiveViewController::encryptFilesWithArchive(QXZipArchive* archive, const QStringList& files,
                                                         const QString& basePath, const QString& password, int addWay) {
  encryptPassword_ = password;
  addFilesToArchive(archive, files, basePath, password, addWay);
}

// The entry for adds to the window's own archive. It differs from the longer overload in telling
// the user when the format takes no files; that one returns silently.
void QXZipArchiveViewController::addFilesToArchive(const QStringList& files, const QString& basePath,
                                                   const QString& password, int addWay) {
  if (!canAddFilesToArchive()) return;
  if (showNameAlert(nameCheck_.canAddFolderAndFiles(files))) return;
  addFilesToArchive(archive_, files, basePath, password, addWay);
}

// A drop goes to the active entry when nothing is selected or the view is flat or icons. In the
// tree a single selected folder is itself the target, while a selected file docs/a.txt gives docs.
// In any other case the first selected entry's parent is used, even if that entry is a folder.
QXZipEntry* QXZipArchiveViewController::getZipPaneDragDestiantion() {
  const QList<QXZipEntry*> selected = selectedObjects();
  if (selected.isEmpty() || isViewingFlat() || isViewingIcons()) return activeEntry();
  if (isViewingTree() && selected.size() == 1)
    return selected.first()->isFolder() ? selected.first() : selected.first()->parent();
  return selected.first()->parent();
}

// Unlike a drop, a paste takes a single selected folder as its target in every view, flat and
// icons included.
QXZipEntry* QXZipArchiveViewController::getZipPanePasteDestiantion() {
  const QList<QXZipEntry*> selected = selectedObjects();
  if (selected.isEmpty()) return activeEntry();
  if (selected.size() == 1 && selected.first()->isFolder()) return selected.first();
  return selected.first()->parent();
}

// Checks and gathers everything on the caller's side, then queues the filter step. The add
// operation is built later inside that step's callback, so whatever it needs is captured by value
// here rather than read from the controller then.
void QXZipArchiveViewController::addFilesToArchive(QXZipArchive* archive, const QStringList& files,
                                                   const QString& basePath, const QString& password, int addWay) {
  (void)basePath;  // the filter step's folder takes its place
  if (!archive || files.isEmpty()) return;
  if (prompts_) prompts_->setSingleFileMode(files.size() == 1);
  const auto info = archive->supportInfo();
  if (!(archive->isNewArchive() || (info && info->supportsAddFiles())) || !archiveWasntBurned()) return;
  // Repeated here because encryptFilesWithArchive arrives without passing through the shorter
  // overload's check.
  if (showNameAlert(nameCheck_.canAddFolderAndFiles(files))) return;
  // Comes after all the refusals, so an add that is turned down leaves pending previews running.
  cancelPendingFilePreviews();

  // A filter index with no filter behind it takes the first filter.
  const QVariantList filters = QXFilterOperation::filterList();
  const qint64 index = selectFilterIndex();
  // With 3 filters, an index of -1 or 7 gives filter 0. With no filters at all, value(0) yields an
  // empty variant and so an empty map, where at(0) would be out of range.
  const QVariantMap filter = (index >= 0 && index < filters.size() ? filters.at(int(index)) : filters.value(0)).toMap();

  QXZipEntry* destination = addWay == QXAddFilesOperation::Paste ? getZipPanePasteDestiantion() : getZipPaneDragDestiantion();
  // Files cannot go inside a file or a bundle, so such a target moves up one level: a bundle at
  // docs/Tool gives docs.
  if (destination && (!destination->isFolder() || destination->isBundle())) destination = destination->parent();
  // The path is kept as text because the raw entry pointer may no longer be valid when the add is
  // built. No destination gives an empty path.
  const QString folder = destination ? destination->path() : QString();

  // A copy, so changing the pane while the filter step runs does not alter an add already started.
  const ActionPaneState pane = collaborators_->actionPane;
  // Read before the add changes the archive; the value decides at the very end whether the archive
  // is rebuilt.
  hasDuplicateReferences_ = archive->hasDuplicateReferences();
  const bool duplicates = hasDuplicateReferences_;
  const auto delegate = archive_->delegate();
  const std::weak_ptr<ZipArchiveDelegate> weakDelegate = delegate;
  const bool fromCloud = addFromCloud;
  QPointer<QXZipArchiveViewController> self(this);
  QPointer<QXZipArchive> target(archive);

  auto stage = std::make_shared<FilterStageOperation>(archive, files, filter);
  stage->setDelegate(delegate);
  stage->setThen([=](const FilterStageOperation::Outcome& out) {
    auto add = std::make_shared<QXAddFilesOperation>(archive, out.copies);
    add->setDelegate(delegate);
    add->setNeedResizePhotos(pane.needResizePhotos);
    add->setNeedConvertImage(pane.needConvertImage);
    add->setNeedAddWatermark(pane.needAddWatermark);
    add->setResizePhotosSelected(int(pane.resizePhotosSelected));
    add->setConvertImageTypeSelected(int(pane.convertImageTypeSelected));
    add->setAddWay(QXAddFilesOperation::AddWay(addWay));
    add->setFolder(folder);
    add->setBasePath(out.folder);
    add->setPassword(password);
    // The completion block is stored in the operation itself, so a shared pointer captured there
    // would form a cycle and the operation would never be freed.
    std::weak_ptr<QXAddFilesOperation> weak = add;
    const QString base = out.folder;
    add->setCompletionBlock([=] {
      const auto op = weak.lock();
      // An operation that is gone or was cancelled counts as a failure, which keeps the sources of
      // a move from being removed.
      const bool success = op && op->success() && !op->isCancelled();
      const QStringList added = op ? op->addedFiles() : QStringList();
      hopAndWait([self] {
        if (!self) return;
        self->configureToolBarItemsState();
        self->updateView();
        self->activeZipPaneShow();
      });
      // The add uses this folder as its base path, so it can go no earlier than this. It is
      // removed after a failed add as well.
      QDir(base).removeRecursively();
      if (addWay == QXAddFilesOperation::Move && target) {
        target->hasAddMovedFile.store(true);
        // Locking the delegate gives a shared pointer that keeps the controller alive for the
        // whole move on this thread, which a QPointer cannot do. If the delegate is gone or is
        // another type, the sources stay where they are.
        const auto alive = std::dynamic_pointer_cast<QXZipArchiveViewController>(weakDelegate.lock());
        if (success && alive)
          alive->moveAfterAddOperation(added, out.sources, out.keptInside, pane.needConvertImage, fromCloud);
      }
      MainThread::post([self, target, success, duplicates] {
        if (!self || !target) return;
        if (success && self->isFromDragNDropController()) {
          // Cleared before the signal, so a slot that starts another add finds the flag already
          // reset.
          self->setIsFromDragNDropController(false);
          emit self->dragNDropAddFinished(target);
        }
        // A window made to mail its files mails the archive once they are in.
        if (success && self->emailAfterSuccessfulAdd())
          QXEmailOperation::performEmailOperationWithArchive(target, target->delegate(), 0);
        if (success && !self->emailAfterSuccessfulAdd() && UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog")) {
          if (!target->hideAddComplete.load()) {
            if (self->runAddComplete) self->runAddComplete(target);
          } else {
            // The flag suppresses one dialog and is then reset, so the next successful add shows
            // it again.
            target->hideAddComplete.store(false);
          }
        }
        // Not tied to success: an archive that had duplicate references before the add is rebuilt
        // even when the add failed.
        if (duplicates) self->rebuildForUpdateReference();
      });
    });
    archive->performOperation(add);
  });
  archive->performOperation(stage);
}

// Records the destination as the last unzip folder before the operation is queued, so the
// preference changes even if the extraction later fails. An empty destination does nothing.
void QXZipArchiveViewController::extractFiles(const EntryList& entries, const QString& destination, bool showInFinder) {
  if (destination.isEmpty()) return;
  UserDefaults& d = UserDefaults::standard();
  d.setObject("prefsLastUnzipCloudName", QString());
  // With remainLastUnzipPath set, the parent is stored: unzipping to /Users/me/Out/Photos records
  // /Users/me/Out. The flag serves one extraction and is cleared below.
  d.setObject("prefsLastUnzipFolderPath", remainLastUnzipPath ? QFileInfo(destination).path() : destination);
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
  remainLastUnzipPath = false;
  // The root on its own stands for the whole archive, so it does not count as a single file.
  const bool single = entries.size() == 1 && entries.first().get() != archive_->rootFolder().get();
  if (prompts_) prompts_->setSingleFileMode(single);
  auto op = std::make_shared<QXExtractOperation>(archive_);
  QPointer<QXZipArchiveViewController> self(this);
  QPointer<QXZipArchive> archive(archive_);
  // The captured list owns its entries, so they are still there when the main thread selects them.
  // A failed extraction leaves the files pane as it was.
  op->setFinishedBlock([self, archive, entries](QXExtractOperation* done) {
    if (!done->success()) return;
    // The window and its archive may have gone before the main thread gets here.
    MainThread::post([self, archive, entries] {
      if (!self || !archive) return;
      self->refreshExpandedViewActiveNode();
      // The whole archive (nothing or its root chosen) lands as the root's children.
      const auto root = archive->rootFolder();
      const bool whole = entries.isEmpty() || (entries.size() == 1 && entries.first().get() == root.get());
      self->collaborators_->filesPaneSelectFilesAfterUnzip(whole ? root->children() : entries);
    });
  });
  op->setDelegate(archive_->delegate());
  op->setDestinationPath(destination);
  op->setEntriesToExtract(entries);
  op->setShowInFinder(showInFinder);
  archive_->performOperation(op);
}

void QXZipArchiveViewController::refreshExpandedViewActiveNode() { collaborators_->filesPaneRefreshDestination(); }

// An empty selection passes an empty list, which extractFiles treats as the whole archive. A cloud
// destination is handed to the collaborator and leaves the last unzip preferences alone here.
void QXZipArchiveViewController::unzipFile() {
  trackExtractOperationWithExtractSource("ZipPane");
  const EntryList entries = holdEntries(selectedObjects());
  if (collaborators_->filesPaneIsCloud()) {
    collaborators_->extractFilesToCloudFolder(entries);
    return;
  }
  extractFiles(entries, collaborators_->filesPaneDestination(), false);
}

QString QXZipArchiveViewController::unzipSelectionBarFolder(UnzipSelectionBarController::Place place) const {
  using Bar = UnzipSelectionBarController;
  QString folder;
  switch (place) {
    case Bar::Desktop: folder = OneClickDestination::desktopPath(); break;
    case Bar::Downloads: folder = OneClickDestination::downloadsPath(); break;
    case Bar::Documents: folder = OneClickDestination::documentsPath(); break;
    case Bar::ArchiveFolder: folder = QFileInfo(archive_->filePath()).absolutePath(); break;
    case Bar::LastUnzipFolder: folder = UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"); break;
    case Bar::ChooseFolder: break;
  }
  // A place whose folder is missing, or is a file, gives an empty string, as ChooseFolder does;
  // extractFiles ignores an empty destination.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void QXZipArchiveViewController::unzipSelectionToFolder(const QString& folder) {
  trackExtractOperationWithExtractSource("ZipPane");
  extractFiles(holdEntries(selectedObjects()), folder, true);
}

// Runs on the add operation's thread, so every touch of the views or alerts is posted. Just the
// candidates that match files really added are considered for removal.
void QXZipArchiveViewController::moveAfterAddOperation(const QStringList& addedFiles, const QStringList& candidates,
                                                       const QHash<QString, QStringList>& keptInside,
                                                       bool convertedImages, bool fromCloud) {
  const QStringList matched = MoveAfterAdd::matchedSources(candidates, addedFiles, convertedImages);
  // For files that came from the cloud, nothing is removed here; the pane is given the matched
  // list instead.
  if (fromCloud) {
    MainThread::post([self = QPointer<QXZipArchiveViewController>(this), matched] {
      if (self) self->collaborators_->filesPaneRefreshAfterMoveToZip(matched);
    });
    return;
  }
  for (const QString& item : MoveAfterAdd::itemsToRemove(matched, keptInside)) {
    QString error;
    if (Workspace::moveToTrash(item, nullptr, &error)) continue;
    // Permanent deletion is the fallback when the trash refuses an item on another volume. On the
    // same volume a refusal ends the move with an alert.
    if (MoveAfterAdd::isOnOtherVolume(item)) {
      const QFileInfo info(item);
      // A link to a folder is removed as a file, so the link goes and the contents of its target
      // stay.
      const bool removed = info.isDir() && !info.isSymLink() ? QDir(item).removeRecursively() : QFile::remove(item);
      if (removed) continue;
    }
    MainThread::post([error] {
      Prompter::shared().runAlert({tr("Delete Fail"), error, {}, AlertRequest::Style::Warning});
    });
    // The first failure ends the loop: items already removed stay removed, later ones are left in
    // place, and the pane refresh below is skipped.
    return;
  }
  MainThread::post([self = QPointer<QXZipArchiveViewController>(this), matched] {
    if (!self || !self->collaborators_->filesPaneViewDidShow()) return;
    self->collaborators_->filesPaneRefreshAfterMoveToZip(matched);
    self->sourceFiles.clear();
  });
}

// Points the archive at its own file again and queues a load to read it afresh, with auto-open
// turned off. The history is reattached on the main thread once that load completes, if the
// controller still exists.
void QXZipArchiveViewController::rebuildForUpdateReference() {
  archive_->rebuildArchiveWithFileUrl(archive_->filePath());
  auto load = std::make_shared<QXLoadOperation>(archive_);
  load->setNeedDoAutoOpenOperation(false);
  load->setDelegate(archive_->delegate());
  load->setCompletionBlock([self = QPointer<QXZipArchiveViewController>(this)] {
    MainThread::post([self] {
      if (self) self->reattachHistoryAfterRebuild();
    });
  });
  archive_->performOperation(load);
}

}  // namespace quova

// The view controller's commands on the selected entries and the archive: delete (after its
// confirmation), rename, move (with the folder made only to give the move sheet a target), a new
// folder, test, and loading another archive into the window. Each change is one operation on the
// document's queue; completions run on its thread and hop to the main thread for the views.
#include <QFileInfo>
#include <utility>

#include "core/documents/EntryNameRules.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXAddEmptyFolderOperation.h"
#include "core/documents/QXConvertAndProtectArchiveOperation.h"
#include "core/documents/QXConvertOperation.h"
#include "core/documents/QXConvertPanel.h"
#include "core/documents/QXDeleteOperation.h"
#include "core/documents/QXEncryptOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXMoveOperation.h"
#include "core/documents/QXRenameOperation.h"
#include "core/documents/QXSaveToMacOperation.h"
#include "core/documents/QXTestOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Beep.h"
#include "platform/MainThread.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
EntryList held(const QList<QXZipEntry*>& entries) {
  EntryList out;
  for (QXZipEntry* e : entries)
    if (e) out << e->shared_from_this();
  return out;
}
}  // namespace

// ---- delete ----

void QXZipArchiveViewController::presentPanelToDeleteFiles() {
  const EntryList selected = held(selectedObjects());
  if (selected.isEmpty()) return;
  AlertRequest alert;
  if (selected.size() == 1) {
    alert.message = tr("Delete \"%1\"?").arg(selected.first()->filename());
    alert.informativeText = tr("This item will be deleted immediately. You can't undo this action.");
  } else {
    alert.message = tr("Delete files?");
    alert.informativeText = tr("These items will be deleted immediately. You can't undo this action.");
  }
  QPointer<QXZipArchiveViewController> self(this);
  confirmDelete(alert, &deleteFile_, [self] {
    if (!self) return;
    self->deleteFiles(held(self->selectedObjects()));
    if (self->isViewingTree() && self->commandSheets.rollBackColumnSelection) self->commandSheets.rollBackColumnSelection();
  });
}

void QXZipArchiveViewController::confirmDelete(AlertRequest alert, bool* flag, std::function<void()> confirmed) {
  alert.buttons = {tr("Delete"), tr("Cancel")};
  alert.defaultButton = 1;  // Return cancels
  *flag = true;
  emit menuStateChanged();
  alert_ = alert.message;
  resetTouchBar();
  QPointer<QXZipArchiveViewController> self(this);
  // The sheet ends once: by its own buttons or by the touch bar's delete and cancel.
  auto ended = std::make_shared<bool>(false);
  auto end = [self, flag, confirmed, ended, message = alert.message](int answer) {
    if (*ended || !self) return;
    *ended = true;
    // This may be that function: it stays alive until the end here.
    const auto keep = std::move(self->endDeleteConfirmation);
    self->endDeleteConfirmation = nullptr;
    self->alert_.clear();
    *flag = false;
    self->resetTouchBar();
    emit self->menuStateChanged();
    if (self->dismissSheet) self->dismissSheet(message);
    if (answer == kAlertFirstButton) confirmed();
  };
  endDeleteConfirmation = end;
  Prompter::shared().beginAlertSheet(archive_->windowForSheet(), alert, end);
}

void QXZipArchiveViewController::deleteFiles(const EntryList& entries) {
  if (entries.isEmpty()) return;
  cancelPendingFilePreviews();
  hasDuplicateReferences_ = archive_->hasDuplicateReferences();
  const bool duplicates = hasDuplicateReferences_;
  if (duplicates && history_.index() == 0) rebuildForUpdateReference();
  auto op = std::make_shared<QXDeleteOperation>(archive_);
  op->setEntriesToDelete(entries);
  op->setDelegate(archive_->delegate());
  QPointer<QXZipArchiveViewController> self(this);
  op->setCompletionBlock([self, duplicates] {
    hopAndWait([self, duplicates] {
      if (!self) return;
      if (duplicates) self->rebuildForUpdateReference();
      self->configureToolBarItemsState();
    });
  });
  archive_->performOperation(op);
}

// ---- rename ----

void QXZipArchiveViewController::renameFile(const EntryPtr& entry, const QString& newPath) {
  if (!entry || newPath.isEmpty() || newPath == entry->path()) return;
  cancelPendingFilePreviews();
  auto op = std::make_shared<QXRenameOperation>(archive_);
  op->setEntryToRename(entry);
  op->setTheNewPathOfEntry(newPath);
  op->setDelegate(archive_->delegate());
  zipBar_.startMonitoringOperation(op.get());
  QPointer<QXZipArchiveViewController> self(this);
  std::weak_ptr<QXRenameOperation> weak = op;
  op->setCompletionBlock([self, weak, entry, newPath] {
    const auto done = weak.lock();
    const bool failed = !done || done->lastError() || done->isCancelled();
    if (failed) return;
    // The history's filter entries follow the new name (main thread: the history is the views').
    MainThread::post([self, entry, newPath] {
      if (!self) return;
      for (QXHistoryItem& item : self->history_.items())
        if (item.filter == entry && item.filter->path() != newPath) {
          item.filter->setPath(newPath);
          self->installersStale_ = true;  // a path set here tells no listener
        }
    });
  });
  archive_->performOperation(op);
}

void QXZipArchiveViewController::presentPanelToRenameFiles() {
  const QList<QXZipEntry*> selected = selectedObjects();
  if (selected.isEmpty()) return;
  showRenameSheetForArchive(archive_, selected.first()->shared_from_this());
}

void QXZipArchiveViewController::showRenameSheetForArchive(QXZipArchive* archive, const EntryPtr& entry) {
  (void)archive;
  if (commandSheets.beginRenameSheet) commandSheets.beginRenameSheet(entry);
}

void QXZipArchiveViewController::viaViewInterfaceToRenameFiles(const QString& name) {
  const QList<QXZipEntry*> selected = currentViewObjectController()->selectedObjects();
  if (selected.isEmpty() || name.isEmpty()) return;
  const QString typed = EntryNameRules::typedName(name);
  if (EntryNameRules::isDotName(typed)) {
    collaborators_->beep();
    return;
  }
  // The editor shows the whole name, so the typed text is the whole new name.
  const EntryPtr entry = selected.first()->shared_from_this();
  QString target = EntryNameRules::getNewPath(entry->path(), typed);
  if (entry->isFolder() && !target.endsWith('/')) target += '/';
  if (target == entry->path()) return;
  renameFile(entry, target);
}

void QXZipArchiveViewController::renameSheetEnded(const QString& targetPath, int returnCode, const EntryPtr& entry) {
  if (returnCode == 0) return;
  if (!entry) {
    renameZipArchiveWithNewName(targetPath);
    return;
  }
  const QString newPath = EntryNameRules::withEntryExtension(targetPath, entry->filename(), entry->isFolder());
  renameFile(entry, newPath);
  const QList<QXZipEntry*> selected = selectedObjects();
  if (isViewingTree() && selected.size() == 1 && selected.first() == entry.get() && commandSheets.rollBackColumnSelection)
    commandSheets.rollBackColumnSelection();
}

void QXZipArchiveViewController::renameToBurnSheetEnded(const QString& name, int returnCode) {
  if (returnCode != 0) renameZipArchiveToBurnWithNewName(name);
}

// ---- move ----

void QXZipArchiveViewController::presentPanelToMoveFiles() {
  const EntryList selected = held(selectedObjects());
  if (selected.isEmpty()) return;
  bool anyFolder = false;
  for (const auto& child : archive_->rootFolder()->children()) anyFolder = anyFolder || child->isFolder();
  if (anyFolder) {
    archive_->addNewFolderForMove = false;
    showMoveSheetForArchive(archive_, selected);
    return;
  }
  // Root files only: a folder to move into, made first so that the sheet's tree shows it.
  archive_->addNewFolderForMove = true;
  cancelPendingFilePreviews();
  const QString name = EntryNameRules::lastPathComponent(temporaryMoveFolderPath());
  auto op = std::make_shared<QXAddEmptyFolderOperation>(archive_, name);
  op->setFolder(QString());
  op->setDelegate(archive_->delegate());
  QPointer<QXZipArchiveViewController> self(this);
  op->setCompletionBlock([self, selected] {
    MainThread::post([self, selected] {
      if (self) self->showMoveSheetForArchive(self->archive_, selected);
    });
  });
  archive_->performOperation(op);
}

void QXZipArchiveViewController::showMoveSheetForArchive(QXZipArchive* archive, const EntryList& entries) {
  (void)archive;
  if (commandSheets.beginMoveSheet) commandSheets.beginMoveSheet(entries, curIndexPath());
}

void QXZipArchiveViewController::moveSheetEnded(const QStringList& newPaths, int returnCode, const EntryList& entries) {
  if (returnCode != 0) {
    const EntryList before = held(selectedObjects());
    moveFiles(entries, newPaths);
    if (isViewingTree() && before == entries && commandSheets.rollBackColumnSelection) commandSheets.rollBackColumnSelection();
  } else if (archive_->addNewFolderForMove) {
    removeTemporaryMoveFolder();
  }
}

void QXZipArchiveViewController::moveFiles(const EntryList& entries, const QStringList& newPaths) {
  if (entries.isEmpty() || entries.size() != newPaths.size()) return;
  cancelPendingFilePreviews();
  auto op = std::make_shared<QXMoveOperation>(archive_);
  op->setEntriesToMove(entries);
  op->setTheNewPathOfEntries(newPaths);
  op->setDelegate(archive_->delegate());
  if (archive_->addNewFolderForMove) {
    // The made folder goes once the move is done, unless the move put something in it.
    QPointer<QXZipArchiveViewController> self(this);
    op->setCompletionBlock([self] {
      MainThread::post([self] {
        if (self) self->removeTemporaryMoveFolder();
      });
    });
  }
  archive_->performOperation(op);
}

void QXZipArchiveViewController::removeTemporaryMoveFolder() {
  archive_->addNewFolderForMove = false;
  QXZipEntry* made = archive_->rootFolder()->entryForPath(temporaryMoveFolderPath());
  if (!made || !made->isFolder() || static_cast<QXZipFolder*>(made)->countOfChildren() != 0) return;
  deleteFiles({made->shared_from_this()});
}

// ---- new folder ----

QXZipFolder* QXZipArchiveViewController::addFolderParent() {
  if (isViewingTree()) {
    const QList<QXZipEntry*> selected = tree_->selectedObjects();
    QXZipEntry* active = selected.isEmpty() ? representedObject() : selected.first();
    if (!active) return archive_->rootFolder().get();
    if (selected.size() < 2 && active->isFolder()) return static_cast<QXZipFolder*>(active);
    return active->parent() ? active->parent() : archive_->rootFolder().get();
  }
  QXZipFolder* shown = representedObject();
  return shown ? shown : archive_->rootFolder().get();
}

void QXZipArchiveViewController::presentAddFolderSheet() {
  if (commandSheets.beginAddFolderSheet) commandSheets.beginAddFolderSheet(addFolderParent());
}

bool QXZipArchiveViewController::isNewFolderNameValid(const QString& name, const QXZipFolder* parent, QString* reason) {
  return EntryNameRules::isNewFolderNameValid(name, parent, reason);
}

void QXZipArchiveViewController::addFolderSheetDismissed(QXZipFolder* parent, const QString& name, int returnCode) {
  if (returnCode == 1) addEmptyFolderInFolder(parent, name);
}

void QXZipArchiveViewController::addEmptyFolderInFolder(QXZipFolder* folder, const QString& name) {
  if (name.isEmpty()) return;
  cancelPendingFilePreviews();
  auto op = std::make_shared<QXAddEmptyFolderOperation>(archive_, name);
  op->setFolder(folder ? folder->path() : QString());
  op->setDelegate(archive_->delegate());
  archive_->performOperation(op);
}

void QXZipArchiveViewController::presentPanelToConvertFiles() {
  EntryList selected;
  for (QXZipEntry* e : selectedObjects())
    if (e) selected << e->shared_from_this();
  if (selected.isEmpty()) return;
  auto panel = std::make_shared<QXConvertPanel>(archive_);
  if (panel->runModal() == 0) return;
  auto op = std::make_shared<QXConvertOperation>(archive_);
  op->setSelectedArchiveTypeExtension(panel->selectedArchiveTypeExtension());
  op->setSelectedArchiveType(panel->selectedArchiveType());
  op->setSelectedResizeOption(panel->selectedResizeOption());
  op->setArchivePath(panel->archivePath());
  op->setTheNewPassword(panel->password());
  op->setDelegate(archive_->delegate());
  op->setSelectedFiles(selected);
  op->setSelectFilterIndex(panel->selectFilterIndex());
  archive_->performOperation(op);
}

void QXZipArchiveViewController::encryptArchive(QXZipArchive* archive, const QString& password) {
  if (!archive) return;
  cancelPendingFilePreviews();
  auto op = std::make_shared<QXEncryptOperation>(archive);
  op->setPassword(password);
  op->setDelegate(archive->delegate());
  archive->performOperation(op);
}

// ---- test ----

void QXZipArchiveViewController::presentPanelToShowDetailedDiagnostic() {
  SystemLog::shared().write("Show Detailed Diagnostic");
  const QString ext = QFileInfo(archive_->filePath()).suffix().toLower();
  testFiles(ext == "zip" || ext == "zipx" ? 2 : 1);
}

QString QXZipArchiveViewController::testReport(int option, bool success, const QStringList& messages,
                                               const QStringList& summary, const QStringList& errors,
                                               const QString& tip, int* redLength) {
  // The engine's lines may bring their own line ends.
  auto line = [](QString text) {
    while (text.startsWith('\n')) text.remove(0, 1);
    while (text.endsWith('\n')) text.chop(1);
    return text;
  };
  QString lines;
  for (const QString& m : messages) lines += line(m) + '\n';
  if (redLength) *redLength = 0;
  if (success) {
    const QString last = summary.isEmpty() ? QString() : line(summary.last());
    return option == 2 ? lines + last : (last.isEmpty() ? lines : last + '\n' + lines);
  }
  QString report;
  if (option == 1 && !tip.isEmpty()) {
    report = tip + "\n\n";
    if (redLength) *redLength = int(tip.size());
  }
  report += lines;
  if (!summary.isEmpty()) report += line(summary.last()) + '\n';
  if (!errors.isEmpty()) report += errors.last() == "108" ? tr("Operation has been cancelled.") : errors.last();
  return report;
}

void QXZipArchiveViewController::testFiles(int option) {
  static const QStringList testable{"zip", "zipx", "lha", "7z", "rar"};
  const QString ext = QFileInfo(archive_->filePath()).suffix().toLower();
  if (!testable.contains(ext)) {
    Prompter::shared().runAlert({{}, tr("This feature is not avaliable for this Quova file type."), {tr("ok")}});
    return;
  }
  if (archive_->isEmpty()) {
    Prompter::shared().runAlert({{}, tr("No files / folder were found to extract - nothing to do."), {tr("ok")}});
    return;
  }
  auto op = std::make_shared<QXTestOperation>(archive_);
  op->setTestOption(option);
  // The report names the test's failure; no error alert comes besides it.
  op->setDisplayAlertOnError(false);
  op->setDelegate(archive_->delegate());
  QPointer<QXZipArchiveViewController> self(this);
  op->setFinishedBlock([self, option](QXTestOperation* done) {
    if (done->isCancelled()) return;
    int red = 0;
    const QString report = testReport(option, done->success(), done->testMsgArray(), done->testSummaryArray(),
                                      done->testErrorArray(), done->tipString(), &red);
    MainThread::post([self, report, red] {
      if (self && self->commandSheets.showTestReport) self->commandSheets.showTestReport(report, red);
    });
  });
  archive_->performOperation(op);
}

// ---- the pane's options for every member ----

QXZipArchiveViewController::ConvertAndProtectSettings QXZipArchiveViewController::convertAndProtectSettings(
    const ActionPaneState& pane, const QString& password) {
  ConvertAndProtectSettings s;
  if (pane.needEncrypt) {
    s.flags |= QXConvertAndProtectArchiveOperation::Encrypt;
    s.encryptPassword = password;
  }
  if (pane.needResizePhotos) {
    s.flags |= QXConvertAndProtectArchiveOperation::ResizePhotos;
    s.resizeOption = int(pane.resizePhotosSelected) + 1;
  }
  if (pane.needAddWatermark) s.flags |= QXConvertAndProtectArchiveOperation::AddWatermark;
  if (pane.needConvertImage) {
    s.needConvertImage = true;
    s.flags |= QXConvertAndProtectArchiveOperation::ConvertImages;
    s.convertOption = int(pane.convertImageTypeSelected);
  }
  return s;
}

void QXZipArchiveViewController::convertAndProtectForArchive(QXZipArchive* archive, const QString& password) {
  (void)archive;  // always the window's own
  collaborators_->convertAndProtectForArchive(archive_, password);
  const ConvertAndProtectSettings s = convertAndProtectSettings(collaborators_->actionPane, password);
  auto op = std::make_shared<QXConvertAndProtectArchiveOperation>(archive_);
  op->setWorkflowFlags(s.flags);
  op->setResizeOption(s.resizeOption);
  op->setConvertOption(s.convertOption);
  op->setNeedConvertImage(s.needConvertImage);
  op->setEncryptPassword(s.encryptPassword);
  op->setDelegate(archive_->delegate());
  hasDuplicateReferences_ = archive_->hasDuplicateReferences();
  const bool duplicates = hasDuplicateReferences_;
  QPointer<QXZipArchiveViewController> self(this);
  QPointer<QXZipArchive> target(archive_);
  std::weak_ptr<QXConvertAndProtectArchiveOperation> weak = op;
  op->setCompletionBlock([self, target, weak, duplicates] {
    const auto done = weak.lock();
    const bool success = done && done->success() && !done->isCancelled();
    hopAndWait([self, duplicates] {
      if (!self) return;
      if (duplicates) self->rebuildForUpdateReference();
      self->updateView();
    });
    MainThread::post([self, target, success] {
      if (!self || !target || !success || !UserDefaults::standard().boolForKey("prefsShowAddCompleteDialog")) return;
      if (!target->hideAddComplete.load()) {
        if (self->runAddComplete) self->runAddComplete(target);
      } else {
        target->hideAddComplete.store(false);
      }
    });
  });
  archive_->performOperation(op);
}

// ---- another archive into the window ----

void QXZipArchiveViewController::presentPanelToSaveUntitleFile(std::function<void(bool)> then) {
  QPointer<QXZipArchiveViewController> self(this);
  auto answer = [then](bool saved) {
    if (then) then(saved);
  };
  collaborators_->runConvertPanel(archive_, false, [self, answer](int result, const QString& path, const QString& directory,
                                                                  const QString&) {
    if (!self || result != 1 || path.isEmpty()) return answer(false);
    // The archive's own file, by whatever path: nothing to write.
    if (isSameFile(path, self->archive_->filePath())) return answer(false);
    if (!directory.isEmpty()) UserDefaults::standard().setObject("DefaultSavePath", directory);
    // The copy replaces a file in the way only once it is complete.
    auto save = std::make_shared<QXSaveToMacOperation>(self->archive_);
    save->setTheNewPath(path);
    save->setDelegate(self->archive_->delegate());
    std::weak_ptr<QXSaveToMacOperation> weak = save;
    save->setCompletionBlock([weak, answer] {
      const auto done = weak.lock();
      const bool saved = done && done->success() && !done->isCancelled();
      MainThread::post([answer, saved] { answer(saved); });
    });
    self->archive_->performOperation(save);
  });
}

bool QXZipArchiveViewController::loadRecentArchiveWithUrl(const QString& path) {
  if (path.isEmpty()) return false;
  if (isUnsavedArchive() && closeSave_) {
    closeSave_->setMovedFileWarningShown(archive_->hasAddMovedFile.load());
    const int answer = closeSave_->showModal();
    if (answer == CloseSavePrompt::Cancel) return false;
    if (answer == CloseSavePrompt::Save) {
      // The archive is replaced only once its copy is written; a cancelled panel or a failed copy keeps it.
      auto state = std::make_shared<int>(0);  // 0 pending, 1 saved, -1 not saved
      QPointer<QXZipArchiveViewController> self(this);
      presentPanelToSaveUntitleFile([self, state, path](bool saved) {
        *state = saved ? 1 : -1;
        if (saved && self) self->loadArchiveIntoWindow(path);
      });
      return *state >= 0;
    }
  }
  if (archive_->isBusy()) {
    if (Prompter::shared().keyWindowIsPanel()) return false;
    alert_ = tr("Warning");
    Prompter::shared().runAlert({tr("Warning"),
                                 tr("Quova is currently busy. Please wait until the file is loaded completely and then "
                                    "switch to another file."),
                                 {}});
    alert_.clear();
    return false;
  }
  if (!archiveWasntBurned()) return false;
  loadArchiveIntoWindow(path);
  return true;
}

void QXZipArchiveViewController::loadArchiveIntoWindow(const QString& path) {
  if (archive_->isBusy()) return;
  cancelPendingFilePreviews();
  // Cancelling waits for previews under way and runs posted work: a load begun meanwhile stands, and
  // rebuilding now would free the engine under it.
  if (archive_->isBusy()) return;
  clearSelection();
  // A file that does not load leaves the window on the archive and the layout it had (the files pane
  // shown in the archive pane's place stays so); the file is noted as recent once it loaded.
  const bool shown = loadFailure_ == LoadFailure::None && QFileInfo(archive_->filePath()).isFile();
  pendingLoad_ = PendingLoad{path, window_ ? window_->windowMode() : -1};
  archive_->rebuildArchiveWithRecentFileUrl(path, shown);
  const qint64 type = UserDefaults::standard().integerForKey("LastZipPaneViewType");
  if (type >= 0 && type <= 4 && type != viewType_) switchViewType(int(type));
  setRepresentedObject(archive_->rootFolder().get());
  configureHistory();
  ActionPaneState& pane = collaborators_->actionPane;
  pane.needEncrypt = pane.needResizePhotos = pane.needAddWatermark = pane.needConvertImage = false;
  updateView();
  updateActionPaneButtonsStatus();
  configureToolBarItemsState();
  updatePathBar();
  emit menuStateChanged();
}

void QXZipArchiveViewController::loadIntoWindowEnded(const QXLoadOperation& load) {
  const std::optional<PendingLoad> pending = std::exchange(pendingLoad_, std::nullopt);
  if (!pending) return;
  if (load.restoredAfterFailure()) {
    if (window_ && pending->windowMode >= 0) window_->returnToMode(pending->windowMode);
    return;
  }
  if (!load.success() || load.isCancelled()) return;
  collaborators_->noteRecentDocument(pending->path);
  refreshMRUfilesList();
}

}  // namespace quova

// The pane's item actions: rename, delete, paste, add to the archive, the upkeep of the lists after
// items went into the archive, and where a drop, an unzip or a paste lands. Local items change on the
// disk through ItemFileOps and Workspace, by their paths' bytes (the text is for showing); cloud items
// through their own operations, whose answers may come on any thread and are taken on the main thread.
// The pane watches no folder: after each change it tells the folders (and the root's flat list) itself.
// Pastes, moves to the Trash and immediate deletes run one at a time on a worker, the next one queued.
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>
#include <cerrno>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXReplaceWindowController.h"
#include "core/filespane/FileRenameSheet.h"
#include "core/filespane/FolderListing.h"
#include "core/filespane/ItemFileOps.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/filespane/SystemFolders.h"
#include "platform/ClipboardFiles.h"
#include "platform/LocalFileUrl.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova {

namespace {
void plainAlert(const QString& message, const QString& informative) {
  Prompter::shared().runAlert({message, informative, {}, AlertRequest::Style::Warning});
}

QString localizedFormat(const QString& key, const QString& argument) {
  QString text = StringsTable::localized(key);
  if (text.contains("%@")) return text.replace("%@", argument);
  if (text.contains("%1")) return text.arg(argument);
  return text;
}

FolderPtr folderOf(const NodePtr& node) { return std::dynamic_pointer_cast<QXNodeFolder>(node); }

// The last component of a path's bytes.
QByteArray nameBytes(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

bool isSystemNode(const NodePtr& node) {
  return !node->isCloudItem() && node->pathIsText() && SystemFolders::isSystemPath(node->path());
}
}  // namespace

bool QXFileExpandedViewController::checkPathsAreText(const NodeList& nodes) {
  for (const NodePtr& n : nodes) {
    if (n->isCloudItem() || n->pathIsText()) continue;
    Prompter::shared().runAlert({tr("The name of \"%1\" is not valid text.").arg(n->name()),
                                 tr("Rename the item to use it here."), {}, AlertRequest::Style::Warning});
    return false;
  }
  return true;
}

// ---- The queue of item work ----

void QXFileExpandedViewController::queueItemWork(std::function<void()> job) {
  if (itemWork_) {
    waitingWork_ << std::move(job);
    return;
  }
  itemWork_ = true;
  job();
}

void QXFileExpandedViewController::itemWorkEnded() {
  itemWork_ = false;
  emit itemActionFinished();
  if (waitingWork_.isEmpty() || itemWork_) return;
  itemWork_ = true;
  waitingWork_.takeFirst()();
}

bool QXFileExpandedViewController::isSystemPath(const QString& path) { return SystemFolders::isSystemPath(path); }

QWidget* QXFileExpandedViewController::sheetWindow() const { return host_.sheetWindow ? host_.sheetWindow() : nullptr; }

// ---- Rename ----

FileRenameSheet* QXFileExpandedViewController::renameSheet() {
  if (!renameSheet_) renameSheet_ = new FileRenameSheet;
  return renameSheet_;
}

void QXFileExpandedViewController::presentPanelToRenameFilesInExpandedMode() {
  if (checkIsCloudLogOut()) return;
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  showRenameSheetForRenameFile(sel.first());
}

void QXFileExpandedViewController::showRenameSheetForRenameFile(const NodePtr& item) {
  FileRenameSheet* sheet = renameSheet();
  QPointer<QXFileExpandedViewController> self(this);
  sheet->setDelegate([self](const QString& target, int code, const NodePtr& node) {
    if (self) self->renameSheetReturnCode(target, code, node);
  });
  sheet->beginSheetModelToRenameFile(item, sheetWindow());
}

void QXFileExpandedViewController::viaViewInterfaceToRenameFiles(const QString& name) {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  FileRenameSheet* sheet = renameSheet();
  QPointer<QXFileExpandedViewController> self(this);
  sheet->setDelegate([self](const QString& target, int code, const NodePtr& node) {
    if (self) self->renameSheetReturnCode(target, code, node);
  });
  sheet->setOriginalNode(sel.first());
  sheet->setReturnCode(1);
  // A label shows the whole name; the extension stays the item's own, so a typed one is not doubled.
  const QString ext = FileRenameSheet::extension(sel.first()->name());
  QString typed = FileRenameSheet::sanitized(name);
  if (!ext.isEmpty() && typed.endsWith('.' + ext) && typed.size() > ext.size() + 1) typed.chop(ext.size() + 1);
  sheet->renameFile(typed);
}

void QXFileExpandedViewController::renameSheetReturnCode(const QString& targetPath, int returnCode, const NodePtr& item) {
  if (returnCode != 1 || !item) return;
  const QString ext = FileRenameSheet::extension(item->name());
  const QString newPath = ext.isEmpty() ? targetPath : targetPath + '.' + ext;
  if (isCloudFile_) renameCloud(item, newPath);
  else renameLocal(item, newPath);
}

void QXFileExpandedViewController::rerootListedNodes(const NodePtr& item, const QByteArray& oldPath,
                                                     const QByteArray& newPath) {
  const QByteArray below = oldPath + '/';
  const auto reroot = [&](const NodePtr& n) {
    auto* file = qobject_cast<QXFileNode*>(n.get());
    if (!file) return;
    const QByteArray p = file->localPath();
    if (p == oldPath) file->setLocalPath(newPath);
    else if (p.startsWith(below)) file->setLocalPath(newPath + p.mid(oldPath.size()));
  };
  // The folder's listed rows, however deep they are expanded.
  std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
    reroot(n);
    if (FolderPtr f = folderOf(n))
      for (const NodePtr& k : f->cachedChildren()) walk(k);
  };
  walk(item);
  for (const HistoryItemPtr& h : history_)
    if (h) {
      if (h->filter) reroot(h->filter);
      if (h->root) reroot(h->root);
    }
  // The flat list's nodes are its own.
  if (FolderPtr root = folderOf(rootFolder_)) {
    bool changed = false;
    for (const NodePtr& n : root->subFilesOfChildren()) {
      const QByteArray p = n->localPath();
      if (p == oldPath || p.startsWith(below)) {
        reroot(n);
        changed = true;
      }
    }
    if (changed) emit root->subFilesChanged();
  }
}

void QXFileExpandedViewController::renameAlert(const NodePtr& item, const QString& messageKey,
                                               const QString& informativeKey, const QString& argument) {
  Prompter::shared().runAlert({StringsTable::localized(messageKey), localizedFormat(informativeKey, argument), {},
                               AlertRequest::Style::Warning});
  // The sheet again, for another name.
  showRenameSheetForRenameFile(item);
}

void QXFileExpandedViewController::renameCloud(const NodePtr& item, const QString& newPath) {
  showWait(true);
  const QString newName = newPath.mid(newPath.lastIndexOf('/') + 1);
  const QString typed = renameSheet()->nameField()->text();
  QPointer<QXFileExpandedViewController> self(this);
  std::weak_ptr<QXBaseNode> weak = item;
  item->rename(newName, [self, weak, newName, typed](long code, QString error) {
    MainThread::post([self, weak, newName, typed, code, error] {
      NodePtr node = weak.lock();
      if (!self || !node) return;
      self->showWait(false);
      if (code == 0) {
        QXScheduleForDeletionHelper::renameDeletionScheduledForEntryId(node->cloudEntryId(), newName);
        return;
      }
      const QString kind = node->isLeaf() ? "File" : "Folder";
      if (code == 2002)
        self->renameAlert(node, QString("kRename%1InvalidNameAlertMessageText").arg(kind),
                          QString("kRename%1InvalidNameAlertInformativeTextFormat").arg(kind), typed);
      else if (code == 2001)
        self->renameAlert(node, QString("kRename%1RepetitiveNameAlertMessageText").arg(kind),
                          QString("kRename%1RepetitiveNameAlertInformativeTextFormat").arg(kind), typed);
      else
        self->renameAlert(node, "kInternalErrorAlertMessageText", "kInternalErrorAlertInformativeTextFormat", error);
    });
  });
}

void QXFileExpandedViewController::renameLocal(const NodePtr& item, const QString& newPath) {
  // The new name is typed text with the item's own extension, byte for byte; the folder is the item's.
  const QByteArray oldPath = item->localPath();
  const QByteArray oldName = nameBytes(oldPath);
  const qsizetype dot = oldName.lastIndexOf('.');
  const QString typed = FileRenameSheet::baseName(newPath.mid(newPath.lastIndexOf('/') + 1));
  const QByteArray newName = typed.toUtf8() + (dot > 0 ? oldName.mid(dot) : QByteArray());
  const QByteArray folder = oldPath.left(oldPath.size() - oldName.size() - 1);
  const QByteArray newLocal = (folder.isEmpty() ? QByteArray() : folder) + '/' + newName;
  bool taken = false;
  for (const ListedEntry& e : FolderListing::list(folder.isEmpty() ? QByteArray("/") : folder).entries)
    taken = taken || nameBytes(e.localPath) == newName;
  if (taken) {
    SystemLog::shared().write(QString("%1 (Line: %2) rename failed").arg(Q_FUNC_INFO).arg(__LINE__));
    if (item->isFolder()) {
      QString shown = newPath;
      while (shown.startsWith('/')) shown.remove(0, 1);
      while (shown.endsWith('/')) shown.chop(1);
      renameAlert(item, "kRenameFolderRepetitiveNameAlertMessageText",
                  "kRenameFolderRepetitiveNameAlertInformativeTextFormat", shown);
    } else {
      renameAlert(item, "kRenameFileRepetitiveNameAlertMessageText", "kRenameFileRepetitiveNameAlertInformativeTextFormat",
                  newPath);
    }
    return;
  }
  if (beforeRenameMoveForTests) beforeRenameMoveForTests();
  QString error;
  if (!ItemFileOps::renameNoReplace(oldPath, newLocal, &error)) {
    plainAlert("Rename Fail", error);
    SystemLog::shared().write("Rename of " + item->path() + " failed: " + error);
    return;
  }
  const QString oldText = item->path();
  // The lists: out under the old path, in under the new one (the same node, so selections keep it);
  // every node listed below a folder takes its new place too.
  FolderPtr root = folderOf(rootFolder_);
  const bool leaf = !item->isFolder();
  if (root && leaf) root->removeSubFilesOfChildrenObject(item);
  rerootListedNodes(item, oldPath, newLocal);
  if (auto file = std::dynamic_pointer_cast<QXFileNode>(item))
    if (FolderPtr parent = file->parent()) parent->addChildrenObject(item);
  if (root && leaf) root->addSubFilesOfChildrenObject(item);
  if (QXScheduleForDeletionHelper::hasDeletionScheduledForPath(oldText))
    QXScheduleForDeletionHelper::renameDeletionScheduledForPath(oldText, item->path());
  const NodeList sel = selectedObjects();
  if (viewType_ == 2 && sel.size() == 1 && sel.first() == item) emit columnSelectionRollbackRequested();
}

// ---- Delete ----

void QXFileExpandedViewController::presentPanelToDeleteFilesInExpandedMode() {
  if (checkIsCloudLogOut()) return;
  if (isCloudFile_) {
    deleteFilesDirectlyWithAlert();
    return;
  }
  deleteFiles(selectedObjects());
  if (viewType_ == 2) emit columnSelectionRollbackRequested();
}

void QXFileExpandedViewController::dropFromParent(const NodePtr& item, QList<FolderPtr>& parents) {
  if (auto file = std::dynamic_pointer_cast<QXFileNode>(item))
    if (FolderPtr parent = file->parent(); parent && !parents.contains(parent)) parents << parent;
}

void QXFileExpandedViewController::relist(const QList<FolderPtr>& parents) {
  // Once per folder, however many of its items went.
  for (const FolderPtr& p : parents) p->setChildren(std::nullopt);
}

namespace {
// What a worker's run through the items ended with.
enum class Stop { None, SystemFolder, OtherVolume, Failed };
}  // namespace

void QXFileExpandedViewController::finishItemWork(const NodeList& gone, const StepResult& stop) {
  QList<FolderPtr> parents;
  // The schedule is read once: each of its changes writes the defaults whole.
  const QStringList listed = UserDefaults::standard().stringArrayForKey(QXScheduleForDeletionHelper::kListKey);
  QSet<QString> scheduled(listed.begin(), listed.end());
  for (const QString& failed : QXScheduleForDeletionHelper::failedInfo().keys()) scheduled.insert(failed);
  for (const NodePtr& item : gone) {
    dropFromParent(item, parents);
    if (item->pathIsText() && scheduled.contains(item->path()))
      QXScheduleForDeletionHelper::deleteDeletionScheduledForFullPath(item->path());
  }
  // Items already gone leave the flat list even after a stop; the selection stays then.
  removeSubFilesOfChildren(gone);
  relist(parents);
  switch (Stop(stop.stop)) {
    case Stop::None: clearSelection(); break;
    case Stop::OtherVolume: deleteFilesDirectlyWithAlert(); break;
    case Stop::SystemFolder: plainAlert("Delete Fail", "Delete Fail"); break;
    case Stop::Failed: plainAlert("Delete Fail", stop.reason.isEmpty() ? QStringLiteral("Delete Fail") : stop.reason); break;
  }
  itemWorkEnded();
}

void QXFileExpandedViewController::removeOnAWorker(const NodeList& items,
                                                   std::function<StepResult(const QByteArray&)> step) {
  if (items.isEmpty()) return;
  QList<QByteArray> paths;
  for (const NodePtr& item : items) paths << item->localPath();
  QPointer<QXFileExpandedViewController> self(this);
  queueItemWork([self, items, paths, step = std::move(step), abandoned = abandoned_]() mutable {
    // The disk changes off the main thread; the lists change on it once the run ends.
    QThreadPool::globalInstance()->start([self, items, paths, step = std::move(step), abandoned]() mutable {
      qsizetype done = 0;
      StepResult stop;
      for (; done < paths.size() && stop.stop == int(Stop::None) && !abandoned->load(); ++done) stop = step(paths[done]);
      if (stop.stop != int(Stop::None)) --done;
      // The nodes go back whole: none may be let go of on this thread.
      MainThread::post([self, items = std::move(items), done, stop] {
        if (self) self->finishItemWork(items.mid(0, done), stop);
      });
    });
  });
}

void QXFileExpandedViewController::deleteFiles(const NodeList& items) {
  // The standard folders stay, however the selection came here; they are known by their text.
  QSet<QByteArray> system;
  for (const NodePtr& n : items)
    if (isSystemNode(n)) system.insert(n->localPath());
  removeOnAWorker(items, [system](const QByteArray& path) -> StepResult {
    if (system.contains(path)) return {int(Stop::SystemFolder), {}};
    QString error;
    if (Workspace::moveToTrash(path, nullptr, &error)) return {};
    const int code = errno;
    SystemLog::shared().write("Moving " + LocalFileUrl::text(path) + " to the Trash failed: " + error);
    const bool otherVolume = code == EXDEV || SystemFolders::isOnOtherVolume(LocalFileUrl::text(path));
    return {int(otherVolume ? Stop::OtherVolume : Stop::Failed), error};
  });
}

void QXFileExpandedViewController::deleteFilesDirectlyWithAlert() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  AlertRequest alert;
  if (sel.size() == 1) {
    alert.message = localizedFormat("Delete \"%@\"?", sel.first()->name());
    alert.informativeText = StringsTable::localized("This item will be deleted immediately. You can't undo this action.");
  } else {
    alert.message = StringsTable::localized("Delete files?");
    alert.informativeText = StringsTable::localized("These items will be deleted immediately. You can't undo this action.");
  }
  // Cancel comes first, the default button: Return cancels.
  alert.buttons = {StringsTable::localized("Cancel"), StringsTable::localized("Delete")};
  QPointer<QXFileExpandedViewController> self(this);
  Prompter::shared().beginAlertSheet(sheetWindow(), alert, [self](int answer) {
    if (self) self->fileDeleteFilesAlertDidEnd(answer == kAlertFirstButton + 1 ? 1 : 0);
  });
}

void QXFileExpandedViewController::fileDeleteFilesAlertDidEnd(int returnCode) {
  if (returnCode == 0) return;
  const NodeList sel = selectedObjects();
  if (isCloudFile_) {
    deleteCloudFiles(sel, true);
    return;
  }
  deleteItemsImmediately(sel);
}

void QXFileExpandedViewController::deleteItemsImmediately(const NodeList& items) {
  QSet<QByteArray> system;
  for (const NodePtr& n : items)
    if (isSystemNode(n)) system.insert(n->localPath());
  removeOnAWorker(items, [system](const QByteArray& path) -> StepResult {
    // The standard folders stay, however the selection came here.
    if (system.contains(path)) return {int(Stop::Failed), {}};
    QString error;
    if (ItemFileOps::removeTree(path, &error)) return {};
    return {int(Stop::Failed), error};
  });
}

void QXFileExpandedViewController::deleteCloudFiles(const NodeList& items, bool unschedule) {
  QPointer<QXFileExpandedViewController> self(this);
  for (const NodePtr& item : items) {
    showWait(true);
    // Known by its place before it goes.
    const DeletionNode scheduled = unschedule ? item->deletionNode() : DeletionNode();
    item->remove([self, scheduled](long code, QString message) {
      MainThread::post([self, code, message, scheduled] {
        if (code == 0 && scheduled.isCloud()) QXScheduleForDeletionHelper::deleteDeletionScheduledForNode(scheduled);
        if (!self) return;
        self->showWait(false);
        if (code != 0)
          Prompter::shared().runAlert({StringsTable::localized("kInternalErrorAlertMessageText"),
                                       localizedFormat("kInternalErrorAlertInformativeTextFormat", message), {},
                                       AlertRequest::Style::Warning});
      });
    });
  }
}

void QXFileExpandedViewController::removeSubFilesOfChildren(const NodeList& items) {
  FolderPtr root = folderOf(rootFolder_);
  if (!root || items.isEmpty()) return;
  // The items have left the disk: each goes from the flat list with every file below it, in one pass
  // and one change, with no look at the disk (thousands of lookups there stalled the main thread).
  root->removeSubFilesOfChildrenObjects(items, true);
}

void QXFileExpandedViewController::refreshAfterMoveToZip(const QStringList& paths) {
  if (paths.isEmpty() || isCloudFile_) return;
  FolderPtr root = folderOf(rootFolder_);
  if (!root) return;
  // The moved items are gone from the disk: the folders that listed them list again, and the flat
  // list drops them and everything below them.
  QSet<QString> folders;
  for (const QString& p : paths) {
    folders.insert(QFileInfo(p).path());
    root->removeSubFilesOfChildrenObject(QXFileNode::make(p));
  }
  std::function<void(const FolderPtr&)> walk = [&](const FolderPtr& f) {
    if (folders.contains(f->path())) f->setChildren(std::nullopt);
    for (const NodePtr& k : f->cachedChildren())
      if (FolderPtr sub = folderOf(k); sub && sub->isFolder()) walk(sub);
  };
  walk(root);
  clearSelection();
}

// ---- Paste ----

NodePtr QXFileExpandedViewController::pasteFolder() {
  const NodeList sel = selectedObjects();
  if (viewType_ != 3 && !sel.isEmpty()) {
    if (sel.size() == 1 && sel.first()->isFolder()) return sel.first();
    if (NodePtr parent = sel.first()->parentNode()) return parent;
  }
  return activeNode();
}

QString QXFileExpandedViewController::getPastePath() {
  const NodePtr folder = pasteFolder();
  return folder ? folder->path() : QString();
}

NodePtr QXFileExpandedViewController::getFilePaneCloudViewModePasteDestination() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return activeNode();
  if (sel.size() == 1 && sel.first()->isFolder()) return sel.first();
  return sel.first()->parentNode();
}

void QXFileExpandedViewController::reloadShownFolder() {
  if (represented_) represented_->setChildren(std::nullopt);
  setRepresentedObject(represented_);
}

void QXFileExpandedViewController::pasteItem() {
  const QList<QByteArray> paths = ClipboardFiles::clipboardLocalPaths();
  if (paths.isEmpty()) return;
  if (isCloudFile_) {
    if (checkIsCloudLogOut()) return;
    const NodePtr target = getFilePaneCloudViewModePasteDestination();
    // The upload takes paths as text.
    NodeList sources;
    QStringList texts;
    for (const QByteArray& p : paths) {
      sources << QXFileNode::make(p);
      texts << LocalFileUrl::text(p);
    }
    if (!checkPathsAreText(sources)) return;
    if (host_.pasteItemsToCloudFolder) host_.pasteItemsToCloudFolder(texts, target);
    return;
  }
  const NodePtr folderNode = pasteFolder();
  if (!folderNode) return;
  const QByteArray folder = folderNode->localPath();
  QPointer<QXFileExpandedViewController> self(this);
  queueItemWork([self, paths, folder, abandoned = abandoned_] {
    if (!self) return;
    // Made here, on the main thread; asked from the worker, it shows there and waits for the answer.
    auto prompt = std::make_shared<QXReplaceWindowController>();
    prompt->applyAllButton()->setHidden(paths.size() < 2);
    auto alert = [](const QString& message, const QString& informative) {
      MainThread::runAndWait([&] { plainAlert(message, informative); });
    };
    QThreadPool::globalInstance()->start([self, prompt, paths, folder, alert, abandoned]() mutable {
      QList<QByteArray> skipped;
      const ItemFileOps::CopyOptions options{&skipped, abandoned.get()};
      for (const QByteArray& source : paths) {
        if (abandoned->load()) break;
        const QByteArray nameOfSource = nameBytes(source);
        const QString name = LocalFileUrl::text(nameOfSource);
        const QString shownSource = LocalFileUrl::text(source);
        const QByteArray target = (folder == "/" ? QByteArray() : folder) + '/' + nameOfSource;
        struct stat st {};
        const bool exists = ::lstat(target.constData(), &st) == 0;
        const ItemFileOps::Relation relation = ItemFileOps::relation(source, target);
        if (relation == ItemFileOps::Relation::SourceHoldsTarget) {
          alert(tr("The item \"%1\" can't be pasted into itself.").arg(name), shownSource);
          continue;
        }
        QString error;
        if (exists) {
          prompt->setDetail(localizedFormat(
              "An item named \"%@\" already exists in this location. Do you want to replace it with the one you're pasting?",
              name));
          const int answer = prompt->showModal();
          if (answer == 2) break;
          if (answer == 1 || relation == ItemFileOps::Relation::Same) continue;
          if (relation == ItemFileOps::Relation::TargetHoldsSource) {
            alert(tr("The item \"%1\" can't be replaced by an item it holds.").arg(name), shownSource);
            continue;
          }
          if (!ItemFileOps::replaceWithCopy(source, target, &error, options) && !abandoned->load())
            alert(tr("The item \"%1\" could not be pasted.").arg(name), error);
          continue;
        }
        if (!ItemFileOps::copyItem(source, target, &error, options) && !abandoned->load())
          alert(tr("The item \"%1\" could not be pasted.").arg(name), error);
      }
      if (!skipped.isEmpty() && !abandoned->load()) {
        QStringList shown;
        for (const QByteArray& p : skipped) shown << LocalFileUrl::text(p);
        alert(skipped.size() == 1 ? tr("An item was not pasted.") : tr("%1 items were not pasted.").arg(skipped.size()),
              tr("Only files, folders and links can be pasted, not pipes, sockets or devices:") + "\n" + shown.join('\n'));
      }
      // The prompt is let go of on the main thread, where it was made.
      MainThread::post([self, prompt = std::move(prompt)] {
        if (!self) return;
        self->reloadShownFolder();
        self->itemWorkEnded();
      });
    });
  });
}

// ---- Add to the archive ----

void QXFileExpandedViewController::addToZipFromLocal() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  const int way = selectionBar_.addWay();
  if (!isCloudFile_) {
    // The archive takes paths as text: a name that is not text would add another file.
    if (!checkPathsAreText(sel)) return;
    QStringList paths;
    for (const NodePtr& n : sel) paths << n->path();
    if (host_.addFilesFromFilePane) host_.addFilesFromFilePane(paths, way);
    return;
  }
  if (checkIsCloudLogOut()) return;
  NodeList archives, others;
  for (const NodePtr& n : sel) {
    if (host_.checkAndSanitizeIllegalFileName && !host_.checkAndSanitizeIllegalFileName(n)) return;
    (host_.zipFileNameArray && host_.zipFileNameArray().contains(n->fileType()) ? archives : others) << n;
  }
  if (!host_.downloadAndAddCloudItems) return;
  if (!archives.isEmpty()) host_.downloadAndAddCloudItems(archives, way);
  if (!others.isEmpty()) host_.downloadAndAddCloudItems(others, way);
}

// ---- Drop and unzip destinations ----

QString QXFileExpandedViewController::getFilePaneDragDestiantionUrl() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty() || viewType_ == 4 || viewType_ == 0) {
    const NodePtr active = activeNode();
    // The list and the columns: a selected file answers as active node; its folder receives.
    if (active && active->isLeaf() && active->parentNode()) return active->parentNode()->path();
    return active ? active->path() : QString();
  }
  if (viewType_ == 2 && sel.size() == 1)
    return sel.first()->isFolder() ? sel.first()->path() : (sel.first()->parentNode() ? sel.first()->parentNode()->path() : QString());
  const NodePtr parent = sel.first()->parentNode();
  return parent ? parent->path() : QString();
}

NodePtr QXFileExpandedViewController::getFilePaneCloudViewModeDragDestination() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty() || viewType_ == 4 || viewType_ == 0) return activeNode();
  if (viewType_ == 2 && sel.size() == 1) return sel.first()->isFolder() ? sel.first() : sel.first()->parentNode();
  return sel.first()->parentNode();
}

bool QXFileExpandedViewController::acceptsDrop(const QMimeData* data) {
  return data && data->hasFormat("application/x-quova-entries");
}

bool QXFileExpandedViewController::performDragOperation(const QMimeData* data) {
  if (!acceptsDrop(data)) return false;
  if (isCloudFile_) {
    if (checkIsCloudLogOut()) return true;
    const NodePtr folder = getFilePaneCloudViewModeDragDestination();
    if (!host_.extractFilesToCloudFolder || !folder) return true;
    auto extract = host_.extractFilesToCloudFolder;
    // The upload waits on the network: off the main thread.
    QThreadPool::globalInstance()->start([extract, folder] { extract(folder); });
    return true;
  }
  const QString folder = getFilePaneDragDestiantionUrl();
  if (!folder.isEmpty() && host_.extractDroppedEntries) host_.extractDroppedEntries(data, folder);
  return true;
}

// ---- Deletion schedule ----

QList<DeletionNode> QXFileExpandedViewController::scheduleDeletionNodes() const {
  QList<DeletionNode> nodes;
  for (const NodePtr& item : selectedObjects()) {
    // Every selected item can be scheduled, or none is: a system path, a local name that is not text
    // (the schedule knows local items by their text), the folder shown or an item below a scheduled
    // folder leaves the command off.
    if (item == rootFolder_ || (!item->isCloudItem() && (!item->pathIsText() || isSystemPath(item->path()))))
      return {};
    const DeletionNode node = item->deletionNode();
    if (QXScheduleForDeletionHelper::getFullPathWithNode(node).isEmpty() ||
        QXScheduleForDeletionHelper::hasParentFolderUnderScheduleDeletionForNode(node))
      return {};
    nodes << node;
  }
  return nodes;
}

void QXFileExpandedViewController::presentPaneltoConfigScheduleDeletion() {
  const QList<DeletionNode> nodes = scheduleDeletionNodes();
  if (nodes.isEmpty()) return;
  if (host_.showDeletionScheduleDialog) host_.showDeletionScheduleDialog(nodes);
}

// ---- One PDF ----

void QXFileExpandedViewController::convertToOnePdf() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  const NodePtr parent = sel.first()->parentNode();
  if (!parent) return;
  if (sel.first()->isCloudItem()) {
    if (host_.combineCloudItemsToPdf) host_.combineCloudItemsToPdf(sel, parent);
    return;
  }
  if (!host_.combineToPdf || !checkPathsAreText(sel)) return;
  QStringList files;
  for (const NodePtr& n : sel) files << n->path();
  QPointer<QXFileExpandedViewController> self(this);
  host_.combineToPdf(files, parent->path(), [self] {
    if (self && !self->isCloudFile_ && self->represented_) self->represented_->setChildren(std::nullopt);
  });
}

}  // namespace quova

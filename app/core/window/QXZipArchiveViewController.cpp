// The view controller's behaviour, in the order of its header: view types, content, navigation, the
// arrangement, derived state, guards, and the operation delegate. Everything runs on the main thread.
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/InstallerKinds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXLoadOperation.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/InPlaceEditing.h"
#include "core/window/WindowHost.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
// Keeps one archive window's state in step with its entry tree. Three object controllers present
// the same root as a folder's rows, a tree and a flat list; the view type picks the current one,
// and selection, counts and menu states are read through it. Opening a folder hands it to the row
// and tree models, records a history step and refreshes the path bar. setUp has to run after
// construction, since it connects the selections and seeds view type, folder and history. Tree
// signals mark the installer list stale, and deferred calls first check that the controller or
// archive is still there.
UserDefaults& defaults() { return UserDefaults::standard(); }
// Turns a raw entry into an owning pointer, so that it outlives a tree change or a deferred call;
// null gives an empty pointer. The entry must already be owned by a shared pointer, because
// shared_from_this throws otherwise.
EntryPtr holdEntry(QXZipEntry* e) { return e ? e->shared_from_this() : EntryPtr(); }
EntryList holdAll(const QList<QXZipEntry*>& entries) {
  EntryList out;
  for (QXZipEntry* e : entries) out << holdEntry(e);
  return out;
}
const QStringList kMoreActions{"Unzip To...", "Unzip To Files Pane", "Open", "Quick Look", "Get Info", "Rename...",
                               "Move To...", "Delete..."};
}  // namespace

QXZipArchiveViewController::QXZipArchiveViewController(QXZipArchive* archive,
                                                       std::shared_ptr<WindowHost> collaborators, QObject* parent)
    : QObject(parent),
      archive_(archive),
      alive_(archive),
      collaborators_(std::move(collaborators)),
      zipBar_(collaborators_.get()),
      unzipBar_(kMoreActions) {
  // The archive must have its root folder by now: the raw pointer goes into all three models and
  // is dereferenced for the notifier below.
  QXZipRootFolder* root = archive_->rootFolder().get();
  array_ = new EntryObjectController(new EntryFolderModel(root), &sort_, this);
  tree_ = new EntryObjectController(new EntryTreeModel(root), &sort_, this);
  flat_ = new EntryObjectController(new EntryFlatModel(root), &sort_, this);
  connect(static_cast<EntryFolderModel*>(array_->sourceModel()), &EntryFolderModel::folderRemoved, this,
          &QXZipArchiveViewController::onFolderRemoved);
  zipBar_.goBackAction = [this] { zipBarGoBackButtonAction(); };
  // The walk for installers looks at every entry: it runs again only after the tree changed in a way
  // that can change what it finds (entries taken away leave an archive without installers without).
  if (EntryTreeNotifier* n = root->treeNotifier()) {
    auto stale = [this] { installersStale_ = true; };
    // The "or" keeps an earlier stale mark, so a removal can set the flag but never clear it. A
    // non-empty list has to be rebuilt because it holds raw pointers to entries that may just have
    // gone; with no installers known, deleting 500 files costs no new walk.
    auto removed = [this] { installersStale_ = installersStale_ || !installers_.isEmpty(); };
    connect(n, &EntryTreeNotifier::childrenInserted, this, stale);
    connect(n, &EntryTreeNotifier::subFilesInserted, this, stale);
    connect(n, &EntryTreeNotifier::treeReset, this, stale);
    connect(n, &EntryTreeNotifier::childrenRemoved, this, removed);
    connect(n, &EntryTreeNotifier::subFilesRemoved, this, removed);
    connect(n, &EntryTreeNotifier::subFilesReplaced, this, removed);
  }
  // A load grows the tree in many small batches between its two announcements of the item count: the
  // models announce the appended rows together instead.
  connect(archive_, &QXZipArchive::keysAboutToChange, this, [this](const QStringList& keys) {
    // The hold set here is released by the keysChanged handler below, so "itemCount" has to appear
    // in both announcements; without the second one the models would go on holding their appended
    // rows.
    if (keys.contains("itemCount"))
      for (EntryObjectController* c : {array_, tree_, flat_}) c->sourceModel()->holdAppends(true);
  });
  connect(archive_, &QXZipArchive::keysChanged, this, [this](const QStringList& keys) {
    if (keys.contains("itemCount"))
      for (EntryObjectController* c : {array_, tree_, flat_}) c->sourceModel()->holdAppends(false);
    if (keys.contains("compressedBytes") || keys.contains("uncompressedBytes")) applyTotals();
    if (keys.contains("archiveName")) updatePathBar();
  });
}

QXZipArchiveViewController::~QXZipArchiveViewController() {
  // setUp registers an observer whose lambda captures this object; left in place, a later
  // notification would call into a destroyed controller.
  NotificationCenter::defaultCenter().removeObserver(this);
  if (inPlaceEditing_) inPlaceEditing_->close();
  // A closing window's thumbnails stop; bundle icons (no delegate) run to their end.
  PreviewQueue::cancelPreviewsOfDelegate(this);
}

// The collaborators are told in every case, while the archive's own previews wait until it is
// loaded, and a closed archive is not touched.
void QXZipArchiveViewController::updateFilePreviews() {
  collaborators_->updateFilePreviews();
  if (!alive_ || !archive_->isLoaded()) return;
  PreviewQueue::updateFilePreviews(archive_, representedObject(), archive_->delegate());
}

void QXZipArchiveViewController::cancelPendingFilePreviews() { PreviewQueue::cancelPendingFilePreviews(); }

void QXZipArchiveViewController::applyTotals() {
  zipBar_.setUnzippedSize(archive_->uncompressedBytes());
  zipBar_.setZippedSize(archive_->compressedBytes());
}

void QXZipArchiveViewController::setUp() {
  // steps_ collects the names of the finished steps in order. The view type and the folder have to
  // be set before configureHistory, because the first history item is built from viewType_ and
  // shown_. A name recorded with no call before it marks a step that has no work here.
  auto step = [this](const char* name) { steps_ << QString::fromLatin1(name); };
  // 1. The four selections tell the pane, the bar and the menu.
  for (EntryObjectController* c : {array_, tree_, flat_})
    connect(c, &EntryObjectController::selectionChanged, this, &QXZipArchiveViewController::selectionDidChange);
  step("observe");
  setViewType(int(defaults().integerForKey("LastZipPaneViewType")));
  step("viewType");
  sortListViewByDefaultColumn();
  step("sort");
  setRepresentedObject(archive_->rootFolder().get());
  step("representedObject");
  configureHistory();
  step("configureHistory");
  // The archive may close before the loop comes round: its window then restores nothing.
  QTimer::singleShot(0, this, [this] {
    if (alive_) configureRestoreSetting();
  });
  step("configureRestoreSetting");
  step("configureContentViews");
  updatePathBar();
  step("configurePathBar");
  step("configureSearchField");
  step("makePromptControllers");
  step("replaceSearchField");
  needUpdateFiles_ = false;
  initInPlaceEditing();
  step("initInPlaceEditing");
  step("loadPromptWindows");
  modificationDateWhenOpen_ = QFileInfo(archive_->filePath()).lastModified();
  fileModificationDate_ = modificationDateWhenOpen_;
  step("modificationDateWhenOpen");
  encryptPassword_ = QString("");
  step("encryptPassword");
  step("configureCloudPickerWindowController");
  updateActionPaneButtonsStatus();
  step("configureActionPaneViewController");
  applyTotals();
  NotificationCenter::defaultCenter().addObserver(
      "QXDefaultCloudChangedNotification", [this](const Notification&) { handleDefaultCloudChanged(); }, this);
}

// ---- view types ----

void QXZipArchiveViewController::setSortingDeferred(bool deferred) {
  sortingDeferred_ = deferred;
  updateDynamicSorting();
}

// Only the current view's controller keeps itself sorted; the others are switched off, and all
// three are while sorting is deferred. It has to run again when the view type or the flag changes.
// With the view type unset the current controller is null, so none sorts.
void QXZipArchiveViewController::updateDynamicSorting() {
  EntryObjectController* current = currentViewObjectController();
  for (EntryObjectController* c : {array_, tree_, flat_}) c->setDynamicSorting(!sortingDeferred_ && c == current);
}

void QXZipArchiveViewController::setViewType(int type) {
  // The type is stored before updateDynamicSorting, which reads it to find the current controller.
  // The preference is not written here; switchViewType does that for a choice of the user.
  viewType_ = type;
  updateDynamicSorting();
  updateSelectedSegmentAndMainMenuViewTypeStateWithType(type);
  emit viewTypeChanged(type);
}

void QXZipArchiveViewController::updateSelectedSegmentAndMainMenuViewTypeStateWithType(int type) {
  // For a temporary archive the argument gives way to the stored preference, so the marked segment
  // can differ from viewType_.
  if (isTempArchive()) type = int(defaults().integerForKey("LastZipPaneViewType"));
  toolbar_.quickLook = !emailAfterAdd_;
  zipBar_.showSelectedBackground(true);
  collaborators_->expandedBarShowSelectedBackground(false);
  // A type outside 0 to 4 marks no segment: 3 stays 3, while 7 becomes -1.
  shownViewType_ = type >= 0 && type <= 4 ? type : -1;
  emit menuStateChanged();
}

void QXZipArchiveViewController::switchViewType(int n) {
  // The preference is written first because the marking below reads it back for a temporary
  // archive. With an empty new archive in view 0 and n = 2, the window stays in view 0, segment 2
  // is marked, and 2 is the stored type from then on.
  defaults().setInteger("LastZipPaneViewType", n);
  if (viewType_ == n || isTempArchive()) {
    updateSelectedSegmentAndMainMenuViewTypeStateWithType(n);
    return;
  }
  const int old = viewType_;
  // Leaving the column view enters the folder selected in its last column.
  const auto treeSelection = old == 2 ? tree_->selectedObjects() : QList<QXZipEntry*>();
  // Works on the selection copied before the switch and runs after setViewType, so the folder is
  // entered in the new view. A file, a bundle or an empty selection leaves the shown folder as it
  // is, and so does a switch from the columns to the flat list, which doesn't call this.
  auto leaveColumns = [&] {
    if (old == 2 && !treeSelection.isEmpty() && treeSelection.first()->isFolder() && !treeSelection.first()->isBundle())
      navigateToObject(treeSelection.first());
  };
  switch (n) {
    case 0:
    case 1:
    case 3:
      if (n == 3) emit flowReloadRequested();
      setViewType(n);
      emit firstResponderRequested(n);
      if (n != 1) updateFilePreviews();
      leaveColumns();
      updatePathBar();
      break;
    case 2:
      setViewType(2);
      emit firstResponderRequested(2);
      updatePathBar();
      break;
    case 4:
      setViewType(4);
      emit firstResponderRequested(4);
      updateView();
      break;
    default: break;
  }
  // The current step is rewritten with the new view type, so the change of view adds no step of
  // its own to go back through.
  updateCurrentHistoryItem();
  emit selectedObjectsChanged();
}

// ---- content and selection ----

EntryObjectController* QXZipArchiveViewController::currentViewObjectController() const {
  switch (viewType_) {
    case 0:
    case 3: return array_;
    case 1:
    case 2: return tree_;
    case 4: return flat_;
    default: return nullptr;
  }
}

// Can change state: with the view type unset it adopts the stored one, with the signals
// setViewType sends, and asks again. In the tree views the first selected entry wins over the
// shown folder and may be a file, so callers can't count on getting a folder.
QXZipEntry* QXZipArchiveViewController::activeEntry() {
  switch (viewType_) {
    case 0:
    case 3: return representedObject();
    case 1:
    case 2: {
      const auto selected = tree_->selectedObjects();
      return selected.isEmpty() ? representedObject() : selected.first();
    }
    // The flat list covers the whole archive, so the root stands for it; its path has a single
    // index path, which keeps the path bar hidden.
    case 4: return archive_->rootFolder().get();
    case kUnsetViewType:
      setViewType(int(defaults().integerForKey("LastZipPaneViewType")));
      return activeEntry();
    default: return nullptr;
  }
}

QList<QXZipEntry*> QXZipArchiveViewController::selectedObjects() const {
  EntryObjectController* c = currentViewObjectController();
  return c ? c->selectedObjects() : QList<QXZipEntry*>();
}

QList<QXZipEntry*> QXZipArchiveViewController::allObjects() const {
  EntryObjectController* c = currentViewObjectController();
  return c ? c->arrangedObjects() : QList<QXZipEntry*>();
}

// Clears all three controllers and not just the current one, so that a later change of view
// doesn't bring an old selection back. The destination menu is asked for only when the archive
// lies outside the new-archive folder.
void QXZipArchiveViewController::clearSelection() {
  if (!archive_->filePath().contains(newArchiveTempFolder())) emit ocuMenuRequested();
  array_->clearSelection();
  tree_->clearSelection();
  flat_->clearSelection();
}

// Connected to all three controllers, so it can also run for one that is not shown; what it
// updates is still taken from the current view's selection.
void QXZipArchiveViewController::selectionDidChange() {
  emit selectedObjectsChanged();
  updateUnzipSelectionBar();
  updateMainMenu();
  // The touch bar is made again for the new selection, and the toolbar's Quick Look item comes on.
  resetTouchBar();
  if (!selectedObjects().isEmpty()) makeQuiklookItemStatusChange();
}

QString QXZipArchiveViewController::selectionBarSelectionText() const {
  const auto selected = selectedObjects();
  if (selected.isEmpty()) return {};
  return selected.size() == 1 ? tr("1 file selected") : tr("%1 files selected").arg(selected.size());
}

void QXZipArchiveViewController::updateUnzipSelectionBar() { unzipBar_.updateUnzipSelectionBar(selectionBarSelectionText()); }

void QXZipArchiveViewController::updateMainMenu() {
  const bool any = !selectedObjects().isEmpty();
  // The flags for the archive itself and those for the selected entries are opposites, so the two
  // groups are never set together.
  fileMenu_.renameZip = fileMenu_.deleteZip = !any;
  fileMenu_.renameSelected = fileMenu_.moveSelected = fileMenu_.deleteSelected = any;
  emit menuStateChanged();
}

qint64 QXZipArchiveViewController::itemCountInCurrentView() const {
  switch (viewType_) {
    case 0: return representedObject() ? representedObject()->countOfChildren() : 0;
    case 1:
    case 2:
    // rowCount() without a parent index counts top-level rows only, so children of folders opened
    // in the tree don't add to the number. The controller can't be null here, since views 1 to 3
    // each have one.
    case 3: return currentViewObjectController()->arrangedModel()->rowCount();
    case 4: return archive_->rootFolder()->subFilesOfChildren().size();
    default: return 0;
  }
}

void QXZipArchiveViewController::updateView() {
  if (!alive_) return;
  if (viewType_ == 3) emit flowReloadRequested();
  const bool empty = archive_->rootFolder()->countOfChildren() == 0;
  collaborators_->actionPane.needShareOrSave = !empty;
  updateActionPaneButtonsStatus();
  // Has to come before the next line, which reads the list this call refreshes; when nothing went
  // stale the call returns at once.
  getInstallerInArchive();
  collaborators_->actionPane.needInstallFromZip = !installers_.isEmpty();
  if (!empty) placeholderAccessible_ = false;
  configureToolBarItemsState();
  emit menuStateChanged();
}

void QXZipArchiveViewController::sortListViewByMenuItemTag(qint64 tag) {
  // All three controllers were given the address of this one sort object, so the chosen order also
  // holds in the views not shown now.
  sort_.sortByMenuItemTag(tag);
  emit flowReloadRequested();
}

void QXZipArchiveViewController::showPackageContents() {
  const auto selected = selectedObjects();
  if (selected.size() != 1) return;
  // The owning pointer keeps the entry alive until the children are loaded, even if it leaves the
  // tree meanwhile. The answer is queued to this object's thread, and the controller is tested
  // again there because the window may close between the two calls.
  EntryPtr entry = holdEntry(selected.first());
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->forceLoadChildren(entry->path(), [self, entry] {
    if (self) QMetaObject::invokeMethod(self, [self, entry] { if (self) self->navigateToBundleObject(entry.get()); }, Qt::QueuedConnection);
  });
}

void QXZipArchiveViewController::convertToOnePdf() {
  // The sources are held as owning pointers, because the selection may change or entries may leave
  // the tree before the queue reaches the block.
  const EntryList sources = holdAll(selectedObjects());
  QPointer<QXZipArchiveViewController> self(this);
  // Combining reads the archive, so it waits its turn on the document's queue like every archive job.
  archive_->operationQueue().addBlock([self, sources, collaborators = collaborators_] {
    collaborators->combineToPdf(sources, [self](const QString& pdf, const QString& error) {
      // The application object is the context because the controller may be gone by now; the
      // controller is tested only inside the queued call, on the main thread, where its fields may
      // be used.
      QMetaObject::invokeMethod(
          qApp,
          [self, pdf, error] {
            if (!self) return;
            // An empty path counts as a failure even without an error text; the general message
            // then stands in for the missing one.
            if (!error.isEmpty() || pdf.isEmpty()) {
              AlertRequest alert;
              alert.message = error.isEmpty() ? tr("The PDF could not be made.") : error;
              Prompter::shared().beginAlertSheet(self->archive_->windowForSheet(), alert, {});
              return;
            }
            self->addFilesToArchive({pdf}, QFileInfo(pdf).path(), self->encryptPassword_, 0);
          },
          Qt::QueuedConnection);
    });
  });
}

// ---- navigation ----

void QXZipArchiveViewController::setRepresentedObject(QXZipEntry* folder) {
  // Null or a file falls back to the root, so shown_ holds a folder after this call. It also owns
  // it: a folder taken out of the tree stays readable until another one is shown, which
  // onFolderRemoved needs for its path.
  if (!folder || !folder->isFolder()) folder = archive_->rootFolder().get();
  shown_ = holdEntry(folder);
  static_cast<EntryFolderModel*>(array_->sourceModel())->setFolder(representedObject());
  static_cast<EntryTreeModel*>(tree_->sourceModel())->setTopFolder(representedObject());
  emit representedObjectChanged();
}

void QXZipArchiveViewController::openObject(QXZipEntry* entry, bool showBundleContents) {
  if (!entry) return;
  // A bundle is entered only when its contents are asked for; otherwise it goes to openFiles like
  // a file. The folder has to be set before the history item is made, because the item is built
  // from shown_.
  if (entry->isFolder() && (showBundleContents || !entry->isBundle())) {
    setRepresentedObject(entry);
    pushHistoryItem(historyItemForCurrentRepresentation());
    emit flowReloadRequested();
    updatePathBar();
    updateFilePreviews();
    clearSelection();
    return;
  }
  openFiles({holdEntry(entry)});
}

void QXZipArchiveViewController::navigateToBundleObject(QXZipEntry* entry) {
  if (entry && entry->isBundle()) openObject(entry, true);
}

void QXZipArchiveViewController::gotoChildFolder() {
  const auto selected = selectedObjects();
  if (!selected.isEmpty() && selected.first()->isFolder() && !selected.first()->isBundle()) navigateToObject(selected.first());
}

void QXZipArchiveViewController::gotoChildFolderOrOpenChildFile() {
  const auto selected = selectedObjects();
  if (selected.isEmpty()) return;
  // In the column view a selected plain folder is left alone; a file or a bundle goes on to
  // navigateToObject.
  if (viewType_ == 2 && selected.first()->isFolder() && !selected.first()->isBundle()) return;
  navigateToObject(selected.first());
}

void QXZipArchiveViewController::performCommandDownKey(bool enterFolders) {
  const auto selected = selectedObjects();
  // A single folder is entered only with enterFolders, while a single file is opened either way.
  // Several entries go to openFiles in one call, folders among them, whatever the flag says.
  if (selected.size() == 1) {
    if (enterFolders || !selected.first()->isFolder()) navigateToObject(selected.first());
  } else if (selected.size() > 1) {
    openFiles(holdAll(selected));
  }
}

void QXZipArchiveViewController::gotoParentFolder() {
  if (!canGoToParentFolder()) return;
  // Keeps the folder being left, since shown_ moves to its parent on the next line. Its row can be
  // looked up only after that, when array_ holds the parent's children.
  EntryPtr old = shown_;
  navigateToObject(old->parent());
  const QModelIndex at = array_->arrangedIndexOf(old.get());
  switch (viewType_) {
    case 1:
    case 2:
      // Row 3 becomes the one-step index path {3} below the tree's new top folder. The row comes
      // from array_, so this counts on both controllers arranging the parent's children alike.
      if (at.isValid()) tree_->setSelectionIndexPaths({{at.row()}});
      break;
    case 0:
    case 3: array_->setSelectedObjects({old.get()}); break;
    default: break;
  }
}

void QXZipArchiveViewController::treeViewClicked() {
  const auto selected = tree_->selectedObjects();
  // An empty selection counts as the root, so a click on empty space can record a step too. A file
  // records none, but the path bar still follows it.
  QXZipEntry* first = selected.isEmpty() ? archive_->rootFolder().get() : selected.first();
  if (first->isFolder()) {
    auto item = historyItemForCurrentRepresentation();
    // Comparing with the current step keeps repeated clicks on one folder from filling the history
    // with equal steps.
    if (item && (!history_.current() || !item->isEqualTo(*history_.current()))) pushHistoryItem(item);
  }
  updatePathBar();
}

void QXZipArchiveViewController::goBack() {
  if (!canGoBack()) return;
  searchText.clear();
  // back() moves the index and answers a pointer into the list, so the step is copied before
  // navigation can change that list. Navigating to a step pushes nothing, which leaves the forward
  // steps in place.
  const QXHistoryItem item = *history_.back();
  navigateToHistoryItem(item);
}

void QXZipArchiveViewController::goForward() {
  if (!canGoForward()) return;
  const QXHistoryItem item = *history_.forward();
  navigateToHistoryItem(item);
}

void QXZipArchiveViewController::configureHistory() {
  auto item = historyItemForCurrentRepresentation();
  // With the view type unset there is no item to take, so one is built from the shown folder;
  // either way the history starts with exactly one step and going back is off.
  history_.reset(item ? *item : QXHistoryItem{viewType_, shown_, std::nullopt, shown_});
  updateZipBarGoBackButton();
}

std::optional<QXHistoryItem> QXZipArchiveViewController::historyItemForCurrentRepresentation() const {
  if (viewType_ == kUnsetViewType) return std::nullopt;
  QXHistoryItem item;
  // The root is the folder shown and the filter is the entry picked inside it. Only the column
  // view tells them apart, with the first selected entry and its index path; in the other views
  // both are shown_, which curIndexPath reads as nothing further selected.
  item.root = shown_;
  item.viewType = viewType_;
  if (viewType_ == 2) {
    const auto selected = tree_->selectedObjects();
    item.filter = selected.isEmpty() ? shown_ : holdEntry(selected.first());
    const auto paths = tree_->selectionIndexPaths();
    if (!paths.isEmpty()) item.navigationIndexPath = paths.first();
  } else if (viewType_ >= 0 && viewType_ <= 4) {
    item.filter = shown_;
  }
  return item;
}

void QXZipArchiveViewController::updateCurrentHistoryItem() {
  if (auto item = historyItemForCurrentRepresentation()) history_.replaceCurrent(*item);
}

void QXZipArchiveViewController::pushHistoryItem(const std::optional<QXHistoryItem>& item) {
  if (!item) return;
  history_.push(*item);
  updateZipBarGoBackButton();
}

void QXZipArchiveViewController::navigateToHistoryItem(const QXHistoryItem& item) {
  updateSelectedSegmentAndMainMenuViewTypeStateWithType(viewType_);
  // The step gives the folder, while the current view type stays. The order matters: an index path
  // counts from the new top folder, and clearSelection would wipe a column selection restored
  // before it.
  setRepresentedObject(item.root.get());
  clearSelection();
  if (viewType_ == 3) emit flowReloadRequested();
  if (viewType_ == 2 && item.navigationIndexPath) tree_->setSelectionIndexPaths({*item.navigationIndexPath});
  updateZipBarGoBackButton();
  updatePathBar();
  if (archive_->hasDuplicateReferences()) {
    QPointer<QXZipArchiveViewController> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->updateFilePreviews();
    });
  }
}

std::optional<QList<int>> QXZipArchiveViewController::curIndexPath() const {
  const QXHistoryItem* item = history_.current();
  if (!item || !item->filter || item->filter == shown_) return std::nullopt;
  const QModelIndex at = tree_->arrangedIndexOf(item->filter.get());
  if (!at.isValid()) return std::nullopt;
  return tree_->indexPathOf(at);
}

void QXZipArchiveViewController::updatePathBar() {
  if (alive_) zipBar_.setPath(PathBarCells::forEntry(activeEntry(), archive_->archiveName()));
}

void QXZipArchiveViewController::pathControlSingleClick(int cell) {
  const PathBarCells& cells = zipBar_.path();
  // The bound is the number of titles, which is one less than the index paths, so the shown
  // folder's own path can't be picked. With titles "a.zip" and "docs", cells 0 and 1 are valid. A
  // path that no longer leads to an entry is ignored.
  if (cell < 0 || cell >= cells.titles.size()) return;
  const auto& path = cells.indexPaths[cell];
  QXZipEntry* target = path ? archive_->rootFolder()->entryByFollowingIndexPath(*path) : archive_->rootFolder().get();
  if (!target) return;
  navigateToObject(target);
  updatePathBar();
}

void QXZipArchiveViewController::updateZipBarGoBackButton() { zipBar_.changeGoBackButtonState(canGoBack()); }

void QXZipArchiveViewController::reopenAfterSaveOperation() {
  QVariantMap reopen = defaults().dictionaryForKey("ReopenPathAfterSave");
  const QString key = archive_->filePath();
  if (!reopen.contains(key)) return;
  const QString target = reopen.value(key).toString();
  // The folders are entered one after the other: the target docs/img/ is reached through docs/ and
  // then docs/img/. If part of the path is gone, the walk ends at the deepest folder found.
  for (QXZipFolder* f : foldersTowardPath(archive_->rootFolder().get(), target)) navigateToObject(f);
  // The entry is taken out once used, so the folder is reopened a single time; other archives'
  // entries are kept.
  reopen.remove(key);
  defaults().setObject("ReopenPathAfterSave", reopen);
}

void QXZipArchiveViewController::reattachHistoryAfterRebuild() {
  QXZipRootFolder* root = archive_->rootFolder().get();
  QXZipEntry* active = activeEntry();
  // When the folder shown went with the old tree, its step is the one to show again.
  const QString activePath = lostPath_ ? *lostPath_ : active ? active->path() : QString();
  lostPath_.reset();
  int remembered = -1;
  auto& items = history_.items();
  for (int i = 0; i < items.size(); ++i) {
    QXHistoryItem& item = items[i];
    // The step still owns its entry from the old tree, so the path can be read and looked up below
    // the new root. It has to be read before item.root is replaced, because the search for the
    // active step compares this old path.
    const QString oldPath = item.root ? item.root->path() : QString();
    QXZipEntry* now = nullptr;
    // The root is the entry of the empty path (an old entry's parent link is gone with the old tree).
    if (item.root && !oldPath.isEmpty()) {
      now = root->entryForPath(oldPath);
      // A folder that is gone gives way to its nearest ancestor still there (the root at worst).
      for (const QString& up : ancestorsOfPath(oldPath)) {
        // Tested before each lookup, so a folder found at the old path itself is kept. A file now
        // standing at that path counts as gone, and the climb goes on.
        if (now && now->isFolder()) break;
        now = up == "/" ? static_cast<QXZipEntry*>(root) : root->entryForPath(up);
      }
    }
    item.root = holdEntry(now && now->isFolder() ? now : root);
    if (item.filter && !item.filter->path().isEmpty()) {
      QXZipEntry* filter = root->entryForPath(item.filter->path());
      item.filter = filter ? holdEntry(filter) : item.root;
    } else {
      item.filter = item.root;
    }
    // There is no break, so the latest matching step wins: for steps a/, b/, a/ with a/ active,
    // the result is 2.
    if (oldPath == activePath) remembered = i;
  }
  // With no step of the active folder the current step is shown.
  if (remembered < 0) remembered = history_.index();
  if (remembered >= 0 && remembered < items.size()) navigateToHistoryItem(items[remembered]);
}

void QXZipArchiveViewController::onFolderRemoved(QXZipFolder* survivor) {
  // The folder shown left the tree: show the nearest folder still there and keep the history usable.
  QPointer<QXZipArchiveViewController> self(this);
  // The path has to be noted before the deferred call replaces shown_; reattachHistoryAfterRebuild
  // uses it once and clears it.
  if (shown_) lostPath_ = shown_->path();
  EntryPtr keep = holdEntry(survivor);
  // Waiting for the next turn of the event loop keeps the model from getting a new folder while it
  // is still sending its own signal. The survivor is held meanwhile, and a null one ends at the
  // root.
  QTimer::singleShot(0, this, [self, keep] {
    if (!self) return;
    self->setRepresentedObject(keep.get());
    self->updatePathBar();
  });
}

// ---- the arrangement ----

bool QXZipArchiveViewController::showBar(const QString& key) {
  const QVariant v = defaults().object(key);
  // A bar whose key was never written counts as shown; only a stored false hides it.
  return v.isValid() ? v.toBool() : true;
}

void QXZipArchiveViewController::setShowBar(const QString& key, bool show) {
  defaults().setBool(key, show);
  defaults().synchronize();
}

bool QXZipArchiveViewController::maxiumFilePane() const { return defaults().boolForKey("maxiumFilePane"); }

void QXZipArchiveViewController::setMaxiumFilePane(bool maximised) {
  // Only leaving the maximised state puts the zip bar back, and then as its own preference says,
  // so a bar the user hid stays hidden.
  if (!maximised && window_) window_->showZipBar(showZipBar());
  setShowBar("maxiumFilePane", maximised);
}

void QXZipArchiveViewController::configureRestoreSetting() {
  if (!window_) return;
  window_->showActionPane(showActionPane());
  window_->showZipBar(showZipBar());
  window_->showFilePane(showSourcePane());
  // The maximised pane comes back only for a new archive, and only while the source pane is shown
  // at all.
  if (showSourcePane() && maxiumFilePane() && archive_->isNewArchive()) window_->maximizeFilePaneForNewArchive();
}

// ---- derived state ----

QString QXZipArchiveViewController::newArchiveTempFolder() {
  return TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder";
}

bool QXZipArchiveViewController::isTempArchive() const {
  const bool empty = archive_->rootFolder()->countOfChildren() == 0;
  // Differs from isUnsavedArchive in the emptiness test: adding the first entry to a new archive
  // turns this one false and the other true, and taking the last one out turns them back. A cloud
  // file is neither.
  return archive_->filePath().contains(newArchiveTempFolder()) && empty && !archive_->isCloudFile;
}

bool QXZipArchiveViewController::isUnsavedArchive() const {
  const QString path = archive_->filePath();
  const bool empty = archive_->rootFolder()->countOfChildren() == 0;
  return !path.isEmpty() && path.contains(newArchiveTempFolder()) && !empty && !archive_->isCloudFile;
}

bool QXZipArchiveViewController::archiveWasntBurned() const {
  return !(zipBar_.mode() == QXZipBarController::Burn && archive_->burnedToDisc);
}

void QXZipArchiveViewController::walkInstallers(const EntryList& entries) {
  // Goes through folders depth first, bundles included, and appends, so the caller has to empty
  // the list first. The pointers are borrowed from the tree and hold only while their entries stay
  // in it.
  for (const EntryPtr& e : entries) {
    if (e->isFolder()) walkInstallers(static_cast<QXZipFolder*>(e.get())->children());
    else if (InstallerKinds::isInstaller(e->path())) installers_ << e.get();
  }
}

void QXZipArchiveViewController::getInstallerInArchive() {
  QXZipRootFolder* root = archive_->rootFolder().get();
  // The root is compared as well, because a list made from a replaced tree would point at entries
  // of the old one.
  if (!installersStale_ && installersRoot_ == root) return;
  installers_.clear();
  walkInstallers(root->children());
  installersRoot_ = root;
  // Without a notifier nothing would report a change, so the list stays marked stale and each call
  // walks the tree again.
  installersStale_ = !root->treeNotifier();
}

void QXZipArchiveViewController::updateActionPaneButtonsStatus() {
  auto info = archive_->supportInfo();
  const bool empty = archive_->rootFolder()->countOfChildren() == 0;
  // An archive without support info can't take additions, so this is false, and the encryption
  // line below then stops before it reads the null pointer.
  const bool a = info && info->supportsAddFiles() && !emailAfterAdd_ && archiveWasntBurned();
  ActionPaneState& pane = collaborators_->actionPane;
  pane.supportEncrypt = a && info->supportsAddEncryptionPassword();
  pane.supportResizePhotos = a;
  pane.supportApplyAll = !empty;
  pane.supportEmail = !empty && !emailAfterAdd_;
  pane.supportShareViaClipboard = !empty && !emailAfterAdd_;
  pane.supportAddWatermark = a;
}

void QXZipArchiveViewController::updateActionPaneView(bool maximisedFilesPane) {
  // For an empty archive the pane's flags stay as they are; updateView sets them for that case.
  if (archive_->rootFolder()->countOfChildren() == 0) return;
  collaborators_->actionPane.needShareOrSave = !maximisedFilesPane;
  getInstallerInArchive();
  collaborators_->actionPane.needInstallFromZip = !installers_.isEmpty();
}

void QXZipArchiveViewController::configureToolBarItemsState() {
  const bool any = archive_->rootFolder()->countOfChildren() > 0;
  toolbar_.diagnostic = toolbar_.detailedDiagnostic = toolbar_.systemShare = toolbar_.mailAndShareLink = any;
}

void QXZipArchiveViewController::setEmailAfterSuccessfulAdd(bool email) {
  emailAfterAdd_ = email;
  toolbar_.quickLook = !email;
  updateActionPaneButtonsStatus();
  emit menuStateChanged();
}

void QXZipArchiveViewController::refreshMRUfilesList() {
  NotificationCenter::defaultCenter().post("QXClearRecentNotification");
}

void QXZipArchiveViewController::handleDefaultCloudChanged() {
  const QString service = collaborators_->defaultCloudServiceName();
  // The remembered service is kept only while it is still the default one; having no default
  // clears it too.
  if (service.isEmpty() || service != systemShareRelatedCloudService) systemShareRelatedCloudService.clear();
}

// ---- guards and usage events ----

bool QXZipArchiveViewController::unsupportSplitFileCheck() {
  // True means the caller is to stop: the user has already been told why by the alert.
  if (!archive_->isSplit()) return false;
  AlertRequest alert;
  alert.informativeText = tr("This feature is not available for a Split/Spanned Archive.");
  Prompter::shared().runAlert(alert);
  return true;
}

bool QXZipArchiveViewController::isZipArchiveModified(const QDateTime& a, const QDateTime& b) {
  const QDateTime la = a.toLocalTime(), lb = b.toLocalTime();
  return la.date() == lb.date() && la.time().hour() == lb.time().hour() && la.time().minute() == lb.time().minute() &&
         la.time().second() == lb.time().second();
}

bool QXZipArchiveViewController::isSelectedFolder() const {
  const QList<QXZipEntry*> entries = selectedObjects();
  if (entries.isEmpty()) {
    // Nothing selected: the rows shown, read in place (a list of every row of a long list took
    // milliseconds at each validation).
    const EntryObjectController* c = currentViewObjectController();
    return c && c->contentHasFolder();
  }
  for (QXZipEntry* e : entries)
    if (e->isFolder()) return true;
  return false;
}

void QXZipArchiveViewController::trackAddOperationWithAddSource(const QString& source) {
  collaborators_->trackEvent("feature.file-add", {{"AddSource", source}});
}

void QXZipArchiveViewController::trackExtractOperationWithExtractSource(const QString& source) {
  collaborators_->trackEvent("feature.file-extract", {{"ExtractSource", source}});
}

void QXZipArchiveViewController::trackShareWithSender(const QString& senderTitle, const QString& shareType) {
  // Only this exact, untranslated title counts as the actions pane; any other sender is reported
  // as the ribbon.
  const QString source = senderTitle == "Share elsewhere" ? "ActionsPane" : "Ribbon";
  collaborators_->trackEvent("feature.share", {{"ShareType", shareType}, {"ShareSource", source}});
}

const QStringList& QXZipArchiveViewController::zipFileNameArray() {
  // Built on the first call and shared afterwards. The extensions are lower case and without a
  // dot, so a name's extension has to be brought to that form before it is compared.
  static const QStringList names{"zip", "zipx", "lha", "lzh", "rar", "7z",  "gz",  "tgz", "tar", "z",
                                 "tz",  "taz",  "xz",  "txz", "bz",  "bz2", "tbz", "tbz2", "vhd", "vmdk"};
  return names;
}

bool QXZipArchiveViewController::needEncrypt() const { return collaborators_->actionPane.needEncrypt; }

void QXZipArchiveViewController::setNeedEncrypt(bool encrypt) { collaborators_->actionPane.needEncrypt = encrypt; }

std::weak_ptr<PickerEncryptionChoice> QXZipArchiveViewController::encryptionChoice() {
  std::shared_ptr<ZipArchiveDelegate> owner = archive_ ? archive_->delegate() : nullptr;
  // Both sides are compared as delegate pointers, since a base of this object may lie at another
  // address than the object itself. If the delegate is another object, there is no shared owner to
  // borrow from, and the answer is an empty pointer.
  if (owner.get() != static_cast<ZipArchiveDelegate*>(this)) return {};
  // The aliasing constructor shares the delegate's ownership while pointing at this object's
  // encryption side. The caller gets only a weak pointer, so it doesn't keep the controller alive
  // and finds it expired once the owners are gone.
  return std::shared_ptr<PickerEncryptionChoice>(owner, this);
}

void QXZipArchiveViewController::selectFilterForActionPaneAtIndex(qint64 index) {
  collaborators_->actionPane.selectFilterIndex = index;
  emit menuStateChanged();
}

bool QXZipArchiveViewController::isArrangingFlatList() const { return flat_->isArranging(); }

QString QXZipArchiveViewController::emptyPaneText() const {
  // The text is shown as markup, so the names are escaped; a file called a<b>.zip would otherwise
  // lose part of its name to a tag.
  const QString name = QFileInfo(archive_->filePath()).fileName().toHtmlEscaped();
  const QString folder = QFileInfo(archive_->filePath()).absolutePath().toHtmlEscaped();
  switch (loadFailure_) {
    case LoadFailure::Missing:
      // Both names go into one arg call, which fills the places in a single pass; with two calls,
      // a file name containing %2 would itself be replaced by the folder.
      return tr("<b>The archive could not be found</b><br>There is no file \"%1\" in %2 any more.").arg(name, folder);
    case LoadFailure::Damaged:
      return tr("<b>The archive could not be opened</b><br>\"%1\" is damaged, or it is not an archive Quova can read.")
          .arg(name);
    case LoadFailure::None: break;
  }
  return tr("<b>This archive is empty</b><br>Drag files here, or use Add, to put them in.");
}

}  // namespace quova

// The pane's spine. The three models follow the represented object (the array and tree models) and
// the root (the flat model); each view type reads one of them. Local paths reach the desktop only
// through the host.
#include "core/filespane/QXFileExpandedViewController.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "core/filespane/FileRenameSheet.h"
#include "core/filespane/FolderListing.h"
#include "platform/DesktopApplications.h"
#include "platform/LocalFileUrl.h"
#include "platform/MainThread.h"
#include "platform/MimeRegistry.h"
#include "platform/NotificationCenter.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

namespace quova {

namespace {
const char kLastViewType[] = "LastFilePaneViewType";
const char kShowBar[] = "showExpandedBar";

// A stored view type outside 0..4 (-1 included) reads as 0, the icons.
int storedViewType() {
  const qint64 t = UserDefaults::standard().integerForKey(kLastViewType);
  return t >= 0 && t <= 4 ? int(t) : 0;
}

// The nodes a model holds (its root and every loaded row) over the cloud folder a notification names
// by its entry id and its service ({"entryId", "service"}); none for another object.
void addCloudFolderNodes(const FolderTreeModel& model, const QVariant& object, NodeList& out) {
  // An object that holds a plain node pointer converts to an empty map here, so the missing
  // "service" key ends the call with nothing added.
  const QVariantMap folder = object.toMap();
  if (!folder.contains("service")) return;
  const QString entryId = folder.value("entryId").toString();
  const void* service = folder.value("service").value<void*>();
  // The entry id alone does not decide: the node's service object must be the very one named,
  // compared by address, so the same id under another service does not match. The check against
  // out lets a caller pass one list through several models without getting a node twice.
  const auto add = [&](const NodePtr& n) {
    if (!n || !n->isCloudItem() || n->cloudEntryId() != entryId || out.contains(n)) return;
    if (const std::optional<PickerItemRef> item = n->cloudPickerItem(); item && item->cloudService().get() == service) out << n;
  };
  add(model.rootNode());
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < model.rowCount(parent); ++r) {
      const QModelIndex i = model.index(r, 0, parent);
      add(model.nodeAt(i));
      walk(i);
    }
  };
  walk({});
}
}  // namespace

namespace {
// Whether the local node's item is still there (a link counts, wherever it leads).
bool present(const NodePtr& node) {
  struct stat st {};
  return ::lstat(node->localPath().constData(), &st) == 0;
}
}  // namespace

// The state that all the branches of one recentSearch() share. outstanding counts the reloads that
// have been started and not yet answered; posted is set with the notification, and answers
// arriving after that do nothing.
struct RecentSearch {
  int outstanding = 0;
  bool posted = false;
};

// Fills the host's missing callbacks before anything can use them. Code further down calls
// openUrl, openFileWithApplication, runBackup, typeForFile and downloadAndOpenCloudItems without
// testing them, so their defaults must stay. Callbacks that get no default here, such as
// showViewTypeState, are tested at each call.
QXFileExpandedViewController::QXFileExpandedViewController(FilesPaneHost host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {
  // A file opens with the default desktop entry of its type (launched without a shell), else through
  // the desktop's own opener; both get every byte of its name.
  if (!host_.openUrl)
    host_.openUrl = [](const QUrl& url) {
      if (url.isLocalFile()) {
        const QByteArray path = LocalFileUrl::toLocalPath(url);
        const QString text = LocalFileUrl::text(path);
        // A name that is not text is typed by its extension: its text names another file, if any.
        const QString type = LocalFileUrl::isText(path) ? MimeRegistry::typeForFile(text)
                                                        : MimeRegistry::typeForExtension(QFileInfo(text).suffix());
        // Once an entry is found, its launch result is the answer: a failed launch returns false,
        // and openFiles() then shows its alert. Workspace is the way out for a type without a
        // default entry and for a URL that is not a local file.
        if (auto entry = DesktopApplications::defaultApplicationForMimeType(type))
          return DesktopApplications::launch(*entry, QList<QByteArray>{path});
      }
      return Workspace::openUrl(url);
    };
  if (!host_.openFileWithApplication)
    host_.openFileWithApplication = [](const QUrl& file, const QString& application) {
      // The application may be given as the path of a desktop entry or as an entry id. The path is
      // tried first, and false is returned when neither finds an entry.
      auto entry = DesktopApplications::entryForPath(application);
      if (!entry) entry = DesktopApplications::entryForId(application);
      return entry && DesktopApplications::launch(*entry, QList<QByteArray>{LocalFileUrl::toLocalPath(file)});
    };
  if (!host_.runBackup)
    host_.runBackup = [](const QString& path, bool, const QString&) {
      SystemLog::shared().write("Running backup jobs is not available in this build: " + path);
    };
  auto notAvailable = [](const QString& what) {
    Prompter::shared().runAlert({what + " is not available in this build.", {}, {}, AlertRequest::Style::Informational});
  };
  if (!host_.downloadAndAddCloudItems)
    host_.downloadAndAddCloudItems = [notAvailable](const NodeList&, int) { notAvailable("Adding cloud files"); };
  if (!host_.downloadAndOpenCloudItems)
    host_.downloadAndOpenCloudItems = [notAvailable](const NodeList&, const QString&) { notAvailable("Opening cloud files"); };
  if (!host_.checkAndSanitizeIllegalFileName)
    host_.checkAndSanitizeIllegalFileName = [](const NodePtr& item) {
      // A name no file system here can hold.
      if (item->name().toUtf8().size() <= 255) return true;
      Prompter::shared().runAlert({tr("Add Failed"), tr("The name \"%1\" is too long.").arg(item->name()), {},
                                   AlertRequest::Style::Warning});
      return false;
    };
  if (!host_.showDeletionScheduleDialog)
    host_.showDeletionScheduleDialog = [notAvailable](const QList<DeletionNode>&) { notAvailable("The deletion schedule"); };
  if (!host_.combineCloudItemsToPdf)
    host_.combineCloudItemsToPdf = [notAvailable](const NodeList&, const NodePtr&) { notAvailable("Combining cloud files into one PDF"); };
  if (!host_.typeForFile) host_.typeForFile = [](const QString& path) { return MimeRegistry::typeForFile(path); };

  // The view type comes before the history, because a history item records the current type and
  // none is made while the type is -1.
  setViewType(storedViewType());
  configureHistory();
  selectionBar_.block = [this] { addToZipFromLocal(); };
  selectionBar_.openArchiveblock = [this] { openZipFileWithPickWindow(); };
  // All three selection models report to one slot. It reads the selection through
  // currentSelectionModel(), so what it shows belongs to the current view type whichever model
  // sent the signal.
  for (QItemSelectionModel* s : {&arraySelection_, &treeSelection_, &flatSelection_})
    connect(s, &QItemSelectionModel::selectionChanged, this, &QXFileExpandedViewController::selectionDidChange);
  connect(&bar_, &QXExpandedBarController::goBackClicked, this, &QXFileExpandedViewController::goBackInExpandedMode);
  connect(&bar_, &QXExpandedBarController::pathCellClicked, this,
          &QXFileExpandedViewController::pathControlSingleClickInExpandedMode);
  connect(&bar_, &QXExpandedBarController::gotoMaxModeClicked, this, [this] {
    updateViewSelectionControl();
    bar_.showSelectedBackground(true);
    if (bar_.maxModeFromExpandedModeBlock) bar_.maxModeFromExpandedModeBlock();
  });
  // The path bar keeps row numbers for its cells, and a new listing can shift them, so the bar is
  // made again after each load.
  connect(&treeModel_, &FolderTreeModel::childrenLoaded, this, [this] { updatePathBar(activeNode()); });

  auto& center = NotificationCenter::defaultCenter();
  observerTokens_.push_back(center.addObserver("QXLoadingIconStopAnimationNotification", [this](const Notification&) {
    // The posted block may run after the pane is gone. The guarded pointer turns null then and the
    // block does nothing.
    QPointer<QXFileExpandedViewController> self(this);
    MainThread::post([self] {
      if (self) self->showWait(false);
    });
  }, this));
  observerTokens_.push_back(center.addObserver("QXRefreshExpandedViewAfterZipFileNotification", [this](const Notification& n) {
    QPointer<QXFileExpandedViewController> self(this);
    auto* raw = static_cast<QXBaseNode*>(n.object.value<void*>());
    const QVariant object = n.object;
    MainThread::post([self, raw, object] {
      if (!self) return;
      // Only a node the pane knows is watched: the one posted, or one over the cloud folder named.
      NodePtr node;
      // The posted address serves as a key for the lookup in the tree model. The node used from
      // here on is the model's own shared pointer, and an address the model does not hold gives an
      // empty node, which ends the block below.
      if (raw) {
        QModelIndex i = self->treeModel_.indexOfNode(raw);
        node = i.isValid() ? self->treeModel_.nodeAt(i) : NodePtr();
      } else {
        NodeList named;
        addCloudFolderNodes(self->treeModel_, object, named);
        if (!named.isEmpty()) node = named.first();
      }
      // The active node is left out here; for cloud folders its loading is followed separately
      // through observeActiveChildren().
      if (!node || node == self->activeNode()) return;
      self->refreshItem_ = node;
      self->showWait(true);
      // One refresh is watched at a time. The earlier connection is dropped first, or the earlier
      // node's change would end the wait that now stands for this one. The new connection removes
      // itself at the first change.
      disconnect(self->refreshWatch_);
      self->refreshWatch_ = connect(node.get(), &QXBaseNode::childrenChanged, self, [self] {
        self->showWait(false);
        disconnect(self->refreshWatch_);
      });
    });
  }, this));
  // A cloud folder's listing went out of date: its nodes here drop their children, to list afresh.
  observerTokens_.push_back(center.addObserver("QXCloudFolderChildrenDropNotification", [this](const Notification& n) {
    QPointer<QXFileExpandedViewController> self(this);
    const QVariant object = n.object;
    MainThread::post([self, object] {
      if (!self) return;
      // One list goes through both models, which often hold the same nodes; addCloudFolderNodes()
      // skips those already in it, so each node's children are dropped once. The nodes are
      // gathered before any is changed, because dropping children while walking the models could
      // alter the rows being walked.
      NodeList nodes;
      addCloudFolderNodes(self->arrayModel_, object, nodes);
      addCloudFolderNodes(self->treeModel_, object, nodes);
      // The children become nullopt rather than an empty list. An empty list is a folder known to
      // hold nothing, while nullopt is what observeActiveChildren() takes as not listed yet.
      for (const NodePtr& node : nodes) node->setChildren(std::nullopt);
    });
  }, this));
}

QXFileExpandedViewController::~QXFileExpandedViewController() {
  abandoned_->store(true);
  // Removes the observers registered above with this object as their owner, so the centre does not
  // call into a destroyed pane.
  NotificationCenter::defaultCenter().removeObserver(this);
  disconnect(activeWatch_);
  disconnect(refreshWatch_);
  delete renameSheet_.data();
}

// ---- What is shown ----

void QXFileExpandedViewController::setRepresentedObject(const NodePtr& node) {
  // represented_ is the folder being shown and may lie anywhere below rootFolder_, the top of the
  // loaded tree. The flat model is not touched here, since it lists from the root and gets that
  // when a root is loaded.
  represented_ = node;
  arrayModel_.setRootNode(node);
  treeModel_.setRootNode(node);
  emit representedObjectChanged();
}

// Replaces the whole tree with a local folder. An invalid or non-local URL keeps the present tree,
// yet still ends the wait, restarts the history and refreshes the bars.
void QXFileExpandedViewController::loadFileWithUrl(const QUrl& url) {
  // viewWillAppear() loads this item whenever it is set, so it is dropped here; otherwise the next
  // appearance would put the cloud folder back over the local one.
  rootPickeritem_.reset();
  if (url.isValid() && url.isLocalFile()) {
    isCloudFile_ = false;
    clearSelection();
    // A cloud folder shown before may still be loading. Its late signal must not switch the wait
    // indicator for the local folder.
    disconnect(activeWatch_);
    RootPtr root = QXRootNodeFolder::make(LocalFileUrl::toLocalPath(url));
    rootFolder_ = root;
    flatModel_.setRoot(root);
    setRepresentedObject(root);
  }
  showWait(false);
  // This has to follow setRepresentedObject(), because the single entry the history starts with is
  // made from the folder represented at this moment.
  configureHistory();
  updatePathBar(activeNode());
  updateFileSelectionBar();
  checkSelectedFileTypeToChangeSelectionBar();
  emit firstResponderRequested(viewType_);
}

// The cloud counterpart of loadFileWithUrl(). Cloud children may arrive later, so the folder is
// also observed for its listing. A null item leaves the tree as it is and restarts the history and
// the bars.
void QXFileExpandedViewController::loadFileWithPickItem(const NodePtr& item) {
  if (item) {
    isCloudFile_ = true;
    clearSelection();
    rootFolder_ = item;
    flatModel_.setRoot(item);
    setRepresentedObject(item);
    observeActiveChildren(activeNode());
  }
  configureHistory();
  updatePathBar(activeNode());
  updateFileSelectionBar();
  checkSelectedFileTypeToChangeSelectionBar();
  emit firstResponderRequested(viewType_);
}

// Shows the wait indicator for a folder whose children are not known and ends it when they arrive.
// One folder is observed at a time: the previous connection goes first, even when node is null. If
// the children are already there and no wait is showing, nothing is connected.
void QXFileExpandedViewController::observeActiveChildren(const NodePtr& node) {
  disconnect(activeWatch_);
  if (!node) return;
  if (!node->children() && !waitVisible_) showWait(true);
  if (!waitVisible_) return;
  // The slot is stored with the node's own connections. A shared pointer captured in it would make
  // the node keep itself alive, hence the weak one.
  std::weak_ptr<QXBaseNode> weak = node;
  activeWatch_ = connect(node.get(), &QXBaseNode::childrenChanged, this, [this, weak] {
    auto n = weak.lock();
    if (!n) return;
    if (n->children() && waitVisible_) {
      showWait(false);
      disconnect(activeWatch_);
    } else if (!waitVisible_) {
      showWait(true);
    }
  });
}

void QXFileExpandedViewController::showWait(bool visible) {
  // Repeated requests for the same state stop here, so waitIndicatorChanged marks real changes and
  // the many callers need not check first.
  if (waitVisible_ == visible) return;
  waitVisible_ = visible;
  emit waitIndicatorChanged(visible);
}

void QXFileExpandedViewController::viewWillAppear() {
  if (rootPickeritem_) {
    NodePtr item = rootPickeritem_;
    // Forgetting the children makes the listing count as not loaded, so observeActiveChildren(),
    // reached through the load below, shows the wait indicator until the new one is there.
    item->setChildren(std::nullopt);
    loadFileWithPickItem(item);
  }
  viewDidShow_ = true;
  updateFileSelectionBarForAddFileSupport();
}

void QXFileExpandedViewController::viewWillDisappear() {
  viewDidShow_ = false;
  NotificationCenter::defaultCenter().post("FileExpandedViewControllerViewWillDisappaer");
  rootPickeritem_.reset();
}

// Searches the cloud folders below item for the one whose entry id is parentId, reloading each
// folder on the way. Each answer either matches and posts the row, or starts the same search in
// every child that is not a leaf. The branches share one RecentSearch, so the notification goes
// out once for the whole search.
void QXFileExpandedViewController::recentSearch(const NodePtr& item, int row, const QString& entryId,
                                                 const QString& parentId, const NodePtr& rootItem,
                                                 const std::shared_ptr<RecentSearch>& search) {
  ++search->outstanding;
  QPointer<QXFileExpandedViewController> self(this);
  item->reloadChildren([self, row, entryId, parentId, rootItem, search](NodePtr reloaded) {
    // The count goes down before the subfolders are started, and each of them raises it again.
    // With answers that arrive later, a first folder with two subfolders goes from 1 to 0 to 2,
    // and the check for 0 below fails until the last of them has answered without finding more
    // folders.
    --search->outstanding;
    if (!self || search->posted) return;
    const NodeList kids = reloaded->children().value_or(NodeList{});
    auto post = [&] {
      search->posted = true;
      NotificationCenter::defaultCenter().post("StartDownloadRecentCloudFile", row);
    };
    if (reloaded->cloudEntryId() != parentId) {
      for (const NodePtr& k : kids)
        if (!k->isLeaf()) self->recentSearch(k, row, entryId, parentId, rootItem, search);
      // The last folder searched without reaching the archive's folder: the sidebar says so.
      if (search->outstanding == 0) post();
      return;
    }
    post();
  });
}

void QXFileExpandedViewController::loadRecentCloudFileWithPickItem(const NodePtr& item, int row, const QString& entryId,
                                                                   const QString& parentId, const NodePtr& rootItem) {
  if (!item) return;
  recentSearch(item, row, entryId, parentId, rootItem, std::make_shared<RecentSearch>());
}

// ---- View types ----

void QXFileExpandedViewController::setViewType(int type) {
  viewType_ = type;
  updateSelectedSegmentAndMainMenuViewTypeStateWithType(type);
  emit viewTypeChanged(type);
}

void QXFileExpandedViewController::updateSelectedSegmentAndMainMenuViewTypeStateWithType(int type) {
  // Activity is marked in one bar at a time: the archive pane's mark is cleared before this pane's
  // bar is marked.
  if (host_.zipBarShowSelectedBackground) host_.zipBarShowSelectedBackground(false);
  bar_.showSelectedBackground(true);
  if (host_.showViewTypeState) host_.showViewTypeState(type);
}

void QXFileExpandedViewController::updateViewSelectionControl() { setViewType(storedViewType()); }

bool QXFileExpandedViewController::showExpandedBar() const {
  // contains() tells a preference that was never set, which counts as shown, from a stored false.
  return !UserDefaults::standard().contains(kShowBar) || UserDefaults::standard().boolForKey(kShowBar);
}

void QXFileExpandedViewController::setShowExpandedBar(bool show) { UserDefaults::standard().setBool(kShowBar, show); }

// ---- Selection ----

QItemSelectionModel* QXFileExpandedViewController::currentSelectionModel() {
  switch (viewType_) {
    case 0:
    case 3: return &arraySelection_;
    case 1:
    case 2: return &treeSelection_;
    case 4: return &flatSelection_;
  }
  return nullptr;
}

NodePtr QXFileExpandedViewController::nodeOf(const QModelIndex& index) const {
  // The index itself tells which model it came from, so this works for all three whatever the
  // current view type is. An index of no known model, an invalid one included, gives an empty
  // node.
  if (index.model() == &arrayModel_) return arrayModel_.nodeAt(index);
  if (index.model() == &treeModel_) return treeModel_.nodeAt(index);
  if (index.model() == &flatModel_) return flatModel_.nodeAt(index);
  return {};
}

NodeList QXFileExpandedViewController::selectedObjects() const {
  const QItemSelectionModel* s = const_cast<QXFileExpandedViewController*>(this)->currentSelectionModel();
  if (!s) return {};
  const QModelIndexList rows = s->selectedRows();
  // Tree order: by the chain of rows, each row's chain made once (made at every comparison, it cost
  // tens of milliseconds over a selection of thousands).
  std::vector<std::pair<QList<int>, qsizetype>> keyed;
  keyed.reserve(size_t(rows.size()));
  for (qsizetype at = 0; at < rows.size(); ++at) {
    QList<int> chain;
    // The chain lists the row numbers from the top down to the row. Comparing chains number by
    // number gives the order seen on screen: a top row 0 is [0], its child in row 2 is [0, 2], and
    // the next top row is [1], so they sort in that order.
    for (QModelIndex i = rows[at]; i.isValid(); i = i.parent()) chain.prepend(i.row());
    keyed.emplace_back(std::move(chain), at);
  }
  std::sort(keyed.begin(), keyed.end());
  NodeList out;
  out.reserve(rows.size());
  for (const auto& k : keyed)
    if (NodePtr n = nodeOf(rows[k.second])) out << n;
  return out;
}

// For the array and tree models these are the top rows alone, not the children loaded below them;
// the flat model gives its whole list.
NodeList QXFileExpandedViewController::allObjects() const {
  switch (viewType_) {
    case 0:
    case 3: return arrayModel_.topNodes();
    case 1:
    case 2: return treeModel_.topNodes();
    case 4: return flatModel_.nodes();
  }
  return {};
}

// The node that the bar's name and path describe. In types 1 and 2 it is the first selected node
// in tree order, or the represented folder without a selection; types 0 and 3 give the represented
// folder and type 4 the root. With type -1 the call first applies the stored type, so it can emit
// viewTypeChanged.
NodePtr QXFileExpandedViewController::activeNode() {
  int type = viewType_;
  if (type == -1) {
    setViewType(storedViewType());
    type = viewType_;
  }
  switch (type) {
    case 0:
    case 3: return represented_;
    case 1:
    case 2: {
      const QModelIndexList rows = treeSelection_.selectedRows();
      if (rows.isEmpty()) return represented_;
      const NodeList sel = selectedObjects();
      return sel.isEmpty() ? represented_ : sel.first();
    }
    case 4: return rootFolder_;
  }
  return {};
}

// Clears all three models and not just the current one, so a later switch of view type does not
// bring back an old selection. Models that had a selection signal the change, which runs
// selectionDidChange() before this returns.
void QXFileExpandedViewController::clearSelection() {
  arraySelection_.clearSelection();
  flatSelection_.clearSelection();
  treeSelection_.clearSelection();
  treeSelection_.clearCurrentIndex();
}

QString QXFileExpandedViewController::selectionBarSelectionText() const {
  const qsizetype n = selectedObjects().size();
  if (n == 0) return {};
  return n == 1 ? tr("1 file selected") : tr("%1 files selected").arg(n);
}

// Replaces the current selection by the given nodes. Nodes without a row in the current view's
// model are passed over, and if none is found the selection ends up empty.
void QXFileExpandedViewController::selectNodes(const NodeList& nodes) {
  QItemSelectionModel* s = currentSelectionModel();
  if (!s) return;
  // Rows next to each other make one range: a selection of many single ranges makes every later
  // question about it slow.
  QList<QModelIndex> found;
  for (const NodePtr& n : nodes) {
    QModelIndex i;
    if (s == &arraySelection_) i = arrayModel_.indexOfNode(n.get());
    else if (s == &treeSelection_) i = treeModel_.indexOfNode(n.get());
    else i = flatModel_.indexOfNode(n.get());
    if (i.isValid()) found << i;
  }
  // Sorting by parent and then by row puts neighbouring rows next to each other, which the merging
  // below relies on.
  std::sort(found.begin(), found.end(), [](const QModelIndex& a, const QModelIndex& b) {
    return a.parent() != b.parent() ? a.parent() < b.parent() : a.row() < b.row();
  });
  QItemSelection sel;
  // Each round takes the longest run of consecutive rows under one parent. Rows 2, 3, 4 and 7 of
  // one folder give the ranges 2 to 4 and 7 to 7; rows 4 and 5 under different parents stay apart.
  for (qsizetype at = 0; at < found.size();) {
    qsizetype end = at;
    while (end + 1 < found.size() && found[end + 1].parent() == found[at].parent() &&
           found[end + 1].row() == found[end].row() + 1)
      ++end;
    sel.select(found[at], found[end]);
    at = end + 1;
  }
  s->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the current row without touching the selection just made; another flag could
  // reduce it to this one row.
  if (!sel.isEmpty()) s->setCurrentIndex(sel.indexes().first(), QItemSelectionModel::NoUpdate);
}

void QXFileExpandedViewController::getQVTouchbarStatus() {
  // A selection decides the type by its files. Without one, the type is 0 when the archive reports
  // no items and 1 otherwise, which includes a host that gives no count.
  if (!selectedObjects().isEmpty()) checkSelectedFileTypeToChangeSelectionBar();
  else touchBarType_ = host_.archiveItemCount && host_.archiveItemCount() == 0 ? 0 : 1;
  resetTouchBar();
}

void QXFileExpandedViewController::resetTouchBar() {
  touchBar_.reset(int(touchBarType_), host_.hasDefaultShareService && host_.hasDefaultShareService(), isCloudFile_);
}

void QXFileExpandedViewController::selectionDidChange() {
  updateFileSelectionBar();
  checkSelectedFileTypeToChangeSelectionBar();
  // The selection set the bar's type; without one the archive does.
  if (selectedObjects().isEmpty()) getQVTouchbarStatus();
  else resetTouchBar();
  // In types 1 and 2 the active node follows the selection, so the path bar has to move with it.
  // Passing null makes updatePathBar() look the active node up itself.
  if (viewType_ == 1 || viewType_ == 2) updatePathBar(nullptr);
  emit selectionChanged();
}

// ---- The selection bar ----

void QXFileExpandedViewController::updateFileSelectionBar() {
  selectionBar_.updateFileSelectionBar(selectionBarSelectionText());
  updateFileSelectionBarForAddFileSupport();
}

void QXFileExpandedViewController::updateFileSelectionBarForAddFileSupport() {
  selectionBar_.configForArchiveWithAddSupport(host_.archiveSupportsAddFiles && host_.archiveSupportsAddFiles());
}

// The host's list of types is asked first and settles the matter for cloud and local nodes alike.
// Beyond that list a cloud item does not count, while a local node that is no folder counts when
// the type registry knows its type as an archive.
bool QXFileExpandedViewController::nodeCountsAsArchive(const NodePtr& node) const {
  if (!node) return false;
  const QString type = node->fileType();
  if (host_.zipFileNameArray && host_.zipFileNameArray().contains(type)) return true;
  if (node->isCloudItem()) return false;
  return !node->isFolder() && MimeRegistry::isArchiveType(type);
}

void QXFileExpandedViewController::checkSelectedFileTypeToChangeSelectionBar() {
  const NodeList sel = selectedObjects();
  const bool empty = host_.archiveItemCount && host_.archiveItemCount() == 0;
  const bool addSupport = host_.archiveSupportsAddFiles && host_.archiveSupportsAddFiles();
  // This branch takes an empty selection as well as several files; offering to open an archive
  // needs exactly one selected node.
  if (sel.size() != 1) {
    touchBarType_ = 2;
    selectionBar_.updateMenuActionStr("Add To Zip");
    selectionBar_.showMultiOptions(true, empty);
  } else if (nodeCountsAsArchive(sel.first())) {
    touchBarType_ = 3;
    selectionBar_.updateMenuActionStr("Open Zip");
    selectionBar_.showMultiOptions(false, false);
  } else {
    touchBarType_ = 2;
    selectionBar_.updateMenuActionStr("Add To Zip");
    if (addSupport) selectionBar_.showMultiOptions(true, empty);
  }
}

// Selects the items with these names in the active folder after extraction. The flat view and an
// unset type are left alone. The folder is listed again first, and the selection waits for that,
// because the old rows do not contain the new items yet.
void QXFileExpandedViewController::selectFilesAfterUnzipToFilePane(const QStringList& filenames) {
  if (viewType_ < 0 || viewType_ > 3) return;
  NodePtr folder = activeNode();
  // A file as active node (the list and the columns): its folder's children.
  if (folder && folder->isLeaf() && folder->parentNode()) folder = folder->parentNode();
  auto pick = [filenames](const NodeList& candidates) {
    NodeList matching;
    for (const NodePtr& n : candidates)
      if (filenames.contains(n->name())) matching << n;
    return matching;
  };
  if (viewType_ == 0 || viewType_ == 3) {
    // The rows showing the matching children, once the folder's new listing is there.
    QPointer<QXFileExpandedViewController> self(this);
    auto apply = [self, filenames, pick] {
      if (self) self->selectNodes(pick(self->arrayModel_.topNodes()));
    };
    arrayModel_.reloadChildren();
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(&arrayModel_, &FolderTreeModel::childrenLoaded, this, [apply, conn](const QXBaseNode*) {
      // The connection serves one load. Left in place, it would replace the user's selection at
      // every later listing. The shared holder exists because the slot needs its own connection,
      // which is known once connect() has returned.
      disconnect(*conn);
      apply();
    });
    return;
  }
  // The folder's children as its new listing has them: the unzipped items are among them only then.
  QPointer<QXFileExpandedViewController> self(this);
  // The slots hold a shared pointer to the folder, so the node lives until its listing comes and
  // the address compared below cannot pass to another node meanwhile.
  NodePtr shown = folder;
  auto apply = [self, shown, pick] {
    if (self && shown) self->selectNodes(pick(shown->children().value_or(NodeList{})));
  };
  treeModel_.reloadChildren(shown.get());
  auto conn = std::make_shared<QMetaObject::Connection>();
  *conn = connect(&treeModel_, &FolderTreeModel::childrenLoaded, this, [apply, conn, shown](const QXBaseNode* n) {
    // The tree model reports loads of other folders too; those are passed over and the connection
    // stays until this folder's own listing.
    if (n != shown.get()) return;
    disconnect(*conn);
    apply();
  });
}

// ---- Cloud sign-in ----

bool QXFileExpandedViewController::isCloudLogin() const { return !rootFolder_ || rootFolder_->isLogin(); }

// True means that the account is signed out and the caller must stop. The alert is a sheet with a
// callback, and the pane is left from that callback, whichever button ended it. Local trees give
// false at once.
bool QXFileExpandedViewController::checkIsCloudLogOut() {
  if (!isCloudFile_ || isCloudLogin()) return false;
  AlertRequest alert;
  alert.message = tr("Alert");
  alert.informativeText = tr("The account is no longer signed in.");
  alert.buttons = {tr("OK")};
  QPointer<QXFileExpandedViewController> self(this);
  Prompter::shared().beginAlertSheet(host_.sheetWindow ? host_.sheetWindow() : nullptr, alert, [self](int) {
    if (self) self->gotoSourceListViewMode();
  });
  return true;
}

void QXFileExpandedViewController::gotoSourceListViewMode() {
  // Back to the first item, then out of the pane.
  historyIndex_ = 1;
  goBackInExpandedMode();
  goBackInExpandedMode();
}

// ---- Navigation and history ----

void QXFileExpandedViewController::navigateToObject(const NodePtr& node) {
  if (checkIsCloudLogOut()) return;
  openObject(node, false);
}

void QXFileExpandedViewController::navigateToBundleObject(const NodePtr& node) {
  if (!node || !node->isBundle() || checkIsCloudLogOut()) return;
  openObject(node, true);
}

void QXFileExpandedViewController::enterNode(const NodePtr& node) {
  // The represented object is set first, since the history item and the active node used below are
  // both taken from it.
  setRepresentedObject(node);
  pushHistoryItem(historyItemForCurrentRepresentation());
  updatePathBar(activeNode());
  clearSelection();
}

// Decides in a fixed order. Cloud folders are entered, then local folders unless they are packages
// whose contents were not asked for. A local item that no longer exists ends the call. What
// remains goes to the archive pane if it counts as an archive, and else to openFiles().
void QXFileExpandedViewController::openObject(const NodePtr& node, bool showBundleContents) {
  if (!node) return;
  if (node->isCloudItem() && !node->isLeaf()) {
    while (canGoForward()) history_.removeLast();
    enterNode(node);
    if (isCloudFile_) observeActiveChildren(node);
    return;
  }
  // A local folder's children can always be read (an unreadable one lists as empty).
  if (node->isFolder() && (showBundleContents || !node->isPackage()) && node->canReadChildren()) {
    enterNode(node);
    return;
  }
  // The test looks at the local file system, so cloud items must be kept out of it.
  if (!node->isCloudItem() && !present(node)) return;  // gone meanwhile: nothing opens
  if (nodeCountsAsArchive(node)) {
    if (!checkPathsAreText({node})) return;
    if (host_.loadRecentArchiveWithUrl) host_.loadRecentArchiveWithUrl(node->URL());
    if (host_.activeZipPaneShow) host_.activeZipPaneShow();
    // The bar ignores this while the files pane is maximised, so its mark then stays.
    bar_.showSelectedBackground(false);
    return;
  }
  openFiles({node}, {});
}

// Opens local nodes one after another, with the given application or, when that is empty, with the
// default for each. A failure brings an alert for that file and the loop goes on.
void QXFileExpandedViewController::openFiles(const NodeList& nodes, const QString& application) {
  for (const NodePtr& n : nodes) {
    if (!present(n)) continue;  // removed just before: nothing to open
    bool opened = false;
    if (!application.isEmpty()) {
      opened = host_.openFileWithApplication(n->URL(), application);
    } else if (n->pathIsText() && MimeRegistry::conformsTo(host_.typeForFile(n->path()), MimeRegistry::jobFileType())) {
      host_.runBackup(n->path(), true, "QvContextMenu");
      return;
    } else {
      opened = host_.openUrl(n->URL());
    }
    if (!opened)
      Prompter::shared().runAlert({tr("The file \"%1\" could not be opened.").arg(n->name()),
                                   tr("No application could be started for it."), {}, AlertRequest::Style::Warning});
  }
}

bool QXFileExpandedViewController::canGoToParentFolder() const { return represented_ && represented_->parentNode(); }

// Gives the row numbers from the top down: row 3 inside top row 1 is [1, 3]. An invalid index
// gives an empty path, which navigateToHistoryItem() treats as no column selection.
QList<int> QXFileExpandedViewController::treeIndexPath(const QModelIndex& index) const {
  QList<int> path;
  for (QModelIndex i = index; i.isValid(); i = i.parent()) path.prepend(i.row());
  return path;
}

// Records the represented folder and the view type. In the columns (type 2) the folder stays the
// same while the user moves through it, so the first selected row is recorded as well, as the
// filter node and as its index path. No item is made while the type is -1.
HistoryItemPtr QXFileExpandedViewController::historyItemForCurrentRepresentation() {
  if (viewType_ == -1) return {};
  auto item = std::make_shared<QXExpandedHistoryItem>();
  item->root = represented_;
  item->viewType = viewType_;
  item->filter = represented_;
  if (viewType_ == 2) {
    const NodeList sel = [&] {
      NodeList out;
      for (const QModelIndex& i : treeSelection_.selectedRows()) out << treeModel_.nodeAt(i);
      return out;
    }();
    if (!sel.isEmpty()) item->filter = sel.first();
    const QModelIndexList rows = treeSelection_.selectedRows();
    if (!rows.isEmpty()) item->navigationIndexPath = treeIndexPath(rows.first());
  }
  return item;
}

// Starts the history over with the present folder as its single entry, so going back cannot lead
// into a tree loaded earlier.
void QXFileExpandedViewController::configureHistory() {
  history_.clear();
  if (HistoryItemPtr item = historyItemForCurrentRepresentation()) history_ << item;
  historyIndex_ = 0;
}

HistoryItemPtr QXFileExpandedViewController::currentHistoryItem() const {
  return historyIndex_ < history_.size() ? history_[historyIndex_] : HistoryItemPtr();
}

// Rewrites the entry at the current position and keeps those before and after it. That suits a
// change of view type, which is not a navigation step.
void QXFileExpandedViewController::updateCurrentHistoryItem() {
  if (historyIndex_ < history_.size())
    if (HistoryItemPtr item = historyItemForCurrentRepresentation()) history_[historyIndex_] = item;
}

// A new step discards what lay ahead, then becomes the last and current entry. When the limit is
// passed, the oldest entry goes and the index stays: if the limit were 3, the index would be 2
// before, the list would grow to 4 and shrink to 3, and 2 would again be its last position.
void QXFileExpandedViewController::pushHistoryItem(const HistoryItemPtr& item) {
  if (!item) return;
  while (canGoForward()) history_.removeLast();
  history_ << item;
  if (history_.size() <= kHistoryLimit) historyIndex_ = history_.size() - 1;
  else history_.removeFirst();
}

// Shows an earlier folder in the view type in use now; the type stored in the item is not applied.
// The history itself is not changed here, and callers move the index first.
void QXFileExpandedViewController::navigateToHistoryItem(const HistoryItemPtr& item) {
  if (!item) return;
  if (host_.showViewTypeState) host_.showViewTypeState(viewType_);
  setRepresentedObject(item->root);
  // Clearing comes before the request for the column selection, or it would wipe out what the
  // columns have just selected.
  clearSelection();
  if (viewType_ == 2 && item->navigationIndexPath && !item->navigationIndexPath->isEmpty())
    emit columnSelectionRequested(*item->navigationIndexPath);
  updatePathBar(activeNode());
}

// Makes the bar from the given node, or from the active node when that is null, by walking up to
// the root. Cells and index paths are built in parallel, root first, so a cell's number also finds
// its path. Without a node the bar is emptied and hidden.
void QXFileExpandedViewController::updatePathBar(const NodePtr& given) {
  QStringList cells;
  pathBarIndexPaths_.clear();
  NodePtr start = given ? given : activeNode();
  if (!start) {
    bar_.setPathCells({}, true);
    return;
  }
  if (isCloudFile_) {
    if (start->parentNode()) bar_.setActiveNodeName(start->name());
    else bar_.setActiveNodeName(start->cloudServiceClassName().split("Service").first());
  } else {
    // For a local file the bar describes the folder that holds it. A file without a parent stays
    // as it is.
    if (!start->isFolder() && start->parentNode()) start = start->parentNode();
    bar_.setActiveNodeName(start->name() == "com~apple~CloudDocs" ? tr("iCloud Drive") : start->name());
  }
  for (NodePtr n = start; n; n = n->parentNode()) {
    cells.prepend(n->name());
    const QList<int> path = n->indexPath();
    // The root gets nullopt instead of a path, and a click on its cell leads straight to
    // rootFolder_.
    pathBarIndexPaths_.prepend(n->parentNode() ? std::optional<QList<int>>(path) : std::nullopt);
  }
  // The last cell goes because the bar shows that node's name on its own, while its index path
  // stays. For root R, folder A and start B the cells are R and A with three paths. A start
  // without a parent leaves one path, and the bar is hidden.
  if (!cells.isEmpty()) cells.removeLast();
  bar_.setPathCells(cells, pathBarIndexPaths_.size() < 2);
}

// Finds the node of a clicked cell by following its row numbers down from the root: a path of [2,
// 0] takes the root's third child and then that child's first. Numbers outside the list are
// ignored.
void QXFileExpandedViewController::pathControlSingleClickInExpandedMode(int cellIndex) {
  if (cellIndex < 0 || cellIndex >= pathBarIndexPaths_.size()) return;
  const std::optional<QList<int>> p = pathBarIndexPaths_[cellIndex];
  NodePtr target = rootFolder_;
  if (p) {
    for (int index : *p) {
      // Children that are not loaded count as an empty list, so the walk ends without a target
      // instead of waiting for a listing.
      const NodeList kids = target ? target->children().value_or(NodeList{}) : NodeList{};
      if (index < 0 || index >= kids.size()) {
        target.reset();
        break;
      }
      target = kids[index];
    }
  }
  // The tree changed since the bar was made: the bar is made again and nothing opens.
  if (target) navigateToObject(target);
  updatePathBar(activeNode());
}

// ---- Open and navigation actions ----

void QXFileExpandedViewController::openSelectionInExpanded() { openSelectionInExpandedWith({}); }

void QXFileExpandedViewController::openSelectionInExpandedWith(const QString& application) {
  if (isCloudFile_) {
    const NodeList sel = selectedObjects();
    if (checkIsCloudLogOut() || sel.isEmpty()) return;
    // Cloud files have to be fetched before they can open, so the host gets the whole selection
    // together with the chosen application.
    host_.downloadAndOpenCloudItems(sel, application);
    return;
  }
  openFiles(selectedObjects(), application);
}

// For a cloud selection, a single archive is downloaded and opened and anything else goes to the
// add action. For a local selection the first node in tree order is handed to the archive pane,
// provided it still exists and its path passes the text check.
void QXFileExpandedViewController::openZipFileWithPickWindow() {
  const NodeList sel = selectedObjects();
  if (isCloudFile_) {
    if (checkIsCloudLogOut() || sel.isEmpty()) return;
    if (sel.size() == 1 && nodeCountsAsArchive(sel.first())) {
      host_.downloadAndOpenCloudItems(sel, {});
      return;
    }
    addToZipFromLocal();
    return;
  }
  if (sel.isEmpty()) return;
  if (!present(sel.first()) || !checkPathsAreText({sel.first()})) return;
  if (host_.loadRecentArchiveWithUrl) host_.loadRecentArchiveWithUrl(sel.first()->URL());
  if (host_.activeZipPaneShow) host_.activeZipPaneShow();
}

void QXFileExpandedViewController::gotoChildFolderOrOpenChildFile() {
  const NodeList sel = selectedObjects();
  if (sel.isEmpty()) return;
  const NodePtr first = sel.first();
  // In the columns a selected folder already shows its contents in the next column, so it is not
  // entered as a new root of the view.
  if (viewType_ == 2 && first->isFolder()) return;
  // A cloud file has no local copy for openFiles() to open, so it takes the route that downloads
  // it.
  if (isCloudFile_ && first->isLeaf()) {
    openZipFileWithPickWindow();
    return;
  }
  navigateToObject(first);
}

void QXFileExpandedViewController::gotoChildFolder() {
  const NodeList sel = selectedObjects();
  if (!sel.isEmpty() && sel.first()->isFolder() && !sel.first()->isBundle()) navigateToObject(sel.first());
}

// One selected node is navigated to, a folder only when openFolders allows it. Several nodes are
// passed to openFiles() together, so folders among them are opened from outside and none is
// entered.
void QXFileExpandedViewController::performCommandDownKey(bool openFolders) {
  const NodeList sel = selectedObjects();
  if (sel.size() == 1) {
    if (openFolders || !sel.first()->isFolder()) navigateToObject(sel.first());
  } else if (sel.size() > 1) {
    openFiles(sel, {});
  }
}

void QXFileExpandedViewController::showPackageContentsInExpanded() {
  const NodeList sel = selectedObjects();
  if (sel.size() != 1 || !sel.first()->isBundle()) return;
  const NodePtr item = sel.first();
  // The listing is read here because entering an unreadable folder would just show it empty. This
  // way the user learns the reason, and a package that is readable but empty is not entered at
  // all.
  const FolderListingResult listing = FolderListing::list(item->localPath());
  if (!listing.readable) {
    AlertRequest alert;
    alert.message = tr("The folder \"%1\" could not be opened.").arg(item->name());
    alert.informativeText = tr("You may not have permission to see its contents.");
    Prompter::shared().runAlert(alert);
    return;
  }
  if (listing.entries.isEmpty()) return;
  // Entered once, whatever the package holds.
  navigateToBundleObject(item);
}

// Stores the chosen type as the preference and moves the pane to it. When the type is already
// current, just the marks in the bars and the menu are refreshed, and the history and selection
// stay.
void QXFileExpandedViewController::switchViewType(int type) {
  UserDefaults::standard().setInteger(kLastViewType, type);
  if (viewType_ == type) {
    updateSelectedSegmentAndMainMenuViewTypeStateWithType(type);
    return;
  }
  const int old = viewType_;
  // The column view's selection, read before the switch changes which selection is current.
  const NodeList columnSelection = old == 2 ? selectedObjects() : NodeList{};
  const NodePtr columnActive = old == 2 ? activeNode() : NodePtr();
  setViewType(type);
  // The flat view lists from the root, so the represented folder is brought back to the root as
  // well.
  if (type == 4 && rootFolder_ && represented_ != rootFolder_) setRepresentedObject(rootFolder_);
  emit firstResponderRequested(type);
  // The columns can show a deep folder while the represented one stays at the top. Leaving them
  // with a folder selected therefore enters that folder, so the next view shows what the user was
  // looking at. Bundles are not entered.
  auto enterColumnFolder = [&] {
    if (!columnSelection.isEmpty() && columnSelection.first()->isFolder() && !columnSelection.first()->isBundle())
      navigateToObject(columnSelection.first());
  };
  if ((type == 0 || type == 1) && old == 2) enterColumnFolder();
  if (type == 3 && old == 2 && columnActive && columnActive->isFolder()) enterColumnFolder();
  if (type != 4) updatePathBar(activeNode());
  // If a folder was entered above, the current entry is the one just pushed; otherwise it is the
  // entry from before the switch. Either way it now carries the new type.
  updateCurrentHistoryItem();
  emit selectionChanged();
}

// Adds a history step for a click on a folder, with an empty selection standing for the root. An
// item equal to the current one is not added, so clicking the same folder again does not fill the
// history with repeats.
void QXFileExpandedViewController::treeViewClicked() {
  const NodeList sel = selectedObjects();
  const NodePtr clicked = sel.isEmpty() ? rootFolder_ : sel.first();
  if (clicked && clicked->isFolder()) {
    HistoryItemPtr item = historyItemForCurrentRepresentation();
    HistoryItemPtr current = currentHistoryItem();
    if (item && !(current && item->isEqualTo(*current))) pushHistoryItem(item);
  }
  updatePathBar(activeNode());
}

// Steps back within the pane and stops at the oldest entry. goBackInExpandedMode() differs there:
// it leaves the pane for the source list.
void QXFileExpandedViewController::goBack() {
  if (historyIndex_ == 0) return;
  --historyIndex_;
  navigateToHistoryItem(currentHistoryItem());
  emit firstResponderRequested(viewType_);
}

void QXFileExpandedViewController::goForward() {
  if (!canGoForward()) return;
  ++historyIndex_;
  navigateToHistoryItem(currentHistoryItem());
  emit firstResponderRequested(viewType_);
}

void QXFileExpandedViewController::goBackInExpandedMode() {
  if (canGoBack()) {
    --historyIndex_;
    navigateToHistoryItem(currentHistoryItem());
    return;
  }
  if (host_.sourceListModeBlock) host_.sourceListModeBlock();
  if (host_.updateArchiveViewTypeState) {
    // The archive pane's own view type is preferred. If the host reports -1 or has no such
    // callback, this pane's type is passed on when it lies in 0 to 4, and -1 otherwise.
    const int archiveType = host_.archiveViewType ? host_.archiveViewType() : -1;
    host_.updateArchiveViewTypeState(archiveType != -1 ? archiveType : (viewType_ >= 0 && viewType_ <= 4 ? viewType_ : -1));
  }
}

void QXFileExpandedViewController::gotoParentFolder() {
  if (!canGoToParentFolder()) return;
  // The folder being left is held here, since navigating replaces represented_. It is selected
  // again once the parent's rows are there, so the user sees where they came from.
  const NodePtr left = represented_;
  navigateToObject(represented_->parentNode());
  if (viewType_ == 0 || viewType_ == 3) {
    QPointer<QXFileExpandedViewController> self(this);
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(&arrayModel_, &FolderTreeModel::childrenLoaded, this, [self, conn, left](const QXBaseNode*) {
      disconnect(*conn);
      if (!self) return;
      // The folder is looked up by its address. If the new listing holds another node for it, the
      // index is invalid and nothing gets selected.
      const QModelIndex i = self->arrayModel_.indexOfNode(left.get());
      if (i.isValid()) self->arraySelection_.select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
  }
  emit firstResponderRequested(viewType_);
}

void QXFileExpandedViewController::manullyUpdateSelection() {
  QPointer<QXFileExpandedViewController> self(this);
  // The update runs 300 ms later and is dropped if the pane is destroyed first. It reads the
  // selection at that time, not the one at the call, and leaves the touch bar and the path bar as
  // they are.
  QTimer::singleShot(300, this, [self] {
    if (!self) return;
    emit self->selectionChanged();
    self->updateFileSelectionBar();
    self->checkSelectedFileTypeToChangeSelectionBar();
  });
}

}  // namespace quova

// The window builds its widgets once and then only follows its controllers: the window controller's
// layoutChanged() places the areas, the view controller's signals switch the content view, check the
// View menu and refresh the File menu. The content views are Qt's item views over the view
// controller's object controllers, sharing their selection models.
#include "ui/window/QXZipArchiveWindow.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/ArchiveCloudDownloads.h"
#include "core/window/ArchiveCloudService.h"

#include "core/sharing/QXCombineToPdfOperation.h"
#include "ui/sharing/QXEmailImageResizeController.h"

#include "platform/ClipboardFiles.h"
#include "platform/MainThread.h"
#include "platform/MnemonicTitles.h"
#include "ui/views/EntryDrag.h"

#include <QFileInfo>
#include <vector>

#include <QAction>
#include <QCursor>
#include <QClipboard>
#include <QGuiApplication>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColumnView>
#include <QDir>
#include <QStandardPaths>
#include <QFrame>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/shell/PathUtilities.h"
#include "core/documents/QXEncryptionPasswordWindowController.h"
#include "core/documents/QXZipArchive.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/window/ArchiveSearch.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/EntryModels.h"
#include "core/window/EntryObjectController.h"
#include "core/window/EntrySortKeys.h"
#include "core/window/MenuValidation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "core/window/WindowHost.h"
#include "core/window/WindowPlacement.h"
#include "platform/SystemLog.h"
#include "platform/ThemeIcons.h"
#include "platform/UserDefaults.h"
#include "ui/cloud/CloudAccountMenuItem.h"
#include "ui/filespane/ExpandedBarView.h"
#include "ui/filespane/FileSelectionBarView.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/views/EntryListViews.h"
#include "ui/views/QXBrowser.h"
#include "ui/views/QXIconView.h"
#include "ui/views/QXImageFlowView.h"
#include "ui/views/SearchField.h"
#include "ui/window/ArchiveEntryCommands.h"
#include "ui/window/ArchiveOpenCommands.h"
#include "ui/window/ArchivePanelCommands.h"
#include "ui/window/DividerView.h"
#include "ui/window/EntryItemDelegate.h"
#include "ui/window/MatrixToolbarItems.h"
#include "ui/window/PaneBackgrounds.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXAddCompleteController.h"
#include "ui/window/QXCloseSaveWindowController.h"
#include "ui/window/QXDragAndDropImageView.h"
#include "ui/window/QXMatrixToolbarItem.h"
#include "ui/window/QXZipColorWell.h"
#include "ui/window/ToolbarCustomizationDialog.h"
#include "ui/window/ToolbarFit.h"
#include "ui/window/UnzipSelectionBarView.h"
#include "ui/window/ViewSegmentButton.h"
#include "ui/window/WindowImages.h"
#include "ui/window/WindowOperationPrompts.h"
#include "ui/window/ZipBarView.h"

namespace quova {

namespace {
// The command an action stands for, by its action name ("presentPanelToDeleteFiles:").
constexpr const char* kActionProperty = "qvAction";
// Set on a toolbar item: its command follows the toolbar's rule where that has one.
constexpr const char* kToolbarItemProperty = "qvToolbarItem";

// The cloud items the files pane's nodes stand for.
QList<PickerItemRef> pickerItemsOf(const NodeList& nodes) {
  QList<PickerItemRef> items;
  for (const NodePtr& node : nodes)
    if (const auto item = node ? node->cloudPickerItem() : std::nullopt) items << *item;
  return items;
}
}  // namespace

namespace {
const char kFrameKey[] = "NSWindow Frame zip Archive window";
int g_placementSettleMs = 2000;
const char* const kViewTitles[5] = {"as Icons", "as List", "as Columns", "as Cover Flow", "as Flat"};
// The icon-theme names of the five view types, in the toolbar's control and the View menu.
const char* const kViewIcons[5] = {"view-list-icons", "view-list-details", "view-file-columns", "view-preview",
                                   "view-list-text"};

QFrame* paneFrame(QWidget* parent, const char* name) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  f->setFrameShape(QFrame::NoFrame);
  f->setAutoFillBackground(true);
  return f;
}
}  // namespace


SidebarHost QXZipArchiveWindow::sidebarHost() {
  SidebarHost h;
  h.archiveIsBusy = [this] { return archive_->isBusy(); };
  h.openDocumentPaths = [this] { return collaborators_->openDocumentPaths(); };
  h.keyWindowArchivePath = [this] { return collaborators_->keyWindowArchivePath(); };
  h.recentDocumentPaths = [this] { return collaborators_->recentDocumentPaths(); };
  h.loadRecentArchiveWithUrl = [this](const QUrl& url) { vc_->loadRecentArchiveWithUrl(url.toLocalFile()); };
  h.cleanModeBlocks = [](QXSourceListViewController& s) {
    s.sourceListModeBlock = nullptr;
    s.expandedModeBlock = nullptr;
    s.maxModeFromSourceListModeBlock = nullptr;
  };
  h.configureModeBlocks = [this](QXSourceListViewController& s) {
    QPointer<QXZipArchiveWindow> self(this);
    s.sourceListModeBlock = [self] {
      if (self) self->wc_->toggleSourceList();
    };
    s.expandedModeBlock = [self] {
      if (self) self->wc_->toggleExpandedMode();
    };
    s.maxModeFromSourceListModeBlock = [self] {
      if (self) self->wc_->toggleMaxModeFromSourceListMode();
    };
  };
  h.makeCloudRoot = [this](const CloudServicePtr& service) { return collaborators_->cloudRootNode(service); };
  h.downloadAndOpenCloudItem = [this](const NodePtr& item) {
    if (const auto picked = item ? item->cloudPickerItem() : std::nullopt)
      ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc_.get(), nullptr, {*picked}, true, {});
  };
  h.resolveFileVersionConflict = [this](std::function<void(bool)> done) {
    vc_->cloudService().resolveFileVersionConflicToModifiedCloudFileWithCloudServiceName(
        collaborators_->archiveCloudServiceName(), std::move(done));
  };
  h.closeWindowAndOpen = [this](const QString& path) {
    std::shared_ptr<WindowHost> c = collaborators_;
    close();
    c->openDocumentInNewWindow(path);
  };
  h.presentPanelToAddFilesFromICloudDrive = [this] { panels_->presentPanelToAddFilesFromICloudDrive(); };
  h.checkInternetConnect = [this] { return collaborators_->checkInternetConnect(); };
  h.newDocument = [this] { collaborators_->newDocument(); };
  h.sheetWindow = [this] { return static_cast<QWidget*>(this); };
  return h;
}

FilesPaneHost QXZipArchiveWindow::filesPaneHost() {
  FilesPaneHost h;
  h.archiveItemCount = [this] { return archive_ ? qint64(archive_->itemCount()) : 0; };
  h.archiveSupportsAddFiles = [this] {
    if (!archive_) return false;
    auto info = archive_->supportInfo();
    return info && info->supportsAddFiles();
  };
  h.zipFileNameArray = [] { return QXZipArchiveViewController::zipFileNameArray(); };
  h.loadRecentArchiveWithUrl = [this](const QUrl& url) { vc_->loadRecentArchiveWithUrl(url.toLocalFile()); };
  h.extractDroppedEntries = [this](const QMimeData* data, const QString& folder) {
    if (auto* drag = qobject_cast<const EntryDragData*>(data)) vc_->extractFiles(drag->entries(), folder, false);
  };
  // Called off the main thread: the archive pane's selection is read on it.
  h.extractFilesToCloudFolder = [window = QPointer<QXZipArchiveWindow>(this), c = collaborators_](const NodePtr& folder) {
    MainThread::post([window, c, folder] {
      const std::optional<PickerItemRef> target = c->cloudItemOfNode(folder);
      if (!window || !target) return;
      EntryList entries;
      for (QXZipEntry* e : window->vc_->selectedObjects()) entries << e->shared_from_this();
      if (!entries.isEmpty()) window->vc_->extractFilesToCloudFolder(entries, *target);
    });
  };
  h.downloadAndAddCloudItems = [this](const NodeList& nodes, int addWay) {
    ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc_.get(), nullptr, pickerItemsOf(nodes), false,
                                                                             {}, addWay);
  };
  h.downloadAndOpenCloudItems = [this](const NodeList& nodes, const QString& application) {
    ArchiveCloudDownloads::downloadAndAddCloudItemsWithPickerWindowController(vc_.get(), nullptr, pickerItemsOf(nodes), true,
                                                                             application);
  };
  h.pasteItemsToCloudFolder = [this](const QStringList& paths, const NodePtr& folder) {
    const std::optional<PickerItemRef> target = collaborators_->cloudItemOfNode(folder);
    if (!target) return;
    QList<PickerItemRef> items;
    for (const QString& p : paths) items << PickerItemRef::initWithLocalPath(p, QFileInfo(p).isDir() && !QFileInfo(p).isSymLink());
    vc_->pasteItems(items, *target);
  };
  h.showDeletionScheduleDialog = [this](const QList<DeletionNode>& nodes) { collaborators_->showDeletionScheduleDialog(nodes); };
  h.supportConvertToPdf = [this](const QStringList& paths) { return collaborators_->supportConvertToPdf(paths); };
  h.combineCloudItemsToPdf = [this](const NodeList& items, const NodePtr& folder) {
    collaborators_->combineCloudItemsToPdf(items, folder);
  };
  // On the document's queue, as every job of the window; the operation shows its own failure.
  h.combineToPdf = [this](const QStringList& files, const QString& folder, std::function<void()> allDone) {
    auto op = std::make_shared<QXCombineToPdfOperation>(archive_, files, folder);
    op->setCompletionBlock([allDone = std::move(allDone)] {
      if (allDone) MainThread::post(allDone);
    });
    archive_->performOperation(op);
  };
  h.hasDefaultShareService = [this] { return !collaborators_->defaultCloudServiceName().isEmpty(); };
  h.activeZipPaneShow = [this] { vc_->activeZipPaneShow(); };
  h.zipBarShowSelectedBackground = [this](bool s) { vc_->zipBarController()->showSelectedBackground(s); };
  h.sourceListModeBlock = [this] { wc_->toggleSourceList(); };
  h.archiveViewType = [this] { return vc_->viewType(); };
  h.updateArchiveViewTypeState = [this](int t) { vc_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(t); };
  h.addFilesFromFilePane = [this](const QStringList& paths, int way) { vc_->addFilesFromFilePane(paths, way); };
  h.sheetWindow = [this] { return static_cast<QWidget*>(this); };
  return h;
}

QXZipArchiveWindow::QXZipArchiveWindow(QXZipArchive* archive, std::shared_ptr<WindowHost> collaborators,
                                       QWidget* parent)
    : QMainWindow(parent),
      archive_(archive),
      collaborators_(collaborators ? std::move(collaborators) : std::make_shared<WindowHost>()) {
  setObjectName("zipArchiveWindow");
  setWindowTitle(archive->displayName());
  setMinimumSize(900, 520);
  // A first window (no frame saved) opens at this size, within the screen's available area.
  const QScreen* screen = QGuiApplication::primaryScreen();
  resize(screen ? WindowPlacement::kFirstWindowSize.boundedTo(screen->availableGeometry().size())
                : WindowPlacement::kFirstWindowSize);
  vc_ = std::shared_ptr<QXZipArchiveViewController>(new QXZipArchiveViewController(archive, collaborators_),
                                                    [](QXZipArchiveViewController* vc) {
                                                      if (QCoreApplication::closingDown()) {
                                                        // The application's end lets its posted work go under
                                                        // the queue's lock, where posting never returns, and
                                                        // its widgets are gone: the process's end takes it.
                                                        static std::vector<QXZipArchiveViewController*> parked;
                                                        parked.push_back(vc);
                                                        return;
                                                      }
                                                      vc->deleteLater();
                                                    });
  wc_ = new ArchiveWindowController(vc_.get(), collaborators_.get(), this);
  archive->setDelegate(vc_);
  // Kept by the view controller, which may outlive the window by a turn of the loop.
  vc_->setCloseSaveController(std::make_unique<QXCloseSaveWindowController>());
  vc_->setOperationPrompts(std::make_unique<WindowOperationPrompts>());
  vc_->isFullScreen = [this] { return isFullScreen(); };
  vc_->leaveFullScreen = [this] { showNormal(); };
  panels_ = new ArchivePanelCommands(vc_.get(), this);
  encryptionSheet_ = new QXEncryptionPasswordWindowController(this);
  encryptionSheet_->setDelegate(vc_.get());
  vc_->beginEncryptionPasswordSheet = [this](QXZipArchive* a, const QStringList& files, const QString& base, int way) {
    encryptionSheet_->beginSheetModalForArchive(a, files, base, way);
  };
  vc_->beginArchiveEncryptionSheet = [this](QXZipArchive* a, const QString& password) {
    encryptionSheet_->beginSheetModalForArchive(a, password);
  };
  vc_->runAddComplete = [this](QXZipArchive* a) {
    QXAddCompleteController summary(a, this);
    summary.runModal();
  };
  vc_->emailSheets.beginPhotoSizeSheet = [this](int size, std::function<void(int, int)> done) {
    auto* sheet = new QXEmailImageResizeController(this);
    sheet->setImageQualitySelectionIndex(size);
    sheet->beginSheetModalForWindow(this, [done](QXEmailImageResizeController* s, int code) {
      const int chosen = s->imageQualitySelectionIndex();
      s->deleteLater();
      if (done) done(code, chosen);
    });
  };
  buildAreas();
  const QPointer<QXFileExpandedViewController> pane(filesPane_);
  WindowHost::FilesPaneCalls& calls = collaborators_->filesPaneCalls;
  calls.clearSelection = [pane] { if (pane) pane->clearSelection(); };
  calls.updateViewSelectionControl = [pane] { if (pane) pane->updateViewSelectionControl(); };
  calls.setShowExpandedBar = [pane](bool show) { if (pane) pane->setShowExpandedBar(show); };
  calls.showSelectedBackground = [pane](bool on) { if (pane) pane->expandedBarController()->showSelectedBackground(on); };
  calls.changeState = [pane](bool expanded) { if (pane) pane->expandedBarController()->setMaxMode(!expanded); };
  calls.isCloud = [pane] { return pane && pane->isCloudFile(); };
  calls.extractToCloudFolder = [pane, vc = QPointer<QXZipArchiveViewController>(vc_.get()),
                                c = std::weak_ptr<WindowHost>(collaborators_)](const EntryList& entries) {
    const auto services = c.lock();
    if (!pane || !vc || !services || pane->checkIsCloudLogOut()) return;
    const std::optional<PickerItemRef> folder = services->cloudItemOfNode(pane->getFilePaneCloudViewModeDragDestination());
    if (folder && !entries.isEmpty()) vc->extractFilesToCloudFolder(entries, *folder);
  };
  // The folder the unzip went to: the pane's destination (a file shown as active node: its folder).
  calls.refreshDestination = [pane] {
    if (!pane || pane->isCloudFile()) return;
    NodePtr folder = pane->getFilePaneCloudViewModeDragDestination();
    if (folder && folder->isLeaf() && folder->parentNode()) folder = folder->parentNode();
    if (folder) folder->setChildren(std::nullopt);
  };
  calls.selectAfterUnzip = [pane](const EntryList& entries) {
    if (!pane || pane->isCloudFile()) return;
    QStringList names;
    for (const EntryPtr& e : entries) names << e->filename();
    pane->selectFilesAfterUnzipToFilePane(names);
  };
  calls.selectedCloudPath = [pane] {
    const NodeList selected = pane && pane->isCloudFile() ? pane->selectedObjects() : NodeList{};
    return selected.size() == 1 ? selected.first()->path() : QString();
  };
  calls.openSelection = [pane] { if (pane) pane->openSelectionInExpanded(); };
  calls.addSelection = [pane] { if (pane) pane->addToZipFromLocal(); };
  collaborators_->filesPaneDestinationProvider = [pane = QPointer<QXFileExpandedViewController>(filesPane_)] {
    if (!pane || pane->isCloudFile()) return QString();
    return pane->getFilePaneDragDestiantionUrl();
  };
  collaborators_->filesPaneShownProvider = [pane = QPointer<QXFileExpandedViewController>(filesPane_)] {
    return pane && pane->viewDidShow();
  };
  collaborators_->filesPaneRefreshHandler = [pane = QPointer<QXFileExpandedViewController>(filesPane_)](const QStringList& paths) {
    if (pane) pane->refreshAfterMoveToZip(paths);
  };
  buildContentViews();
  entryCommands_ = new ArchiveEntryCommands(vc_.get(), this, qobject_cast<QXBrowser*>(treeView_));
  openCommands_ = new ArchiveOpenCommands(vc_.get(), this, panels_, collaborators_.get());
  buildMenusAndToolbar();
  buildEntryMenu();
  vc_->setUp();
  wc_->awake();
  connect(wc_, &ArchiveWindowController::layoutChanged, this, &QXZipArchiveWindow::layoutAreas);
  connect(wc_, &ArchiveWindowController::sidebarClearRecentFiles, sourceList_, &QXSourceListViewController::clearRecentFiles);
  sourceList_->viewDidLoad();
  connect(vc_.get(), &QXZipArchiveViewController::viewTypeChanged, this, &QXZipArchiveWindow::showViewType);
  connect(vc_->zipArchiveFlatArrayController(), &EntryObjectController::arranged, this, [this] {
    // In the next turn of the loop: the sort that ended the arrangement has held it long enough.
    QTimer::singleShot(0, this, [this] {
      if (vc_->viewType() != 4 || vc_->isArrangingFlatList() || content_->currentWidget() == flatListView_) return;
      const bool focused = content_->currentWidget() && content_->currentWidget()->hasFocus();
      showViewType(4);
      if (focused) flatListView_->setFocus();
    });
  });
  connect(vc_.get(), &QXZipArchiveViewController::menuStateChanged, this, &QXZipArchiveWindow::validateMenus);
  connect(vc_.get(), &QXZipArchiveViewController::firstResponderRequested, this, [this](int type) {
    if (QAbstractItemView* v = contentView(type)) v->setFocus();
  });
  connect(vc_.get(), &QXZipArchiveViewController::menuStateChanged, this, &QXZipArchiveWindow::updateActionPane);
  // The title names the file the window shows, also after a rename or another archive loaded into it.
  connect(vc_.get(), &QXZipArchiveViewController::archiveFileChanged, this, [this] {
    if (archive_) setWindowTitle(archive_->displayName());
  });
  connect(vc_.get(), &QXZipArchiveViewController::loadFailureChanged, this, [this] {
    emptyPlaceholder_->setText(vc_->emptyPaneText());
    layoutAreas();
  });
  // Tree changes come in many batches during a load: the content is drawn again at most every 100 ms
  // while they arrive, and laid out once after them.
  EntryTreeNotifier* n = archive->rootFolder()->treeNotifier();
  auto relayoutSoon = [this] {
    if (relayoutPending_) return;
    relayoutPending_ = true;
    content_->setUpdatesEnabled(false);
    QTimer::singleShot(100, this, [this] {
      relayoutPending_ = false;
      content_->setUpdatesEnabled(true);
      layoutAreas();
    });
  };
  for (auto sig : {&EntryTreeNotifier::childrenInserted, &EntryTreeNotifier::childrenRemoved})
    connect(n, sig, this, relayoutSoon);
  connect(n, &EntryTreeNotifier::treeReset, this, relayoutSoon);
  showViewType(vc_->viewType());
  buildSearch();
  updateLook();
  layoutAreas();
}

void QXZipArchiveWindow::buildSearch() {
  search_ = new ArchiveSearch(vc_.get(), this);
  auto* toolbar = findChild<QToolBar*>("toolbar");
  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  toolbar->addWidget(spacer);
  searchField_ = new SearchField(search_, toolbar);
  toolbar->addWidget(searchField_);
  // Every item stays reachable however narrow the window or wide the desktop's fonts: text under the
  // icons while it fits, the icons alone, then the toolbar's extension menu.
  ToolbarFit::follow(toolbar);
  auto* find = new QShortcut(QKeySequence::Find, this);
  connect(find, &QShortcut::activated, this, [this] {
    searchField_->setFocus(Qt::ShortcutFocusReason);
    searchField_->selectAll();
  });
  // While a search is on, its results show in the flat table.
  connect(search_, &ArchiveSearch::resultsShown, this, [this](bool shown) {
    if (shown)
      content_->setCurrentWidget(flatListView_);
    else
      showViewType(vc_->viewType());
  });
  connect(vc_.get(), &QXZipArchiveViewController::viewTypeChanged, this, [this](int type) {
    if (type == 4 && vc_->searchText.isEmpty()) search_->createSearchPredicate(0);
  });
}

QXZipArchiveWindow::~QXZipArchiveWindow() {
  // The view controller may outlive the window (the document holds it): work it posts finds no
  // window behind these any more.
  vc_->isFullScreen = nullptr;
  vc_->leaveFullScreen = nullptr;
  vc_->beginEncryptionPasswordSheet = nullptr;
  vc_->beginArchiveEncryptionSheet = nullptr;
  vc_->runAddComplete = nullptr;
  vc_->emailSheets = {};
  // The views go before the models they show.
  delete areas_;
  areas_ = nullptr;
}

void QXZipArchiveWindow::buildAreas() {
  areas_ = new QWidget(this);
  areas_->setObjectName("windowView");
  setCentralWidget(areas_);

  // The sidebar: its outline over its controller, and the maximise button the window sets. The files
  // pane comes first: the sidebar drives it.
  sidebar_ = new QXSourceListView(areas_);
  sidebar_->setAccessibleName(tr("Sidebar"));
  auto* side = new QVBoxLayout(sidebar_);
  side->setContentsMargins(0, 4, 0, 0);
  side->setSpacing(0);
  auto* sideTop = new QHBoxLayout();
  sideTop->setContentsMargins(0, 0, 4, 0);
  sideTop->addStretch(1);
  maximize_ = new QToolButton(sidebar_);
  maximize_->setObjectName("maximizeButton");
  maximize_->setAutoRaise(true);
  maximize_->setAccessibleName(tr("Maximize"));
  sideTop->addWidget(maximize_);
  side->addLayout(sideTop);

  // The files pane: its bar row sits in the window's bar beside the maximise and sidebar buttons.
  files_ = paneFrame(areas_, "expandedDataView");
  files_->setAccessibleName(tr("Files Pane"));
  auto* filesCol = new QVBoxLayout(files_);
  filesCol->setContentsMargins(0, 0, 0, 0);
  filesCol->setSpacing(0);
  filesPane_ = new QXFileExpandedViewController(filesPaneHost(), this);
  sourceList_ = new QXSourceListViewController(sidebarHost(), filesPane_, this);
  outline_ = new QXSourceListOutlineView(sourceList_, sidebar_);
  outline_->setAccessibleName(tr("Sidebar items"));
  side->addWidget(outline_, 1);
  connect(maximize_, &QToolButton::clicked, this, [this] { sourceList_->toggleMaxMode(); });
  filesView_ = new FilesPaneView(filesPane_, files_);
  filesView_->barView()->setMaxButtonAllowed(false);
  expandedBar_ = new QXExpandedBlackLineView(files_);
  expandedBar_->setObjectName("expandedBar");
  expandedBar_->setFixedHeight(ZipBarView::kHeight);
  auto* ebRow = new QHBoxLayout(expandedBar_);
  ebRow->setContentsMargins(0, 0, 4, 0);
  ebRow->addWidget(filesView_->topBar(), 1);
  toMax_ = new QToolButton(expandedBar_);
  toMax_->setObjectName("goToMaxButton");
  toMax_->setAccessibleName(tr("Maximize Files Pane"));
  connect(toMax_, &QToolButton::clicked, this, [this] { wc_->toggleMaxmizeFilePane(); });
  ebRow->addWidget(toMax_);
  auto* back = new QToolButton(expandedBar_);
  back->setObjectName("toSidebarButton");
  back->setText(tr("Sidebar"));
  connect(back, &QToolButton::clicked, this, [this] { wc_->toggleSourceList(); });
  ebRow->addWidget(back);
  filesCol->addWidget(expandedBar_);
  filesCol->addWidget(filesView_, 1);
  fileSelectionBar_ = filesView_->selectionBarView();
  filesCol->addWidget(fileSelectionBar_);

  // The archive pane: zip bar, content, unzip-selection bar (placed by layoutAreas).
  zipPane_ = paneFrame(areas_, "zipPaneView");
  zipPane_->setAccessibleName(tr("Archive"));
  zipBar_ = new ZipBarView(vc_.get(), zipPane_);
  content_ = new QStackedWidget(zipPane_);
  content_->setObjectName("contentViews");
  // An empty archive shows its colour well (taking file drops) under a line of help.
  colorWell_ = new QXZipColorWell(zipPane_);
  const auto dropHandling = [this](QXZipColorWell::Step step, const QMimeData* data, Qt::DropActions allowed) {
    const Qt::DropAction action = vc_->draggingEntered(data, allowed);
    if (step != QXZipColorWell::Step::Perform || action == Qt::IgnoreAction) return action;
    return vc_->performDragOperation(data) ? action : Qt::IgnoreAction;
  };
  colorWell_->setHandler(dropHandling);
  // The zip bar's backgrounds hand file drops to the same handling.
  zipBar_->statusBackground()->setHandler(dropHandling);
  zipBar_->progressBackground()->setHandler(dropHandling);
  emptyPlaceholder_ = new QLabel(zipPane_);
  emptyPlaceholder_->setObjectName("emptyFilePlaceHolder");
  emptyPlaceholder_->setAlignment(Qt::AlignCenter);
  emptyPlaceholder_->setWordWrap(true);
  emptyPlaceholder_->setText(vc_->emptyPaneText());
  emptyPlaceholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  unzipBar_ = new UnzipSelectionBarView(vc_->unzipSelectionBarController(), zipPane_);
  // A destination unzips the selection there (the panel chooses one where there is none); the further
  // actions are the File menu's, validated first as its opening would.
  vc_->unzipSelectionBarController()->setDestinationBlock([this](UnzipSelectionBarController::Place place) {
    const QString folder = vc_->unzipSelectionBarFolder(place);
    if (folder.isEmpty())
      panels_->presentPanelToExtractFiles(QXZipArchiveViewController::extractSourceForMenu(true, QString(), QString(), false));
    else
      vc_->unzipSelectionToFolder(folder);
  });
  vc_->unzipSelectionBarController()->setMoreActionBlock([this](const QString& title) {
    if (title == "Unzip To Files Pane") return vc_->unzipFile();
    static const QHash<QString, QString> fileMenuItem{{"Unzip To...", "presentPanelToExtractFiles"},
                                                      {"Open", "openSelection"},
                                                      {"Quick Look", "togglePreviewPanelShown"},
                                                      {"Get Info", "showGetInfoWindow"},
                                                      {"Rename...", "Rename Selected File..."},
                                                      {"Move To...", "Move Selected File(s) To..."},
                                                      {"Delete...", "Delete Selected File(s)..."}};
    validateMenus();
    for (QAction* a : fileMenu_->actions())
      if (a->objectName() == fileMenuItem.value(title)) return a->trigger();
  });

  // The action pane.
  actionPane_ = paneFrame(areas_, "actionPaneView");
  actionPane_->setAccessibleName(tr("Actions"));
  auto* actions = new QVBoxLayout(actionPane_);
  actions->setContentsMargins(0, 0, 0, 0);
  actionPaneController_ = new QXActionPaneViewController(vc_.get(), actionPane_);
  if (QMenu* save = actionPaneController_->saveMenu()) connect(save, &QMenu::aboutToShow, this, &QXZipArchiveWindow::applyValidation);
  actions->addWidget(actionPaneController_);

  divider_ = new DividerView(areas_);
  divider_->pressed = [this] {
    wc_->updateDividerBaseX(zipPane_->width(), files_->isVisible() ? files_->width() : 0);
  };
  divider_->dragged = [this](double x) { wc_->resizeFilePaneAndZipPaneWithDividerX(x - areas_->x()); };
}

void QXZipArchiveWindow::buildContentViews() {
  viewActions_ = ViewActions::make(vc_.get());
  ViewActions* actions = viewActions_.get();
  auto prepare = [&](QAbstractItemView* v, const char* name, EntryObjectController* c) {
    v->setObjectName(name);
    v->setAccessibleName(tr("Archive contents"));
    v->setModel(c->arrangedModel());
    v->setSelectionModel(c->selectionModel());
    v->setFrameShape(QFrame::NoFrame);
  };
  auto prepareTree = [&](QTreeView* t) {
    t->header()->setSectionsClickable(true);
    t->header()->setStretchLastSection(false);
    t->header()->resizeSection(0, 260);
    // Date Modified and Kind widen to their contents whenever the top rows change (a wider width the
    // user chose stays): in the list in view, once a load's rows are all there, measuring at most 250
    // rows.
    t->header()->setResizeContentsPrecision(250);
    auto* fit = new QTimer(t);
    fit->setObjectName("columnFit");
    fit->setSingleShot(true);
    connect(fit, &QTimer::timeout, t, [this, t] {
      if (!t->isVisible()) return;
      for (EntryObjectController* c : {vc_->zipArchiveTreeController(), vc_->zipArchiveArrayController(),
                                       vc_->zipArchiveFlatArrayController()})
        if (c->sourceModel()->holdsAppends()) return;
      for (EntryColumn column : {EntryColumn::DateModified, EntryColumn::Kind}) {
        const int c = int(column), was = t->columnWidth(c);
        t->resizeColumnToContents(c);
        if (t->columnWidth(c) < was) t->setColumnWidth(c, was);
      }
    });
    const auto refit = [fit](const QModelIndex& parent = {}) {
      if (!parent.isValid()) fit->start(0);
    };
    connect(t->model(), &QAbstractItemModel::rowsInserted, fit, refit);
    connect(t->model(), &QAbstractItemModel::modelReset, fit, [refit] { refit(); });
    connect(t->model(), &QAbstractItemModel::layoutChanged, fit, [refit] { refit(); });
    refit();
    // The header shows the order in force from the start, whichever header or menu item chose it; a key
    // no column shows (encryption) shows none.
    EntrySortDescriptor* sort = vc_->listSortDescriptors();
    const auto showSort = [t, sort] {
      int column = -1;
      for (int c = 0; sort->isSet() && c < int(EntryColumn::Count) && column < 0; ++c)
        if (entryKeyNameForMenuItemTag(sortTagForColumn(c)) == sort->key()) column = c;
      t->header()->setSortIndicatorShown(column >= 0);
      if (column >= 0) t->header()->setSortIndicator(column, sort->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    };
    connect(sort, &EntrySortDescriptor::changed, t, showSort);
    showSort();
    connect(t->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { vc_->sortListViewByMenuItemTag(sortTagForColumn(section)); });
  };
  iconView_ = new QXIconView(vc_.get(), actions, content_);
  prepare(iconView_, "iconView", vc_->zipArchiveArrayController());
  content_->addWidget(iconView_);

  listView_ = new EntryListView(EntryListView::Kind::Outline, vc_.get(), actions, content_);
  prepare(listView_, "listView", vc_->zipArchiveTreeController());
  prepareTree(listView_);
  connect(listView_, &QTreeView::expanded, this, [this] { vc_->updateUnzipSelectionBar(); });
  connect(listView_, &QTreeView::collapsed, this, [this] { vc_->updateUnzipSelectionBar(); });
  content_->addWidget(listView_);

  treeView_ = new QXBrowser(vc_.get(), actions, content_);
  prepare(treeView_, "treeView", vc_->zipArchiveTreeController());
  content_->addWidget(treeView_);

  // Cover flow: the covers over their list, split vertically.
  auto* flow = new QSplitter(Qt::Vertical, content_);
  flow->setObjectName("flowPage");
  flowView_ = new QXImageFlowView(vc_.get(), actions, flow);
  flowListView_ = new EntryListView(EntryListView::Kind::Table, vc_.get(), actions, flow);
  prepare(flowListView_, "flowListView", vc_->zipArchiveArrayController());
  prepareTree(flowListView_);
  static_cast<EntryListView*>(flowListView_)->setStepsArraySelection(true);
  flow->addWidget(flowView_);
  flow->addWidget(flowListView_);
  flow->setStretchFactor(0, 3);
  flow->setStretchFactor(1, 2);
  content_->addWidget(flow);

  flatListView_ = new EntryListView(EntryListView::Kind::Table, vc_.get(), actions, content_);
  prepare(flatListView_, "flatListView", vc_->zipArchiveFlatArrayController());
  prepareTree(flatListView_);
  content_->addWidget(flatListView_);
  // Delete in the archive pane runs its Delete item, as validation leaves it; keys pressed in the files
  // pane or a text field stay theirs (F2 is the views' own in-place rename).
  const auto paneKey = [this](QKeySequence key, const char* item) {
    auto* a = new QAction(content_);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(a, &QAction::triggered, this, [this, item] {
      validateMenus();
      QAction* command = fileMenu_ ? fileMenu_->findChild<QAction*>(item) : nullptr;
      if (command && command->isEnabled() && command->isVisible()) command->trigger();
    });
    content_->addAction(a);
  };
  paneKey(QKeySequence::Delete, "Delete Selected File(s)...");
  // A list measures only rows it has laid out: one coming into view fits its columns again.
  connect(content_, &QStackedWidget::currentChanged, this, [this] {
    for (QTimer* fit : content_->currentWidget()->findChildren<QTimer*>("columnFit")) fit->start(0);
  });
}

QAbstractItemView* QXZipArchiveWindow::contentView(int viewType) const {
  switch (viewType) {
    case 0: return iconView_;
    case 1: return listView_;
    case 2: return treeView_;
    case 3: return flowListView_;
    case 4: return flatListView_;
    default: return nullptr;
  }
}

void QXZipArchiveWindow::buildMenusAndToolbar() {
  auto* toolbar = addToolBar(tr("Toolbar"));
  toolbar->setObjectName("toolbar");
  toolbar->setMovable(false);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Back and forward: one segmented control, its cell naming the action of the clicked segment.
  auto* backForward = new QWidget(toolbar);
  backForward->setObjectName("backForwardControl");
  auto* bfRow = new QHBoxLayout(backForward);
  bfRow->setContentsMargins(0, 0, 0, 0);
  bfRow->setSpacing(0);
  auto* bfGroup = new QButtonGroup(this);
  bfGroup->setExclusive(false);
  backForwardCell_.setSegments({0, 1});
  const std::pair<const char*, const char*> bf[] = {{"go-previous", "Back"}, {"go-next", "Forward"}};
  for (int i = 0; i < 2; ++i) {
    auto* b = new QToolButton(backForward);
    b->setObjectName(i == 0 ? "goBack" : "goForward");
    b->setIcon(ThemeIcons::icon(bf[i].first));
    b->setText(tr(bf[i].second));
    b->setToolTip(tr(bf[i].second));
    b->setAccessibleName(tr(bf[i].second));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(toolbar, &QToolBar::toolButtonStyleChanged, b, &QToolButton::setToolButtonStyle);
    bfGroup->addButton(b, i);
    bfRow->addWidget(b);
  }
  connect(bfGroup, &QButtonGroup::idClicked, this, [this](int segment) {
    backForwardCell_.setSelectedSegment(segment);
    performCellAction(backForwardCell_.action());
  });
  QAction* backItem = toolbar->addWidget(backForward);
  backItem->setText(tr("Back/Forward"));
  backItem->setProperty("toolbarItemIdentifier", "kToolBarBackItem");
  toolbar->addSeparator();
  // The view-type control: one segment a type.
  auto* segments = new QWidget(toolbar);
  segments->setObjectName("viewSelectionControl");
  auto* segRow = new QHBoxLayout(segments);
  segRow->setContentsMargins(0, 0, 0, 0);
  segRow->setSpacing(0);
  viewSelection_ = new QButtonGroup(this);
  viewSelection_->setExclusive(false);
  const char* const names[5] = {"Icons", "List", "Columns", "Cover Flow", "Flat"};
  for (int t = 0; t < 5; ++t) {
    auto* b = new ViewSegmentButton(segments);
    b->setObjectName(QString("viewSegment%1").arg(t));
    b->setCheckable(true);
    b->setIcon(ThemeIcons::icon(kViewIcons[t]));
    b->setText(tr(names[t]));
    b->setToolTip(tr(names[t]));
    b->setAccessibleName(tr(names[t]));
    viewSelection_->addButton(b, t);
    segRow->addWidget(b);
  }
  // A group of checkable buttons keeps Tab on its checked one when it takes the focus: every segment
  // is a Tab stop here.
  const auto everySegmentTabs = [this] {
    for (QAbstractButton* b : viewSelection_->buttons()) b->setFocusPolicy(Qt::TabFocus);
  };
  everySegmentTabs();
  connect(qApp, &QApplication::focusChanged, this, [this, everySegmentTabs](QWidget*, QWidget* now) {
    auto* button = qobject_cast<QAbstractButton*>(now);
    if (button && viewSelection_->buttons().contains(button)) everySegmentTabs();
  });
  viewTypeCell_.setSegments({0, 1, 2, 3, 4});
  // A segment acts on its change of state however it comes (a click, a key, an assistive tool's toggle,
  // which sends no click), turned off too, as its click did; the window shows segments quietly.
  connect(viewSelection_, &QButtonGroup::idToggled, this, [this](int t) {
    showViewSegment(t);
    viewTypeCell_.setSelectedSegment(t);
    performCellAction(viewTypeCell_.action());
  });
  QAction* viewItem = toolbar->addWidget(segments);
  viewItem->setText(tr("View"));
  viewItem->setProperty("toolbarItemIdentifier", "kToolBarViewTypeItem");
  toolbar->addSeparator();
  // Unzip goes to the files pane's folder; with no files pane showing there is no folder in view, so the
  // unzip panel asks for one rather than the click doing nothing.
  QAction* unzip = toolbar->addAction(ThemeIcons::icon("archive-extract"), tr("Unzip"), this, [this] {
    if (collaborators_->filesPaneViewDidShow()) vc_->unzipFile();
    else panels_->presentPanelToExtractFiles(QXZipArchiveViewController::extractSourceForMenu(true, QString(), QString(), false));
  });
  unzip->setObjectName("unzipItem");
  unzip->setProperty("toolbarItemIdentifier", "kToolBarUnzipItem");
  unzip->setProperty(kActionProperty, QStringLiteral("presentPanelToExtractFiles:"));
  unzip->setProperty(kToolbarItemProperty, true);
  const auto placeCommand = [this](const QString& action, const QString& title) {
    // The toolbar's menus have no title of their own: their unzips count as the archive pane's.
    const QString source = QXZipArchiveViewController::extractSourceForMenu(true, QString(), QString(), false);
    if (action == "presentPanelToAddFiles:") panels_->presentPanelToAddFiles();
    else if (action == "presentPanelToAddFilesFromICloudDrive:") panels_->presentPanelToAddFilesFromICloudDrive();
    else if (action == "presentPanelToExtractFiles:") panels_->presentPanelToExtractFiles(source);
    else if (action == "presentPanelToExtractFilesToICloudDrive:") panels_->presentPanelToExtractFilesToICloudDrive(source);
    else if (action == "composeMailAndOrderFront:") vc_->composeMailAndOrderFront(QXZipArchiveViewController::ShareSender::ToolbarGroup);
    // The toolbar's cloud unzips pick their account themselves: of several, from a menu of them.
    else if (action.startsWith("extractFilesTo") && popUpCloudAccounts(action)) {}
    else if (action.startsWith("extractFilesTo") && vc_->performCloudCommand(action.chopped(1) + "FromToolbarItem:", QString(), false, {}, {})) {}
    else if (ArchiveCloudDownloads::performAddFromCloudCommand(vc_.get(), action)) {}
    else collaborators_->toolbarMenuCommand(action, title);
  };
  // The items of the place menus are validated as their menu items are, each time one opens.
  const auto validateOnOpen = [this](QXMatrixToolbarItem* item) {
    if (!item || !item->menu()) return;
    QMenu* menu = item->menu();
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      for (QAction* a : menu->actions())
        if (const QString action = a->data().toString(); !action.isEmpty()) a->setEnabled(vc_->validateCommand(action, true));
    });
  };
  validateOnOpen(addMatrixToolbarItem(toolbar, "Unzip to", placeCommand));
  QAction* add = toolbar->addAction(ThemeIcons::icon("archive-insert"), tr("Add"), this, [this] { panels_->presentPanelToAddFiles(); });
  add->setObjectName("addItem");
  add->setProperty("toolbarItemIdentifier", "kToolBarAddItem");
  add->setProperty(kActionProperty, QStringLiteral("presentPanelToAddFiles:"));
  add->setProperty(kToolbarItemProperty, true);
  validateOnOpen(addMatrixToolbarItem(toolbar, "Add from", placeCommand));
  // Their cloud commands follow the accounts signed in since the last validation.
  for (QXMatrixToolbarItem* item : toolbar->findChildren<QXMatrixToolbarItem*>())
    if (item->menu()) connect(item->menu(), &QMenu::aboutToShow, this, &QXZipArchiveWindow::applyValidation);
  QAction* test = toolbar->addAction(ThemeIcons::icon("emblem-default"), tr("Test"), this, [this] { vc_->presentPanelToShowDiagnostic(); });
  test->setObjectName("diagnosticButton");
  test->setProperty(kActionProperty, QStringLiteral("presentPanelToShowDiagnostic:"));
  validateOnOpen(addMatrixToolbarItem(toolbar, "Email", placeCommand));
  openCommands_->addToolbarItem(toolbar);
  QAction* share = toolbar->addAction(ThemeIcons::icon("emblem-shared"), tr("Share"), this,
                                      [this] { collaborators_->toolbarMenuCommand("chooseFromSharingServicePicker:", tr("Share")); });
  share->setObjectName("systemShareToolBarItem");
  share->setProperty("toolbarItemIdentifier", "kToolBarShareItem");
  toolbar_ = toolbar;
  ToolbarCustomizationDialog::applySaved(toolbar);

  viewMenu_ = menuBar()->addMenu(tr("View"));
  viewMenu_->setObjectName("viewMenu");
  for (int t = 0; t < 5; ++t) {
    QAction* a = viewMenu_->addAction(ThemeIcons::icon(kViewIcons[t]), tr(kViewTitles[t]), this, [this, t] { vc_->switchViewType(t); });
    a->setCheckable(true);
    a->setData(t);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + t)));
  }
  viewMenu_->addSeparator();
  auto command = [this](const char* name, WindowCommand c, std::function<void()> run) {
    QAction* a = viewMenu_->addAction(QString(), this, std::move(run));
    a->setObjectName(name);
    a->setData(int(c) + 100);
    return a;
  };
  command("toggleZipBarShown", WindowCommand::ToggleZipBar, [this] { wc_->toggleZipBarShown(); });
  command("toggleActionPaneShown", WindowCommand::ToggleActionPane, [this] { wc_->toggleActionPaneShown(); });
  command("toggleFilePaneShow", WindowCommand::ToggleFilePane, [this] { wc_->toggleFilePaneShow(); });
  command("toggleMaxmizeFilePane", WindowCommand::ToggleMaximizeFilePane, [this] { wc_->toggleMaxmizeFilePane(); });
  QAction* toolbarShown = viewMenu_->addAction(tr("Hide Toolbar"), this, [this] { toggleToolbarShown(); });
  toolbarShown->setObjectName("toggleToolbarShown");
  viewMenu_->addAction(tr("Customize Toolbar..."), this, [this] { toolbarCustomizationPaletteShown(); })
      ->setObjectName("runToolbarCustomizationPalette");
  viewMenu_->addSeparator();
  QAction* mBack = command("menuGoBack", WindowCommand::GoBack, [this] { vc_->goBack(); });
  mBack->setText(tr("Back"));
  mBack->setIcon(ThemeIcons::icon("go-previous"));
  mBack->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
  QAction* mForward = command("menuGoForward", WindowCommand::GoForward, [this] { vc_->goForward(); });
  mForward->setText(tr("Forward"));
  mForward->setIcon(ThemeIcons::icon("go-next"));
  mForward->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
  QAction* up = viewMenu_->addAction(tr("Enclosing Folder"), this, [this] { vc_->gotoParentFolder(); });
  up->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  up->setObjectName("gotoParentFolder");
  up->setIcon(ThemeIcons::icon("go-up"));
  up->setProperty(kActionProperty, QStringLiteral("gotoParentFolder:"));
  QMenu* arrange = viewMenu_->addMenu(tr("Arrange By"));
  arrange->setObjectName("arrangeMenu");
  const std::pair<const char*, int> sorts[] = {{"Name", 1}, {"Date Modified", 2}, {"Size", 4}, {"Kind", 5},
                                               {"Compressed Size", 7}, {"Encryption", 0}};
  for (const auto& [title, tag] : sorts) {
    QAction* a = arrange->addAction(tr(title), this, [this, tag = tag] { vc_->arrangeFileEntries(tag); });
    a->setData(tag);
    a->setCheckable(true);
    a->setProperty(kActionProperty, QStringLiteral("arrangeFileEntries:"));
  }
  connect(viewMenu_, &QMenu::aboutToShow, this, &QXZipArchiveWindow::validateMenus);
  // Ctrl+Down opens the selection; beside the column view it enters no folder.
  auto* open = new QAction(tr("Open"), this);
  open->setObjectName("performCommandDownKey");
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  connect(open, &QAction::triggered, this, [this] { vc_->performCommandDownKey(vc_->viewType() != 2); });
  addAction(open);

  fileMenu_ = menuBar()->addMenu(tr("File"));
  fileMenu_->setObjectName("fileMenu");
  struct EntryCommand {
    const char* title;
    const char* action;
    std::function<void()> run;
  };
  const EntryCommand entryCommands[] = {
      {"Rename Zip...", "presentPanelToRenameZipArchive:", [this] { vc_->presentPanelToRenameZipArchive(); }},
      {"Delete Zip...", "presentPanelToDeleteZipArchive:", [this] { vc_->presentPanelToDeleteZipArchive(); }},
      {"Rename Selected File...", "presentPanelToRenameFiles:", [this] { vc_->presentPanelToRenameFiles(); }},
      {"Move Selected File(s) To...", "presentPanelToMoveFiles:", [this] { vc_->presentPanelToMoveFiles(); }},
      {"Delete Selected File(s)...", "presentPanelToDeleteFiles:", [this] { vc_->presentPanelToDeleteFiles(); }},
      {"New Folder...", "presentAddFolderSheet:", [this] { vc_->presentAddFolderSheet(); }},
      {"Test", "presentPanelToShowDiagnostic:", [this] { vc_->presentPanelToShowDiagnostic(); }},
      {"Detailed Test", "presentPanelToShowDetailedDiagnostic:", [this] { vc_->presentPanelToShowDetailedDiagnostic(); }}};
  for (const EntryCommand& c : entryCommands) {
    QAction* a = fileMenu_->addAction(tr(c.title), this, c.run);
    a->setObjectName(c.title);
    a->setProperty(kActionProperty, QString::fromLatin1(c.action));
  }
  fileMenu_->addSeparator();
  openCommands_->addMenuItems(fileMenu_, kActionProperty);
  fileMenu_->addSeparator();
  QAction* addFiles = fileMenu_->addAction(tr("Add Files..."), this, [this] { panels_->presentPanelToAddFiles(); });
  addFiles->setObjectName("presentPanelToAddFiles");
  addFiles->setProperty(kActionProperty, QStringLiteral("presentPanelToAddFiles:"));
  // Shown, and titled with the count, only while the clipboard holds files.
  QAction* paste = fileMenu_->addAction(tr("Paste Item"), this, [this] { vc_->pasteItem(ClipboardFiles::clipboardPaths()); });
  paste->setObjectName("pasteItem");
  paste->setProperty(kActionProperty, QStringLiteral("pasteItem:"));
  QAction* unzipTo = fileMenu_->addAction(tr("Unzip To..."), this, [this] {
    panels_->presentPanelToExtractFiles(QXZipArchiveViewController::extractSourceForMenu(true, MnemonicTitles::plain(fileMenu_->title()), {}, false));
  });
  unzipTo->setObjectName("presentPanelToExtractFiles");
  unzipTo->setProperty(kActionProperty, QStringLiteral("presentPanelToExtractFiles:"));
  fileMenu_->addAction(tr("Save a Copy..."), this, [this] { vc_->presentPanelToSaveFiles(); })->setObjectName("presentPanelToSaveFiles");
  QAction* convert = fileMenu_->addAction(tr("Convert Selected File(s)..."), this, [this] { vc_->presentPanelToConvertFiles(); });
  convert->setObjectName("presentPanelToConvertFiles");
  convert->setProperty(kActionProperty, QStringLiteral("presentPanelToConvertFiles:"));
  QAction* mail = fileMenu_->addAction(tr("Email as Attachment..."), this, [this] {
    vc_->composeMailAndOrderFront(QXZipArchiveViewController::ShareSender::MenuItem);
  });
  mail->setObjectName("composeMailAndOrderFront");
  mail->setProperty(kActionProperty, QStringLiteral("composeMailAndOrderFront:"));
  QAction* convertMail = fileMenu_->addAction(tr("Convert and Email..."), this, [this] { vc_->presentPanelToConvertAndMailFiles(); });
  convertMail->setObjectName("presentPanelToConvertAndMailFiles");
  convertMail->setProperty(kActionProperty, QStringLiteral("presentPanelToConvertAndMailFiles:"));
  QAction* burn = fileMenu_->addAction(tr("Burn..."), this, [this] { vc_->presentBurnSheet(); });
  burn->setObjectName("presentBurnSheet");
  burn->setProperty(kActionProperty, QStringLiteral("presentBurnSheet:"));
  fileMenu_->addSeparator();
  fileMenu_->addAction(tr("Show Package Contents"), this, [this] { vc_->showPackageContents(); })
      ->setProperty(kActionProperty, QStringLiteral("showPackageContents:"));
  QAction* onePdf = fileMenu_->addAction(tr("Combine into One PDF"), this, [this] {
    if (filesPaneHasFocus()) filesPane_->convertToOnePdf();
    else vc_->convertToOnePdf();
  });
  onePdf->setObjectName("convertToOnePdf");
  onePdf->setProperty(kActionProperty, QStringLiteral("convertToOnePdf:"));
  fileMenu_->addSeparator();
  QAction* close = fileMenu_->addAction(ThemeIcons::icon("window-close"), tr("Close"), this, [this] { this->close(); });
  close->setShortcut(QKeySequence::Close);
  // The items that have a conventional icon show it (also in the entries' context menu).
  const std::pair<const char*, const char*> fileIcons[] = {
      {"Rename Selected File...", "edit-rename"},        {"Delete Selected File(s)...", "edit-delete"},
      {"New Folder...", "folder-new"},                   {"Test", "emblem-default"},
      {"openSelection", "document-open"},                {"togglePreviewPanelShown", "document-preview"},
      {"showGetInfoWindow", "document-properties"},      {"presentPanelToAddFiles", "archive-insert"},
      {"pasteItem", "edit-paste"},                       {"presentPanelToExtractFiles", "archive-extract"},
      {"presentPanelToSaveFiles", "document-save-as"},   {"composeMailAndOrderFront", "mail-send"},
      {"presentBurnSheet", "media-optical-burn"}};
  for (QAction* a : fileMenu_->actions())
    for (const auto& [name, icon] : fileIcons)
      if (a->objectName() == QLatin1String(name)) a->setIcon(ThemeIcons::icon(icon));
  connect(fileMenu_, &QMenu::aboutToShow, this, &QXZipArchiveWindow::validateMenus);
}

void QXZipArchiveWindow::buildEntryMenu() {
  entryMenu_ = new QMenu(this);
  entryMenu_->setObjectName("entryContextMenu");
  const QList<QList<const char*>> groups{{"openSelection", "openWithMenu", "togglePreviewPanelShown"},
                                         {"presentPanelToExtractFiles"},
                                         {"Rename Selected File...", "Delete Selected File(s)..."},
                                         {"showGetInfoWindow"}};
  for (const auto& group : groups) {
    if (!entryMenu_->isEmpty()) entryMenu_->addSeparator();
    for (const char* name : group)
      for (QAction* a : fileMenu_->actions())
        if (a->objectName() == name || (a->menu() && a->menu()->objectName() == name)) entryMenu_->addAction(a);
  }
  // Each view has chosen the entries under the pointer (its right-press rules) before it asks.
  for (int t = 0; t < 5; ++t)
    if (QAbstractItemView* v = contentView(t)) connect(v, &QWidget::customContextMenuRequested, this, [this] { showEntryMenu(); });
}

void QXZipArchiveWindow::showEntryMenu() {
  validateMenus();
  entryMenu_->popup(QCursor::pos());
}

void QXZipArchiveWindow::showViewSegment(int type) {
  // the group sends its own signals beside the buttons'
  const QSignalBlocker group(viewSelection_);
  for (QAbstractButton* b : viewSelection_->buttons()) {
    const QSignalBlocker block(b);
    b->setChecked(viewSelection_->id(b) == type);
  }
}

void QXZipArchiveWindow::performCellAction(const QString& action) {
  static const QHash<QString, int> views{{"viewIcons:", 0}, {"viewList:", 1}, {"viewTree:", 2}, {"viewFlow:", 3},
                                         {"viewFlat:", 4}};
  if (action == "goBack:") vc_->goBack();
  else if (action == "goForward:") vc_->goForward();
  else if (views.contains(action)) vc_->switchViewType(views.value(action));
}

void QXZipArchiveWindow::toggleToolbarShown() {
  toolbar_->setHidden(!toolbar_->isHidden());
  for (QAction* a : viewMenu_->actions())
    if (a->objectName() == "toggleToolbarShown") a->setText(toolbar_->isHidden() ? tr("Show Toolbar") : tr("Hide Toolbar"));
}

void QXZipArchiveWindow::toolbarCustomizationPaletteShown() {
  // One palette at a time: asked again while it runs, it comes to the front.
  if (toolbarPalette_) {
    toolbarPalette_->raise();
    toolbarPalette_->activateWindow();
    return;
  }
  toolbarPalette_ = new ToolbarCustomizationDialog(toolbar_, this);
  toolbarPalette_->setAttribute(Qt::WA_DeleteOnClose);
  toolbarPalette_->open();
}

void QXZipArchiveWindow::validateMenus() {
  if (!viewMenu_ || !wc_) return;
  const int shown = vc_->shownViewType();
  for (QAction* a : viewMenu_->actions()) {
    const QVariant d = a->data();
    if (!d.isValid()) continue;
    const int v = d.toInt();
    if (v >= 0 && v < 5) {
      a->setChecked(v == shown);
    } else if (v >= 100) {
      const auto c = WindowCommand(v - 100);
      a->setText(wc_->titleForCommand(c, a->text()));
      a->setEnabled(wc_->isCommandEnabled(c, true));
    }
  }
  showViewSegment(shown);
  const auto& file = vc_->fileMenu();
  const std::pair<const char*, bool> visible[] = {{"Rename Zip...", file.renameZip},
                                                  {"Delete Zip...", file.deleteZip},
                                                  {"Rename Selected File...", file.renameSelected},
                                                  {"Move Selected File(s) To...", file.moveSelected},
                                                  {"Delete Selected File(s)...", file.deleteSelected}};
  for (QAction* a : fileMenu_->actions())
    for (const auto& [name, on] : visible)
      if (a->objectName() == name) a->setVisible(on);
  applyValidation();
  if (QToolBar* t = findChild<QToolBar*>("toolbar")) {
    const auto& tb = vc_->toolbar();
    for (QAction* a : t->actions()) {
      if (a->objectName() == "goBack") a->setEnabled(vc_->canGoBack());
      if (a->objectName() == "goForward") a->setEnabled(vc_->canGoForward());
      if (a->objectName() == "diagnosticButton") a->setEnabled(tb.diagnostic && a->isEnabled());
      if (a->objectName() == "systemShareToolBarItem") a->setEnabled(tb.systemShare);
      if (auto* item = qobject_cast<QXMatrixToolbarItem*>(a)) item->validate(*vc_);
    }
  }
}

void QXZipArchiveWindow::applyValidation() {
  const MenuValidationState state =
      vc_->menuValidationState(int(ClipboardFiles::clipboardPaths().size()));
  QList<QAction*> actions;
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) actions << menu->actions();
  if (QToolBar* t = findChild<QToolBar*>("toolbar")) actions << t->actions();
  // The cloud commands of the toolbar's place menus and of the action pane's menus.
  for (QXMatrixToolbarItem* item : findChildren<QXMatrixToolbarItem*>())
    if (item->menu()) actions << item->menu()->actions();
  if (actionPane_)
    for (QMenu* menu : actionPane_->findChildren<QMenu*>()) actions << menu->actions();
  for (QAction* a : actions) {
    const QString action = a->property(kActionProperty).toString();
    if (action.isEmpty()) continue;
    if (a->property(kToolbarItemProperty).toBool()) {
      if (const auto enabled = MenuValidation::validateToolbarItem(action, state)) a->setEnabled(*enabled);
      continue;
    }
    if (action == QLatin1String("convertToOnePdf:") && filesPaneHasFocus()) {
      const auto pane = filesPane_->validateMenuItem(QStringLiteral("convertToOnePdf"));
      a->setEnabled(pane.enabled);
      a->setVisible(pane.visible);
      continue;
    }
    const MenuValidationAnswer answer =
        MenuValidation::validateMenuItem(action, a->data().toLongLong(), a->property("representedObject").isValid(), state);
    a->setEnabled(answer.enabled);
    if (answer.title) a->setText(*answer.title);
    if (answer.hidden) a->setVisible(!*answer.hidden);
    if (answer.checked) a->setChecked(*answer.checked);
    if (!answer.submenuService.isEmpty()) setUpAccountSubmenu(a, answer.submenuService, answer.submenuAction);
  }
}

void QXZipArchiveWindow::setUpAccountSubmenu(QAction* item, const QString& cloudName, const QString& subAction) {
  // The add, save and unzip commands; the link commands choose their account themselves.
  const bool add = subAction.startsWith("addFilesFrom");
  if (!add && !subAction.startsWith("saveFilesTo") && !subAction.startsWith("extractFilesTo")) return;
  using Registry = QXSingletonCloudServiceDictionary;
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  if (QMenu* old = item->menu()) {
    item->setMenu(nullptr);
    old->deleteLater();
  }
  // With one account or none the item itself runs the command, which takes that account or a new one.
  if (ids.size() < 2) return;
  auto* menu = qobject_cast<QMenu*>(item->parent());
  const QString parentTitle = menu ? MnemonicTitles::plain(menu->title()) : QString();
  QPointer<QXZipArchiveWindow> self(this);
  item->setMenu(CloudAccountMenuItem::accountsMenu(ids, item->text(), this, [self, add, subAction, title = MnemonicTitles::plain(item->text()), parentTitle](const QString& id) {
    if (!self || !self->vc_) return;
    if (add) ArchiveCloudDownloads::performAddFromCloudCommand(self->vc_.get(), subAction, id);
    else self->vc_->performCloudCommand(subAction, id, true, title, parentTitle);
  }));
}

bool QXZipArchiveWindow::filesPaneHasFocus() const {
  const QWidget* focus = focusWidget();
  return focus && filesView_ && filesView_->isVisible() && filesView_->isAncestorOf(focus);
}

void QXZipArchiveWindow::showViewType(int type) {
  // A long flat list comes into view once it is in order: laying out its rows unsorted and again
  // sorted would hold the main thread twice.
  if (type == 4 && vc_->isArrangingFlatList()) {
    validateMenus();
    return;
  }
  if (type >= 0 && type < 5) content_->setCurrentIndex(type);
  validateMenus();
}

void QXZipArchiveWindow::layoutAreas() {
  // A closed window lays nothing out: a relayout still pending may come while its archive is being
  // destroyed (its destructor waits for previews with the main thread's work running), before the
  // weak pointer lets go.
  if (!areas_ || !wc_ || !archive_ || closed_) return;
  const WindowModeModel& m = wc_->modeModel();
  const auto& vis = m.visibility();
  const auto& k = m.constants();
  const int w = areas_->width(), h = areas_->height();
  const auto g = m.geometry(w);
  auto place = [h](QWidget* widget, const WindowModeModel::Extent& e, bool visible) {
    widget->setGeometry(int(e.x), 0, std::max(0, int(e.width)), h);
    widget->setVisible(visible && e.width > 0 && e.right() > 0);
  };
  place(sidebar_, g.sidebar, vis.sidebarHost);
  // The sidebar going out of view installs its callbacks (and the touch bar) again; coming back, it
  // reloads its outline.
  if (sourceList_ && sidebar_->isVisible() != sidebarShown_) {
    sidebarShown_ = sidebar_->isVisible();
    if (sidebarShown_) outline_->reloadGroups();
    else sourceList_->viewWillDisappear();
  }
  place(files_, g.files, vis.filesArea && m.isInstalled(WindowRelation::FilesLeadingToSuperview));
  place(zipPane_, g.archive, vis.archivePane);
  place(actionPane_, g.action, vis.actionPaneHost);
  expandedBar_->setVisible(vis.expandedBarHost);
  // The pane shows the home folder until a place is chosen; it is read when the pane first shows.
  if (files_->isVisible() && !filesPane_->rootFolder())
    filesPane_->loadFileWithUrl(QUrl::fromLocalFile(QDir::homePath()));
  // The pane learns when it comes into view and goes: the unzip and the move-add's refresh follow it.
  if (files_->isVisible() != filesShown_) {
    filesShown_ = files_->isVisible();
    if (filesShown_) filesPane_->viewWillAppear();
    else filesPane_->viewWillDisappear();
  }
  fileSelectionBar_->setVisible(vis.fileSelectionStrip);
  divider_->setVisible(vis.divider);
  divider_->setGeometry(int(g.dividerX) - divider_->width() / 2, 0, divider_->width(), h);
  divider_->raise();
  updateMaximizeIcons();

  // Inside the archive pane: the zip bar slides above the top, the selection bar below the bottom.
  const int pw = zipPane_->width(), ph = zipPane_->height();
  const int barTop = int(k.zipBarTop);
  zipBar_->setGeometry(0, barTop, pw, ZipBarView::kHeight);
  zipBar_->setVisible(vis.zipBarHost);
  const int selTop = ph - UnzipSelectionBarView::kHeight - int(k.unzipSelectionBarBottom);
  unzipBar_->setGeometry(0, selTop, pw, UnzipSelectionBarView::kHeight);
  unzipBar_->setVisible(vis.unzipSelectionStrip);
  const int contentTop = barTop + ZipBarView::kHeight;
  const int contentBottom = vis.unzipSelectionStrip ? selTop : ph;
  content_->setGeometry(0, contentTop, pw, std::max(0, contentBottom - contentTop));
  emptyPlaceholder_->setGeometry(content_->geometry());
  emptyPlaceholder_->setVisible(archive_->rootFolder()->countOfChildren() == 0 && !archive_->isBusy());
  colorWell_->setGeometry(content_->geometry());
  // A failed load takes no drops: there is no archive to add to.
  colorWell_->setVisible(emptyPlaceholder_->isVisible() && vc_->loadFailure() == QXZipArchiveViewController::LoadFailure::None);
  colorWell_->raise();
  emptyPlaceholder_->raise();
  updateActionPane();
}

void QXZipArchiveWindow::updateActionPane() {
  if (actionPaneController_) actionPaneController_->sync();
}

void QXZipArchiveWindow::updateLook() {
  // The sidebar draws its own background (its fixed blue-grey, the palette's in the dark look); its
  // palette comes from the window's, never from its own (which holds the last look), and is set after
  // the panes' style sheets, whose polish would put back the palette a child had before.
  const QPalette pal = palette();
  const QString border = paneBorderColor(pal).name();
  for (QFrame* f : {files_, zipPane_, actionPane_})
    f->setStyleSheet(QString("QFrame#%1 { border: 1px solid %2; }").arg(f->objectName(), border));
  QPalette side = pal;
  const QColor back = isDarkPalette(pal) ? pal.color(QPalette::AlternateBase) : QColor(214, 224, 239);
  side.setColor(QPalette::Window, back);
  side.setColor(QPalette::Base, back);  // the Places list draws on the sidebar's colour
  sidebar_->setPalette(side);
  for (QWidget* child : sidebar_->findChildren<QWidget*>()) child->setPalette(side);
  colorWell_->setColor(pal.color(QPalette::Base));  // "EmptyZipColor"
  updateMaximizeIcons();
  update();
}

void QXZipArchiveWindow::updateMaximizeIcons() {
  // every layout pass comes here: the icons are made again only when their picture or colour changed
  const QPalette pal = palette();
  const QString key = wc_->maximizeButtonImage() + (isDarkPalette(pal) ? " " + pal.color(QPalette::ButtonText).name() : "");
  if (key == maximizeIconsKey_) return;
  maximizeIconsKey_ = key;
  maximize_->setIcon(quova::windowGlyph(wc_->maximizeButtonImage(), palette(), QSize(18, 18)));
  toMax_->setIcon(quova::windowGlyph("files-maximize", palette(), QSize(18, 18)));
}

void QXZipArchiveWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layoutAreas();
  saveFrame();
}

void QXZipArchiveWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
    if (sidebar_) updateLook();
  }
  // A closed window's activation may come while its archive is being destroyed (see layoutAreas).
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && viewSelection_ && archive_ && !closed_) {
    vc_->windowDidBecomeMain(viewSelection_->checkedId());
    validateMenus();
  }
  QMainWindow::changeEvent(event);
}

void QXZipArchiveWindow::closeEvent(QCloseEvent* event) {
  if (archive_ && !archive_->windowShouldClose()) {
    event->ignore();
    return;
  }
  vc_->windowWillClose();
  closed_ = true;
  event->accept();
}

void QXZipArchiveWindow::setPlacementSettleTime(int ms) { g_placementSettleMs = ms; }

void QXZipArchiveWindow::saveFrame() {
  // Until the placement of the first show has settled, the events tell of the frame it gave.
  if (!placed_ || placedFrame_.isValid() || !isVisible()) return;
  QRect frame = frameGeometry();  // title bar and borders included, given back as a frame
  // The frame the window was given (late events of the placement, a cascade) is not the user's.
  if (frame == givenFrame_) return;
  QScreen* screen = this->screen();
  const QWidget* active = QApplication::activeWindow();
  const bool fullScreen = isFullScreen() || (active && active->isFullScreen());
  if (!screen || !QXZipArchiveViewController::shouldSaveFrameAfterResize(frame, screen->geometry(), fullScreen)) return;
  // Where a window learns no position of its own, only its size is kept.
  if (QGuiApplication::platformName().startsWith("wayland")) {
    const QRect saved = UserDefaults::standard().object(kFrameKey).toRect();
    frame.moveTopLeft(saved.isValid() ? saved.topLeft() : QPoint(0, 0));
  }
  if (UserDefaults::standard().object(kFrameKey).toRect() != frame) UserDefaults::standard().setObject(kFrameKey, frame);
}

void QXZipArchiveWindow::showEvent(QShowEvent* event) {
  if (!placed_ && !event->spontaneous()) {
    placed_ = true;
    placeFrame();
  }
  QMainWindow::showEvent(event);
}

void QXZipArchiveWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (QXZipArchiveViewController::shouldSaveFrameAfterMove(isVisible())) saveFrame();
  // Margins that arrive once the window manager has framed the window: the frame is given again.
  if (placedFrame_.isValid() && windowHandle() && windowHandle()->frameMargins() != placedMargins_) {
    const QRect frame = placedFrame_;
    placedFrame_ = QRect();
    applyFrame(frame);
  }
}

void QXZipArchiveWindow::placeFrame() {
  QList<QRect> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
  for (QScreen* s : QGuiApplication::screens())
    if (s != QGuiApplication::primaryScreen()) screens << s->availableGeometry();
  const QRect saved = UserDefaults::standard().object(kFrameKey).toRect();
  const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const QSize size = this->size().grownBy(m);
  const QRect frame = WindowPlacement::placeFrame(saved, QXZipArchive::getNumberOfWindow(), screens, size);
  // Set first: the frame's own resize and move events come while it is given.
  placedFrame_ = frame;
  givenFrame_ = frame;
  applyFrame(frame);
  QTimer::singleShot(g_placementSettleMs, this, [this] { placedFrame_ = QRect(); });
}

void QXZipArchiveWindow::applyFrame(const QRect& frame) {
  placedMargins_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  resize(frame.size().shrunkBy(placedMargins_).expandedTo(minimumSize()));
  move(frame.topLeft());  // a window's position is its frame's
}

void QXZipArchiveWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    vc_->gotoChildFolderOrOpenChildFile();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool QXZipArchiveWindow::popUpCloudAccounts(const QString& action) {
  using Registry = QXSingletonCloudServiceDictionary;
  const QString cloudName = QXZipArchiveViewController::cloudNameOfCommand(action);
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value(cloudName).toStringList();
  if (ids.size() < 2) return false;
  // An untitled menu of its own, without a parent menu: its unzips count as the archive pane's.
  auto* menu = new QMenu(this);
  menu->setObjectName("cloudAccountsMenu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const QString& id : ids)
    menu->addAction(Registry::getCloudAccountEmailWithAccountIdentifier(id), this, [this, action, id] {
      vc_->performCloudCommand(action, id, true, QString(), QString());
    })->setData(id);
  menu->popup(QCursor::pos());
  return true;
}

}  // namespace quova

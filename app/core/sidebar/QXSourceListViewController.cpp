// The sidebar's controller. Groups are rebuilt from their sources (the document controller's lists
// through the host, the defaults, the mount table, the registry); the outline reads them through
// rowAt/childrenForItem and reloads on groupsChanged; the recent group is rebuilt whenever the stored
// recent list changes. Alerts go through the prompter (sheets on the
// window), the favourite chooser through the panels, the delayed retry through the platform clock.
#include "core/sidebar/QXSourceListViewController.h"

#include <QDir>
#include <QFileInfo>

#include "base/shell/QXSandboxFileAccess.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudNames.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/cloud/SignInWindow.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/sidebar/SidebarGroups.h"
#include "core/sidebar/SidebarVolumes.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {

namespace G = SidebarGroups;
using Registry = QXSingletonCloudServiceDictionary;

namespace {
// Holds the favourite folders as a list of fully encoded URL texts. Adding and removing must write
// the same form, because removal compares the texts.
const char kFavourites[] = "AppStoreVersionFavoritesFolder";
// Holds the class name of a cloud service whose folder is to become the files pane's root the next
// time it is shown. showRoot empties it after that one use.
const char kLastOcuCloud[] = "LastSuccessOcuCloudName";
// The clouds that can have several accounts, each with its own identifier. Linkora is not among
// them: it has one shared service and is handled by name throughout.
const QStringList kAccountClouds{"Dropbox", "Google Drive", "OneDrive"};

// Cuts the class name at the first "Service", so a class called "LinkoraService" gives "Linkora".
// A null service gives an empty string, and a name without that word is returned whole.
QString serviceKind(const CloudServicePtr& service) {
  QString name = service ? QString::fromStdString(service->className()) : QString();
  if (const qsizetype at = name.indexOf("Service"); at >= 0) name.truncate(at);
  return name;
}

QString signInText(const QString& account) {
  return QString("Please sign in as the \"%1\" account to continue this operation").arg(account);
}
}  // namespace

// Each host callback and the files pane may be missing. The code tests them at each use, and new
// code here has to do the same.
QXSourceListViewController::QXSourceListViewController(SidebarHost host, QXFileExpandedViewController* filesPane,
                                                       QObject* parent)
    : QObject(parent), host_(std::move(host)), filesPane_(filesPane) {}

// The observers were registered with this object as their owner, so one call takes them all off
// the shared centre, which outlives the sidebar.
QXSourceListViewController::~QXSourceListViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  children_.remove(G::kRecent);
}

// Observers are set up first, then the groups are filled, then the stored favourites are appended.
// That order matters, because loadPlacesSession replaces the whole "Places" list and would drop
// favourites added before it.
void QXSourceListViewController::viewDidLoad() {
  auto& center = NotificationCenter::defaultCenter();
  QPointer<QXSourceListViewController> self(this);
  // The observers hold a guarded pointer and test it, so a notification delivered after the
  // sidebar has gone does nothing.
  center.addObserver("QXCloudLogoutNotification", [self](const Notification& n) {
    if (self) self->loginCloudAction(ServiceOf(n.object));
  }, this);
  center.addObserver("QXCloudLoginNotification", [self](const Notification& n) {
    if (self) self->loginCloudAction(ServiceOf(n.object));
  }, this);
  center.addObserver("QXClearRecentNotification", [self](const Notification&) {
    if (self) self->clearRecentFiles();
  }, this);
  center.addObserver("StartDownloadRecentCloudFile", [self](const Notification& n) {
    // A pass of this sidebar is waiting for its files pane (another window's pane posts too).
    if (self && self->pass_) self->downloadCloudFileAfterLogin(n.object.toInt());
  }, this);
  center.addObserver("RecnetCloudFileNeedLoginCloud", [self](const Notification&) {
    if (!self || !self->pass_) return;
    // The number is taken before the rebuild, since clearRecentFiles drops the selection it comes
    // from. The running pass then finds its row again by the archive and not by this number.
    const int index = self->selected_ ? self->indexOf(*self->selected_) : -1;
    self->clearRecentFiles();
    self->loadSubgroupCloud();
    self->reload({G::kCloud});
    self->downloadCloudFileAfterLogin(index);
  }, this);
  // Later opens change the recent list: the group follows it (a selection in it no longer holds).
  connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
    // The connection is queued, so this runs later from the event loop and not in the middle of
    // the code that stored the list. Changes to other keys are ignored.
    if (key != "RecentDocuments") return;
    loadRecentFiles();
    if (selected_ && selected_->group == G::kRecent) selected_.reset();
    reload({G::kRecent});
  }, Qt::QueuedConnection);
  loadRecentFiles();
  loadPlacesSession();
  loadSubgroupDevices();
  loadSubgroupCloud();
  // Favourites stored earlier come back into "Places".
  for (const QString& text : UserDefaults::standard().stringArrayForKey(kFavourites)) {
    const QUrl url(text);
    // Texts that are not local files are passed over, and so is a folder that already has a row,
    // for example one of the standard places.
    if (url.isLocalFile() && !hasRow(G::kPlaces, url)) children_[G::kPlaces] << G::favouriteRow(url);
  }
  reload(topLevelItems());
  // Old blocks are cleaned away before new ones are set, here and wherever the blocks are renewed.
  if (host_.cleanModeBlocks) host_.cleanModeBlocks(*this);
  if (host_.configureModeBlocks) host_.configureModeBlocks(*this);
}

// Sets the mode blocks up afresh and installs the application-wide touch bar as the sidebar goes
// away.
void QXSourceListViewController::viewWillDisappear() {
  if (host_.cleanModeBlocks) host_.cleanModeBlocks(*this);
  if (host_.configureModeBlocks) host_.configureModeBlocks(*this);
  if (TouchBar::available()) configureNSAppTouchBar();
}

void QXSourceListViewController::configureNSAppTouchBar() {
  auto bar = std::make_unique<TouchBar>("QXNSApp.maintouchBar");
  // The button holds a copy of the callback and not this object, because the bar belongs to the
  // application and can outlive the sidebar.
  std::function<void()> newDocument = host_.newDocument;
  bar->addButton("NSApp.newZipItem", "New Zip", [newDocument] {
    if (newDocument) newDocument();
  });
  TouchBar::setApplicationBar(std::move(bar));
}

// This order defines the flat row numbers. rowCount, rowAt and indexOf all walk it, so they have
// to go on using this one list.
QStringList QXSourceListViewController::topLevelItems() const { return {G::kRecent, G::kPlaces, G::kDevices, G::kCloud}; }

// The group is built anew from its sources each time. A host callback that is not set simply
// leaves its list empty.
void QXSourceListViewController::loadRecentFiles() {
  G::RecentSources s;
  if (host_.recentDocumentPaths) s.recentDocuments = host_.recentDocumentPaths();
  if (host_.openDocumentPaths) s.openDocuments = host_.openDocumentPaths();
  s.temporaryFolder = TemporaryFolders::directory();
  s.cloudRecords = RecentCloudFiles::records();
  children_[G::kRecent] = G::recentRows(s);
}

// This replaces the whole group, so the favourites have to be appended again after each call.
void QXSourceListViewController::loadPlacesSession() { children_[G::kPlaces] = G::placesRows(); }

void QXSourceListViewController::loadSubgroupDevices() { children_[G::kDevices] = G::deviceRows(SidebarVolumes::shown()); }

// Rebuilds the cloud rows: two fixed ones, one for each signed-in account, and "Add Cloud" while
// there is room. It also writes to the registry, since accounts found signed out are removed from
// it on the way.
void QXSourceListViewController::loadSubgroupCloud() {
  auto& registry = Registry::getInstance();
  QList<QXSourceListItem> rows;
  QXSourceListItem linkora;
  linkora.celltext = "Linkora";
  linkora.itemImage = "share-menu-linkora";
  rows << linkora;
  QXSourceListItem icloud;
  icloud.celltext = "iCloud Drive";
  icloud.itemImage = "share-menu-icloud";
  rows << icloud;
  // This is a copy, so removing identifiers from the registry inside the loop does not disturb the
  // lists being walked.
  const QVariantMap ids = registry.getMutliCloudIdentifierDictionary();
  bool full = true;
  for (const QString& cloud : kAccountClouds) {
    const QStringList list = ids.value(cloud).toStringList();
    // One cloud with room is enough to offer "Add Cloud". With a limit of 3 and lists of 3, 3 and
    // 2 accounts, full becomes false.
    if (list.size() < registry.maxCloudAccountNumber()) full = false;
    for (const QString& id : list) {
      const CloudServicePtr service = registry.getCloudServiceWithCloudName(cloud, id);
      if (!service || !service->isLogin()) {
        // An account without a service or no longer signed in gets no row, and its identifier is
        // dropped from the registry.
        registry.removeCloudAccountIdentifier(id, cloud);
        continue;
      }
      QXSourceListItem row;
      row.celltext = G::accountTitle(cloud, Registry::getCloudAccountEmailWithAccountIdentifier(id));
      row.itemImage = cloud == "Dropbox" ? "share-menu-dropbox" : cloud == "OneDrive" ? "share-menu-onedrive" : "share-menu-googledrive";
      // The identifier is what later tells an account row from the Linkora row, which has none, in
      // clicks and in the context menu.
      row.cloudAccountIdentifier = id;
      rows << row;
    }
  }
  if (!full) {
    QXSourceListItem add;
    add.celltext = "Add Cloud";
    add.itemImage = "toolbar-add-new";
    rows << add;
  }
  // Sorting comes last so that it also sees the "Add Cloud" row.
  G::sortCloudRows(rows);
  children_[G::kCloud] = rows;
}

// Nothing is erased from the stored list here: the rows are read again from their sources, and the
// selection goes because its row number may now mean another row.
void QXSourceListViewController::clearRecentFiles() {
  loadRecentFiles();
  selected_.reset();
  reload(topLevelItems());
}

// Narrows the sidebar to one place: "Places" and "Devices" are emptied and the URL becomes the
// only row in one of them. The recent and cloud groups keep their rows.
void QXSourceListViewController::loadFileWithURL(const QUrl& url) {
  bool volume = false;
  // Only the root of a shown volume counts as a device. A folder inside that volume goes to
  // "Places".
  for (const SidebarVolume& v : SidebarVolumes::shown())
    if (QUrl::fromLocalFile(v.rootPath) == url) volume = true;
  children_[G::kPlaces].clear();
  children_[G::kDevices].clear();
  if (volume) {
    QXSourceListItem row(url);
    const QString path = url.toLocalFile();
    // The root folder "/" has an empty file name, so its title is taken from the favourite row's.
    // The title of a mounted volume, if one matches, replaces either of them below.
    row.celltext = path == "/" ? G::favouriteRow(url).celltext : QFileInfo(path).fileName();
    for (const SidebarVolume& v : SidebarVolumes::mounted())
      if (QUrl::fromLocalFile(v.rootPath) == url) row.celltext = SidebarVolumes::title(v);
    row.itemImage = "SidebarExternalDisk";
    children_[G::kDevices] << row;
  } else {
    QXSourceListItem row(url);
    // The home folder is shown under the user's name and any other folder under its last path
    // part.
    row.celltext = url == QUrl::fromLocalFile(QDir::homePath()) ? G::userName() : QFileInfo(url.toLocalFile()).fileName();
    row.itemImage = "SidebarGenericFolder";
    children_[G::kPlaces] << row;
  }
  selected_.reset();
  reload(topLevelItems());
}

// Row -1 stands for the group's header, and a row past the end gives an empty text.
QString QXSourceListViewController::displayText(const QString& group, int row) const {
  const QList<QXSourceListItem> rows = children_.value(group);
  if (row < 0) return G::headerTitle(group);
  if (row >= rows.size()) return {};
  const QXSourceListItem& item = rows[row];
  bool signedIn = false;
  // Only rows of recent cloud archives need the sign-in state. It is looked up at each call, so a
  // reload is enough to show a change.
  if (group == G::kRecent && !item.cloudName.isEmpty()) {
    const CloudServicePtr service = Registry::getInstance().cloudServiceDictionary().value(item.cloudName);
    signedIn = service && service->isLogin();
  }
  return G::displayText(item, group == G::kRecent, signedIn);
}

double QXSourceListViewController::heightOfRow(const RowRef& ref) const {
  return ref.row < 0 ? G::headerHeight(ref.group, int(children_.value(ref.group).size())) : G::kRowHeight;
}

// Each group counts one line for its header plus its rows, so groups of 3, 4, 1 and 2 rows give 4
// + 10 = 14. An empty group still counts its header.
int QXSourceListViewController::rowCount() const {
  int n = 0;
  for (const QString& g : topLevelItems()) n += 1 + int(children_.value(g).size());
  return n;
}

// Turns a flat number into a group and a row. With 2 recent rows, 0 is the recent header (row -1)
// and 2 the second recent row; for 3 the recent group's 3 lines are taken off, which leaves 0, the
// header of "Places". Numbers below zero or past the end give a default reference.
QXSourceListViewController::RowRef QXSourceListViewController::rowAt(int index) const {
  if (index < 0) return {};
  for (const QString& g : topLevelItems()) {
    const int n = int(children_.value(g).size());
    if (index <= n) return {g, index - 1};
    index -= n + 1;
  }
  return {};
}

// The inverse of rowAt. With 2 recent rows, row 0 of "Places" is 3 + 1 + 0 = 4, and a header's row
// of -1 gives the group's first line. The row is not checked against the group's size; an unknown
// group gives -1.
int QXSourceListViewController::indexOf(const RowRef& ref) const {
  int index = 0;
  for (const QString& g : topLevelItems()) {
    if (g == ref.group) return index + 1 + ref.row;
    index += 1 + int(children_.value(g).size());
  }
  return -1;
}

void QXSourceListViewController::selectRow(const RowRef& ref) {
  // A refused reference leaves the earlier selection as it is.
  if (ref.row < 0 || ref.row >= children_.value(ref.group).size()) return;  // headers are not selectable
  selected_ = ref;
}

// Unlike the plain resets of selected_ elsewhere in this class, this one also emits the signal
// that the selection was cleared.
void QXSourceListViewController::deselectAll() {
  selected_.reset();
  emit selectionCleared();
}

bool QXSourceListViewController::hasRow(const QString& group, const QUrl& url) const {
  for (const QXSourceListItem& r : children_.value(group))
    if (r.fileUrl == url) return true;
  return false;
}

// One missing block is enough to clean and set up all three again. The host may still leave some
// unset, so callers test a block before they run it.
void QXSourceListViewController::ensureModeBlocks() {
  if (sourceListModeBlock && expandedModeBlock && maxModeFromSourceListModeBlock) return;
  if (host_.cleanModeBlocks) host_.cleanModeBlocks(*this);
  if (host_.configureModeBlocks) host_.configureModeBlocks(*this);
}

void QXSourceListViewController::runExpandedMode() {
  ensureModeBlocks();
  if (expandedModeBlock) expandedModeBlock();
}

// The sheet always gets a callable answer handler: an empty one stands in when the caller has no
// interest in the answer.
void QXSourceListViewController::alertSheet(const AlertRequest& alert, std::function<void(int)> done) {
  Prompter::shared().beginAlertSheet(host_.sheetWindow ? host_.sheetWindow() : nullptr, alert,
                                     done ? std::move(done) : [](int) {});
}

// ---- clicks ----

void QXSourceListViewController::clickOutlineAction() {
  // While an archive is working, a click only shows the warning; it changes neither the selection
  // nor the files pane.
  if (host_.archiveIsBusy && host_.archiveIsBusy()) {
    Prompter::shared().runAlert({StringsTable::localized("Warning"),
                                 StringsTable::localized("Quova is currently busy. Please wait until all operations have "
                                                         "finished or cancel them to quit the application."),
                                 {},
                                 AlertRequest::Style::Warning});
    return;
  }
  // With two or more documents open, a row whose file is open in another window is refused. The
  // key window's own archive is left out of that list, so clicking its row goes on.
  const QStringList open = host_.openDocumentPaths ? host_.openDocumentPaths() : QStringList();
  if (open.size() >= 2 && selected_) {
    const QString key = host_.keyWindowArchivePath ? host_.keyWindowArchivePath() : QString();
    QList<QUrl> others;
    for (const QString& p : open) {
      const QUrl u = QUrl::fromLocalFile(p);
      if (p != key && !others.contains(u)) others << u;
    }
    const QList<QXSourceListItem> rows = children_.value(selected_->group);
    if (selected_->row < rows.size() && others.contains(rows[selected_->row].fileUrl)) {
      // The selection is dropped as well, so that the refused row does not stay marked as chosen.
      deselectAll();
      Prompter::shared().runAlert(
          {QString(), "Quova cannot open this file, it is already opened in another window.", {}, AlertRequest::Style::Warning});
      return;
    }
  }
  ensureModeBlocks();
  if (!selected_) return;
  const RowRef ref = *selected_;
  const QList<QXSourceListItem> rows = children_.value(ref.group);
  if (ref.row < 0 || ref.row >= rows.size()) return;
  // The row is copied because the callbacks below can run after the groups have been rebuilt, when
  // a reference into the list would no longer hold.
  const QXSourceListItem row = rows[ref.row];
  if (ref.group == G::kRecent) {
    // A local archive that has gone: said, and nothing else.
    if (row.cloudName.isEmpty() && !QFileInfo::exists(row.fileUrl.toLocalFile())) return alertOpenFailed(row.fileUrl);
    QPointer<QXSourceListViewController> self(this);
    const int index = indexOf(ref);
    // The answer says whether the version conflict was settled by an upload. If so, the window is
    // closed and the archive opened again; if not, the recent row is opened in the usual way.
    auto settled = [self, row, index](bool uploaded) {
      if (!self) return;
      if (!uploaded) return self->openRecentRow(row, index);
      const QString path = row.fileUrl.toLocalFile();
      // Posted, so that the window is closed from the event loop and not from inside the host's
      // callback. The guard is tested again because the sidebar may have gone by then.
      MainThread::post([self, path] {
        if (self && self->host_.closeWindowAndOpen) self->host_.closeWindowAndOpen(path);
      });
    };
    if (host_.resolveFileVersionConflict) host_.resolveFileVersionConflict(settled);
    else settled(false);
    return;
  }
  if (ref.group == G::kPlaces || ref.group == G::kDevices) {
    // The pane is given its folder before the switch to expanded mode, so it is already set when
    // it is shown.
    if (filesPane_) filesPane_->loadFileWithUrl(row.fileUrl);
    runExpandedMode();
    return;
  }
  // Cloud rows are told apart by their titles, so a changed title in loadSubgroupCloud has to be
  // changed here and in contextMenuFor as well.
  const QString title = row.celltext;
  if (title == "Linkora") return presentPanelToAddFilesFromCloud("Linkora", false);
  if (title == "iCloud Drive") {
    const QString folder = G::iCloudDriveFolder();
    // If the local iCloud Drive folder exists it is browsed like any other folder; otherwise the
    // host is asked for its own panel.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
      if (filesPane_) filesPane_->loadFileWithUrl(QUrl::fromLocalFile(folder));
      runExpandedMode();
    } else if (host_.presentPanelToAddFilesFromICloudDrive) {
      host_.presentPanelToAddFilesFromICloudDrive();
    }
    return;
  }
  for (const QString& cloud : kAccountClouds)
    if (title.startsWith(cloud)) return loadCloudWithAccountIdentifier(row.cloudAccountIdentifier, cloud);
  if (title == "Add Cloud") emit addCloudMenuRequested(addCloudEntries());
}

void QXSourceListViewController::alertOpenFailed(const QUrl& url) {
  Prompter::shared().runAlert({"Open Failed",
                               QString("Cannot open %1 - the file has been deleted or moved.").arg(url.toLocalFile()),
                               {},
                               AlertRequest::Style::Warning});
}

// Offers just the clouds with fewer accounts than the limit, the same test that decides whether
// the "Add Cloud" row is shown.
QList<QXSourceListViewController::MenuEntry> QXSourceListViewController::addCloudEntries() const {
  auto& registry = Registry::getInstance();
  const QVariantMap ids = registry.getMutliCloudIdentifierDictionary();
  QList<MenuEntry> out;
  for (const QString& cloud : kAccountClouds)
    if (ids.value(cloud).toStringList().size() < registry.maxCloudAccountNumber())
      out << MenuEntry{cloud, cloud,
                       cloud == "Dropbox" ? "share-menu-dropbox" : cloud == "OneDrive" ? "share-menu-onedrive" : "share-menu-googledrive"};
  return out;
}

void QXSourceListViewController::addCloud(const QString& title) {
  // Any title other than "Dropbox" and "OneDrive" is taken as Google Drive.
  const QString cloud = title == "Dropbox" || title == "OneDrive" ? title : QString("Google Drive");
  presentPanelToAddFilesFromCloud(cloud, true);
}

// The registry is asked first, so the same service is shared by all callers. A new one is
// registered only if the factory returned it, and the result can be null.
CloudServicePtr QXSourceListViewController::sharedLinkoraService() {
  auto& registry = Registry::getInstance();
  if (CloudServicePtr s = registry.cloudService("Linkora")) return s;
  CloudServicePtr s = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  if (s) registry.setCloudService("Linkora", s);
  return s;
}

void QXSourceListViewController::showRoot(const Root& root) {
  // Without a node there is nothing to browse: the user is told so, and neither the pane nor the
  // mode changes.
  if (!root.node) {
    Prompter::shared().runAlert({"Showing a cloud account in the files pane is not available in this build.", {}, {},
                                 AlertRequest::Style::Informational});
    return;
  }
  const QString last = UserDefaults::standard().stringForKey(kLastOcuCloud);
  if (filesPane_) {
    // A match with the stored class name makes this node the pane's root, and the key is emptied
    // so that it happens once. In all other cases the node is loaded as an ordinary folder.
    if (!last.isEmpty() && root.service && QString::fromStdString(root.service->className()) == last) {
      filesPane_->setRootPickeritem(root.node);
      UserDefaults::standard().setObject(kLastOcuCloud, QString());
    } else {
      filesPane_->loadFileWithPickItem(root.node);
    }
  }
  runExpandedMode();
}

// A service already known under this identifier is used again. Otherwise one is made from the
// cloud's kind, and a name without a known kind ends the call silently.
void QXSourceListViewController::loadCloudWithAccountIdentifier(const QString& identifier, const QString& cloudName) {
  CloudServicePtr service = Registry::getInstance().multicloudServiceDictionary().value(identifier);
  if (!service)
    if (auto kind = CloudNames::accountKindOfName(cloudName)) service = Stratoline::CloudServiceFactory::newService(*kind, identifier.toStdString());
  if (!service) return;
  showRoot({host_.makeCloudRoot ? host_.makeCloudRoot(service) : NodePtr(), service});
}

// Two separate paths: without isAddCloud it opens Linkora, whatever name is passed, and with it a
// new account of the named cloud is signed in.
void QXSourceListViewController::presentPanelToAddFilesFromCloud(const QString& cloudName, bool isAddCloud) {
  QWidget* owner = host_.sheetWindow ? host_.sheetWindow() : nullptr;
  if (!isAddCloud) {
    const CloudServicePtr service = sharedLinkoraService();
    Root root{service && host_.makeCloudRoot ? host_.makeCloudRoot(service) : NodePtr(), service};
    // The root is stored before the connection is checked, so rootFor finds it later even if this
    // call stops there.
    roots_["Linkora"] = root;
    const bool signedIn = service && service->isLogin();
    if (host_.checkInternetConnect && !host_.checkInternetConnect()) return;
    if (signedIn) return showRoot(root);
    SignInWindow::shared().show({"Linkora", QString(), service, false, false}, owner);
    return;
  }
  if (host_.checkInternetConnect && !host_.checkInternetConnect()) return;
  // Each attempt to add a cloud gets a new identifier, which ties the service and the sign-in
  // window to the same account.
  const QString identifier = Registry::generateAccountIdentiferWithCloudName(cloudName);
  const CloudServicePtr service = Registry::getInstance().getCloudServiceWithCloudName(cloudName, identifier);
  SignInWindow::shared().show({cloudName, identifier, service, true, false}, owner);
}

// ---- menus ----

QList<QXSourceListViewController::MenuEntry> QXSourceListViewController::contextMenuFor(const RowRef& ref) const {
  const QList<QXSourceListItem> rows = children_.value(ref.group);
  // Row -1 is the header of "Places", the one header that has a menu.
  if (ref.group == G::kPlaces && ref.row < 0) return {{"Add Favorite Folder\u2026", "addFavorite", {}}};
  if (ref.row < 0 || ref.row >= rows.size()) return {};
  const QXSourceListItem& row = rows[ref.row];
  if (ref.group == G::kPlaces && ref.row >= G::kStandardPlaces)
    return {{"Remove", "R" + row.fileUrl.toString(QUrl::FullyEncoded), {}}};
  if (ref.group != G::kCloud || row.celltext == "Add Cloud") return {};
  if (row.celltext == "iCloud Drive") {
    const QString folder = G::iCloudDriveFolder();
    // Without the local folder there is no iCloud Drive in use on this machine, and so nothing to
    // log out of.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    return {{"Log out", "iCloud Drive", {}}};
  }
  // A cloud row without an account identifier can only be Linkora at this point, as "Add Cloud"
  // and "iCloud Drive" were dealt with above.
  const CloudServicePtr service = row.cloudAccountIdentifier.isEmpty()
                                      ? sharedLinkoraService()
                                      : Registry::getInstance().multicloudServiceDictionary().value(row.cloudAccountIdentifier);
  if (!service || !service->isLogin()) return {};
  // The data is the key logoutAction expects: the account's identifier, or the title "Linkora" for
  // the shared service.
  return {{"Log out", row.cloudAccountIdentifier.isEmpty() ? row.celltext : row.cloudAccountIdentifier, {}}};
}

// The title is tested before the data, so an entry added with one of these titles would take that
// branch whatever data it carries.
void QXSourceListViewController::performMenuEntry(const MenuEntry& entry) {
  if (entry.title == "Log out") return logoutAction(entry.data);
  if (entry.title == "Remove") return removeFavorites(entry.data);
  if (entry.data == "addFavorite") return showSelectFavoritesPanel();
}

void QXSourceListViewController::logoutAction(const QString& key) {
  // Quova cannot sign out of iCloud itself, so the user is only told where to switch it off.
  if (key == "iCloud Drive") {
    alertSheet({"Please go to System Preferences, click Apple ID, click iCloud in the left column, and then uncheck "
                "iCloud Drive.",
                {}, {"Ok"}, AlertRequest::Style::Informational},
               {});
    return;
  }
  if (key == "Linkora") {
    QXCloudServiceAccount::create("Linkora", sharedLinkoraService())->loginOrLogoutCloudService();
    return;
  }
  const CloudServicePtr service = Registry::getInstance().multicloudServiceDictionary().value(key);
  const QString name = Registry::getCloudServiceName(service);
  // An identifier that is no longer registered gives no service, and a cloud outside the account
  // clouds is refused; both end without a message.
  if (!service || !kAccountClouds.contains(name)) return;
  QXCloudServiceAccount::create(name, service)->loginOrLogoutCloudService();
}

void QXSourceListViewController::loginCloudAction(const CloudServicePtr& service) {
  // The Linkora row is always there and has no account rows, so its sign-ins leave the cloud group
  // as it is. A null service gives an empty kind and does rebuild the group.
  if (serviceKind(service) == "Linkora") return;
  loadSubgroupCloud();
  // The recent group is reloaded too, without being rebuilt, because the text of its cloud rows
  // depends on the sign-in state.
  reload({G::kCloud, G::kRecent});
}

// The root gives "fileAccessKey" and "/data/a" gives "fileAccessKey_/data/a". Adding and removing
// a favourite both clean the path first, so that they arrive at the same key.
QString QXSourceListViewController::bookmarkKey(const QString& path) {
  return path == "/" ? QString("fileAccessKey") : QString("%1_%2").arg("fileAccessKey", path);
}

void QXSourceListViewController::showSelectFavoritesPanel() {
  PanelRequest request;
  request.kind = PanelRequest::Kind::ChooseFolder;
  request.title = "You can choose a folder as one of your favorites.";
  request.prompt = "Add";
  request.directory = QDir::homePath();
  const PanelResult result = Panels::shared().runModal(request);
  if (!result.accepted || result.paths.isEmpty()) return;
  // Cleaning takes off a trailing slash or doubled slashes, which would otherwise make the same
  // folder look like a new URL in the test for an existing row.
  const QString path = QDir::cleanPath(result.paths.first());
  const QUrl url = QUrl::fromLocalFile(path);
  if (hasRow(G::kPlaces, url)) return;
  auto& access = QXSandboxFileAccess::shareInstance();
  // The key goes in first, because the call that adds the folder is not told which key to use.
  access.setCurrentAccessKey(bookmarkKey(path));
  access.addFileWithUrl(url, {});
  children_[G::kPlaces] << G::favouriteRow(url);
  reload({G::kPlaces});
  QStringList stored = UserDefaults::standard().stringArrayForKey(kFavourites);
  stored << url.toString(QUrl::FullyEncoded);
  UserDefaults::standard().setObject(kFavourites, stored);
  UserDefaults::standard().synchronize();
}

// Takes the favourite out of the defaults and then out of the rows. A key that matches no row
// still has its text removed from the stored list.
void QXSourceListViewController::removeFavorites(const QString& key) {
  const QString text = key.mid(1);
  QStringList stored = UserDefaults::standard().stringArrayForKey(kFavourites);
  stored.removeOne(text);
  UserDefaults::standard().setObject(kFavourites, stored);
  UserDefaults::standard().synchronize();
  QList<QXSourceListItem>& places = children_[G::kPlaces];
  // The search starts after the standard places, so one of those is never removed even if its URL
  // is the same.
  for (qsizetype i = G::kStandardPlaces; i < places.size(); ++i) {
    if (places[i].fileUrl.toString(QUrl::FullyEncoded) != text) continue;
    UserDefaults::standard().removeObject(bookmarkKey(QDir::cleanPath(places[i].fileUrl.toLocalFile())));
    UserDefaults::standard().synchronize();
    // The loop ends right after the removal; the rows behind have moved up by one and i no longer
    // fits them.
    places.removeAt(i);
    break;
  }
  selected_.reset();
  reload({G::kPlaces});
}

void QXSourceListViewController::removeAllFavorites() {
  UserDefaults::standard().removeObject(kFavourites);
  UserDefaults::standard().synchronize();
  QList<QXSourceListItem>& places = children_[G::kPlaces];
  // Keeps the standard places at the front and cuts off the rest. After loadFileWithURL the group
  // can hold fewer rows than that, and then it stays as it is.
  if (places.size() > G::kStandardPlaces) places = places.mid(0, G::kStandardPlaces);
  selected_.reset();
  reload({G::kPlaces});
}

void QXSourceListViewController::toggleMaxMode() {
  // Only the block needed here is tested, while ensureModeBlocks renews all three if one is
  // missing.
  if (!maxModeFromSourceListModeBlock) ensureModeBlocks();
  if (maxModeFromSourceListModeBlock) maxModeFromSourceListModeBlock();
}

// ---- recent archives ----

void QXSourceListViewController::openRecentRow(const QXSourceListItem& row, int index) {
  // This is checked again although the click did so, because the file may have gone while the
  // version conflict was being settled.
  if (row.cloudName.isEmpty() && !QFileInfo::exists(row.fileUrl.toLocalFile())) return alertOpenFailed(row.fileUrl);
  static const QStringList clouds{"Linkora", "Dropbox", "Google Drive", "OneDrive"};
  if (clouds.contains(row.cloudName)) {
    // The pass marks the archive this sidebar is trying to open. It is set before the attempt,
    // because the notifications that continue it are ignored while no pass is set.
    pass_ = Pass{row.entryId, row.fileUrl};
    return presentRecentCloudArchive(row, index);
  }
  // Reached by local archives, and by rows whose cloud name is not in the list.
  if (host_.loadRecentArchiveWithUrl) host_.loadRecentArchiveWithUrl(row.fileUrl);
  ensureModeBlocks();
  if (sourceListModeBlock) sourceListModeBlock();
}

// Looks for the archive of the running pass among the present recent rows: by entry id if it has
// one, otherwise by URL. It returns a flat row number, or -1 if there is no pass or the row has
// gone.
int QXSourceListViewController::findPassRow() const {
  if (!pass_) return -1;
  const QList<QXSourceListItem> rows = children_.value(G::kRecent);
  for (int i = 0; i < rows.size(); ++i)
    if (!pass_->entryId.isEmpty() ? rows[i].entryId == pass_->entryId : rows[i].fileUrl == pass_->url)
      return indexOf({G::kRecent, i});
  return -1;
}

void QXSourceListViewController::downloadCloudFileAfterLogin(int index) {
  // A pass follows its archive: the rows may have been rebuilt (a sign-in) since it began.
  if (pass_) index = findPassRow();
  const RowRef ref = rowAt(index);
  // If the row is gone, findPassRow gave -1 and rowAt a reference without the recent group, so the
  // pass ends here without a message. A header ends it too.
  if (ref.group != G::kRecent || ref.row < 0) {
    pass_.reset();
    return;
  }
  openRecentRow(children_.value(G::kRecent)[ref.row], index);
}

// Returns no value if no account has the row's e-mail. A Root with a null node means that the
// account is known but cannot be browsed, for lack of a service or of the host's callback.
std::optional<QXSourceListViewController::Root> QXSourceListViewController::rootFor(const QXSourceListItem& row) {
  auto make = [this](const CloudServicePtr& service) {
    return Root{service && host_.makeCloudRoot ? host_.makeCloudRoot(service) : NodePtr(), service};
  };
  if (row.cloudName == "Linkora") {
    // A stored root is kept once it has a node, and with it the folders listed so far, which the
    // search in presentRecentCloudArchive relies on. One without a node is made again at the next
    // call.
    if (!roots_.contains("Linkora") || !roots_["Linkora"].node) roots_["Linkora"] = make(sharedLinkoraService());
    return roots_["Linkora"];
  }
  auto& registry = Registry::getInstance();
  for (const QString& id : registry.getMutliCloudIdentifierDictionary().value(row.cloudName).toStringList()) {
    // The row knows its account by name only, so the first identifier whose recorded e-mail equals
    // that name is used.
    if (Registry::getCloudAccountEmailWithAccountIdentifier(id) != row.cloudAccountName) continue;
    if (!roots_.contains(id) || !roots_[id].node) roots_[id] = make(registry.getCloudServiceWithCloudName(row.cloudName, id));
    return roots_[id];
  }
  return std::nullopt;
}

// Takes one step towards opening the archive, depending on how far things are: search the listed
// tree, ask for a sign-in, or check the account and let the files pane list the folders. The later
// steps come back here through downloadCloudFileAfterLogin, until the search can run.
void QXSourceListViewController::presentRecentCloudArchive(const QXSourceListItem& row, int index) {
  const std::optional<Root> root = rootFor(row);
  QPointer<QXSourceListViewController> self(this);
  if (root && root->node && root->node->hasLoadedChildren() && root->node->children()) {
    searchPickerItem(root->node, row.entryId, row.parentId);
    // The id is compared because the picker may still hold the result of an earlier search for
    // another archive.
    if (recentCloudPicker_ && recentCloudPicker_->cloudEntryId() == row.entryId) {
      pass_.reset();
      if (host_.downloadAndOpenCloudItem) host_.downloadAndOpenCloudItem(recentCloudPicker_);
      return;
    }
    // A copy is kept for the sheet's answer, since pass_ itself is cleared as soon as the sheet is
    // up. "Try again" puts the copy back.
    const Pass pass = pass_.value_or(Pass{row.entryId, row.fileUrl});
    alertSheet({QString(), RecentCloudFiles::notFoundText(), {"Try again", "Remove", "Cancel"}, AlertRequest::Style::Warning},
               [self, pass, row, index](int answer) {
                 if (!self) return;
                 if (answer == kAlertFirstButton) {
                   // The retry waits half a second, and the guard is tested again because the
                   // sidebar may be closed in that time.
                   Clock::shared().performAfter(std::chrono::milliseconds(500), [self, pass, index] {
                     if (!self) return;
                     self->pass_ = pass;
                     self->downloadCloudFileAfterLogin(index);
                   });
                 } else if (answer == kAlertFirstButton + 1) {
                   self->pass_.reset();
                   // The rows are rebuilt only if a record was really forgotten.
                   if (RecentCloudFiles::forgetRecord(row.entryId)) self->clearRecentFiles();
                 } else {
                   self->pass_.reset();
                 }
               });
    // No pass is active while the sheet waits for its answer, so a notification arriving in the
    // meantime does not start a second attempt.
    pass_.reset();
    return;
  }
  if (!root || !root->service || !root->service->isLogin()) {
    SignInRequest request{row.cloudName, QString(), root ? root->service : CloudServicePtr(), false, true};
    if (row.cloudName != "Linkora") {
      // roots_ is keyed by account identifier, so the entry with the same node tells which account
      // has to sign in.
      for (auto it = roots_.begin(); it != roots_.end(); ++it)
        if (root && it->node == root->node) request.accountIdentifier = it.key();
      // No account of that e-mail is recorded: the sign-in makes one, as adding a cloud does.
      if (!root) {
        request.accountIdentifier = Registry::generateAccountIdentiferWithCloudName(row.cloudName);
        request.service = Registry::getInstance().getCloudServiceWithCloudName(row.cloudName, request.accountIdentifier);
      }
    }
    alertSheet({"Please sign in first", signInText(row.cloudAccountName), {"Login", "Cancel"}, AlertRequest::Style::Warning},
               [self, request](int answer) {
                 if (!self) return;
                 if (answer != kAlertFirstButton) {
                   // Only a cancel ends the pass. With "Login" it stays set, so that the attempt
                   // can go on after the sign-in.
                   self->pass_.reset();
                   return;
                 }
                 SignInWindow::shared().show(request, self->host_.sheetWindow ? self->host_.sheetWindow() : nullptr);
               });
    return;
  }
  // Signed in but without a node to browse: the pass ends and showRoot tells the user.
  if (!root->node) {
    pass_.reset();
    return showRoot(*root);
  }
  const Root r = *root;
  r.service->loadAccountInfoWithCompletionBlock([self, r, row, index](std::shared_ptr<const Stratoline::CloudAccountInfo> info,
                                                                       Stratoline::CloudErrorPtr) {
    // The answer is handled on the main thread, where the guard is tested before the sidebar or
    // its pane is touched.
    MainThread::post([self, r, row, index, info] {
      if (!self) return;
      // The recorded name may be the account's e-mail or its user name, and either will do. If the
      // account's details could not be loaded, info is null and this counts as the wrong account.
      const bool same = info && (QString::fromStdString(info->email) == row.cloudAccountName ||
                                 QString::fromStdString(info->userName) == row.cloudAccountName);
      if (!same) {
        self->pass_.reset();
        self->alertSheet({"Wrong Account", signInText(row.cloudAccountName), {"OK"}, AlertRequest::Style::Warning}, {});
        return;
      }
      // The pass stays set here. The pane lists the folders and its notification then leads back
      // to the search, this time with the children loaded.
      if (self->filesPane_) self->filesPane_->loadRecentCloudFileWithPickItem(r.node, index, row.entryId, row.parentId, r.node);
    });
  });
}

// Searches depth first and leaves its result in recentCloudPicker_. With a parent id only the
// children of that folder are compared; without one every listed entry is.
void QXSourceListViewController::searchPickerItem(const NodePtr& item, const QString& entryId, const QString& parentId) {
  if (!item) return;
  // Stops the search once the entry is held, including one found by an earlier call.
  if (recentCloudPicker_ && recentCloudPicker_->cloudEntryId() == entryId) return;
  // Only what is listed already: a folder not listed yet is not asked to list.
  if (!item->hasLoadedChildren()) return;
  const NodeList kids = item->children().value_or(NodeList{});
  if (parentId.isEmpty()) {
    for (const NodePtr& child : kids) {
      if (child->cloudEntryId() == entryId) {
        recentCloudPicker_ = child;
        return;
      }
      // Each child is compared before its own children are searched, so the first match in listing
      // order wins and the check below ends the remaining loops.
      searchPickerItem(child, entryId, parentId);
      if (recentCloudPicker_ && recentCloudPicker_->cloudEntryId() == entryId) return;
    }
    return;
  }
  if (item->cloudEntryId() == parentId) {
    // The folder has been found, so an older result is cleared first. If the entry is no longer in
    // it, the picker stays empty and the caller reports that it was not found.
    recentCloudPicker_.reset();
    for (const NodePtr& child : kids)
      if (child->cloudEntryId() == entryId) {
        recentCloudPicker_ = child;
        break;
      }
    return;
  }
  for (const NodePtr& child : kids) {
    // A leaf has no children and cannot be the parent folder.
    if (child->isLeaf()) continue;
    searchPickerItem(child, entryId, parentId);
    if (recentCloudPicker_ && recentCloudPicker_->cloudEntryId() == entryId) return;
  }
}

}  // namespace quova

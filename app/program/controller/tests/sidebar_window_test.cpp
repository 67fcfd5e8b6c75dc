// The sidebar in real archive windows: its groups with their header and row heights and each row's
// context menu, the cloud rows for various accounts (a signed-out account forgotten), clicks on a place
// and a volume, the busy and already-open alerts, "Add Cloud" with a full cloud, Linkora signed out and
// in, the one-click unzip's cloud, iCloud Drive missing, signing out from the menu, and favourite
// folders (twice, "/", cancelled, removed, all removed, restored in a new window), the maximise button
// and the touch bar's "New Zip". Screens of the sidebar, its pop-up and its menus.
#include <QIcon>
#include <QStandardPaths>
#include <QSysInfo>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "SidebarRig.h"
#include "core/documents/QXZipOperation.h"
#include "core/window/ArchiveWindowController.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"

using namespace sbtest;

namespace {

// Holds the archive's queue until released.
class HoldingOperation : public QXZipOperation {
 public:
  using QXZipOperation::QXZipOperation;
  std::shared_ptr<std::atomic<bool>> release = std::make_shared<std::atomic<bool>>(false);

 protected:
  void operateOnArchive(QXZipArchive*) override {
    while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    setSuccess(true);
  }
};

QStringList menuTitles(QMenu* menu) {
  QStringList out;
  if (!menu) return out;
  for (QAction* a : menu->actions()) out << a->text() + (a->data().toString().isEmpty() ? "" : " [" + a->data().toString() + "]");
  return out;
}

class SidebarWindow : public SidebarTest {};

TEST_F(SidebarWindow, GroupsHeightsAndContextMenus) {
  const QString a = makeZip("a.zip");
  const QString b = makeZip("b.zip");
  c->recentDocuments = {b, a};
  c->openDocuments = {a};
  c->keyWindowArchive = a;
  account("Dropbox", "acct1");
  auto linkora = account("Linkora", "linkora", false);
  open(a);
  EXPECT_EQ(sidebar()->topLevelItems(), (QStringList{"Recent Zip Files", "Places", "SubgroupDevices", "SubgroupCloud"}));
  EXPECT_EQ(texts(G::kRecent), (QStringList{"b.zip", "a.zip"}));  // a.zip is open, but already listed
  EXPECT_EQ(texts(G::kPlaces), (QStringList{G::userName(), "Documents", "Desktop", "Downloads"}));
  EXPECT_FALSE(texts(G::kDevices).isEmpty());
  EXPECT_EQ(texts(G::kCloud), (QStringList{"Linkora", "iCloud Drive", "Dropbox(acct1@localhost)", "Add Cloud"}));

  // Rows 26 px, headers 16, the volumes' header not shown.
  EXPECT_EQ(outline()->visualRect(outline()->indexFor({G::kPlaces, 0})).height(), 26);
  EXPECT_EQ(outline()->visualRect(outline()->indexFor({G::kPlaces, -1})).height(), 16);
  EXPECT_LE(outline()->visualRect(outline()->indexFor({G::kDevices, -1})).height(), 1);
  EXPECT_FALSE(outline()->model()->flags(outline()->indexFor({G::kCloud, -1})) & Qt::ItemIsSelectable);
  EXPECT_TRUE(outline()->isExpanded(outline()->indexFor({G::kCloud, -1})));
  // Each paint asks for a row's picture: it is the same icon each time, not one read and decoded again.
  const QModelIndex home = outline()->indexFor({G::kPlaces, 0});
  const QIcon homeIcon = home.data(Qt::DecorationRole).value<QIcon>();
  EXPECT_FALSE(homeIcon.isNull());
  EXPECT_EQ(home.data(Qt::DecorationRole).value<QIcon>().cacheKey(), homeIcon.cacheKey());
  qvtest::SaveScreens(window()->sidebarArea(), "sidebar-groups");

  struct Case {
    Ref ref;
    QStringList menu;
  } cases[] = {
      {{G::kRecent, 0}, {}},
      {{G::kPlaces, 1}, {}},
      {{G::kPlaces, -1}, {"Add Favorite Folder\u2026 [addFavorite]"}},
      {{G::kDevices, 0}, {}},
      {{G::kCloud, rowOf(G::kCloud, "Linkora")}, {}},
      {{G::kCloud, rowOf(G::kCloud, "iCloud Drive")}, {}},
      {{G::kCloud, rowOf(G::kCloud, "Dropbox(acct1@localhost)")}, {"Log out [acct1]"}},
      {{G::kCloud, rowOf(G::kCloud, "Add Cloud")}, {}},
  };
  for (const Case& k : cases)
    EXPECT_EQ(menuTitles(outline()->menuForRow(k.ref)), k.menu) << k.ref.group.toStdString() << " " << k.ref.row;

  // Signed in, Linkora offers its sign-out; with its folder there, iCloud Drive its advice.
  linkora->setSignedIn(true);
  EXPECT_EQ(menuTitles(outline()->menuForRow({G::kCloud, rowOf(G::kCloud, "Linkora")})), QStringList{"Log out [Linkora]"});
  QDir().mkpath(qvtest::TestRoot() + "/Library/Mobile Documents/com~apple~CloudDocs");
  UserDefaults::standard().setObject("QuovaLibraryFolder", qvtest::TestRoot() + "/Library");
  QMenu* icloud = outline()->menuForRow({G::kCloud, rowOf(G::kCloud, "iCloud Drive")});
  EXPECT_EQ(menuTitles(icloud), QStringList{"Log out [iCloud Drive]"});
  icloud->popup(outline()->mapToGlobal(QPoint(20, 20)));
  QCoreApplication::processEvents();
  qvtest::SaveScreens(icloud, "sidebar-context-menu");
  prompter.expectAlert("Please go to System Preferences", "Ok");
  icloud->actions().first()->trigger();
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; }));
  icloud->close();

  // "Log out" of an account signs it out; the group loses its row and the registry its identifier.
  QMenu* out = outline()->menuForRow({G::kCloud, rowOf(G::kCloud, "Dropbox(acct1@localhost)")});
  out->actions().first()->trigger();
  out->close();
  EXPECT_EQ(rowOf(G::kCloud, "Dropbox(acct1@localhost)"), -1);
  EXPECT_TRUE(Registry::getInstance().getMutliCloudIdentifierDictionary().value("Dropbox").toStringList().isEmpty());
}

TEST_F(SidebarWindow, CloudRowsByAccounts) {
  open(makeZip("a.zip"));
  struct Case {
    const char* name;
    int dropbox, google, onedrive;
    bool addCloud;
  } cases[] = {{"3/3/2", 3, 3, 2, true}, {"3/3/3", 3, 3, 3, false}, {"none", 0, 0, 0, true}};
  for (const Case& k : cases) {
    Registry::getInstance().reset();
    UserDefaults::standard().removeObject("MultiCloudIdentifiers");
    UserDefaults::standard().removeObject("CloudEmails");
    const std::pair<const char*, int> counts[] = {{"Dropbox", k.dropbox}, {"Google Drive", k.google}, {"OneDrive", k.onedrive}};
    for (const auto& [cloud, n] : counts)
      for (int i = 0; i < n; ++i) account(cloud, QString("%1-%2").arg(QString(cloud).remove(' ')).arg(i));
    sidebar()->loadSubgroupCloud();
    const QStringList rows = texts(G::kCloud);
    EXPECT_EQ(rows.contains("Add Cloud"), k.addCloud) << k.name;
    EXPECT_EQ(rows.size(), 2 + k.dropbox + k.google + k.onedrive + (k.addCloud ? 1 : 0)) << k.name;
  }
  QStringList lowered = texts(G::kCloud);
  for (QString& t : lowered) t = t.toLower();
  QStringList sorted = lowered;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  EXPECT_EQ(lowered, sorted);

  // A recorded account that is signed out has no row and is forgotten.
  Registry::getInstance().reset();
  UserDefaults::standard().removeObject("MultiCloudIdentifiers");
  account("Dropbox", "in");
  account("Dropbox", "out", false);
  sidebar()->loadSubgroupCloud();
  EXPECT_EQ(texts(G::kCloud), (QStringList{"Linkora", "iCloud Drive", "Dropbox(in@localhost)", "Add Cloud"}));
  EXPECT_EQ(Registry::getInstance().getMutliCloudIdentifierDictionary().value("Dropbox").toStringList(), QStringList{"in"});
  EXPECT_TRUE(Registry::getCloudAccountEmailWithAccountIdentifier("out").isNull());
}

TEST_F(SidebarWindow, PlacesVolumesBusyAndAlreadyOpen) {
  const QString a = makeZip("a.zip");
  const QString b = makeZip("b.zip");
  const QString docsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  qvwin::WriteFile(docsFolder + "/report.txt", "r");
  SidebarVolumes::setSourceForTests([] { return QList<SidebarVolume>{{"/", "", "ext4", true}}; });
  c->recentDocuments = {b, a};
  c->openDocuments = {a, b};
  c->keyWindowArchive = a;
  open(a);
  auto* pane = window()->fileExpandedViewController();

  click(G::kPlaces, "Documents");
  ASSERT_TRUE(pane->rootFolder());
  EXPECT_EQ(pane->rootFolder()->path(), docsFolder);
  EXPECT_EQ(window()->windowController()->windowMode(), 1);

  window()->windowController()->toggleSourceList();
  EXPECT_EQ(window()->windowController()->windowMode(), 0);
  click(G::kDevices, QSysInfo::machineHostName());
  EXPECT_EQ(pane->rootFolder()->path(), "/");
  EXPECT_EQ(window()->windowController()->windowMode(), 1);
  window()->windowController()->toggleSourceList();

  // Already open in another window: the alert, the selection cleared, nothing opened.
  prompter.expectAlert("", "OK");
  click(G::kRecent, "b.zip");
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("already opened in another window"));
  EXPECT_FALSE(sidebar()->selectedRow());
  EXPECT_TRUE(outline()->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_EQ(docs.front()->filePath(), a);

  // Busy: the alert and nothing else.
  auto hold = std::make_shared<HoldingOperation>(docs.front().get());
  docs.front()->performOperation(hold);
  ASSERT_TRUE(docs.front()->isBusy());
  prompter.expectAlert("Warning", "OK");
  click(G::kPlaces, "Downloads");
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("Quova is currently busy."));
  EXPECT_EQ(pane->rootFolder()->path(), "/");
  hold->release->store(true);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !docs.front()->isBusy(); }));
}

TEST_F(SidebarWindow, CloudClicks) {
  for (const char* id : {"d1", "d2", "d3"}) account("Dropbox", id);
  auto linkora = account("Linkora", "linkora", false);
  qvwin::WriteFile(accountFolder("linkora") + "/shared.txt", "s");
  open(makeZip("a.zip"));
  auto* pane = window()->fileExpandedViewController();

  // A full Dropbox: the pop-up offers the two others; one opens the sign-in of a new account.
  click(G::kCloud, "Add Cloud");
  QMenu* pop = outline()->lastMenu();
  ASSERT_TRUE(pop);
  EXPECT_EQ(menuTitles(pop), (QStringList{"Google Drive [Google Drive]", "OneDrive [OneDrive]"}));
  QCoreApplication::processEvents();
  qvtest::SaveScreens(pop, "sidebar-add-cloud");
  pop->actions().last()->trigger();
  pop->close();
  ASSERT_EQ(signIn.requests.size(), 1);
  EXPECT_EQ(signIn.requests[0].cloudName, "OneDrive");
  EXPECT_TRUE(signIn.requests[0].isAddCloud);
  EXPECT_TRUE(signIn.requests[0].accountIdentifier.startsWith("Quova OneDrive Auth"));

  // Linkora signed out opens its sign-in; signed in, the files pane shows its tree.
  click(G::kCloud, "Linkora");
  ASSERT_EQ(signIn.requests.size(), 2);
  EXPECT_EQ(signIn.shown.last(), "Linkora  add 0 recent 0");
  linkora->setSignedIn(true);
  click(G::kCloud, "Linkora");
  EXPECT_EQ(signIn.requests.size(), 2);
  ASSERT_TRUE(pane->rootFolder());
  EXPECT_TRUE(pane->isCloudFile());
  ASSERT_TRUE(qvwin::WaitFor([&] { return pane->arrayModel()->rowCount() == 1; }));
  EXPECT_EQ(window()->windowController()->windowMode(), 1);
  window()->windowController()->toggleSourceList();

  // After a one-click unzip to Dropbox the next Dropbox click only sets the root item, once: the pane
  // loads it as it comes into view.
  const NodePtr before = pane->rootFolder();
  UserDefaults::standard().setObject("LastSuccessOcuCloudName", "DropboxService");
  click(G::kCloud, "Dropbox(d1@localhost)");
  ASSERT_TRUE(pane->rootFolder());
  EXPECT_NE(pane->rootFolder(), before);
  EXPECT_TRUE(pane->isCloudFile());
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastSuccessOcuCloudName"), "");
  EXPECT_EQ(window()->windowController()->windowMode(), 1);
  window()->windowController()->toggleSourceList();
  click(G::kCloud, "Dropbox(d1@localhost)");
  EXPECT_NE(pane->rootFolder(), before);
  window()->windowController()->toggleSourceList();

  // iCloud Drive without its folder reaches the add-files chooser.
  const auto asked = panels.requests().size();
  click(G::kCloud, "iCloud Drive");
  ASSERT_TRUE(qvwin::WaitFor([&] { return panels.requests().size() == asked + 1; }));
}

TEST_F(SidebarWindow, FavouriteFolders) {
  const QString projects = qvtest::TestRoot() + "/projects";
  QDir().mkpath(projects);
  open(makeZip("a.zip"));
  panels.answer({true, {projects}, {}});
  panels.answer({true, {projects}, {}});
  panels.answer({true, {"/"}, {}});
  panels.answer({false, {}, {}});
  QMenu* add = outline()->menuForRow({G::kPlaces, -1});
  ASSERT_TRUE(add);
  for (int i = 0; i < 4; ++i) add->actions().first()->trigger();
  add->close();
  ASSERT_EQ(panels.requests().size(), 4);
  EXPECT_EQ(panels.requests()[0].prompt, "Add");
  EXPECT_EQ(panels.requests()[0].directory, QDir::homePath());
  const QStringList places = texts(G::kPlaces);
  ASSERT_EQ(places.size(), 6) << places.join(", ").toStdString();
  EXPECT_EQ(places[4], "projects");
  EXPECT_EQ(sidebar()->childrenForItem(G::kPlaces)[5].itemImage, "SidebarExternalDisk");
  EXPECT_TRUE(UserDefaults::standard().contains("fileAccessKey"));
  EXPECT_TRUE(UserDefaults::standard().contains("fileAccessKey_" + projects));
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppStoreVersionFavoritesFolder"),
            (QStringList{QUrl::fromLocalFile(projects).toString(), "file:///"}));

  // A new window restores them.
  open(makeZip("b.zip"));
  EXPECT_EQ(windows.back()->sourceViewController()->childrenForItem(G::kPlaces).size(), 6);

  // "Remove" on a favourite: its row, its stored text and its record go.
  QMenu* remove = outline()->menuForRow({G::kPlaces, 4});
  EXPECT_EQ(menuTitles(remove), QStringList{"Remove [R" + QUrl::fromLocalFile(projects).toString() + "]"});
  remove->actions().first()->trigger();
  remove->close();
  EXPECT_EQ(texts(G::kPlaces).size(), 5);
  EXPECT_FALSE(UserDefaults::standard().contains("fileAccessKey_" + projects));
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey("AppStoreVersionFavoritesFolder"), QStringList{"file:///"});
  EXPECT_TRUE(outline()->menuForRow({G::kPlaces, 2}) == nullptr);

  // Removing all keeps the four standard places.
  sidebar()->removeAllFavorites();
  EXPECT_EQ(texts(G::kPlaces), (QStringList{G::userName(), "Documents", "Desktop", "Downloads"}));
  EXPECT_FALSE(UserDefaults::standard().contains("AppStoreVersionFavoritesFolder"));
}

TEST_F(SidebarWindow, MaximiseButtonAndTheTouchBar) {
  open(makeZip("a.zip"));
  window()->maximizeButton()->click();
  EXPECT_EQ(window()->windowController()->windowMode(), 2);
  window()->maximizeButton()->click();
  EXPECT_EQ(window()->windowController()->windowMode(), 0);

  // No touch bar on this platform: none is made.
  window()->windowController()->toggleExpandedMode();
  window()->layoutAreas();
  EXPECT_EQ(TouchBar::applicationBar(), nullptr);
  window()->windowController()->toggleSourceList();
  window()->layoutAreas();

  // With one, the sidebar going out of view installs the application's bar; its button is New.
  TouchBar::setAvailableForTests(true);
  window()->windowController()->toggleExpandedMode();
  window()->layoutAreas();
  TouchBar* bar = TouchBar::applicationBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->customizationIdentifier(), "QXNSApp.maintouchBar");
  EXPECT_EQ(bar->defaultItemIdentifiers(), QStringList{"NSApp.newZipItem"});
  EXPECT_EQ(bar->item(0)->text(), "New Zip");
  EXPECT_TRUE(bar->press("NSApp.newZipItem"));
  EXPECT_EQ(c->count("newDocument"), 1);
  TouchBar::setAvailableForTests(false);
  TouchBar::setApplicationBar(nullptr);
}

}  // namespace

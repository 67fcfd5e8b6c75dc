// The files pane's widgets over real folders: the context menu's validation (the standard folders, the
// paste and sort items), sorting from the menu, drops of archive entries on each view (and refusals),
// the delete confirmation's default button, share menus of cloud links, and screens of the menus, the
// rename sheet and the confirmation.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QColumnView>
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <QTreeView>

#include "core/filespane/FileRenameSheet.h"
#include "core/filespane/FolderTreeModel.h"
#include "core/filespane/tests/PaneRig.h"
#include "platform/ColumnSettle.h"
#include "testsupport/Screens.h"
#include "ui/filespane/FilesPaneView.h"

using namespace quova;
using namespace fptest;

namespace {

// Drives the files pane through its real widgets and checks what the menus, drops, share menus,
// sheets, info windows and columns do. A test makes files under root(), loads the folder through
// the rig, picks nodes with selectNodes and then acts on the view or on a menu built for that
// selection. Listings, links and uploads finish later, so waitFor or settle stands between an
// action and the rows or counts it changes. Host callbacks are replaced with lambdas that note
// their arguments as strings, and the tests compare those lists. The shared prompter is global
// state: PaneWidgets sets it and clears it again, so two of these fixtures must not overlap.
QAction* actionNamed(QMenu* menu, const QString& name) {
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->objectName() == name) return a;
  return nullptr;
}

// Gives the sort menu as strings in menu order, so one comparison covers titles, enabled state and
// check marks. A disabled item reads "Size (off)" and a checked one "Name *". The menu must have a
// child menu named sortMenu.
QStringList sortTitles(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->findChild<QMenu*>("sortMenu")->actions())
    out << a->text() + (a->isEnabled() ? "" : " (off)") + (a->isChecked() ? " *" : "");
  return out;
}

// The payload has two lines. The extract callback in PaneWidgets cuts the first one off, so
// "archive\nentry" is recorded as "entry".
QMimeData* entriesData() {
  auto* data = new QMimeData;
  data->setData("application/x-quova-entries", "archive\nentry");
  return data;
}

// Drags the data over the view and drops it; answers whether the view took the drag.
bool dropOn(QAbstractItemView* view, QMimeData* data, Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction) {
  const QPoint at(5, 5);
  QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
  // Item views receive drags through their viewport. sendEvent delivers the event before it
  // returns, so the answer can be read from the event itself on the next line.
  QApplication::sendEvent(view->viewport(), &enter);
  // After a refusal no drop event is sent, so a false result also means that nothing was dropped.
  if (!enter.isAccepted()) return false;
  // When both copy and link are offered the view must choose link; when only copy is offered it
  // must settle for copy.
  EXPECT_EQ(enter.dropAction(), actions & Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
  QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view->viewport(), &drop);
  return true;
}

// Holds a pane, its view and a scripted prompter for one test. The prompter is declared before the
// rig and so outlives it, and the view is built on the rig's pane, so it has to go before the rig
// does.
struct PaneWidgets {
  ScriptedPrompter prompter;
  PaneRig rig;
  std::unique_ptr<FilesPaneView> view;
  QStringList drops;
  explicit PaneWidgets(int type) : rig(type) {
    // Whatever the prompter reports as a failure becomes a failure of the running test, without
    // stopping it.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    rig.pane->host().extractDroppedEntries = [this](const QMimeData* d, const QString& folder) {
      // Notes the entry and its target relative to root(), such as "entry -> drops/sub", so the
      // expected strings don't depend on where the test folder lies.
      drops << QString::fromUtf8(d->data("application/x-quova-entries")).section('\n', 1) + " -> " +
                   QDir(root()).relativeFilePath(folder);
    };
    view = std::make_unique<FilesPaneView>(rig.pane.get());
    view->resize(640, 400);
    view->show();
  }
  ~PaneWidgets() {
    // The view goes first, while the pane it was built on and the shared prompter are both still
    // in place.
    view.reset();
    // An alert announced with expectAlert that never came is still counted here, so a missing
    // prompt fails the test even if nothing waited for it.
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
  }
};

// Expands the folder's row in the list view and answers its children once the tree model holds them. A
// view whose layout is still pending only notes the expansion and lists the folder at its next layout,
// so the wait is on the rows, not on the listings under way.
NodeList expandInList(PaneWidgets& w, const QString& name) {
  // An unknown name, rows that never come and a rig that doesn't settle all give an empty list, so
  // callers must check the result before taking a node from it.
  const NodePtr folder = w.rig.child(name);
  if (!folder) return {};
  FolderTreeModel* model = w.rig.pane->treeModel();
  qobject_cast<QTreeView*>(w.view->view(1))->expand(model->indexOfNode(folder.get()));
  if (!waitFor([&] { return model->rowCount(model->indexOfNode(folder.get())) > 0; }) || !w.rig.settle()) return {};
  NodeList out;
  // The index is asked for again after the wait, as it was at each poll: a QModelIndex isn't meant
  // to be kept while the model changes.
  const QModelIndex at = model->indexOfNode(folder.get());
  for (int r = 0; r < model->rowCount(at); ++r) out << model->nodeAt(model->index(r, 0, at));
  return out;
}

}  // namespace

// The same three actions are checked twice: off for the Desktop folder itself, on for a plain file
// inside it. The guard therefore goes by the selected item and not by where it lies.
TEST(PaneMenus, StandardFoldersAreNeverRenamedDeletedOrScheduled) {
  const QString desktop = makeFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  makeFile(desktop + "/note.txt");
  makeFolder(QDir::homePath() + "/Projects");
  PaneWidgets w(1);
  w.rig.load(QDir::homePath());
  const QStringList guarded = {"presentPanelToRenameFilesInExpandedMode", "presentPanelToDeleteFilesInExpandedMode",
                               "presentPaneltoConfigScheduleDeletion"};
  w.rig.pane->selectNodes({w.rig.child("Desktop")});
  // The caller owns the menu. Its items are read without showing it, so their state must be set by
  // the time contextMenu returns; the test takes a new menu after each change of selection.
  std::unique_ptr<QMenu> menu(w.view->contextMenu());
  for (const QString& a : guarded) EXPECT_FALSE(actionNamed(menu.get(), a)->isEnabled()) << a.toStdString();
  EXPECT_EQ(actionNamed(menu.get(), "openSelectionInExpanded")->text(), "Open \u201CDesktop\u201D");
  // The menu is never popped up, so it gets its size by hand before the screen is taken.
  menu->resize(menu->sizeHint());
  qvtest::SaveScreens(menu.get(), "filespane-menu-standard-folder");

  NodePtr note;
  const NodeList onDesktop = expandInList(w, "Desktop");
  for (const NodePtr& n : onDesktop)
    if (n->name() == "note.txt") note = n;
  ASSERT_TRUE(note);
  w.rig.pane->selectNodes({note});
  // Makes sure that the nested row really became the selection; otherwise the enabled states below
  // could belong to something else.
  ASSERT_EQ(w.rig.selectedNames(), QStringList{"note.txt"});
  menu.reset(w.view->contextMenu());
  for (const QString& a : guarded) EXPECT_TRUE(actionNamed(menu.get(), a)->isEnabled()) << a.toStdString();
  EXPECT_EQ(actionNamed(menu.get(), "presentPaneltoConfigScheduleDeletion")->text(), "Add to the Deletion Schedule");
  EXPECT_EQ(actionNamed(menu.get(), "togglePreviewPanelShownInExpandedMode")->text(), "Quick Look \u201Cnote.txt\u201D");
  // The two items are refused in different ways: paste must be hidden, while the share item is
  // only required to be disabled.
  EXPECT_FALSE(actionNamed(menu.get(), "pasteItem")->isVisible());
  EXPECT_FALSE(actionNamed(menu.get(), "getShareableLinks")->isEnabled());
  menu->resize(menu->sizeHint());
  qvtest::SaveScreens(menu.get(), "filespane-menu-file");

  // Nothing selected: Open is disabled and keeps its plain title.
  w.rig.pane->clearSelection();
  menu.reset(w.view->contextMenu());
  EXPECT_FALSE(actionNamed(menu.get(), "openSelectionInExpanded")->isEnabled());
  EXPECT_EQ(actionNamed(menu.get(), "openSelectionInExpanded")->text(), "Open");
}

TEST(PaneMenus, SortItemsSortTheListsAndShowTheirKey) {
  const QString dir = makeFolder(root() + "/sort");
  for (const QString n : {"b.txt", "A.txt", "c.txt"}) makeFile(dir + '/' + n);
  PaneWidgets w(1);
  w.rig.load(dir);
  // Reads the order from the tree model's top nodes, so the sort is checked in the data and not
  // only in the header.
  auto order = [&] {
    QStringList out;
    for (const NodePtr& n : w.rig.pane->treeModel()->topNodes()) out << n->name();
    return out;
  };
  std::unique_ptr<QMenu> menu(w.view->contextMenu());
  // No title carries a star yet: before a key is chosen from the menu, none is shown as current.
  EXPECT_EQ(sortTitles(menu.get()), (QStringList{"Name", "Date Modified", "Size (off)", "Kind", "Compressed Size (off)",
                                                 "Encrypted (off)"}));
  w.rig.pane->sortListViewByMenuItemTag(1);
  EXPECT_EQ(order(), (QStringList{"A.txt", "b.txt", "c.txt"}));
  // The same tag again turns the direction round: A, b, c becomes c, b, A.
  w.rig.pane->sortListViewByMenuItemTag(1);
  EXPECT_EQ(order(), (QStringList{"c.txt", "b.txt", "A.txt"}));
  // The sort came from the menu and not from a click on the header, so the header's arrow has to
  // be brought in line separately.
  EXPECT_EQ(qobject_cast<QTreeView*>(w.view->view(1))->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  menu.reset(w.view->contextMenu());
  EXPECT_EQ(sortTitles(menu.get()).first(), "Name *");
  // Another key starts ascending.
  w.rig.pane->sortListViewByMenuItemTag(5);
  EXPECT_TRUE(w.rig.pane->sortAscending());
  EXPECT_EQ(w.rig.pane->sortKey(), "documentKind");
}

// One PDF: offered as the host's check answers for the selection's paths (a cloud item's path in its
// account), combined in the folder the first item was listed under, the shown folder read again after.
TEST(PaneMenus, CombineIntoOnePdfFollowsTheCheckAndRereadsTheFolder) {
  const QString dir = makeFolder(root() + "/pics");
  makeFile(dir + "/photo.jpg");
  makeFile(dir + "/scan.png");
  makeFile(dir + "/notes.txt");
  PaneWidgets w(1);
  QStringList checked, combined;
  // True for an empty list as well. The empty selection below is therefore refused by the pane
  // itself, not by this check.
  auto pictures = [](const QStringList& paths) {
    for (const QString& p : paths)
      if (!p.endsWith(".jpg") && !p.endsWith(".png")) return false;
    return true;
  };
  w.rig.pane->host().supportConvertToPdf = [&](const QStringList& paths) {
    // One string for each question asked, so the list shows both how often the check ran and with
    // which paths.
    checked << paths.join(',');
    return pictures(paths);
  };
  // Stands in for the host's combine: it notes the request, writes a real PDF into the folder and
  // reports back later.
  w.rig.pane->host().combineToPdf = [&](const QStringList& files, const QString& folder, std::function<void()> done) {
    QStringList names;
    for (const QString& f : files) names << QFileInfo(f).fileName();
    combined << names.join(',') + " -> " + QDir(root()).relativeFilePath(folder);
    {
      // The inner block ends the painter and then the writer, so the PDF is finished on disk
      // before the callback is queued.
      QPdfWriter pdf(folder + "/photo.pdf");
      QPainter page(&pdf);
      page.drawText(100, 100, "photo");
    }
    // Runs done from the event loop, after trigger() has returned, as a combine that takes time
    // would.
    QTimer::singleShot(0, done);
  };
  w.rig.load(dir);
  // A mixed selection is refused, pictures alone are offered, and an empty selection is refused.
  // One unsuitable file is enough to withdraw the item.
  const struct {
    QStringList names;
    bool offered;
  } cases[] = {{{"notes.txt", "photo.jpg"}, false}, {{"photo.jpg", "scan.png"}, true}, {{}, false}};
  for (const auto& c : cases) {
    NodeList nodes;
    for (const QString& n : c.names) nodes << w.rig.child(n);
    w.rig.pane->selectNodes(nodes);
    std::unique_ptr<QMenu> menu(w.view->contextMenu());
    QAction* item = actionNamed(menu.get(), "convertToOnePdf");
    // The item must exist even when it isn't offered: it is hidden and disabled, not left out of
    // the menu.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->isVisible(), c.offered) << c.names.join(',').toStdString();
    EXPECT_EQ(item->isEnabled(), c.offered) << c.names.join(',').toStdString();
  }
  // Nothing selected never asks; the selection comes in the list's order.
  EXPECT_EQ(checked, (QStringList{dir + "/notes.txt," + dir + "/photo.jpg", dir + "/photo.jpg," + dir + "/scan.png"}));

  // Selected with scan.png first on purpose: the expected "photo.jpg,scan.png" shows that the
  // rows' order counts, not the order of selecting.
  w.rig.pane->selectNodes({w.rig.child("scan.png"), w.rig.child("photo.jpg")});
  std::unique_ptr<QMenu> menu(w.view->contextMenu());
  actionNamed(menu.get(), "convertToOnePdf")->trigger();
  EXPECT_EQ(combined, QStringList{"photo.jpg,scan.png -> pics"});
  // The new file can be found as a child only once the pane's listing holds it, which is how the
  // second reading of the folder shows.
  ASSERT_TRUE(waitFor([&] { return w.rig.child("photo.pdf") != nullptr; }));

  // Cloud items: their paths in the account are checked; the combine goes to the cloud side with the
  // folder they were listed under.
  auto account = FakeCloudNode::make("account", true);
  auto scans = FakeCloudNode::make("Scans", true);
  account->add(scans);
  scans->add(FakeCloudNode::make("a.jpg", false));
  scans->add(FakeCloudNode::make("b.png", false));
  QStringList cloudCombines;
  w.rig.pane->host().combineCloudItemsToPdf = [&](const NodeList& items, const NodePtr& folder) {
    QStringList names;
    for (const NodePtr& n : items) names << n->name();
    cloudCombines << names.join(',') + " -> " + folder->name();
  };
  w.rig.pane->loadFileWithPickItem(account);
  ASSERT_TRUE(waitFor([&] { return w.rig.child("Scans") != nullptr; }));
  w.rig.pane->navigateToObject(w.rig.child("Scans"));
  ASSERT_TRUE(waitFor([&] { return w.rig.child("b.png") != nullptr; }));
  w.rig.pane->selectNodes({w.rig.child("a.jpg"), w.rig.child("b.png")});
  // Drops the answers for the local files, so that the next comparison holds just the question for
  // the cloud selection.
  checked.clear();
  menu.reset(w.view->contextMenu());
  EXPECT_TRUE(actionNamed(menu.get(), "convertToOnePdf")->isVisible());
  // The path starts below the account: "Scans/a.jpg", without the account's own name in front.
  EXPECT_EQ(checked, QStringList{"Scans/a.jpg,Scans/b.png"});
  actionNamed(menu.get(), "convertToOnePdf")->trigger();
  EXPECT_EQ(cloudCombines, QStringList{"a.jpg,b.png -> Scans"});
  // Still the one local combine from before, so the cloud items didn't go through combineToPdf as
  // well.
  EXPECT_EQ(combined.size(), 1);
}

TEST(PaneDrops, EntriesLandInTheFolderTheSelectionNames) {
  const QString dir = makeFolder(root() + "/drops");
  makeFile(dir + "/sub/inner.txt");
  makeFile(dir + "/top.txt");
  {
    // Each view gets its own block, so one fixture has cleared the shared prompter before the next
    // one sets its own. Here no node is selected, and the entry lands in the loaded folder.
    PaneWidgets w(0);
    w.rig.load(dir);
    EXPECT_TRUE(dropOn(w.view->view(0), entriesData()));
    EXPECT_EQ(w.drops, QStringList{"entry -> drops"});
    // File URLs alone are refused while dragging.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(dir + "/top.txt")});
    EXPECT_FALSE(dropOn(w.view->view(0), files));
    delete files;
  }
  {
    PaneWidgets w(1);
    w.rig.load(dir);
    const NodeList inSub = expandInList(w, "sub");
    ASSERT_FALSE(inSub.isEmpty());
    // The selected item is a file, so the drop goes to the folder that holds it, drops/sub.
    w.rig.pane->selectNodes({inSub.first()});
    ASSERT_EQ(w.rig.selectedNames(), QStringList{"inner.txt"});
    EXPECT_TRUE(dropOn(w.view->view(1), entriesData()));
    EXPECT_EQ(w.drops, QStringList{"entry -> drops/sub"});
  }
  {
    PaneWidgets w(2);
    w.rig.load(dir);
    // Here the selected item is the folder itself, and the entry goes into it.
    w.rig.pane->selectNodes({w.rig.child("sub")});
    // Offers copy alone, which takes the other branch of the action check in dropOn.
    EXPECT_TRUE(dropOn(w.view->view(2), entriesData(), Qt::CopyAction));
    EXPECT_EQ(w.drops, QStringList{"entry -> drops/sub"});
  }
}

TEST(PaneDrops, ACloudDropAsksASignedOutAccountAndUploadsOffTheMainThread) {
  PaneWidgets w(0);
  auto account = FakeCloudNode::make("account", true);
  account->add(FakeCloudNode::make("f.txt", false));
  // Both are atomic because the callback may run on a worker while the test polls from the main
  // thread. offMain is stored before uploads is raised, so it is settled once the count reads 1.
  std::atomic<bool> offMain{false};
  std::atomic<int> uploads{0};
  w.rig.pane->host().extractFilesToCloudFolder = [&](const NodePtr& folder) {
    offMain = QThread::currentThread() != qApp->thread();
    // Only the account's own node counts; an upload to some other folder would leave the count at
    // 0 and let the wait fail.
    if (folder->name() == "account") ++uploads;
  };
  w.rig.pane->loadFileWithPickItem(account);
  ASSERT_TRUE(waitFor([&] { return w.rig.child("f.txt") != nullptr; }));
  EXPECT_TRUE(dropOn(w.view->view(0), entriesData()));
  ASSERT_TRUE(waitFor([&] { return uploads == 1; }));
  EXPECT_TRUE(offMain);

  account->login = false;
  // Must be announced before the drop that brings the alert up.
  w.prompter.expectAlert("Alert", "OK");
  // The drag is still accepted from a signed-out account; the refusal comes after the drop, as the
  // alert.
  EXPECT_TRUE(dropOn(w.view->view(0), entriesData()));
  ASSERT_TRUE(waitFor([&] { return w.prompter.remaining() == 0; }));
  // Gives an upload started by mistake time to arrive. Read at once, the count could still be 1
  // for that reason alone.
  QTest::qWait(50);
  EXPECT_EQ(uploads, 1);
}

TEST(PaneSharing, EachCloudFileGetsAShareMenuWithItsLink) {
  PaneWidgets w(0);
  auto account = FakeCloudNode::make("account", true);
  for (const QString n : {"a.zip", "b.zip", "c.zip"}) account->add(FakeCloudNode::make(n, false));
  w.rig.pane->loadFileWithPickItem(account);
  ASSERT_TRUE(waitFor([&] { return w.rig.child("c.zip") != nullptr; }));
  w.rig.pane->selectNodes({w.rig.child("a.zip"), w.rig.child("b.zip"), w.rig.child("c.zip")});
  w.view->getShareableLinks();
  // The links arrive after the call returns, and each adds its own menu, so the test waits for all
  // three.
  ASSERT_TRUE(waitFor([&] { return w.view->shareMenus().size() == 3; }));
  QStringList got;
  // The third action carries the link as its data. It is found by position, here and below, so an
  // item put before it would break both places.
  for (const auto& m : w.view->shareMenus()) got << m->title() + " " + m->actions()[2]->data().toString();
  // Sorted so that the comparison doesn't hang on the order in which the menus were added.
  got.sort();
  EXPECT_EQ(got, (QStringList{"a.zip https://share.example/a.zip", "b.zip https://share.example/b.zip",
                              "c.zip https://share.example/c.zip"}));
  QMenu* first = w.view->shareMenus().first();
  first->resize(first->sizeHint());
  qvtest::SaveScreens(first, "filespane-share-menu");
  w.prompter.expectAlert("Copy Link", "OK");
  first->actions()[2]->trigger();
  // Only the start of the link is compared, as any of the three files may own the first menu.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("https://share.example/"));

  // An account whose address is not verified: the alert, no menu.
  for (const auto& m : w.view->shareMenus())
    if (m) m->close();
  QCoreApplication::processEvents();
  auto unverified = FakeCloudNode::make("d.zip", false);
  // In this case the link field holds a marker instead of an address, and it must come out as an
  // alert.
  unverified->link = "kCopyLinkToPasteboardEmailNotVerified";
  account->add(unverified);
  // Clears the account's stored children, after which the wait below expects d.zip to turn up in
  // the pane.
  account->setChildren(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return w.rig.child("d.zip") != nullptr; }));
  w.rig.pane->selectNodes({w.rig.child("d.zip")});
  w.prompter.expectAlert("not verified", "OK");
  w.view->getShareableLinks();
  ASSERT_TRUE(waitFor([&] { return w.prompter.remaining() == 0; }));
}

TEST(PaneScreens, TheRenameSheetAndTheDeleteConfirmation) {
  const QString dir = makeFolder(root() + "/screens");
  makeFile(dir + "/quarterly report.txt", "q");
  PaneRig rig(0);
  FilesPaneView view(rig.pane.get());
  view.resize(640, 400);
  view.show();
  rig.load(dir);
  rig.pane->selectNodes({rig.child("quarterly report.txt")});
  // The real prompter: the sheet and the alert are window-modal on the pane's window.
  rig.pane->host().sheetWindow = [&] { return static_cast<QWidget*>(&view); };
  rig.pane->presentPanelToRenameFilesInExpandedMode();
  FileRenameSheet* sheet = rig.pane->renameSheet();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
  // The field leaves the extension out, while the delete alert further down names the whole file.
  EXPECT_EQ(sheet->nameField()->text(), "quarterly report");
  QTest::keyClicks(sheet->nameField(), "/x");
  // Typing replaces the proposed name, so it must have been selected, and the slash is turned into
  // a dash: "/x" gives "-x".
  EXPECT_EQ(sheet->nameField()->text(), "-x");
  qvtest::SaveScreens(sheet, "filespane-rename-sheet");
  // Closes the sheet without renaming, so the file keeps the name that the delete part relies on.
  sheet->reject();
  QCoreApplication::processEvents();

  rig.pane->deleteFilesDirectlyWithAlert();
  // The call hands back no box, so the visible message box is looked up among the top-level
  // widgets.
  QMessageBox* box = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMessageBox*>(t); m && m->isVisible()) box = m;
    return box != nullptr;
  }));
  EXPECT_EQ(box->text(), "Delete \"quarterly report.txt\"?");
  qvtest::SaveScreens(box, "filespane-delete-confirmation");
  // Return answers the default button, Cancel.
  QTest::keyClick(box, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(dir + "/quarterly report.txt"));
}

TEST(PaneInfo, GetInfoTwiceKeepsOneWindowAndNothingSelectedShowsTheFolder) {
  const QString dir = makeFolder(root() + "/info");
  makeFile(dir + "/a.txt");
  PaneWidgets w(0);
  w.rig.load(dir);
  w.rig.pane->selectNodes({w.rig.child("a.txt")});
  w.view->showGetInfoWindow();
  // Info windows are looked up by path. The second request for a.txt must give back this same
  // pointer, not a new window.
  QWidget* first = w.view->getInfoWindow(dir + "/a.txt");
  ASSERT_TRUE(first);
  w.view->showGetInfoWindow();
  EXPECT_EQ(w.view->getInfoWindow(dir + "/a.txt"), first);
  w.rig.pane->clearSelection();
  w.view->showGetInfoWindow();
  EXPECT_TRUE(w.view->getInfoWindow(dir));
}

TEST(PaneColumns, ColumnsScrollToWholeColumnsAndAFileAddsNoEmptyColumn) {
  const QString dir = makeFolder(root() + "/cols");
  makeFile(dir + "/a/b/c/deep.txt");
  makeFile(dir + "/a/b/other.txt");
  PaneWidgets w(2);
  // A narrow window, so that going three folders down can push the columns past its width and make
  // them scroll.
  w.view->resize(420, 300);
  w.rig.load(dir);
  auto* columns = qobject_cast<QColumnView*>(w.view->view(2));
  ASSERT_TRUE(columns);
  // The lists that take up room in the column view. Hidden ones and those of zero width are left
  // out, so their number can be compared before and after a file is chosen.
  auto shown = [&] {
    QList<QAbstractItemView*> out;
    for (auto* c : columns->viewport()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
      if (c->isVisible() && c->width() > 0) out << c;
    return out;
  };
  // True at the left end, or when some column starts exactly at the viewport's left edge. With
  // columns at -30 and 170, for instance, the scroll has stopped inside a column and this is
  // false.
  auto atAnEdge = [&] {
    const int value = columns->horizontalScrollBar()->value();
    if (value == 0) return true;
    for (QAbstractItemView* c : shown())
      if (c->x() == 0) return true;
    return false;
  };
  // The scroll rests once the settling timer, restarted by every scroll step, has run out.
  auto* settleTimer = columns->findChild<ColumnSettle*>()->findChild<QTimer*>();
  ASSERT_TRUE(settleTimer);
  // The timer is looked at twice because listings that finish during settle can scroll the columns
  // and start it again.
  auto rest = [&] { return waitFor([&] { return !settleTimer->isActive(); }) && w.rig.settle() && !settleTimer->isActive(); };
  // Down to a/b/c, folder by folder, as clicks would go.
  QModelIndex at;
  // The index starts out invalid, which stands for the model's root; each round looks for the name
  // among its children and then steps down to the match.
  for (const QString name : {"a", "b", "c"}) {
    ASSERT_TRUE(w.rig.settle());
    QModelIndex next;
    for (int r = 0; r < w.rig.pane->treeModel()->rowCount(at); ++r)
      if (w.rig.pane->treeModel()->index(r, 0, at).data().toString() == name) next = w.rig.pane->treeModel()->index(r, 0, at);
    ASSERT_TRUE(next.isValid()) << name.toStdString();
    columns->setCurrentIndex(next);
    at = next;
    ASSERT_TRUE(rest()) << name.toStdString();
    EXPECT_TRUE(atAnEdge()) << name.toStdString();
  }
  ASSERT_TRUE(w.rig.settle());
  // Counted with c selected, so the column for c's contents is already included.
  const qsizetype folders = shown().size();
  const QModelIndex file = w.rig.pane->treeModel()->index(0, 0, at);
  ASSERT_EQ(file.data().toString(), "deep.txt");
  columns->setCurrentIndex(file);
  ASSERT_TRUE(rest());
  // QColumnView can show a further column beside a selected file. An equal count shows that none
  // was added here.
  EXPECT_EQ(shown().size(), folders);
  EXPECT_TRUE(atAnEdge());
  qvtest::SaveScreens(w.view.get(), "filespane-columns-file");
}

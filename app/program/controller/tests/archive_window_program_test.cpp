// The archive window as the program assembles it (its real ProgramWindowHost, files pane and
// sidebar): a damaged archive opened from the files pane, a recent row or a drop leaves the window on
// what it showed; the toolbar's items follow the archive's abilities and an add it cannot take says
// why; an unzip into the files pane's cloud folder arrives there, and one into its local folder shows
// the new items selected; a renamed archive renames its window and its recent entry; a copy taken out
// of an archive is no recent archive; a converted archive's window takes the panel's filter; a right
// click shows the entry commands; a member no application opens offers the applications; Return
// confirms the rename sheets.
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/MnemonicTitles.h"
#include "platform/Panels.h"
#include "platform/WidgetPrompter.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "program/controller/tests/AssembledApplicationFixture.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/window/ArchiveOpenCommands.h"
#include "ui/window/ArchivePanelCommands.h"
#include "ui/window/QXActionPaneViewController.h"

using namespace quova;

namespace {

class ArchiveWindowProgram : public qvtest::AssembledApplication {
 protected:
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Panels::setShared(nullptr);
    AssembledApplication::TearDown();
  }
  // Starts the program with the archive and answers its window once its load has ended.
  QXZipArchiveWindow* launchWith(const QString& archive) {
    app->launch({archive}, {}, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowOf(archive) != nullptr && !app->controller().isBusy(); }, 20000));
    QXZipArchiveWindow* w = windowOf(archive);
    if (w) w->validateMenus();
    return w;
  }
  static QString write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // 300 random bytes under an archive's name.
  static QString damaged(const QString& path) {
    QByteArray bytes(300, '\0');
    for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
    return write(path, bytes);
  }
  static QAction* toolbarItem(QXZipArchiveWindow* w, const char* name) {
    return w->findChild<QToolBar*>("toolbar")->findChild<QAction*>(name);
  }
  static QStringList names(const NodeList& nodes) {
    QStringList out;
    for (const NodePtr& n : nodes) out << n->name();
    out.sort();
    return out;
  }
  bool settled(QXFileExpandedViewController* pane) {
    return QTest::qWaitFor([&] { return !pane->arrayModel()->isLoading() && !pane->treeModel()->isLoading(); }, 10000);
  }
  // The window ended where it was: its archive loaded again, its title and the application alive.
  void expectStillShowing(QXZipArchiveWindow* w, const QString& archive) {
    QXZipArchive* doc = w->archiveViewController()->zipArchive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !app->controller().isBusy(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(windowOf(archive), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(doc->filePath(), archive);
    EXPECT_NE(doc->rootFolder()->entryForPath("a.txt"), nullptr);
    EXPECT_EQ(w->windowTitle(), QFileInfo(archive).fileName());
    EXPECT_EQ(w->archiveViewController()->loadFailure(), QXZipArchiveViewController::LoadFailure::None);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(prompter.log().join("\n").contains("Cannot open file 'broken.zip'. It does not appear to be a valid archive."))
        << prompter.log().join("\n").toStdString();
  }
};

}  // namespace

TEST_F(ArchiveWindowProgram, ADamagedArchiveOpenedInTheWindowLeavesItOnWhatItShowed) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString a = makeZip("a.zip");
  const QString broken = damaged(documents + "/broken.zip");
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(app->controller().recentDocuments().value(0), a);

  // From the files pane maximised over the archive pane: the window comes back to the pane, on its
  // folder.
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  w->windowController()->toggleExpandedMode();
  w->windowController()->toggleMaxModeFromExpandedMode();
  ASSERT_EQ(w->windowController()->windowMode(), 3);
  pane->loadFileWithUrl(QUrl::fromLocalFile(documents));
  ASSERT_TRUE(QTest::qWaitFor([&] { return names(pane->arrayModel()->topNodes()).contains("broken.zip"); }, 10000));
  NodePtr node;
  for (const NodePtr& n : pane->arrayModel()->topNodes())
    if (n->name() == "broken.zip") node = n;
  prompter.expectAlert("Quova", "OK");
  pane->navigateToObject(node);
  expectStillShowing(w, a);
  EXPECT_EQ(w->windowController()->windowMode(), 3);
  EXPECT_EQ(pane->rootFolder()->path(), documents);
  EXPECT_FALSE(app->controller().recentDocuments().contains(broken));

  // From a recent row of the sidebar, for a file damaged since it was opened.
  w->windowController()->toggleSourceList();
  app->controller().DocumentController::noteNewRecentDocument(broken);
  app->controller().DocumentController::noteNewRecentDocument(a);
  QXSourceListViewController* sidebar = w->sourceViewController();
  sidebar->clearRecentFiles();
  int row = -1;
  for (int i = 0; i < sidebar->childrenForItem("Recent Zip Files").size(); ++i)
    if (sidebar->displayText("Recent Zip Files", i) == "broken.zip") row = i;
  ASSERT_GE(row, 0);
  prompter.expectAlert("Quova", "OK");
  w->sourceOutlineView()->clickRow({"Recent Zip Files", row});
  expectStillShowing(w, a);
  EXPECT_EQ(app->controller().recentDocuments().value(0), a);

  // Dropped on the archive pane.
  QMimeData drop;
  drop.setUrls({QUrl::fromLocalFile(broken)});
  prompter.expectAlert("Quova", "OK");
  ASSERT_TRUE(w->archiveViewController()->performDragOperation(&drop));
  expectStillShowing(w, a);

  // A good archive loaded the same way takes the window and the top of the recent list.
  const QString b = makeZip("b.zip");
  w->archiveViewController()->loadRecentArchiveWithUrl(b);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->isBusy() && doc->rootFolder()->entryForPath("a.txt"); }, 20000));
  QCoreApplication::processEvents();
  EXPECT_EQ(doc->filePath(), b);
  EXPECT_EQ(w->windowTitle(), "b.zip");
  EXPECT_EQ(app->controller().recentDocuments().value(0), b);
}

TEST_F(ArchiveWindowProgram, TheToolbarFollowsWhatTheArchiveCanDoAndAnAddItCannotTakeSaysWhy) {
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString src = qvtest::TestRoot() + "/photos";
  write(src + "/a.txt", "a");
  const QString tgz = qvtest::TestRoot() + "/photos.tar.gz";
  ASSERT_EQ(QProcess::execute("tar", {"czf", tgz, "-C", src, "a.txt"}), 0);
  QXZipArchiveWindow* w = launchWith(tgz);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(toolbarItem(w, "addItem")->isEnabled());
  EXPECT_TRUE(toolbarItem(w, "unzipItem")->isEnabled());
  QMenu* addFrom = toolbarItem(w, "addFromItem")->menu();
  emit addFrom->aboutToShow();
  for (QAction* a : addFrom->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  QMenu* unzipTo = toolbarItem(w, "unzipToItem")->menu();
  emit unzipTo->aboutToShow();
  EXPECT_TRUE(unzipTo->actions().first()->isEnabled());
  // The add itself, as a key or a script reaches it: its alert, and no panel to choose files in.
  prompter.expectAlert("Add Fail", "OK");
  w->panelCommands()->presentPanelToAddFiles();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(panels.requests().isEmpty());

  // An empty Zip archive takes files and has nothing to unzip; the one-click unzip likewise.
  const QString empty = qvtest::TestRoot() + "/empty.zip";
  write(empty, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  QXZipArchiveWindow* e = launchWith(empty);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(toolbarItem(e, "addItem")->isEnabled());
  EXPECT_FALSE(toolbarItem(e, "unzipItem")->isEnabled());
  QXActionPaneViewController* actions = e->actionPaneViewController();
  ASSERT_NE(actions->findChild<QWidget*>("ocuSegmentControl"), nullptr);
  EXPECT_FALSE(actions->findChild<QWidget*>("ocuSegmentControl")->isEnabled());
  // The encryption preferences button has no command: never enabled.
  EXPECT_FALSE(actions->findChild<QToolButton*>("encryptionPreferencesButton")->isEnabled());
}

TEST_F(ArchiveWindowProgram, AnUnzipIntoTheFilesPanesCloudFolderArrivesThere) {
  const QString a = makeZip("a.zip", {"one.txt", "two.txt"});
  const QString account = qvtest::TestRoot() + "/account";
  QDir().mkpath(account + "/inbox");
  auto service = Stratoline::LocalFolderService::create({account.toStdString(), "acct1", "Dropbox", true});
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acct1", service);
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  w->windowController()->toggleExpandedMode();
  pane->loadFileWithPickItem(PickerItemNode::make(PickerItemRef::initWithCloudService(service)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return names(pane->arrayModel()->topNodes()) == QStringList{"inbox"}; }, 10000));
  EXPECT_TRUE(w->archiveViewController()->collaborators()->filesPaneIsCloud());

  // The toolbar's Unzip, then the selection bar's "Unzip To Files Pane".
  w->archiveViewController()->currentViewObjectController()->setSelectedObjects({doc->rootFolder()->entryForPath("one.txt")});
  toolbarItem(w, "unzipItem")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(account + "/one.txt") && !app->controller().isBusy(); }, 20000));
  w->archiveViewController()->currentViewObjectController()->setSelectedObjects({doc->rootFolder()->entryForPath("two.txt")});
  w->archiveViewController()->unzipSelectionBarController()->moreActionChosen("Unzip To Files Pane");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(account + "/two.txt") && !app->controller().isBusy(); }, 20000));
  QFile one(account + "/one.txt");
  ASSERT_TRUE(one.open(QIODevice::ReadOnly));
  EXPECT_EQ(one.readAll(), "data of one.txt");
}

TEST_F(ArchiveWindowProgram, AnUnzipIntoTheFilesPanesFolderShowsTheNewItemsSelected) {
  const QString a = makeZip("a.zip", {"one.txt", "sub/two.txt"});
  const QString shown = qvtest::TestRoot() + "/pane-folder";
  write(shown + "/old.txt", "old");
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  w->windowController()->toggleExpandedMode();
  pane->loadFileWithUrl(QUrl::fromLocalFile(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return names(pane->arrayModel()->topNodes()) == QStringList{"old.txt"}; }, 10000));
  // In the icon view and in the list view.
  for (const auto& [view, member] : {std::pair{0, "one.txt"}, std::pair{1, "sub/"}}) {
    pane->setViewType(view);
    ASSERT_TRUE(settled(pane));
    w->archiveViewController()->currentViewObjectController()->setSelectedObjects({doc->rootFolder()->entryForPath(member)});
    toolbarItem(w, "unzipItem")->trigger();
    const QString name = QString(member).remove('/');
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(pane->selectedObjects()) == QStringList{name}; }, 20000))
        << "view " << view << ": " << names(pane->selectedObjects()).join(",").toStdString();
    EXPECT_TRUE(QFileInfo::exists(shown + "/" + name));
    EXPECT_TRUE(names(pane->allObjects()).contains(name));
  }
}

TEST_F(ArchiveWindowProgram, AnUnzipOfTheWholeArchiveIntoTheFilesPanesFolderShowsItsItemsSelected) {
  const QString a = makeZip("a.zip", {"one.txt", "sub/two.txt"});
  const QString shown = qvtest::TestRoot() + "/pane-folder";
  write(shown + "/old.txt", "old");
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  w->windowController()->toggleExpandedMode();
  pane->loadFileWithUrl(QUrl::fromLocalFile(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return names(pane->arrayModel()->topNodes()) == QStringList{"old.txt"}; }, 10000));
  pane->setViewType(0);
  ASSERT_TRUE(settled(pane));
  w->archiveViewController()->currentViewObjectController()->setSelectedObjects({});
  toolbarItem(w, "unzipItem")->trigger();
  const QStringList expected{"one.txt", "sub"};
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QStringList selected = names(pane->selectedObjects());
    selected.sort();
    return selected == expected;
  }, 20000)) << names(pane->selectedObjects()).join(",").toStdString();
  EXPECT_TRUE(QFileInfo::exists(shown + "/sub/two.txt"));
}

TEST_F(ArchiveWindowProgram, ARenamedArchiveRenamesItsWindowAndItsRecentEntry) {
  const QString docs = makeZip("docs.zip");
  QXZipArchiveWindow* w = launchWith(docs);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "docs.zip");
  w->archiveViewController()->renameZipArchiveWithNewName("holiday");
  const QString holiday = qvtest::TestRoot() + "/holiday.zip";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(holiday); }, 10000));
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFileInfo::exists(docs));
  EXPECT_EQ(w->windowTitle(), "holiday.zip");
  EXPECT_EQ(app->controller().recentDocuments().value(0), holiday);
  EXPECT_FALSE(app->controller().recentDocuments().contains(docs));
  QXSourceListViewController* sidebar = w->sourceViewController();
  QStringList recent;
  for (int i = 0; i < sidebar->childrenForItem("Recent Zip Files").size(); ++i) recent << sidebar->displayText("Recent Zip Files", i);
  EXPECT_TRUE(recent.contains("holiday.zip")) << recent.join(", ").toStdString();
  EXPECT_FALSE(recent.contains("docs.zip")) << recent.join(", ").toStdString();
}

// A member opened from an archive is a temporary copy: it opens in a window of its own but is no recent
// archive.
TEST_F(ArchiveWindowProgram, ATemporaryCopyOpenedFromAnArchiveIsNoRecentArchive) {
  const QString a = makeZip("a.zip");
  ASSERT_NE(launchWith(a), nullptr);
  const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvQL.XXXXXX");
  ASSERT_FALSE(folder.isEmpty());
  const QString copy = folder + "/inner.zip";
  ASSERT_TRUE(QFile::copy(makeZip("inner.zip"), copy));
  ASSERT_NE(app->controller().openDocumentWithContentsOfURL(copy, true, nullptr), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(copy) != nullptr && !app->controller().isBusy(); }, 20000));
  EXPECT_FALSE(app->controller().recentDocuments().contains(copy)) << app->controller().recentDocuments().join(", ").toStdString();
  EXPECT_EQ(app->controller().recentDocuments().value(0), a);
}

// Convert Selected File(s)... with a named filter chosen in its panel: the converted archive's window
// shows that filter in its action pane, as the next add there uses it.
TEST_F(ArchiveWindowProgram, TheConvertedArchivesWindowShowsTheFilterThePanelChose) {
  ScriptedPanels panels;
  Panels::setShared(&panels);
  UserDefaults::standard().setObject("Filter", QVariantList{
      QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
      QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{"*.dat"}}}});
  const QString a = makeZip("a.zip", {"a.txt", "b.dat"});
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  w->archiveViewController()->currentViewObjectController()->setSelectedObjects(
      {doc->rootFolder()->entryForPath("a.txt"), doc->rootFolder()->entryForPath("b.dat")});
  const QString converted = qvtest::TestRoot() + "/converted.zip";
  panels.answer({true, {converted}, qvtest::TestRoot()}, [](const PanelRequest& r) {
    auto* accessory = static_cast<QXZipAndEmailAccessoryViewController*>(r.accessory);
    accessory->filterButton()->setChecked(true);
    accessory->filterSelectButton()->filterSelectAction(1);
  });
  w->archiveViewController()->presentPanelToConvertFiles();
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(converted) != nullptr && !app->controller().isBusy(); }, 30000));
  QCoreApplication::processEvents();
  QProcess unzip;
  unzip.start("unzip", {"-Z1", converted});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(unzip.readAllStandardOutput(), "a.txt\n");
  QXZipArchiveWindow* other = windowOf(converted);
  EXPECT_EQ(other->archiveViewController()->selectFilterIndex(), 1);
  EXPECT_EQ(other->actionPaneViewController()->filterSelectButton()->currentIndex(), 1);
  EXPECT_EQ(w->archiveViewController()->selectFilterIndex(), 0);
}

// A right-click on an entry selects it and shows the entry commands that apply to it; on the empty
// pane, the selection goes and the commands of a selection are off.
TEST_F(ArchiveWindowProgram, ARightClickInTheArchivePaneShowsTheEntryCommands) {
  const QString a = makeZip("a.zip", {"a.txt", "b.txt"});
  QXZipArchiveWindow* w = launchWith(a);
  ASSERT_NE(w, nullptr);
  w->archiveViewController()->switchViewType(1);
  QAbstractItemView* list = w->contentView(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2; }, 5000));
  // On the name's text.
  const QString clicked = list->model()->index(1, 0).data().toString();
  const QPoint name = list->visualRect(list->model()->index(1, 0)).topLeft() + QPoint(30, 8);
  QContextMenuEvent onEntry(QContextMenuEvent::Mouse, name, list->viewport()->mapToGlobal(name));
  QApplication::sendEvent(list->viewport(), &onEntry);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QStringList shown, enabled;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator() || !item->isVisible()) continue;
    // As they read: the menu carries its mnemonics.
    shown << MnemonicTitles::plain(item->text());
    if (item->isEnabled()) enabled << MnemonicTitles::plain(item->text());
  }
  EXPECT_EQ(shown, (QStringList{"Open \"" + clicked + "\"", "Open With", "Quick Look \"" + clicked + "\"", "Unzip To...",
                                "Rename Selected File...", "Delete Selected File(s)...", "Get Info"}))
      << shown.join(" | ").toStdString();
  EXPECT_EQ(enabled, shown) << enabled.join(" | ").toStdString();
  EXPECT_EQ(w->archiveViewController()->selectedObjects().size(), 1);
  QAction* info = nullptr;
  for (QAction* item : menu->actions())
    if (MnemonicTitles::plain(item->text()) == "Get Info") info = item;
  menu->close();
  info->trigger();
  EXPECT_NE(w->openCommands()->getInfoWindow(clicked), nullptr);

  const QPoint empty(list->viewport()->width() - 5, list->viewport()->height() - 5);
  QContextMenuEvent onNothing(QContextMenuEvent::Mouse, empty, list->viewport()->mapToGlobal(empty));
  QApplication::sendEvent(list->viewport(), &onNothing);
  menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(w->archiveViewController()->selectedObjects().isEmpty());
  for (QAction* item : menu->actions()) {
    if (item->text() == "Get Info" || item->text().startsWith("Rename")) {
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }
  }
  menu->close();
}

// Opening a member whose type no application is set up for says so and offers the desktop's
// applications; the chosen one opens the member's copy.
TEST_F(ArchiveWindowProgram, OpeningAMemberNoApplicationOpensOffersTheApplications) {
  // The test's desktop has no applications but the one this test makes; its MIME database stays, as
  // the archive is known by its type.
  const QString src = qvtest::TestRoot() + "/blob";
  QByteArray bytes(64, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 37 + 11);
  write(src + "/data.qvblob", bytes);
  const QString zip = qvtest::TestRoot() + "/blob.zip";
  ASSERT_EQ(QProcess::execute("zip", {"-qj", zip, src + "/data.qvblob"}), 0);
  const QString copied = qvtest::TestRoot() + "/opened.bin";
  write(QString(qgetenv("XDG_DATA_HOME")) + "/applications/qvcopier.desktop",
        QString("[Desktop Entry]\nType=Application\nName=Copier\nExec=/bin/cp %f %1\n").arg(copied).toUtf8());
  QXZipArchiveWindow* w = launchWith(zip);
  ASSERT_NE(w, nullptr);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  prompter.expectAlert("No application is set up to open \u201Cdata.qvblob\u201D.", "Open With...");
  prompter.expect({"dialog", "applicationChooser", "accept", [](QDialog* d) {
                     auto* list = d->findChild<QListWidget*>("applications");
                     ASSERT_NE(list, nullptr);
                     const auto found = list->findItems("Copier", Qt::MatchExactly);
                     ASSERT_EQ(found.size(), 1);
                     list->setCurrentItem(found.first());
                   }});
  w->archiveViewController()->openFiles({doc->rootFolder()->entryForPath("data.qvblob")->shared_from_this()}, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(copied) && prompter.remaining() == 0; }, 20000))
      << prompter.log().join("\n").toStdString();
  QFile f(copied);
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.size() == bytes.size(); }, 5000));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
}

// Return in the rename sheet's field confirms it, as its OK does: the archive's own sheet and an
// entry's, through the desktop's own dialogs.
TEST_F(ArchiveWindowProgram, ReturnInTheRenameSheetConfirmsIt) {
  const QString docs = makeZip("docs.zip", {"a.txt"});
  QXZipArchiveWindow* w = launchWith(docs);
  ASSERT_NE(w, nullptr);
  // It outlives the windows it showed sheets on, as the program's own does.
  static WidgetPrompter desktop;
  Prompter::setShared(&desktop);
  const auto back = qScopeGuard([&] { Prompter::setShared(&prompter); });
  const auto typeAndReturn = [](const QString& name) {
    QLineEdit* field = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        for (QLineEdit* f : top->findChildren<QLineEdit*>("fileNameField"))
          if (f->isVisible()) field = f;
      return field != nullptr;
    }, 5000));
    if (!field) return;
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
  };
  QXZipArchiveViewController* vc = w->archiveViewController();
  vc->presentPanelToRenameZipArchive();
  typeAndReturn("holiday");
  const QString holiday = qvtest::TestRoot() + "/holiday.zip";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(holiday); }, 10000));
  QXZipArchive* doc = vc->zipArchive();
  vc->currentViewObjectController()->setSelectedObjects({doc->rootFolder()->entryForPath("a.txt")});
  vc->presentPanelToRenameFiles();
  typeAndReturn("b");
  ASSERT_TRUE(QTest::qWaitFor([&] { return doc->rootFolder()->entryForPath("b.txt") && !doc->isBusy(); }, 20000));
  QProcess unzip;
  unzip.start("unzip", {"-Z1", holiday});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(unzip.readAllStandardOutput(), "b.txt\n");
}

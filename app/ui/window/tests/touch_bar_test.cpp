// The archive window's touch bar as data: the state table in its order of conditions, the items of
// each state, the scrolling rows' geometry, and the bar the window builds on the platform's fake,
// pressed through it: Quick Look and Get Info, the files pane's unzip, and the delete confirmation,
// whose touch-bar buttons end the sheet with their answer.
#include <QAbstractItemView>
#include <QAction>
#include <QToolBar>

#include "ArchiveWindowFixture.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/ArchiveTouchBar.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Panels.h"
#include "platform/PreviewPanel.h"
#include "platform/TouchBar.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Tests the touch bar at two levels: first the ArchiveTouchBar tables, which need no window, then
// the bar that an archive window builds from them. The short item names used here become full
// identifiers through id(), and both levels are compared by these. The window tests change the
// selection or the host and call resetTouchBar() before they read the bar again. They press items
// by identifier and look for the effect in the controller, the scripted panels or the files on
// disk.
QString id(const QString& name) { return ArchiveTouchBar::identifier(name); }

TEST(TouchBarModelTest, TheStateTableTestsItsConditionsInOrder) {
  using C = ArchiveTouchBar::Conditions;
  struct Case {
    C conditions;
    int state;
  };
  // Each of the first four rows drops the condition that decided the row before it and leaves
  // later ones set, so a wrong order of tests would give another state. The last two differ only
  // in the files pane flag, which matters only once something is selected: 3 with it, 2 without.
  const Case cases[] = {
      {{true, true, true, 3, true}, 4},     // deleting the archive comes first
      {{false, true, true, 3, true}, 5},    // then deleting entries
      {{false, false, true, 3, true}, 0},   // then an empty archive
      {{false, false, false, 0, true}, 1},  // then nothing selected
      {{false, false, false, 2, true}, 3},  // selected beside the files pane
      {{false, false, false, 2, false}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveTouchBar::stateFor(c.conditions), c.state);
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(4, false), (QStringList{id("cancelItem"), id("deleteZipItem")}));
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(5, false), (QStringList{id("cancelItem"), id("deleteFileItem")}));
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(0, true), QStringList{id("addfilePopoverItem")});
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(2, false),
            (QStringList{id("unzipPopoverItem"), id("quickLookItem"), id("getInfoItem")}));
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(3, false),
            (QStringList{id("unzipWithDestinationItem"), id("quickLookItem"), id("getInfoItem")}));
  // The states run from 0 to 5. A number on either side of that range gives an empty list.
  EXPECT_TRUE(ArchiveTouchBar::identifiersForState(6, false).isEmpty());
  EXPECT_TRUE(ArchiveTouchBar::identifiersForState(-1, false).isEmpty());
  // The fifth item of state 1 shares directly only with a default share service.
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(1, true).value(4), id("shareWithDefaultCloudItem"));
  // QList::value() returns an empty string for an index past the end, so a list that is too short
  // fails the comparison instead of stopping the program.
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(1, false).value(4), id("sharePopoverItem"));
  EXPECT_EQ(ArchiveTouchBar::identifiersForState(1, false).mid(0, 4),
            (QStringList{id("addfilePopoverItem"), id("unzipPopoverItem"), id("mailItem"), id("linkPopoverItem")}));
}

TEST(TouchBarModelTest, ItemsRowsAndTheirGeometry) {
  const auto add = ArchiveTouchBar::itemForIdentifier(id("addfilePopoverItem"));
  ASSERT_TRUE(add);
  EXPECT_EQ(add->kind, TouchBarItem::Kind::Popover);
  EXPECT_EQ(add->image, "touchbar-add");
  // A popover item does not contain its buttons. It names a row, and the row is looked up through
  // the same function as the item.
  const auto row = ArchiveTouchBar::itemForIdentifier(add->popoverRow);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->kind, TouchBarItem::Kind::ScrollRow);
  // The loop below reads six buttons by index, so a different count has to end the test here.
  ASSERT_EQ(row->buttons.size(), 6);
  EXPECT_EQ(row->frame, QRect(0, 0, 960, 44));
  // Buttons 150 wide start every 160 points, which leaves a gap of 10. Six such steps make the
  // row's width of 960, and the last button covers 800 to 950.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row->buttons.at(i).frame, QRect(160 * i, 0, 150, 30));
  EXPECT_EQ(row->buttons.at(0).title, "from this Mac");
  EXPECT_EQ(row->buttons.at(0).action, "presentPanelToAddFiles:");
  EXPECT_EQ(row->buttons.at(4).image, "dialog-Google Drive");
  const auto share = ArchiveTouchBar::itemForIdentifier(id("shareScrollItem"));
  ASSERT_TRUE(share);
  QList<int> tags;
  for (const TouchBarButton& b : share->buttons) tags << b.tag;
  // The tags are listed in the order of the buttons, and the first two are swapped. The service
  // therefore has to be looked up by tag and not by position.
  EXPECT_EQ(tags, (QList<int>{1, 0, 2, 3}));
  EXPECT_EQ(ArchiveTouchBar::serviceForShareTag(3), "OneDrive");
  const auto link = ArchiveTouchBar::itemForIdentifier(id("linkScrollItem"));
  EXPECT_EQ(link->buttons.at(3).action, "composeMailAndInsertTheLinkUsingOneDrive:");
  const auto look = ArchiveTouchBar::itemForIdentifier(id("quickLookItem"));
  EXPECT_EQ(look->buttons.at(0).image, "touchbar-eye");
  EXPECT_TRUE(look->buttons.at(0).title.isEmpty());
  EXPECT_EQ(ArchiveTouchBar::itemForIdentifier(id("cancelItem"))->buttons.at(0).title, "cancel");
  // An unknown name gives an empty result, which is why the lookups above are asserted before they
  // are used.
  EXPECT_FALSE(ArchiveTouchBar::itemForIdentifier(id("nothing")));
}

class TouchBarWindowTest : public qvwin::ArchiveWindowTest {
 protected:
  ScriptedPanels panels;

  void SetUp() override {
    WindowTest::SetUp();
    // Both the touch bar's availability and the shared panels are global and have to be in place
    // before a test calls open(), since the window builds its bar from them.
    TouchBar::setAvailableForTests(true);
    Panels::setShared(&panels);
  }
  void TearDown() override {
    // The window is closed while the scripted panels and the touch bar are still there. The shared
    // pointer is cleared afterwards, because the panels it points to are destroyed with this
    // fixture.
    closeWindow();
    PreviewPanel::orderOut();
    Panels::setShared(nullptr);
    TouchBar::setAvailableForTests(false);
    ArchiveWindowTest::TearDown();
  }
  void open(const QString& file) { ArchiveWindowTest::open(file, "zip", {1000, 620}); }
  // Hides the base class's select() so that the bar is rebuilt with each selection and the tests
  // can read its new state at once.
  void select(const QStringList& paths) {
    ArchiveWindowTest::select(paths);
    vc()->resetTouchBar();
  }
  QString makeZip() {
    WriteFile(path("t/a.txt"), "a");
    WriteFile(path("t/b.txt"), "b");
    // The command runs inside t, so the entries are named a.txt and b.txt, without a folder in
    // front.
    Sh(path("t"), "zip -qr ../t.zip .");
    return path("t.zip");
  }
};

TEST_F(TouchBarWindowTest, TheBarFollowsTheSelectionAndItsButtonsRunTheWindowsCommands) {
  open(makeZip());
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_EQ(vc()->touchBar()->customizationIdentifier(), ArchiveTouchBar::kCustomizationIdentifier);
  EXPECT_EQ(vc()->touchBarType(), 1);
  EXPECT_EQ(vc()->touchBar()->defaultItemIdentifiers().value(4), id("sharePopoverItem"));
  // With a default share service the fifth item shares directly.
  c->defaultService = "Dropbox";
  // The host's default service is set behind the controller's back, so the bar has to be rebuilt
  // before its fifth item can change.
  vc()->resetTouchBar();
  EXPECT_EQ(vc()->touchBar()->defaultItemIdentifiers().value(4), id("shareWithDefaultCloudItem"));
  // The add row's six buttons; its first opens the add panel.
  auto row = vc()->makePopoverBar(id("addfilePopoverItem"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->rowCount(), 6);
  // The answer is queued before the press, because pressing the button is what opens the panel. It
  // is a false one with empty lists, and the single request shows that the panel was asked for
  // once.
  panels.answer({false, {}, {}});
  EXPECT_TRUE(row->press(id("addScrollItem") + ".addFromMacButton"));
  EXPECT_EQ(panels.requests().size(), 1);

  select({"a.txt"});
  EXPECT_EQ(vc()->touchBar()->defaultItemIdentifiers(),
            (QStringList{id("unzipPopoverItem"), id("quickLookItem"), id("getInfoItem")}));
  EXPECT_EQ(vc()->touchBarType(), 2);
  EXPECT_TRUE(vc()->touchBar()->press(id("quickLookItem")));
  ASSERT_TRUE(WaitFor([] { return PreviewPanel::isVisible() && PreviewPanel::currentTitle() == "a.txt"; }));
  // Beside the files pane the unzip goes to its folder.
  c->filesPaneShown = true;
  c->destination = path("pane");
  // The destination folder is created before the unzip is pressed, so that only the extracted file
  // itself is waited for below.
  QDir().mkpath(path("pane"));
  vc()->resetTouchBar();
  EXPECT_EQ(vc()->touchBar()->defaultItemIdentifiers().value(0), id("unzipWithDestinationItem"));
  EXPECT_TRUE(vc()->touchBar()->press(id("unzipWithDestinationItem")));
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(path("pane/a.txt")); }));
}

TEST_F(TouchBarWindowTest, TheDeleteConfirmationsButtonsEndItsSheetOnce) {
  const QString zip = makeZip();
  open(zip);
  select({"a.txt"});
  // The sheet's own answer comes later; the touch bar's delete answers first and deletes once.
  prompter.expectAlert("Delete \"a.txt\"?", "Cancel");
  // The scripted sheet answers Cancel, the opposite of the button pressed below. If the late
  // answer still counted, a.txt would survive.
  vc()->presentPanelToDeleteFiles();
  EXPECT_TRUE(vc()->deleteFileFlag());
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_EQ(vc()->touchBarType(), 5);
  EXPECT_TRUE(vc()->touchBar()->press(id("deleteFileItem")));
  EXPECT_FALSE(vc()->deleteFileFlag());
  // The archive is read only when the scripted alert has been used up and the document is idle;
  // earlier, the deletion could still be under way.
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0 && !doc->isBusy(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(unzipNames(zip), QStringList{"b.txt"});
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_NE(vc()->touchBarType(), 5);
  // Cancel from the touch bar: nothing is deleted and the bar returns to the selection's state.
  select({"b.txt"});
  // The roles are reversed here: the sheet would answer Delete, and the touch bar's cancel has to
  // win over it.
  prompter.expectAlert("Delete \"b.txt\"?", "Delete");
  vc()->presentPanelToDeleteFiles();
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_TRUE(vc()->touchBar()->press(id("cancelItem")));
  EXPECT_FALSE(vc()->deleteFileFlag());
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  QCoreApplication::processEvents();
  // Waiting for an idle document gives a deletion started by mistake time to finish, so it would
  // show up in the names read next.
  ASSERT_TRUE(WaitFor([&] { return !doc->isBusy(); }));
  EXPECT_EQ(unzipNames(zip), QStringList{"b.txt"});
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_EQ(vc()->touchBarType(), 2);
}

TEST_F(TouchBarWindowTest, AClickInThePaneEnablesTheQuickLookItemAndAToolbarWithoutItIsLeftAlone) {
  open(makeZip());
  QAction* look = window->findChild<QAction*>("kToolBarQuickLookItem");
  ASSERT_NE(look, nullptr);
  // The item is disabled first, so that finding it enabled later can only come from the click.
  look->setEnabled(false);
  // A click on an entry of the pane's list.
  vc()->viewList();
  QCoreApplication::processEvents();
  QAbstractItemView* list = window->contentView(1);
  ASSERT_NE(list, nullptr);
  const QModelIndex first = list->model()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  // Item views receive mouse events on their viewport, and visualRect() is given in its
  // coordinates, so the click goes there and not to the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(first).center());
  ASSERT_FALSE(vc()->selectedObjects().isEmpty());
  EXPECT_TRUE(look->isEnabled());
  // Without the item nothing happens.
  delete look;
  // Deleting the action also takes it off the toolbar. The call must then find no item and return;
  // getting past it is the whole check.
  vc()->makeQuiklookItemStatusChange();
  SUCCEED();
}

TEST_F(TouchBarWindowTest, AnEmptyArchiveOffersOnlyTheAddRow) {
  Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  open(path("empty.zip"));
  ASSERT_NE(vc()->touchBar(), nullptr);
  EXPECT_EQ(vc()->touchBarType(), 0);
  // State 0 has a single item, so the commands that need an entry, such as unzip or Quick Look,
  // are absent and not merely disabled.
  EXPECT_EQ(vc()->touchBar()->defaultItemIdentifiers(), QStringList{id("addfilePopoverItem")});
  const auto row = ArchiveTouchBar::itemForIdentifier(id("addScrollItem"));
  EXPECT_EQ(row->frame.width(), 960);
}

}  // namespace

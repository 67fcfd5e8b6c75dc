// The picker window offscreen over local-folder accounts: each mode's panel and confirm rules, Cancel,
// closing and the touch bar's Cancel, the picked objects, the save panel's name and format, the panel
// swap's resize, browsing in the three views, the file operations with their alerts and the schedule,
// the Linkora sign-in, the window's lifetime against the sender's window, and a screen of each state.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColumnView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXEncryptAccessoryViewController.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/picker/PickerModes.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Beep.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/TouchBar.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/cloud/QXListWindowView.h"
#include "ui/picker/PickerIconView.h"
#include "ui/picker/PickerOwnerForms.h"
#include "ui/picker/QXNewFolderWindowController.h"
#include "ui/picker/QXPickerWindow.h"
#include "ui/picker/QXPickerWindowController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using namespace quova::picker;
using qvcloud::WaitFor;

namespace {

using qvcloud::Touch;

// Puts a picker over a LocalFolderService on a real folder, so results can be read from disk and
// failures injected with failNext(). A test makes a picker with Picker() and passes its steps to
// Show(), which returns only when the picker has ended; steps that need it open therefore belong
// in the callback.
class PickerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(qvtest::TestRoot() + "/defaults.ini"));
    Prompter::setShared(&prompter);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    QXSingletonCloudServiceDictionary::getInstance().reset();
    folder = qvtest::TestRoot() + "/account";
    // The top level shows a.zip, b.txt, c.7z, docs and photos. The arrow-key test needs b.txt,
    // which is no archive, to stand between two archives.
    account = qvcloud::FilledAccount(folder, {"a.zip", "b.txt", "c.7z", "docs/d.zip", "photos/e.jpg"});
    QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", account);
    owner.resize(900, 700);
    owner.show();
  }
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    // Availability is a global switch that some tests turn on and leave on, so it is put back here
    // for the tests that follow.
    TouchBar::setAvailableForTests(false);
    // Clears the shared pointer before the prompter member it refers to is destroyed.
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  // Makes a picker that is ready but not shown. Setting the mode already puts in its panel, so a
  // test can look at the panel or resize the window before any showing.
  std::unique_ptr<QXPickerWindowController> Picker(int mode) {
    auto p = std::make_unique<QXPickerWindowController>();
    p->setPickerCloudServiceName("Dropbox");
    p->setCloudIdentifier("acct1");
    p->setPickerStyleMask(mode);
    return p;
  }
  // Waits for the model's current root, so it is called again after each change of folder. The
  // extra round of events lets queued view updates land before rows are used. As ASSERT_TRUE needs
  // a void function, a timeout fails the test but returns only to the caller.
  static void Listed(QXPickerWindowController& p) {
    ASSERT_TRUE(WaitFor([&] { return p.state().model()->isRootListed(); }));
    QCoreApplication::processEvents();
  }
  // Looks once and does not wait, so Listed() has to come first. Only the top rows of the current
  // folder are searched; a missing name fails the test and gives an invalid index.
  static QModelIndex Row(QXPickerWindowController& p, const QString& name) {
    auto* m = p.state().model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString() == name) return m->index(r, 0);
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }
  // Replaces the selection in whichever view is showing; an empty list just clears it. The
  // picker's own rules still apply, so the resulting selection can be smaller than the names asked
  // for.
  static void Select(QXPickerWindowController& p, const QStringList& names) {
    QAbstractItemView* v = p.currentView();
    v->selectionModel()->clearSelection();
    for (const QString& n : names) {
      const QModelIndex i = Row(p, n);
      v->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      // Keyboard steps start from the current index. NoUpdate moves it without touching the rows
      // selected so far.
      v->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    }
    QCoreApplication::processEvents();
  }
  // The account's root is written as "/", so an expected list can tell it from a named folder.
  static QStringList Names(const QList<PickerItemRef>& items) {
    QStringList out;
    for (const PickerItemRef& i : items) out << (i.isRoot() ? "/" : i.name());
    return out;
  }
  // Shows the picker; `inside` runs while its sheet is up. Answers the code the picker ended with.
  int Show(QXPickerWindowController& p, const std::function<void()>& inside, QXZipArchive* archive = nullptr) {
    int code = -99;
    // Has to be queued before showWindow, which brings the dialog up through the prompter.
    prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                       // A child widget counts as visible only when its window is shown, and the
                       // isVisible() checks in the tests depend on that.
                       d->show();
                       Listed(p);
                       inside();
                     }});
    p.showWindow(&owner, archive, [&](int c) { code = c; });
    // If nothing ends the picker, this wait fails the test and -99 is returned, a value that no
    // test expects.
    EXPECT_TRUE(WaitFor([&] { return code != -99; }));
    return code;
  }

  ScriptedPrompter prompter;
  QString folder;
  std::shared_ptr<Stratoline::LocalFolderService> account;
  QWidget owner;
};

TEST_F(PickerWindow, EachModeItsPanelConfirmRuleAndCode) {
  // Hides the fixture's Row() inside this test. One entry describes one showing of a fresh picker.
  struct Row {
    int mode;
    const char* panel;
    QStringList select;  // what is selected before confirming
    QStringList picked;  // "beep" when the confirm is refused
    int code;
  };
  // An empty selection means something different in each mode: adding takes all five top rows,
  // opening refuses with a beep, unzipping picks nothing, and the folder choice gives the root,
  // which Names() writes as "/".
  const Row rows[] = {
      {kModeAddFiles, "addFilesView", {"b.txt", "docs"}, {"b.txt", "docs"}, 1},
      {kModeAddFiles, "addFilesView", {}, {"a.zip", "b.txt", "c.7z", "docs", "photos"}, 1},
      {kModeOpen, "openView", {"a.zip", "c.7z"}, {"a.zip", "c.7z"}, 2},
      {kModeOpen, "openView", {}, {"beep"}, 2},
      {kModeSave, "saveZipView", {"docs"}, {"docs"}, 3},
      {kModeUnzip, "unzipView", {}, {}, 4},
      {kModeJobFolder, "saveJobView", {"photos"}, {"photos"}, 5},
      {kModeJobItems, "addFromJobView", {"a.zip"}, {"a.zip"}, 6},
      {kModeDffFolders, "addToDFFView", {}, {"/"}, 7},
      {kModeDffFolders, "addToDFFView", {"docs", "photos"}, {"docs", "photos"}, 7},
  };
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    auto p = Picker(r.mode);
    // The save mode refuses an empty name, so one is set before confirming. The loop does it for
    // each mode alike.
    p->setSaveNameFromArchiveName("saved.zip");
    // The beep counter runs on through the whole process, so only the difference from this value
    // counts.
    const int beeps = Beep::count();
    const int code = Show(*p, [&] {
      EXPECT_EQ(p->bottomPanel()->objectName(), r.panel);
      EXPECT_EQ(p->topBox()->isVisible(), r.mode == kModeSave);
      // Only entries without a selection save a screen, so a mode that is listed twice does not
      // write the same name twice.
      if (r.select.isEmpty()) qvtest::SaveScreens(p->pickerWindow(), QString("cloud-picker-mode-%1").arg(r.mode));
      Select(*p, r.select);
      QPushButton* confirm = p->bottomPanel()->findChild<QPushButton*>("confirmButton");
      ASSERT_NE(confirm, nullptr);
      confirm->click();
      if (r.picked == QStringList{"beep"}) {
        EXPECT_EQ(Beep::count(), beeps + 1);
        EXPECT_TRUE(p->isShowing());
        // A refused confirm leaves the sheet up, so the test has to close it or Show() would time
        // out. That closing ends with 0, which is why the entry's own code is not compared below.
        p->closePicker();
      }
    });
    if (r.picked == QStringList{"beep"}) {
      EXPECT_EQ(code, 0);
      continue;
    }
    EXPECT_EQ(code, r.code);
    EXPECT_EQ(Names(p->selectedObjects()), r.picked);
    // An accepted confirm makes no sound.
    EXPECT_EQ(Beep::count(), beeps);
  }
}

TEST_F(PickerWindow, CancelClosingAndTheTouchBarsCancel) {
  TouchBar::setAvailableForTests(true);
  // One picker serves all five showings, so each ending also has to leave it ready to be shown
  // again.
  auto p = Picker(kModeUnzip);
  EXPECT_EQ(Show(*p, [&] { p->bottomPanel()->findChild<QPushButton*>("cancelButton")->click(); }), 0);
  EXPECT_EQ(Show(*p, [&] { p->pickerWindow()->close(); }), 0);
  EXPECT_EQ(Show(*p, [&] { QTest::keyClick(p->pickerWindow(), Qt::Key_Escape); }), 0);
  // The touch bar's Cancel has a code of its own, kStopResponse, while the panel's button, the
  // window's closing and Escape all give 0.
  EXPECT_EQ(Show(*p, [&] {
              TouchBar* bar = p->touchBar();
              ASSERT_NE(bar, nullptr);
              EXPECT_EQ(bar->customizationIdentifier(), "QXPickerWindowViewController.maintouchBar");
              EXPECT_TRUE(bar->press("QXPickerWindowViewController.unzipGroupItem.cancel"));
            }),
            kStopResponse);
  // Return presses the panel's default button.
  EXPECT_EQ(Show(*p, [&] {
              // Nothing is selected here; the unzip mode accepts that, so Return can confirm
              // straight away.
              QTest::keyClick(p->pickerWindow(), Qt::Key_Return);
            }),
            kCodeUnzip);
}

TEST_F(PickerWindow, TouchBarItemsPerModeFollowTheSignIn) {
  TouchBar::setAvailableForTests(true);
  struct Row { int mode; QStringList items; };
  // The open and job modes are expected to have a touch bar without items, not to lack the bar.
  for (const Row& r : {Row{kModeAddFiles, {"QXPickerWindowViewController.addGroupItem.cancel", "QXPickerWindowViewController.addGroupItem.zip"}},
                       Row{kModeSave, {"QXPickerWindowViewController.newfolderItem", "QXPickerWindowViewController.saveGroupItem.cancel",
                                       "QXPickerWindowViewController.saveGroupItem.save"}},
                       Row{kModeUnzip, {"QXPickerWindowViewController.newfolderItem", "QXPickerWindowViewController.unzipGroupItem.cancel",
                                        "QXPickerWindowViewController.unzipGroupItem.unzip"}},
                       Row{kModeOpen, {}}, Row{kModeJobItems, {}}}) {
    SCOPED_TRACE(r.mode);
    auto p = Picker(r.mode);
    p->setSaveNameFromArchiveName("x.zip");
    Show(*p, [&] {
      TouchBar* bar = p->touchBar();
      EXPECT_EQ(bar->defaultItemIdentifiers(), r.items);
      if (r.mode == kModeUnzip) {
        // Checked while signed in, so that the disabled state below is known to come from the
        // sign-out.
        EXPECT_TRUE(p->touchbarButton("unzip")->isEnabled());
        account->setSignedIn(false);
        // Choosing the same service again makes the picker look at the account's sign-in state
        // anew.
        p->state().changeCloudService("Dropbox");
        EXPECT_FALSE(p->touchbarButton("unzip")->isEnabled());
        EXPECT_FALSE(p->touchbarButton("newfolder")->isEnabled());
        EXPECT_FALSE(p->unzipButton()->isEnabled());
        EXPECT_TRUE(p->signInPage()->isVisible());
        // The service's own sign-in picture stands over the button, no text in its place.
        auto* picture = p->signInPage()->findChild<QLabel*>();
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull());
        EXPECT_LE(picture->pixmap().width(), 480);
        EXPECT_TRUE(picture->text().isEmpty());
        qvtest::SaveScreens(p->pickerWindow(), "cloud-picker-signed-out");
        const int beeps = Beep::count();
        // Called directly, past the disabled button: the action has to refuse by itself, with a
        // beep.
        p->unzipFilesFromCloud();
        EXPECT_EQ(Beep::count(), beeps + 1);
        // The later entries of the loop use the same account, so it has to be signed in again.
        account->setSignedIn(true);
      }
      p->closePicker();
    });
  }
}

TEST_F(PickerWindow, SaveModeNameAndFormat) {
  auto p = Picker(kModeSave);
  QXZipArchive archive;
  // The test creates no file at this path. The panel takes the name and the format from the path
  // alone: "Photos 2024.7z" becomes the text "Photos 2024" and the popup's entry 2.
  archive.initWithPath(qvtest::TestRoot() + "/Photos 2024.7z");
  const int code = Show(*p, [&] {
    EXPECT_EQ(p->saveAsThisName()->text(), "Photos 2024");
    EXPECT_EQ(p->saveAsExtension(), "7z");
    EXPECT_EQ(p->saveAsPopupButton()->currentIndex(), 2);
    EXPECT_EQ(p->saveAsPopupButton()->itemText(2), "7z");
    qvtest::SaveScreens(p->pickerWindow(), "cloud-picker-save");
    QLineEdit* field = p->saveAsThisName();
    field->setFocus();
    // Puts the cursor behind the text without selecting it, so the typed characters are added at
    // the end. The slash arrives there as a dash.
    field->end(false);
    QTest::keyClicks(field, "/x");
    EXPECT_EQ(field->text(), "Photos 2024-x");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(p->saveButton()->isEnabled());
    const int beeps = Beep::count();
    // The button is disabled for an empty name, and the action called directly refuses as well.
    p->saveZipToCloud();
    EXPECT_EQ(Beep::count(), beeps + 1);
    // Past 255 bytes with its extension: the save panel's alert, the sheet stays.
    QTest::keyClicks(field, QString(253, 'n'));
    // The format is still 7z here, so 253 letters and ".7z" make 256 bytes, one more than allowed.
    prompter.expectAlert("The name is too long.", "OK");
    p->saveZipToCloud();
    EXPECT_TRUE(p->isShowing());
    field->setText(QString(250, 'n'));  // 255 bytes with ".zipx"
    p->saveAsPopupButton()->setCurrentIndex(1);
    // Setting the index from code does not emit the combo box's activated signal, so the action is
    // called here directly.
    p->saveAsAction(1);
    EXPECT_EQ(p->saveAsExtension(), "zipx");
    // With exactly 255 bytes the name passes, and this call ends the showing with the save code.
    p->saveZipToCloud();
  }, &archive);
  EXPECT_EQ(code, kCodeSave);
  EXPECT_TRUE(p->selectedObjects().isEmpty());  // no row: the owner takes the current folder
  for (const char* name : {"a.zip", "b.lha"}) {
    p->setSaveNameFromArchiveName(name);
    auto* view = qobject_cast<QListView*>(p->saveAsPopupButton()->view());
    // Entry 2 is the 7z format. It is hidden for a name ending in .zip and offered for one ending
    // in .lha.
    EXPECT_EQ(view->isRowHidden(2), QString(name) == "a.zip") << name;
  }
}

TEST_F(PickerWindow, AddModeOffersNoUpdateForAnEmptyArchive) {
  auto p = Picker(kModeAddFiles);
  // This archive has a path but no members, so there is nothing in it that an added file could
  // update.
  QXZipArchive archive;
  archive.initWithPath(qvtest::TestRoot() + "/new.zip");
  Show(*p, [&] {
    QXEncryptAccessoryViewController* acc = p->encryptAccessoryViewController();
    ASSERT_NE(acc, nullptr);
    QStringList ways;
    // The menu's texts are gathered into one list, so the two checks below hold for every entry
    // whatever its position.
    for (int i = 0; i < acc->addWaySelectMenu()->count(); ++i) ways << acc->addWaySelectMenu()->itemText(i);
    EXPECT_FALSE(ways.join(" ").contains("Update", Qt::CaseInsensitive));
    EXPECT_FALSE(ways.join(" ").contains("Freshen", Qt::CaseInsensitive));
    // Passwords that differ refuse the add.
    acc->setUseEncryption(true);
    acc->setEncryptAddFiles(true);
    acc->setPassword("one");
    acc->setVerifyPassword("two");
    const int beeps = Beep::count();
    // Both encryption switches are on and the passwords are "one" and "two". The add beeps and the
    // picker stays, so the test closes it itself.
    p->addFilesFromCloud();
    EXPECT_EQ(Beep::count(), beeps + 1);
    qvtest::SaveScreens(p->pickerWindow(), "cloud-picker-add");
    p->closePicker();
  }, &archive);
}

TEST_F(PickerWindow, PanelSwapResizesByTheDifferenceHalfAtEachEdge) {
  auto p = Picker(kModeSave);
  QXPickerWindow* w = p->pickerWindow();
  // A fixed geometry before the swap gives the test exact numbers to compare with.
  w->setGeometry(100, 200, 760, 600);
  const QRect tall = w->geometry();
  const int tallPanel = p->bottomBox()->height();
  p->setPickerStyleMask(kModeOpen);
  const int shortPanel = p->bottomBox()->height();
  // Half of the difference goes to each edge. If the panels differed by 60, the height would go
  // from 600 to 540 and the top from 200 to 230. With an odd difference of 61 the top moves by 30
  // and the bottom by 31.
  const int d = tallPanel - shortPanel;
  // The two panels must differ in height, or the checks below would hold without any resize.
  ASSERT_GT(d, 0);
  EXPECT_EQ(w->geometry().height(), tall.height() - d);
  EXPECT_EQ(w->geometry().top(), tall.top() + d / 2);
  const QRect before = w->geometry();
  // Setting the mode that is already set must not shrink the window a second time.
  p->setPickerStyleMask(kModeOpen);
  EXPECT_EQ(w->geometry(), before);
}

// A picker never placed is placed by its showing (over its window, within the screen), not pinned to
// the screen's corner by the panel its mode put in before.
TEST_F(PickerWindow, AFreshPickerIsPlacedByItsShowing) {
  auto p = Picker(kModeSave);
  // Qt sets WA_Moved once a widget is given an explicit position. Its absence shows that putting
  // in the panel has not placed the window.
  EXPECT_FALSE(p->pickerWindow()->testAttribute(Qt::WA_Moved));
  QRect shown;
  // Read during the showing, when the window has been given its place.
  Show(*p, [&] { shown = p->pickerWindow()->geometry(); });
  EXPECT_GT(shown.x(), 0) << shown.x() << "," << shown.y();
  EXPECT_GT(shown.y(), 0) << shown.x() << "," << shown.y();
}

TEST_F(PickerWindow, BrowsingInEachViewWithHistoryAndRefresh) {
  auto p = Picker(kModeOpen);
  Show(*p, [&] {
    for (int view : {0, 1, 2}) {
      SCOPED_TRACE(view);
      // The button's id is the view type itself: 0 for icons, 1 for the list, 2 for columns.
      p->viewSelectionControl()->button(view)->click();
      QCoreApplication::processEvents();
      EXPECT_EQ(p->state().viewType(), view);
      // The choice is stored at once, not only when the picker closes.
      EXPECT_EQ(UserDefaults::standard().integerForKey(CloudPickerState::kViewTypeKey), view);
      qvtest::SaveScreens(p->pickerWindow(), QString("cloud-picker-view-%1").arg(view));
    }
    // Icons: the arrows step over what the mode does not allow (b.txt, between a.zip and c.7z).
    p->viewIcons();
    Select(*p, {"a.zip"});
    // The key goes to the icon view itself, and it starts from the current index that Select()
    // set.
    QTest::keyClick(p->iconView(), Qt::Key_Right);
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"c.7z"});
    QTest::keyClick(p->iconView(), Qt::Key_Left);
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"a.zip"});
    // Open on a folder enters it; back and forward.
    Select(*p, {"docs"});
    // On a selected folder this enters it and does not end the showing, so the next step waits for
    // the new root's listing.
    p->openZipFromCloud();
    Listed(*p);
    EXPECT_EQ(p->currentRootFolder()->name(), "docs");
    EXPECT_TRUE(p->backButton()->isEnabled());
    EXPECT_FALSE(p->forwardButton()->isEnabled());
    p->backButton()->click();
    Listed(*p);
    EXPECT_TRUE(p->currentRootFolder()->isRoot());
    // Going back keeps the folder that was left, so forward can return to docs.
    EXPECT_TRUE(p->forwardButton()->isEnabled());
    p->forwardButton()->click();
    Listed(*p);
    EXPECT_EQ(p->currentRootFolder()->name(), "docs");
    // Ctrl+R lists a folder changed meanwhile.
    Touch(folder + "/docs/new.zip");
    // The key is sent to the window, so the shortcut has to work whichever view has the focus.
    QTest::keyClick(p->pickerWindow(), Qt::Key_R, Qt::ControlModifier);
    Listed(*p);
    EXPECT_TRUE(Row(*p, "new.zip").isValid());
    // List view in open mode: a folder row entered by Open; grey rows are not selectable.
    p->viewList();
    // The picker is still in docs; b.txt and photos are rows of the top folder.
    p->backButton()->click();
    Listed(*p);
    EXPECT_FALSE(Row(*p, "b.txt").flags() & Qt::ItemIsSelectable);
    // The row is enabled though not selectable, so it still takes part in mouse handling.
    EXPECT_TRUE(Row(*p, "b.txt").flags() & Qt::ItemIsEnabled);
    Select(*p, {"photos"});
    p->openZipFromCloud();
    Listed(*p);
    EXPECT_EQ(p->currentRootFolder()->name(), "photos");
    p->closePicker();
  });
}

TEST_F(PickerWindow, ListRulesOfTheOpenModeAndTheSaveNameClick) {
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  auto p = Picker(kModeOpen);
  Show(*p, [&] {
    QXCloudPickerOutlineView* list = p->listView();
    Select(*p, {"a.zip"});
    // The open mode does not mix files and folders, and the file wins: docs added to a.zip is
    // dropped, while c.7z added to docs replaces it.
    list->selectionModel()->select(Row(*p, "docs"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"a.zip"});
    Select(*p, {"docs"});
    list->selectionModel()->select(Row(*p, "c.7z"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"c.7z"});
    // A right click on a grey row selects nothing.
    Select(*p, {"a.zip"});
    // visualRect gives viewport coordinates, so the click has to be sent to the viewport and not
    // to the list.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(Row(*p, "b.txt")).center());
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"a.zip"});
    // On a row the mode allows, the right click does move the selection, from a.zip to c.7z.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(Row(*p, "c.7z")).center());
    EXPECT_EQ(Names(p->selectedItems()), QStringList{"c.7z"});
    // Sorting by the header.
    list->header()->setSortIndicator(2, Qt::DescendingOrder);
    // Column 2 sorts by size and column 0 by name. The header's indicator alone has to reach the
    // picker's state.
    EXPECT_EQ(p->state().sortKey(), "size");
    p->sortByColumn(0);
    EXPECT_EQ(p->state().sortKey(), "name");
    p->closePicker();
  });
  // Save mode: a grey file row's click still fills the name.
  auto s = Picker(kModeSave);
  Show(*s, [&] {
    QXCloudPickerOutlineView* list = s->listView();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(Row(*s, "a.zip")).center());
    // The field takes the whole file name, extension included, and the row itself stays
    // unselected.
    EXPECT_EQ(s->saveAsThisName()->text(), "a.zip");
    EXPECT_TRUE(s->selectedItems().isEmpty());
    s->closePicker();
  });
}

TEST_F(PickerWindow, NewFolderProposalsTakenNamesAndTypedSlashes) {
  QDir().mkpath(folder + "/untitled folder");
  // This one is a file, not a folder. It counts as taken all the same, which is why the proposal
  // is number 2.
  Touch(folder + "/untitled folder 1");
  QDir().mkpath(folder + "/taken");
  auto p = Picker(kModeUnzip);
  Show(*p, [&] {
    QString proposed;
    // The click below sets off a chain: this dialog, the alert, then the dialog again. All three
    // are queued beforehand because they follow one another without returning to the test's steps.
    prompter.expect({"dialog", "NewFolderWindow", "accept", [&](QDialog* d) {
                       auto* nf = static_cast<QXNewFolderWindowController*>(d);
                       proposed = nf->theNewFolderNameField()->text();
                       qvtest::SaveScreens(nf, "cloud-picker-new-folder");
                       nf->theNewFolderNameField()->clear();
                       // The text is typed key by key, as a user would enter it, so the field's
                       // own input rules apply.
                       QTest::keyClicks(nf->theNewFolderNameField(), "..");
                       EXPECT_FALSE(nf->createButton()->isEnabled());
                       nf->theNewFolderNameField()->clear();
                       // The dialog itself accepts this name; the refusal comes after it, as the
                       // alert queued next.
                       QTest::keyClicks(nf->theNewFolderNameField(), "taken");
                     }});
    prompter.expectAlert("This folder name is already taken.", "OK");
    QString again;
    prompter.expect({"dialog", "NewFolderWindow", "accept", [&](QDialog* d) {
                       auto* nf = static_cast<QXNewFolderWindowController*>(d);
                       // After the refusal the dialog starts from a fresh proposal and does not
                       // keep the name that was taken.
                       again = nf->theNewFolderNameField()->text();
                       nf->theNewFolderNameField()->clear();
                       QTest::keyClicks(nf->theNewFolderNameField(), "a/b");
                       EXPECT_EQ(nf->theNewFolderNameField()->text(), "a-b");
                     }});
    p->newFolderButton()->click();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(folder + "/a-b").isDir(); }));
    EXPECT_EQ(proposed, "untitled folder 2");
    EXPECT_EQ(again, "untitled folder 2");
    // With the slash kept, the name would have meant a folder b inside a folder a.
    EXPECT_FALSE(QFileInfo::exists(folder + "/a"));
    p->closePicker();
  });
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(PickerWindow, LinkoraOnlySaysNewFoldersAreNotSupported) {
  auto linkora = qvcloud::LocalAccount(qvtest::TestRoot() + "/linkora", "Linkora");
  auto p = std::make_unique<QXPickerWindowController>();
  // The source of the service is set before the service is chosen by name, so the picker gets this
  // local account.
  p->state().setLinkoraService([linkora] { return linkora; });
  p->setPickerCloudServiceName("Linkora");
  p->setPickerStyleMask(kModeSave);
  Show(*p, [&] {
    prompter.expectAlert("New folders cannot be made here.", "OK");
    p->createFolderToCloud();
    // The alert has to be used up within the call itself; there is no waiting here.
    EXPECT_EQ(prompter.remaining(), 0u);
    p->closePicker();
  });
  // Besides the alert, nothing may have been created in the account's folder.
  EXPECT_TRUE(QDir(qvtest::TestRoot() + "/linkora").entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PickerWindow, RenameSameNameSendsNothingAndAFailureLoopsBack) {
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  auto p = Picker(kModeAddFiles);
  Show(*p, [&] {
    Select(*p, {"b.txt"});
    EXPECT_TRUE(p->validateMenuItem("presentPanelToRenameItem:"));
    // Accepted without a handler, so the field keeps the name the dialog opened with.
    prompter.expect({"dialog", "renameSheet", "accept", {}});
    // Requests are counted over the account's life, so the check compares with the count taken
    // before the dialog.
    const int renames = account->requestCount(Stratoline::LocalFolderService::Op::Rename);
    p->presentPanelToRenameItem();
    EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::Rename), renames);
    // A failure shows its alert and the dialog again with the item's name.
    account->failNext(Stratoline::LocalFolderService::Op::Rename, 1005, 1, "refused");
    prompter.expect({"dialog", "renameSheet", "accept", [](QDialog* d) { d->findChild<QLineEdit*>("fileNameField")->setText("c.txt"); }});
    prompter.expectAlert("An internal error occurred.", "OK");
    QString second;
    prompter.expect({"dialog", "renameSheet", "accept", [&](QDialog* d) {
                       auto* field = d->findChild<QLineEdit*>("fileNameField");
                       // The second dialog has to offer b.txt, the name the item still has, and
                       // not the refused c.txt.
                       second = field->text();
                       field->setText("renamed.txt");
                     }});
    // The schedule follows the rename by the entry id read before it.
    const PickerItemRef b = p->selectedItems().first();
    QXScheduleForDeletionHelper::addDeletionScheduledForNode(DeletionNode::cloud("Dropbox", "acct1", "", "/b.txt", b.entryId(), ""),
                                                             QDateTime::currentDateTime().addDays(3));
    p->presentPanelToRenameItem();
    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(folder + "/renamed.txt"); }));
    EXPECT_EQ(second, "b.txt");
    // The schedule may change later than the file on disk, so it gets its own wait. It must still
    // hold one entry, now with the new path.
    ASSERT_TRUE(WaitFor([&] {
      const auto items = QXScheduleForDeletionHelper::allScheduledItems();
      return items.size() == 1 && items.first().fullPath.endsWith("/renamed.txt");
    }));
    p->closePicker();
  });
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(PickerWindow, DeletingThreeWithOneFailingShowsOneAlert) {
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  auto p = Picker(kModeAddFiles);
  Show(*p, [&] {
    Select(*p, {"a.zip", "b.txt", "c.7z"});
    // Taken while the three are selected; their entry ids tie the scheduled entries to the files.
    const QList<PickerItemRef> items = p->selectedItems();
    ASSERT_EQ(items.size(), 3);
    for (const PickerItemRef& i : items)
      QXScheduleForDeletionHelper::addDeletionScheduledForNode(
          DeletionNode::cloud("Dropbox", "acct1", "", "/" + i.name(), i.entryId(), ""), QDateTime::currentDateTime().addDays(3));
    ASSERT_EQ(QXScheduleForDeletionHelper::allScheduledItems().size(), 3);
    // Renaming needs a single item, deleting does not.
    EXPECT_FALSE(p->validateMenuItem("presentPanelToRenameItem:"));
    EXPECT_TRUE(p->validateMenuItem("presentPanelToDeleteItems:"));
    // Just one of the three requests fails, so two files go and one stays.
    account->failNext(Stratoline::LocalFolderService::Op::Delete, 1005, 1, "no way");
    prompter.expectAlert("Delete files?", "Delete");
    prompter.expectAlert("An internal error occurred.", "OK");
    p->presentPanelToDeleteItems();
    // Waits for both alerts to be used up and for one file to be left. QDir::Files leaves docs and
    // photos out of the count.
    ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0 && QDir(folder).entryList(QDir::Files).size() == 1; }));
    // Gives late answers time to arrive, so that an alert nobody expects would still be reported.
    QTest::qWait(100);
    // The deleted files take their scheduled entries with them; the file that stayed keeps its
    // own.
    EXPECT_EQ(QXScheduleForDeletionHelper::allScheduledItems().size(), 1);
    // One item: its own wording; Cancel keeps it.
    Listed(*p);
    Select(*p, {"docs"});
    // The prompter answers with Cancel here, so no delete may follow.
    prompter.expectAlert("Delete \"docs\"?", "Cancel");
    p->presentPanelToDeleteItems();
    EXPECT_TRUE(QFileInfo(folder + "/docs").isDir());
    Select(*p, {});
    // Without a selection there is nothing to delete, but a new folder can still be made.
    EXPECT_FALSE(p->validateMenuItem("presentPanelToDeleteItems:"));
    EXPECT_TRUE(p->validateMenuItem("createFolderToCloud:"));
    p->closePicker();
  });
}

TEST_F(PickerWindow, ASignedOutLinkoraStartsItsSignIn) {
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = (qvtest::TestRoot() + "/linkora").toStdString();
  o.kindName = "Linkora";
  o.signedIn = false;
  auto linkora = Stratoline::LocalFolderService::create(o);
  auto p = std::make_unique<QXPickerWindowController>();
  // The picker expects the base type, so the pointer is cast; both pointers share ownership of the
  // one account.
  p->state().setLinkoraService([linkora] { return std::static_pointer_cast<Stratoline::CloudService>(linkora); });
  p->setPickerCloudServiceName("Linkora");
  p->setPickerStyleMask(kModeOpen);
  int code = -99;
  // Written out instead of using Show(), which would first wait for a listed root. The picker is
  // closed as soon as a login request has been counted, and nothing has to be picked.
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog*) {
                     EXPECT_TRUE(WaitFor([&] { return linkora->requestCount(Stratoline::LocalFolderService::Op::Login) > 0; }));
                     p->closePicker();
                   }});
  p->showWindow(&owner, nullptr, [&](int c) { code = c; });
  ASSERT_TRUE(WaitFor([&] { return code != -99; }));
  EXPECT_EQ(code, 0);
}

TEST_F(PickerWindow, TheSidebarsSignInWindowPostsAndCloses) {
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = (qvtest::TestRoot() + "/gd").toStdString();
  o.accountIdentifier = "gd1";
  o.kindName = "GoogleDrive";
  o.signedIn = false;
  auto drive = Stratoline::LocalFolderService::create(o);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  // Filed under gd1, the identifier that is passed to the sign-in window below.
  registry.multicloudServiceDictionary().insert("gd1", drive);
  QStringList posted;
  // The observer writes to a local list and is registered under this test object, so it has to be
  // removed before the test returns.
  NotificationCenter::defaultCenter().addObserver("QXFileExpandedCloudNeedUpdateNotification",
                                                  [&](const Notification& n) { posted << n.name; }, this);
  PickerSignInWindow signIn;
  signIn.show({"Google Drive", "gd1", drive, false, false}, &owner);
  // The picker is looked up by the display name given to show(), which has a space, and not by the
  // account's kind name.
  QXPickerWindowController* p = signIn.pickerOf("Google Drive");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->listWindow(), nullptr);
  EXPECT_TRUE(p->listWindow()->isVisible());
  EXPECT_FALSE(p->isShowing());  // no sheet in the sidebar use
  // The use is counted under Dropbox although the window signs in to Google Drive. It has to be
  // back at 0 once the window closes.
  EXPECT_EQ(registry.usingCount("Dropbox"), 1);
  // Its picture and button face are the service's (the button keeps its place and size).
  QXListWindowView* view = p->listWindowCloudLoginView();
  EXPECT_EQ(view->currentCloudServiceLoginImage.size(), QSize(728, 360));
  EXPECT_EQ(view->currentCloudServiceLoginButtonImage.size(), QSize(227, 47));
  qvtest::SaveScreens(p->listWindow(), "cloud-picker-sidebar-sign-in");
  p->listWindowCloudLoginView()->loginButton()->click();
  // The login finishes asynchronously; both the notification and the closing of the window are
  // awaited.
  ASSERT_TRUE(WaitFor([&] { return !posted.isEmpty() && !p->listWindow()->isVisible(); }, 5000));
  EXPECT_TRUE(drive->isLogin());
  // One sign-in posts exactly one notification.
  EXPECT_EQ(posted, QStringList{"QXFileExpandedCloudNeedUpdateNotification"});
  EXPECT_EQ(registry.usingCount("Dropbox"), 0);
  // The sender's window becoming the focus window closes it as well.
  signIn.show({"Google Drive", "gd1", drive, false, false}, &owner);
  EXPECT_TRUE(p->listWindow()->isVisible());
  p->closeListWindowAction();
  EXPECT_FALSE(p->listWindow()->isVisible());
  // A second opening and closing ends at 0 again, so a use is released once for each time it was
  // taken.
  EXPECT_EQ(registry.usingCount("Dropbox"), 0);
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(PickerWindow, TheDuplicateFindersFolderChoice) {
  QXSingletonCloudServiceDictionary::getInstance().addCloudAccountIdentifier("acct1", "Dropbox", "acct1@localhost");
  PickerDffFolderPicker folders;
  int code = -99;
  QList<DffPickedFolder> picked;
  QString asked = "acct1";  // the account the editor's menu chose; "" keeps the picker's
  // Runs one showing: it resets the code, queues the steps and waits for the answer. An ASSERT
  // failing in here leaves only this lambda.
  auto show = [&](const std::function<void(QXPickerWindowController&)>& inside) {
    code = -99;
    prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog*) {
                       QXPickerWindowController* p = folders.pickerOf("Dropbox");
                       // Holds for both showings. The second one passes an empty identifier, and
                       // the picker has to stay on the account of the first.
                       EXPECT_EQ(p->state().cloudIdentifier(), "acct1");
                       Listed(*p);
                       inside(*p);
                     }});
    folders.show("Dropbox", asked, [&](int c, QList<DffPickedFolder> f) { code = c, picked = f; });
    // From here on the identifier is empty, so the next showing asks for no particular account.
    asked.clear();
    ASSERT_TRUE(WaitFor([&] { return code != -99; }));
  };
  show([&](QXPickerWindowController& p) {
    EXPECT_EQ(p.bottomPanel()->objectName(), "addToDFFView");
    p.viewList();
    Select(p, {"docs", "photos"});
    p.addFoldersToDFF();
  });
  EXPECT_EQ(code, DffFolderPicker::kChosen);
  // Guards the indexing below: with fewer entries, picked[1] would be out of range.
  ASSERT_EQ(picked.size(), 2);
  // The path is relative to the account and has no leading slash, so the account's top is the
  // empty path.
  EXPECT_EQ(picked[0].path, "docs");
  EXPECT_TRUE(picked[0].folder);
  EXPECT_EQ(picked[1].service, account);
  // Nothing selected: the shown folder, the account's top.
  show([&](QXPickerWindowController& p) {
    Select(p, {});
    p.addFoldersToDFF();
  });
  ASSERT_EQ(picked.size(), 1);
  EXPECT_TRUE(picked[0].folder);
  EXPECT_EQ(picked[0].path, "");
}

TEST_F(PickerWindow, TheAddModeTakesTheWindowsEncryptionAndGivesThePasswordBack) {
  const QString zip = qvtest::TestRoot() + "/held.zip";
  Touch(qvtest::TestRoot() + "/member.txt");
  // Makes a real archive with one member, using the zip command of the system.
  ASSERT_EQ(std::system(("cd '" + qvtest::TestRoot() + "' && zip -q held.zip member.txt").toUtf8().constData()), 0);
  auto doc = std::make_unique<QXZipArchive>();
  ASSERT_TRUE(doc->readFromFile(zip, "zip", nullptr));
  // The load works on a plain pointer to the archive, so doc has to outlive it.
  auto load = std::make_shared<QXLoadOperation>(doc.get());
  doc->performOperation(load);
  ASSERT_TRUE(WaitFor([&] { return load->isFinished(); }));
  auto window = std::make_unique<QXZipArchiveWindow>(doc.get());
  // The archive's delegate is the view controller of the window just made, so the window has to
  // come first.
  auto vc = std::dynamic_pointer_cast<QXZipArchiveViewController>(doc->delegate());
  ASSERT_TRUE(vc);
  vc->setNeedEncrypt(true);
  vc->setEncryptPassword("s3cret");
  auto p = Picker(kModeAddFiles);
  // Handed over before the showing, so the accessory view opens with the window's password and
  // switches already in place.
  p->setEncryptionChoice(vc->encryptionChoice());
  const int code = Show(*p, [&] {
    QXEncryptAccessoryViewController* acc = p->encryptAccessoryViewController();
    EXPECT_TRUE(acc->useEncryption());
    EXPECT_TRUE(acc->encryptAddFiles());
    EXPECT_EQ(acc->password(), "s3cret");
    // The repeated password is filled in too; otherwise an untouched panel would refuse the add as
    // a mismatch.
    EXPECT_EQ(acc->verifyPassword(), "s3cret");
    // A member in the archive: update and freshen are offered.
    QStringList ways;
    for (int i = 0; i < acc->addWaySelectMenu()->count(); ++i) ways << acc->addWaySelectMenu()->itemText(i);
    EXPECT_GT(ways.size(), 2) << ways.join(", ").toStdString();
    acc->setPassword("n3w");
    acc->setVerifyPassword("n3w");
    Select(*p, {"a.zip"});
    // Confirming hands the changed password back to the window's controller, which the test reads
    // after the showing.
    p->addFilesFromCloud();
  }, doc.get());
  EXPECT_EQ(code, kCodeAddFiles);
  EXPECT_EQ(vc->encryptPassword(), "n3w");
  // The checkbox drives the window's choice from then on.
  p->encryptAccessoryViewController()->encryptButton()->setChecked(false);
  EXPECT_FALSE(vc->needEncrypt());
  // The window is destroyed, and pending events handled, while the archive it shows still exists;
  // doc goes at the end of the scope.
  window.reset();
  QCoreApplication::processEvents();
}

TEST_F(PickerWindow, DoubleClicksPerViewAndModeAndTheServiceSelector) {
  // Other modes: a double-click on a file in the list or columns does nothing.
  auto add = Picker(kModeAddFiles);
  Show(*add, [&] {
    for (int view : {1, 2}) {
      add->state().setViewType(view);
      QAbstractItemView* v = add->currentView();
      Select(*add, {"a.zip"});
      // The signal is emitted directly, so the outcome does not depend on mouse timing.
      emit v->doubleClicked(Row(*add, "a.zip"));
      EXPECT_TRUE(add->isShowing()) << view;
    }
    // Icons: a folder is entered in any mode.
    add->viewIcons();
    Select(*add, {"docs"});
    // The same signal on a folder in the icon view changes the root, so a new listing has to be
    // awaited.
    emit add->iconView()->doubleClicked(Row(*add, "docs"));
    Listed(*add);
    EXPECT_EQ(add->currentRootFolder()->name(), "docs");
    // Another service of the selector: Google Drive has no account here and shows its sign-in page.
    add->setCloudIdentifier("Quova Google Drive Auth1");
    add->serviceSelector()->button(2)->click();
    EXPECT_EQ(add->currentCloudServiceName(), "Google Drive");
    EXPECT_TRUE(add->signInPage()->isVisible());
    EXPECT_FALSE(add->addButton()->isEnabled());
    // The identifier is put back before the switch, so that Dropbox, button 1, comes up with its
    // signed-in account again.
    add->setCloudIdentifier("acct1");
    add->serviceSelector()->button(1)->click();
    EXPECT_EQ(add->currentCloudServiceName(), "Dropbox");
    EXPECT_FALSE(add->signInPage()->isVisible());
    add->closePicker();
  });
  // Open mode: a double-clicked file in the list opens it.
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  auto open = Picker(kModeOpen);
  const int code = Show(*open, [&] {
    Select(*open, {"c.7z"});
    // The double-click alone has to confirm: no button is pressed, and the showing ends with the
    // open code.
    emit open->listView()->doubleClicked(Row(*open, "c.7z"));
  });
  EXPECT_EQ(code, kCodeOpen);
  EXPECT_EQ(Names(open->selectedObjects()), QStringList{"c.7z"});
}

// The picker's window against the window it is shown on, destroyed first or last.
class PickerSenderWindow : public PickerWindow {
 protected:
  // The caller owns the window. The tests delete it by hand or hold it in a unique_ptr, as the
  // order of destruction is what they check.
  static QWidget* Sender() {
    auto* w = new QWidget;
    w->resize(800, 600);
    w->show();
    return w;
  }
  // Shows the picker on `sender`, picks a.zip and opens it; answers the code.
  int PickAZip(QXPickerWindowController& p, QWidget* sender) {
    // Does the work of Show() on any given window and always picks the same file, so a picker can
    // be tried again after its first sender is gone.
    int code = -99;
    prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                       d->show();
                       Listed(p);
                       Select(p, {"a.zip"});
                       p.openButton()->click();
                     }});
    p.showWindow(sender, nullptr, [&](int c) { code = c; });
    EXPECT_TRUE(WaitFor([&] { return code != -99; }));
    return code;
  }
  // Shows whether a picker holds the service: 1 while it is showing, 0 once the showing is over.
  static int UsingCount() { return QXSingletonCloudServiceDictionary::getInstance().usingCount("Dropbox"); }
};

TEST_F(PickerSenderWindow, ASenderWindowDestroyedAfterAShowingLeavesThePickerItsWindow) {
  auto p = Picker(kModeOpen);
  QWidget* first = Sender();
  EXPECT_EQ(PickAZip(*p, first), kCodeOpen);
  // A QPointer turns null when its object is destroyed, so it can tell whether the window survived
  // its parent.
  QPointer<QXPickerWindow> window = p->pickerWindow();
  // Qt deletes children together with their parent, so the picker's window has to be detached
  // before the sender is gone.
  EXPECT_EQ(window->parentWidget(), first);
  delete first;
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window->parentWidget(), nullptr);
  // The next showing, on another window, works as the first did.
  std::unique_ptr<QWidget> second(Sender());
  EXPECT_EQ(PickAZip(*p, second.get()), kCodeOpen);
  ASSERT_EQ(p->selectedObjects().size(), 1);
  EXPECT_EQ(p->selectedObjects().front().name(), "a.zip");
  // The window has moved under the new sender, ready for the case where the picker is destroyed
  // first.
  EXPECT_EQ(p->pickerWindow()->parentWidget(), second.get());
  EXPECT_EQ(UsingCount(), 0);
  p.reset();  // the picker goes first this time: its window leaves the sender's
  EXPECT_TRUE(second->findChildren<QXPickerWindow*>().isEmpty());
}

TEST_F(PickerSenderWindow, ASenderWindowDestroyedWhileTheSheetShowsEndsTheShowingUnanswered) {
  auto p = Picker(kModeOpen);
  QPointer<QWidget> first = Sender();
  bool handled = false;
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                     d->show();
                     EXPECT_EQ(UsingCount(), 1);
                     // Destroys the sender from inside the sheet's own handler. The showing has to
                     // end and the service be released at once, as the two checks after it do not
                     // wait.
                     delete first.data();
                     EXPECT_FALSE(p->isShowing());
                     EXPECT_EQ(UsingCount(), 0);
                   }});
  p->showWindow(first, nullptr, [&](int) { handled = true; });
  // No code will arrive to wait for, so the wait is for the sender's disappearance.
  ASSERT_TRUE(WaitFor([&] { return first.isNull(); }));
  // A completion that was merely queued would run here and set the flag.
  QCoreApplication::processEvents();
  EXPECT_FALSE(handled);
  ASSERT_NE(p->pickerWindow(), nullptr);
  EXPECT_FALSE(p->pickerWindow()->isVisible());
  std::unique_ptr<QWidget> second(Sender());
  // The aborted showing must leave nothing behind that keeps the same picker from being shown
  // again.
  EXPECT_EQ(PickAZip(*p, second.get()), kCodeOpen);
  EXPECT_EQ(UsingCount(), 0);
}

TEST_F(PickerSenderWindow, APickerDestroyedFirstLeavesTheSenderWindowWhole) {
  QWidget* sender = Sender();
  auto p = Picker(kModeOpen);
  EXPECT_EQ(PickAZip(*p, sender), kCodeOpen);
  QPointer<QXPickerWindow> window = p->pickerWindow();
  p.reset();
  // The window goes with its picker even though its parent is still alive.
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(sender->findChildren<QXPickerWindow*>().isEmpty());
  // The sender goes last; had it kept the picker's window as a child, this would delete that
  // window a second time.
  delete sender;
}

}  // namespace

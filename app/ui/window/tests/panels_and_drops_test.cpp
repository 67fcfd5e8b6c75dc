// The window's add and unzip panels over scripted panels, Save a Copy's writes after the convert
// panel's recording stand-in, drops on the archive pane's views and on the colour well of an empty archive,
// and paste from the clipboard, driven through the real window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QMimeData>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include "ArchiveWindowFixture.h"
#include "base/shell/PanelFolders.h"
#include "core/documents/PasswordFields.h"
#include "core/documents/QXChooseFilesForAddController.h"
#include "core/documents/QXEncryptionPasswordWindowController.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXUnzipAccessoryViewController.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Beep.h"
#include "platform/Panels.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingAddDelegate.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/window/ArchivePanelCommands.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/QXZipColorWell.h"
#include "ui/window/ZipBarView.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Puts a ScriptedPanels in place of the shared panels for the length of each test. A test queues
// the user's answer, starts the command, then reads the recorded request and what became of the
// archive.
class PanelsAndDropsTest : public qvwin::ArchiveWindowTest {
 protected:
  ScriptedPanels panels;

  void SetUp() override {
    WindowTest::SetUp();
    // The shared pointer refers to a member of this fixture, so it has to be cleared again before
    // the fixture is destroyed.
    Panels::setShared(&panels);
  }
  void TearDown() override {
    // The window goes first, while the scripted panels are still installed, so nothing it does on
    // closing meets panels that have already been taken away.
    closeWindow();
    Panels::setShared(nullptr);
    ArchiveWindowTest::TearDown();
  }
  // Hides the base class's open and fixes the type and window size, so each test here starts from
  // the same layout.
  void open(const QString& file) { ArchiveWindowTest::open(file, "zip", {1200, 700}); }
  // Looks the action up by its object name and gives null when none has it. The name must match
  // exactly.
  QAction* fileMenuAction(const char* name) { return window->menuBar()->findChild<QAction*>(name); }
  // Takes the list by value, so the caller's list keeps its order. It is used where the set of
  // member names matters and their order in the archive does not.
  QStringList sorted(QStringList l) {
    l.sort();
    return l;
  }
};

TEST_F(PanelsAndDropsTest, TheToolbarsAddItemRunsTheAddPanelAndAddsTheChoice) {
  open(makeZip());
  WriteFile(path("new/a.txt"), "a");
  WriteFile(path("new/b.txt"), "b");
  // The answer holds whether the panel was accepted, the chosen paths and the folder the panel
  // ended in. It must be set before the trigger, because the request is recorded during that call.
  panels.answer({true, {path("new/a.txt"), path("new/b.txt")}, path("new")});
  QAction* add = window->findChild<QToolBar*>("toolbar")->findChild<QAction*>("addItem");
  ASSERT_NE(add, nullptr);
  add->trigger();
  ASSERT_EQ(panels.requests().size(), 1);
  const PanelRequest r = panels.requests().first();
  EXPECT_EQ(r.title, "Select file(s) to add");
  EXPECT_EQ(r.prompt, "Zip");
  EXPECT_TRUE(r.multiple);
  EXPECT_EQ(r.directory, QDir::homePath());
  // The request is there as soon as the trigger returns, but the answer is acted on when events
  // run. Waiting for the archive before this could find it idle with the add not yet begun.
  QCoreApplication::processEvents();
  idle();
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("a.txt"));
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("b.txt"));
  EXPECT_EQ(vc()->sourceFiles, (QStringList{path("new/a.txt"), path("new/b.txt")}));
  EXPECT_EQ(c->count("track feature.file-add AddSource=Ribbon"), 1);
  // The place it ended in is the next start for this computer only; the cloud drive keeps its own.
  EXPECT_EQ(PanelFolders::defaultDirctoryURLWithBasePath({}).toLocalFile(), path("new"));
  // A cancelled answer lets the next panels be asked for and their start folders read without
  // adding anything or moving the remembered folder.
  panels.answer({false, {}, {}});
  window->panelCommands()->presentPanelToAddFilesFromICloudDrive();
  QCoreApplication::processEvents();
  EXPECT_NE(panels.requests().last().directory, path("new"));
  window->panelCommands()->presentPanelToAddFiles();
  QCoreApplication::processEvents();
  EXPECT_EQ(panels.requests().last().directory, path("new"));
  // Without the network the cloud drive's panel is not shown.
  c->online = false;
  // Requests pile up over the whole test, so the check compares the count before and after instead
  // of expecting a fixed number.
  const auto before = panels.requests().size();
  window->panelCommands()->presentPanelToAddFilesFromICloudDrive();
  EXPECT_EQ(panels.requests().size(), before);
}

TEST_F(PanelsAndDropsTest, TheUnzipPanelUnzipsAllOrTheSelectionIntoTheChosenFolder) {
  open(makeZip());
  QDir().mkpath(path("out-all"));
  panels.answer({true, {path("out-all")}, dir.path()});
  fileMenuAction("presentPanelToExtractFiles")->trigger();
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests().first().kind, PanelRequest::Kind::ChooseFolder);
  EXPECT_EQ(panels.requests().first().prompt, "Unzip");
  // At the root with nothing selected only "all" is offered.
  auto* accessory = window->panelCommands()->unzipAccessory();
  ASSERT_NE(accessory, nullptr);
  EXPECT_FALSE(accessory->extractSelected()->isEnabled());
  QCoreApplication::processEvents();
  idle();
  // A member two folders deep shows that the whole tree was written, with its folders kept.
  EXPECT_TRUE(QFileInfo::exists(path("out-all/docs/archive/old0.log")));
  EXPECT_EQ(c->count("track feature.file-extract ExtractSource=ZipPane"), 1);

  // Inside a folder with nothing selected, "selected" stands for the folder's entries.
  vc()->navigateToObject(doc->rootFolder()->entryForPath("docs/"));
  vc()->clearSelection();
  QDir().mkpath(path("out-docs"));
  panels.answer({true, {path("out-docs")}, dir.path()});
  window->panelCommands()->presentPanelToExtractFiles("Ribbon");
  EXPECT_TRUE(window->panelCommands()->unzipAccessory()->extractSelected()->isChecked());
  QCoreApplication::processEvents();
  idle();
  // The file lands as out-docs/d0.txt and not out-docs/docs/d0.txt: names are taken relative to
  // the folder being shown. The absence of top00.txt shows that the root's entries stayed out.
  EXPECT_TRUE(QFileInfo::exists(path("out-docs/d0.txt")));
  EXPECT_FALSE(QFileInfo::exists(path("out-docs/top00.txt")));
  EXPECT_EQ(c->count("track feature.file-extract ExtractSource=Ribbon"), 1);

  // "All" with a selection still unzips the whole archive.
  vc()->navigateToObject(doc->rootFolder().get());
  vc()->currentViewObjectController()->setSelectedObjects({doc->rootFolder()->entryForPath("top00.txt")});
  QDir().mkpath(path("out-every"));
  panels.answer({true, {path("out-every")}, dir.path()});
  window->panelCommands()->presentPanelToExtractFiles({});
  // The choice is changed after the panel is presented and before events run, which is the gap in
  // which a user would click. After processEvents the answer would already have been used.
  window->panelCommands()->unzipAccessory()->extractAll()->setChecked(true);
  QCoreApplication::processEvents();
  idle();
  EXPECT_TRUE(QFileInfo::exists(path("out-every/docs/d0.txt")));
  // Counts whole strings equal to this one in the call list. The empty source makes the text a
  // beginning of the two earlier entries, ending in ZipPane and Ribbon, and those must not be
  // counted here.
  EXPECT_EQ(c->calls.count("track feature.file-extract ExtractSource="), 1);
}

// The File menu's convert item: the panel names a Zipx archive with a password, and the selected
// entries (a file and a folder with its members) go into it, each encrypted; the source is unchanged.
TEST_F(PanelsAndDropsTest, TheConvertCommandWritesTheSelectionIntoTheNamedArchive) {
  open(makeZip());
  const QString sum = "sha256sum tree.zip";
  // A checksum of the source taken up front is compared at the end, so any write to the archive by
  // the convert would show.
  const QString before = Sh(dir.path(), sum);
  vc()->currentViewObjectController()->setSelectedObjects(
      {doc->rootFolder()->entryForPath("top00.txt"), doc->rootFolder()->entryForPath("archive/")});
  ASSERT_EQ(vc()->selectedObjects().size(), 2);
  QDir().mkpath(path("out"));
  // The callback stands for the user filling in the panel's accessory before pressing OK. The cast
  // is unchecked, so it holds only while the convert panel's accessory is of this class.
  panels.answer({true, {path("out/converted.zip")}, path("out")}, [](const PanelRequest& r) {
    auto* accessory = static_cast<QXZipAndEmailAccessoryViewController*>(r.accessory);
    accessory->setFormatSelectionIndex(1);
    accessory->setEncrypt(true);
    accessory->passwordFields()->setPassword("pw");
    accessory->passwordFields()->setVerifyPassword("pw");
  });
  QAction* convert = window->findChild<QAction*>("presentPanelToConvertFiles");
  ASSERT_NE(convert, nullptr);
  // The item's enabled state is refreshed here, not when the selection changes, so the test has to
  // ask for it before reading isEnabled.
  window->validateMenus();
  EXPECT_TRUE(convert->isEnabled());
  convert->trigger();
  idle();
  // The answer named converted.zip, but the format chosen in the accessory was Zipx, so the file's
  // ending follows the format and becomes converted.zipx.
  ASSERT_TRUE(QFileInfo::exists(path("out/converted.zipx")));
  // 7z prints a "Path = " line for the archive itself before those of its entries; tail -n +2
  // drops that first one. The expected names are written in sorted order to match.
  EXPECT_EQ(sorted(Sh(dir.path(), "7z l -slt out/converted.zipx | sed -n 's/^Path = //p' | tail -n +2").split('\n', Qt::SkipEmptyParts)),
            (QStringList{"archive", "archive/readme.txt", "top00.txt"}));
  // Starts at a value that is not success, so a status that was never filled in cannot pass as 0.
  int status = -1;
  Sh(dir.path(), "7z t -ppw out/converted.zipx >/dev/null", &status);
  EXPECT_EQ(status, 0);
  // The right password alone proves little, since an archive without encryption would pass that
  // test as well. The failure with a wrong one shows that the password is really needed.
  Sh(dir.path(), "7z t -pwrong out/converted.zipx >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(Sh(dir.path(), sum), before);

  // Nothing selected: no panel.
  vc()->currentViewObjectController()->setSelectedObjects({});
  window->validateMenus();
  EXPECT_FALSE(convert->isEnabled());
  const int asked = panels.requests().size();
  // Calls the command directly, past the disabled menu item, to show that the method itself also
  // stops when nothing is selected.
  vc()->presentPanelToConvertFiles();
  EXPECT_EQ(panels.requests().size(), asked);
}

TEST_F(PanelsAndDropsTest, UnzipSourcesByTheMenuTheySentFrom) {
  // One row is one sender: whether it is a menu item, its menu's title, the parent menu's title
  // and the cloud flag. The last two rows differ only in that flag: with it the iCloud menu takes
  // its parent's source, "Ribbon"; without it the result is "ZipPane". A sender that is no menu
  // item gives an empty source.
  struct Case {
    bool menuItem;
    const char* title;
    const char* parent;
    bool cloud;
    const char* source;
  } cases[] = {{true, "Ribbon", "", false, "Ribbon"},   {true, "Actions", "", false, "ActionsMenu"},
               {true, "File", "", false, "ZipPane"},    {false, "Ribbon", "", false, ""},
               {true, "iCloud", "Ribbon", true, "Ribbon"}, {true, "iCloud", "Ribbon", false, "ZipPane"}};
  for (const Case& k : cases)
    EXPECT_EQ(QXZipArchiveViewController::extractSourceForMenu(k.menuItem, k.title, k.parent, k.cloud), k.source) << k.title;
}

TEST_F(PanelsAndDropsTest, TheAddAndUnzipPanelsOnScreen) {
  open(makeZip());
  PanelRequest add;
  add.kind = PanelRequest::Kind::Open;
  add.title = "Select file(s) to add";
  add.prompt = "Zip";
  add.multiple = true;
  add.directory = path("src");
  // Builds the dialog directly from a request, past the scripted panels, because the aim is a
  // picture of the real widget and not the outcome of an add.
  PanelDialog addPanel(add, window.get());
  addPanel.show();
  QCoreApplication::processEvents();
  qvtest::SaveScreens(&addPanel, "add-panel");
  PanelRequest unzip;
  unzip.kind = PanelRequest::Kind::ChooseFolder;
  unzip.prompt = "Unzip";
  unzip.directory = path("src");
  unzip.accessory = new QXUnzipAccessoryViewController;
  PanelDialog unzipPanel(unzip, window.get());
  unzipPanel.show();
  QCoreApplication::processEvents();
  qvtest::SaveScreens(&unzipPanel, "unzip-panel");
}

TEST_F(PanelsAndDropsTest, SaveACopyWritesTheChosenCopyAndTheArchiveItselfNothing) {
  open(makeZip());
  const QString archive = path("tree.zip");
  const QString before = Sh(dir.path(), "sha256sum < tree.zip");
  QDir().mkpath(path("elsewhere"));
  // The link points back at the test folder, so elsewhere/linked/tree.zip is the open archive
  // under another path. Comparing path strings alone would take it for a different file.
  ASSERT_TRUE(QFile::link(dir.path(), path("elsewhere/linked")));
  // An existing file with other content and an upper-case ending: it must be replaced, and .ZIP
  // must count as the same format as .zip.
  WriteFile(path("ARCHIVE.ZIP"), "keep me");
  // A result of 1 is an accepted panel and 0 a cancelled one. Only the cancelled row expects
  // abandonQuitAfterSave, so a quit that waits for the save is not left hanging.
  struct Case {
    int result;
    QString path;
    QStringList calls;
  } cases[] = {
      {1, archive, {"convertPanel cloud 0"}},
      {1, path("elsewhere/linked/tree.zip"), {"convertPanel cloud 0"}},
      {1, path("ARCHIVE.ZIP"), {"convertPanel cloud 0"}},
      {1, path("copy.zipx"), {"convertPanel cloud 0"}},
      {0, {}, {"convertPanel cloud 0", "abandonQuitAfterSave"}},
  };
  for (const Case& k : cases) {
    // The recorded calls are cleared each round, so each row is compared with its own calls only.
    c->calls.clear();
    c->convertResult = k.result;
    c->convertPath = k.path;
    c->convertDirectory = QFileInfo(k.path).path();
    // The reported type is Zipx in every round, even for ARCHIVE.ZIP. That file still comes out as
    // a byte copy, so the type does not override the ending of the chosen name.
    c->convertType = "com.quova.zipx-archive";
    fileMenuAction("presentPanelToSaveFiles")->trigger();
    idle();
    // Keeps the calls that begin with one of these four words and ignores the rest, such as
    // tracking. A reopen or save of the document would appear as an extra entry and fail the
    // comparison.
    EXPECT_EQ(c->calls.filter(QRegularExpression("^(convertPanel|reopen|save|abandon)")), k.calls) << k.path.toStdString();
    // The archive itself, by its own path or through a linked folder, is never written.
    EXPECT_EQ(Sh(dir.path(), "sha256sum < tree.zip"), before) << k.path.toStdString();
  }
  // The same format: a byte copy, put in place of the file that was there.
  int status = -1;
  Sh(dir.path(), "cmp tree.zip ARCHIVE.ZIP", &status);
  EXPECT_EQ(status, 0);
  // Another format: the members again, read back by the peer.
  Sh(dir.path(), "7z t copy.zipx >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sorted(Sh(dir.path(), "7z l -slt copy.zipx | sed -n 's/^Path = //p' | tail -n +2").split('\n', Qt::SkipEmptyParts)),
            sorted(Sh(dir.path(), "7z l -slt tree.zip | sed -n 's/^Path = //p' | tail -n +2").split('\n', Qt::SkipEmptyParts)));
  EXPECT_TRUE(QFileInfo::exists(archive));
  // The last accepted path, copy.zipx, lay in the test folder. The cancelled round after it did
  // not change the remembered folder.
  EXPECT_EQ(UserDefaults::standard().stringForKey("DefaultSavePath"), dir.path());
  // Full screen is left before anything else.
  window->showFullScreen();
  QCoreApplication::processEvents();
  // The loop ended on the cancelled row, so the result has to be set back to accepted for this
  // last save.
  c->convertResult = 1;
  c->convertPath = path("again.zip");
  vc()->presentPanelToSaveFiles();
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
}

TEST_F(PanelsAndDropsTest, ASplitArchiveGetsTheNoticeInsteadOfTheSavePanel) {
  // Random bytes do not compress, so the 300000 bytes cannot fit in one 64k part: four parts of
  // 65536 hold 262144, and a fifth is needed. A compressible file might have ended up unsplit.
  Sh(dir.path(), "head -c 300000 /dev/urandom > big.bin && zip -q -s 64k split.zip big.bin");
  open(path("split.zip"));
  c->calls.clear();
  // Set before the call because the alert is raised and answered inside it; the log is read
  // straight afterwards without waiting.
  prompter.expectAlert("", "OK");
  vc()->presentPanelToSaveFiles();
  EXPECT_EQ(c->count("convertPanel"), 0);
  EXPECT_TRUE(prompter.log().join('\n').contains("This feature is not available for a Split/Spanned Archive."));
}

TEST_F(PanelsAndDropsTest, DropsOnTheViewsAddFilesOpenOneArchiveAndRefuseMovesAndWebLinks) {
  open(makeZip());
  vc()->switchViewType(1);
  QCoreApplication::processEvents();
  QAbstractItemView* list = window->contentView(1);
  ASSERT_TRUE(list && list->isVisible());
  // Qt delivers drag and drop for an item view to its viewport, so the events are sent there and
  // not to the view.
  QWidget* target = list->viewport();
  // Plays a whole drag: the drop is sent only if the enter event was accepted, as in a real drag.
  // Returns the action the target settled on, or IgnoreAction when either step was refused.
  auto dropOn = [&](QWidget* w, const QList<QUrl>& urls, Qt::DropActions actions) {
    // The events only point at the mime data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  };
  // Two archives are files to add, answered as a link where the drag offers one.
  Sh(path("src"), "zip -q ../one.zip top00.txt && zip -q ../two.zip top01.txt");
  EXPECT_EQ(dropOn(target, {QUrl::fromLocalFile(path("one.zip")), QUrl::fromLocalFile(path("two.zip"))},
                   Qt::CopyAction | Qt::LinkAction),
            Qt::LinkAction);
  qvtest::SaveScreens(window->zipBarView(), "zip-bar-during-drop");
  idle();
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("one.zip"));
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("two.zip"));
  EXPECT_EQ(c->count("track feature.file-add AddSource=DragAndDrop"), 1);
  // One file named like an archive opens in the window, whatever its content: this one says it is
  // none, and the window goes back to its archive, which stays out of the recent list's top.
  WriteFile(path("backup.zip"), "not really an archive");
  prompter.expectAlert("Quova", "OK");
  // This drag offers copy alone, so the answer is copy, where the earlier drop with both on offer
  // was answered as a link.
  EXPECT_EQ(dropOn(target, {QUrl::fromLocalFile(path("backup.zip"))}, Qt::CopyAction), Qt::CopyAction);
  idle();
  // Answering the alert is not the end: the window still has to return to its archive. Both
  // conditions are needed before the document's path and entries can be read.
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0 && !doc->isBusy(); }));
  EXPECT_TRUE(prompter.log().join('\n').contains("Cannot open file 'backup.zip'"));
  EXPECT_EQ(doc->filePath(), path("tree.zip"));
  // one.zip was added earlier in this test, so finding it shows that the entries are those of
  // tree.zip in its current state.
  EXPECT_NE(doc->rootFolder()->entryForPath("one.zip"), nullptr);
  EXPECT_EQ(c->count("noteRecent " + path("backup.zip")), 0);
  // A drag that only moves is refused; a web link carries no file.
  c->calls.clear();
  EXPECT_EQ(dropOn(target, {QUrl::fromLocalFile(path("src/top02.txt"))}, Qt::MoveAction), Qt::IgnoreAction);
  EXPECT_EQ(dropOn(target, {QUrl("http://example.com/a.txt")}, Qt::CopyAction), Qt::IgnoreAction);
  EXPECT_FALSE(doc->isBusy());
  EXPECT_EQ(c->count("track"), 0);
  // The drop itself without files is taken and counted.
  QMimeData web;
  web.setUrls({QUrl("http://example.com/a.txt")});
  // Called directly because the enter event refuses web links, so dropOn would never get as far as
  // the drop. The result is true and one add is tracked, yet no work starts.
  EXPECT_TRUE(vc()->performDragOperation(&web));
  EXPECT_EQ(c->count("track feature.file-add AddSource=DragAndDrop"), 1);
  EXPECT_FALSE(doc->isBusy());
}

TEST_F(PanelsAndDropsTest, TheColourWellOfAnEmptyArchiveAddsADroppedFile) {
  // Writes a valid archive without members, the state in which the window shows the colour well.
  Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  open(path("empty.zip"));
  QXZipColorWell* well = window->colorWell();
  ASSERT_TRUE(well->isVisible());
  WriteFile(path("x.txt"), "x");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path("x.txt"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(well, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(well, &drop);
  EXPECT_TRUE(drop.isAccepted());
  idle();
  // The whole list is compared, so the dropped file must be the only member and stored without a
  // folder.
  EXPECT_EQ(unzipNames(path("empty.zip")), QStringList{"x.txt"});
}

}  // namespace

namespace {

TEST_F(PanelsAndDropsTest, TheEncryptionSheetHandsOnOnlyTwoEqualPasswords) {
  open(makeZip());
  WindowHost* collaborators = vc()->collaborators();
  // Turns encryption on for the window's adds. No password is kept yet, so the first add has to
  // ask for one.
  collaborators->actionPane.needEncrypt = true;
  QXEncryptionPasswordWindowController* sheet = window->encryptionPasswordWindowController();
  ASSERT_NE(sheet, nullptr);
  // The accepted pair must stay last: once a password is kept, later adds no longer ask, and the
  // sheet expected for a following row would never appear.
  struct Case {
    const char* password;
    const char* verify;
    bool added;
  } cases[] = {{"one", "two", false}, {"", "", false}, {"secret", "secret", true}};
  int n = 0;
  for (const Case& k : cases) {
    // The rows give enc1.txt, enc2.txt and enc3.txt, so the member checked after the loop,
    // enc3.txt, is the one with equal passwords.
    const QString name = QString("enc%1.txt").arg(++n);
    WriteFile(path(name), "private");
    // The step types both entries and then ends the sheet with 1 even when they differ, so the
    // refusal tested here comes after the sheet. The callback refers to this round's row, so it
    // must have run before the round ends.
    prompter.expect(PromptStep{"dialog", "EncryptionPasswordWindow", "1", [&](QDialog*) {
                                 sheet->passwordFields()->setPassword(k.password);
                                 sheet->passwordFields()->setVerifyPassword(k.verify);
                               }});
    vc()->addFilesFromFilePane({path(name)}, 0);
    // The add starts only once the sheet is answered, so the sheet is waited for first and the
    // archive's work after it.
    EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
    QCoreApplication::processEvents();
    idle();
    EXPECT_EQ(unzipNames(path("tree.zip")).contains(name), k.added) << k.password << "/" << k.verify;
  }
  // This is the password of the last row; the pairs refused before it did not get in its way.
  EXPECT_EQ(vc()->encryptPassword(), "secret");
  // The added member is encrypted (bit 0 of its flags).
  EXPECT_EQ(Sh(dir.path(), "python3 -c \"import zipfile; print(zipfile.ZipFile('tree.zip').getinfo('enc3.txt').flag_bits & 1)\""), "1\n");
  // The next add takes the kept password without asking.
  WriteFile(path("enc4.txt"), "more");
  vc()->addFilesFromFilePane({path("enc4.txt")}, 0);
  idle();
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("enc4.txt"));

  // On screen, Zip keeps the sheet open while the entries differ.
  sheet->passwordFields()->setPassword("a");
  sheet->passwordFields()->setVerifyPassword("b");
  sheet->show();
  QCoreApplication::processEvents();
  qvtest::SaveScreens(sheet, "encryption-password-sheet");
  // The button does its own check and leaves the sheet open for "a" and "b". Cancel, below, closes
  // it although the entries still differ.
  sheet->zipButton()->click();
  EXPECT_TRUE(sheet->isVisible());
  sheet->cancelButton()->click();
  EXPECT_FALSE(sheet->isVisible());
}

// The form built with true accepts an empty password: it ends with code 1, where the encryption
// sheet treats an empty pair as no password.
TEST_F(PanelsAndDropsTest, TheConfirmationFormAnswersOneWithAnEmptyPassword) {
  open(makeZip());
  QXPasswordSheet confirmation(true);
  confirmation.setPassword(QString());
  // The step is matched by the form's own object name, so it follows the name if that changes.
  prompter.expect(PromptStep{"dialog", confirmation.objectName(), "accept", {}});
  confirmation.beginSheetModalForArchive(doc.get());
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(confirmation.returnCode(), 1);
}

TEST_F(PanelsAndDropsTest, TheAddCompleteWindowFollowsASuccessfulAdd) {
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  open(makeZip());
  WriteFile(path("summary.txt"), "s");
  // The callback saves the picture while the dialog is still up, before the step accepts it. That
  // no step remains at the end is the proof that the window appeared.
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", [&](QDialog* d) { qvtest::SaveScreens(d, "add-complete-window"); }});
  vc()->addFilesFromFilePane({path("summary.txt")}, 0);
  idle();
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
}

TEST_F(PanelsAndDropsTest, TheSkippedSourcesWarningOnScreen) {
  open(makeZip());
  WriteFile(path("kept.txt"), "k");
  prompter.expect(PromptStep{"alert", "Some files could not be added", "OK", {}});
  // vanished.txt is never created, so the add meets one source that exists and one that does not,
  // and the missing one brings the alert.
  vc()->addFilesFromFilePane({path("kept.txt"), path("vanished.txt")}, 0);
  idle();
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  // The alert's look, as the desktop prompter shows it.
  QMessageBox box(QMessageBox::Warning, "Quova", "Some files could not be added - They were left out.",
                  QMessageBox::Ok, window.get());
  box.setInformativeText(path("vanished.txt") + "\n(tree.zip).");
  box.show();
  QCoreApplication::processEvents();
  qvtest::SaveScreens(&box, "skipped-sources-warning");
}

}  // namespace

namespace {

TEST_F(PanelsAndDropsTest, TheAddPanelRefusesUnconfirmedPasswordsWithABeepAndStaysOpen) {
  open(makeZip());
  Panels::setShared(nullptr);  // the real dialog
  WriteFile(path("new/a.txt"), "a");
  window->panelCommands()->presentPanelToAddFiles();
  QCoreApplication::processEvents();
  // With the scripted panels gone the command opens a real dialog as a child of the window, which
  // is how it is found here.
  auto* panel = window->findChild<PanelDialog*>();
  ASSERT_NE(panel, nullptr);
  QXEncryptAccessoryViewController* accessory = window->panelCommands()->chooseAddController()->encryptAccessoryViewController();
  accessory->setEncryptAddFiles(true);
  accessory->setPassword("one");
  accessory->setVerifyPassword("two");
  panel->setDirectory(path("new"));
  panel->findChild<QLineEdit*>("fileNameEdit")->setText("a.txt");
  // The dialog takes a moment to turn the typed name and new folder into a selection. Accepting
  // earlier could act on another one, so the exact path is waited for.
  ASSERT_TRUE(WaitFor([&] { return panel->selectedFiles() == QStringList{path("new/a.txt")}; }))
      << panel->selectedFiles().join(',').toStdString();
  qvtest::SaveScreens(panel, "add-panel-with-accessory");
  // The counter runs on across the process, so only the difference around the accept is
  // meaningful.
  const int beeps = Beep::count();
  panel->accept();
  EXPECT_EQ(Beep::count(), beeps + 1);
  EXPECT_TRUE(panel->isVisible());
  // Making the entries equal is the only change before the second accept, so the earlier refusal
  // came from the passwords and not from the chosen file.
  accessory->setVerifyPassword("one");
  panel->accept();
  QCoreApplication::processEvents();
  idle();
  EXPECT_TRUE(unzipNames(path("tree.zip")).contains("a.txt"));
  EXPECT_EQ(vc()->encryptPassword(), "one");
  EXPECT_EQ(Sh(dir.path(), "python3 -c \"import zipfile; print(zipfile.ZipFile('tree.zip').getinfo('a.txt').flag_bits & 1)\""), "1\n");
}

TEST_F(PanelsAndDropsTest, TheAddPanelsChoicesFollowTheArchiveAndTheCaller) {
  // An empty archive offers only add and move.
  Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  open(path("empty.zip"));
  panels.answer({false, {}, {}});
  window->panelCommands()->presentPanelToAddFiles();
  QCoreApplication::processEvents();
  QXChooseFilesForAddController* chooser = window->panelCommands()->chooseAddController();
  QXEncryptAccessoryViewController* accessory = chooser->encryptAccessoryViewController();
  ASSERT_NE(accessory->addWaySelectMenu(), nullptr);
  EXPECT_EQ(accessory->addWaySelectMenu()->count(), 2);
  EXPECT_TRUE(accessory->useEncryption());
  EXPECT_TRUE(chooser->customDirPath().isEmpty());

  // A new LHA archive takes no password.
  QXZipArchive lha;
  // Only the archive's type matters here: the same accessory that offers encryption for the zip
  // above must not offer it for this one.
  lha.createWithName(path("new.lha"), "lha");
  // Records the add instead of performing it. It is declared before the controller that keeps a
  // pointer to it, so it is destroyed after that controller.
  RecordingAddDelegate script;
  QXChooseFilesForAddController modal;
  modal.setDelegate(&script);
  modal.setCallFromScript(true);
  panels.answer({false, {}, {}});
  modal.chooseFilesToAddForArchive(&lha, nullptr);
  EXPECT_FALSE(modal.encryptAccessoryViewController()->useEncryption());

  // The script's panel: OK inside a folder with nothing selected adds its visible contents, way 0.
  WriteFile(path("pick/one.txt"), "1");
  WriteFile(path("pick/two.txt"), "2");
  WriteFile(path("pick/.hidden"), "h");
  // The chosen path and the panel's folder are both pick, which is how OK with nothing selected
  // arrives.
  panels.answer({true, {path("pick")}, path("pick")});
  modal.chooseFilesToAddForArchive(doc.get(), nullptr);
  // A single call carries both visible files in order, leaves out .hidden, and has pick as base
  // and an empty password. It is checked without running events, so the script's call has its
  // answer by the time it returns.
  EXPECT_EQ(script.calls, QStringList{QString("add %1,%2 base %3 password '' way 0")
                                          .arg(path("pick/one.txt"), path("pick/two.txt"), path("pick"))});
  // The panel is not on screen, so isVisible would be false whatever the menu's state. isVisibleTo
  // asks whether the menu would show once its view does.
  EXPECT_FALSE(modal.encryptAccessoryViewController()->addWaySelectMenu()->isVisibleTo(
      modal.encryptAccessoryViewController()->view()));
}

}  // namespace

// Paste from the File menu: shown only while the clipboard holds files (text alone pastes nothing);
// the files of two folders go in by their names (the add's copies keep no folders above them); with
// encryption on, the password sheet comes first when no password is kept, and the kept one is used
// after it, both AES-256 as the peer lists them.
namespace {

// Puts the paths on the clipboard as local file URLs, replacing what was there.
void putFilesOnClipboard(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  // The clipboard takes ownership of the data, so it is created with new and must not be deleted
  // here.
  QApplication::clipboard()->setMimeData(data);
}

TEST_F(PanelsAndDropsTest, PasteAddsTheClipboardsFiles) {
  open(makeZip());
  QAction* paste = fileMenuAction("pasteItem");
  ASSERT_NE(paste, nullptr);
  const QStringList before = sorted(unzipNames(path("tree.zip")));

  QApplication::clipboard()->setText("just text");
  window->validateMenus();
  EXPECT_FALSE(paste->isVisible());
  // Triggered although the item is hidden; the member list must come out the same as before.
  paste->trigger();
  idle();
  EXPECT_EQ(sorted(unzipNames(path("tree.zip"))), before);

  WriteFile(path("paste/a/one.txt"), "one");
  WriteFile(path("paste/b/two.txt"), "two");
  putFilesOnClipboard({path("paste/a/one.txt"), path("paste/b/two.txt")});
  window->validateMenus();
  EXPECT_TRUE(paste->isVisible());
  // The text counts the files on the clipboard: two give "Paste 2 Items", while the single file
  // further down gives "Paste Item".
  EXPECT_EQ(paste->text(), "Paste 2 Items");
  paste->trigger();
  idle();
  QStringList names = unzipNames(path("tree.zip"));
  EXPECT_TRUE(names.contains("one.txt") && names.contains("two.txt")) << names.join(' ').toStdString();
  // unzip -p writes the member's bytes and nothing else, so this compares content and not just the
  // name.
  EXPECT_EQ(Sh(dir.path(), "unzip -p tree.zip two.txt"), "two");

  // Encryption on, no password yet: the sheet, then the add with the password typed there.
  WindowHost* collaborators = vc()->collaborators();
  collaborators->actionPane.needEncrypt = true;
  QXEncryptionPasswordWindowController* sheet = window->encryptionPasswordWindowController();
  WriteFile(path("secret/c/three.txt"), "three");
  putFilesOnClipboard({path("secret/c/three.txt")});
  window->validateMenus();
  EXPECT_EQ(paste->text(), "Paste Item");
  prompter.expect(PromptStep{"dialog", "EncryptionPasswordWindow", "1", [&](QDialog*) {
                               sheet->passwordFields()->setPassword("secret");
                               sheet->passwordFields()->setVerifyPassword("secret");
                             }});
  paste->trigger();
  EXPECT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  QCoreApplication::processEvents();
  idle();
  // The kept password: no sheet.
  WriteFile(path("secret/d/four.txt"), "four");
  putFilesOnClipboard({path("secret/d/four.txt")});
  // The menus are not refreshed after the clipboard changed, yet four.txt is what goes in: the
  // files are read when the item is triggered.
  paste->trigger();
  idle();
  const QString listing = Sh(dir.path(), "7z l -slt tree.zip");
  for (const char* member : {"three.txt", "four.txt"}) {
    const qsizetype at = listing.indexOf(QString("Path = ") + member);
    ASSERT_GE(at, 0) << member << "\n" << listing.toStdString();
    // Cuts out one member's entry, from its "Path = " line to the next blank line, so the
    // encryption lines of another member cannot answer for this one.
    const QString block = listing.mid(at, listing.indexOf("\n\n", at) - at);
    EXPECT_TRUE(block.contains("Encrypted = +")) << block.toStdString();
    EXPECT_TRUE(block.contains("AES-256")) << block.toStdString();
  }
  int status = -1;
  // Tests every member with the one password, so the file added through the sheet and the one
  // added after it must both open with "secret".
  Sh(dir.path(), "7z t -psecret tree.zip >/dev/null", &status);
  EXPECT_EQ(status, 0);
}

}  // namespace

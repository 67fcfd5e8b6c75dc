// The New Zip File window over real archive documents and windows: the format from
// "prefsDefaultFormat" (a zipx archive 7z lists after a first add; none for an unknown format), an
// existing file replaced only after the user's Replace, one that cannot be removed, the burn page's
// names and temporary folder with the zip bar in burn mode, Cancel, and the frame of the two pages.
// Screens of both pages, light and dark.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "base/shell/TemporaryFolders.h"
#include "core/window/NewArchiveRules.h"
#include "core/window/tests/ControllerRig.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/window/QXNewZipWindowController.h"
#include "ui/window/QXSavePanel.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;

namespace {

// Makes real documents with their windows, as the document controller does.
struct Documents : NewArchiveDocuments {
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  std::vector<std::unique_ptr<QXZipArchive>> docs;
  // Each window holds a plain pointer to its document, so windows must go before docs, in the
  // destructor and in the fixture's TearDown alike.
  std::vector<std::unique_ptr<QXZipArchiveWindow>> windows;
  QStringList calls;
  bool makeArchive(const QString& path, const QString& type, bool burn) override {
    // The tests compare these strings literally. An empty type still leaves its space, so a file
    // without a format logs "make <path> " with a blank at the end.
    calls << QString("make %1 %2%3").arg(path, type, burn ? " burn" : "");
    auto doc = std::make_unique<QXZipArchive>();
    doc->createWithName(path, type);
    auto window = std::make_unique<QXZipArchiveWindow>(doc.get(), c);
    if (burn) {
      doc->burnedToDisc = false;
      window->archiveViewController()->zipBarController()->setMode(QXZipBarController::Burn);
    }
    window->show();
    // Moving the unique_ptr leaves the document where it is, so the window's pointer to it stays
    // good even when the vector grows.
    docs.push_back(std::move(doc));
    windows.push_back(std::move(window));
    return true;
  }
  void newDocument() override { calls << "newDocument"; }
  ~Documents() override {
    windows.clear();
    docs.clear();
  }
};

class NewZipWindowTest : public qvwin::WindowTest {
 protected:
  Documents documents;
  void TearDown() override {
    // The replacement for removing files is static and would outlive its test, so an empty
    // function puts the normal removal back.
    QXNewZipWindowController::setRemoveFileForTests({});
    // Windows close while their documents still live, and the events they leave behind run before
    // the base class tears down.
    documents.windows.clear();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
  // Runs the window on a page; `fill` works it before the dialog's scripted answer.
  void run(QXNewZipWindowController& window, int page, std::function<void(QXNewZipWindowController&)> fill,
           const QString& answer = "accept") {
    // The step is queued before the dialog opens, because showDialogWithView returns only once the
    // dialog has been answered. That is also why capturing the window by reference is enough.
    prompter.expect(PromptStep{"dialog", "NewZipWindow", answer, [&window, fill](QDialog*) { fill(window); }});
    window.showDialogWithView(page);
    // A step left over means that an expected dialog or alert never appeared.
    EXPECT_EQ(prompter.remaining(), 0u);
  }
  static void typeAndAccept(QXNewZipWindowController& w, const QString& name) {
    w.savePanel()->setTypedName(name);
    w.savePanel()->accept();
  }
};

TEST_F(NewZipWindowTest, TheDefaultFormatChoosesTheArchivesType) {
  UserDefaults::standard().setObject("DefaultSavePath", dir.path());
  // The preference is set before the controller is made, since the type is asked for before the
  // dialog is shown.
  UserDefaults::standard().setInteger("prefsDefaultFormat", 1);
  QXNewZipWindowController window(&documents);
  EXPECT_EQ(window.archiveTypeFromFormatChosen(), "zipx");
  run(window, 0, [](QXNewZipWindowController& w) {
    EXPECT_EQ(w.formatChoice()->currentIndex(), 1);
    EXPECT_EQ(w.savePanel()->requiredExtension(), "zipx");
    EXPECT_EQ(w.shownPage(), 0);
    EXPECT_EQ(w.selectedItem(), w.newZipItem());
    typeAndAccept(w, "Project");
  });
  // The typed "Project" gets its extension from the panel, which requires zipx.
  EXPECT_EQ(documents.calls, QStringList{"make " + path("Project.zipx") + " zipx"});
  ASSERT_EQ(documents.docs.size(), 1u);
  // A first add writes it; 7z reads the archive.
  qvwin::WriteFile(path("in/a.txt"), QByteArray(3000, 'a'));
  QXZipArchive& doc = *documents.docs.front();
  QvErrorRef error;
  // The block writes error on the document's queue. It may be read only once the document is no
  // longer busy, so the wait below is an ASSERT.
  doc.operationQueue().addBlock([&] { error = doc.addFiles({path("in/a.txt")}, path("in"), ""); });
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
  ASSERT_FALSE(error);
  EXPECT_TRUE(qvwin::Sh(dir.path(), "7z l Project.zipx").contains("a.txt"));
  EXPECT_EQ(UserDefaults::standard().stringForKey("DefaultSavePath"), dir.path());

  // An unknown format gives no type and forces no extension.
  UserDefaults::standard().setInteger("prefsDefaultFormat", 5);
  QXNewZipWindowController unknown(&documents);
  EXPECT_EQ(unknown.archiveTypeFromFormatChosen(), "");
  run(unknown, 0, [](QXNewZipWindowController& w) {
    EXPECT_EQ(w.formatChoice()->currentIndex(), -1);
    typeAndAccept(w, "Plain");
  });
  // Without a type the name stays as typed, and the logged call ends in the blank before the empty
  // type.
  EXPECT_EQ(documents.calls.last(), "make " + path("Plain") + " ");
  for (qint64 f : {-1, 3, 5}) EXPECT_EQ(NewArchiveRules::archiveTypeFromFormat(f), "") << f;
}

TEST_F(NewZipWindowTest, AnExistingFileIsReplacedOnlyAfterTheConfirmation) {
  UserDefaults::standard().setObject("DefaultSavePath", dir.path());
  qvwin::WriteFile(path("old.zip"), "in the way");
  QXNewZipWindowController window(&documents);
  // Cancel in the confirmation keeps the panel open and the file as it was.
  run(window, 0, [this](QXNewZipWindowController& w) {
    // The two answers are used in order: the first accept meets Cancel, the second meets Replace.
    prompter.expectAlert("already exists", "Cancel");
    prompter.expectAlert("already exists", "Replace");
    typeAndAccept(w, "old");
    // After Cancel the panel has no accepted result and the old file is still there, so the same
    // name can be accepted again.
    EXPECT_FALSE(w.savePanel()->result().accepted);
    EXPECT_TRUE(QFileInfo::exists(w.savePanel()->directory().absolutePath() + "/old.zip"));
    w.savePanel()->accept();
  });
  EXPECT_EQ(documents.calls, QStringList{"make " + path("old.zip") + " zip"});
  EXPECT_FALSE(QFileInfo::exists(path("old.zip")));  // removed before the new archive is made
}

TEST_F(NewZipWindowTest, AFileThatCannotBeRemovedRunsTheNewCommandInstead) {
  UserDefaults::standard().setObject("DefaultSavePath", dir.path());
  qvwin::WriteFile(path("kept.zip"), "in the way");
  // The removal is made to fail here with a message, so the test needs no file that is really
  // locked, and kept.zip stays on disk.
  QXNewZipWindowController::setRemoveFileForTests([](const QString&, QString* error) {
    *error = "Permission denied";
    return false;
  });
  QXNewZipWindowController window(&documents);
  // The default folder is emptied, and the panel is pointed at the test's folder by hand, so the
  // last check can show that a failed replacement stores no folder.
  UserDefaults::standard().setObject("DefaultSavePath", QVariant());
  run(window, 0, [&](QXNewZipWindowController& w) {
    prompter.expectAlert("already exists", "Replace");
    prompter.expectAlert("could not be replaced", "OK");
    w.savePanel()->setDirectory(dir.path());
    // The name already carries its extension, and the alert for the existing kept.zip shows that
    // it is not added twice.
    typeAndAccept(w, "kept.zip");
  });
  EXPECT_TRUE(documents.calls.isEmpty());
  QCoreApplication::processEvents();  // the New command runs after the current event
  EXPECT_EQ(documents.calls, QStringList{"newDocument"});
  EXPECT_TRUE(QFileInfo::exists(path("kept.zip")));
  EXPECT_TRUE(UserDefaults::standard().stringForKey("DefaultSavePath").isEmpty());
}

TEST_F(NewZipWindowTest, TheBurnPageMakesTheArchiveInATemporaryFolder) {
  // A name without an extension gets .zip, while "Photos.rar" keeps its own although the type is
  // still zip. Slashes of both kinds become hyphens, so "a/b" gives the single file name "a-b.zip"
  // and not a subfolder.
  struct Case {
    const char* typed;
    const char* name;
  } table[] = {{"Photos", "Photos.zip"}, {"Photos.rar", "Photos.rar"}, {"a/b", "a-b.zip"}, {"c\\d", "c-d.zip"}};
  for (const auto& c : table) {
    QXNewZipWindowController window(&documents);
    // Only the log is emptied for each row; documents and windows pile up, so the row's own window
    // is the last one.
    documents.calls.clear();
    run(window, 1, [&c](QXNewZipWindowController& w) {
      EXPECT_EQ(w.shownPage(), 1);
      EXPECT_FALSE(w.burnNewButton()->isEnabled());
      QTest::keyClicks(w.burnNameText(), c.typed);
      EXPECT_TRUE(w.burnNewButton()->isEnabled());
      // The dialog's scripted answer is reject, so the archive expected below can only come from
      // this click.
      w.burnNewButton()->click();
    }, "reject");
    ASSERT_EQ(documents.calls.size(), 1) << c.typed;
    // The path is the second field of the logged call, cut at blanks, so this works only while
    // neither the typed name nor the folder contains one.
    const QString made = documents.calls.first().section(' ', 1, 1);
    EXPECT_EQ(QFileInfo(made).fileName(), c.name) << c.typed;
    EXPECT_TRUE(QFileInfo(made).absolutePath().startsWith(TemporaryFolders::directory() + "/qvDB.")) << made.toStdString();
    EXPECT_TRUE(documents.calls.first().endsWith(" zip burn")) << documents.calls.first().toStdString();
    // The preference records just the folder's own name, not its full path, hence the cut at the
    // last slash.
    EXPECT_TRUE(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").contains(QFileInfo(made).absolutePath().section('/', -1)))
        << UserDefaults::standard().stringArrayForKey("TemporaryDirectories").join(',').toStdString();
    // The mode is set by makeArchive above when its burn flag is true, so this confirms that the
    // flag arrived.
    EXPECT_EQ(documents.windows.back()->archiveViewController()->zipBarController()->mode(), QXZipBarController::Burn);
  }
  // An empty name, "." and ".." keep New off.
  QXNewZipWindowController window(&documents);
  documents.calls.clear();
  run(window, 1, [](QXNewZipWindowController& w) {
    for (const char* name : {"", ".", ".."}) {
      w.burnNameText()->setText(name);
      EXPECT_FALSE(w.burnNewButton()->isEnabled()) << name;
      EXPECT_FALSE(w.newEnabled()) << name;
    }
    // Calling newPressed directly goes round the disabled button: the method itself has to refuse
    // the name left in the field, "..".
    w.newPressed();
    w.cancelPressed();
  }, "reject");
  EXPECT_TRUE(documents.calls.isEmpty());
}

TEST_F(NewZipWindowTest, CancelMakesNothing) {
  UserDefaults::standard().setObject("DefaultSavePath", dir.path());
  QXNewZipWindowController window(&documents);
  run(window, 0, [](QXNewZipWindowController& w) {
    w.savePanel()->setTypedName("never");
    w.savePanel()->reject();
  }, "reject");
  EXPECT_TRUE(documents.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path("never.zip")));
}

TEST_F(NewZipWindowTest, SwitchingPagesAndBackRestoresTheFrame) {
  UserDefaults::standard().setObject("DefaultSavePath", dir.path());
  QXNewZipWindowController window(&documents);
  run(window, 0, [](QXNewZipWindowController& w) {
    w.window()->show();
    const QRect first = w.window()->geometry();
    qvtest::SaveScreens(w.window(), "new-zip-window-new-page");
    w.zipNBurnItem()->trigger();
    EXPECT_EQ(w.shownPage(), 1);
    const QRect burn = w.window()->geometry();
    EXPECT_NE(burn.size(), first.size());
    // The burn page has another size, but the window's top edge must not move when the page
    // changes.
    EXPECT_EQ(burn.top(), first.top());
    EXPECT_EQ(w.saveWindowRect(), first);
    w.burnNameText()->setText("Photos");
    qvtest::SaveScreens(w.window(), "new-zip-window-burn-page");
    // Pressing the burn page again keeps the stored frame.
    w.zipNBurnItem()->trigger();
    // A second press must not store the burn page's frame over the first one; otherwise going back
    // would restore the wrong size.
    EXPECT_EQ(w.saveWindowRect(), first);
    EXPECT_EQ(w.window()->geometry(), burn);
    w.newZipItem()->trigger();
    EXPECT_EQ(w.shownPage(), 0);
    EXPECT_EQ(w.window()->geometry(), first);
    EXPECT_EQ(w.selectedItem(), w.newZipItem());
    w.savePanel()->reject();
  }, "reject");
  EXPECT_TRUE(documents.calls.isEmpty());
}

}  // namespace

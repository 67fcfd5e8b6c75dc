// The files pane as the archive window assembles it: it reads the home folder when first shown, a
// place of the sidebar loads into it, a text file opens with the default desktop entry of its type and
// Open With with the chosen one (both run without a shell), an archive brings the archive pane back,
// and back at the first history entry leaves the files-pane layout.
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "../../window/tests/WindowFixture.h"
#include "filespane/ChildrenLoading.h"
#include "filespane/QXFileExpandedViewController.h"
#include "filespane/widgets/FilesPaneView.h"
#include "platform/DesktopApplications.h"
#include "testsupport/Screens.h"
#include "window/ArchiveWindowController.h"
#include "window/QXZipArchiveViewController.h"
#include "window/widgets/QXZipArchiveWindow.h"
#include "sidebar/widgets/QXSourceListOutlineView.h"

using namespace quova;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Runs the files pane inside a real archive window with a loaded zip. The fixture builds and shows
// the window for each test, and settle() waits for listings before a test looks up a node with
// child(). The tests switch to the files-pane layout through toggleExpandedMode(), act on the pane
// or sidebar, and check which areas are visible or which files appeared on disk.
class FilesPaneWindowTest : public qvwin::WindowTest {
 protected:
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;

  void SetUp() override {
    WindowTest::SetUp();
    // The document is loaded before the window is built on it.
    Load(doc, makeZip());
    window = std::make_unique<QXZipArchiveWindow>(&doc);
    window->resize(1200, 700);
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The window goes first, while doc and the base fixture still exist; the event pass then lets
    // work it left queued run before the base is torn down.
    window.reset();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
  QXFileExpandedViewController* pane() { return window->fileExpandedViewController(); }
  bool settle() {
    return WaitFor([this] {
      // Nothing pending and both models idle, so the wait covers either kind of view.
      return ChildrenLoading::pending() == 0 && !pane()->arrayModel()->isLoading() && !pane()->treeModel()->isLoading();
    });
  }
  NodePtr child(const QString& name) {
    for (const auto& n : pane()->arrayModel()->topNodes())
      if (n->name() == name) return n;
    return {};
  }
  // A desktop entry that copies the file it is given to `target`.
  QString copyingEntry(const QString& id, const QString& target) {
    // Written below XDG_DATA_HOME, where desktop entries of the user are looked up.
    const QString file = QString(qgetenv("XDG_DATA_HOME")) + "/applications/" + id;
    // arg() fills %1 and %2 but leaves %f, which is the entry's own mark for the file to open.
    // Opening notes.txt thus runs /bin/cp with its path and the target, and the new file proves
    // that the entry ran.
    WriteFile(file, QString("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/cp %f %2\nMimeType=text/plain;\n")
                        .arg(id, target)
                        .toUtf8());
    return file;
  }
};

}  // namespace

TEST_F(FilesPaneWindowTest, ShowsHomeThenAPlace) {
  window->windowController()->toggleExpandedMode();
  // The areas are laid out at once, so the visibility checks need not wait for the event loop.
  window->layoutAreas();
  ASSERT_TRUE(window->filesArea()->isVisible());
  ASSERT_TRUE(pane()->rootFolder());
  // No folder was loaded by the test, so the home folder can only come from showing the pane.
  EXPECT_EQ(pane()->rootFolder()->path(), QDir::homePath());
  ASSERT_TRUE(settle());
  auto* sidebar = window->sourceOutlineView();
  ASSERT_TRUE(sidebar);
  window->windowController()->toggleSourceList();
  // The folder and its file must exist before the click, since the listing is what the test
  // checks.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  WriteFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/letter.txt", "Dear reader");
  sidebar->clickRow({"Places", 1});  // Documents
  ASSERT_TRUE(settle());
  EXPECT_TRUE(window->filesArea()->isVisible());
  EXPECT_EQ(pane()->rootFolder()->path(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  EXPECT_TRUE(child("letter.txt"));
  qvtest::SaveScreens(window.get(), "filespane-window");
}

TEST_F(FilesPaneWindowTest, TextFilesOpenWithDesktopEntries) {
  const QString folder = path("docs-to-open");
  WriteFile(folder + "/notes.txt", "some notes");
  copyingEntry("qvtest-default.desktop", path("opened-default.txt"));
  const QString with = copyingEntry("qvtest-with.desktop", path("opened-with.txt"));
  // The entry file is written first, so the name set as default refers to an existing entry.
  ASSERT_TRUE(DesktopApplications::setDefaultApplicationForMimeType("text/plain", "qvtest-default.desktop"));
  window->windowController()->toggleExpandedMode();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  pane()->navigateToObject(child("notes.txt"));
  // The copy is made by another process, so its result is polled for.
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(path("opened-default.txt")); }));
  // openSelectionInExpandedWith() works on the selection, so the node is selected first.
  pane()->selectNodes({child("notes.txt")});
  // Takes the full path of the entry file, where the default was set by its name alone. The
  // different target file tells which of the two entries ran.
  pane()->openSelectionInExpandedWith(with);
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(path("opened-with.txt")); }));
}

TEST_F(FilesPaneWindowTest, ArchiveBringsTheArchivePaneBackAndBackLeaves) {
  const QString folder = path("with-zip");
  QDir().mkpath(folder);
  // The archive gets into the folder before the pane lists it, so child() can find it.
  QFile::copy(makeZip("inner.zip"), folder + "/inner.zip");
  window->windowController()->toggleExpandedMode();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  // Hides the archive pane first; otherwise its being visible later would prove nothing.
  window->findChild<QToolButton*>("goToMaxButton")->click();
  window->layoutAreas();
  EXPECT_FALSE(window->archivePane()->isVisible());
  // Registered before the navigation that raises the alert.
  prompter.expectAlert("Opening a dropped archive in this window is not available in this build.", "OK");
  pane()->navigateToObject(child("inner.zip"));
  window->layoutAreas();
  EXPECT_TRUE(window->archivePane()->isVisible());
  // Opening the archive adds the archive pane beside the files area and does not replace it.
  EXPECT_TRUE(window->filesArea()->isVisible());
  // One step back is enough to leave: the sidebar returns and the files area goes.
  pane()->goBackInExpandedMode();
  window->layoutAreas();
  EXPECT_TRUE(window->sidebarArea()->isVisible());
  EXPECT_FALSE(window->filesArea()->isVisible());
}

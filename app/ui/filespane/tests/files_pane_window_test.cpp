// The files pane as the archive window assembles it: it reads the home folder when first shown, a
// place of the sidebar loads into it, a text file opens with the default desktop entry of its type and
// Open With with the chosen one (both run without a shell), an archive brings the archive pane back,
// and back at the first history entry leaves the files-pane layout; pictures combine into one PDF beside
// them on the archive's queue, also from the File menu while the pane has the focus.
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "core/filespane/ChildrenLoading.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/filespane/tests/TreeMaker.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "platform/DesktopApplications.h"
#include "testsupport/Screens.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::WaitFor;
using qvwin::WriteFile;
using qvdoc::Sh;

namespace {

class FilesPaneWindowTest : public qvwin::WindowTest {
 protected:
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;

  void SetUp() override {
    WindowTest::SetUp();
    Load(doc, makeZip());
    window = std::make_unique<QXZipArchiveWindow>(&doc);
    window->resize(1200, 700);
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
  QXFileExpandedViewController* pane() { return window->fileExpandedViewController(); }
  bool settle() {
    return WaitFor([this] {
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
    const QString file = QString(qgetenv("XDG_DATA_HOME")) + "/applications/" + id;
    WriteFile(file, QString("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/cp %f %2\nMimeType=text/plain;\n")
                        .arg(id, target)
                        .toUtf8());
    return file;
  }
};

}  // namespace

TEST_F(FilesPaneWindowTest, ShowsHomeThenAPlace) {
  window->windowController()->toggleExpandedMode();
  window->layoutAreas();
  ASSERT_TRUE(window->filesArea()->isVisible());
  ASSERT_TRUE(pane()->rootFolder());
  EXPECT_EQ(pane()->rootFolder()->path(), QDir::homePath());
  ASSERT_TRUE(settle());
  auto* sidebar = window->sourceOutlineView();
  ASSERT_TRUE(sidebar);
  window->windowController()->toggleSourceList();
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
  ASSERT_TRUE(DesktopApplications::setDefaultApplicationForMimeType("text/plain", "qvtest-default.desktop"));
  window->windowController()->toggleExpandedMode();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  pane()->navigateToObject(child("notes.txt"));
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(path("opened-default.txt")); }));
  pane()->selectNodes({child("notes.txt")});
  pane()->openSelectionInExpandedWith(with);
  EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(path("opened-with.txt")); }));
}

TEST_F(FilesPaneWindowTest, ArchiveBringsTheArchivePaneBackAndBackLeaves) {
  const QString folder = path("with-zip");
  QDir().mkpath(folder);
  QFile::copy(makeZip("inner.zip"), folder + "/inner.zip");
  window->windowController()->toggleExpandedMode();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  window->findChild<QToolButton*>("goToMaxButton")->click();
  window->layoutAreas();
  EXPECT_FALSE(window->archivePane()->isVisible());
  pane()->navigateToObject(child("inner.zip"));
  window->layoutAreas();
  EXPECT_TRUE(window->archivePane()->isVisible());
  EXPECT_TRUE(window->filesArea()->isVisible());
  // The archive loads into the window, asking nothing.
  ASSERT_TRUE(WaitFor([&] { return !doc.isBusy() && doc.filePath() == folder + "/inner.zip"; }));
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().isEmpty()) << prompter.log().join("\n").toStdString();
  pane()->goBackInExpandedMode();
  window->layoutAreas();
  EXPECT_TRUE(window->sidebarArea()->isVisible());
  EXPECT_FALSE(window->filesArea()->isVisible());
}

namespace {
// The window's services as the program gives them for combining: the pictures' check.
struct PdfWindowHost : WindowHost {
  bool supportConvertToPdf(const QStringList& paths) const override {
    return QXImageConvertOperation::supportConvertToPdfWithFiles(paths);
  }
};
}  // namespace

TEST_F(FilesPaneWindowTest, PicturesCombineIntoOnePdfBesideThem) {
  if (std::system("command -v pdfinfo >/dev/null") != 0) GTEST_SKIP() << "poppler-utils is not installed";
  window = std::make_unique<QXZipArchiveWindow>(&doc, std::make_shared<PdfWindowHost>());
  window->show();
  const QString folder = path("pics");
  QDir().mkpath(folder);
  ASSERT_TRUE(fptest::makeTwoPictures(folder + "/photo.jpg", folder + "/scan.png"));
  WriteFile(folder + "/notes.txt", "notes");
  window->windowController()->toggleExpandedMode();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  pane()->selectNodes({child("notes.txt"), child("photo.jpg")});
  EXPECT_FALSE(pane()->validateMenuItem("convertToOnePdf").visible);
  pane()->selectNodes({child("photo.jpg"), child("scan.png")});
  ASSERT_TRUE(pane()->validateMenuItem("convertToOnePdf").visible);
  pane()->convertToOnePdf();
  // Written, and the folder read again.
  ASSERT_TRUE(WaitFor([&] { return settle() && child("photo.pdf") != nullptr; }));
  const QString info = Sh(folder, "pdfinfo photo.pdf");
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
  EXPECT_TRUE(Sh(folder, "pdfinfo -f 1 -l 1 photo.pdf").contains("120 x 80 pts"));
  EXPECT_TRUE(QFileInfo::exists(folder + "/photo.jpg") && QFileInfo::exists(folder + "/scan.png"));

  // A file of that name is kept: the copy fails with its alert.
  QFile::remove(folder + "/photo.pdf");
  {
    QPdfWriter mine(folder + "/photo.pdf");
    QPainter page(&mine);
    page.drawText(100, 100, "mine");
  }
  const QByteArray before = Sh(folder, "sha256sum photo.pdf").toUtf8();
  prompter.expectAlert("Error", "OK");
  pane()->selectNodes({child("photo.jpg"), child("scan.png")});
  pane()->convertToOnePdf();
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_EQ(Sh(folder, "sha256sum photo.pdf").toUtf8(), before);
  EXPECT_TRUE(prompter.log().join('\n').contains("already in pics")) << prompter.log().join('\n').toStdString();
}

namespace {
// Also counts the archive pane's combines.
struct CountingPdfWindowHost : PdfWindowHost {
  int archiveCombines = 0;
  void combineToPdf(const EntryList&, std::function<void(const QString&, const QString&)> done) override {
    ++archiveCombines;
    if (done) done({}, QStringLiteral("not here"));
  }
};
}  // namespace

// The File menu's Combine into One PDF follows the pane that has the focus: in the files pane it is
// shown for pictures of one folder only and combines them beside them; in the archive pane it follows
// the archive's selection.
TEST_F(FilesPaneWindowTest, TheFileMenusCombineActsOnTheFilesPaneWithTheFocus) {
  if (std::system("command -v pdfinfo >/dev/null") != 0) GTEST_SKIP() << "poppler-utils is not installed";
  auto collaborators = std::make_shared<CountingPdfWindowHost>();
  window = std::make_unique<QXZipArchiveWindow>(&doc, collaborators);
  window->resize(1200, 700);
  window->show();
  QApplication::setActiveWindow(window.get());
  const QString folder = path("menu-pics");
  QDir().mkpath(folder);
  ASSERT_TRUE(fptest::makeTwoPictures(folder + "/photo.jpg", folder + "/scan.png"));
  WriteFile(folder + "/notes.txt", "notes");
  window->windowController()->toggleExpandedMode();
  window->layoutAreas();
  pane()->loadFileWithUrl(QUrl::fromLocalFile(folder));
  ASSERT_TRUE(settle());
  QAction* combine = nullptr;
  for (QAction* a : window->fileMenu()->actions())
    if (a->objectName() == "convertToOnePdf") combine = a;
  ASSERT_NE(combine, nullptr);
  QAbstractItemView* filesView = window->filesPaneView()->view(pane()->viewType());
  ASSERT_NE(filesView, nullptr);
  filesView->setFocus();
  ASSERT_TRUE(window->filesPaneHasFocus());

  struct Case {
    QStringList names;
    bool shown;
  } cases[] = {{{"notes.txt", "photo.jpg"}, false}, {{"photo.jpg"}, true}, {{"scan.png", "photo.jpg"}, true}};
  for (const Case& c : cases) {
    NodeList nodes;
    for (const QString& n : c.names) nodes << child(n);
    pane()->selectNodes(nodes);
    window->validateMenus();
    EXPECT_EQ(combine->isVisible(), c.shown) << c.names.join(',').toStdString();
    EXPECT_EQ(combine->isEnabled(), c.shown) << c.names.join(',').toStdString();
  }
  combine->trigger();
  // Named after the first picture in the list's order.
  ASSERT_TRUE(WaitFor([&] { return settle() && child("photo.pdf") != nullptr; }));
  EXPECT_TRUE(Sh(folder, "pdfinfo photo.pdf").contains(QRegularExpression("Pages:\\s+2")));
  EXPECT_EQ(collaborators->archiveCombines, 0);

  // The archive pane in focus: its own selection decides (none here), and the files pane's is left.
  QWidget* archiveView = window->contentView(window->archiveViewController()->shownViewType());
  ASSERT_NE(archiveView, nullptr);
  archiveView->setFocus();
  ASSERT_FALSE(window->filesPaneHasFocus());
  pane()->selectNodes({child("photo.jpg"), child("scan.png")});
  window->validateMenus();
  EXPECT_FALSE(combine->isVisible());
}

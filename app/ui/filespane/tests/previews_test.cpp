// Previews of local files: which files get one (made on a worker, stored with one more image version),
// the Get Info window's spinner, and the preview window over a PNG, a PDF and a text file, started and
// stopped from the pane.
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTest>

#include "core/filespane/FilePreviews.h"
#include "core/filespane/QXExpandedGetInfoWindowController.h"
#include "core/filespane/tests/PaneRig.h"
#include "testsupport/Screens.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/filespane/GetInfoWindow.h"
#include "ui/filespane/PreviewWindow.h"
#include "ui/filespane/WaitSpinner.h"

using namespace quova;
using namespace fptest;

namespace {

void makePicture(const QString& path, const char* format) {
  QImage img(300, 200, QImage::Format_RGB32);
  img.fill(QColor(200, 80, 60));
  QPainter p(&img);
  p.setBrush(Qt::yellow);
  p.drawEllipse(100, 50, 100, 100);
  p.end();
  img.save(path, format);
}

void makePdf(const QString& path) {
  QPdfWriter pdf(path);
  QPainter p(&pdf);
  QFont f = p.font();
  f.setPointSize(40);
  p.setFont(f);
  p.drawText(QRect(0, 0, pdf.width(), pdf.height() / 3), Qt::AlignCenter, "Quarterly report");
}

QString makeFiles() {
  const QString dir = makeFolder(root() + "/previews");
  makePicture(dir + "/photo.png", "PNG");
  makePicture(dir + "/photo.jpeg", "JPEG");
  makePdf(dir + "/report.pdf");
  makeFile(dir + "/readme.txt", "First line\nSecond line\n");
  makeFolder(dir + "/folder");
  return dir;
}

}  // namespace

TEST(FilePreviewsTest, WhichFilesGetOne) {
  const QString dir = makeFiles();
  struct Case {
    QString name;
    bool preview;
  } cases[] = {{"photo.png", true}, {"report.pdf", true}, {"photo.jpeg", false}, {"readme.txt", false}, {"folder", false}};
  for (const Case& c : cases) {
    auto node = QXNodeFolder::make(dir + "/" + c.name);
    EXPECT_EQ(FilePreviews::make(node), c.preview) << c.name.toStdString();
    // Made on a worker: nothing is there when the call returns.
    EXPECT_TRUE(node->previewImage().isNull());
    if (!c.preview) continue;
    ASSERT_TRUE(waitFor([&] { return !node->previewImage().isNull(); })) << c.name.toStdString();
    EXPECT_EQ(node->previewImage().size(), QSize(512, 512));
    EXPECT_EQ(node->imageVersion(), 2u);
    EXPECT_FALSE(FilePreviews::make(node));  // made once
  }
}

TEST(FilePreviewsTest, GetInfoSpinnerFollowsThePreview) {
  const QString dir = makeFiles();
  struct Case {
    QString name;
    bool spinsFirst;
  } cases[] = {{"report.pdf", true}, {"folder", false}, {"readme.txt", false}};
  for (const Case& c : cases) {
    auto* ctl = new QXExpandedGetInfoWindowController(QXNodeFolder::make(dir + "/" + c.name));
    auto* w = new GetInfoWindow(ctl);
    w->show();
    EXPECT_EQ(ctl->isSpinning(), c.spinsFirst) << c.name.toStdString();
    EXPECT_EQ(w->spinner()->isSpinning(), c.spinsFirst);
    if (c.spinsFirst) {
      ASSERT_TRUE(waitFor([&] { return !ctl->isSpinning(); }));
      EXPECT_FALSE(ctl->previewImage().isNull());
      EXPECT_FALSE(w->spinner()->isVisible());
      qvtest::SaveScreens(w, "filespane-get-info");
    }
    bool told = false;
    ctl->getInfoWindowControllerWillClose = [&](QXExpandedGetInfoWindowController*) { told = true; };
    w->close();
    EXPECT_TRUE(told);
    QCoreApplication::processEvents();
  }
}

TEST(FilePreviewsTest, PreviewWindowFromThePane) {
  const QString dir = makeFiles();
  PaneRig rig(1);
  FilesPaneView view(rig.pane.get());
  view.resize(700, 480);
  view.show();
  rig.load(dir);
  rig.pane->selectNodes({rig.child("photo.png"), rig.child("report.pdf"), rig.child("readme.txt")});
  view.togglePreview();
  PreviewWindow& w = PreviewWindow::shared();
  ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
  auto op = view.previewOperation();
  ASSERT_TRUE(op);
  EXPECT_EQ(op->numberOfPreviewItems(), 3);
  EXPECT_EQ(w.shownKind(), "image");
  EXPECT_FALSE(w.imageLabel()->pixmap().isNull());
  qvtest::SaveScreens(&w, "filespane-preview");
  // The items follow the rows: photo.png, readme.txt, report.pdf.
  QTest::keyClick(&w, Qt::Key_Right);
  EXPECT_EQ(w.shownKind(), "text");
  EXPECT_TRUE(w.textView()->toPlainText().startsWith("First line"));
  QTest::keyClick(&w, Qt::Key_Right);
  EXPECT_EQ(w.shownKind(), "image");  // the PDF's first page
  qvtest::SaveScreens(&w, "filespane-preview-pdf");
  // A second toggle stops the operation at once and closes the window.
  view.togglePreview();
  ASSERT_TRUE(waitFor([&] { return op->isFinished(); }, 1000));
  EXPECT_FALSE(w.isVisible());
}

TEST(FilePreviewsTest, SpaceWithThePreviewOpenClosesItAndShowsItAgainForTheSelectionThen) {
  const QString dir = makeFiles();
  PaneRig rig(1);
  FilesPaneView view(rig.pane.get());
  view.resize(700, 480);
  view.show();
  rig.load(dir);
  QAbstractItemView* list = view.view(1);
  rig.pane->selectNodes({rig.child("photo.png")});
  QTest::keyClick(list, Qt::Key_Space);
  PreviewWindow& w = PreviewWindow::shared();
  ASSERT_TRUE(waitFor([&] { return w.isVisible(); }));
  EXPECT_EQ(w.shownKind(), "image");
  // Space again: closed at once, open again half a second later with what is selected then.
  rig.pane->selectNodes({rig.child("readme.txt")});
  QElapsedTimer t;
  t.start();
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_FALSE(w.isVisible());
  ASSERT_TRUE(waitFor([&] { return w.isVisible(); }, 3000));
  EXPECT_GE(t.elapsed(), 450);
  EXPECT_EQ(w.shownKind(), "text");
  ASSERT_TRUE(view.previewOperation());
  EXPECT_EQ(view.previewOperation()->numberOfPreviewItems(), 1);
  view.togglePreview();
  EXPECT_FALSE(w.isVisible());
  QTest::qWait(600);  // the reopening of a toggle that closed it
  w.close();
}

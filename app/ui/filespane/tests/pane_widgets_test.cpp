// The files pane's widgets driven offscreen: the five views over one folder with thumbnails, the path
// bar's buttons, the selection bar's two modes, the wait indicator, double clicks and Ctrl+Down; each
// state saved as a screen in the light and the dark look.
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QToolButton>

#include "core/filespane/tests/PaneRig.h"
#include "testsupport/Screens.h"
#include "ui/filespane/ExpandedBarView.h"
#include "ui/filespane/FileSelectionBarView.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/filespane/WaitSpinner.h"

using namespace quova;
using namespace fptest;

namespace {

// Runs the pane's widgets over a small tree of pictures, text files and an archive, and saves
// screens of their states. Each test builds a Pane for one view type, loads the tree or a cloud
// node and then clicks, presses keys or selects nodes. Thumbnails come from a shared queue that
// fills when items are painted, so a view has to be repainted before the queue is awaited.
void makePng(const QString& path, QColor color) {
  QImage img(200, 140, QImage::Format_RGB32);
  img.fill(color);
  QPainter p(&img);
  p.setBrush(Qt::white);
  p.drawEllipse(60, 30, 80, 80);
  p.end();
  img.save(path, "PNG");
}

// Holds seven files counted at any depth: three pictures, notes.txt, archive.zip, and plan.txt and
// photo.txt below trip. The flat view's row count relies on that number.
QString makeTree() {
  const QString dir = makeFolder(root() + "/Pictures");
  makePng(dir + "/beach.png", QColor(30, 120, 200));
  makePng(dir + "/forest.png", QColor(40, 140, 60));
  makePng(dir + "/sunset.png", QColor(220, 110, 40));
  makeFile(dir + "/notes.txt", "Notes\nfor the trip\n");
  makeFile(dir + "/trip/day1/photo.txt", "x");
  makeFile(dir + "/trip/plan.txt", "x");
  makeFile(dir + "/archive.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  return dir;
}

// The view is declared after the rig and so is destroyed before it, while the pane it was built on
// still exists.
struct Pane {
  PaneRig rig;
  std::unique_ptr<FilesPaneView> view;
  explicit Pane(int type) : rig(type) {
    view = std::make_unique<FilesPaneView>(rig.pane.get());
    view->resize(760, 520);
    view->show();
  }
  // Also true when nothing has been asked for yet, so call it only after a repaint has put the
  // requests in the queue.
  bool thumbnailsDone() {
    return waitFor([] { return Thumbnails::shared().pending() == 0; });
  }
};

}  // namespace

TEST(PaneWidgets, EachViewTypeWithThumbnails) {
  const QString dir = makeTree();
  static const char* const names[] = {"filespane-icons", "filespane-list", "filespane-columns", "filespane-flow",
                                      "filespane-flat"};
  for (int type = 0; type < 5; ++type) {
    Pane p(type);
    p.rig.load(dir);
    // The flat view lists files from the subfolders too, so it waits for all seven rows.
    if (type == 4) {
      ASSERT_TRUE(waitFor([&] { return p.rig.pane->flatModel()->rowCount() == 7; }));
    }
    QAbstractItemView* v = p.view->view(type);
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible()) << type;
    EXPECT_TRUE(p.view->viewSelectionControl()->button(type)->isChecked());
    // repaint() paints before it returns, so the visible items have asked for their thumbnails by
    // the time the queue is read.
    v->viewport()->repaint();
    // The flow type has a second view for its pictures beside the one view(3) gives, and that one
    // needs its own repaint.
    if (type == 3) p.view->flowView()->viewport()->repaint();
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.thumbnailsDone());
    qvtest::SaveScreens(p.view.get(), names[type]);
  }
  // Thumbnails were made for the pictures (visible items only), none for the text.
  Pane p(0);
  p.rig.load(dir);
  p.view->view(0)->viewport()->repaint();
  ASSERT_TRUE(p.thumbnailsDone());
  auto png = std::dynamic_pointer_cast<QXFileNode>(p.rig.child("beach.png"));
  auto txt = std::dynamic_pointer_cast<QXFileNode>(p.rig.child("notes.txt"));
  ASSERT_TRUE(png && txt);
  ASSERT_TRUE(png->qlThumbnail().has_value());
  EXPECT_FALSE(png->qlThumbnail()->isNull());
  // A node's image version rises when a picture is stored, so 2 or more shows that the thumbnail
  // reached this node.
  EXPECT_GE(png->imageVersion(), 2u);
  EXPECT_FALSE(txt->qlThumbnail().has_value());
}

TEST(PaneWidgets, PathBarButtonsAndDeepBar) {
  const QString dir = makeTree();
  Pane p(0);
  p.rig.load(dir);
  // Hidden while the loaded folder itself is shown.
  EXPECT_FALSE(p.view->barView()->findChild<QWidget*>("pathBar")->isVisible());
  QAbstractItemView* icons = p.view->view(0);
  const QModelIndex trip = p.rig.pane->arrayModel()->indexOfNode(p.rig.child("trip").get());
  ASSERT_TRUE(trip.isValid());
  icons->setCurrentIndex(trip);
  QTest::keyClick(icons, Qt::Key_Down, Qt::ControlModifier);
  ASSERT_TRUE(p.rig.settle());
  // Looked up after the move into trip, as the array model now holds that folder's children.
  const QModelIndex day1 = p.rig.pane->arrayModel()->indexOfNode(p.rig.child("day1").get());
  ASSERT_TRUE(day1.isValid());
  // Forces the layout, so that visualRect gives a real place to click instead of an empty
  // rectangle.
  icons->doItemsLayout();
  QCoreApplication::processEvents();
  ASSERT_FALSE(icons->visualRect(day1).isEmpty());
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, icons->visualRect(day1).center());
  QTest::mouseDClick(icons->viewport(), Qt::LeftButton, {}, icons->visualRect(day1).center());
  ASSERT_TRUE(p.rig.settle());
  EXPECT_EQ(p.rig.pane->representedObject()->name(), "day1");
  QList<QToolButton*> buttons = p.view->barView()->pathButtons();
  // One button for each folder above the current one, here Pictures and trip; day1 itself is in
  // the name label. The first button leads back to the loaded folder.
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(p.view->barView()->nameLabel()->text(), "day1");
  qvtest::SaveScreens(p.view.get(), "filespane-deep-path-bar");
  buttons[0]->click();
  ASSERT_TRUE(p.rig.settle());
  EXPECT_EQ(p.rig.pane->representedObject(), p.rig.pane->rootFolder());
}

TEST(PaneWidgets, SelectionBarModes) {
  const QString dir = makeTree();
  Pane p(1);
  p.rig.load(dir);
  auto* bar = p.view->selectionBarView();
  p.rig.pane->selectNodes({p.rig.child("archive.zip")});
  EXPECT_EQ(bar->mainButton()->text(), "Open Zip");
  qvtest::SaveScreens(p.view.get(), "filespane-selection-open");
  bar->mainButton()->click();
  // Leaves out the calls without "load" in them. The joined text then also proves that there was a
  // single load.
  EXPECT_EQ(p.rig.calls.filter("load").join('|'), "loadRecentArchive archive.zip");
  p.rig.itemCount = 0;
  p.rig.pane->selectNodes({p.rig.child("beach.png"), p.rig.child("notes.txt")});
  EXPECT_EQ(bar->mainButton()->text(), "Add To Zip");
  EXPECT_EQ(bar->selectionLabel()->text(), "2 files selected");
  // The menu also holds actions that are hidden for this selection, so only the visible ones are
  // compared.
  QStringList visible;
  for (QAction* a : bar->moreActionMenu()->actions())
    if (a->isVisible()) visible << a->text();
  EXPECT_EQ(visible, QStringList({"Add To Zip", "Move"}));
  qvtest::SaveScreens(p.view.get(), "filespane-selection-add");
  bar->mainButton()->click();
  EXPECT_EQ(p.rig.calls.last(), "add beach.png,notes.txt way 0");
}

TEST(PaneWidgets, WaitIndicatorOverCloudListing) {
  Pane p(0);
  auto rootNode = FakeCloudNode::make("", true, "root");
  // Holds the listing back for 400 ms, so that the indicator can be checked and its screen saved
  // while it is still up.
  rootNode->delayMs = 400;
  rootNode->add(FakeCloudNode::make("report.txt", false));
  p.rig.pane->loadFileWithPickItem(rootNode);
  // Checked without any wait: the indicator must be up as soon as the load call returns.
  EXPECT_TRUE(p.view->waitIndicator()->isVisible());
  EXPECT_TRUE(p.view->waitIndicator()->isSpinning());
  qvtest::SaveScreens(p.view.get(), "filespane-wait-indicator");
  ASSERT_TRUE(waitFor([&] { return !p.view->waitIndicator()->isVisible(); }));
  EXPECT_FALSE(p.view->waitIndicator()->isSpinning());
}

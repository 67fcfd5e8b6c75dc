// The window's small classes: the compression bar graph's numbers (a table of view heights and sizes,
// the limits of the heights), in the zip bar and alone; the textured pop-up (alone and as the zip
// bar's disc size), the link button, the check-box cell, the toolbar's place items on archives of
// several kinds, the icon view that ignores clicks on empty space, the save panel's name length, the
// zip bar's drop backgrounds and the whole-number field. Screens, light and dark.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <limits>

#include "core/window/BarGraphGeometry.h"
#include "core/window/MatrixToolbarRules.h"
#include "core/window/tests/ControllerRig.h"
#include "platform/Beep.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/common/OnlyIntegerValueFormatter.h"
#include "ui/common/QXCheckboxCellView.h"
#include "ui/common/QXIntOnlyTextField.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/QXDragAndDropImageView.h"
#include "ui/window/QXItemView.h"
#include "ui/window/QXLinkButton.h"
#include "ui/window/QXMatrixToolbarItem.h"
#include "ui/window/QXSavePanel.h"
#include "ui/window/QXTexturedPopupButton.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/ZipBarView.h"

using namespace quova;

namespace {

// For the controls that can be tested by themselves. Tests that need an archive window use the two
// fixtures further down, which add members of their own.
class SmallControlsTest : public qvwin::WindowTest {};

// What a bar graph is expected to measure. The four fields share one type, so two numbers swapped
// in a table row would still compile; keep the order unzipped, zipped, shadow, inset.
struct Heights {
  uint32_t unzipped, zipped, shadow, inset;
};

Heights heightsOf(const BarGraphGeometry& g) { return {g.unzippedHeight(), g.zippedHeight(), g.shadowHeight(), g.shadowInset()}; }

// Compares with EXPECT, so one bad row reports all of its wrong heights at once, each with the
// row's name.
void expectHeights(const BarGraphGeometry& g, Heights want, const std::string& what) {
  const Heights got = heightsOf(g);
  EXPECT_EQ(got.unzipped, want.unzipped) << what;
  EXPECT_EQ(got.zipped, want.zipped) << what;
  EXPECT_EQ(got.shadow, want.shadow) << what;
  EXPECT_EQ(got.inset, want.inset) << what;
}

// A new view holds the sizes 10 and 9. The ratio of 0.9 on an unzipped bar of 25 gives 22.5, cut
// to 22, not rounded.
TEST_F(SmallControlsTest, TheBarGraphMadeInCodeStartsAtItsDefaults) {
  QXBarGraphView view;
  const BarGraphGeometry& g = view.bars();
  EXPECT_EQ(view.unzippedSize(), 10u);
  EXPECT_EQ(view.zippedSize(), 9u);
  EXPECT_FLOAT_EQ(g.ratio(), 0.9f);
  expectHeights(g, {25, 22, 15, 31}, "defaults");
  EXPECT_EQ(g.shadowPolygon(), (QList<QPointF>{{38, 4}, {31, 15}, {76, 16}, {86.5, 8}, {38, 4}}));
}

// The unzipped bar is the view's height less 10, and not below 0. The zipped bar is that height
// times zipped / unzipped. For "40 px" this gives 40 - 10 = 30 and 30 * 0.6 = 18. The shadow is
// also six tenths of the unzipped bar, and the inset shrinks as the shadow grows until it stops at
// 0.
TEST_F(SmallControlsTest, TheBarGraphsHeightsFollowTheSizesAndTheViewsHeight) {
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // The zipped bar has no upper limit but its type. A ratio near 2^64 times 40 does not fit in 32
  // bits, and converting such a float unchecked is undefined behaviour, so the height has to stop
  // here.
  constexpr uint32_t kTallest = std::numeric_limits<uint32_t>::max();
  struct Case {
    const char* what;
    double viewHeight;
    uint64_t unzipped, zipped;
    // An unzipped size of 0 gives a zipped bar of 0, since there is no ratio to take. A zipped
    // size above the unzipped one is not cut to the view: 250 / 100 * 40 = 100.
    Heights want;
  } table[] = {
      {"40 px", 40, 1000, 600, {30, 18, 18, 29}},
      {"50 px", 50, 1000, 600, {40, 24, 24, 25}},
      {"equal sizes", 50, 777, 777, {40, 40, 24, 25}},
      {"unzipped 0", 50, 0, 500, {40, 0, 24, 25}},
      {"both 0", 50, 0, 0, {40, 0, 24, 25}},
      {"zipped 0", 50, 500, 0, {40, 0, 24, 25}},
      {"zipped above unzipped", 50, 100, 250, {40, 100, 24, 25}},
      {"sizes near 2^64", 50, kMax, kMax - 1, {40, 40, 24, 25}},
      {"a huge ratio saturates", 50, 1, kMax, {40, kTallest, 24, 25}},
      {"an 8 px view", 8, 1000, 600, {0, 0, 0, 42}},
      {"a 10 px view", 10, 1000, 600, {0, 0, 0, 42}},
      {"a tall view", 200, 10, 5, {190, 95, 114, 0}},
  };
  for (const auto& c : table) {
    // Either order of setting gives the same heights once the view has its height.
    BarGraphGeometry first;
    // Only this setter takes the view's height; setZippedSize works with the unzipped bar already
    // computed.
    first.setUnzippedSize(c.unzipped, c.viewHeight);
    first.setZippedSize(c.zipped);
    expectHeights(first, c.want, std::string(c.what) + ", unzipped first");
    // Here the zipped size arrives before the view's height is known, so setUnzippedSize must also
    // compute the zipped bar again from the stored size.
    BarGraphGeometry second;
    second.setZippedSize(c.zipped);
    second.setUnzippedSize(c.unzipped, c.viewHeight);
    expectHeights(second, c.want, std::string(c.what) + ", zipped first");
    // Limits apply to the heights alone; the sizes come back exactly as they were set, even near
    // 2^64.
    EXPECT_EQ(first.zippedSize(), c.zipped);
    EXPECT_EQ(first.unzippedSize(), c.unzipped);
  }
}

// Resizing by itself recomputes nothing: the heights belong to the view's height at the last
// setUnzippedSize.
TEST_F(SmallControlsTest, TheBarGraphKeepsItsHeightsUntilTheUnzippedSizeIsSetAgain) {
  QXBarGraphView view;
  view.resize(136, 40);
  view.setUnzippedSize(1000);
  view.setZippedSize(500);
  expectHeights(view.bars(), {30, 15, 18, 29}, "at 40 px");
  view.resize(136, 50);
  // Equal sizes give a ratio of 1, but of the old bar of 30, although the view is now 50 px high.
  view.setZippedSize(1000);
  expectHeights(view.bars(), {30, 30, 18, 29}, "resized, only the zipped size set");
  // The value is the one already held, yet the call must still take the new height. A setter that
  // returned early on an unchanged size would leave the bars at 30.
  view.setUnzippedSize(1000);
  expectHeights(view.bars(), {40, 40, 24, 25}, "the unzipped size set again");
}

// The faces are static functions of a rectangle, so no view is needed. The left face and the
// highlight end on their first point; the front face ends 2 below its first point and the top face
// 1 above. These offsets are part of the drawing, so closing the outlines neatly would fail here.
TEST_F(SmallControlsTest, TheBarGraphsFacesStandOnTheFloor) {
  using G = BarGraphGeometry;
  EXPECT_EQ(G::frontFace(QRectF(89, 0, 43, 0), 2), (QList<QPointF>{{89, 0}, {87, 2}, {132, 4}, {133, 6}, {89, 2}}));
  EXPECT_EQ(G::topFace(QRectF(40, 0, 45, 25)), (QList<QPointF>{{38, 24}, {85, 26}, {79, 28}, {35, 26}, {38, 23}}));
  EXPECT_EQ(G::leftFace(QRectF(89, 2, 0, 22)), (QList<QPointF>{{83, 25}, {85, 8}, {89, 2}, {87, 24}, {83, 25}}));
  EXPECT_EQ(G::topHighlight(QRectF(40, 25, 45, 0)), (QList<QPointF>{{39, 23}, {84, 25}, {84, 24}, {39, 22}, {39, 23}}));
}

TEST_F(SmallControlsTest, ScreensOfTheBarGraph) {
  struct Case {
    const char* name;
    int height;
    uint64_t unzipped, zipped;
  } table[] = {{"bar-graph-40", 40, 1000, 400}, {"bar-graph-50", 50, 1000, 400},
               {"bar-graph-50-zero", 50, 1000, 0}, {"bar-graph-50-equal", 50, 1000, 1000}};
  for (const auto& c : table) {
    QWidget host;
    host.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&host);
    auto* view = new QXBarGraphView(&host);
    view->setFixedSize(136, c.height);
    row->addWidget(view);
    host.show();
    // The sizes follow the fixed height and the showing of the host, because the bars are measured
    // against the view's height at this call. With 1000 and 400 the 40 px view gets bars of 30 and
    // 12, the 50 px view 40 and 16.
    view->setUnzippedSize(c.unzipped);
    view->setZippedSize(c.zipped);
    qvtest::SaveScreens(&host, c.name);
  }
}

// Shared by the tests that put a whole archive window around one archive.
class ZipBarGraphTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  // The windows keep a pointer to this archive. They are locals of the test bodies, so they are
  // destroyed before it.
  QXZipArchive doc;
};

TEST_F(ZipBarGraphTest, TheZipBarsGraphShowsTheArchivesTotals) {
  Load(doc, makeZip());
  QXZipArchiveWindow window(&doc, c);
  window.resize(1200, 700);
  window.show();
  QCoreApplication::processEvents();
  // Asks for the refresh directly, so the totals are in the zip bar before they are compared.
  window.archiveViewController()->updateView();
  QXBarGraphView* graph = window.zipBarView()->graph();
  QXZipBarController* bar = window.archiveViewController()->zipBarController();
  // Stops the test on an empty total, where the comparisons would prove little and the ratio below
  // would divide by zero.
  ASSERT_GT(bar->unzippedSize(), 0u);
  EXPECT_EQ(graph->unzippedSize(), bar->unzippedSize());
  EXPECT_EQ(graph->zippedSize(), bar->zippedSize());
  EXPECT_EQ(graph->bars().unzippedHeight(), 40u);
  // Repeats the graph's own steps in float, including the cut to a whole number. The same sum in
  // double could fall on the other side of a whole number and differ by one.
  EXPECT_EQ(graph->bars().zippedHeight(),
            uint32_t(40.0f * (float(bar->zippedSize()) / float(bar->unzippedSize()))));
}


// The menu belongs to the widget passed in and is deleted with it.
QMenu* discMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (const char* t : {"650 MB", "700 MB", "4.7 GB"}) menu->addAction(t);
  return menu;
}

TEST_F(SmallControlsTest, ThePopUpTellsEveryChangeAndKeepsTheUsersPick) {
  QXTexturedPopupButton button;
  QList<QAction*> changes;
  // Connected before the menu is set. The later check that the list holds just items[2] therefore
  // also proves that the automatic choice of the first item sends no signal.
  QObject::connect(&button, &QXTexturedPopupButton::menuItemChanged, [&](QAction* a) { changes << a; });
  button.setButtonMenu(discMenu(&button));
  const QList<QAction*> items = button.buttonMenu()->actions();
  EXPECT_EQ(button.selectedMenuItem(), items[0]);
  EXPECT_EQ(button.text(), "650 MB");
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(button.manuallySelected());
  EXPECT_EQ(button.height(), 22);

  // The program's choice moves the selection but is not the user's.
  button.setSelectedMenuItem(items[2]);
  // One signal for the program's choice: code that listens must ask manuallySelected() to tell it
  // from a user's pick.
  EXPECT_EQ(changes, QList<QAction*>{items[2]});
  EXPECT_FALSE(button.manuallySelected());
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[2]->isChecked());
  EXPECT_EQ(button.text(), "4.7 GB");

  // Picking the item already selected still tells and marks the pick as the user's, for good.
  items[2]->trigger();
  EXPECT_EQ(changes.size(), 2);
  EXPECT_EQ(changes.last(), items[2]);
  EXPECT_TRUE(button.manuallySelected());
  EXPECT_TRUE(items[2]->isChecked());
  button.setSelectedMenuItem(items[1]);
  EXPECT_TRUE(button.manuallySelected());
  EXPECT_EQ(button.selectedMenuItem(), items[1]);
  // Three in all: the program's choice, the user's pick of the same item, and the program's second
  // choice.
  EXPECT_EQ(changes.size(), 3);
}

TEST_F(SmallControlsTest, ThePopUpOpensItsMenuOnEitherButtonAndIsAPlainButtonWithoutOne) {
  QWidget host;
  host.setAutoFillBackground(true);
  auto* row = new QHBoxLayout(&host);
  auto* button = new QXTexturedPopupButton(&host);
  button->setFixedWidth(110);
  button->setButtonMenu(discMenu(button));
  row->addWidget(button);
  host.show();
  qvtest::SaveScreens(&host, "textured-popup-closed");
  for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton}) {
    QTest::mousePress(button, which, {}, QPoint(10, 10));
    ASSERT_TRUE(button->buttonMenu()->isVisible()) << which;
    // The menu opens over the button, corner on corner, not below it as an ordinary menu button's
    // would.
    EXPECT_EQ(button->buttonMenu()->pos(), button->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(button->isDown());
    if (which == Qt::LeftButton) qvtest::SaveScreens(&host, "textured-popup-open");
    // Closing the menu must also release the button, which stayed down while it was open; the
    // events are run first so that any queued part of the closing is done.
    button->buttonMenu()->hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->isDown());
  }

  // Without a menu a left press and release make an ordinary click, and there is no selected item
  // to return.
  QXTexturedPopupButton plain;
  int clicks = 0;
  QObject::connect(&plain, &QAbstractButton::clicked, [&] { ++clicks; });
  plain.resize(96, 22);
  plain.show();
  QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(&plain, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicks, 1);  // a plain button takes no right clicks
  EXPECT_EQ(plain.selectedMenuItem(), nullptr);
}

TEST_F(SmallControlsTest, TheLinkButtonAndTheCheckBoxCell) {
  QXLinkButton link("Filter preferences");
  int clicks = 0;
  QObject::connect(&link, &QAbstractButton::clicked, [&] { ++clicks; });
  link.resize(link.sizeHint());
  link.show();
  EXPECT_EQ(link.font().pointSize(), 14);
  EXPECT_TRUE(link.font().underline());
  EXPECT_EQ(link.titleColor(), QXLinkButton::normalColor());
  // Press and release are sent apart so that the colour can be read while the button is held down.
  QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(link.titleColor(), QXLinkButton::pressedColor());
  QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(link.titleColor(), QXLinkButton::normalColor());
  EXPECT_EQ(clicks, 1);

  QXCheckboxCellView cell;
  cell.titleLabel()->setText("photos");
  cell.show();
  // Clicking without a block must not crash, but it still ticks the box. The second click
  // therefore unticks it, which explains the unchecked state at the end.
  cell.checkBox()->click();  // no block: nothing happens
  int blocks = 0;
  cell.setClickBlock([&] { ++blocks; });
  cell.checkBox()->click();
  EXPECT_EQ(blocks, 1);
  EXPECT_FALSE(cell.checkBox()->isChecked());  // clicked twice
}

TEST_F(SmallControlsTest, TheIntegerOnlyFieldBeepsAtRefusedKeys) {
  // Keys are judged one at a time. In "12a" the digits stay and only the letter is refused, so the
  // text is "12" with one beep. A lone 0 is refused unless zeroValid is set.
  struct Case {
    const char* typed;
    bool zeroValid;
    const char* text;
    int beeps;
  } table[] = {{"0", false, "", 1}, {"0", true, "0", 0}, {"12a", false, "12", 1}, {"7", false, "7", 0}};
  for (const auto& c : table) {
    // Declared before the field, whose beep callback refers to it, so the counter outlives the
    // field.
    int beeps = 0;
    QXIntOnlyTextField field;
    field.setBeep([&] { ++beeps; });
    field.setZeroValid(c.zeroValid);
    field.show();
    QTest::keyClicks(&field, c.typed);
    EXPECT_EQ(field.text(), c.text) << c.typed;
    EXPECT_EQ(beeps, c.beeps) << c.typed;
    EXPECT_EQ(field.formatter()->zeroValid(), c.zeroValid);
  }
  // Without a beep of its own the field beeps the desktop's.
  Beep::resetCount();
  // No setZeroValid here: zero is refused by default.
  QXIntOnlyTextField field;
  field.show();
  QTest::keyClicks(&field, "0");
  EXPECT_EQ(field.text(), "");
  // The count is shared by the whole program, which is why it is reset before this field is made.
  EXPECT_EQ(Beep::count(), 1);
}

TEST_F(SmallControlsTest, AClickBetweenIconItemsKeepsTheSelection) {
  QStandardItemModel model;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) model.appendRow(new QStandardItem(name));
  QXItemView view;
  view.setModel(&model);
  view.setGridSize(QSize(80, 80));
  view.resize(400, 300);
  view.show();
  QCoreApplication::processEvents();
  const QModelIndex b = model.index(1, 0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(b).center());
  EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{b});
  // Three cells of 80 px leave the far corner of a 400 by 300 view free. The assertion after it
  // guards this, since a click that hit an item would test something else.
  const QPoint empty(390, 290);
  ASSERT_FALSE(view.viewAtPoint(empty).isValid());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, empty);
  EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{b});
  // A click on another item still moves the selection, so the view ignores empty space without
  // blocking ordinary clicks.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(2, 0)).center());
  EXPECT_EQ(view.selectionModel()->selectedIndexes(), QModelIndexList{model.index(2, 0)});
}

TEST_F(SmallControlsTest, TheSavePanelRefusesNamesOverTwoHundredFiftyFiveUnits) {
  // One such character takes two UTF-16 units and four bytes in UTF-8.
  const QString nonBmp = QString::fromUcs4(U"\U0001F600");
  // The limit holds for units and for bytes. 128 of the characters make 256 units, one too many.
  // 127 make only 254 units but 508 bytes, and are refused as well. 255 plain letters are 255 of
  // both and pass.
  struct Case {
    const char* what;
    QString name;
    bool accepted;
  } table[] = {
      {"255 units", QString(255, 'a'), true},
      {"256 units", QString(256, 'a'), false},
      {"128 characters outside the BMP", nonBmp.repeated(128), false},
      {"127 characters outside the BMP, 508 bytes", nonBmp.repeated(127), false},
      {"a short name", "notes.txt", true},
  };
  for (const auto& c : table) {
    PanelRequest request;
    request.kind = PanelRequest::Kind::Save;
    request.directory = dir.path();
    QXSimpleSavePanel panel(request, nullptr);
    panel.show();
    panel.setTypedName(c.name);
    // The alert is answered from within accept(), so its answer must be queued first.
    if (!c.accepted) prompter.expectAlert("The file name is too long", "OK");
    panel.accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.result().accepted, c.accepted) << c.what;
    // A refused panel stays open with the name still to be corrected; an accepted one closes.
    EXPECT_EQ(panel.isVisible(), !c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(panel.result().paths, QStringList{dir.path() + "/" + c.name}) << c.what;
    }
    EXPECT_EQ(prompter.remaining(), 0u) << c.what;
  }
  const QStringList log = prompter.log();
  ASSERT_FALSE(log.filter("too long").isEmpty());
}

// The new archive's panel finishes the name by the same rule as the other save panels: the last
// extension gives way to the format's, a doubled one is kept once.
TEST_F(SmallControlsTest, TheNewArchivesPanelForcesTheFormatsExtension) {
  // For "a.zipx.zip" with "zipx" the last extension goes, leaving "a.zipx", which already ends as
  // required, so nothing is added. "a.txt" loses its ending and gains the format's. An empty
  // required extension leaves the typed name alone.
  struct { const char* typed; const char* ext; const char* name; } table[] = {
      {"a", "zip", "a.zip"},        {"a.zip", "zip", "a.zip"}, {"a.zip.zip", "zip", "a.zip"}, {"a.zip", "zipx", "a.zipx"},
      {"a.zipx.zip", "zipx", "a.zipx"}, {"a.txt", "zipx", "a.zipx"}, {"a", "", "a"}};
  for (const auto& c : table) {
    PanelRequest request;
    request.kind = PanelRequest::Kind::Save;
    request.directory = dir.path();
    QXSavePanel panel(request, nullptr);
    panel.setRequiredExtension(c.ext);
    panel.show();
    panel.setTypedName(c.typed);
    panel.accept();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.chosenPath(), dir.path() + "/" + c.name) << c.typed;
  }
}

// The new archive's panel asks before a file, or a link to nothing, is replaced, in the words of the
// other save panels.
TEST_F(SmallControlsTest, TheNewArchivesPanelAsksBeforeAnythingInTheWayIsReplaced) {
  qvwin::WriteFile(path("kept.zip"), "old");
  // QFile::exists() follows links and is false for one whose target is missing, so a check by that
  // call alone would let the link be replaced without a question.
  ASSERT_TRUE(QFile::link(path("nowhere"), path("dangling.zip")));
  // The names are typed without an extension while the question names the .zip file, so the name
  // has to be finished before the folder is searched for it.
  for (const char* name : {"kept", "dangling"}) {
    for (const QString answer : {"Cancel", "Replace"}) {
      PanelRequest request;
      request.kind = PanelRequest::Kind::Save;
      request.directory = dir.path();
      QXSavePanel panel(request, nullptr);
      panel.setRequiredExtension("zip");
      panel.show();
      panel.setTypedName(name);
      const QString file = QString(name) + ".zip";
      prompter.expectAlert("\u201C" + file + "\u201D already exists. Do you want to replace it?", answer);
      panel.accept();
      QCoreApplication::processEvents();
      EXPECT_EQ(prompter.remaining(), 0u) << name;
      // Cancel must leave no path behind, because the caller takes a path as leave to write. Each
      // answer gets a new panel, so nothing carries over from the one before.
      EXPECT_EQ(panel.chosenPath(), answer == QString("Replace") ? path(file) : QString()) << name;
    }
  }
  EXPECT_TRUE(prompter.log().join('\n').contains("Replacing it overwrites its current contents."));
}

// The toolbar's place items on archives of several kinds.
class MatrixToolbarTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
};

TEST_F(MatrixToolbarTest, TheToolbarsPlaceItemsFollowTheArchive) {
  // Writing an empty file first creates the folder that the shell command redirects into.
  qvwin::WriteFile(path("big/noise.bin"), QByteArray());
  // Random bytes hardly compress, so 300000 of them cannot fit into one part of 64 KiB and the
  // archive really is split.
  qvwin::Sh(dir.path(), "head -c 300000 /dev/urandom > big/noise.bin && cd big && zip -q -s 64k ../split.zip noise.bin");
  // Python is used to write a valid archive with no members at all.
  qvwin::Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  const QString zip = makeZip(), sevenZip = make7z();
  struct Case {
    const char* what;
    QString file, type;
    bool emailAfterAdd;
    // The states expected of the three items. A split zip can be added to and unzipped but not
    // mailed; an empty one has nothing to unzip or mail; a 7z archive takes no additions. While an
    // e-mail waits for an add to finish, all three are off.
    bool addFrom, unzipTo, email;
  } table[] = {
      {"a zip", zip, "zip", false, true, true, true},
      {"a split zip", path("split.zip"), "zip", false, true, true, false},
      {"an empty zip", path("empty.zip"), "zip", false, true, false, false},
      {"a 7z archive", sevenZip, "7z", false, false, true, true},
      {"e-mail after add", zip, "zip", true, false, false, false},
  };
  for (const auto& t : table) {
    QXZipArchive doc;
    Load(doc, t.file, t.type);
    QXZipArchiveWindow window(&doc, c);
    window.show();
    QCoreApplication::processEvents();
    window.archiveViewController()->updateView();
    // Set before validateMenus(), which works out the items' states; set after it, the items would
    // still show the earlier state.
    window.archiveViewController()->setEmailAfterSuccessfulAdd(t.emailAfterAdd);
    window.validateMenus();
    for (const auto& [name, on] : {std::pair{"addFromItem", t.addFrom}, {"unzipToItem", t.unzipTo}, {"emailItem", t.email}}) {
      auto* item = window.findChild<QXMatrixToolbarItem*>(name);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(item->isEnabled(), on) << t.what << ": " << name;
      EXPECT_TRUE(window.toolbar()->actions().contains(item)) << name;
    }
    // Confirms that the shell command gave an archive of several parts, without which this row
    // would prove nothing about splitting.
    if (QString(t.what) == "a split zip") {
      EXPECT_TRUE(doc.spansMultipleFiles());
    }
    if (QString(t.what) == "a zip") qvtest::SaveScreens(&window, "archive-window-place-items");
  }
  // Any other label keeps the item's state.
  QXMatrixToolbarItem other("Share", "Share");
  other.setEnabled(false);
  // An empty optional means that there is no rule for the label, which is different from a rule
  // that answers "disabled".
  EXPECT_FALSE(matrixToolbarItemEnabled("Share", {}).has_value());
  EXPECT_FALSE(matrixToolbarItemEnabled("add from", {}).has_value());
}

TEST_F(MatrixToolbarTest, ThePlaceMenusReachTheWindowsCommands) {
  QXZipArchive doc;
  Load(doc, makeZip());
  QXZipArchiveWindow window(&doc, c);
  window.show();
  QCoreApplication::processEvents();
  auto* addFrom = window.findChild<QXMatrixToolbarItem*>("addFromItem");
  ASSERT_NE(addFrom->menu(), nullptr);
  QStringList actions;
  // Each menu action carries its command's name as data, and the tests find commands by it because
  // the visible text may differ.
  for (QAction* a : addFrom->menu()->actions()) actions << a->data().toString();
  EXPECT_EQ(actions.first(), "presentPanelToAddFiles:");
  EXPECT_TRUE(actions.contains("addFilesFromDropbox:"));
  // Picked by position: the fourth entry has to stay the Dropbox one, as the picker checks below
  // expect.
  addFrom->menu()->actions()[3]->trigger();
  // (This computer's and the cloud drive's items run the window's own panels.)
  for (QAction* a : window.findChild<QXMatrixToolbarItem*>("unzipToItem")->menu()->actions())
    if (a->data().toString() == "extractFilesToDropbox:") a->trigger();
  // The second entry of the e-mail menu is the one that sends composeMailAndInsertTheLink:.
  window.findChild<QXMatrixToolbarItem*>("emailItem")->menu()->actions()[1]->trigger();
  QAction* share = window.findChild<QAction*>("systemShareToolBarItem");
  ASSERT_NE(share, nullptr);
  window.archiveViewController()->configureToolBarItemsState();  // as a finished load does
  window.validateMenus();
  ASSERT_TRUE(share->isEnabled());
  share->trigger();
  // The full list is compared, so this also shows that the two cloud items open their picker
  // directly and do not pass through as window commands.
  EXPECT_EQ(c->calls.filter("command "), (QStringList{"command composeMailAndInsertTheLink:",
                                                      "command chooseFromSharingServicePicker:"}));
  // The cloud add and unzip show that cloud's picker in add and unzip mode (no account yet: a new
  // identifier).
  ASSERT_EQ(c->calls.filter("cloudPicker").size(), 2);
  EXPECT_TRUE(c->calls.filter("cloudPicker")[0].startsWith("cloudPicker Dropbox Quova Dropbox Auth"));
  EXPECT_TRUE(c->calls.filter("cloudPicker")[0].contains(" mode 0 "));
  EXPECT_TRUE(c->calls.filter("cloudPicker")[1].startsWith("cloudPicker Dropbox Quova Dropbox Auth"));
  EXPECT_TRUE(c->calls.filter("cloudPicker")[1].contains(" mode 4 "));
  auto* button = qobject_cast<QToolButton*>(window.toolbar()->widgetForAction(addFrom));
  ASSERT_NE(button, nullptr);
  // The menu must open at a press on the button, with no separate arrow.
  EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);

  // In the program, a command not built yet says so.
  WindowHost program;
  prompter.expectAlert("\u201CDropbox\u201D is not available in this build.", "OK");
  // Called on a plain WindowHost, not the recording one, so the real answer is tested. The label's
  // dots are dropped in the alert: "Dropbox..." is named as "Dropbox".
  program.toolbarMenuCommand("addFilesFromDropbox:", "Dropbox...");
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(ZipBarGraphTest, ADropOnTheZipBarsBackgroundReachesTheWindowNotTheSource) {
  Load(doc, makeZip());
  QXZipArchiveWindow window(&doc, c);
  window.resize(1200, 700);
  window.show();
  QCoreApplication::processEvents();
  int n = 0;
  for (QXDragAndDropImageView* background : {window.zipBarView()->statusBackground(), window.zipBarView()->progressBackground()}) {
    // Each background gets a file of its own, so both adds can be told apart in the archive at the
    // end and the second does not collide with the first.
    const QString name = QString("x%1.txt").arg(++n);
    qvwin::WriteFile(path(name), "x");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path(name))});
    // The add from the previous round runs on after its drop, so the next drop waits until the
    // archive is free.
    ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
    // Leaves only this round's calls for the check of the tracked add below.
    c->calls.clear();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(background, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(background, &drop);
    // The source is told that nothing was taken, so it has no reason to finish a move by removing
    // its files. That the window did receive them shows in the tracked add and in the entries
    // checked after the loop.
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_EQ(c->calls.filter("track "), QStringList{"track feature.file-add AddSource=DragAndDrop"});
  }
  // The second file's add may still be running here, and its entry appears only when it is done.
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(doc.rootFolder()->entryForPath("x1.txt"));
  EXPECT_TRUE(doc.rootFolder()->entryForPath("x2.txt"));
  // Text without files reaches nobody.
  c->calls.clear();
  // Without a file URL the drag is turned down at the enter event, before any drop could follow.
  QMimeData text;
  text.setText("words");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.zipBarView()->statusBackground(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_TRUE(c->calls.filter("track ").isEmpty());
}

TEST_F(ZipBarGraphTest, TheDiscSizePopUpFeedsTheZipBar) {
  Load(doc, makeZip());
  QXZipArchiveWindow window(&doc, c);
  window.resize(1200, 700);
  window.show();
  QCoreApplication::processEvents();
  QXZipBarController* bar = window.archiveViewController()->zipBarController();
  // The disc sizes belong to the Burn mode, so it is set before the pop-up is examined.
  bar->setMode(QXZipBarController::Burn);
  QXTexturedPopupButton* discs = window.zipBarView()->discSizeSelector();
  ASSERT_NE(discs->buttonMenu(), nullptr);
  // One entry for each size in the same order, so an index means the same disc in the pop-up and
  // in the bar.
  EXPECT_EQ(discs->buttonMenu()->actions().size(), QXZipBarController::discSizesMegaBytes().size());
  // The bar's own choice moves the pop-up without marking it as the user's.
  bar->selectDisc(2, false);
  EXPECT_EQ(discs->selectedMenuItem(), discs->buttonMenu()->actions()[2]);
  EXPECT_FALSE(discs->manuallySelected());
  EXPECT_FALSE(bar->discManuallySelected());
  // trigger() stands for the user's pick and tests the way back, from the pop-up to the bar. Both
  // the index and the mark of a manual choice must arrive.
  discs->buttonMenu()->actions()[3]->trigger();
  EXPECT_EQ(bar->selectedDiscIndex(), 3);
  EXPECT_TRUE(bar->discManuallySelected());
  EXPECT_EQ(discs->text(), "8.5 GB");
  qvtest::SaveScreens(window.zipBarView(), "zip-bar-burn-disc-popup");
}

}  // namespace

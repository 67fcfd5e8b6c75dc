// The window's small widgets: the segmented cells' actions and the defaults they keep, the split view's
// limits (rules and the widget under resizes and drags), the file-name field's grey extensions, the
// whole-number input with its beep, the colour well's drag steps, the sidebar's row record and the menu
// items' account identifiers, the toolbar's customisation palette, and Tab reaching every pane, bar,
// path cell and segment of the archive window. Screens of the new widgets, light and dark.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/sidebar/QXSourceListItem.h"
#include "core/viewrules/IntegerOnlyInput.h"
#include "core/viewrules/SegmentedCells.h"
#include "core/window/FileNameStyle.h"
#include "core/window/SplitViewRules.h"
#include "core/window/tests/ControllerRig.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/common/OnlyIntegerValueFormatter.h"
#include "ui/window/QXCancelButton.h"
#include "ui/window/QXFileNameTextField.h"
#include "ui/window/QXSplitView.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/QXZipColorWell.h"
#include "ui/window/ToolbarCustomizationDialog.h"
#include "ui/window/ZipBarView.h"

using namespace quova;

namespace {

// Exercises the small widgets and their rule functions on their own first, then inside a whole
// archive window. The stand-alone tests build their widgets on the stack and need no archive. The
// window tests call open() first, which loads an archive into the document before a window is
// built around it. UserDefaults::standard() is the state they share: a widget writes a choice
// there, and the test or a second window reads it back. Drags and drops are built as events and
// sent straight to the widget, so the pointer is not involved.
class SmallWidgetsTest : public qvwin::WindowTest {};

TEST_F(SmallWidgetsTest, SegmentedCellsAnswerTheSelectedSegmentsAction) {
  QXBackNForwardSegmentedCell bf;
  bf.setSegments({0, 1, 2});
  const char* const bfActions[] = {"goBack:", "goForward:", ""};
  for (int s = 0; s < 3; ++s) {
    bf.setSelectedSegment(s);
    // The last segment has no action of its own, and the cell answers with an empty string rather
    // than the previous segment's action.
    EXPECT_EQ(bf.action(), bfActions[s]) << s;
  }

  QXViewTypeSegmentedCell view;
  // The last number is 7 but stands at index 5, which separates a segment's number from its
  // position. Selecting index 5 must store 7 and give an empty action; for indices 0 to 4 the two
  // agree.
  view.setSegments({0, 1, 2, 3, 4, 7});
  const char* const viewActions[] = {"viewIcons:", "viewList:", "viewTree:", "viewFlow:", "viewFlat:", ""};
  for (int s = 0; s < 6; ++s) {
    view.setSelectedSegment(s);
    EXPECT_EQ(view.action(), viewActions[s]) << s;
    // The default is read after action() has been called, so the check covers selection and action
    // together and does not tell which of them writes it.
    EXPECT_EQ(UserDefaults::standard().integerForKey(QXViewTypeSegmentedCell::kMainWindowKey), s == 5 ? 7 : s);
  }
  // In a cloud picker the choice goes under the picker's key; the main window's stays.
  view.setTargetIsCloudPicker(true);
  // The main window's key still holds 7 from the last round of the loop above. Reading 7 there
  // afterwards proves that choosing 2 wrote to the picker's key alone.
  view.setSelectedSegment(2);
  EXPECT_EQ(view.action(), "viewTree:");
  EXPECT_EQ(UserDefaults::standard().integerForKey(QXViewTypeSegmentedCell::kCloudPickerKey), 2);
  EXPECT_EQ(UserDefaults::standard().integerForKey(QXViewTypeSegmentedCell::kMainWindowKey), 7);

  // A segment with a menu sends nothing; the others send the cell's action.
  QXSegmentedCell plain;
  // The second list runs parallel to the first and marks the segments that carry a menu, here the
  // one at index 1.
  plain.setSegments({0, 1}, {false, true});
  plain.setAction("shareFile:");
  plain.setSelectedSegment(0);
  EXPECT_EQ(plain.action(), "shareFile:");
  plain.setSelectedSegment(1);
  EXPECT_EQ(plain.action(), "");
}

TEST_F(SmallWidgetsTest, SplitViewRules) {
  using namespace splitview;
  // A divider of zero thickness at y 200 gets a grab area 14 points high that ends at the divider:
  // 200 - 14 = 186. With true as the second argument there is no area at all.
  EXPECT_EQ(effectiveDividerRect(QRectF(0, 200, 300, 0), false), QRectF(0, 186, 300, 14));
  EXPECT_EQ(effectiveDividerRect(QRectF(0, 200, 300, 0), true), QRectF());
  // At height 500 the divider may lie from 183 to 390, because 500 - 110 leaves the bottom pane
  // its minimum. So 100 is raised to 183, 450 is lowered to 390, and 250 and the limit 183 itself
  // pass unchanged.
  struct { qreal proposed, height, expected; } limits[] = {{100, 500, 183}, {250, 500, 250}, {450, 500, 390}, {183, 500, 183}};
  for (const auto& c : limits) EXPECT_EQ(constrainDivider(c.proposed, c.height), c.expected) << c.proposed;

  // The top pane adjusted below 183 gets it back from the bottom pane.
  Frames low{QRectF(0, 0, 300, 150), QRectF(0, 150, 300, 250)};
  // The top pane lacks 183 - 150 = 33 points. The bottom pane gives them up, 250 - 33 = 217, and
  // its origin moves to 183, so the two still fill the 400 points.
  Frames f = resizeSubviews(low, QRectF(0, 0, 300, 400), 480);
  EXPECT_EQ(f.top, QRectF(0, 0, 300, 183));
  EXPECT_EQ(f.bottom, QRectF(0, 183, 300, 217));
  // A bottom pane near 110 stays 110 and the divider moves up.
  Frames near{QRectF(0, 0, 300, 250), QRectF(0, 250, 300, 120)};
  // The bottom pane is pinned to the lower edge: 340 - 110 = 230. The top pane ends one point
  // short of that, at 229, so in this case the two heights add up to 339 and not 340.
  f = resizeSubviews(near, QRectF(0, 0, 300, 340), 400);
  EXPECT_EQ(f.bottom, QRectF(0, 230, 300, 110));
  EXPECT_EQ(f.top.height(), 229);
  // Neither limit: the adjusted frames stay.
  Frames roomy{QRectF(0, 0, 300, 250), QRectF(0, 250, 300, 250)};
  // Both panes are well over their minimums and already add up to the new height of 500, so
  // nothing is moved.
  f = resizeSubviews(roomy, QRectF(0, 0, 300, 500), 520);
  EXPECT_EQ(f.top, roomy.top);
  EXPECT_EQ(f.bottom, roomy.bottom);
}

TEST_F(SmallWidgetsTest, TheSplitViewHoldsItsPanesUnderResizesAndDrags) {
  QWidget host;
  host.resize(300, 500);
  auto* split = new QXSplitView(&host);
  auto* top = new QWidget;
  auto* bottom = new QWidget;
  split->setPanes(top, bottom);
  split->setGeometry(0, 0, 300, 500);
  host.show();
  // 300 lies within the range for this height, 183 to 390, so it is taken as it is and the bottom
  // pane gets the remaining 200.
  split->setDividerPosition(300);
  EXPECT_EQ(top->height(), 300);
  EXPECT_EQ(bottom->geometry(), QRect(0, 300, 300, 200));
  // Shrinking keeps the bottom pane at 110.
  split->resize(300, 380);
  // Lets queued layout work run before the frames are read.
  QCoreApplication::processEvents();
  EXPECT_GE(bottom->height(), 110);
  // QRect::bottom() is top + height - 1, so 379 means that the pane reaches the lower edge of the
  // 380 point view.
  EXPECT_EQ(bottom->geometry().bottom(), 379);
  // The divider is grabbed 14 points above it; a drag stops at 183.
  QWidget* grip = split->findChild<QWidget*>("splitViewDivider");
  // The lines below dereference the grip, so the test has to stop here if it was not found.
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->geometry(), split->dividerGrabRect().toRect());
  EXPECT_EQ(grip->height(), 14);
  EXPECT_EQ(grip->cursor().shape(), Qt::SplitVCursor);
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(10, 7));
  // A move event has no button of its own: the held left button belongs in the buttons argument,
  // and the button argument stays NoButton. The target, 500 points above the grip, lies outside
  // the view, so only the lower limit can stop the divider at 183.
  QMouseEvent move(QEvent::MouseMove, QPointF(10, -500), grip->mapToGlobal(QPointF(10, -500)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(grip, &move);
  QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(10, 7));
  EXPECT_EQ(split->dividerPosition(), 183);
  EXPECT_EQ(top->height(), 183);
  // Hidden, it cannot be grabbed; shown again, it can.
  split->hide();
  // The grab rectangle follows the view's visibility, and showing the view must bring it back at
  // the same divider position, from 169 to 183.
  EXPECT_TRUE(split->dividerGrabRect().isNull());
  split->show();
  EXPECT_EQ(grip->geometry(), QRect(0, 183 - 14, 300, 14));
  // The different backgrounds serve only to tell the panes apart in the screens.
  for (QWidget* pane : {top, bottom}) {
    pane->setAutoFillBackground(true);
    pane->setBackgroundRole(pane == top ? QPalette::Base : QPalette::AlternateBase);
  }
  qvtest::SaveScreens(&host, "small-widgets-split-view");
}

TEST_F(SmallWidgetsTest, FileNamesShowArchiveExtensionsInGrey) {
  // The expected number is the index of the dot where the grey begins, 7 in archive.zip, and -1
  // means no grey. Case matters: old.z matches at 3 while old.Z and archive.ZIP do not. A dot in
  // an earlier path component, as in a.b/c, does not count.
  struct { const char* name; int start; } table[] = {
      {"archive.zip", 7}, {"archive.ZIP", -1}, {"backup.tar", 6}, {"x.tbz2", 1}, {"disk.vmdk", 4},
      {"notes.txt", -1},  {"noext", -1},       {"a.b/c", -1},      {"old.Z", -1},  {"old.z", 3}};
  for (const auto& c : table) EXPECT_EQ(grayExtensionStart(c.name), c.start) << c.name;

  QWidget host;
  auto* col = new QVBoxLayout(&host);
  // The list mixes names with and without a grey part, and the empty string checks that a field
  // without text can be drawn too.
  for (const char* name : {"archive.zip", "archive.ZIP", "photos.7z", ""}) {
    auto* f = new QXFileNameTextField(&host);
    f->setText(name);
    col->addWidget(f);
  }
  auto* cancel = new QXCancelButton(&host);
  col->addWidget(cancel);
  host.resize(260, 160);
  host.show();
  EXPECT_EQ(host.findChildren<QXFileNameTextField*>().first()->font().pointSize(), 14);
  EXPECT_EQ(cancel->accessibleName(), "Cancel");
  qvtest::SaveScreens(&host, "small-widgets-file-names");
}

TEST_F(SmallWidgetsTest, IntegerOnlyInput) {
  // The rule judges the number and not just the characters: 000 is refused as a zero, while a
  // leading space or minus sign is accepted. A lone minus holds no number and is refused. Empty
  // text passes even where zero is not valid, so the field can be cleared.
  struct { const char* text; bool zeroValid, valid; } table[] = {
      {"", false, true},   {"12", false, true},   {"0", false, false}, {"0", true, true},  {"000", false, false},
      {"12a", false, false}, {"a", false, false}, {"1.5", false, false}, {" 7", false, true}, {"-3", false, true},
      {"-", false, false}};
  for (const auto& c : table) EXPECT_EQ(integerOnlyPartialStringIsValid(c.text, c.zeroValid), c.valid) << c.text;

  int beeps = 0;
  QLineEdit field;
  // QLineEdit does not take ownership of its validator, so the field is made the formatter's
  // parent and deletes it. The counter is declared before the field and therefore outlives the
  // beep callback that refers to it.
  auto* formatter = new OnlyIntegerValueFormatter(&field);
  formatter->setBeep([&] { ++beeps; });
  field.setValidator(formatter);
  field.show();
  // The keys arrive one by one: 4 is taken, 4x is refused with a beep and leaves 4 standing, then
  // 42 is taken. That makes one beep in all.
  QTest::keyClicks(&field, "4x2");
  EXPECT_EQ(field.text(), "42");
  EXPECT_EQ(beeps, 1);
}

TEST_F(SmallWidgetsTest, TheColourWellHandsEachDragStepOn) {
  QStringList steps;
  bool take = true;
  QXZipColorWell well;
  // Each call is logged as the step's number, a space and the file paths joined by commas. The
  // answer is read from take at the time of the call, so the test can change its mind between
  // drags.
  well.setHandler([&](QXZipColorWell::Step step, const QMimeData* data, Qt::DropActions) {
    QStringList files;
    for (const QUrl& url : data->urls()) files << url.toLocalFile();
    steps << QString("%1 %2").arg(int(step)).arg(files.join(','));
    return take ? Qt::CopyAction : Qt::IgnoreAction;
  });
  well.resize(200, 100);
  well.show();
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
  QMimeData text;
  text.setText("not files");
  // The three events yield four steps when the files are taken, the last being 3, the one that
  // performs the drop. All three are sent even if the first is refused. Qt would not deliver the
  // later ones in a real drag, so here the well itself has to hold back the last step.
  auto drag = [&](const QMimeData* data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &enter);
    QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &move);
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&well, &drop);
    return drop.isAccepted();
  };
  EXPECT_TRUE(drag(&files));
  EXPECT_EQ(steps, (QStringList{"0 /tmp/a.txt,/tmp/b.txt", "1 /tmp/a.txt,/tmp/b.txt", "2 /tmp/a.txt,/tmp/b.txt",
                                "3 /tmp/a.txt,/tmp/b.txt"}));
  steps.clear();
  take = false;
  // The handler is still asked at step 0 and refuses. The drop event must then end unaccepted,
  // without step 3.
  EXPECT_FALSE(drag(&files));
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.first(), "0 /tmp/a.txt,/tmp/b.txt");
  EXPECT_FALSE(steps.last().startsWith("3 "));  // nothing is performed
  // What counts as files is the view controller's: the well hands on whatever is dragged.
  steps.clear();
  EXPECT_FALSE(drag(&text));
  // Plain text has no URLs, so the file list is empty and only the number and its trailing space
  // remain. The log shows that the handler was asked all the same.
  EXPECT_EQ(steps.first(), "0 ");
}

TEST_F(SmallWidgetsTest, SidebarRowsAndMenuItemsOfCloudAccounts) {
  QXSourceListItem row(QUrl::fromLocalFile("/home/u/Documents"));
  EXPECT_EQ(row.fileUrl.toLocalFile(), "/home/u/Documents");
  EXPECT_TRUE(row.cloudAccountIdentifier.isEmpty());
  QAction item("Work account");
  EXPECT_EQ(cloudIdentifier(&item), "");
  setCloudIdentifier(&item, "acct-42");
  EXPECT_EQ(cloudIdentifier(&item), "acct-42");
  // A null action reads like one that never got an identifier, so a caller needs no check of its
  // own.
  EXPECT_EQ(cloudIdentifier(nullptr), "");
}

class WindowWidgetsTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  // The window gets a pointer to this document, so the document is declared before it and is
  // destroyed after it.
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;
  void open(const QString& file) {
    Load(doc, file);
    window = std::make_unique<QXZipArchiveWindow>(&doc, c);
    window->resize(1200, 700);
    window->show();
    QCoreApplication::processEvents();
    // The view is updated and the areas are laid out explicitly, so that a test finds both settled
    // as soon as open() returns.
    window->archiveViewController()->updateView();
    window->layoutAreas();
  }
  void TearDown() override {
    // The window goes before the base class tears down its part, and the events its closing has
    // posted run in between.
    window.reset();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
};

TEST_F(WindowWidgetsTest, TheToolbarsSegmentsSendTheirCellsActions) {
  open(makeZip());
  auto* vc = window->archiveViewController();
  window->findChild<QToolButton*>("viewSegment4")->click();
  EXPECT_EQ(vc->viewType(), 4);
  EXPECT_EQ(UserDefaults::standard().integerForKey(QXViewTypeSegmentedCell::kMainWindowKey), 4);
  // Entering docs/ gives the back button somewhere to go. Back must then lead to the root folder,
  // and forward to docs/ again.
  vc->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  window->findChild<QToolButton*>("goBack")->click();
  EXPECT_EQ(vc->representedObject(), doc.rootFolder().get());
  window->findChild<QToolButton*>("goForward")->click();
  EXPECT_EQ(vc->representedObject(), doc.rootFolder()->entryForPath("docs/"));
}

TEST_F(WindowWidgetsTest, AnEmptyArchivesColourWellTakesFileDrops) {
  // Python writes an archive without a single entry. The shell command runs in the test's
  // directory, so the bare file name lands where path() looks for it.
  qvwin::Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  open(path("empty.zip"));
  QXZipColorWell* well = window->colorWell();
  ASSERT_TRUE(well->isVisible());
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(path("x.txt"))});
  // Only the enter event is sent and no drop follows, so x.txt need not exist and the archive
  // stays empty.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(well, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
}

TEST_F(WindowWidgetsTest, TheToolbarPaletteHidesItemsAndTheNextWindowKeepsThem) {
  open(makeZip());
  window->toolbarCustomizationPaletteShown();
  window->toolbarCustomizationPaletteShown();  // running already: still one palette
  QCoreApplication::processEvents();
  const auto palettes = window->findChildren<ToolbarCustomizationDialog*>();
  ASSERT_EQ(palettes.size(), 1);
  ToolbarCustomizationDialog* palette = palettes.first();
  QListWidget* items = palette->items();
  QStringList ids;
  // The identifiers are collected in row order, so an index in this list is also the row in the
  // palette. Items are found by identifier rather than by their visible title.
  for (int i = 0; i < items->count(); ++i) ids << items->item(i)->data(Qt::UserRole).toString();
  EXPECT_TRUE(ids.contains("kToolBarBackItem"));
  EXPECT_TRUE(ids.contains("kToolBarViewTypeItem"));
  EXPECT_TRUE(ids.contains("kToolBarAddItem"));
  items->item(int(ids.indexOf("kToolBarAddItem")))->setCheckState(Qt::Unchecked);
  qvtest::SaveScreens(palette, "toolbar-customization-palette");
  palette->accept();
  QCoreApplication::processEvents();
  auto* add = window->findChild<QAction*>("addItem");
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->isVisible());
  // The default holds the items that are hidden, not those that are shown, so unchecking one item
  // stores exactly that one.
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey(ToolbarCustomizationDialog::kDefaultsKey),
            QStringList{"kToolBarAddItem"});
  qvtest::SaveScreens(window.get(), "archive-window-customized-toolbar");

  // The second window is never shown. That is enough, because QAction::isVisible() reports the
  // action's own flag. The unzip item guards against hiding more than was stored.
  QXZipArchiveWindow next(&doc, c);
  EXPECT_FALSE(next.findChild<QAction*>("addItem")->isVisible());
  EXPECT_TRUE(next.findChild<QAction*>("unzipItem")->isVisible());
  // Hiding the toolbar retitles its menu item.
  window->toggleToolbarShown();
  EXPECT_TRUE(window->toolbar()->isHidden());
  QStringList titles;
  for (QAction* a : window->viewMenu()->actions()) titles << a->text();
  EXPECT_TRUE(titles.contains("Show Toolbar"));
}

// Tab walks through every pane, bar, path cell and segment of the window.
TEST_F(WindowWidgetsTest, TabReachesEveryPaneBarPathCellAndSegment) {
  open(makeZip());
  auto* vc = window->archiveViewController();
  vc->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  vc->navigateToObject(doc.rootFolder()->entryForPath("docs/archive/"));
  // Focus belongs to the active window. Without an active one QApplication::focusWidget() is null
  // and the walk would have nothing to start from.
  QApplication::setActiveWindow(window.get());
  // Every widget Tab stops at, from the content view round to it again.
  auto walk = [&] {
    QSet<QString> reached;
    window->contentView(0)->setFocus();
    QWidget* first = QApplication::focusWidget();
    EXPECT_NE(first, nullptr);
    // The walk normally ends when Tab comes back to its first widget. The limit of 200 steps ends
    // it if the focus gets caught in a circle that leaves the first widget out.
    for (int i = 0; i < 200 && QApplication::focusWidget(); ++i) {
      QWidget* w = QApplication::focusWidget();
      // A widget without an object name is recorded under its class name, which makes it
      // recognisable in the failure message.
      reached << (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName());
      QTest::keyClick(w, Qt::Key_Tab);
      if (QApplication::focusWidget() == first) break;
    }
    return reached;
  };
  QSet<QString> reached = walk();  // the sidebar beside the archive
  window->windowController()->toggleExpandedMode();
  // The selection is made before the second walk because a disabled control takes no focus, and
  // some commands depend on selected entries.
  vc->zipArchiveArrayController()->setSelectedObjects({vc->representedObject()->children()[0].get()});
  QCoreApplication::processEvents();
  reached += walk();  // the files pane beside it, with a selection
  const QString all = QStringList(reached.begin(), reached.end()).join(' ');
  // The two walks are united, so a name has to be reached in at least one of the two layouts, not
  // in both.
  for (const char* name : {"goBack", "goForward", "viewSegment0", "viewSegment1", "viewSegment2", "viewSegment3",
                           "viewSegment4", "maximizeButton", "sourceOutlineView", "goToMaxButton", "toSidebarButton",
                           "pathCell0", "pathCell1", "goBackButton", "iconView", "unzipSegment", "moreSegment"})
    EXPECT_TRUE(reached.contains(name)) << name << " among " << all.toStdString();
}

}  // namespace

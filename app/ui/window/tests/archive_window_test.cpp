// The archive window's widgets offscreen: an opened archive in every window mode, bar state and view
// type (each saved as a screen, light and dark), the divider dragged with the mouse against its limits,
// a long folder name and a long archive name elided in the zip bar at the window's least width, only
// the description's place link showing the archive in its folder, the maximise buttons' pictures in
// both looks, the sidebar's maximise button and its accessible name a second later, the menus' titles,
// the archive file deleted under an open window, a truncated archive whose window goes, a failed
// load's own words (damaged, missing) in place of the empty archive's, and the frame kept by resizes and
// moves that fit the screen (not at the close), given back at every reopening, cascaded windows kept on
// their screen, and activation resynchronising the view-type control; a long archive's flat view
// shown once its rows are in order.
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QColumnView>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include "base/shell/TextUtilities.h"
#include "core/documents/QXTestOperation.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/window/OneClickDestination.h"
#include "core/window/tests/ControllerRig.h"
#include "platform/Clock.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "ui/window/ArchiveWindowInstall.h"
#include "ui/window/DividerView.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/QXZipColorWell.h"
#include "ui/window/UnzipSelectionBarView.h"
#include "ui/window/ZipBarView.h"

using namespace quova;

namespace {

class ArchiveWindowTest : public qvwin::WindowTest {
 protected:
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;

  void open(const QString& file) {
    Load(doc, file);
    window = std::make_unique<QXZipArchiveWindow>(&doc, c);
    window->resize(1200, 700);
    window->show();
    QCoreApplication::processEvents();
    doc.rootFolder()->treeNotifier();
    window->archiveViewController()->updateView();
    window->layoutAreas();
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::processEvents();
    WindowTest::TearDown();
  }
  ArchiveWindowController* wc() { return window->windowController(); }
  QXZipArchiveViewController* vc() { return window->archiveViewController(); }
  void drag(DividerView* d, int fromX, int toX) {
    const QPoint from(d->width() / 2, 10);
    QMouseEvent press(QEvent::MouseButtonPress, from, d->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d, &press);
    const QPoint to = d->mapFrom(window.get(), QPoint(toX, 10));
    QMouseEvent move(QEvent::MouseMove, to, d->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d, &move);
    (void)fromX;
  }
};

TEST_F(ArchiveWindowTest, EveryModeBarAndViewType) {
  open(makeZip());
  qvtest::SaveScreens(window.get(), "archive-window-mode0");
  EXPECT_TRUE(window->sidebarArea()->isVisible());
  EXPECT_TRUE(window->archivePane()->isVisible());
  EXPECT_TRUE(window->actionPane()->isVisible());
  EXPECT_TRUE(window->zipBarView()->isVisible());
  EXPECT_FALSE(window->filesArea()->isVisible());
  EXPECT_EQ(window->archivePane()->x(), 240);

  wc()->toggleExpandedMode();
  EXPECT_TRUE(window->filesArea()->isVisible());
  EXPECT_TRUE(window->divider()->isVisible());
  qvtest::SaveScreens(window.get(), "archive-window-mode1");
  wc()->toggleMaxModeFromExpandedMode();
  EXPECT_FALSE(window->archivePane()->isVisible());
  qvtest::SaveScreens(window.get(), "archive-window-mode3");
  wc()->toggleSourceList();
  EXPECT_EQ(wc()->windowMode(), 2);
  qvtest::SaveScreens(window.get(), "archive-window-mode2");
  wc()->toggleSourceList();
  wc()->toggleFilePaneShow();
  EXPECT_EQ(wc()->windowMode(), 4);
  EXPECT_EQ(window->archivePane()->x(), 0);
  qvtest::SaveScreens(window.get(), "archive-window-mode4");
  wc()->toggleFilePaneShow();
  wc()->toggleExpandedMode();
  wc()->toggleFilePaneShow();
  EXPECT_EQ(wc()->windowMode(), 5);
  qvtest::SaveScreens(window.get(), "archive-window-mode5");
  wc()->toggleSourceList();

  // Bars: zip bar hidden, the action pane hidden, a selection, progress and burn.
  wc()->toggleZipBarShown();
  EXPECT_FALSE(window->zipBarView()->isVisible());
  qvtest::SaveScreens(window.get(), "archive-window-no-zip-bar");
  wc()->toggleZipBarShown();
  wc()->toggleActionPaneShown();
  EXPECT_FALSE(window->actionPane()->isVisible());
  qvtest::SaveScreens(window.get(), "archive-window-no-action-pane");
  wc()->toggleActionPaneShown();
  auto* array = vc()->zipArchiveArrayController();
  array->setSelectedObjects({vc()->representedObject()->children()[0].get()});
  EXPECT_EQ(window->unzipSelectionBarView()->selectionLabel()->text(), "1 file selected");
  array->setSelectedObjects({vc()->representedObject()->children()[0].get(), vc()->representedObject()->children()[1].get()});
  EXPECT_TRUE(window->unzipSelectionBarView()->isVisible());
  EXPECT_EQ(window->unzipSelectionBarView()->selectionLabel()->text(), "2 files selected");
  qvtest::SaveScreens(window.get(), "archive-window-selection");
  vc()->clearSelection();
  EXPECT_FALSE(window->unzipSelectionBarView()->isVisible());
  auto op = std::make_shared<QXTestOperation>(&doc);
  vc()->archivingOperationStartedArchivingFileCount(op.get(), 10);
  vc()->archivingOperationHasRemainingFileCount(op.get(), 4, 60);
  // The bar names the operation by its caption (it once showed the object's debugging description).
  EXPECT_EQ(window->zipBarView()->findChild<QLabel*>("operationText")->text(), QString("Testing"));
  qvtest::SaveScreens(window.get(), "archive-window-progress");
  vc()->archivingOperationFinished(op.get());
  vc()->zipBarController()->setMode(QXZipBarController::Burn);
  qvtest::SaveScreens(window.get(), "archive-window-burn");
  vc()->zipBarController()->setMode(QXZipBarController::Status);

  // The five view types, then a folder two levels down with its path bar.
  const char* const names[5] = {"icons", "list", "columns", "cover-flow", "flat"};
  for (int t : {1, 2, 3, 4, 0}) {
    vc()->switchViewType(t);
    QCoreApplication::processEvents();
    EXPECT_EQ(vc()->viewType(), t);
    qvtest::SaveScreens(window.get(), QString("archive-window-view-%1").arg(names[t]));
  }
  vc()->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  vc()->navigateToObject(doc.rootFolder()->entryForPath("docs/archive/"));
  ASSERT_EQ(window->zipBarView()->pathCells().size(), 2);
  EXPECT_EQ(window->zipBarView()->pathCells()[1]->text(), "docs");
  qvtest::SaveScreens(window.get(), "archive-window-path-bar");
  window->zipBarView()->pathCells()[0]->click();
  EXPECT_EQ(vc()->representedObject(), doc.rootFolder().get());
  window->zipBarView()->backButton()->click();
  EXPECT_EQ(vc()->representedObject(), doc.rootFolder()->entryForPath("docs/archive/"));
}

// The segment of the shown view type is the one checked, and the one that stands out most from the
// bar, in the light and in the dark look (the dark look once drew it sunk into the bar, so that its
// raised neighbours looked the selected ones).
TEST_F(ArchiveWindowTest, TheShownViewTypesSegmentStandsOutInBothLooks) {
  open(makeZip());
  auto* control = window->findChild<QWidget*>("viewSelectionControl");
  ASSERT_NE(control, nullptr);
  const QPalette before = QApplication::palette();
  const struct { const char* look; QPalette palette; } looks[] = {{"light", qvtest::LightPalette()},
                                                                  {"dark", qvtest::DarkPalette()}};
  for (const auto& l : looks) {
    QApplication::setPalette(l.palette);
    window->setPalette(l.palette);
    for (int t : {3, 4, 0}) {
      SCOPED_TRACE(std::string(l.look) + " " + std::to_string(t));
      vc()->switchViewType(t);
      QCoreApplication::processEvents();
      const QImage shot = control->grab().toImage();
      const int bar = l.palette.color(QPalette::Window).lightness();
      int standing = -1, most = -1;
      for (int s = 0; s < 5; ++s) {
        auto* b = control->findChild<QToolButton*>(QString("viewSegment%1").arg(s));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isChecked(), s == t);
        // The fill beside the text, left and right.
        const QRect r = b->geometry();
        const int fill = (QColor(shot.pixel(r.left() + 3, r.center().y())).lightness() +
                          QColor(shot.pixel(r.right() - 3, r.center().y())).lightness()) / 2;
        if (std::abs(fill - bar) > most) most = std::abs(fill - bar), standing = s;
      }
      EXPECT_EQ(standing, t);
    }
  }
  QApplication::setPalette(before);
  window->setPalette(before);
  vc()->switchViewType(3);
  QCoreApplication::processEvents();
  qvtest::SaveScreens(control, "archive-window-view-segments-cover-flow");
}

// The description names a long folder whole in a wide window; at the window's least width the folder's
// name loses its middle to an ellipsis so that the line fits the bar (it ran under the size graph), the
// whole path stays in the tool tip, and a click on the shortened link still shows the archive in its
// folder.
TEST_F(ArchiveWindowTest, ALongFolderNameIsElidedInTheMiddleAtTheLeastWidth) {
  const QString name = "Quarterly reports of the regional offices, drafts and final copies";
  const QString folder = path(name);
  QDir().mkpath(folder);
  ASSERT_TRUE(QFile::rename(makeZip(), folder + "/tree.zip"));
  open(folder + "/tree.zip");
  ZipBarView* bar = window->zipBarView();
  QLabel* description = bar->description();
  QStringList revealed;
  bar->revealArchive = [&](const QString& archive) { revealed << archive; };
  const QChar ellipsis(0x2026);
  EXPECT_TRUE(description->text().contains(name.toHtmlEscaped())) << description->text().toStdString();
  EXPECT_FALSE(description->text().contains(ellipsis));
  EXPECT_EQ(description->toolTip(), TextUtilities::plainToolTip(folder));

  window->resize(window->minimumSize());
  QCoreApplication::processEvents();
  window->layoutAreas();
  QCoreApplication::processEvents();
  ASSERT_EQ(window->size(), window->minimumSize());
  EXPECT_TRUE(description->text().contains(ellipsis)) << description->text().toStdString();
  EXPECT_TRUE(description->text().contains("<a href=")) << description->text().toStdString();
  EXPECT_LE(description->sizeHint().width(), description->contentsRect().width());
  const QRect inBar(description->mapTo(bar, QPoint(0, 0)), description->size());
  EXPECT_LE(inBar.right(), window->zipBarView()->findChild<QWidget*>("statsView")->geometry().left());
  EXPECT_EQ(description->toolTip(), TextUtilities::plainToolTip(folder));
  qvtest::SaveScreens(window.get(), "archive-window-least-width-long-folder");

  // The link starts after "In ".
  const QPoint onLink(QFontMetrics(description->font()).horizontalAdvance("In ") + 6, description->height() / 2);
  QTest::mouseClick(description, Qt::LeftButton, Qt::NoModifier, onLink);
  EXPECT_EQ(revealed, QStringList{folder + "/tree.zip"});
  QTest::mouseClick(description, Qt::LeftButton, Qt::NoModifier, QPoint(2, description->height() / 2));
  EXPECT_EQ(revealed.size(), 1);
}

// Only the place's link shows the archive in its folder: the origin line's link (a downloaded file's
// recorded address, which may name any local file) or any other link reveals nothing.
TEST_F(ArchiveWindowTest, OnlyThePlacesLinkRevealsTheArchive) {
  const QString archive = makeZip();
  open(archive);
  ZipBarView* bar = window->zipBarView();
  QStringList revealed;
  bar->revealArchive = [&](const QString& a) { revealed << a; };
  for (const QString& other : {QUrl::fromLocalFile(path("elsewhere.txt")).toString(), QString("mailto:a@b.example"),
                               QString("https://example.org/tree.zip")})
    Q_EMIT bar->description()->linkActivated(other);
  EXPECT_TRUE(revealed.isEmpty()) << revealed.join(' ').toStdString();
  Q_EMIT bar->description()->linkActivated(QUrl::fromLocalFile(archive).toString());
  EXPECT_EQ(revealed, QStringList{archive});
}

// A long archive name loses its middle too at the window's least width, keeping its grey extension,
// with the whole name in the tool tip (it ran under the size graph, cut off); a wide window shows it whole.
TEST_F(ArchiveWindowTest, ALongArchiveNameIsElidedInTheMiddleAtTheLeastWidth) {
  const QString name = "Minutes of the planning committee";
  ASSERT_TRUE(QFile::rename(makeZip(), path(name + ".zip")));
  open(path(name + ".zip"));
  QLabel* label = window->zipBarView()->activeEntryName();
  const QChar ellipsis(0x2026);
  EXPECT_TRUE(label->text().contains(name.toHtmlEscaped())) << label->text().toStdString();
  EXPECT_TRUE(label->toolTip().isEmpty());

  window->resize(window->minimumSize());
  QCoreApplication::processEvents();
  window->layoutAreas();
  QCoreApplication::processEvents();
  EXPECT_TRUE(label->text().contains(ellipsis)) << label->text().toStdString();
  EXPECT_TRUE(label->text().contains("'color:rgb(203,203,203)'>.zip<")) << label->text().toStdString();
  EXPECT_LE(label->sizeHint().width(), label->contentsRect().width());
  const QRect inBar(label->mapTo(window->zipBarView(), QPoint(0, 0)), label->size());
  EXPECT_LE(inBar.right(), window->zipBarView()->findChild<QWidget*>("statsView")->geometry().left());
  EXPECT_EQ(label->toolTip(), TextUtilities::plainToolTip(name + ".zip"));
  qvtest::SaveScreens(window.get(), "archive-window-least-width-long-name");
}

// The maximise buttons' line pictures stand out from the bars they sit on in both looks, through a
// change of mode and of look (in the dark look their grey lines were all but invisible).
TEST_F(ArchiveWindowTest, TheMaximiseButtonsPicturesShowInBothLooks) {
  open(makeZip());
  const QPalette before = QApplication::palette();
  const struct { const char* look; QPalette palette; } looks[] = {{"dark", qvtest::DarkPalette()},
                                                                  {"light", qvtest::LightPalette()}};
  for (const auto& l : looks) {
    QApplication::setPalette(l.palette);
    window->setPalette(l.palette);
    QCoreApplication::processEvents();
    for (bool maximised : {false, true}) {
      if (maximised != (wc()->windowMode() == 2)) wc()->toggleMaxmizeFilePane();
      for (const char* name : {"maximizeButton", "goToMaxButton"}) {
        SCOPED_TRACE(std::string(l.look) + " " + name + (maximised ? " maximised" : ""));
        auto* button = window->findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr);
        const QImage picture = button->icon().pixmap(QSize(18, 18)).toImage();
        int lines = 0, lightness = 0;
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x)
            if (const QColor c = picture.pixelColor(x, y); c.alpha() > 200) ++lines, lightness += c.lightness();
        ASSERT_GT(lines, 0);
        const int bar = button->parentWidget()->palette().color(QPalette::Window).lightness();
        EXPECT_GT(std::abs(lightness / lines - bar), 100) << "lines " << lightness / lines << " on " << bar;
      }
    }
  }
  QApplication::setPalette(before);
  window->setPalette(before);
}

// Every layout pass (each step of a resize) updates the maximise buttons: their icons are made again
// only when the picture (the mode) or the look changed, not on every pass.
TEST_F(ArchiveWindowTest, TheMaximiseIconsAreMadeAgainOnlyWhenTheirPictureOrLookChanges) {
  open(makeZip());
  const QPalette before = QApplication::palette();
  auto* button = window->findChild<QToolButton*>("maximizeButton");
  auto* toMax = window->findChild<QToolButton*>("goToMaxButton");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(toMax, nullptr);
  for (const QPalette& look : {qvtest::DarkPalette(), qvtest::LightPalette()}) {
    QApplication::setPalette(look);
    window->setPalette(look);
    QCoreApplication::processEvents();
    const qint64 icon = button->icon().cacheKey(), other = toMax->icon().cacheKey();
    window->resize(window->width() + 40, window->height());
    window->layoutAreas();
    EXPECT_EQ(button->icon().cacheKey(), icon);
    EXPECT_EQ(toMax->icon().cacheKey(), other);
    wc()->toggleMaxmizeFilePane();  // the button's picture changes with the mode
    EXPECT_NE(button->icon().cacheKey(), icon);
    wc()->toggleMaxmizeFilePane();
  }
  const qint64 light = button->icon().cacheKey();
  QApplication::setPalette(qvtest::DarkPalette());
  window->setPalette(qvtest::DarkPalette());
  QCoreApplication::processEvents();
  EXPECT_NE(button->icon().cacheKey(), light);  // the dark look recolours it
  QApplication::setPalette(before);
  window->setPalette(before);
}

TEST_F(ArchiveWindowTest, AnEmptyArchive) {
  qvwin::Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  open(path("empty.zip"));
  auto* placeholder = window->findChild<QLabel*>("emptyFilePlaceHolder");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->isVisible());
  EXPECT_TRUE(placeholder->text().contains("This archive is empty"));
  EXPECT_FALSE(window->zipBarView()->graph()->isVisible());
  qvtest::SaveScreens(window.get(), "archive-window-empty");
}

TEST_F(ArchiveWindowTest, TheDividerStopsAtItsLimits) {
  open(makeZip());
  wc()->toggleExpandedMode();
  DividerView* d = window->divider();
  ASSERT_TRUE(d->isVisible());
  drag(d, 0, 0);
  EXPECT_DOUBLE_EQ(wc()->modeModel().constants().widthRelation, 215);
  EXPECT_EQ(window->filesArea()->width(), (1200 - 240 - 215) / 2);
  drag(d, 0, 1100);
  EXPECT_DOUBLE_EQ(wc()->modeModel().constants().widthRelation, -215);
  wc()->toggleActionPaneShown();
  drag(d, 0, 1190);
  EXPECT_DOUBLE_EQ(wc()->modeModel().constants().widthRelation, -455);
  drag(d, 0, 5);
  EXPECT_DOUBLE_EQ(wc()->modeModel().constants().widthRelation, 455);
  wc()->toggleActionPaneShown();
  EXPECT_DOUBLE_EQ(wc()->modeModel().constants().widthRelation, 215);
  EXPECT_EQ(d->cursor().shape(), Qt::SplitHCursor);
}

TEST_F(ArchiveWindowTest, TheMaximiseButtonAndItsNameASecondLater) {
  FakeClock clock;
  Clock::setShared(&clock);
  open(makeZip());
  c->calls.clear();
  wc()->toggleMaxmizeFilePane();
  EXPECT_EQ(wc()->windowMode(), 2);
  EXPECT_TRUE(c->calls.contains("sidebar.maximizeButton files-minimize"));
  EXPECT_EQ(c->count("sidebar.accessibleName"), 0);
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_EQ(c->count("sidebar.accessibleName"), 0);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(c->calls.contains("sidebar.accessibleName Minimize"));
  wc()->toggleMaxmizeFilePane();
  EXPECT_TRUE(c->calls.contains("sidebar.maximizeButton files-maximize"));
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(c->calls.last(), "sidebar.accessibleName Maximize");
  Clock::setShared(nullptr);
}

TEST_F(ArchiveWindowTest, MenuTitlesAndEnabledItems) {
  open(makeZip());
  auto find = [&](const char* name) { return window->findChild<QAction*>(name); };
  window->validateMenus();
  EXPECT_EQ(find("toggleZipBarShown")->text(), "Hide Zip Bar");
  EXPECT_EQ(find("toggleActionPaneShown")->text(), "Hide Actions Pane");
  EXPECT_EQ(find("toggleFilePaneShow")->text(), "Hide Files Pane");
  EXPECT_EQ(find("toggleMaxmizeFilePane")->text(), "Maximize Files Pane");
  EXPECT_FALSE(find("menuGoBack")->isEnabled());
  wc()->toggleMaxmizeFilePane();
  window->validateMenus();
  EXPECT_EQ(find("toggleMaxmizeFilePane")->text(), "Restore Files Pane");
  EXPECT_EQ(find("toggleFilePaneShow")->text(), "Hide Files Pane");
  wc()->toggleMaxmizeFilePane();
  wc()->toggleFilePaneShow();
  window->validateMenus();
  EXPECT_EQ(find("toggleFilePaneShow")->text(), "Show Files Pane");
  EXPECT_FALSE(find("toggleMaxmizeFilePane")->isEnabled());
  vc()->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  window->validateMenus();
  EXPECT_TRUE(find("menuGoBack")->isEnabled());
  // The View menu's check follows the view type; selecting hides the archive's own File items.
  vc()->viewFlat();
  window->validateMenus();
  int checked = -1;
  for (QAction* a : window->viewMenu()->actions())
    if (a->isCheckable() && a->isChecked()) checked = a->data().toInt();
  EXPECT_EQ(checked, 4);
  vc()->viewIcons();
  vc()->zipArchiveArrayController()->setSelectedObjects({vc()->representedObject()->children()[0].get()});
  bool renameZipVisible = true, deleteSelectedVisible = false;
  for (QAction* a : window->fileMenu()->actions()) {
    if (a->objectName() == "Rename Zip...") renameZipVisible = a->isVisible();
    if (a->objectName() == "Delete Selected File(s)...") deleteSelectedVisible = a->isVisible();
  }
  EXPECT_FALSE(renameZipVisible);
  EXPECT_TRUE(deleteSelectedVisible);
  // The unzip-selection bar opens its destination menu beside the sidebar.
  QStringList popped;
  window->unzipSelectionBarView()->popUp = [&](QMenu* m, QPoint) { popped << m->objectName(); };
  window->unzipSelectionBarView()->unzipButton()->click();
  window->unzipSelectionBarView()->moreButton()->click();
  EXPECT_EQ(popped, (QStringList{"unzipMenu", "moreActionMenu"}));
  EXPECT_EQ(window->unzipSelectionBarView()->moreActionMenu()->actions().size(), 7);
}

TEST_F(ArchiveWindowTest, TheArchiveFileDeletedUnderAnOpenWindow) {
  const QString zip = makeZip();
  open(zip);
  ASSERT_TRUE(QFile::remove(zip));
  vc()->navigateToObject(doc.rootFolder()->entryForPath("docs/"));
  vc()->navigateToObject(doc.rootFolder()->entryForPath("docs/archive/"));
  EXPECT_EQ(vc()->zipArchiveArrayController()->arrangedObjects().size(), 10);
  vc()->goBack();
  vc()->viewList();
  vc()->gotoParentFolder();
  EXPECT_EQ(vc()->representedObject(), doc.rootFolder().get());
  qvtest::SaveScreens(window.get(), "archive-window-file-deleted");
}

// A tree change starts the window's relayout timer; an archive that ends before it fires leaves a
// window that lays nothing out, where it read the freed archive.
TEST_F(ArchiveWindowTest, ARelayoutAfterTheArchiveHasEndedReadsNothingOfIt) {
  const QString zip = makeZip();
  auto* ending = new QXZipArchive;
  Load(*ending, zip);
  auto w = std::make_unique<QXZipArchiveWindow>(ending, c);
  w->show();
  QCoreApplication::processEvents();
  emit ending->rootFolder()->treeNotifier()->treeReset();
  delete ending;
  QTest::qWait(250);
  w.reset();
  QCoreApplication::processEvents();
}

// The document keeps the view controller, and its zip bar, after the window has gone: an operation
// that the bar follows and that ends then reaches no freed window controller.
TEST_F(ArchiveWindowTest, AZipBarThatOutlivesItsWindowReachesNoWindowController) {
  const QString zip = makeZip();
  QXZipArchive archive;
  Load(archive, zip);
  auto w = std::make_unique<QXZipArchiveWindow>(&archive, c);
  w->show();
  QCoreApplication::processEvents();
  std::shared_ptr<QXZipArchiveViewController> vc = w->sharedViewController();
  QXZipBarController* bar = vc->zipBarController();
  w.reset();
  bar->startMonitoringOperation(nullptr, false);
  bar->stopMonitoring();
  vc->activeZipPaneShow();
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
  archive.setDelegate(nullptr);
  vc.reset();
  QCoreApplication::processEvents();
}

// Collaborators that leave the files-pane calls alone, as the program's do, still reach the window's
// own files pane.
TEST_F(ArchiveWindowTest, TheFilesPaneCallsReachThePaneWhateverTheCollaborators) {
  const QString zip = makeZip();
  QXZipArchive archive;
  Load(archive, zip);
  auto w = std::make_unique<QXZipArchiveWindow>(&archive, std::make_shared<WindowHost>());
  w->show();
  QCoreApplication::processEvents();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  ASSERT_NE(pane, nullptr);
  const bool shown = pane->showExpandedBar();
  w->windowController()->toggleExpandedBarShown();
  EXPECT_NE(pane->showExpandedBar(), shown);
  w->windowController()->toggleExpandedBarShown();
  EXPECT_EQ(pane->showExpandedBar(), shown);
  w.reset();
  archive.setDelegate(nullptr);
  QCoreApplication::processEvents();
}

TEST_F(ArchiveWindowTest, ATruncatedArchiveClosesItsWindow) {
  const QString zip = makeZip();
  qvwin::Sh(dir.path(), "head -c 300 tree.zip > cut.zip");
  prompter.expectAlert("Quova", "OK");
  auto* w = new QXZipArchiveWindow(&doc, c);
  w->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<QXZipArchiveWindow> alive(w);
  ASSERT_TRUE(doc.readFromFile(path("cut.zip"), "zip", nullptr));
  doc.addWindow(w);
  QXZipArchive::increaseNumberOfWindow();
  w->show();
  doc.awakeFromNib();
  ASSERT_TRUE(qvwin::WaitFor([&] { return alive.isNull(); }));
  EXPECT_TRUE(prompter.log().join("\n").contains("Cannot open file 'cut.zip'. It does not appear to be a valid archive."));
  QDir tmp(QDir::tempPath());
  EXPECT_TRUE(tmp.entryList({"qv*"}, QDir::Dirs).isEmpty()) << tmp.entryList({"qv*"}, QDir::Dirs).join(",").toStdString();
}

}  // namespace

namespace {

TEST_F(ArchiveWindowTest, TheDocumentsWindowIsTheArchiveWindow) {
  installArchiveWindow();
  struct WindowedArchive : QXZipArchive {
    QWidget* makeWindow() override { return makeArchiveWindow(this); }
  };
  const QString zip = makeZip();
  WindowedArchive opened;
  ASSERT_TRUE(opened.readFromFile(zip, "zip", nullptr));
  opened.makeWindowControllers();
  ASSERT_EQ(opened.windows().size(), 1);
  auto* shown = qobject_cast<QXZipArchiveWindow*>(opened.windows().first());
  ASSERT_NE(shown, nullptr);
  shown->show();
  ASSERT_TRUE(qvwin::WaitFor([&] {
    return !opened.isBusy() && shown->archiveViewController()->zipArchiveArrayController()->arrangedObjects().size() == 25;
  }));
  EXPECT_EQ(opened.delegate().get(), static_cast<ZipArchiveDelegate*>(shown->archiveViewController()));
  shown->close();
}

}  // namespace

namespace {

// Holds each alert sheet until the test answers it, so the window under the sheet can be looked at.
class HoldingPrompter final : public Prompter {
 public:
  int runAlert(const AlertRequest& alert) override {
    texts << alert.informativeText;
    return kAlertFirstButton;
  }
  void beginAlertSheet(QWidget*, const AlertRequest& alert, std::function<void(int)> done) override {
    texts << alert.informativeText;
    pending.push_back(std::move(done));
  }
  int runDialog(QDialog*) override { return QDialog::Rejected; }
  void beginDialogSheet(QWidget*, QDialog*, std::function<void(int)> done) override {
    if (done) done(QDialog::Rejected);
  }
  bool keyWindowIsPanel() const override { return false; }
  void answerAll() {
    auto all = std::move(pending);
    pending.clear();
    for (auto& done : all)
      if (done) done(kAlertFirstButton);
  }
  QStringList texts;
  std::vector<std::function<void(int)>> pending;
};

struct FailedLoadCase {
  const char* name;
  // Makes the archive's file as the case needs it, after the document has read its name.
  const char* afterRead;
  const char* heading;
};

TEST_F(ArchiveWindowTest, AWindowWhoseLoadFailedSaysWhyAndNotThatItIsEmpty) {
  const QString zip = makeZip();
  qvwin::Sh(dir.path(), "head -c 300 tree.zip > cut.zip && cp tree.zip torn.zip && "
                        "python3 -c \"import os; f=open('torn.zip','r+b'); f.seek(os.path.getsize('torn.zip')-22); "
                        "f.write(b'\\0'*22)\" && printf 'no archive here\\n%.0s' $(seq 50) > text.zip");
  const FailedLoadCase cases[] = {
      {"gone.zip", "rm gone.zip", "The archive could not be found"},
      {"never.zip", "", "The archive could not be found"},
      {"cut.zip", "", "The archive could not be opened"},
      {"torn.zip", "", "The archive could not be opened"},
      {"text.zip", "", "The archive could not be opened"},
  };
  for (const FailedLoadCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    if (QString(fc.name) == "gone.zip") {
      ASSERT_TRUE(QFile::copy(zip, path("gone.zip")));
    }
    HoldingPrompter holding;
    struct Restore {
      Prompter* p;
      ~Restore() { Prompter::setShared(p); }
    } restore{&prompter};
    Prompter::setShared(&holding);
    QXZipArchive failed;
    auto* w = new QXZipArchiveWindow(&failed, c);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QXZipArchiveWindow> alive(w);
    ASSERT_TRUE(failed.readFromFile(path(fc.name), "zip", nullptr));
    if (*fc.afterRead) qvwin::Sh(dir.path(), fc.afterRead);
    failed.addWindow(w);
    QXZipArchive::increaseNumberOfWindow();
    w->resize(1200, 700);
    w->show();
    failed.awakeFromNib();
    auto* placeholder = w->findChild<QLabel*>("emptyFilePlaceHolder");
    // The placeholder shows once the window is laid out after the busy load, which may come a turn of
    // the event loop after the load ends.
    ASSERT_TRUE(qvwin::WaitFor([&] {
      return !failed.isBusy() && placeholder->text().contains(fc.heading) && placeholder->isVisible();
    })) << placeholder->text().toStdString() << " visible " << placeholder->isVisible();
    EXPECT_FALSE(placeholder->text().contains("empty")) << placeholder->text().toStdString();
    EXPECT_TRUE(placeholder->text().contains(fc.name)) << placeholder->text().toStdString();
    EXPECT_FALSE(w->colorWell()->isVisible());  // nothing to drop files into
    qvtest::SaveScreens(w, QString("archive-window-load-failed-%1").arg(QFileInfo(fc.name).baseName()));
    // The load's alert closes the document when it is answered; a file that went after it was read
    // may load as nothing, with no alert, and its window is closed here.
    if (holding.pending.empty()) w->close();
    holding.answerAll();
    ASSERT_TRUE(qvwin::WaitFor([&] { return alive.isNull(); }));
  }
}


}  // namespace

namespace {

// Windows opened and closed one after another, as the program opens them (the count raised before
// each shows, lowered by its close). They may be smaller than usual, so that several fit on the
// offscreen screen. The placement settles at once, so the frame is kept from the first move on.
class WindowFrameTest : public ArchiveWindowTest {
 protected:
  void SetUp() override {
    ArchiveWindowTest::SetUp();
    QXZipArchiveWindow::setPlacementSettleTime(0);
  }
  void TearDown() override {
    QXZipArchiveWindow::setPlacementSettleTime(2000);
    ArchiveWindowTest::TearDown();
  }
  QXZipArchiveWindow* openWindow() {
    auto* w = new QXZipArchiveWindow(&doc, c);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setMinimumSize(300, 200);
    w->resize(500, 400);
    QXZipArchive::increaseNumberOfWindow();
    w->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(qvwin::WaitFor([w] { return w->isPlacementSettled(); }));
    return w;
  }
  QRect saved() { return UserDefaults::standard().object("NSWindow Frame zip Archive window").toRect(); }
  QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowFrameTest, EachReopenedWindowHasTheFrameTheLastOneWasMovedTo) {
  Load(doc, makeZip());
  QXZipArchiveWindow* w = openWindow();
  w->move(screen().topLeft() + QPoint(40, 60));
  QCoreApplication::processEvents();
  const QRect first = w->frameGeometry();
  EXPECT_EQ(saved(), first);
  EXPECT_EQ(saved().topLeft(), screen().topLeft() + QPoint(40, 60));
  ASSERT_TRUE(w->close());
  EXPECT_EQ(saved(), first);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    w = openWindow();
    EXPECT_EQ(w->frameGeometry(), first);  // the frame, title bar included, where it was: no creep
    ASSERT_TRUE(w->close());
    EXPECT_EQ(saved(), first);
  }
}

TEST_F(WindowFrameTest, ResizesAndMovesKeepTheFrameByTheirRulesAndACloseKeepsNothing) {
  Load(doc, makeZip());
  QXZipArchiveWindow* w = openWindow();
  w->move(screen().topLeft() + QPoint(30, 30));
  w->resize(520, 410);
  QCoreApplication::processEvents();
  const QRect kept = w->frameGeometry();
  EXPECT_EQ(saved(), kept);
  // Wider than the screen: not kept.
  w->resize(screen().width() + 200, 300);
  QCoreApplication::processEvents();
  EXPECT_EQ(saved(), kept);
  w->resize(520, 410);
  QCoreApplication::processEvents();
  EXPECT_EQ(saved(), kept);
  // A hidden window's moves are not kept.
  w->hide();
  w->move(screen().topLeft() + QPoint(90, 80));
  QCoreApplication::processEvents();
  EXPECT_EQ(saved(), kept);
  w->show();
  w->move(screen().topLeft() + QPoint(30, 30));
  QCoreApplication::processEvents();
  // The close keeps nothing of its own.
  const QRect marker(7, 9, 611, 433);
  UserDefaults::standard().setObject("NSWindow Frame zip Archive window", marker);
  ASSERT_TRUE(w->close());
  EXPECT_EQ(saved(), marker);
  UserDefaults::standard().setObject("NSWindow Frame zip Archive window", kept);
  w = openWindow();
  EXPECT_EQ(w->frameGeometry(), kept);
  ASSERT_TRUE(w->close());
}

TEST_F(WindowFrameTest, BecomingActiveResynchronisesTheViewTypeControlAndMenu) {
  Load(doc, makeZip());
  QXZipArchiveWindow* w = openWindow();
  w->archiveViewController()->switchViewType(1);
  QCoreApplication::processEvents();
  // The control shows another type than the controller (as when it changed while the window was not
  // the active one).
  QButtonGroup* control = nullptr;
  for (QButtonGroup* g : w->findChildren<QButtonGroup*>())
    if (g->buttons().size() == 5) control = g;
  ASSERT_NE(control, nullptr);
  {
    // shown without acting: a segment that changes acts on its change
    const QSignalBlocker group(control), segment(control->button(3));
    control->button(3)->setChecked(true);
  }
  EXPECT_EQ(w->archiveViewController()->shownViewType(), 1);
  QEvent activation(QEvent::ActivationChange);
  w->activateWindow();
  QApplication::setActiveWindow(w);
  QCoreApplication::processEvents();
  if (!w->isActiveWindow()) GTEST_SKIP() << "the platform gives no active window";
  QCoreApplication::sendEvent(w, &activation);
  EXPECT_EQ(w->archiveViewController()->shownViewType(), 3);
  bool checked = false;
  for (QAction* a : w->viewMenu()->actions())
    if (a->data().isValid() && a->data().toInt() == 3) checked = a->isChecked();
  EXPECT_TRUE(checked);
  ASSERT_TRUE(w->close());
}

TEST_F(WindowFrameTest, CascadedWindowsStayOnTheirScreen) {
  Load(doc, makeZip());
  const QRect s = screen();
  // The last frame low on the screen: every further window would leave it at the bottom.
  QXZipArchiveWindow* w = openWindow();
  w->move(s.left() + 10, s.bottom() - w->frameGeometry().height() - 30);
  QCoreApplication::processEvents();
  ASSERT_TRUE(w->close());
  const QRect kept = saved();
  std::vector<QPointer<QXZipArchiveWindow>> open;
  QList<QRect> frames;
  for (int i = 0; i < 8; ++i) {
    open.emplace_back(openWindow());
    frames << open.back()->frameGeometry();
  }
  for (int i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const QRect f = frames[i];
    EXPECT_GE(f.top(), s.top());
    EXPECT_GE(f.left(), s.left());
    if (f.height() <= s.height()) {
      EXPECT_LE(f.bottom(), s.bottom());
    }
    if (f.width() <= s.width()) {
      EXPECT_LE(f.right(), s.right());
    }
    if (i > 0) {
      EXPECT_NE(f.topLeft(), frames[i - 1].topLeft());  // each cascades from the one before
    }
  }
  EXPECT_EQ(frames[0], kept);
  EXPECT_EQ(saved(), kept) << "a cascaded window's own frame is not kept";
  EXPECT_EQ(frames[1].topLeft(), frames[0].topLeft() + QPoint(22, 22)) << "the first step still fits";
  for (auto& w2 : open)
    if (w2) w2->close();
  QCoreApplication::processEvents();
}

}  // namespace

namespace {

// A long flat list comes into view once it is in order; the list view stays until then.
TEST_F(ArchiveWindowTest, ALongArchiveSwitchedToTheFlatViewShowsItOnceItIsInOrder) {
  makeManyMembersZip("many.zip", EntryObjectController::kArrangeApartRows + 2000);
  UserDefaults::standard().setInteger("LastZipPaneViewType", 1);
  open(path("many.zip"));
  QWidget* list = window->contentView(1);
  QWidget* flat = window->contentView(4);
  ASSERT_TRUE(list->isVisible());
  vc()->viewFlat();
  EXPECT_TRUE(vc()->isArrangingFlatList());
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(flat->isVisible());
  ASSERT_TRUE(qvwin::WaitFor([&] { return flat->isVisible(); }, 60000));
  EXPECT_FALSE(vc()->isArrangingFlatList());
  EXPECT_EQ(window->contentView(4)->model()->rowCount(), EntryObjectController::kArrangeApartRows + 2000);
  vc()->viewList();  // and back at once
  EXPECT_TRUE(list->isVisible());
}

}  // namespace

namespace {

// Every list's header shows the order in force when it comes into view, whichever header or menu item
// chose it; an order no column shows leaves every header without an indicator.
TEST_F(ArchiveWindowTest, EveryListsHeaderShowsTheSortInForce) {
  open(makeZip());
  const auto header = [&](int view) { return static_cast<QTreeView*>(window->contentView(view))->header(); };
  // The window opens sorted by name, descending.
  for (int view : {1, 4}) {
    EXPECT_TRUE(header(view)->isSortIndicatorShown()) << view;
    EXPECT_EQ(header(view)->sortIndicatorSection(), 0) << view;
    EXPECT_EQ(header(view)->sortIndicatorOrder(), Qt::DescendingOrder) << view;
  }
  struct Case {
    qint64 tag;
    int column;  // -1: no indicator
    Qt::SortOrder order;
  };
  // A new key sorts descending first; the key in force again turns it round.
  const Case cases[] = {{1, 0, Qt::AscendingOrder}, {1, 0, Qt::DescendingOrder}, {2, 1, Qt::DescendingOrder},
                        {4, 2, Qt::DescendingOrder}, {5, 3, Qt::DescendingOrder}, {7, 4, Qt::DescendingOrder},
                        {7, 4, Qt::AscendingOrder},  {0, -1, Qt::DescendingOrder}};
  for (const Case& c : cases) {
    vc()->sortListViewByMenuItemTag(c.tag);
    for (int view : {1, 4}) {
      EXPECT_EQ(header(view)->isSortIndicatorShown(), c.column >= 0) << c.tag << " in view " << view;
      if (c.column < 0) continue;
      EXPECT_EQ(header(view)->sortIndicatorSection(), c.column) << c.tag << " in view " << view;
      EXPECT_EQ(header(view)->sortIndicatorOrder(), c.order) << c.tag << " in view " << view;
    }
  }
  // A click on the list's header sorts the flat list too, which opens with that header's indicator.
  vc()->viewList();
  QHeaderView* list = header(1);
  const int x = list->sectionViewportPosition(1) + list->sectionSize(1) / 2;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, list->height() / 2));
  EXPECT_EQ(vc()->listSortDescriptors()->key(), "dateModified");
  vc()->viewFlat();
  ASSERT_TRUE(qvwin::WaitFor([&] { return window->contentView(4)->isVisible(); }));
  EXPECT_TRUE(header(4)->isSortIndicatorShown());
  EXPECT_EQ(header(4)->sortIndicatorSection(), 1);
  EXPECT_EQ(header(4)->sortIndicatorOrder(), Qt::DescendingOrder);
}

}  // namespace

namespace {

// The unzip-selection bar's menus do what they name: a destination unzips the selection there, a place
// with no folder opens the unzip panel, and the further actions are the File menu's commands.
TEST_F(ArchiveWindowTest, TheSelectionBarsMenusUnzipThereAndRunTheFileMenusCommands) {
  const QString zip = makeZip();
  open(zip);
  vc()->viewIcons();
  QXZipEntry* top = doc.rootFolder()->entryForPath("top03.txt");
  ASSERT_TRUE(top);
  vc()->zipArchiveArrayController()->setSelectedObjects({top});
  UnzipSelectionBarView* bar = window->unzipSelectionBarView();
  bar->popUp = [](QMenu*, QPoint) {};
  const auto choose = [](QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions())
      if (a->text() == title) {
        a->trigger();
        return true;
      }
    return false;
  };
  const QString beside = QFileInfo(zip).absolutePath() + "/top03.txt";
  ASSERT_TRUE(choose(bar->unzipMenu(), "The Archive's Folder"));
  EXPECT_TRUE(qvwin::WaitFor([&] { return QFileInfo(beside).size() == 103; }));
  ASSERT_TRUE(QDir().mkpath(OneClickDestination::documentsPath()));
  ASSERT_TRUE(choose(bar->unzipMenu(), "Documents"));
  EXPECT_TRUE(qvwin::WaitFor([&] { return QFileInfo(OneClickDestination::documentsPath() + "/top03.txt").size() == 103; }));
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
  // Only the selection.
  EXPECT_EQ(QDir(OneClickDestination::documentsPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"top03.txt"});
  // The last unzip folder is the one just used; gone, the unzip panel asks for one (cancelled here).
  ASSERT_TRUE(QDir(OneClickDestination::documentsPath()).removeRecursively());
  ScriptedPanels panels;
  Panels::setShared(&panels);
  panels.answer(PanelResult{});
  ASSERT_TRUE(choose(bar->unzipMenu(), "Last Unzip Folder"));
  EXPECT_TRUE(qvwin::WaitFor([&] { return panels.requests().size() == 1; }));
  Panels::setShared(nullptr);
  // Delete... asks first, as the File menu's item does; cancelled, the entry stays.
  bar->moreButton()->click();
  prompter.expectAlert("Delete \"top03.txt\"?", "Cancel");
  ASSERT_TRUE(choose(bar->moreActionMenu(), "Delete..."));
  EXPECT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0; })) << prompter.log().join('\n').toStdString();
  EXPECT_TRUE(doc.rootFolder()->entryForPath("top03.txt"));
}

}  // namespace

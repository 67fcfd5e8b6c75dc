// The content views as widgets offscreen, over Zip and 7z archives made at test time: the press rules
// with the half-second timers on the fake clock, the rename editors (slashes become dashes, Return and
// Escape, empty names, one name twice in the browser), the keys every view takes, the flow list's and
// the browser's arrows, the browser's scroll by whole columns with no preview column and its pressed
// folder kept selected, the cover flow's double click and its side covers' shade, drags through the
// promise hooks, and each view saved as a screen in both looks.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include "ViewsFixture.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXZipFolder.h"
#include "platform/PrivateTempDir.h"
#include "testsupport/QtPrinters.h"
#include "ui/views/EntryDrag.h"
#include "ui/views/EntryPictures.h"

using namespace quova;
using qvviews::ViewsTest;
using qvwin::Sh;
using qvwin::WriteFile;

namespace {

QString Sha(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

TEST_F(ViewsTest, OutlineKeepsAMultipleSelectionUntilTheTimerFires) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  const QModelIndex a = row(v, "top00.txt"), b = row(v, "top01.txt"), d = row(v, "top02.txt");
  select(v, {a, b, d});
  click(v, iconOf(v, b));
  EXPECT_EQ(selectedNames(v), (QStringList{"top00.txt", "top01.txt", "top02.txt"}));
  advance(499);
  EXPECT_EQ(selectedNames(v).size(), 3);
  advance(1);
  EXPECT_EQ(selectedNames(v), QStringList{"top01.txt"});
  EXPECT_FALSE(editorOf(v)->isVisible());

  // A new click within the half second cancels the pending timer.
  select(v, {a, b, d});
  click(v, iconOf(v, b));
  click(v, iconOf(v, d), Qt::ControlModifier);  // Command toggles d off
  advance(600);
  EXPECT_EQ(selectedNames(v), (QStringList{"top00.txt", "top01.txt"}));

  // Shift extends from the selected row to the clicked one, both included.
  select(v, {a});
  v->selectionModel()->setCurrentIndex(a, QItemSelectionModel::NoUpdate);
  click(v, nameOf(v, row(v, "top03.txt")), Qt::ShiftModifier);
  EXPECT_EQ(selectedNames(v), (QStringList{"top00.txt", "top01.txt", "top02.txt", "top03.txt"}));

  // A plain click on an unselected row selects it alone, at once.
  click(v, nameOf(v, row(v, "top05.txt")));
  EXPECT_EQ(selectedNames(v), QStringList{"top05.txt"});
  qvtest::SaveScreens(window.get(), "views-list");
}

TEST_F(ViewsTest, ANameClickOpensTheEditorHalfASecondLaterWhereTheFormatRenames) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  const QModelIndex docs = row(v, "docs");
  select(v, {docs});
  click(v, nameOf(v, docs));
  EXPECT_FALSE(editorOf(v)->isVisible());
  advance(500);
  ASSERT_TRUE(editorOf(v)->isVisible());
  EXPECT_EQ(editorOf(v)->text(), "docs");
  qvtest::SaveScreens(window.get(), "views-list-editor");
  // Slashes become dashes as they are typed; Return commits once and the editor does not move on.
  type(editorOf(v), "a/b\\c");
  EXPECT_FALSE(editorOf(v)->isVisible());
  EXPECT_EQ(actions->calls, QStringList{"rename docs/ -> a-b-c"});
  EXPECT_EQ(selectedNames(v), QStringList{"docs"});

  // Escape abandons; an empty name abandons too.
  click(v, nameOf(v, docs));
  advance(500);
  ASSERT_TRUE(editorOf(v)->isVisible());
  type(editorOf(v), "other", Qt::Key_Escape);
  click(v, nameOf(v, docs));
  advance(500);
  ASSERT_TRUE(editorOf(v)->isVisible());
  editorOf(v)->clear();
  QTest::keyClick(editorOf(v), Qt::Key_Return);
  EXPECT_FALSE(editorOf(v)->isVisible());
  EXPECT_EQ(actions->calls, QStringList{"rename docs/ -> a-b-c"});
}

TEST_F(ViewsTest, NoEditorWhereTheFormatCannotRename) {
  recordActions = false;
  ViewActions::setFactory({});
  open(make7z(), "7z");
  show(1);
  EntryListView* v = list(1);
  const QModelIndex docs = row(v, "docs"), top = row(v, "top00.txt");
  select(v, {docs, top});
  click(v, nameOf(v, docs));
  advance(600);
  EXPECT_FALSE(editorOf(v)->isVisible());
  EXPECT_EQ(selectedNames(v), QStringList{"docs"});  // the outline only reduces the selection
  QTest::keyClick(v, Qt::Key_F2);
  EXPECT_FALSE(editorOf(v)->isVisible());
  show(0);
  QXIconView* i = icons();
  const QModelIndex item = row(i, "docs");
  select(i, {item});
  click(i, IconGridDelegate::nameRect(i->visualRect(item)).center());
  EXPECT_FALSE(editorOf(i)->isVisible());
}

TEST_F(ViewsTest, FlatTableDecidesOnDoubleClicksAndDragsItsStoredSelection) {
  open(makeZip());
  show(4);
  EntryListView* v = list(4);
  ASSERT_GT(v->model()->rowCount(), 40);
  const QModelIndex first = v->model()->index(0, 0), second = v->model()->index(1, 0);
  select(v, {first, second});
  // Control-click selects the row alone, then the menu.
  int menus = 0;
  v->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(v, &QWidget::customContextMenuRequested, [&] { ++menus; });
  click(v, nameOf(v, v->model()->index(3, 0)), Qt::MetaModifier);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(v->selectionModel()->selectedRows().size(), 1);
  // A double click cancels a pending timer in the table, and its double action opens the first
  // selected entry.
  QStringList opened;
  QXOpenOperation::setHooks({[&](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  const auto unhook = qScopeGuard([] { QXOpenOperation::setHooks({}); });
  select(v, {first, second});
  ASSERT_FALSE(vc()->selectedObjects().isEmpty());
  QXZipEntry* opens = vc()->selectedObjects().first();
  ASSERT_FALSE(opens->isFolder());
  doubleClick(v, iconOf(v, second));
  advance(600);
  EXPECT_EQ(v->selectionModel()->selectedRows().size(), 2);
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
  QCoreApplication::processEvents();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().endsWith("/" + opens->filename())) << opened.first().toStdString();
  qvtest::SaveScreens(window.get(), "views-flat");
}

TEST_F(ViewsTest, IconNameClickRenamesAtOnce) {
  open(makeZip());
  show(0);
  QXIconView* v = icons();
  EXPECT_EQ(v->gridSize(), QSize(114, 105));
  const QModelIndex a = row(v, "top00.txt"), b = row(v, "top01.txt");
  select(v, {a, b});
  // A plain click on a selected item keeps the selection (no timer in the grid).
  click(v, IconGridDelegate::pictureRect(v->visualRect(b)).center());
  advance(600);
  EXPECT_EQ(selectedNames(v), (QStringList{"top00.txt", "top01.txt"}));
  // Command- and Shift-clicks toggle it.
  click(v, IconGridDelegate::pictureRect(v->visualRect(b)).center(), Qt::ShiftModifier);
  EXPECT_EQ(selectedNames(v), QStringList{"top00.txt"});
  click(v, IconGridDelegate::nameRect(v->visualRect(a)).center());
  ASSERT_TRUE(editorOf(v)->isVisible());
  qvtest::SaveScreens(window.get(), "views-icons-editor");
  type(editorOf(v), "new/name.txt");
  EXPECT_EQ(actions->calls, QStringList{"rename top00.txt -> new-name.txt"});
  // An empty name brings back the old one.
  click(v, IconGridDelegate::nameRect(v->visualRect(a)).center());
  editorOf(v)->clear();
  QTest::keyClick(editorOf(v), Qt::Key_Return);
  EXPECT_EQ(actions->calls.size(), 1);
  // Empty space clears the controller's selection.
  click(v, QPoint(v->viewport()->width() - 3, v->viewport()->height() - 3));
  EXPECT_TRUE(vc()->selectedObjects().isEmpty());
}

TEST_F(ViewsTest, KeysReachTheirActions) {
  open(makeZip());
  for (int type : {0, 1, 2, 4}) {
    show(type);
    QAbstractItemView* v = window->contentView(type);
    QWidget* target = type == 2 ? static_cast<QWidget*>(browser()->matrices().value(0)) : v;
    ASSERT_TRUE(target) << type;
    target->setFocus();
    const int before = actions->calls.count("togglePreviewPanelShown");
    QTest::keyClick(target, Qt::Key_Space);
    EXPECT_EQ(actions->calls.count("togglePreviewPanelShown"), before + 1) << type;
  }
  // Ctrl+Down opens through the controller: one selected folder is entered.
  show(0);
  const QModelIndex docs = row(icons(), "docs");
  select(icons(), {docs});
  QTest::keyClick(icons(), Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(vc()->representedObject()->path(), "docs/");
  // Gaining the focus shows the view's type in the control.
  vc()->updateSelectedSegmentAndMainMenuViewTypeStateWithType(-1);
  list(1)->setFocus();
  QCoreApplication::processEvents();
  list(4)->clearFocus();
  icons()->clearFocus();
  icons()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(vc()->shownViewType(), vc()->viewType());
}

TEST_F(ViewsTest, FlowListArrowsStopAtBothEnds) {
  open(makeZip());
  show(3);
  EntryListView* v = list(3);
  const int last = v->model()->rowCount() - 1;
  select(v, {v->model()->index(last, 0)});
  v->setFocus();
  QTest::keyClick(v, Qt::Key_Right);
  EXPECT_EQ(v->selectionModel()->selectedRows().value(0).row(), last);
  QTest::keyClick(v, Qt::Key_Left);
  EXPECT_EQ(v->selectionModel()->selectedRows().value(0).row(), last - 1);
  EXPECT_EQ(flow()->focusedIndex(), last - 1);  // the single selection moves the cover flow
  select(v, {v->model()->index(0, 0)});
  QTest::keyClick(v, Qt::Key_Left);
  EXPECT_EQ(v->selectionModel()->selectedRows().value(0).row(), 0);
  qvtest::SaveScreens(window.get(), "views-flow");
}

// A side cover's shade lies on its picture alone: where the picture is transparent the view shows its
// background in either look (in the dark look a box of the shade's colour stood around every side cover).
TEST_F(ViewsTest, SideCoversAreShadedOnTheirPictureAlone) {
  open(makeZip());
  show(3);
  QXImageFlowView* f = flow();
  f->setSelectedIndex(0);
  const QPalette before = QApplication::palette();
  for (const QPalette& look : {qvtest::DarkPalette(), qvtest::LightPalette()}) {
    QApplication::setPalette(look);
    window->setPalette(look);
    QCoreApplication::processEvents();
    const QImage shown = f->grab().toImage();
    const QColor base = f->palette().color(QPalette::Base);
    const views::CoverFlowGeometry g = f->geometryNow();
    // The cover right of the focused one lies over the ones further right and under the focused one:
    // its right half is its own.
    const views::CoverPlace side = g.place(g.focused() + 1);
    ASSERT_GT(side.shade, 0);
    const QImage cover = EntryPictures::picture(*f->itemAtIndex(side.index), int(g.focusedSide())).toImage();
    const QSizeF fit = QSizeF(cover.size()).scaled(side.rect.size(), Qt::KeepAspectRatio);
    const QRectF target(side.rect.x() + (side.rect.width() - fit.width()) / 2, side.rect.bottom() - fit.height(),
                        fit.width(), fit.height());
    int clear = 0;
    for (int y = 0; y < cover.height(); y += 2)
      for (int x = cover.width() / 2; x < cover.width(); x += 2) {
        if (cover.pixelColor(x, y).alpha() != 0) continue;
        const QPoint at(int(target.x() + (x + 0.5) * target.width() / cover.width()),
                        int(target.y() + (y + 0.5) * target.height() / cover.height()));
        if (!target.adjusted(1, 1, -1, -1).contains(at)) continue;
        ++clear;
        const QColor c = shown.pixelColor(at);
        ASSERT_LE(std::abs(c.lightness() - base.lightness()), 3)
            << look.color(QPalette::Window).name().toStdString() << " at " << at.x() << "," << at.y();
      }
    EXPECT_GT(clear, 0) << "the picture has no transparent part to look at";
  }
  QApplication::setPalette(before);
  window->setPalette(before);
}

// A side cover is shaded once for its shade and the look: repaints reuse that copy, and a new look, a
// new place (another shade) or a new picture makes it again.
TEST_F(ViewsTest, SideCoversAreShadedAgainOnlyWhenTheirShadeOrLookChanges) {
  open(makeZip());
  show(3);
  QXImageFlowView* f = flow();
  f->setSelectedIndex(0);
  const QPalette before = QApplication::palette();
  QApplication::setPalette(qvtest::LightPalette());
  window->setPalette(qvtest::LightPalette());
  QCoreApplication::processEvents();
  f->grab();
  const qint64 first = f->shadedCoverKey(1);
  ASSERT_NE(first, 0);
  EXPECT_EQ(f->shadedCoverKey(0), 0);  // the focused cover has no shade
  f->grab();
  f->resize(f->size() + QSize(1, 0));
  f->grab();
  EXPECT_EQ(f->shadedCoverKey(1), first);

  QApplication::setPalette(qvtest::DarkPalette());
  window->setPalette(qvtest::DarkPalette());
  QCoreApplication::processEvents();
  f->grab();
  const qint64 dark = f->shadedCoverKey(1);
  EXPECT_NE(dark, first);
  f->grab();
  EXPECT_EQ(f->shadedCoverKey(1), dark);

  // cover 1 two places from the focus is shaded more
  f->setSelectedIndex(3);
  f->grab();
  ASSERT_GT(f->geometryNow().place(1).shade, f->geometryNow().place(2).shade);
  EXPECT_NE(f->shadedCoverKey(1), dark);
  QApplication::setPalette(before);
  window->setPalette(before);
}

TEST_F(ViewsTest, CoverFlowDoubleClickOpensOnlyTheFocusedCover) {
  open(makeZip());
  show(3);
  QXImageFlowView* f = flow();
  QStringList opened;
  QXOpenOperation::setHooks({[&](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  f->setSelectedIndex(0);
  QXZipEntry* first = f->itemAtIndex(0);
  ASSERT_TRUE(first);
  const auto g = f->geometryNow();
  // Elsewhere nothing opens.
  QTest::mouseDClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(f->width() / 2, f->height() - 2));
  EXPECT_EQ(vc()->representedObject()->path(), "");
  QTest::mouseDClick(f, Qt::LeftButton, Qt::NoModifier, g.place(0).rect.center().toPoint());
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
  QCoreApplication::processEvents();
  QXOpenOperation::setHooks({});
  if (first->isFolder()) {
    EXPECT_EQ(vc()->representedObject()->path(), first->path());
    EXPECT_TRUE(opened.isEmpty());
  } else {
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith("/" + first->filename()));
  }
  // Keys move the focus and the selection; Space reaches Quick Look.
  show(3);
  f->setFocus();
  QTest::keyClick(f, Qt::Key_End);
  EXPECT_EQ(f->focusedIndex(), f->numberOfItems() - 1);
  QTest::keyClick(f, Qt::Key_Right);
  EXPECT_EQ(f->focusedIndex(), f->numberOfItems() - 1);
  QTest::keyClick(f, Qt::Key_Home);
  EXPECT_EQ(f->focusedIndex(), 0);
  QTest::keyClick(f, Qt::Key_Space);
  EXPECT_EQ(actions->calls.count("togglePreviewPanelShown"), 1);
  // The cover flow drags its focused cover.
  auto drag = f->makeDrag();
  EXPECT_EQ(drag->namesOfPromisedFilesDroppedAtDestination(path("out")), QStringList{f->itemAtIndex(0)->path()});
}

TEST_F(ViewsTest, BrowserRenamesTwoEntriesToOneNameAndArrowsOnFiles) {
  open(makeZip());
  show(2);
  QXBrowser* b = browser();
  ASSERT_FALSE(b->matrices().isEmpty());
  QXBrowserMatrix* m = b->matrices().first();
  auto rename = [&](QXBrowserMatrix* matrix, const QModelIndex& index, const QString& name) {
    select(matrix, {index});
    matrix->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    const QRect r = matrix->visualRect(index);
    ASSERT_FALSE(r.isEmpty());
    ASSERT_TRUE(matrix->isVisible());
    EXPECT_TRUE(matrix->pressInput(QPoint(r.x() + 48, r.center().y()), Qt::NoModifier, 1).onName);
    click(matrix, QPoint(r.x() + 48, r.center().y()));
    advance(500);
    ASSERT_TRUE(editorOf(matrix)->isVisible());
    ASSERT_EQ(matrix->selectionModel(), vc()->zipArchiveTreeController()->selectionModel());
    type(editorOf(matrix), name);
  };
  const QModelIndex top = row(m, "top00.txt");
  rename(m, top, "same/name");
  // An empty name keeps the editor open.
  select(m, {top});
  QTest::keyClick(m, Qt::Key_Return);
  ASSERT_TRUE(editorOf(m)->isVisible());
  qvtest::SaveScreens(window.get(), "views-columns-editor");
  editorOf(m)->clear();
  QTest::keyClick(editorOf(m), Qt::Key_Return);
  EXPECT_TRUE(editorOf(m)->isVisible());
  QTest::keyClick(editorOf(m), Qt::Key_Escape);
  // The same name for an entry of another folder is sent as well.
  const QModelIndex docs = row(m, "docs");
  b->setCurrentIndex(docs);
  ASSERT_TRUE(qvwin::WaitFor([&] {
    for (QXBrowserMatrix* column : b->matrices())
      if (column->rootIndex() == docs) return true;
    return false;
  }, 3000));
  QXBrowserMatrix* second = nullptr;
  for (QXBrowserMatrix* column : b->matrices())
    if (column->rootIndex() == docs) second = column;
  ASSERT_TRUE(second);
  rename(second, row(second, "d0.txt", docs), "same/name");
  EXPECT_EQ(actions->calls, (QStringList{"rename top00.txt -> same-name", "rename docs/d0.txt -> same-name"}));
  qvtest::SaveScreens(window.get(), "views-columns");

}

TEST_F(ViewsTest, BrowserRightArrowMovesDownOnAFileAndOpensAFolder) {
  open(makeZip());
  show(2);
  QXBrowser* b = browser();
  QXBrowserMatrix* m = b->matrices().value(0);
  ASSERT_TRUE(m);
  const QModelIndex top = row(m, "top00.txt");
  m->selectionModel()->setCurrentIndex(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m->setFocus();
  const QString below = entryOfIndex(m->model()->index(top.row() + 1, 0, top.parent()))->path();
  QTest::keyClick(m, Qt::Key_Right);
  EXPECT_EQ(vc()->zipArchiveTreeController()->selectedObjects().value(0)->path(), below);
  // On a folder it opens the folder's column and moves into it.
  const QModelIndex docs = row(m, "docs");
  m->selectionModel()->setCurrentIndex(docs, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  QTest::keyClick(m, Qt::Key_Right);
  EXPECT_EQ(vc()->zipArchiveTreeController()->selectedObjects().value(0)->parentPath(), "docs/");
}

TEST_F(ViewsTest, BrowserRollsBackToTheColumnBefore) {
  const DocsPressed at = openWithDocsPressed();
  ASSERT_TRUE(at.second);
  QXBrowser* b = browser();
  press(at.second, row(b, "d3.txt", at.docs));
  ASSERT_EQ(vc()->zipArchiveTreeController()->selectedObjects().size(), 1);
  EXPECT_EQ(vc()->zipArchiveTreeController()->selectedObjects().first()->path(), "docs/d3.txt");
  // Once its scroll has settled, the column view gives the column before the current one a copy of
  // the selection and drops (later) the selection the current column had, taking it for the column's
  // own: the tree controller's selection, which every column shares, outlives that.
  QPointer<QItemSelectionModel> shared = vc()->zipArchiveTreeController()->selectionModel();
  ASSERT_TRUE(qvwin::WaitFor([&] { return at.first->selectionModel() != shared; }, 5000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(shared);
  EXPECT_EQ(b->selectionModel(), shared.data());
  qvtest::SaveScreens(window.get(), "views-columns-second");
  b->selectionRollbackWithTreeController(vc()->zipArchiveTreeController());
  const auto selected = vc()->zipArchiveTreeController()->selectedObjects();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.first()->path(), "docs/");
  // In the first column there is nothing to roll back to.
  b->selectionRollbackWithTreeController(vc()->zipArchiveTreeController());
  EXPECT_EQ(vc()->zipArchiveTreeController()->selectedObjects().value(0)->path(), "docs/");
}

// Where the browser's columns stand once a scroll is at rest: the left edge of the first column in
// view lies on the viewport's left edge, no column is cut on its left, and nothing that is not a
// column of entries takes any width.
struct ColumnsInView {
  int firstX = 0;           // x of the first column reaching into the viewport
  bool cutOnTheLeft = false;
  int otherWidth = 0;       // widths of the visible columns that are not columns of entries
};

ColumnsInView InView(QXBrowser* b) {
  ColumnsInView out;
  bool first = true;
  for (QAbstractItemView* column : b->viewport()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
    if (!column->isHidden() && !qobject_cast<QXBrowserMatrix*>(column)) out.otherWidth += column->width();
  for (QXBrowserMatrix* m : b->matrices()) {
    if (m->x() + m->width() <= 0) continue;
    if (first) out.firstX = m->x();
    first = false;
    if (m->x() < 0) out.cutOnTheLeft = true;
  }
  return out;
}

class BrowserColumnsTest : public ViewsTest {
 protected:
  // A press on a row; then the column view's scroll runs to its end, which hands the focus to the
  // pressed row's column, and the browser settles.
  void press(QXBrowserMatrix* m, const QModelIndex& i) override {
    QXBrowser* b = browser();
    m->scrollTo(i);
    const QRect r = m->visualRect(i);
    click(m, QPoint(r.x() + 48, r.center().y()));
    EXPECT_TRUE(qvwin::WaitFor([&] { return b->focusProxy() == m; }, 5000));
    qvwin::WaitFor([&] { const ColumnsInView v = InView(b); return v.firstX == 0 && !v.cutOnTheLeft; }, 2000);
  }
  QStringList selectedPaths() {
    QStringList out;
    for (QXZipEntry* e : vc()->zipArchiveTreeController()->selectedObjects()) out << e->path();
    return out;
  }
  void expectWhole(const char* where) {
    const ColumnsInView v = InView(browser());
    EXPECT_EQ(v.firstX, 0) << where;
    EXPECT_FALSE(v.cutOnTheLeft) << where;
    EXPECT_EQ(v.otherWidth, 0) << where;
  }
};

TEST_F(BrowserColumnsTest, ScrollByWholeColumnsAndShowNoEmptyPreview) {
  const DocsPressed at = openWithDocsPressed();
  ASSERT_TRUE(at.second);
  QXBrowser* b = browser();
  QScrollBar* bar = b->horizontalScrollBar();
  // The pressed folder stays selected, and its column shares the selection.
  EXPECT_EQ(selectedPaths(), QStringList{"docs/"});
  EXPECT_TRUE(qvwin::WaitFor([&] { return at.second->selectionModel() == b->selectionModel(); }, 2000));
  // A file of the second column: its column ends the row, and the first column is still shown whole.
  press(at.second, row(b, "d3.txt", at.docs));
  expectWhole("a file of docs");
  EXPECT_EQ(at.first->x(), 0);
  EXPECT_EQ(bar->value(), 0);
  qvtest::SaveScreens(window.get(), "views-columns-file");

  // Three levels deep the first column scrolls out of view, whole, and the file's column is whole.
  const QModelIndex old = row(b, "archive", at.docs);
  press(at.second, old);
  QXBrowserMatrix* third = column(old);
  ASSERT_TRUE(third);
  press(third, row(b, "old3.log", old));
  expectWhole("a file of docs/archive");
  EXPECT_GE(third->x(), 0);
  EXPECT_LE(third->x() + third->width(), b->viewport()->width());
  EXPECT_LT(at.first->x() + at.first->width(), 1);  // out of view on the left
  qvtest::SaveScreens(window.get(), "views-columns-deep");

  // A scroll of the user's settles too: a little to the left lands on the edge before, so the first
  // column comes back whole.
  const int before = bar->value();
  ASSERT_GT(before, 0);
  bar->setValue(before - 10);
  EXPECT_TRUE(qvwin::WaitFor([&] { return bar->value() != before - 10; }, 3000));
  expectWhole("after a scroll to the left");
  EXPECT_EQ(bar->value(), 0);
  // And a little to the right lands on the next edge.
  bar->setValue(10);
  EXPECT_TRUE(qvwin::WaitFor([&] { return bar->value() != 10; }, 3000));
  expectWhole("after a scroll to the right");
  EXPECT_EQ(bar->value(), at.first->width());
  qvtest::SaveScreens(window.get(), "views-columns-scrolled");
}

TEST_F(BrowserColumnsTest, ANarrowWindowKeepsThePressedColumnInView) {
  open(makeZip());
  window->resize(window->minimumWidth(), 720);
  window->layoutAreas();
  QCoreApplication::processEvents();
  show(2);
  QXBrowser* b = browser();
  QXBrowserMatrix* first = column(QModelIndex());
  ASSERT_TRUE(first);
  ASSERT_LT(b->viewport()->width(), 2 * first->width()) << "two columns fit";
  // The folder's column does not fit beside the pressed one, which stays where it is.
  const QModelIndex docs = row(b, "docs");
  press(first, docs);
  expectWhole("a folder pressed");
  EXPECT_EQ(first->x(), 0);
  EXPECT_EQ(selectedPaths(), QStringList{"docs/"});
  QXBrowserMatrix* second = column(docs);
  ASSERT_TRUE(second);
  qvtest::SaveScreens(window.get(), "views-columns-narrow-folder");
  // A file of the folder: its column comes whole to the left edge.
  press(second, row(b, "d3.txt", docs));
  expectWhole("a file pressed");
  EXPECT_EQ(second->x(), 0);
  qvtest::SaveScreens(window.get(), "views-columns-narrow-file");
}

TEST_F(ViewsTest, PadlocksFollowThePassword) {
  WriteFile(path("enc/secret.txt"), "hidden");
  Sh(path("enc"), "zip -q -P secret ../e.zip secret.txt");
  open(path("e.zip"));
  QXZipEntry* entry = vc()->allObjects().value(0);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->lockImage(), "icon-lock-small-grey.png");
  show(2);
  qvtest::SaveScreens(window.get(), "views-columns-locked");
  entry->setIsDecrypted(true);
  EXPECT_EQ(entry->lockImage(), "icon-unlock-small-grey");
  qvtest::SaveScreens(window.get(), "views-columns-unlocked");
}

TEST_F(ViewsTest, DragsPromiseNamesAndExtractOnceAtTheEnd) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  select(v, {row(v, "top00.txt"), row(v, "top01.txt"), row(v, "Setup.pkg")});
  auto drag = v->support().makeDrag();
  // A target that never asks gets nothing.
  drag->draggedImageEnded();
  EXPECT_TRUE(actions->calls.isEmpty());
  QStringList names = drag->namesOfPromisedFilesDroppedAtDestination(path("out"));
  names.sort();
  EXPECT_EQ(names, (QStringList{"Setup.pkg", "top00.txt", "top01.txt"}));
  drag->draggedImageEnded();
  ASSERT_EQ(actions->calls.size(), 1);
  EXPECT_TRUE(actions->calls[0].startsWith("extract ")) << actions->calls[0].toStdString();
  EXPECT_TRUE(actions->calls[0].endsWith(" -> " + path("out") + " reveal 0")) << actions->calls[0].toStdString();
  drag->draggedImageEnded();
  EXPECT_EQ(actions->calls.size(), 1);
  // The table drags the selection it stored when its drag began.
  show(4);
  EntryListView* flat = list(4);
  select(flat, {flat->model()->index(0, 0)});
  EXPECT_TRUE(flat->storedSelection().isEmpty());
}

class RealDragTest : public ViewsTest {
 protected:
  void SetUp() override {
    recordActions = false;
    ViewsTest::SetUp();
  }
};

TEST_F(RealDragTest, InsideAndOutsideDropsGiveTheMembersBytes) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  select(v, {row(v, "top00.txt"), row(v, "top01.txt"), row(v, "top02.txt")});
  // Inside Quova: one extract operation into the target's folder.
  QDir().mkpath(path("target"));
  auto drag = v->support().makeDrag();
  drag->namesOfPromisedFilesDroppedAtDestination(path("target"));
  drag->draggedImageEnded();
  ASSERT_TRUE(qvwin::WaitFor([&] {
    return !doc.isBusy() && QFileInfo::exists(path("target/top00.txt")) && QFileInfo::exists(path("target/top01.txt")) &&
           QFileInfo::exists(path("target/top02.txt"));
  }));
  for (const char* name : {"top00.txt", "top01.txt", "top02.txt"}) {
    QFile f(path("target/") + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    EXPECT_EQ(f.readAll(), Sh(dir.path(), QString("unzip -p tree.zip %1").arg(name)).toUtf8()) << name;
  }
  // Outside: three URLs of copies in a private qvQL folder.
  std::unique_ptr<EntryDragData> data(drag->makeData());
  EXPECT_TRUE(data->hasFormat("text/uri-list"));
  EXPECT_TRUE(data->hasFormat(EntryDragData::kEntriesType));
  const QList<QUrl> urls = data->urls();
  ASSERT_EQ(urls.size(), 3);
  for (const QUrl& url : urls) {
    const QString file = url.toLocalFile();
    EXPECT_TRUE(file.startsWith(PrivateTempDir::path() + "/qvQL.")) << file.toStdString();
    EXPECT_EQ(Sha(file), Sha(path("src/") + QFileInfo(file).fileName()));
  }
  EXPECT_EQ(c->count("reveal"), 0);
}

TEST_F(RealDragTest, ADragOutOfAVanishedArchiveAlertsAndGivesNothing) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  select(v, {row(v, "top00.txt")});
  QFile::remove(path("tree.zip"));
  prompter.expectAlert("", "OK");
  auto drag = v->support().makeDrag();
  std::unique_ptr<EntryDragData> data(drag->makeData());
  EXPECT_TRUE(data->urls().isEmpty());
  EXPECT_TRUE(qvwin::WaitFor([&] { return !prompter.log().filter("alert").isEmpty(); }))
      << prompter.log().join('\n').toStdString();
}

TEST_F(ViewsTest, ThumbnailsReachTheIconGridAndTheCoverFlow) {
  for (int i = 0; i < 6; ++i) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(i * 50, 200, 220));
    QDir().mkpath(path("pics"));
    image.save(path(QString("pics/p%1.jpg").arg(i)), "JPEG");
  }
  WriteFile(path("pics/notes.txt"), "some notes\nand more\n");
  Sh(path("pics"), "zip -q ../photos.zip *.jpg notes.txt");
  open(path("photos.zip"));
  show(0);
  vc()->updateFilePreviews();
  // The pictures reach the entries a turn of the event loop after the queue's work ends.
  int pictures = 0;
  EXPECT_TRUE(qvwin::WaitFor([&] {
    pictures = 0;
    for (QXZipEntry* e : vc()->allObjects()) pictures += !EntryPreviewImages::previewImage(e).isNull();
    return PreviewQueue::shared().operationCount() == 0 && pictures == 7;
  }));
  EXPECT_EQ(pictures, 7);
  select(icons(), {icons()->model()->index(1, 0)});
  qvtest::SaveScreens(window.get(), "views-icons-thumbnails");
  show(3);
  flow()->setSelectedIndex(2);
  qvtest::SaveScreens(window.get(), "views-flow-thumbnails");
}

}  // namespace

namespace {

TEST_F(RealDragTest, ADragOntoAFullDiskAlertsAndLeavesTheArchive) {
  WriteFile(path("big/noise.bin"), QByteArray());
  Sh(path("big"), "head -c 2097152 /dev/urandom > noise.bin && zip -q ../big.zip noise.bin");
  QDir().mkpath(path("full"));
  int status = 1;
  Sh(dir.path(), "mount -t tmpfs -o size=1m tmpfs full 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "mounting a small tmpfs is refused here";
  const QString before = Sha(path("big.zip"));
  {
    open(path("big.zip"));
    show(1);
    EntryListView* v = list(1);
    select(v, {row(v, "noise.bin")});
    prompter.expectAlert("", "OK");
    auto drag = v->support().makeDrag();
    drag->namesOfPromisedFilesDroppedAtDestination(path("full"));
    drag->draggedImageEnded();
    ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
    ASSERT_TRUE(qvwin::WaitFor([&] { return !prompter.log().filter("alert").isEmpty(); }, 10000))
        << prompter.log().join('\n').toStdString();
  }
  Sh(dir.path(), "umount full");
  EXPECT_EQ(Sha(path("big.zip")), before);
}

}  // namespace

namespace {

TEST_F(ViewsTest, TheClickedHeaderTurnsBoldAndDropsGetThePanesAnswers) {
  open(makeZip());
  show(1);
  EntryListView* v = list(1);
  auto* header = static_cast<BoldSortHeader*>(v->header());
  EXPECT_EQ(header->boldSection(), -1);
  const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
  EXPECT_EQ(header->boldSection(), 2);
  EXPECT_TRUE(header->isSortIndicatorShown());  // the click sorted the list
  EXPECT_EQ(header->sortIndicatorSection(), 2);

  // Drops over any view, the cover flow included, are answered as the pane answers them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path("src/top00.txt"))});
  for (bool accept : {false, true}) {
    actions->acceptDrops = accept;
    for (QWidget* target : {static_cast<QWidget*>(v->viewport()), static_cast<QWidget*>(flow())}) {
      QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      EXPECT_EQ(enter.isAccepted(), accept);
    }
  }
  EXPECT_EQ(actions->calls.count("draggingEntered"), 4);
}

}  // namespace

namespace {

TEST_F(RealDragTest, AnEncryptedMemberDraggedOutAsksForItsPassword) {
  WriteFile(path("enc/secret.txt"), "hidden words");
  Sh(path("enc"), "zip -q -P secret ../e.zip secret.txt");
  open(path("e.zip"));
  show(1);
  EntryListView* v = list(1);
  select(v, {row(v, "secret.txt")});
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "accept", [](QDialog* d) {
                               static_cast<QXPasswordSheet*>(d)->setPassword("secret");
                             }});
  auto drag = v->support().makeDrag();
  std::unique_ptr<EntryDragData> data(drag->makeData());
  const QList<QUrl> urls = data->urls();
  ASSERT_EQ(urls.size(), 1) << prompter.log().join('\n').toStdString();
  QFile f(urls.first().toLocalFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "hidden words");
}

}  // namespace

namespace {

TEST_F(ViewsTest, ThumbnailsFollowTheLoadInTheIconView) {
  QImage image(90, 60, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  QDir().mkpath(path("one"));
  image.save(path("one/pic.jpg"), "JPEG");
  Sh(path("one"), "zip -q ../one.zip pic.jpg");
  ASSERT_TRUE(doc.readFromFile(path("one.zip"), "zip", nullptr));
  window = std::make_unique<QXZipArchiveWindow>(&doc, c);
  window->show();
  show(0);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  load->setDelegate(doc.delegate());
  doc.performOperation(load);
  ASSERT_TRUE(qvwin::WaitFor([&] { return load->isFinished() && !doc.isBusy(); }));
  ASSERT_TRUE(qvwin::WaitFor([&] {
    const auto all = vc()->allObjects();
    return !all.isEmpty() && !EntryPreviewImages::previewImage(all.first()).isNull();
  }, 20000));
}

}  // namespace

namespace {

TEST_F(ViewsTest, ReturnInTheGridAndF2InTheListOpenTheEditor) {
  open(makeZip());
  show(0);
  const QModelIndex item = row(icons(), "Setup.pkg");
  select(icons(), {item});
  icons()->setFocus();
  QTest::keyClick(icons(), Qt::Key_Return);
  ASSERT_TRUE(editorOf(icons())->isVisible());
  EXPECT_EQ(editorOf(icons())->text(), "Setup.pkg");
  type(editorOf(icons()), "Setup.pkg", Qt::Key_Escape);
  show(1);
  const QModelIndex top = row(list(1), "top03.txt");
  select(list(1), {top});
  list(1)->setFocus();
  QTest::keyClick(list(1), Qt::Key_F2);
  ASSERT_TRUE(editorOf(list(1))->isVisible());
  type(editorOf(list(1)), "renamed\\x.txt");
  EXPECT_EQ(actions->calls, QStringList{"rename top03.txt -> renamed-x.txt"});
}

}  // namespace

namespace {

TEST_F(ViewsTest, ANewPictureIsOneRowChange) {
  open(makeZip());
  show(0);
  QSignalSpy changes(icons()->model(), &QAbstractItemModel::dataChanged);
  QXZipEntry* entry = entryOfIndex(row(icons(), "top04.txt"));
  const uint64_t version = entry->imageVersion();
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  EntryPreviewImages::setPreview(entry->shared_from_this(), image, QImage());
  EXPECT_EQ(entry->imageVersion(), version + 1);
  ASSERT_EQ(changes.size(), 1);
  const QModelIndex first = changes[0][0].toModelIndex(), last = changes[0][1].toModelIndex();
  EXPECT_EQ(first.row(), last.row());
  EXPECT_EQ(entryOfIndex(first), entry);
}

}  // namespace

TEST_F(RealDragTest, ADraggedMemberNamedOutOfItsFolderNeverPromisesAFileOutsideTheCopies) {
  // A file beside the private copies' folders that a member's ".." names.
  const QString outside = PrivateTempDir::path() + "/beside.txt";
  WriteFile(outside, "not the member\n");
  Sh(dir.path(), "python3 -c \"import zipfile; z=zipfile.ZipFile('dots.zip','w'); "
                 "z.writestr('../beside.txt','the member'); z.close()\"");
  open(path("dots.zip"));
  quova::EntryList files;
  std::function<void(const quova::EntryList&)> walk = [&](const quova::EntryList& list) {
    for (const auto& e : list)
      if (e->isFolder())
        walk(static_cast<quova::QXZipFolder*>(e.get())->children());
      else
        files << e;
  };
  walk(doc.rootFolder()->children());
  ASSERT_EQ(files.size(), 1);
  quova::EntryDragData data(&doc, files);
  for (const QUrl& url : data.urls()) {
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    EXPECT_NE(file, QFileInfo(outside).canonicalFilePath());
    EXPECT_TRUE(file.startsWith(QFileInfo(PrivateTempDir::path()).canonicalFilePath() + "/qvQL.")) << file.toStdString();
  }
  QTest::qWait(30);
}

TEST_F(RealDragTest, ARenameToADotNameLeavesTheArchiveAsItWas) {
  const QString zip = makeZip();
  const QStringList before = unzipNames(zip);
  open(zip);
  show(1);
  EntryListView* v = list(1);
  select(v, {row(v, "top00.txt")});
  auto actions = quova::ViewActions::make(vc());
  for (const char* name : {"..", "."}) {
    actions->renameFiles(name);
    ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
    QTest::qWait(30);
    EXPECT_EQ(unzipNames(zip), before) << name;
  }
}

namespace {

struct EncryptedDragCase {
  const char* name;
  QStringList typed;  // one password sheet each; "" cancels it
  bool dragEnds;      // the drag ends (its data goes) while the last sheet is up
  bool arrives;
};

// Dragged out to another program, which asks for the files when the drop comes: the password sheet
// comes up while it waits, and a target that stops waiting ends the drag, which deletes its data.
TEST_F(RealDragTest, AnEncryptedMemberDraggedOutArrivesOrGivesNothingWhateverThePasswordAndTheDragsEnd) {
  WriteFile(path("enc/secret.txt"), "hidden words");
  Sh(path("enc"), "zip -q -P secret ../e.zip secret.txt");
  const EncryptedDragCase cases[] = {
      {"right password", {"secret"}, false, true},
      {"wrong, then right", {"nope", "secret"}, false, true},
      {"cancelled", {""}, false, false},
      {"wrong, then cancelled", {"nope", ""}, false, false},
      {"right password, the drag ended meanwhile", {"secret"}, true, true},
      {"cancelled, the drag ended meanwhile", {""}, true, false},
  };
  open(path("e.zip"));
  show(1);
  for (const EncryptedDragCase& c : cases) {
    SCOPED_TRACE(c.name);
    doc.setPassword(QString());
    EntryListView* v = list(1);
    select(v, {row(v, "secret.txt")});
    auto drag = v->support().makeDrag();
    EntryDragData* data = drag->makeData();
    QPointer<EntryDragData> alive(data);
    for (int i = 0; i < c.typed.size(); ++i) {
      const QString typed = c.typed[i];
      const bool last = i == c.typed.size() - 1;
      prompter.expect(PromptStep{"dialog", "PasswordSheet", typed.isEmpty() ? "reject" : "accept",
                                 [typed, last, &c, alive](QDialog* d) {
                                   static_cast<QXPasswordSheet*>(d)->setPassword(typed);
                                   if (last && c.dragEnds && alive) alive->deleteLater();
                                 }});
    }
    const QList<QUrl> urls = data->urls();
    ASSERT_TRUE(qvwin::WaitFor([&] { return !doc.isBusy(); }));
    // qWaitFor also deletes what was deleted later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && alive.isNull() == c.dragEnds; }, 20000));
    EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
    EXPECT_EQ(alive.isNull(), c.dragEnds);
    if (c.arrives) {
      ASSERT_EQ(urls.size(), 1) << prompter.log().join('\n').toStdString();
      QFile f(urls.first().toLocalFile());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), "hidden words");
      if (!c.dragEnds) {
        EXPECT_EQ(data->urls(), urls);  // asked again, the same answer
      }
    } else {
      EXPECT_TRUE(urls.isEmpty());
    }
    delete alive.data();
  }
}

}  // namespace

namespace {

// The other columns' kept size hints are the style's own for every text, font and kind of cell.
TEST(ColumnTextSizes, KeptSizesAreTheStylesOwnForEachTextAndFont) {
  QStandardItemModel model;
  const QStringList texts{"12/30/26, 2:17 AM", "Plain Text Document", "", "W", QString(300, u'm'), "Ünïcødé — 文字"};
  for (const QString& t : texts) model.appendRow(new QStandardItem(t));
  auto* icon = new QStandardItem(QIcon::fromTheme("folder"), "With an icon");
  auto* check = new QStandardItem("With a box");
  check->setCheckable(true);
  model.appendRow(icon);
  model.appendRow(check);
  QTreeView view;
  view.setModel(&model);
  ColumnTextDelegate kept(&view);
  QStyledItemDelegate plain;
  for (int pointSize : {9, 24}) {
    QFont font = view.font();
    font.setPointSize(pointSize);
    view.setFont(font);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.widget = &view;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row, 0);
      for (int pass = 0; pass < 2; ++pass)  // the second answer is the kept one
        EXPECT_EQ(kept.sizeHint(option, index), plain.sizeHint(option, index)) << row << " at " << pointSize;
    }
  }
}

}  // namespace

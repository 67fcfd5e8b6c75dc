// The files pane's list, table and column views driven offscreen on the fake clock: a click on a
// selected name renames it after half a second, a double click or a second click cancels that, a
// click on a selected row's empty part selects it alone, Shift adds a range, Ctrl toggles, a right press
// on empty space deselects, an empty name renames nothing, the tables' arrows stop at either end, Right
// on a file moves down a column, the picker's columns never rename and give a file's name to the
// save-as field, and a drag carries the selection as file URLs, started by the pointer in each view.
#include <QColumnView>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>

#include "core/filespane/tests/PaneRig.h"
#include "core/filespane/tests/TreeMaker.h"
#include "platform/Clock.h"
#include "platform/NameEditor.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "ui/filespane/FileIconDelegate.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/filespane/PaneViewSupport.h"
#include "ui/filespane/QXExpandedBrowser.h"
#include "ui/filespane/QXExpandedOutlineView.h"

using namespace quova;
using namespace fptest;
using namespace std::chrono_literals;

namespace {

QString makeTen() {
  const QString dir = makeFolder(root() + "/Ten");
  for (int i = 0; i < 10; ++i) makeFile(QString("%1/f%2.txt").arg(dir).arg(i), "x");
  return dir;
}

struct Rig {
  FakeClock clock;
  PaneRig rig;
  std::unique_ptr<FilesPaneView> view;
  explicit Rig(int type, const QString& dir) : rig(type) {
    Clock::setShared(&clock);
    view = std::make_unique<FilesPaneView>(rig.pane.get());
    view->resize(760, 520);
    view->show();
    rig.load(dir);
    QCoreApplication::processEvents();
  }
  ~Rig() {
    view.reset();
    Clock::setShared(nullptr);
  }
};

QModelIndex rowOf(QAbstractItemView* v, int row) { return v->model()->index(row, 0, v->rootIndex()); }

QPoint nameOf(QXExpandedOutlineView* v, int row) {
  const QModelIndex i = rowOf(v, row);
  const QRect c = v->support().contentRect(i);
  return QPoint(c.right() - 6, c.center().y());
}

QStringList selected(QAbstractItemView* v) {
  QStringList out;
  for (const QModelIndex& i : v->selectionModel()->selectedIndexes())
    if (i.column() == 0) out << i.data().toString();
  out.sort();
  return out;
}

}  // namespace

TEST(PaneViewClicks, TheListsDelayedClicksAndSelections) {
  const QString dir = makeTen();
  Rig r(1, dir);
  auto* list = qobject_cast<QXExpandedOutlineView*>(r.view->view(1));
  ASSERT_TRUE(list);
  QWidget* port = list->viewport();
  NameEditor* editor = list->support().editor();

  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 2));
  EXPECT_EQ(selected(list), QStringList{"f2.txt"});
  // A second click on the selected name: the name opens half a second later.
  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 2));
  r.clock.advance(499ms);
  EXPECT_FALSE(editor->isEditing());
  r.clock.advance(1ms);
  ASSERT_TRUE(editor->isEditing());
  EXPECT_EQ(editor->text(), "f2.txt");
  qvtest::SaveScreens(r.view.get(), "filespane-rename-list");
  // An empty name renames nothing.
  editor->clear();
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_TRUE(QFileInfo::exists(dir + "/f2.txt"));

  // A click and a double click within the half second: the item opens, no rename starts.
  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 2));
  QTest::mouseDClick(port, Qt::LeftButton, {}, nameOf(list, 2));
  r.clock.advance(600ms);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_EQ(r.rig.count("openUrl f2.txt"), 1) << r.rig.calls.join("; ").toStdString();

  // Shift from row 7 to row 3 adds rows 3 to 7; Ctrl takes one out again.
  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 7));
  QTest::mouseClick(port, Qt::LeftButton, Qt::ShiftModifier, nameOf(list, 3));
  EXPECT_EQ(selected(list), (QStringList{"f3.txt", "f4.txt", "f5.txt", "f6.txt", "f7.txt"}));
  QTest::mouseClick(port, Qt::LeftButton, Qt::ControlModifier, nameOf(list, 5));
  EXPECT_EQ(selected(list), (QStringList{"f3.txt", "f4.txt", "f6.txt", "f7.txt"}));
  EXPECT_EQ(r.rig.selectedNames().size(), 4);  // the pane reads the view's selection

  // A click on a selected row's empty part: that row alone, half a second later; a right press within
  // the half second cancels it.
  const QPoint emptyOf4(list->visualRect(rowOf(list, 4)).right() - 4, list->visualRect(rowOf(list, 4)).center().y());
  QTest::mouseClick(port, Qt::LeftButton, {}, emptyOf4);
  EXPECT_EQ(selected(list).size(), 4);
  QTest::mouseClick(port, Qt::RightButton, {}, emptyOf4);
  r.clock.advance(600ms);
  EXPECT_EQ(selected(list).size(), 4);
  QTest::mouseClick(port, Qt::LeftButton, {}, emptyOf4);
  r.clock.advance(500ms);
  EXPECT_EQ(selected(list), QStringList{"f4.txt"});

  // A right press on empty space deselects everything.
  QTest::mouseClick(port, Qt::RightButton, {}, QPoint(20, port->height() - 5));
  EXPECT_TRUE(selected(list).isEmpty());
  EXPECT_TRUE(r.rig.pane->selectedObjects().isEmpty());

  // A rename in place goes to the pane.
  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 0));
  QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(list, 0));
  r.clock.advance(500ms);
  ASSERT_TRUE(editor->isEditing());
  editor->selectAll();
  QTest::keyClicks(editor, "first.txt");
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(dir + "/first.txt"); }));
  EXPECT_FALSE(QFileInfo::exists(dir + "/f0.txt"));
}

TEST(PaneViewClicks, TheTablesArrowsStopAtEitherEnd) {
  Rig r(4, makeTen());
  auto* flat = qobject_cast<QXFileExpandedTableView*>(r.view->view(4));
  ASSERT_TRUE(flat);
  ASSERT_TRUE(waitFor([&] { return flat->model()->rowCount() == 10; }));
  flat->setFocus();
  flat->support().selectOnly(rowOf(flat, 0));
  QTest::keyClick(flat, Qt::Key_Left);
  EXPECT_EQ(flat->selectionModel()->selectedRows().value(0).row(), 0);
  QTest::keyClick(flat, Qt::Key_Right);
  EXPECT_EQ(flat->selectionModel()->selectedRows().value(0).row(), 1);
  flat->support().selectOnly(rowOf(flat, 9));
  QTest::keyClick(flat, Qt::Key_Right);
  EXPECT_EQ(flat->selectionModel()->selectedRows().value(0).row(), 9);
  QTest::keyClick(flat, Qt::Key_Left);
  EXPECT_EQ(flat->selectionModel()->selectedRows().value(0).row(), 8);
  EXPECT_EQ(flat->selectionModel()->selectedRows().size(), 1);
}

TEST(PaneViewClicks, TheFlowAndFlatTablesRenameInPlace) {
  // The flow view's table under its pictures, and the flat list of every file.
  for (const int type : {3, 4}) {
    SCOPED_TRACE(type);
    const QString dir = makeTen();
    Rig r(type, dir);
    auto* table = qobject_cast<QXFileExpandedTableView*>(r.view->view(type));
    ASSERT_TRUE(table);
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 10; }));
    QWidget* port = table->viewport();
    NameEditor* editor = table->support().editor();
    QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(table, 3));
    EXPECT_EQ(selected(table), QStringList{"f3.txt"});
    QTest::mouseClick(port, Qt::LeftButton, {}, nameOf(table, 3));
    r.clock.advance(500ms);
    ASSERT_TRUE(editor->isEditing());
    EXPECT_EQ(editor->text(), "f3.txt");
    qvtest::SaveScreens(r.view.get(), type == 3 ? "filespane-rename-flow" : "filespane-rename-table");
    editor->selectAll();
    QTest::keyClicks(editor, "third.txt");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isEditing());
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(dir + "/third.txt"); }));
    EXPECT_FALSE(QFileInfo::exists(dir + "/f3.txt"));
    r.view.reset();
    QDir(dir).removeRecursively();
  }
}

TEST(PaneViewClicks, TheColumnsRenameMoveDownAndServeThePicker) {
  const QString dir = makeTen();
  makeFile(dir + "/sub/inner.txt", "x");
  Rig r(2, dir);
  auto* browser = qobject_cast<QXExpandedBrowser*>(r.view->view(2));
  ASSERT_TRUE(browser);
  QXFileBrowserMatrix* column = nullptr;
  ASSERT_TRUE(waitFor([&] {
    column = browser->viewport()->findChild<QXFileBrowserMatrix*>();
    return column && column->model()->rowCount(column->rootIndex()) == 11;
  }));
  // f0.txt … f9.txt, then sub.
  auto nameAt = [&](int row) {
    const QModelIndex i = rowOf(column, row);
    const QRect c = column->support().contentRect(i);
    return QPoint(c.right() - 6, c.center().y());
  };
  QWidget* port = column->viewport();
  NameEditor* editor = column->support().editor();
  QTest::mouseClick(port, Qt::LeftButton, {}, nameAt(1));
  EXPECT_EQ(selected(browser), QStringList{"f1.txt"});
  QTest::mouseClick(port, Qt::LeftButton, {}, nameAt(1));
  r.clock.advance(500ms);
  ASSERT_TRUE(editor->isEditing());
  qvtest::SaveScreens(r.view.get(), "filespane-rename-columns");
  // An empty name keeps the editor open.
  editor->clear();
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(editor->isEditing());
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_TRUE(QFileInfo::exists(dir + "/f1.txt"));

  // Right on a file moves down.
  column->setFocus();
  QTest::keyClick(column, Qt::Key_Right);
  EXPECT_EQ(selected(browser), QStringList{"f2.txt"});
  qvtest::SaveScreens(r.view.get(), "filespane-columns-file-selected");

  // The picker: a click on a file gives its name; no click renames.
  QStringList names;
  browser->setCloudPicker(true);
  browser->saveAsName = [&](const QString& n) { names << n; };
  QTest::mouseClick(port, Qt::LeftButton, {}, nameAt(4));
  QTest::mouseClick(port, Qt::LeftButton, {}, nameAt(4));
  r.clock.advance(600ms);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_EQ(names, (QStringList{"f4.txt", "f4.txt"}));
  QTest::mouseClick(port, Qt::LeftButton, {}, nameAt(10));
  EXPECT_EQ(names.size(), 2);  // a folder's name is not taken
}

TEST(PaneViewClicks, ADragCarriesTheSelectionAsFileUrls) {
  Rig r(1, makeTen());
  r.rig.pane->selectNodes({r.rig.child("f3.txt"), r.rig.child("f1.txt")});
  const NodeList chosen = r.rig.pane->selectedObjects();
  ASSERT_EQ(chosen.size(), 2);
  std::unique_ptr<QMimeData> data(PaneViewSupport::makeFileDragData(chosen));
  ASSERT_TRUE(data);
  EXPECT_TRUE(data->hasFormat("text/uri-list"));
  ASSERT_EQ(data->urls().size(), 2);
  EXPECT_EQ(data->urls()[0], QUrl::fromLocalFile(chosen[0]->path()));
  EXPECT_EQ(data->urls()[1], QUrl::fromLocalFile(chosen[1]->path()));
  // The pane takes no drop of files (only archive entries).
  EXPECT_FALSE(QXFileExpandedViewController::acceptsDrop(data.get()));
  // Cloud items have no local file to carry.
  EXPECT_EQ(PaneViewSupport::makeFileDragData({FakeCloudNode::make("a.txt", false)}), nullptr);
}

// A press on a selected item and a move past the drag distance, in each of the views: one drag, the
// selection as file URLs, the first item's image with the hotspot (16, 16).
TEST(PaneViewClicks, EachViewDragsTheSelectionOut) {
  const QString dir = makeTen();
  struct Drag {
    QList<QUrl> urls;
    QStringList formats;
    QPoint hotSpot;
    bool image = false;
  };
  QList<Drag> drags;
  PaneViewSupport::setDragRunnerForTests([&](QDrag* drag) {
    drags << Drag{drag->mimeData()->urls(), drag->mimeData()->formats(), drag->hotSpot(), !drag->pixmap().isNull()};
  });
  struct Case {
    int type;
    const char* view;
  } cases[] = {{0, "iconView"}, {1, "listView"}, {2, "treeView"}, {3, "flowView"}, {3, "flowListView"}, {4, "flatListView"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    drags.clear();
    Rig r(c.type, dir);
    QAbstractItemView* const shown = r.view->findChild<QAbstractItemView*>(c.view);
    ASSERT_TRUE(shown);
    QAbstractItemView* view = shown;
    // The columns' rows are in the first column's own list.
    if (c.type == 2) {
      QXFileBrowserMatrix* column = nullptr;
      ASSERT_TRUE(waitFor([&] {
        column = view->viewport()->findChild<QXFileBrowserMatrix*>();
        return column && column->model()->rowCount(column->rootIndex()) == 10;
      }));
      view = column;
    }
    ASSERT_TRUE(waitFor([&] { return view->model()->rowCount(view->rootIndex()) == 10; }));
    // The flat list holds nodes of its own.
    NodeList chosen;
    if (c.type == 4) {
      for (const NodePtr& n : r.rig.pane->flatModel()->nodes())
        if (n->name() == "f1.txt" || n->name() == "f3.txt") chosen << n;
    } else {
      chosen = {r.rig.child("f1.txt"), r.rig.child("f3.txt")};
    }
    r.rig.pane->selectNodes(chosen);
    QModelIndex f3;
    for (int row = 0; row < 10; ++row)
      if (rowOf(view, row).data().toString() == "f3.txt") f3 = rowOf(view, row);
    ASSERT_TRUE(f3.isValid());
    // The flow drags only from the cover in front.
    if (c.type == 3) view->selectionModel()->setCurrentIndex(f3, QItemSelectionModel::NoUpdate);
    ASSERT_EQ(selected(shown), (QStringList{"f1.txt", "f3.txt"}));
    view->scrollTo(f3);
    QCoreApplication::processEvents();
    // On the item's icon or name, where a press may become a drag.
    QPoint at = view->visualRect(f3).center();
    if (c.type == 0) at = FileIconDelegate::iconRect(view->visualRect(f3)).center();
    else if (auto* outline = qobject_cast<QXExpandedOutlineView*>(view)) at = outline->support().contentRect(f3).center();
    else if (auto* column = qobject_cast<QXFileBrowserMatrix*>(view)) at = column->support().contentRect(f3).center();
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, at);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(port, at + QPoint(0, step * QApplication::startDragDistance()));
    QTest::mouseRelease(port, Qt::LeftButton, {}, at + QPoint(0, 4 * QApplication::startDragDistance()));
    EXPECT_EQ(drags.size(), 1);
    if (drags.size() != 1) continue;
    QList<QUrl> urls = drags.first().urls;
    std::sort(urls.begin(), urls.end(), [](const QUrl& a, const QUrl& b) { return a.path() < b.path(); });
    EXPECT_EQ(urls, (QList<QUrl>{QUrl::fromLocalFile(dir + "/f1.txt"), QUrl::fromLocalFile(dir + "/f3.txt")}));
    EXPECT_TRUE(drags.first().formats.contains("text/uri-list"));
    EXPECT_FALSE(drags.first().formats.contains("application/x-quova-entries"));
    EXPECT_EQ(drags.first().hotSpot, QPoint(16, 16));
    EXPECT_TRUE(drags.first().image);
    // Nothing is renamed on the way.
    r.clock.advance(1s);
    EXPECT_TRUE(QFileInfo::exists(dir + "/f3.txt"));
  }
  PaneViewSupport::setDragRunnerForTests({});
}

// The views' test surroundings: a window over an archive made at test time, its views' actions
// recorded, the fake clock for the half-second timers, and helpers that press, type and read
// selections of the real widgets offscreen.
#pragma once

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTest>

#include "core/documents/EntryPreviewImages.h"
#include "core/documents/PreviewQueue.h"
#include "core/window/EntryModels.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/WindowFixture.h"
#include "platform/Clock.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingViewActions.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "ui/views/EntryListViews.h"
#include "ui/views/QXBrowser.h"
#include "ui/views/QXIconView.h"
#include "ui/views/QXImageFlowView.h"
#include "ui/window/QXZipArchiveWindow.h"

namespace qvviews {

class ViewsTest : public qvwin::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    quova::Clock::setShared(&clock);
    quova::EntryPreviewImages::clearAll();
    if (recordActions)
      quova::ViewActions::setFactory([this](quova::QXZipArchiveViewController* vc) {
        auto a = std::make_unique<quova::RecordingViewActions>(vc);
        actions = a.get();
        return a;
      });
  }
  void TearDown() override {
    quova::PreviewQueue::cancelPendingFilePreviews();
    window.reset();
    QCoreApplication::processEvents();
    quova::ViewActions::setFactory({});
    quova::Clock::setShared(nullptr);
    quova::EntryPreviewImages::clearAll();
    WindowTest::TearDown();
  }
  void open(const QString& file, const QString& type = "zip") {
    Load(doc, file, type);
    window = std::make_unique<quova::QXZipArchiveWindow>(&doc, c);
    window->resize(1200, 720);
    window->show();
    QCoreApplication::processEvents();
    vc()->updateView();
    window->layoutAreas();
    QCoreApplication::processEvents();
  }
  quova::QXZipArchiveViewController* vc() { return window->archiveViewController(); }
  void show(int type) {
    vc()->switchViewType(type);
    QCoreApplication::processEvents();
  }
  quova::EntryListView* list(int type) { return static_cast<quova::EntryListView*>(window->contentView(type)); }
  quova::QXIconView* icons() { return static_cast<quova::QXIconView*>(window->contentView(0)); }
  quova::QXBrowser* browser() { return static_cast<quova::QXBrowser*>(window->contentView(2)); }
  quova::QXImageFlowView* flow() { return static_cast<quova::QXImageFlowView*>(window->flowView()); }

  // The row of the view's model whose entry has this name (top level unless a parent is given).
  QModelIndex row(QAbstractItemView* view, const QString& name, const QModelIndex& parent = {}) {
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
      const QModelIndex i = m->index(r, 0, parent);
      if (quova::entryOfIndex(i) && quova::entryOfIndex(i)->filename() == name) return i;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    return {};
  }
  QStringList selectedNames(QAbstractItemView* view) {
    QStringList out;
    QModelIndexList rows = view->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex& i : rows) out << (quova::entryOfIndex(i) ? quova::entryOfIndex(i)->filename() : QString("(row %1 of %2)").arg(i.row()).arg(i.parent().data().toString()));
    out.sort();
    return out;
  }
  void select(QAbstractItemView* view, const QList<QModelIndex>& rows) {
    view->selectionModel()->clearSelection();
    for (const QModelIndex& i : rows)
      view->selectionModel()->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Presses on a point of the view's viewport.
  void click(QAbstractItemView* view, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, at);
  }
  void doubleClick(QAbstractItemView* view, QPoint at) {
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // A list row's name and icon.
  QPoint nameOf(QAbstractItemView* view, const QModelIndex& i) {
    const QRect r = view->visualRect(i);
    return QPoint(r.x() + 32, r.center().y());
  }
  QPoint iconOf(QAbstractItemView* view, const QModelIndex& i) {
    const QRect r = view->visualRect(i);
    return QPoint(r.x() + 14, r.center().y());
  }
  void advance(int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    QCoreApplication::processEvents();
  }
  // The browser's column whose root is this folder, once it is there (null after three seconds).
  quova::QXBrowserMatrix* column(const QModelIndex& root) {
    quova::QXBrowserMatrix* found = nullptr;
    qvwin::WaitFor([&] {
      for (quova::QXBrowserMatrix* m : browser()->matrices())
        if (m->rootIndex() == root) found = m;
      return found != nullptr;
    }, 3000);
    return found;
  }
  // A press on a row of a browser column, and the events it posted.
  virtual void press(quova::QXBrowserMatrix* m, const QModelIndex& i) {
    const QRect r = m->visualRect(i);
    click(m, QPoint(r.x() + 48, r.center().y()));
    QCoreApplication::processEvents();
  }
  // The source tree's archive in the column browser with the folder "docs" of its first column
  // pressed: the first column, the folder's row and the folder's column (null when a column did not
  // come).
  struct DocsPressed {
    quova::QXBrowserMatrix* first = nullptr;
    QModelIndex docs;
    quova::QXBrowserMatrix* second = nullptr;
  };
  DocsPressed openWithDocsPressed() {
    open(makeZip());
    show(2);
    DocsPressed p;
    p.first = column(QModelIndex());
    if (!p.first) {
      ADD_FAILURE() << "no first column";
      return p;
    }
    p.docs = row(browser(), "docs");
    press(p.first, p.docs);
    p.second = column(p.docs);
    return p;
  }
  quova::NameEditor* editorOf(QAbstractItemView* view) { return view->viewport()->findChild<quova::NameEditor*>(); }
  // Types into the open editor and ends with the key.
  void type(quova::NameEditor* editor, const QString& text, Qt::Key end = Qt::Key_Return) {
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, end);
    QCoreApplication::processEvents();
  }

  bool recordActions = true;
  quova::FakeClock clock;
  std::shared_ptr<quova::RecordingWindowHost> c = std::make_shared<quova::RecordingWindowHost>();
  quova::QXZipArchive doc;
  std::unique_ptr<quova::QXZipArchiveWindow> window;
  quova::RecordingViewActions* actions = nullptr;
};

}  // namespace qvviews

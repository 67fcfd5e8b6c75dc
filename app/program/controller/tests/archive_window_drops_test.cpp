// Drags through the desktop's own drag loop onto the program's archive window, the pointer moved and
// released by xdotool on an X server: files dragged out of the files pane are added when they are
// dropped on any view of the archive pane (icons, list, columns, cover flow, flat list) and on the zip
// bar, and an entry dragged out of the archive pane unzips into the files pane's folder. Only a real
// drag asks each target to accept the drag as it enters and moves; the program runs under
// under-window-manager.sh, and elsewhere (the offscreen platform, which has no drag loop) it skips.
#include <QAbstractItemView>
#include <QProcess>
#include <QStandardPaths>

#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "program/controller/tests/AssembledApplicationFixture.h"
#include "ui/filespane/FilesPaneView.h"
#include "ui/window/QXDragAndDropImageView.h"
#include "ui/window/ZipBarView.h"

using namespace quova;

namespace {

class ArchiveWindowDrops : public qvtest::AssembledApplication {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "a real drag needs an X server";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
    AssembledApplication::SetUp();
  }
  void TearDown() override {
    if (app) AssembledApplication::TearDown();
  }
  // Presses at `from`, moves past the drag distance, goes to `to` and releases there, the steps apart
  // so that the program's loop sees each; runs while the test's loop waits.
  void dragWithThePointer(QPoint from, QPoint to) {
    auto* x = new QProcess(&app->delegate());
    const auto at = [](QPoint p) { return QStringList{"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())}; };
    QStringList steps;
    steps << at(from) << "sleep" << "0.3" << "mousedown" << "1" << "sleep" << "0.3";
    for (int i = 1; i <= 4; ++i) steps << at(from + QPoint(6 * i, 6 * i)) << "sleep" << "0.1";
    steps << at(to - QPoint(10, 10)) << "sleep" << "0.3" << at(to) << "sleep" << "0.3" << at(to + QPoint(2, 2))
          << "sleep" << "0.4" << "mouseup" << "1";
    x->start("xdotool", steps);
    ASSERT_TRUE(x->waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return x->state() == QProcess::NotRunning; }, 20000));
  }
  static QPoint centre(QWidget* w) { return w->mapToGlobal(w->rect().center()); }
  static QStringList members(const QString& zip) {
    QProcess p;
    p.start("unzip", {"-Z1", zip});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  QXZipArchiveWindow* openShown(const QString& zip) {
    app->launch({zip}, {}, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
    QXZipArchiveWindow* w = windowOf(zip);
    if (!w) return nullptr;
    w->resize(1300, 800);
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
  }
  // The files pane beside the archive pane on the folder, its icons shown.
  QXFileExpandedViewController* showFolder(QXZipArchiveWindow* w, const QString& folder, const QStringList& names) {
    QXFileExpandedViewController* pane = w->fileExpandedViewController();
    if (w->windowController()->windowMode() != 1) w->windowController()->toggleExpandedMode();
    pane->setViewType(0);
    pane->loadFileWithUrl(QUrl::fromLocalFile(folder));
    EXPECT_TRUE(QTest::qWaitFor([&] {
      QStringList shown;
      for (const NodePtr& n : pane->arrayModel()->topNodes()) shown << n->name();
      for (const QString& name : names)
        if (!shown.contains(name)) return false;
      return !pane->arrayModel()->isLoading();
    }, 10000));
    QTest::qWait(300);
    return pane;
  }
  // Where the files pane's icon view shows the item.
  static QPoint itemInPane(QXZipArchiveWindow* w, const QString& name) {
    QXFileExpandedViewController* pane = w->fileExpandedViewController();
    QAbstractItemView* icons = w->filesPaneView()->view(0);
    for (const NodePtr& n : pane->arrayModel()->topNodes())
      if (n->name() == name) return icons->viewport()->mapToGlobal(icons->visualRect(pane->arrayModel()->indexOfNode(n.get())).center());
    ADD_FAILURE() << "no item " << name.toStdString();
    return {};
  }
};

}  // namespace

TEST_F(ArchiveWindowDrops, FilesFromTheFilesPaneDroppedOnEveryViewAndTheZipBarAreAdded) {
  const QString zip = makeZip("target.zip", {"seed.txt"});
  const QString folder = qvtest::TestRoot() + "/sources";
  QDir().mkpath(folder);
  const QStringList names{"icons.txt", "list.txt", "columns.txt", "flow.txt", "flat.txt", "zipbar.txt"};
  for (const QString& name : names) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  prompter.setFailureHandler([](const QString&) {});  // the add-complete summary may come up
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", false);
  QXZipArchiveWindow* w = openShown(zip);
  ASSERT_NE(w, nullptr);
  showFolder(w, folder, names);
  QXZipArchiveViewController* vc = w->archiveViewController();
  struct Target {
    const char* name;
    int viewType;
    std::function<QWidget*()> widget;
  } targets[] = {
      {"icons.txt", 0, [&] { return w->contentView(0)->viewport(); }},
      {"list.txt", 1, [&] { return w->contentView(1)->viewport(); }},
      {"columns.txt", 2, [&] { return w->contentView(2)->viewport(); }},
      {"flow.txt", 3, [&] { return w->flowView(); }},
      {"flat.txt", 4, [&] { return w->contentView(4)->viewport(); }},
      {"zipbar.txt", 0, [&] { return static_cast<QWidget*>(w->zipBarView()->statusBackground()); }},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.name);
    vc->switchViewType(t.viewType);
    if (QString(t.name) == "zipbar.txt" && !w->zipBarView()->isVisible()) w->windowController()->toggleZipBarShown();
    w->layoutAreas();
    QTest::qWait(300);
    QWidget* target = t.widget();
    ASSERT_TRUE(target && target->isVisible());
    // The column view's middle may fall on its first column's edge: the drop goes into that column.
    const QPoint to = t.viewType == 2 ? target->mapToGlobal(QPoint(target->width() / 8, target->height() / 2)) : centre(target);
    dragWithThePointer(itemInPane(w, t.name), to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return members(zip).contains(t.name) && !app->controller().isBusy(); }, 20000))
        << members(zip).join(",").toStdString();
  }
}

TEST_F(ArchiveWindowDrops, AnEntryDraggedOntoTheFilesPaneUnzipsIntoItsFolder) {
  const QString zip = makeZip("source.zip", {"out.txt"});
  const QString folder = qvtest::TestRoot() + "/into";
  QDir().mkpath(folder);
  {
    QFile f(folder + "/here.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QXZipArchiveWindow* w = openShown(zip);
  ASSERT_NE(w, nullptr);
  showFolder(w, folder, {"here.txt"});
  QXZipArchiveViewController* vc = w->archiveViewController();
  vc->switchViewType(1);
  w->layoutAreas();
  QTest::qWait(300);
  auto* list = w->contentView(1);
  const QModelIndex first = list->model()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  // On the name's text, where a press begins a drag.
  const QPoint from = list->viewport()->mapToGlobal(list->visualRect(first).topLeft() + QPoint(30, 8));
  QAbstractItemView* paneIcons = w->filesPaneView()->view(0);
  dragWithThePointer(from, paneIcons->viewport()->mapToGlobal(QPoint(paneIcons->viewport()->width() - 30,
                                                                        paneIcons->viewport()->height() - 30)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/out.txt") && !app->controller().isBusy(); }, 20000));
  QFile out(folder + "/out.txt");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "data of out.txt");
}

// Times the files pane offscreen, as the window shows it: a folder of many files in the icons, list and
// columns views until the view is painted with every row in its model, then a scroll to the last row; the
// flat list of a tree until it holds every file; and a folder of pictures in the icons view, page by page,
// until every thumbnail is made; a paste of every file of a folder into another from the clipboard; and a
// move to the Trash of every file of a folder. Each step prints its milliseconds and the main thread's
// worst gap (a 10 ms timer's), so that run-bench.sh can set them beside the peers' listings and copies.
//   qv_filespane_bench --folder DIR COUNT | --flat DIR COUNT | --thumbnails DIR COUNT
//                      | --paste SOURCE_DIR COUNT TARGET_DIR | --trash DIR COUNT
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <cstring>

#include "../window/MainLoopProbe.h"
#include "core/filespane/ChildrenLoading.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/filespane/QXFileNode.h"
#include "core/filespane/Thumbnails.h"
#include "platform/UserDefaults.h"
#include "ui/filespane/FilesPaneView.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

struct Shown {
  double ms = 0;
  qint64 stall = 0;
  int rows = 0;
};

// A pane of the given view type in a window-sized widget.
struct Pane {
  std::unique_ptr<QXFileExpandedViewController> controller;
  std::unique_ptr<FilesPaneView> view;
  explicit Pane(int type) {
    UserDefaults::standard().setInteger("LastFilePaneViewType", type);
    controller = std::make_unique<QXFileExpandedViewController>(FilesPaneHost{});
    view = std::make_unique<FilesPaneView>(controller.get());
    view->resize(1200, 800);
    view->show();
    QCoreApplication::processEvents();
  }
  bool listed() const {
    return ChildrenLoading::pending() == 0 && !controller->arrayModel()->isLoading() &&
           !controller->treeModel()->isLoading();
  }
};

// Row counts only: the wait asks after every event, and copying 100,000 nodes (or walking them for a
// listing still under way) each time was the bench's own main-thread work, counted in its stalls.
int rowsOf(Pane& p, int type) {
  if (type == 4) return p.controller->flatModel()->rowCount();
  if (type == 0 || type == 3) return p.controller->arrayModel()->rowCount();
  return p.controller->treeModel()->rowCount();
}

// Loads `dir` in a pane of `type` and waits until `count` rows are there and painted.
Shown show(Pane& p, int type, const QString& dir, int count) {
  StallProbe probe;
  QElapsedTimer t;
  probe.start();
  t.start();
  p.controller->loadFileWithUrl(QUrl::fromLocalFile(dir));
  // A count the pane never reaches (files it leaves out) ends the wait after two minutes.
  waitUntil([&] {
    return (ChildrenLoading::pending() == 0 && rowsOf(p, type) >= count && p.listed()) || t.elapsed() > 120000;
  });
  p.view->view(type)->viewport()->repaint();
  Shown s{t.nsecsElapsed() / 1e6, 0, rowsOf(p, type)};
  s.stall = probe.stop();
  if (s.rows < count) std::printf("%d of %d rows after two minutes\n", s.rows, count);
  return s;
}

Shown scrollToEnd(Pane& p, int type) {
  StallProbe probe;
  QElapsedTimer t;
  probe.start();
  t.start();
  QAbstractItemView* v = p.view->view(type);
  v->scrollToBottom();
  v->viewport()->repaint();
  QCoreApplication::processEvents();
  Shown s{t.nsecsElapsed() / 1e6, 0};
  s.stall = probe.stop();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: qv_filespane_bench --folder|--flat|--thumbnails DIR COUNT\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString dir = QString::fromLocal8Bit(argv[2]);
  const int count = std::atoi(argv[3]);
  static const char* const names[] = {"icons", "list", "columns", "flow", "flat"};

  if (std::strcmp(argv[1], "--folder") == 0) {
    for (int type : {0, 1, 2}) {
      Pane p(type);
      const Shown s = show(p, type, dir, count);
      const Shown e = scrollToEnd(p, type);
      std::printf("%s shown: %.1f ms, worst stall %lld ms; scroll to the end: %.1f ms, worst stall %lld ms\n",
                  names[type], s.ms, (long long)s.stall, e.ms, (long long)e.stall);
    }
  } else if (std::strcmp(argv[1], "--flat") == 0) {
    Pane p(4);
    const Shown s = show(p, 4, dir, count);
    const Shown e = scrollToEnd(p, 4);
    std::printf("flat shown: %.1f ms, worst stall %lld ms; scroll to the end: %.1f ms, worst stall %lld ms\n", s.ms,
                (long long)s.stall, e.ms, (long long)e.stall);
  } else if (std::strcmp(argv[1], "--thumbnails") == 0) {
    Pane p(0);
    Shown s = show(p, 0, dir, count);
    // Page through the icons, each page's thumbnails made before the next.
    StallProbe probe;
    QElapsedTimer t;
    probe.start();
    t.start();
    QAbstractItemView* v = p.view->view(0);
    QScrollBar* bar = v->verticalScrollBar();
    for (;;) {
      v->viewport()->repaint();
      waitUntil([] { return Thumbnails::shared().pending() == 0; });
      if (bar->value() >= bar->maximum()) break;
      bar->setValue(bar->value() + bar->pageStep());
    }
    const double ms = t.nsecsElapsed() / 1e6;
    int made = 0;
    for (const auto& n : p.controller->arrayModel()->topNodes())
      if (auto f = std::dynamic_pointer_cast<QXFileNode>(n); f && f->qlThumbnail()) ++made;
    std::printf("thumbnails shown: %.1f ms, worst stall %lld ms; %d of %d thumbnails made: %.1f ms, worst stall %lld ms\n",
                s.ms, (long long)s.stall, made, s.rows, ms, (long long)probe.stop());
  } else if (std::strcmp(argv[1], "--paste") == 0 && argc >= 5) {
    QList<QUrl> urls;
    for (const QString& name : QDir(dir).entryList(QDir::Files)) urls << QUrl::fromLocalFile(dir + '/' + name);
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data);
    Pane p(0);
    show(p, 0, QString::fromLocal8Bit(argv[4]), 0);
    StallProbe probe;
    QElapsedTimer t;
    probe.start();
    t.start();
    p.controller->pasteItem();
    waitUntil([&] { return !p.controller->itemActionRunning(); });
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("paste of %lld files: %.1f ms, worst stall %lld ms\n", (long long)urls.size(), ms, (long long)probe.stop());
  } else if (std::strcmp(argv[1], "--trash") == 0) {
    Pane p(4);
    show(p, 4, dir, count);
    p.controller->selectNodes(p.controller->flatModel()->nodes());
    StallProbe probe;
    QElapsedTimer t;
    probe.start();
    t.start();
    p.controller->presentPanelToDeleteFilesInExpandedMode();
    waitUntil([&] { return !p.controller->itemActionRunning(); });
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("trash of %d files: %.1f ms, worst stall %lld ms\n", count, ms, (long long)probe.stop());
  } else {
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
  }
  return 0;
}

// Times the archive window on one archive, offscreen: an empty window's start-up; the document's load with
// no window over it; opening the archive in
// the list view until the root's rows are painted (the mark "painted root rows"); sorting the flat view
// by name, size and kind and paging through all its rows, each with its worst frame; and the worst gap
// of a 10 ms timer on the main thread during the load, the switch to the flat view and an extraction
// of every member.
//   qv_window_bench ARCHIVE [--load-only | --flat-only]   (for profiling: stop after the paint mark, or
//   after the switch to the flat view)
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#include "MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

// Paints the view now; the milliseconds it took.
double paint(QWidget* w) {
  QElapsedTimer t;
  t.start();
  w->repaint();
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_window_bench ARCHIVE\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  UserDefaults::standard().setInteger("LastZipPaneViewType", 1);
  const QString file = QString::fromLocal8Bit(argv[1]);
  QElapsedTimer total;

  // An empty window's start-up.
  total.start();
  {
    QXZipArchive empty;
    QXZipArchiveWindow window(&empty);
    window.resize(1200, 800);
    window.show();
    paint(&window);
  }
  std::printf("empty window start-up: %.1f ms\n", total.nsecsElapsed() / 1e6);

  // The document's load alone, with no window over it: the better of two, as the first also warms up.
  double bareBest = 0;
  for (int round = 0; round < 2; ++round) {
    total.restart();
    QXZipArchive bare;
    bare.readFromFile(file, "zip", nullptr);
    auto load = std::make_shared<QXLoadOperation>(&bare);
    bare.performOperation(load);
    waitUntil([&] { return load->isFinished(); });
    const double ms = total.nsecsElapsed() / 1e6;
    bareBest = round == 0 ? ms : std::min(bareBest, ms);
  }
  std::printf("document load without a window: %.1f ms\n", bareBest);

  StallProbe probe;
  total.restart();
  QXZipArchive doc;
  doc.readFromFile(file, "zip", nullptr);
  QXZipArchiveWindow window(&doc);
  window.resize(1200, 800);
  window.show();
  probe.start();
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  auto* list = static_cast<QTreeView*>(window.contentView(1));
  waitUntil([&] { return load->isFinished() && list->model()->rowCount() > 0; });
  QCoreApplication::processEvents();
  paint(list->viewport());
  const double painted = total.nsecsElapsed() / 1e6;
  const qint64 loadStall = probe.stop();
  std::printf("painted root rows: %.1f ms (%d root rows, %lld members)\n", painted, list->model()->rowCount(),
              (long long)doc.rootFolder()->subFilesOfChildren().size());
  if (argc > 2 && QByteArray(argv[2]) == "--load-only") return 0;

  // The switch to the flat view, until its rows are there and sorted, with the main thread's worst gap.
  QXZipArchiveViewController* vc = window.archiveViewController();
  auto* flat = static_cast<QTreeView*>(window.contentView(4));
  const qint64 members = (qint64)doc.rootFolder()->subFilesOfChildren().size();
  probe.start();
  total.restart();
  vc->viewFlat();
  const double switchCall = total.nsecsElapsed() / 1e6;
  waitUntil([&] { return flat->model()->rowCount() == members && !vc->isArrangingFlatList(); });
  paint(flat->viewport());
  const double switched = total.nsecsElapsed() / 1e6;
  // The probe sees a stall at its next tick: the loop runs on a while, as the program's would.
  QElapsedTimer after;
  after.start();
  waitUntil([&] { return after.elapsed() >= 100; });
  const qint64 flatStall = probe.stop();
  std::printf("flat view shown: %.1f ms (the switch's call %.1f ms, %lld rows)\n", switched, switchCall,
              (long long)flat->model()->rowCount());
  if (argc > 2 && QByteArray(argv[2]) == "--flat-only") {
    std::printf("worst main-thread gap: flat view switch %lld ms\n", (long long)flatStall);
    return 0;
  }
  for (qint64 tag : {1, 4, 5}) {
    QElapsedTimer t;
    t.start();
    vc->sortListViewByMenuItemTag(tag);
    const double frame = paint(flat->viewport());
    std::printf("sort flat view by tag %lld: %.1f ms (its frame %.1f ms)\n", (long long)tag, t.nsecsElapsed() / 1e6, frame);
  }
  {
    QElapsedTimer t;
    t.start();
    double worst = 0;
    int pages = 0;
    QScrollBar* bar = flat->verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep())) {
      bar->setValue(v);
      worst = std::max(worst, paint(flat->viewport()));
      ++pages;
    }
    std::printf("paging the flat view: %.1f ms for %d pages, worst frame %.1f ms\n", t.nsecsElapsed() / 1e6, pages, worst);
  }

  // An extraction of every member on the document's queue.
  QTemporaryDir out;
  probe.start();
  std::atomic<bool> extracted{false};
  doc.operationQueue().addBlock([&] {
    doc.extractFiles({}, out.path());
    extracted = true;
  });
  waitUntil([&] { return extracted.load(); });
  const qint64 extractStall = probe.stop();
  std::printf("worst main-thread gap: load %lld ms, flat view switch %lld ms, extraction %lld ms (limit 50 ms: %s)\n",
              (long long)loadStall, (long long)flatStall, (long long)extractStall,
              std::max({loadStall, flatStall, extractStall}) <= 50 ? "met" : "missed");
  return 0;
}

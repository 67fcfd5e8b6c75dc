// Times two window commands on a large Zip archive, offscreen, in its archive window's flat view:
// validating every menu and toolbar item with SELECTED members selected (the pass a menu's opening or a
// state change runs; the median of many passes), and deleting DELETED members spread over the archive
// through the window's delete command (after its confirmation), until the document is idle and the flat
// view shows the rows left, with the main thread's worst gap (a 5 ms timer's). Beside the delete, in
// turns in the same run, qvtool delete of the same members from a copy of the archive; best of RUNS each.
//   qv_commands_bench ARCHIVE QVTOOL [RUNS] [SELECTED] [DELETED]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "../appops/QvtoolRun.h"
#include "MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/UserDefaults.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::timeQvtool;
using quova::bench::waitUntil;

namespace {

struct OpenWindow {
  explicit OpenWindow(const QString& file) {
    doc.readFromFile(file, "zip", nullptr);
    window = std::make_unique<QXZipArchiveWindow>(&doc);
    window->resize(1200, 800);
    window->show();
    auto load = std::make_shared<QXLoadOperation>(&doc);
    doc.performOperation(load);
    waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
    vc = window->archiveViewController();
    members = qint64(doc.rootFolder()->subFilesOfChildren().size());
    vc->viewFlat();
    flat = static_cast<QTreeView*>(window->contentView(4));
    waitUntil([&] { return flat->model()->rowCount() == members && !vc->isArrangingFlatList(); });
  }
  ~OpenWindow() { window->close(); }
  QXZipArchive doc;
  std::unique_ptr<QXZipArchiveWindow> window;
  QXZipArchiveViewController* vc = nullptr;
  QTreeView* flat = nullptr;
  qint64 members = 0;
};

// The calling thread's processor time in milliseconds: steadier than the wall clock on a loaded machine.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The whole process's processor time (every thread's) in milliseconds.
double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_commands_bench ARCHIVE QVTOOL [RUNS] [SELECTED] [DELETED]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString file = QString::fromLocal8Bit(argv[1]), qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  const int selected = argc > 4 ? std::atoi(argv[4]) : 10000, deleted = argc > 5 ? std::atoi(argv[5]) : 1000;
  QTemporaryDir work;

  // Validation: the selection is the flat view's first rows.
  {
    OpenWindow w(file);
    const int rows = int(std::min<qint64>(selected, w.members));
    QItemSelectionModel* s = w.flat->selectionModel();
    const QAbstractItemModel* m = w.flat->model();
    s->select(QItemSelection(m->index(0, 0), m->index(rows - 1, m->columnCount() - 1)),
              QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();
    if (w.vc->selectedObjects().size() != rows) {
      std::fprintf(stderr, "the selection holds %lld members, not %d\n", (long long)w.vc->selectedObjects().size(), rows);
      return 1;
    }
    std::vector<double> passes;
    for (int i = 0; i < 101; ++i) {
      QElapsedTimer t;
      t.start();
      w.window->validateMenus();
      passes.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("validation of every item, %lld members, %d selected: median %.2f ms, worst %.2f ms (target: median <= 5)\n",
                (long long)w.members, rows, median(passes), *std::max_element(passes.begin(), passes.end()));
  }

  // Deleting members spread evenly over the archive.
  double bestOp = 1e300, bestTool = 1e300, bestCpu = 1e300;
  qint64 worstStall = 0, members = 0;
  for (int run = 0; run < runs; ++run) {
    const QString copy = work.filePath(QString("op%1.zip").arg(run)), toolCopy = work.filePath(QString("tool%1.zip").arg(run));
    QFile::copy(file, copy);
    QFile::copy(file, toolCopy);
    QStringList names;
    {
      OpenWindow w(copy);
      members = w.members;
      const EntryList& all = w.doc.rootFolder()->subFilesOfChildren();
      EntryList entries;
      const qint64 step = std::max<qint64>(1, w.members / deleted);
      for (qint64 i = 0; i < w.members && entries.size() < deleted; i += step)
        if (!all[i]->isFolder()) entries << all[i];
      for (const auto& e : entries) names << e->path();
      StallProbe probe(5);
      probe.start();
      QElapsedTimer t;
      t.start();
      const double cpuBefore = threadCpuMs(), processBefore = processCpuMs();
      w.vc->deleteFiles(entries);
      const qint64 left = w.members - entries.size();
      // When the rows left were first shown and when the document was first idle, for the breakdown.
      double shownAt = -1, idleAt = -1;
      waitUntil([&] {
        const double now = t.nsecsElapsed() / 1e6;
        const bool shown = qint64(w.doc.rootFolder()->subFilesOfChildren().size()) == left &&
                           w.flat->model()->rowCount() == left;
        if (shown && shownAt < 0) shownAt = now;
        if (!w.doc.isBusy() && idleAt < 0) idleAt = now;
        return !w.doc.isBusy() && shown;
      });
      const double took = t.nsecsElapsed() / 1e6, cpu = threadCpuMs() - cpuBefore,
                   process = processCpuMs() - processBefore;
      std::printf("  run %d: %.1f ms (rows shown at %.1f ms, document idle at %.1f ms; processor time: main thread %.1f ms, "
                  "all threads %.1f ms)\n",
                  run + 1, took, shownAt, idleAt, cpu, process);
      bestOp = std::min(bestOp, took);
      bestCpu = std::min(bestCpu, cpu);
      worstStall = std::max(worstStall, probe.stop());
    }
    bestTool = std::min(bestTool, timeQvtool(qvtool, QStringList{"delete", toolCopy} + names));
    QFile::remove(copy);
    QFile::remove(toolCopy);
  }
  std::printf("deleting %d of %lld members: %.1f ms, worst main-thread stall %lld ms (target <= 50)\n", deleted,
              (long long)members, bestOp, (long long)worstStall);
  std::printf("main thread's processor time over the delete: best %.1f ms\n", bestCpu);
  std::printf("qvtool delete of the same members: %.1f ms, ratio %.3f (target <= 1.2)\n", bestTool, bestOp / bestTool);
  return 0;
}

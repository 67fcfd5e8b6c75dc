// Times one-click unzip from the action pane of an archive window, offscreen: from the click on the
// pane's Unzip until the extraction has ended and the window has heard of it, into a fresh folder each
// run, in turns with qvtool extract of the same archive; the best of each and their ratio (target: 1.1
// or less), and the worst gap of a 10 ms timer on the main thread during the unzips (limit 50 ms).
//   qv_one_click_bench ARCHIVE QVTOOL [RUNS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

#include "AnsweringPrompter.h"
#include "MainLoopProbe.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "ui/window/OcuSegmentedControl.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using quova::bench::AnsweringPrompter;
using quova::bench::StallProbe;

namespace {

double throughQvtool(const QString& qvtool, const QString& archive, const QString& to) {
  QDir().mkpath(to);
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(qvtool, {"extract", archive, to});
  p.waitForFinished(-1);
  const double ms = t.nsecsElapsed() / 1e6;
  if (p.exitCode() != 0) std::fprintf(stderr, "qvtool failed: %s\n", p.readAllStandardError().constData());
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_one_click_bench ARCHIVE QVTOOL [RUNS]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString archive = QString::fromLocal8Bit(argv[1]);
  const QString qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  AnsweringPrompter prompter;
  Prompter::setShared(&prompter);
  QXZipArchiveWindow::setPlacementSettleTime(0);
  QTemporaryDir dir;

  QXZipArchive doc;
  doc.readFromFile(archive, "zip", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(load);
  QXZipArchiveWindow window(&doc);
  window.resize(1200, 760);
  window.show();
  bench::waitUntil([&] { return load->isFinished() && !doc.isBusy(); });
  window.archiveViewController()->updateView();
  QXActionPaneViewController* pane = window.actionPaneViewController();
  QToolButton* unzip = pane->ocuSegmentControl()->segment(0);

  double bestPane = 1e18, bestTool = 1e18;
  qint64 worstStall = 0;
  for (int i = 0; i < runs; ++i) {
    const QString to = dir.filePath(QString("pane%1").arg(i));
    QDir().mkpath(to);
    pane->destination().kind = OneClickDestination::ChosenFolder;
    pane->destination().userSelectPath = to;
    StallProbe probe;
    probe.start();
    QElapsedTimer t;
    t.start();
    unzip->click();
    bench::waitUntil([&] { return !doc.isBusy(); });
    bestPane = std::min(bestPane, t.nsecsElapsed() / 1e6);
    worstStall = std::max(worstStall, probe.stop());
    bestTool = std::min(bestTool, throughQvtool(qvtool, archive, dir.filePath(QString("tool%1").arg(i))));
    QDir(to).removeRecursively();
    QDir(dir.filePath(QString("tool%1").arg(i))).removeRecursively();
  }
  const double ratio = bestPane / bestTool;
  const bool ok = ratio <= 1.1 && worstStall <= 50;
  std::printf("one-click unzip: %.1f ms\nqvtool extract:  %.1f ms\nratio %.3f (target 1.1)\n", bestPane, bestTool, ratio);
  std::printf("worst main-thread gap: %lld ms (limit 50 ms)\n%s\n", (long long)worstStall, ok ? "met" : "MISSED");
  Prompter::setShared(nullptr);
  return ok ? 0 : 1;
}

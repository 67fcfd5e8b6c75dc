// Extracts an archive through the extract operation on a document and through qvtool extract, in
// turns (best of N each, same run), and prints both times and their ratio: the relay of the engine's
// progress and prompts to the main thread should cost under a tenth. The document is loaded once
// before the timed runs, as a window's document is; each run extracts into a fresh folder. A second
// line times a fresh document's load and extraction together, which is what qvtool's run does.
//   qv_appops_bench ARCHIVE QVTOOL [RUNS]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "QvtoolRun.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperationDelegate.h"

using namespace quova;
using quova::bench::timeQvtool;

namespace {

void spinUntil(const std::function<bool()>& done) {
  QTimer tick;
  tick.start(1);
  QEventLoop loop;
  while (!done()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

// What a window's view controller does with the messages: counts them.
class CountingDelegate : public QXZipOperationDelegate {
 public:
  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t) override { ++started; }
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t) override { ++progress; }
  void archivingOperationFinished(QXZipOperation*) override { ++finished; }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString&) override { return 0; }
  int started = 0, progress = 0, finished = 0;
};

double throughOperation(QXZipArchive& doc, const QString& to, int* progress) {
  auto delegate = std::make_shared<CountingDelegate>();
  QElapsedTimer t;
  t.start();
  auto op = std::make_shared<QXExtractOperation>(&doc);
  op->setDestinationPath(to);
  op->setDelegate(delegate);
  doc.performOperation(op);
  spinUntil([&] { return op->isFinished() && delegate->finished == 1; });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  if (!op->success()) std::fprintf(stderr, "the extract operation failed\n");
  *progress = delegate->progress;
  return ms;
}

double loadAndExtract(const QString& archive, const QString& to) {
  QElapsedTimer t;
  t.start();
  QXZipArchive doc;
  doc.readFromFile(archive, "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  load->setDisplayAlertOnError(false);
  doc.performOperation(load);
  spinUntil([&] { return load->isFinished(); });
  int progress = 0;
  throughOperation(doc, to, &progress);
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_appops_bench ARCHIVE QVTOOL [RUNS]\n");
    return 2;
  }
  const QString archive = QString::fromLocal8Bit(argv[1]);
  const QString qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

  QXZipArchive doc;
  doc.readFromFile(archive, "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  load->setDisplayAlertOnError(false);
  doc.performOperation(load);
  spinUntil([&] { return load->isFinished(); });
  if (!load->success()) {
    std::fprintf(stderr, "the archive did not load\n");
    return 1;
  }

  QTemporaryDir work;
  double bestOp = 1e300, bestTool = 1e300, bestFresh = 1e300;
  int progress = 0;
  for (int i = 0; i < runs; ++i) {
    const QString a = work.filePath(QString("op%1").arg(i)), b = work.filePath(QString("tool%1").arg(i));
    QDir().mkpath(a);
    QDir().mkpath(b);
    bestOp = std::min(bestOp, throughOperation(doc, a, &progress));
    bestTool = std::min(bestTool, timeQvtool(qvtool, {"extract", archive, b}));
    const QString c = work.filePath(QString("fresh%1").arg(i));
    QDir().mkpath(c);
    bestFresh = std::min(bestFresh, loadAndExtract(archive, c));
    QDir(c).removeRecursively();
    QDir(a).removeRecursively();
    QDir(b).removeRecursively();
  }
  std::printf("extract operation: %.1f ms (%d progress messages)\n", bestOp, progress);
  std::printf("qvtool extract:    %.1f ms\n", bestTool);
  std::printf("ratio:             %.3f (target <= 1.1)\n", bestOp / bestTool);
  std::printf("load and extract:  %.1f ms, ratio %.3f\n", bestFresh, bestFresh / bestTool);
  return 0;
}

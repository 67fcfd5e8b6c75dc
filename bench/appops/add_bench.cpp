// Adds a folder to a new Zip archive through the add operation on a document (as a drop on a new
// archive ends, offscreen, with a counting delegate and the main thread's worst gap) and through qvtool
// add, in turns in the same run, best of N each. The document's zip adds are Deflate at level 9, so the
// like-for-like peer is qvtool add with that method and level; qvtool's own default (the best method
// per file type at level 6) is timed too.
//   qv_add_bench FOLDER QVTOOL [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "QvtoolRun.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperationDelegate.h"
#include "platform/UserDefaults.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::timeQvtool;
using quova::bench::waitUntil;

namespace {

class CountingDelegate : public QXZipOperationDelegate {
 public:
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t) override { ++progress; }
  void archivingOperationFinished(QXZipOperation*) override { ++finished; }
  std::optional<int> replacePromptForOperation(QXZipOperation*, const QString&) override { return 0; }
  int progress = 0, finished = 0;
};

double throughOperation(const QString& folder, const QString& zip, qint64* stall, bool* ok, int* progress) {
  auto delegate = std::make_shared<CountingDelegate>();
  StallProbe probe;
  QElapsedTimer t;
  probe.start();
  t.start();
  QXZipArchive doc;
  doc.createWithName(zip, "zip");
  auto op = std::make_shared<QXAddFilesOperation>(&doc, QStringList{folder});
  op->setBasePath(QFileInfo(folder).absolutePath());
  op->setDelegate(delegate);
  op->setDisplayAlertOnError(false);
  doc.performOperation(op);
  waitUntil([&] { return op->isFinished() && delegate->finished == 1; });
  const double ms = double(t.nsecsElapsed()) / 1e6;
  *stall = probe.stop();
  *ok = op->success();
  *progress = delegate->progress;
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_add_bench FOLDER QVTOOL [RUNS]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  QTemporaryDir work;
  double bestOp = 1e300, best9 = 1e300, bestDefault = 1e300;
  qint64 worstStall = 0, opSize = 0, size9 = 0;
  int progress = 0;
  for (int i = 0; i < runs; ++i) {
    const QString a = work.filePath(QString("op%1.zip").arg(i)), b = work.filePath(QString("tool%1.zip").arg(i)),
                  c = work.filePath(QString("default%1.zip").arg(i));
    qint64 stall = 0;
    bool ok = false;
    bestOp = std::min(bestOp, throughOperation(folder, a, &stall, &ok, &progress));
    if (!ok) {
      std::fprintf(stderr, "the add operation failed\n");
      return 1;
    }
    worstStall = std::max(worstStall, stall);
    best9 = std::min(best9, timeQvtool(qvtool, {"add", b, folder, "--method", "deflate", "--level", "9"}));
    bestDefault = std::min(bestDefault, timeQvtool(qvtool, {"add", c, folder}));
    opSize = QFileInfo(a).size();
    size9 = QFileInfo(b).size();
    QFile::remove(a);
    QFile::remove(b);
    QFile::remove(c);
  }
  std::printf("add operation:                %.1f ms, %lld bytes, worst stall %lld ms, %d progress messages\n", bestOp,
              (long long)opSize, (long long)worstStall, progress);
  std::printf("qvtool add (deflate, 9):      %.1f ms, %lld bytes, ratio %.3f (target <= 1.3)\n", best9, (long long)size9,
              bestOp / best9);
  std::printf("qvtool add (its default, 6):  %.1f ms, ratio %.3f\n", bestDefault, bestOp / bestDefault);
  return 0;
}

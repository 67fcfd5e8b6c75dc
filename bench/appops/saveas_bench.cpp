// Saves a Zip archive as Zipx through the save-as operation (save-only, offscreen) and applies a new
// password to every member through the convert-and-protect operation, each beside the peer pair that
// does the same work by hand, qvtool extract of the archive and qvtool add of the tree, in turns in the
// same run, best of N each. Each pair's add writes as the operation does: the save as's Zipx add takes
// the best method for each file at level 9, and convert-and-protect writes its Zip archive again as
// every Zip add is written, Deflate at level 9 with AES-256 (the default encryption). The pair's add at
// qvtool's own default (level 6) is printed too. The main thread's worst gap is printed with the
// ratios, and the peak extra disk (the private temporary folder and the target's folder, walked every
// 10 ms) of one save as run before the timed ones: the walks would slow the runs they watch. An
// operation's extraction, removed on a thread of its own once the new archive is complete, is waited
// for untimed before the next run, as the pairs' trees are removed untimed; the load averages are printed,
// and each side's processor seconds (the operation's process, the pair's two children), which the load
// changes less than the wall clock.
//   qv_saveas_bench ZIP QVTOOL [RUNS]
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <sys/resource.h>

#include "../window/MainLoopProbe.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/QXConvertAndProtectArchiveOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::waitUntil;

namespace {

// The processor seconds (user and system) of this process's threads, or of its children waited for.
double cpuSeconds(int who) {
  rusage u {};
  ::getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A run's wall-clock milliseconds and processor seconds.
struct Cost {
  double ms = 1e300, cpu = 1e300;
  void keepBest(const Cost& run) {
    ms = std::min(ms, run.ms);
    cpu = std::min(cpu, run.cpu);
  }
};

// The system's load averages, printed with the figures: they are indicative on a loaded machine.
QByteArray loadAverage() {
  QFile f("/proc/loadavg");
  if (!f.open(QIODevice::ReadOnly)) return "unknown";
  return f.readAll().split(' ').mid(0, 3).join(' ');
}

qint64 treeBytes(const QString& root) {
  qint64 sum = 0;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    sum += it.fileInfo().size();
  }
  return sum;
}

// The largest growth of the folders' bytes over their start while it runs.
class DiskProbe {
 public:
  explicit DiskProbe(QStringList roots) : roots_(std::move(roots)) {
    for (const QString& r : roots_) base_ += treeBytes(r);
    thread_ = std::thread([this] {
      while (!stop_.load()) {
        qint64 now = 0;
        for (const QString& r : roots_) now += treeBytes(r);
        peak_ = std::max(peak_.load(), now - base_);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  qint64 stop() {
    stop_.store(true);
    thread_.join();
    return peak_.load();
  }

 private:
  QStringList roots_;
  qint64 base_ = 0;
  std::atomic<qint64> peak_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

bool load(QXZipArchive& doc, const QString& zip) {
  doc.readFromFile(zip, "zip", nullptr);
  auto op = std::make_shared<QXLoadOperation>(&doc);
  doc.performOperation(op);
  waitUntil([&] { return op->isFinished() && !doc.isBusy(); });
  return op->success();
}

// qvtool extract of zip, then qvtool add of the tree to a new archive named out with the add's extra
// arguments (the password, when asked for, comes on standard input).
Cost peerPair(const QString& qvtool, const QString& zip, const QString& work, const QString& out,
              const QStringList& addArgs, const QString& passwordFile = QString()) {
  const QString tree = work + "/tree", target = work + '/' + out;
  const double cpu = cpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer t;
  t.start();
  for (const QStringList& args : {QStringList{"extract", zip, tree}, QStringList{"add", target, tree} + addArgs}) {
    QProcess p;
    if (!passwordFile.isEmpty()) p.setStandardInputFile(passwordFile);
    p.start(qvtool, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) std::fprintf(stderr, "qvtool %s failed: %s\n", qPrintable(args[0]), p.readAllStandardError().constData());
  }
  const Cost cost{double(t.nsecsElapsed()) / 1e6, cpuSeconds(RUSAGE_CHILDREN) - cpu};
  QDir(tree).removeRecursively();
  QFile::remove(target);
  return cost;
}

std::shared_ptr<QXSaveAsOperation> saveAs(QXZipArchive& source, const QString& out, bool* done) {
  auto save = std::make_shared<QXSaveAsOperation>(&source);
  save->setArchivePath(out);
  save->setSelectedArchiveTypeExtension("zipx");
  save->setSaveOnly(true);
  save->setDisplayAlertOnError(false);
  save->setOnCompleteBlock([done] { *done = true; });
  source.performOperation(save);
  waitUntil([&] { return save->isFinished() && (*done || !save->success()); });
  return save;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_saveas_bench ZIP QVTOOL [RUNS]\n");
    return 2;
  }
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  const QString zip = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QString qvtool = QString::fromLocal8Bit(argv[2]);
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  QTemporaryDir work;
  const QString temp = TemporaryFolders::directory();
  Cost bestSave, bestProtect, bestPeer, bestPeerDefault, bestPeerDeflate;
  qint64 stall = 0, disk = 0;
  QXZipArchive source;
  if (!load(source, zip)) {
    std::fprintf(stderr, "the archive did not load\n");
    return 1;
  }
  {
    const QString out = work.filePath("disk.zipx");
    DiskProbe diskProbe({temp, work.path()});
    bool done = false;
    const auto save = saveAs(source, out, &done);
    ExtractionTree::waitForLaterRemovals();
    disk = diskProbe.stop() - QFileInfo(out).size();
    if (!save->success()) {
      std::fprintf(stderr, "the save-as operation failed\n");
      return 1;
    }
    QFile::remove(out);
  }
  const QString passwordFile = work.filePath("password");
  {
    QFile f(passwordFile);
    if (!f.open(QIODevice::WriteOnly) || f.write("bench\n") != 6) return 1;
  }
  const QByteArray loadBefore = loadAverage();
  for (int i = 0; i < runs; ++i) {
    const QString out = work.filePath(QString("op%1.zipx").arg(i));
    bool done = false;
    StallProbe probe;
    probe.start();
    const double cpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer t;
    t.start();
    const auto save = saveAs(source, out, &done);
    bestSave.keepBest({double(t.nsecsElapsed()) / 1e6, cpuSeconds(RUSAGE_SELF) - cpu});
    stall = std::max(stall, probe.stop());
    // The extraction goes after the new archive is complete; it must not slow the next runs.
    ExtractionTree::waitForLaterRemovals();
    if (!save->success()) {
      std::fprintf(stderr, "the save-as operation failed\n");
      return 1;
    }
    QFile::remove(out);

    const QString copy = work.filePath(QString("protect%1.zip").arg(i));
    QFile::copy(zip, copy);
    {
      QXZipArchive doc;
      if (!load(doc, copy)) return 1;
      auto protect = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
      protect->setWorkflowFlags(QXConvertAndProtectArchiveOperation::Encrypt);
      protect->setEncryptPassword("bench");
      protect->setDisplayAlertOnError(false);
      StallProbe protectProbe;
      protectProbe.start();
      const double protectCpu = cpuSeconds(RUSAGE_SELF);
      QElapsedTimer p;
      p.start();
      doc.performOperation(protect);
      waitUntil([&] { return protect->isFinished() && !doc.isBusy(); });
      bestProtect.keepBest({double(p.nsecsElapsed()) / 1e6, cpuSeconds(RUSAGE_SELF) - protectCpu});
      stall = std::max(stall, protectProbe.stop());
      ExtractionTree::waitForLaterRemovals();
      if (!protect->success()) {
        std::fprintf(stderr, "the convert-and-protect operation failed\n");
        return 1;
      }
    }
    QFile::remove(copy);
    bestPeer.keepBest(peerPair(qvtool, zip, work.path(), "tool.zipx", {"--level", "9"}));
    bestPeerDefault.keepBest(peerPair(qvtool, zip, work.path(), "tool.zipx", {}));
    bestPeerDeflate.keepBest(peerPair(qvtool, zip, work.path(), "tool.zip",
                                      {"--method", "deflate", "--level", "9", "--encrypt", "aes256", "--password-fd", "0"},
                                      passwordFile));
  }
  std::printf("save as Zipx:                 %.1f ms, ratio %.3f (target <= 1.3); to the pair at level 6 %.3f\n",
              bestSave.ms, bestSave.ms / bestPeer.ms, bestSave.ms / bestPeerDefault.ms);
  std::printf("convert and protect (flag 1): %.1f ms, ratio %.3f (target <= 1.3); to the .zipx pair at level 6 %.3f\n",
              bestProtect.ms, bestProtect.ms / bestPeerDeflate.ms, bestProtect.ms / bestPeerDefault.ms);
  std::printf("qvtool extract + add .zipx, level 9:            %.1f ms\n", bestPeer.ms);
  std::printf("qvtool extract + add .zipx, level 6:            %.1f ms\n", bestPeerDefault.ms);
  std::printf("qvtool extract + add .zip, Deflate 9, AES-256:  %.1f ms\n", bestPeerDeflate.ms);
  // Processor time is what the load changes least: the work each side does.
  std::printf("processor seconds: save as %.1f against its pair %.1f (ratio %.3f); convert and protect %.1f against "
              "its pair %.1f (ratio %.3f)\n",
              bestSave.cpu, bestPeer.cpu, bestSave.cpu / bestPeer.cpu, bestProtect.cpu, bestPeerDeflate.cpu,
              bestProtect.cpu / bestPeerDeflate.cpu);
  std::printf("load average %s at the start, %s at the end\n", loadBefore.constData(), loadAverage().constData());
  std::printf("worst main-thread stall %lld ms (target <= 50); peak extra disk beside the new archive %lld bytes\n",
              (long long)stall, (long long)disk);
  return 0;
}

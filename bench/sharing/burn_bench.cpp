// Burns an archive into a disc image through the disc burner (the burn sheet's work: a hidden file
// beside the image, xorriso's status lines read as they come, the rename at the end) and, in turns in
// the same run, the same xorriso command alone into a file of its own. Best of RUNS each; the main
// thread's worst gap while the burner runs is printed with the ratio.
//   qv_burn_bench FILE [RUNS]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "../window/MainLoopProbe.h"
#include "PeerProcess.h"
#include "platform/DiscBurner.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::runPeer;
using quova::bench::waitUntil;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_burn_bench FILE [RUNS]\n");
    return 2;
  }
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir work(QFileInfo(file).absolutePath() + "/burn-XXXXXX");
  double best = 1e300, bestPeer = 1e300;
  qint64 stall = 0;
  const auto peerRun = [&](const QString& peer) {
    QFile(peer).open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    const bool ok = runPeer(DiscBurner::program(), DiscBurner::burnArguments("stdio:" + peer, file, QFileInfo(file).fileName()));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QFile::remove(peer);
    return ok ? ms : -1.0;
  };
  for (int i = 0; i < runs; ++i) {
    // Odd runs start with xorriso alone, so neither side always follows the other's writes.
    double peerMs = i % 2 ? peerRun(work.filePath("peer.iso")) : 0;
    const QString image = work.filePath("ours.iso"), peer = work.filePath("peer.iso");
    DiscBurner burner;
    bool done = false;
    DiscBurner::State end = DiscBurner::State::Idle;
    QObject::connect(&burner, &DiscBurner::finished, [&](DiscBurner::State s) {
      end = s;
      done = true;
    });
    StallProbe probe;
    QElapsedTimer t;
    t.start();
    probe.start();
    burner.burnToImage(image, file);
    waitUntil([&] { return done; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    best = std::min(best, ms);
    stall = std::max(stall, probe.stop());
    if (end != DiscBurner::State::Done) {
      std::fprintf(stderr, "the burn failed: %s\n", qPrintable(burner.error()));
      return 1;
    }
    QFile::remove(image);

    if (i % 2 == 0) peerMs = peerRun(peer);
    if (peerMs < 0) return 1;
    bestPeer = std::min(bestPeer, peerMs);
    std::fprintf(stderr, "run %d: %.1f ms, xorriso alone %.1f ms\n", i + 1, ms, peerMs);
    QFile::remove(peer);
  }
  std::printf("burn to an image: %.1f ms, xorriso alone %.1f ms, ratio %.2f, worst main-thread gap %lld ms\n", best,
              bestPeer, best / bestPeer, static_cast<long long>(stall));
  return 0;
}

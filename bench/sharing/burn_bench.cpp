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
#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "../window/MainLoopProbe.h"
#include "PeerProcess.h"
#include "platform/DiscBurner.h"

using namespace quova;
using quova::bench::StallProbe;
using quova::bench::runPeer;
using quova::bench::waitUntil;

namespace {

// This process's own CPU time so far, in ms (children not counted).
double ownCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: qv_burn_bench FILE [RUNS]\n");
    return 2;
  }
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir work(QFileInfo(file).absolutePath() + "/burn-XXXXXX");
  std::vector<double> ours, peers;
  double cpu = 0;
  qint64 stall = 0;
  const auto peerRun = [&](const QString& peer) {
    QFile(peer).open(QIODevice::WriteOnly);
    ::sync();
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
    ::sync();
    const double cpu0 = ownCpuMs();
    QElapsedTimer t;
    t.start();
    probe.start();
    burner.burnToImage(image, file);
    waitUntil([&] { return done; });
    const double ms = double(t.nsecsElapsed()) / 1e6;
    const double runCpu = ownCpuMs() - cpu0;
    cpu = std::max(cpu, runCpu);
    ours.push_back(ms);
    stall = std::max(stall, probe.stop());
    if (end != DiscBurner::State::Done) {
      std::fprintf(stderr, "the burn failed: %s\n", qPrintable(burner.error()));
      return 1;
    }
    QFile::remove(image);

    if (i % 2 == 0) peerMs = peerRun(peer);
    if (peerMs < 0) return 1;
    peers.push_back(peerMs);
    std::fprintf(stderr, "run %d: %.1f ms (%.1f ms CPU of its own), xorriso alone %.1f ms\n", i + 1, ms, runCpu, peerMs);
    QFile::remove(peer);
  }
  const double best = *std::min_element(ours.begin(), ours.end()), bestPeer = *std::min_element(peers.begin(), peers.end());
  std::printf(
      "burn to an image: best %.1f ms, xorriso alone %.1f ms, ratio %.2f; median %.1f ms against %.1f ms, ratio %.2f; "
      "the program's own CPU at most %.1f ms a run; worst main-thread gap %lld ms\n",
      best, bestPeer, best / bestPeer, median(ours), median(peers), median(ours) / median(peers), cpu,
      static_cast<long long>(stall));
  return 0;
}

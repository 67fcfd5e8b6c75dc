// Scans one archive for members as a repair would and prints the members found, how many passed their
// data test, and the wall time in seconds. With --headers-only the data test is skipped, which shows the
// cost of the walk itself; --threads N runs the data tests ahead on N - 1 more threads.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvLib/QvError.h"

int main(int argc, char** argv) {
  bool headersOnly = argc == 3 && std::strcmp(argv[1], "--headers-only") == 0;
  int threads = argc == 4 && std::strcmp(argv[1], "--threads") == 0 ? std::atoi(argv[2]) : 1;
  if (argc != 2 && !headersOnly && threads == 1) {
    std::fprintf(stderr, "usage: %s [--headers-only | --threads N] ARCHIVE\n", argv[0]);
    return 2;
  }
  const char* path = argv[argc - 1];
  QvArcLib::QvZipFileScanSource source;
  if (!source.Open(path)) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  try {
    QvArcLib::QvZipScanner scanner(source);
    scanner.SetThreads(threads);
    if (headersOnly)
      scanner.SetDataTester([](const QvArcLib::QvZipScanMember&, QvArcLib::QvZipScanSource&, long long, uint64_t&) {
        return QvArcLib::QvZipDataCheck::kPassed;
      });
    QvArcLib::QvZipScanResult r = scanner.Scan();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t passed = 0;
    for (const auto& m : r.members) passed += m.check == QvArcLib::QvZipDataCheck::kPassed;
    std::printf("members %zu passed %zu candidates %lld seconds %.3f\n", r.members.size(), passed, r.candidates, s);
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "scan failed with code %d\n", e.GetID());
    return 1;
  }
  return 0;
}

// Scans one archive for members as a repair would and prints the members found, how many passed their
// data test, and the wall time in seconds.
#include <chrono>
#include <cstdio>

#include "QvArcLib/Zip/QvZipScanner.h"
#include "QvLib/QvError.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ARCHIVE\n", argv[0]);
    return 2;
  }
  QvArcLib::QvZipFileScanSource source;
  if (!source.Open(argv[1])) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  auto t0 = std::chrono::steady_clock::now();
  try {
    QvArcLib::QvZipScanner scanner(source);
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

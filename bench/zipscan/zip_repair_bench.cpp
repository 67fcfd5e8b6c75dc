// Repairs one damaged archive into a new archive as the fix operation does (scan, data test, raw copy,
// new central directory) and prints the members kept and the wall time in seconds. --threads N sets
// the threads of the scan's data tests (default: the processors, at most 8).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Repair/QvZipRepair.h"

int main(int argc, char** argv) {
  int threads = 0;
  int at = 1;
  if (argc >= 5 && std::strcmp(argv[1], "--threads") == 0) {
    threads = std::atoi(argv[2]);
    at = 3;
  }
  if (argc - at != 2) {
    std::fprintf(stderr, "usage: %s [--threads N] DAMAGED OUTPUT\n", argv[0]);
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  QvArcLib::QvZipFile zip{QvLib::FidString(argv[at + 1])};
  QvArcLib::QvArcFixOptions options(zip.SupportInfo());
  options.SetBrokenArchiveName(QvLib::FidString(argv[at]));
  QvArcLib::QvZipFixer fixer(zip, options);
  if (threads > 0) fixer.SetThreads(threads);
  QvLib::QvErrorInfo err;
  bool ok = fixer.FixFiles(err);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok) {
    std::fprintf(stderr, "repair failed with code %d\n", err.id);
    return 1;
  }
  std::printf("members %lld seconds %.3f\n", zip.GetNumberOfFiles(), s);
  return 0;
}

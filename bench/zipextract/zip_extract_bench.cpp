// Extracts or tests one Zip archive: qv_zip_extract_bench x|t ARCHIVE [FOLDER]. Prints the wall time in
// milliseconds; exits non-zero when the run failed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

// Loads the archive, then runs the extractor with settings taken from the mode letter, the
// optional folder and the item limit in QV_BENCH_ITEMS. One clock, started before the load, covers
// both steps. Exit code 2 means wrong usage, 1 a failed load or run; the time is printed even when
// the run failed.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s x|t ARCHIVE [FOLDER]\n", argv[0]);
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  QvArcLib::QvZipFile zip{QvLib::FidString(argv[2])};
  QvLib::QvErrorInfo err;
  if (!zip.Load(0, -1, nullptr, err)) {
    std::fprintf(stderr, "load failed: %d\n", err.id);
    return 1;
  }
  if (getenv("QV_BENCH_VERBOSE"))
    std::fprintf(stderr, "load %.1f ms\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  QvArcLib::QvExtractSettings s;
  // Only the first letter counts: "t" and "test" both test, anything else extracts.
  s.testing = argv[1][0] == 't';
  s.overwriteAll = true;
  if (argc > 3) s.targetFolder = argv[3];
  if (const char* items = getenv("QV_BENCH_ITEMS")) s.maxItems = std::atoi(items);
  bool ok = QvArcLib::QvZipRunExtractor(zip, s, err);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.1f\n", ms);
  if (!ok) std::fprintf(stderr, "failed: %d/%d\n", err.id, err.level);
  return ok ? 0 : 1;
}

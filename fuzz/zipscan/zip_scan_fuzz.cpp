// Scans arbitrary bytes for Zip members and reports their records. Engine errors are answers; anything
// else (a crash, a sanitizer report, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QvArcLib/Zip/Repair/QvZipInfo.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvLib/QvError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QvArcLib::QvZipMemoryScanSource source(data, size);
  try {
    QvArcLib::QvZipScanner scanner(source);
    QvArcLib::QvZipScanResult r = scanner.Scan();
    for (const auto& m : r.members) {
      if (m.dataStart + static_cast<long long>(m.compressedSize) > static_cast<long long>(size)) __builtin_trap();
    }
  } catch (const QvLib::QvError&) {
  }
  try {
    size_t lines = 0;
    QvArcLib::QvZipReportArchive(source, "fuzz.zip", 0, [&lines](const std::string&) { ++lines; });
  } catch (const QvLib::QvError&) {
  }
  return 0;
}

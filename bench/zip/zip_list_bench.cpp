// Loads a Zip archive and lists every member (name, size, compressed size, method, CRC-32, time) into
// a buffer, the work of "list". Prints the best of N runs in milliseconds (and the first, cold one),
// the member count and the peak resident size of the process in KiB, so that runs on archives of
// different sizes show how memory grows with the members.
//   qv_zip_list_bench ARCHIVE [runs]
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "Wrappers/QvConversion.h"

namespace {
struct Quiet : QvArcLib::QvArcCallback {
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s ARCHIVE [runs]\n", argv[0]);
    return 2;
  }
  int runs = argc > 2 ? atoi(argv[2]) : 5;
  double best = 1e30;
  double first = 0;  // the first run pays for fresh heap pages; later runs reuse the freed ones
  long long members = 0;
  size_t listed = 0;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    Quiet cb;
    QvArcLib::QvZipFile zip{QvLib::FidString(argv[1])};
    zip.SetCallbacks(&cb);
    QvLib::QvErrorInfo err;
    if (!zip.Load(0, -1, nullptr, err)) {
      fprintf(stderr, "load failed: %d\n", err.id);
      return 1;
    }
    std::string out;
    out.reserve(1 << 20);
    char line[128];
    QvArcLib::QvFileDetails d;  // one record, refilled for every member
    for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
      if (!zip.GetFileInArchive(i, d, err)) continue;
      QvLib::QvTimeStamp t = d.TimeStamp();
      out += QvWrappers::StringWithFidString(d.Filename());  // as the object interface gives it
      char* p = line;
      auto num = [&](long long v, int width) {
        char digits[24];
        auto r = std::to_chars(digits, digits + sizeof digits, v);
        for (long n = r.ptr - digits; n < width; ++n) *p++ = '0';
        p = std::copy(digits, r.ptr, p);
      };
      *p++ = '\t', num(d.UncompressedSize(), 0);
      *p++ = '\t', num(d.CompressedSize(), 0);
      *p++ = '\t', num(static_cast<int>(d.CompressionMethod()), 0);
      *p++ = '\t';
      static const char hex[] = "0123456789ABCDEF";
      for (int k = 7; k >= 0; --k) *p++ = hex[(d.Crc32() >> (4 * k)) & 15];
      *p++ = '\t', num(t.GetYear(), 4), *p++ = '-', num(t.GetMonth(), 2), *p++ = '-', num(t.GetDay(), 2);
      *p++ = ' ', num(t.GetHour(), 2), *p++ = ':', num(t.GetMinute(), 2), *p++ = ':', num(t.GetSecond(), 2);
      *p++ = '\n';
      out.append(line, p);
      if (out.size() > (1 << 20)) {
        listed += out.size();
        out.clear();
      }
    }
    listed += out.size();
    members = zip.GetNumberOfFiles();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms < best) best = ms;
    if (r == 0) first = ms;
  }
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  printf("members %lld best_ms %.2f peak_rss_kib %ld listed_bytes %zu first_ms %.2f\n", members, best, ru.ru_maxrss,
         listed / runs, first);
  return 0;
}

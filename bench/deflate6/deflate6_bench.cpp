// Times the Deflate encoder alone over many files, one encoder reused for every file as the add path
// does, beside zlib's deflate at a level in the same run: total bytes in and out, CPU seconds and the
// ratio. Every stream of ours is checked by zlib's inflate (untimed) unless "nocheck" is given.
//   qv_deflate6_bench LISTFILE LEVEL [ZLIBLEVEL] [d64] [nocheck] [concat]
// LISTFILE holds one path a line; "concat" encodes all files as one stream instead.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "DeflateBenchInput.h"

using namespace QvPipeLib;

namespace {

using deflatebench::Mem;
using deflatebench::ReadFile;

// Collects the whole stream in memory and ignores the marker argument. Clearing the vector between
// files keeps its capacity.
struct Out : QvDeflateSink {
  std::vector<uint8_t> bytes;
  void Write(const uint8_t* d, size_t k, unsigned) override { bytes.insert(bytes.end(), d, d + k); }
};

// Processor time of the whole process, all threads added up, without time spent waiting. Only the
// difference of two readings has a meaning.
double Cpu() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// The extra output byte exposes a stream that decodes to too much: for 100 wanted bytes there is
// room for 101, so a longer result gives a wrong count or never reaches Z_STREAM_END. It also
// keeps the output pointer valid for an empty file.
bool RawInflateEquals(const std::vector<uint8_t>& z, const std::vector<uint8_t>& want) {
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return false;
  std::vector<uint8_t> out(want.size() + 1);
  s.next_in = const_cast<Bytef*>(z.data());
  s.avail_in = static_cast<uInt>(z.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  int r = inflate(&s, Z_FINISH);
  size_t got = out.size() - s.avail_out;
  inflateEnd(&s);
  return r == Z_STREAM_END && got == want.size() && std::memcmp(out.data(), want.data(), got) == 0;
}

// Reuses one zlib state, as our encoder is reused, so its setup is not paid for each file.
// deflateBound makes the buffer large enough for a single Z_FINISH call to complete the stream.
size_t ZlibSize(z_stream& s, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  deflateReset(&s);
  out.resize(deflateBound(&s, in.size()) + 16);
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  return out.size() - s.avail_out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: qv_deflate6_bench LISTFILE LEVEL [ZLIBLEVEL] [d64] [nocheck] [concat]\n");
    return 2;
  }
  const int level = atoi(argv[2]);
  int zlevel = 6;
  bool d64 = false, check = true, concat = false;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "d64") d64 = true;
    else if (a == "nocheck") check = false;
    else if (a == "concat") concat = true;
    else zlevel = atoi(argv[i]);
  }
  std::vector<std::string> paths;
  if (!deflatebench::ReadList(argv[1], paths)) return 2;
  std::vector<std::vector<uint8_t>> files;
  // Everything is read before the clock starts. An unreadable file stays in the list as an empty
  // one.
  for (const std::string& p : paths) files.push_back(ReadFile(p));
  if (concat) {
    std::vector<uint8_t> all;
    for (auto& f : files) all.insert(all.end(), f.begin(), f.end());
    files.clear();
    files.push_back(std::move(all));
  }
  uint64_t in = 0, outQ = 0, outZ = 0;
  for (auto& f : files) in += f.size();

  QvDeflateEncoder enc;
  enc.Configure(level, d64 ? kDeflate64 : kDeflate);
  // Left empty with "nocheck", so outs may be indexed only under check.
  std::vector<std::vector<uint8_t>> outs(check ? files.size() : 0);
  Out o;
  double t0 = Cpu();
  for (size_t i = 0; i < files.size(); ++i) {
    Mem src(files[i].data(), files[i].size());
    o.bytes.clear();
    outQ += enc.Encode(src, o, true);
    if (check) outs[i] = o.bytes;
  }
  double tq = Cpu() - t0;

  z_stream s{};
  // Negative window bits select raw Deflate without zlib's header and trailer, so the sizes
  // compare with ours.
  deflateInit2(&s, zlevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> zb;
  t0 = Cpu();
  for (auto& f : files) outZ += ZlibSize(s, f, zb);
  double tz = Cpu() - t0;
  deflateEnd(&s);

  size_t bad = 0;
  // zlib's inflate does not decode Deflate64, so with "d64" nothing is checked and bad stays 0.
  if (check && !d64)
    for (size_t i = 0; i < files.size(); ++i)
      if (!RawInflateEquals(outs[i], files[i])) ++bad;
  printf("%zu files, %llu bytes in\n", files.size(), static_cast<unsigned long long>(in));
  printf("quova -%d%s %12llu bytes  %7.3f s  %7.1f MB/s\n", level, d64 ? " d64" : "",
         static_cast<unsigned long long>(outQ), tq, in / tq / 1e6);
  printf("zlib  -%d    %12llu bytes  %7.3f s  %7.1f MB/s\n", zlevel, static_cast<unsigned long long>(outZ), tz,
         in / tz / 1e6);
  // Below 1 favours our encoder: 950 bytes against zlib's 1000 print 0.9500, and 2 s against 4 s
  // print 0.50.
  printf("size ratio %.4f, time ratio (ours / zlib) %.2f%s\n", double(outQ) / outZ, tq / tz,
         check && !d64 ? (bad ? "  CHECK FAILED" : "  all streams check") : "");
  return bad ? 1 : 0;
}

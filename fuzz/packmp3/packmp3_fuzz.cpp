// Fuzz targets of the MP3 engine, one source for three builds:
//   FRAMES     the tag sizer, first-frame search and frame reader at every sync position, then a whole
//              validate run (parser, checks and section coders into a discarding sink);
//   UNPACK     the decoder on a hostile packed stream, bounded as the Zip extract bounds it (64 KiB);
//   ROUNDTRIP  every input the encoder accepts must decode to itself.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Parser.h"

namespace {
struct Run {
  bool ok;
  qvmp3::errorinfo e;
  std::vector<uint8_t> out;
};
template <class Fn>
Run Engine(const uint8_t* data, size_t size, long long declared, Fn&& fn) {
  qvmp3::memstream in(data, size, declared);
  qvmp3::memstream out;
  qvmp3::packmp3 engine(&in, &out);
  Run r;
  r.ok = fn(engine);
  r.e = engine.last_error();
  r.out = out.data();
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
#if defined(QV_FUZZ_FRAMES)
  int n = static_cast<int>(size);
  if (n > 0) {
    qvmp3::mp3::get_id3_size(data, n);
    qvmp3::mp3::seek_firstframe(data, n);
    for (int i = 0; i + 1 < n; i++) {
      if (data[i] != 0xFF) continue;
      try {
        delete qvmp3::mp3::read_frame(data + i, n - i);
      } catch (const qvmp3::errorinfo&) {
      }
    }
  }
  Engine(data, size, static_cast<long long>(size), [](qvmp3::packmp3& e) { return e.validate(); });
#elif defined(QV_FUZZ_UNPACK)
  Engine(data, size, -1, [](qvmp3::packmp3& e) {
    e.set_bound(1 << 16);  // tags and main data stop there: a hostile stream costs time linear in it
    return e.decode();
  });
#elif defined(QV_FUZZ_ROUNDTRIP)
  Run enc = Engine(data, size, static_cast<long long>(size), [](qvmp3::packmp3& e) { return e.encode(); });
  if (enc.ok && enc.e.level == 0) {
    Run dec = Engine(enc.out.data(), enc.out.size(), -1, [size](qvmp3::packmp3& e) {
      e.set_bound(static_cast<long long>(size));
      return e.decode();
    });
    if (!dec.ok || dec.out.size() != size || (size > 0 && std::equal(dec.out.begin(), dec.out.end(), data) == false))
      std::abort();
  }
#endif
  return 0;
}

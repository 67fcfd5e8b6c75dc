// The block-parallel bzip2 decode on arbitrary bytes, beside the sequential decode of the same bytes:
// both must end with the same failure code (or none) after writing the same bytes, and on success
// report the same byte count and number of streams. The first byte picks the retries, a small or the
// usual job output cap and the input piece size; the rest is the input. Output is compared by length
// and a running hash, so that a block expanding to megabytes costs no memory here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2ParallelDecoder.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvDataStream.h"

namespace {

struct Outcome {
  int code = 0;
  uint64_t size = 0;
  uint64_t hash = 1469598103934665603ull;
  uint64_t consumed = 0;
  int streams = 0;
};

Outcome Run(const uint8_t* data, size_t size, const QvPipeLib::QvBzip2ParallelOptions& options, size_t piece) {
  using namespace QvPipeLib;
  QvDataStream inStream, outStream;
  std::thread feeder([&] {
    try {
      QvBufStream w(&inStream);
      for (size_t pos = 0; pos < size; pos += piece) {
        w.WriteBytes(data + pos, static_cast<unsigned long>(size - pos < piece ? size - pos : piece));
        w.Flush();
      }
      w.Finalize();
    } catch (...) {
    }
  });
  Outcome r;
  std::thread drain([&] {
    QvBufStream rd(&outStream);
    unsigned char* p = nullptr;
    unsigned long n = 0;
    while ((n = rd.ReadQueue(p, QvBufStream::kAll, 0)) != 0) {
      for (unsigned long i = 0; i < n; ++i) r.hash = (r.hash ^ p[i]) * 1099511628211ull;
      r.size += n;
      rd.ReadSkip(n);
    }
  });
  QvBzip2ParallelDecoder dec;
  dec.SetOptions(options);
  {
    QvBufStream in(&inStream), out(&outStream);
    try {
      dec.Run(in, out, true);
    } catch (const QvLib::QvError& e) {
      r.code = e.GetID();
    }
    out.FinalizeNoThrow();
    inStream.Done();
    inStream.Shutdown();
  }
  drain.join();
  feeder.join();
  r.consumed = dec.ConsumedBytes();
  r.streams = dec.Streams();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  QvPipeLib::QvBzip2ParallelOptions par;
  par.minParallelBytes = 0;
  par.maxWorkers = 3;
  par.retries = mode & 3;
  if (mode & 4) par.jobOutputCap = 1000;
  const size_t pieces[] = {size_t{1} << 20, 1, 7, 300, 4096, 65536, 100000, 17};
  const size_t piece = pieces[(mode >> 3) & 7];
  QvPipeLib::QvBzip2ParallelOptions seq;
  seq.minParallelBytes = SIZE_MAX;
  const Outcome a = Run(data, size, seq, piece);
  const Outcome b = Run(data, size, par, piece);
  if (a.code != b.code || a.size != b.size || a.hash != b.hash) std::abort();
  if (a.code == 0 && (a.consumed != b.consumed || a.streams != b.streams)) std::abort();
  return 0;
}

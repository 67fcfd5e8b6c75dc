// Times the PPMd encoder or decoder node over a file in a pipe in memory (reading the file before and
// writing the output after the timed part are excluded) and prints MB/s of uncompressed data.
//   qv_ppmd_bench c MEM_MIB ORDER METHOD IN OUT     (OUT: raw method 98 member: header + data)
//   qv_ppmd_bench d IN OUT                          (IN: raw member; OUT: the decoded bytes)
//   qv_ppmd_bench t IN                              (decode into a target that only counts, as 7z t does)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdEncoder.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

namespace {

class CountingOut : public QvTargetNode {
 public:
  CountingOut() : m_pOwn(new QvPipeBuffer(size_t{1048576})) {}
  ~CountingOut() override { delete m_pOwn; }
  void operator()() override {
    for (;;) {
      QvPipeBuffer* data = nullptr;
      if (!GetSourceDataStream()->SwapEmptyBufferForNextDataBuffer(m_pOwn, data)) return;
      m_pOwn = data;
      bytes += data->Size();
    }
  }
  uint64_t bytes = 0;

 private:
  QvPipeBuffer* m_pOwn;
};

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  const bool compress = argc == 7 && std::strcmp(argv[1], "c") == 0;
  const bool decompress = argc == 4 && std::strcmp(argv[1], "d") == 0;
  const bool test = argc == 3 && std::strcmp(argv[1], "t") == 0;
  if (!compress && !decompress && !test) {
    std::fprintf(stderr, "usage: qv_ppmd_bench c MEM ORDER METHOD IN OUT | d IN OUT | t IN\n");
    return 2;
  }
  const char* inPath = compress ? argv[5] : argv[2];
  if (test) {
    std::ifstream f(inPath, std::ios::binary);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), {});
    QvMemoryIn source(in);
    QvPPMdDecoder dec;
    CountingOut target;
    const auto start = std::chrono::steady_clock::now();
    try {
      QvPipe pipe(source);
      pipe.AddNode(dec);
      pipe.SetTargetNode(target);
      GoOn goOn;
      pipe.Execute(goOn);
    } catch (const QvLib::QvError& e) {
      std::fprintf(stderr, "failed: %d\n", e.GetID());
      return 1;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.1f MB/s (%zu -> %llu bytes, %.3f s)\n", static_cast<double>(target.bytes) / s / 1e6, in.size(),
                static_cast<unsigned long long>(target.bytes), s);
    dec.SetSourceDataStream(nullptr);
    return 0;
  }
  const char* outPath = compress ? argv[6] : argv[3];
  std::ifstream f(inPath, std::ios::binary);
  std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), {});
  std::vector<uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  try {
    if (compress) {
      QvPPMdEncoder enc(1);
      enc.Reset(1, static_cast<unsigned>(std::atoi(argv[2])), static_cast<unsigned>(std::atoi(argv[3])),
                static_cast<MR_METHOD>(std::atoi(argv[4])));
      out = QvRunMemoryPipe({&enc}, in);
    } else {
      QvPPMdDecoder dec;
      out = QvRunMemoryPipe({&dec}, in);
    }
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "failed: %d\n", e.GetID());
    return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t plain = compress ? in.size() : out.size();
  std::printf("%.1f MB/s (%zu -> %zu bytes, %.3f s)\n", static_cast<double>(plain) / s / 1e6, in.size(), out.size(), s);
  std::ofstream(outPath, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return 0;
}

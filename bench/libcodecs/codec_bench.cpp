// Runs one library-backed codec node over a file in a real pipe (a file source node, the codec node,
// a file target node), so that the benchmark script can time it beside the command-line tools.
//
//   qv_codec_bench CODEC MODE LEVEL THREADS IN [OUT]
//     CODEC  lzma (Zip method 14, size unknown: end marker), xz, bzip2 or zstd
//     MODE   c (compress) or d (decompress)
//     LEVEL  the codec's level (xz/lzma 0-16, bzip2 1-9, zstd 1-19); THREADS for xz and zstd
//   Output goes to OUT, or nowhere.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzEncoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdDecoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdEncoder.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

using namespace QvPipeLib;

namespace {

class FileSource : public QvSourceNode {
 public:
  explicit FileSource(FILE* f) : f_(f) {}
  void operator()() override {
    QvDataStream* out = GetDataStream();
    for (;;) {
      QvPipeBuffer* b = out->AcquireEmptyBuffer();
      size_t n = std::fread(b->Start(), 1, b->Capacity(), f_);
      if (n == 0) {
        out->WriteClose(&b);
        out->SetNoMoreData();
        return;
      }
      b->SetSize(n);
      out->WriteDataBuffer(b);
    }
  }

 private:
  FILE* f_;
};

class FileTarget : public QvTargetNode {
 public:
  explicit FileTarget(FILE* f) : f_(f), own_(new QvPipeBuffer(size_t{1} << 20)) {}
  ~FileTarget() override { delete own_; }
  void operator()() override {
    QvPipeBuffer* data = nullptr;
    while (GetSourceDataStream()->SwapEmptyBufferForNextDataBuffer(own_, data)) {
      own_ = data;
      if (f_ != nullptr && std::fwrite(data->Start(), 1, data->Size(), f_) != data->Size())
        throw QvLib::QvFatalError(7008);
    }
  }

 private:
  FILE* f_;
  QvPipeBuffer* own_;
};

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s CODEC c|d LEVEL THREADS IN [OUT]\n", argv[0]);
    return 2;
  }
  const std::string codec = argv[1];
  const bool compress = std::strcmp(argv[2], "c") == 0;
  const int level = std::atoi(argv[3]);
  const int threads = std::atoi(argv[4]);
  FILE* in = std::fopen(argv[5], "rb");
  FILE* out = argc > 6 ? std::fopen(argv[6], "wb") : nullptr;
  if (in == nullptr || (argc > 6 && out == nullptr)) {
    std::perror("open");
    return 2;
  }
  std::fseek(in, 0, SEEK_END);
  const long long size = std::ftell(in);
  std::fseek(in, 0, SEEK_SET);

  std::unique_ptr<QvLinkNode> node;
  if (codec == "lzma")
    node = compress ? std::unique_ptr<QvLinkNode>(new QvLzmaEncoder(-1, level, threads))
                    : std::unique_ptr<QvLinkNode>(new QvLzmaDecoder(-1));
  else if (codec == "xz")
    node = compress ? std::unique_ptr<QvLinkNode>(new QvXzEncoder(size, level, {}, kQvXzDigestCrc64, threads))
                    : std::unique_ptr<QvLinkNode>(new QvXzDecoder());
  else if (codec == "bzip2")
    node = compress ? std::unique_ptr<QvLinkNode>(new QvBzip2(level)) : std::unique_ptr<QvLinkNode>(new QvBunzip2());
  else if (codec == "zstd")
    node = compress ? std::unique_ptr<QvLinkNode>(new QvZstdEncoder(size, level, threads))
                    : std::unique_ptr<QvLinkNode>(new QvZstdDecoder());
  if (!node) {
    std::fprintf(stderr, "unknown codec %s\n", codec.c_str());
    return 2;
  }
  FileSource source(in);
  FileTarget target(out);
  QvPipe pipe(source);
  pipe.AddNode(*node);
  pipe.SetTargetNode(target);
  GoOn goOn;
  try {
    pipe.Execute(goOn);
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "failed: %d\n", e.GetID());
    return 1;
  }
  std::fclose(in);
  if (out != nullptr) std::fclose(out);
  return 0;
}

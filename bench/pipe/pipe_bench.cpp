// Times a stored copy through the pipe: QvFileIn -> QvCrcProgress -> QvFileOut, the path of every
// stored member. Prints the best of N runs in MB/s (10^6 bytes), the CRC-32, the bytes the data streams
// allocated at most (peak resident size) and, with --pipes P, the total rate of P copies at once.
//   qv_pipe_bench IN OUT [runs] [--pipes P] [--no-crc] [--buffer-kib K] [--committed N]
// (the last three are for tuning experiments: they change the fixed pipe values for this process).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsgQueue.h"
#include "QvLib/QvProgress.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"

using namespace QvPipeLib;

namespace {

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

bool g_bNoCrc = false;

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// One copy; answers the CRC, or exits on failure.
uint32_t Copy(const std::string& in, const std::string& out) {
  QvLib::QvThreadedMsgQueue q1, q2;
  QvLib::QvFileIO src(Wide(in).c_str());
  QvLib::QvFileIO dst(Wide(out).c_str());
  if (!src.Open(L"rb") || !dst.Open(L"wb")) {
    std::fprintf(stderr, "cannot open %s or %s\n", in.c_str(), out.c_str());
    std::exit(2);
  }
  QvLib::QvThreadedProgress progress(src.GetSize());
  QvFileIn source(src, q1, q2);
  QvCrcProgress crc(progress, q1, q2);
  QvFileOut target(dst, q1, q2);
  QvPipe pipe(q1, q2, source);
  if (!g_bNoCrc) pipe.AddNode(crc);
  pipe.SetTargetNode(target);
  GoOn goOn;
  try {
    pipe.Execute(goOn);
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "pipe failed: %d\n", e.GetID());
    std::exit(1);
  }
  dst.Close();
  return crc.GetCrc();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s IN OUT [runs] [--pipes P]\n", argv[0]);
    return 2;
  }
  std::string in = argv[1], out = argv[2];
  int runs = 3, pipes = 1;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pipes") == 0 && i + 1 < argc) {
      pipes = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--buffer-kib") == 0 && i + 1 < argc) {  // tuning experiments only
      QvPipeRegistry::Instance().m_i32BufferSize = std::atoi(argv[++i]) * 1024;
    } else if (std::strcmp(argv[i], "--committed") == 0 && i + 1 < argc) {
      QvPipeRegistry::Instance().m_i32BuffersCommitted = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--no-crc") == 0) {
      g_bNoCrc = true;
    } else {
      runs = std::atoi(argv[i]);
    }
  }
  QvLib::QvFileIO probe(Wide(in).c_str());
  probe.Open(L"rb");
  double bytes = static_cast<double>(probe.GetSize()) * pipes;
  probe.Close();

  double best = 1e30;
  uint32_t crc = 0;
  for (int r = 0; r < runs; ++r) {
    // A fresh output file each run (truncating a cached one would be timed too), and no dirty pages
    // of the last run left to write back meanwhile.
    std::remove(out.c_str());
    for (int p = 0; p < pipes; ++p) std::remove((out + "." + std::to_string(p)).c_str());
    sync();
    auto t0 = std::chrono::steady_clock::now();
    if (pipes == 1) {
      crc = Copy(in, out);
    } else {
      std::vector<std::thread> threads;
      for (int p = 0; p < pipes; ++p) threads.emplace_back([&, p] { Copy(in, out + "." + std::to_string(p)); });
      for (auto& t : threads) t.join();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (s < best) best = s;
  }
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("pipe copy: %.0f MB/s  (best of %d, %d pipe(s), crc %08x, peak RSS %ld MiB)\n", bytes / best / 1e6, runs,
              pipes, crc, ru.ru_maxrss / 1024);
  return 0;
}

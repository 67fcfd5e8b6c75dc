// The Deflate link node; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvDeflate.h"

#include <algorithm>

#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

namespace QvPipeLib {

namespace {

const wchar_t kUnit[] = L"src/QvPipeLib/LinkNodes/QvDeflate";

// The chunked coder reads and writes on its coder threads, one at a time: each read and write runs
// under the node thread's stop token, so that the streams' waits see an interruption of the node as
// they would there.
class CursorSource : public QvDeflateSource {
 public:
  explicit CursorSource(QvBufStream& in) : in_(in), token_(QvCurrentStopToken()) {}
  size_t Read(uint8_t* b, size_t n) override {
    QvScopedStopToken scope(token_);
    unsigned long k = n > 0x40000000 ? 0x40000000 : static_cast<unsigned long>(n);
    return in_.ReadBytes(b, k, 0);
  }

 private:
  QvBufStream& in_;
  std::stop_token token_;
};

class CursorSink : public QvDeflateSink {
 public:
  explicit CursorSink(QvBufStream& out) : out_(out), token_(QvCurrentStopToken()) {}
  void Write(const uint8_t* d, size_t n, unsigned) override {
    if (!n) return;
    QvScopedStopToken scope(token_);
    out_.WriteBytes(d, static_cast<unsigned long>(n));
  }
  bool Progress(uint64_t, uint64_t) override {
    QvScopedStopToken scope(token_);
    QvInterruptionPoint();
    return true;
  }

 private:
  QvBufStream& out_;
  std::stop_token token_;
};

}  // namespace

QvDeflate::QvDeflate(long long size, int level, DeflateType type, bool single, int coders,
                     QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {
  Reset(size, level, type, single, coders);
}

QvDeflate::QvDeflate(long long size, int level, DeflateType type, bool single, int coders)
    : m_Out(GetDataStream()) {
  Reset(size, level, type, single, coders);
}

QvDeflate::~QvDeflate() = default;

uint16_t QvDeflate::Reset(long long size, int level, DeflateType type, bool single, int coders) {
  (void)single;
  // A caller's bad size, level or type is reported, then clamped so the node still runs.
  if (size < 0) _qvlib_assert(kUnit, 425);
  if (level > 9) _qvlib_assert(kUnit, 426);
  if (static_cast<int>(type) > 1) _qvlib_assert(kUnit, 427);
  const QvPipeRegistry& reg = QvPipeRegistry::Instance();
  int n = reg.m_i32DeflateThreads ? reg.m_i32DeflateThreads : coders;
  n = std::clamp(n, 1, 32);
  QvLinkNode::Reset();
  m_Out.Reset();
  QvDeflateChunkLimits limits;
  // The registry's bounds; 0 selects the coder's own (a minimum of 0x60000, a maximum of 0xC00000), and
  // a maximum below the minimum is the minimum.
  limits.minChunk = reg.m_i32DeflateMinChunk > 0 ? static_cast<uint32_t>(reg.m_i32DeflateMinChunk) : 0;
  limits.maxChunk = reg.m_i32DeflateMaxChunk > 0 ? static_cast<uint32_t>(reg.m_i32DeflateMaxChunk) : 0;
  limits.extraInFlight = reg.m_i32DeflateChunksInFlight > 0 ? reg.m_i32DeflateChunksInFlight : -1;
  const DeflateType t = type == kDeflate64 ? kDeflate64 : kDeflate;
  m_Coder.Reset(std::max<long long>(size, 0), level, t, n, limits);
  m_i64Compressed = 0;
  m_i64Read = 0;
  m_ui16Method = t == kDeflate64 ? 9 : 8;
  m_ui16Flags = (level == 1 || level == 2) ? 6 : (level == 3 || level == 4) ? 4 : level == 9 ? 2 : 0;
  return m_ui16Flags;
}

void QvDeflate::operator()() {
  m_In.SetDataStream(GetSourceDataStream());
  try {
    CursorSource src(m_In);
    CursorSink sink(m_Out);
    try {
      m_Coder.Run(src, sink);
    } catch (...) {
      m_i64Compressed = static_cast<int64_t>(m_Coder.BytesWritten());
      m_i64Read = static_cast<int64_t>(m_Coder.BytesRead());
      throw;
    }
    m_i64Compressed = static_cast<int64_t>(m_Coder.BytesWritten());
    m_i64Read = static_cast<int64_t>(m_Coder.BytesRead());
    m_Out.Finalize();
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib

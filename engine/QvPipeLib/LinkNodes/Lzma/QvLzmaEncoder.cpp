// The Zip LZMA encoder node; see QvLzmaEncoder.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"

namespace QvPipeLib {

// Runs the LZMA encoding core as a link node. Reset checks and stores the size and level;
// operator() hands them to the core, and the shared loop then feeds it from m_In and writes to
// m_Out until the stream is complete.
QvLzmaEncoder::QvLzmaEncoder(long long size, int level, int threads, QvLib::QvThreadedMsgQueue& queue1,
                             QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_Core(size, level < 0 || level > 16 ? 5 : level) {
  // The core was already built with level 5 in place of a bad level, so its own check stays quiet
  // and the bad level is reported once, by this call.
  Reset(size, level, threads);
}

QvLzmaEncoder::QvLzmaEncoder(long long size, int level, int threads)
    : m_Out(GetDataStream()), m_Core(size, level < 0 || level > 16 ? 5 : level) {
  Reset(size, level, threads);
}

QvLzmaEncoder::~QvLzmaEncoder() = default;

void QvLzmaEncoder::Reset(long long size, int level, int /*threads*/) {
  // The cast turns a negative level into a huge number, so one comparison catches both ends of the
  // range.
  if (static_cast<unsigned>(level) > 16u) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder", __LINE__);
    level = 5;
  }
  QvLinkNode::Reset();
  m_Out.Reset();
  m_i64Size = size;
  m_iLevel = level;
}

void QvLzmaEncoder::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder", m_In, m_Out, [this] {
    // The core gets its settings at the start of each run, which lets a node be reused with
    // another size or level after Reset.
    m_Core.Reset(m_i64Size, m_iLevel);
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      QvLzmaCoder::Result r = m_Core.Step(in, n, out, cap, finish);
      return QvCoreStep{r.consumed, r.produced, r.ret == LZMA_STREAM_END};
    });
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

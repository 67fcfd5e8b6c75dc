// The xz encoder node; see QvXzEncoder.h.
#include "QvPipeLib/LinkNodes/Xz/QvXzEncoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

namespace QvPipeLib {

// Feeds a member through the xz encoding core into the node's output stream. Both constructors go
// through Reset, so a new node and a reused one are planned the same way, and operator() then runs
// the core's steps until it reports the end of the stream. The digest is fixed at construction;
// Reset changes only size, level, filter and threads.
QvXzEncoder::QvXzEncoder(int64_t size, int level, const QvXzFltOpt& filter, int digest, int threads,
                         QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_Core(digest) {
  Reset(size, level, filter, threads);
}

QvXzEncoder::QvXzEncoder(int64_t size, int level, const QvXzFltOpt& filter, int digest, int threads)
    : m_Out(GetDataStream()), m_Core(digest) {
  Reset(size, level, filter, threads);
}

QvXzEncoder::~QvXzEncoder() = default;

void QvXzEncoder::Reset(int64_t size, int level, const QvXzFltOpt& filter, int threads) {
  // A registry value other than 0 overrides the caller's thread count; a negative one is raised to
  // 1 by the core.
  const int32_t configured = QvPipeRegistry::Instance().m_i32XzThreads;
  QvLinkNode::Reset();
  m_Out.Reset();
  m_Core.Reset(size, level, filter, configured != 0 ? configured : threads);
}

void QvXzEncoder::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/Xz/QvXzEncoder", m_In, m_Out, [this] {
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      QvLzmaCoder::Result r = m_Core.Step(in, n, out, cap, finish);
      return QvCoreStep{r.consumed, r.produced, r.ret == LZMA_STREAM_END};
    });
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

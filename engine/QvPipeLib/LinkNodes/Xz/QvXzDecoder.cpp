// The xz decoder node; see QvXzDecoder.h.
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"

namespace QvPipeLib {

// Feeds a node's source stream through the xz decoding core into its output stream. Each run
// resets the core and passes the stored settings on before the loop starts, because the core reads
// them at its first step.
QvXzDecoder::QvXzDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

QvXzDecoder::QvXzDecoder() : m_Out(GetDataStream()) {}

QvXzDecoder::~QvXzDecoder() = default;

void QvXzDecoder::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_Core.Reset();
}

void QvXzDecoder::operator()() {
  QvDataStream* source = GetSourceDataStream();
  QvRunLinkNodeBody(source, L"src/QvPipeLib/LinkNodes/Xz/QvXzDecoder", m_In, m_Out, [&] {
    m_Core.Reset();
    m_Core.SetConcatenated(!m_bSingle);
    m_Core.SetMemLimit(m_ui64MemLimit);
    m_Core.SetThreads(m_iThreads);
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      QvLzmaCoder::Result r = m_Core.Step(in, n, out, cap, finish);
      return QvCoreStep{r.consumed, r.produced, r.ret == LZMA_STREAM_END};
    });
    m_Out.Finalize();
    // Sets the source's count to what the core consumed, so in single-stream mode the bytes behind
    // the footer do not count as read.
    source->ExchangeBytesRead(m_Core.StreamBytes());
  });
}

}  // namespace QvPipeLib

// The Zip LZMA decoder node; see QvLzmaDecoder.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"

namespace QvPipeLib {

// Runs the LZMA decoding core as a link node. Constructors and Reset only prepare the output and
// the size; operator() restarts the core and lets the shared loop move bytes from m_In through it
// to m_Out until the stream ends.
QvLzmaDecoder::QvLzmaDecoder(long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_i64Size(size), m_Core(size) {}

QvLzmaDecoder::QvLzmaDecoder(long long size) : m_Out(GetDataStream()), m_i64Size(size), m_Core(size) {}

QvLzmaDecoder::~QvLzmaDecoder() = default;

void QvLzmaDecoder::Reset(long long size) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_i64Size = size;
}

void QvLzmaDecoder::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder", m_In, m_Out, [this] {
    // Reset stores the size without passing it on, so the core must take it here; this also drops
    // any state left by an earlier run.
    m_Core.Reset(m_i64Size);
    QvRunCoreLoop(m_In, m_Out, [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
      QvLzmaCoder::Result r = m_Core.Step(in, n, out, cap, finish);
      return QvCoreStep{r.consumed, r.produced, r.ret == LZMA_STREAM_END};
    });
    // Reached only on success; when the loop throws, QvRunLinkNodeBody closes the output instead.
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

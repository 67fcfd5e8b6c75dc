// The Zstandard decompression node; see QvZstdDecoder.h.
#include "QvPipeLib/LinkNodes/Zstd/QvZstdDecoder.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvCoreNodeLoop.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"

namespace QvPipeLib {

// Decompression runs as a loop that feeds m_Core.Step from m_In and stores the result in m_Out,
// inside the common node body that is given the source stream and both cursors. The output cursor
// is bound to the node's own stream at construction and stays bound across runs.
QvZstdDecoder::QvZstdDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}

QvZstdDecoder::QvZstdDecoder() : m_Out(GetDataStream()) {}

QvZstdDecoder::~QvZstdDecoder() = default;

void QvZstdDecoder::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_Core.Reset();
}

void QvZstdDecoder::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/Zstd/QvZstdDecoder", m_In, m_Out, [this] {
    // Each run starts with a fresh session, so it cannot continue in the middle of a frame left by
    // an earlier one.
    m_Core.Reset();
    QvRunCoreLoop(
        m_In, m_Out,
        [this](const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
          return m_Core.Step(in, n, out, cap, finish);
        },
        true);
    // Reached only when the loop returns without throwing, so a failed decode does not get its
    // normal end of output here.
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

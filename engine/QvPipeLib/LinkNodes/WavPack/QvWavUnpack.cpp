// The WavPack decompression node; see QvWavUnpack.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWavUnpack.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavCursorIo.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPackCore.h"

namespace QvPipeLib {

// Runs the WavPack decoder as a pipe node, wrapping its cursors as reader and writer for Unpack;
// the compressed length comes from a constructor or Reset, and any negative one reaches the
// library as -1.
QvWavUnpack::QvWavUnpack(int64_t compressedLength, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_i64Length(compressedLength) {}

QvWavUnpack::QvWavUnpack(int64_t compressedLength) : m_Out(GetDataStream()), m_i64Length(compressedLength) {}

QvWavUnpack::~QvWavUnpack() = default;

void QvWavUnpack::Reset(int64_t compressedLength) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_i64Length = compressedLength;
}

void QvWavUnpack::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/WavPack/QvWavUnpack", m_In, m_Out, [this] {
    QvWavCursorReader reader(m_In);
    QvWavCursorWriter writer(m_Out);
    QvWavUnpackCore::Unpack(reader, writer, m_i64Length);
    // Reached only when Unpack returns normally; after a throw, m_Out may already hold decoded
    // samples but isn't finalized here.
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

// QvLegacyDecoderNode: see QvLegacyDecoderNode.h.
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyPipeIo.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"

namespace QvPipeLib {

// Runs a derived decoder between two pipe streams. operator() wraps the cursors as byte source and
// sink, then calls the derived Decode; m_Out stays bound to the node's own data stream across
// runs.
QvLegacyDecoderNode::QvLegacyDecoderNode(const wchar_t* where, QvLib::QvThreadedMsgQueue& queue1,
                                         QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Where(where), m_Out(GetDataStream()) {}

QvLegacyDecoderNode::QvLegacyDecoderNode(const wchar_t* where) : m_Where(where), m_Out(GetDataStream()) {}

QvLegacyDecoderNode::~QvLegacyDecoderNode() = default;

void QvLegacyDecoderNode::Reset() {
  QvLinkNode::Reset();
  m_Out.Reset();
}

void QvLegacyDecoderNode::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), m_Where, m_In, m_Out, [this] {
    QvPipeByteSource src(m_In);
    QvPipeByteSink sink(m_Out);
    Decode(src, sink);
    // Reached only when Decode returns; after a throw, closing the output is left to
    // QvRunLinkNodeBody.
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

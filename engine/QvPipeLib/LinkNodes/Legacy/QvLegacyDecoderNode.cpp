// QvLegacyDecoderNode: see QvLegacyDecoderNode.h.
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyPipeIo.h"

namespace QvPipeLib {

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
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(m_Where, __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  try {
    QvPipeByteSource src(m_In);
    QvPipeByteSink sink(m_Out);
    Decode(src, sink);
    m_Out.Finalize();
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib

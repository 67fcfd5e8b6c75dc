// The QvUnshrink node; see QvUnshrink.h.
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrink.h"

namespace QvPipeLib {

QvUnshrink::QvUnshrink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnshrink", queue1, queue2) {
  Reset();
}

QvUnshrink::QvUnshrink() : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnshrink") { Reset(); }

QvUnshrink::~QvUnshrink() = default;

// The codec needs no reset of its own, because Run rebuilds the parent table and nextFree_ before
// it reads a code. Only the base node's state carries over between streams.
void QvUnshrink::Reset() {
  QvLegacyDecoderNode::Reset();
}

void QvUnshrink::Decode(QvByteSource& src, QvByteSink& sink) { m_Core.Run(src, sink); }

}  // namespace QvPipeLib

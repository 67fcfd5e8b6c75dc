// The QvUnLZC node; see QvUnLZC.h.
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZC.h"

namespace QvPipeLib {

QvUnLZC::QvUnLZC(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnLZC", queue1, queue2) {
  Reset();
}

QvUnLZC::QvUnLZC() : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnLZC") { Reset(); }

QvUnLZC::~QvUnLZC() = default;

// No decoder state needs clearing here: m_Core.Run starts each call with fresh single-byte
// entries, 9-bit codes and a new free-code counter, so old table contents go unread.
void QvUnLZC::Reset() {
  QvLegacyDecoderNode::Reset();
}

void QvUnLZC::Decode(QvByteSource& src, QvByteSink& sink) { m_Core.Run(src, sink); }

}  // namespace QvPipeLib

// The QvExplode node; see QvExplode.h.
#include "QvPipeLib/LinkNodes/Legacy/QvExplode.h"

namespace QvPipeLib {

// Holds the implode variant and uncompressed size until the base class's run calls Decode, which
// passes them to the codec core. Both constructors set them through Reset, which also readies the
// node for another member.
QvExplode::QvExplode(ImplodeType type, unsigned long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvExplode", queue1, queue2) {
  Reset(type, size);
}

QvExplode::QvExplode(ImplodeType type, unsigned long long size)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvExplode") {
  Reset(type, size);
}

QvExplode::~QvExplode() = default;

void QvExplode::Reset(ImplodeType type, unsigned long long size) {
  QvLegacyDecoderNode::Reset();
  m_Type = type;
  m_ui64Size = size;
}

void QvExplode::Decode(QvByteSource& src, QvByteSink& sink) { m_Core.Run(m_Type, m_ui64Size, src, sink); }

}  // namespace QvPipeLib

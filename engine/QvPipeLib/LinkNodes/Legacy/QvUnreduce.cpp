// The QvUnreduce node; see QvUnreduce.h.
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduce.h"

namespace QvPipeLib {

QvUnreduce::QvUnreduce(UnreduceType factor, unsigned long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnreduce", queue1, queue2) {
  Reset(factor, size);
}

QvUnreduce::QvUnreduce(UnreduceType factor, unsigned long long size)
    : QvLegacyDecoderNode(L"src/QvPipeLib/LinkNodes/QvUnreduce") {
  Reset(factor, size);
}

QvUnreduce::~QvUnreduce() = default;

// Both values only wait here for Decode. The factor is not checked until then, when Run refuses
// one outside 1 to 4 with 7010. A size of 0 gives no output, though Run still reads the follower
// sets.
void QvUnreduce::Reset(UnreduceType factor, unsigned long long size) {
  QvLegacyDecoderNode::Reset();
  m_Factor = factor;
  m_ui64Size = size;
}

void QvUnreduce::Decode(QvByteSource& src, QvByteSink& sink) { m_Core.Run(m_Factor, m_ui64Size, src, sink); }

}  // namespace QvPipeLib

// The link node that decodes Zip methods 2 to 5 (reduce): QvUnreduceCodec with the factor (method - 1)
// and the member's uncompressed size. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvUnreduceCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

namespace QvPipeLib {

// The reduce factor, 1 to 4 (Zip method - 1).
using UnreduceType = int;

class QvUnreduce : public QvLegacyDecoderNode {
 public:
  QvUnreduce(UnreduceType factor, unsigned long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvUnreduce(UnreduceType factor, unsigned long long size);
  ~QvUnreduce() override;

  void Reset(UnreduceType factor, unsigned long long size);

 private:
  void Decode(QvByteSource& src, QvByteSink& sink) override;

  QvUnreduceCodec m_Core;
  UnreduceType m_Factor = 1;
  unsigned long long m_ui64Size = 0;
};

}  // namespace QvPipeLib

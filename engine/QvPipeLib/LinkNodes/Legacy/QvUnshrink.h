// The link node that decodes Zip method 1 (shrink): QvUnshrinkCodec between the node's input and
// output. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvUnshrinkCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

namespace QvPipeLib {

class QvUnshrink : public QvLegacyDecoderNode {
 public:
  QvUnshrink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvUnshrink();
  ~QvUnshrink() override;

  void Reset();

 private:
  void Decode(QvByteSource& src, QvByteSink& sink) override;

  QvUnshrinkCodec m_Core;
};

}  // namespace QvPipeLib

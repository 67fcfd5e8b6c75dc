// The link node that decodes Unix compress (.Z) data: QvUnLZCCodec between the node's input, which
// starts at the flags byte after the two magic bytes, and its output. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

namespace QvPipeLib {

class QvUnLZC : public QvLegacyDecoderNode {
 public:
  QvUnLZC(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvUnLZC();
  ~QvUnLZC() override;

  void Reset();

 private:
  void Decode(QvByteSource& src, QvByteSink& sink) override;

  QvUnLZCCodec m_Core;
};

}  // namespace QvPipeLib

// The link node that decodes Zip method 6 (implode): QvExplodeCodec with the ImplodeType from the
// member's flags and its uncompressed size. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvExplodeCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvLegacyDecoderNode.h"

namespace QvPipeLib {

class QvExplode : public QvLegacyDecoderNode {
 public:
  QvExplode(ImplodeType type, unsigned long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvExplode(ImplodeType type, unsigned long long size);
  ~QvExplode() override;

  void Reset(ImplodeType type, unsigned long long size);

 private:
  void Decode(QvByteSource& src, QvByteSink& sink) override;

  QvExplodeCodec m_Core;
  ImplodeType m_Type = kImplode4K2Trees;
  unsigned long long m_ui64Size = 0;
};

}  // namespace QvPipeLib

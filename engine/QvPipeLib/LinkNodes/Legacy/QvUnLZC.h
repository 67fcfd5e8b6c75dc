// The link node that decodes Unix compress (.Z) data: QvUnLZCCodec between the node's input, which
// starts at the flags byte after the two magic bytes, and its output. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvUnLZC : public QvLinkNode {
 public:
  QvUnLZC(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvUnLZC();
  ~QvUnLZC() override;

  void Reset();
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvUnLZCCodec m_Core;
};

}  // namespace QvPipeLib

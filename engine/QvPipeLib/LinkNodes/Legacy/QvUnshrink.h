// The link node that decodes Zip method 1 (shrink): QvUnshrinkCodec between the node's input and
// output. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvUnshrinkCodec.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvUnshrink : public QvLinkNode {
 public:
  QvUnshrink(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvUnshrink();
  ~QvUnshrink() override;

  void Reset();
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvUnshrinkCodec m_Core;
};

}  // namespace QvPipeLib

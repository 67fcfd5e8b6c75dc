// The common loop of the link nodes that look at data without changing it (progress, CRC).
//
// The node takes a spare buffer from its output pool, swaps it into its input for the next data buffer,
// lets the derived node look at that buffer (OnBuffer), and queues the very same buffer on its output:
// data is never copied. At the end of the input it closes its output and calls OnEnd. Whatever is thrown
// inside the loop closes the output (handing the spare back) before it leaves, so the consumer is never
// left waiting.
#pragma once

#include "QvPipeLib/Pipe/QvNode.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

class QvPassThroughNode : public QvLinkNode {
 public:
  using QvLinkNode::QvLinkNode;
  void operator()() override;

 protected:
  QvPassThroughNode() = default;
  virtual void OnBuffer(QvPipeBuffer& buffer) = 0;
  virtual void OnEnd() {}
};

}  // namespace QvPipeLib

// A link node that computes the CRC-32 of the bytes passing through it (the buffers pass unchanged).
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"

namespace QvPipeLib {

class QvCrcCalculator : public QvPassThroughNode {
 public:
  QvCrcCalculator(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
      : QvPassThroughNode(queue1, queue2) {}

  // Resets the output stream and the CRC (to that of no data, 0).
  void ResetCrc() {
    QvLinkNode::Reset();
    m_ui32Crc = 0;
  }
  uint32_t GetCrc() const { return m_ui32Crc; }

 protected:
  void OnBuffer(QvPipeBuffer& buffer) override;

 private:
  uint32_t m_ui32Crc = 0;
};

}  // namespace QvPipeLib

// The link node that compresses a member into one bzip2 stream (Zip method 12): QvBzip2EncCore
// between the node's input and output, with the block size 1 to 9. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Core.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvBzip2 : public QvLinkNode {
 public:
  QvBzip2(int blockSize, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvBzip2(int blockSize);
  ~QvBzip2() override;

  void Reset(int blockSize);
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvBzip2EncCore m_Core;
};

}  // namespace QvPipeLib

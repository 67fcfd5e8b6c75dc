// The link node that decompresses Zip method 93 (Zstandard) data: QvZstdDecCore between the node's
// input and output. Frames decode one after another; an incomplete last frame fails with 7006. The
// output is handed on after each input buffer. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Zstd/QvZstdCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvZstdDecoder : public QvLinkNode {
 public:
  QvZstdDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvZstdDecoder();
  ~QvZstdDecoder() override;

  void Reset();
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvZstdDecCore m_Core;
};

}  // namespace QvPipeLib

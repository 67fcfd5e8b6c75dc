// The link node that compresses a member into one Zstandard frame (Zip method 93): QvZstdEncCore
// between the node's input and output. Built with the member's size (pledged to the library), the
// level (1 to 19) and the worker count (the registry's when that is set). The output is handed on
// after each input buffer. Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Zstd/QvZstdCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvZstdEncoder : public QvLinkNode {
 public:
  QvZstdEncoder(int64_t size, int level, int workers, QvLib::QvThreadedMsgQueue& queue1,
                QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvZstdEncoder(int64_t size, int level, int workers);
  ~QvZstdEncoder() override;

  void Reset(int64_t size, int level, int workers);
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvZstdEncCore m_Core;
};

}  // namespace QvPipeLib

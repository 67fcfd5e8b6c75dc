// QvCopyTargetNode: the target node of a copy pipe. It writes every buffer it receives to the new
// archive's span output as member data, counts the bytes, adds them to the operation's progress and
// runs the pipe's UI callback after each buffer. A failed write posts message 433 naming the output
// and ends the pipe with 7008.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvProgress;
}
namespace QvPipeLib {
class QvPipeBuffer;
}

namespace QvArcLib {

class QvSpanOutput;

class QvCopyTargetNode : public QvPipeLib::QvTargetNode {
 public:
  QvCopyTargetNode(QvLib::QvThreadedMsgQueue& q1, QvLib::QvThreadedMsgQueue& q2);
  ~QvCopyTargetNode() override;

  void Reset(QvSpanOutput* output, QvLib::QvProgress* progress);
  int64_t BytesWritten() const { return written_; }
  void operator()() override;

 private:
  QvSpanOutput* output_ = nullptr;
  QvLib::QvProgress* progress_ = nullptr;
  QvPipeLib::QvPipeBuffer* own_ = nullptr;  // the exchange buffer
  int64_t written_ = 0;
};

}  // namespace QvArcLib

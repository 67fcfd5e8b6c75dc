// The source node that reads an open file into the pipe, a buffer at a time.
//
// The archive class opens the QvLib::QvFileIO, passes it in and closes it; the node never opens or
// closes files. Each buffer is filled with one read of up to its capacity (8 MiB) and queued; a read of
// 0 bytes ends the data. A read error fails the run with QvFatalError 7007, never a silently short
// member. BytesRead is the total sent in this run.
#pragma once

#include "QvPipeLib/SourceNodes/QvFileSourceNode.h"

namespace QvPipeLib {

class QvFileIn : public QvFileSourceNode {
 public:
  QvFileIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
      : QvFileSourceNode(file, queue1, queue2) {}

  void operator()() override;
};

}  // namespace QvPipeLib

// The target node that writes the pipe's output into an open file, on the thread that runs the pipe.
//
// The archive class opens and closes the QvLib::QvFileIO. Each data buffer is written whole, then the
// UI callback runs (false: QvFatalError 7002), so after an abort the file holds every buffer received
// so far. A short write fails with QvFatalError 7017 when the disk is full (ENOSPC, EDQUOT) and 7008
// otherwise; at the end the file's stream is flushed, so a full disk is not left for the close to find.
#pragma once

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvPipeLib {

class QvFileOut : public QvTargetNode {
 public:
  QvFileOut(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvFileOut() override;

  void Reset(QvLib::QvFileIO& file);
  void operator()() override;

 private:
  QvLib::QvFileIO* m_pFile;
  QvPipeBuffer* m_pOwn;
};

}  // namespace QvPipeLib

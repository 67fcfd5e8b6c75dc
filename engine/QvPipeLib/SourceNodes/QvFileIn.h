// The source node that reads an open file into the pipe, a buffer at a time.
//
// The archive class opens the QvLib::QvFileIO, passes it in and closes it; the node never opens or
// closes files. Each buffer is filled with one read of up to its capacity (8 MiB) and queued; a read of
// 0 bytes ends the data. A read error fails the run with QvFatalError 7007, never a silently short
// member. BytesRead is the total sent in this run.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvPipeLib {

class QvFileIn : public QvSourceNode {
 public:
  QvFileIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvFileIn() override;

  // Resets the output stream, binds the file and sets the count to 0 (a held buffer stays held).
  void Reset(QvLib::QvFileIO& file);
  int64_t BytesRead() const { return m_i64BytesRead; }

  void operator()() override;

 private:
  QvLib::QvFileIO* m_pFile;
  QvPipeBuffer* m_pHeld = nullptr;
  int64_t m_i64BytesRead = 0;
};

}  // namespace QvPipeLib

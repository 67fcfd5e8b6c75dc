// The base of the source nodes that send what a QvLib::QvFileIO holds (the file's data, a link's
// target): the bound file, the buffer the node holds between sends, and the count of bytes sent.
//
// A node fills Held() and hands its first n bytes on with Send(n), which takes the next empty buffer;
// Close() ends the data. A buffer still held when a run fails stays held for the next run.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvPipeLib {

class QvFileSourceNode : public QvSourceNode {
 public:
  ~QvFileSourceNode() override;

  // Resets the output stream, binds the file and sets the count to 0 (a held buffer stays held).
  void Reset(QvLib::QvFileIO& file);
  int64_t BytesRead() const { return m_i64BytesRead; }

 protected:
  QvFileSourceNode(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);

  QvLib::QvFileIO& File() const { return *m_pFile; }
  // Starts a run's count and takes a buffer to fill from the output when none is held.
  void StartRun();
  QvPipeBuffer& Held() const { return *m_pHeld; }
  void Send(uint32_t n);
  void Close();

 private:
  QvLib::QvFileIO* m_pFile;
  QvPipeBuffer* m_pHeld = nullptr;
  int64_t m_i64BytesRead = 0;
};

}  // namespace QvPipeLib

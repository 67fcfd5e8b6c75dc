// The source node that sends the target text of a symbolic link as the data, so that a link is stored
// as the path it points to (the bytes as the file system keeps them, no terminating zero).
//
// The QvLib::QvFileIO names the link; it need not be open. A link that cannot be read fails the run
// with QvFatalError 7007 rather than storing an empty member.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvFileIO;
}

namespace QvPipeLib {

class QvLinkIn : public QvSourceNode {
 public:
  QvLinkIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  ~QvLinkIn() override;

  void Reset(QvLib::QvFileIO& file);
  int64_t BytesRead() const { return m_i64BytesRead; }

  void operator()() override;

 private:
  QvLib::QvFileIO* m_pFile;
  QvPipeBuffer* m_pHeld = nullptr;
  int64_t m_i64BytesRead = 0;
};

}  // namespace QvPipeLib

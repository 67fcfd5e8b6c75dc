// The JPEG parser's byte stream over a node's pipe cursor: reads take what the upstream has (0 at its
// end), writes go downstream; a pipe cannot rewind.
#pragma once

#include "QvPipeLib/LinkNodes/Jzip/QvBIO.h"
#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

class QvJIO : public QvBIO {
 public:
  QvJIO(QvBufStream* cursor, bool writer) : QvBIO(writer), m_pCursor(cursor) {}
  int Get(void* p, int n) override {
    return static_cast<int>(m_pCursor->ReadBytes(static_cast<unsigned char*>(p), static_cast<unsigned long>(n), 0));
  }
  int Put(const void* p, int n) override {
    m_pCursor->WriteBytes(static_cast<const unsigned char*>(p), static_cast<unsigned long>(n));
    return n;
  }
  int Rew() override { return -1; }

 private:
  QvBufStream* m_pCursor;
};

}  // namespace QvPipeLib

// QvInflate: the pipe's link node that decompresses one Deflate or Deflate64 stream (Zip methods 8 and
// 9, gzip members, stream-optimized disk images). It is a thin adapter: the input cursor hands the
// decoder core each buffer of the source stream in place, the core's 1 MiB window pieces go out through
// the output cursor. After the stream the source stream's byte counter holds exactly the compressed
// length; on a failure the bytes decoded so far still reach the next node, then the end of the data.
#pragma once

#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvThreadedMsgQueue;
}

namespace QvPipeLib {

class QvInflate : public QvLinkNode {
 public:
  QvInflate(DeflateType type, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // For tools and tests without an archive object.
  explicit QvInflate(DeflateType type = kDeflate);
  ~QvInflate() override;

  void Reset(DeflateType type);
  void operator()() override;

  uint64_t BytesIn() const { return m_Core.BytesIn(); }
  uint64_t BytesOut() const { return m_Core.BytesOut(); }

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvInflateCore m_Core;
  DeflateType m_Type;
};

}  // namespace QvPipeLib

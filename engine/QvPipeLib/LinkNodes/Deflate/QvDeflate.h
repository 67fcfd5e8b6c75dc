// QvDeflate: the pipe's link node that compresses its input into one Deflate or Deflate64 stream (Zip
// methods 8 and 9). A thin adapter over QvDeflateChunked: with one coder the node's own thread encodes
// the whole input; with several (up to 32, within the shared coder-thread permits) the input is cut
// into chunks that coder threads compress and the node splices into one stream.
//
// The input is compressed to its end and BytesRead() tells how many bytes that was, on every path (also
// when the run failed); when they differ from the size given to Reset (the file grew or shrank while it
// was added) the run fails after the output is complete (7006 shorter, 7009 longer), so the member is
// never stored with a stream that does not match its header, unless the caller accepts the change
// (SetAcceptSizeChange after Reset) and writes the header from BytesRead().
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvLib {
class QvThreadedMsgQueue;
}

namespace QvPipeLib {

class QvDeflate : public QvLinkNode {
 public:
  QvDeflate(long long size, int level, DeflateType type, bool single, int coders, QvLib::QvThreadedMsgQueue& queue1,
            QvLib::QvThreadedMsgQueue& queue2);
  QvDeflate(long long size, int level, DeflateType type, bool single, int coders);
  ~QvDeflate() override;

  // Answers the Zip general-purpose flag bits of the level (1, 2: 6; 3, 4: 4; 9: 2; others 0).
  uint16_t Reset(long long size, int level, DeflateType type, bool single, int coders);
  void operator()() override;

  uint16_t Method() const { return m_ui16Method; }
  uint16_t InternalFileAttribute() const { return 0xFFFF; }
  uint16_t Flags() const { return m_ui16Flags; }
  int Coders() const { return m_Coder.Coders(); }
  // The chunk each coder takes at a time (for tests and diagnostics).
  uint32_t ChunkSize() const { return m_Coder.ChunkSize(); }
  int64_t CompressedBytes() const { return m_i64Compressed; }
  // The input bytes compressed by the last run.
  int64_t BytesRead() const { return m_i64Read; }
  void SetAcceptSizeChange(bool accept) { m_Coder.SetAcceptSizeChange(accept); }

 private:
  QvBufStream m_In;
  QvBufStream m_Out;
  QvDeflateChunked m_Coder;
  int64_t m_i64Compressed = 0;
  int64_t m_i64Read = 0;
  uint16_t m_ui16Method = 8;
  uint16_t m_ui16Flags = 0;
};

}  // namespace QvPipeLib

// The link node that decompresses a Zip method 14 (LZMA) member: QvLzmaDecCore between the node's
// input and output. Built with the member's uncompressed size, or -1 when the member's flags say its
// data ends with an end marker. With a known size decoding stops after that many bytes and the rest
// of the input is left unread; TotalBytesRead() then tells how much the stream took. Reused through
// Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvLzmaDecoder : public QvLinkNode {
 public:
  QvLzmaDecoder(long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvLzmaDecoder(long long size);
  ~QvLzmaDecoder() override;

  void Reset(long long size);
  // Memory the decoder may use for one member (dictionary and state); above it: 7001.
  void SetMemLimit(uint64_t bytes) { m_Core.SetMemLimit(bytes); }
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  long long m_i64Size;
  QvLzmaDecCore m_Core;
};

}  // namespace QvPipeLib

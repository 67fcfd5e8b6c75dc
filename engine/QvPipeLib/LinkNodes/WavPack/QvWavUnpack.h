// The link node that restores a WAV file from a Zip method 97 member: QvWavUnpackCore over the
// node's cursors. Built with the member's compressed length (without any encryption header). Reused
// through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvWavUnpack : public QvLinkNode {
 public:
  QvWavUnpack(int64_t compressedLength, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvWavUnpack(int64_t compressedLength);
  ~QvWavUnpack() override;

  void Reset(int64_t compressedLength);
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  int64_t m_i64Length;
};

}  // namespace QvPipeLib

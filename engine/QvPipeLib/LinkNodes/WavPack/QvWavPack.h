// The link node that compresses a WAV file for Zip method 97: QvWavPackCore over the node's cursors.
// With validate set it only checks that the file is an accepted WAV file (7016 otherwise) and writes
// nothing. Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvWavPack : public QvLinkNode {
 public:
  QvWavPack(int64_t size, bool validate, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvWavPack(int64_t size, bool validate);
  ~QvWavPack() override;

  void Reset(int64_t size, bool validate);
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  int64_t m_i64Size;
  bool m_bValidate;
};

}  // namespace QvPipeLib

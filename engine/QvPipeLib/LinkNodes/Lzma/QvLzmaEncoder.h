// The link node that compresses a member for Zip method 14 (LZMA): QvLzmaEncCore between the node's
// input and output. Built with the member's size (-1 when unknown: the stream then ends with an end
// marker), its level (0 to 16) and the Zip format's thread count, which liblzma's LZMA1 encoder does
// not use. Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvLzmaEncoder : public QvLinkNode {
 public:
  QvLzmaEncoder(long long size, int level, int threads, QvLib::QvThreadedMsgQueue& queue1,
                QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvLzmaEncoder(long long size, int level, int threads);
  ~QvLzmaEncoder() override;

  void Reset(long long size, int level, int threads);
  void operator()() override;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvLzmaEncCore m_Core;
  long long m_i64Size;
  int m_iLevel;
};

}  // namespace QvPipeLib

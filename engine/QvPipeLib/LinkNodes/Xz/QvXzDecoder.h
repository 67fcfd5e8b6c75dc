// The link node that reads .xz data (Zip method 95 members, .xz files): QvXzDecCore between the
// node's input and output. By default it reads every concatenated stream of its input; in
// single-stream mode it stops after the first stream and sets the input's byte count
// (TotalBytesRead) to exactly that stream's length, leaving what follows unread. Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Xz/QvXzDecCore.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvXzDecoder : public QvLinkNode {
 public:
  QvXzDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvXzDecoder();
  ~QvXzDecoder() override;

  void Reset();
  void SetSingleStream(bool on) { m_bSingle = on; }
  void SetMemLimit(uint64_t bytes) { m_ui64MemLimit = bytes; }
  void SetThreads(int threads) { m_iThreads = threads; }
  void operator()() override;

  // Input bytes the last run decoded (all streams, or the one stream in single-stream mode).
  uint64_t StreamBytes() const { return m_Core.StreamBytes(); }

 private:
  QvBufStream m_In;
  QvBufStream m_Out;
  QvXzDecCore m_Core;
  bool m_bSingle = false;
  uint64_t m_ui64MemLimit = UINT64_MAX;
  int m_iThreads = 1;
};

}  // namespace QvPipeLib

// The link node that writes a member as one .xz stream (Zip method 95): QvXzEncCore between the
// node's input and output. Built with the member's size, its level (0 to 16), its filter option, the
// block check (a QvXzDigest; the Zip format passes none, as the entry carries its own CRC-32) and
// the thread count (the registry's xz thread count when that is set). Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Xz/QvXzEncCore.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvXzEncoder : public QvLinkNode {
 public:
  QvXzEncoder(int64_t size, int level, const QvXzFltOpt& filter, int digest, int threads,
              QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvXzEncoder(int64_t size, int level, const QvXzFltOpt& filter, int digest, int threads);
  ~QvXzEncoder() override;

  void Reset(int64_t size, int level, const QvXzFltOpt& filter, int threads);
  void operator()() override;

  const QvXzEncCore& Core() const { return m_Core; }

 private:
  QvBufStream m_In;
  QvBufStream m_Out;
  QvXzEncCore m_Core;
};

}  // namespace QvPipeLib

// The link node that compresses with PPMd as Zip method 98 stores it: the 2-byte parameter header,
// then the model's coded data with its end marker. The level (1 to 12) picks heap size and order from
// the level table; the restoration method is restart. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdIo.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdNode.h"

namespace QvPipeLib {

class QvPPMdEncoder : public QvPPMdNode, public QvPPMdEncodeIo {
 public:
  QvPPMdEncoder(int level, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  explicit QvPPMdEncoder(int level);
  ~QvPPMdEncoder() override;

  // A level outside 1 to 12 is reported and clamped into that range.
  void Reset(int level);
  // Explicit parameters; values outside their ranges are reported and clamped.
  void Reset(int level, unsigned int memMiB, unsigned int order, MR_METHOD method);
  void operator()() override;

  int GetCharToEncode() override { return m_pReader->Get(); }
  void PutEncodedChar(int c) override { m_pWriter->Put(c); }

  unsigned MemoryMiB() const { return m_uMem; }
  unsigned Order() const { return m_uOrder; }

 private:
  int m_iLevel = 1;
  unsigned m_uMem = 0;
  unsigned m_uOrder = 0;
  MR_METHOD m_Method = MRM_RESTART;
};

}  // namespace QvPipeLib

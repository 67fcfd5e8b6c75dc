// The link node that decompresses bzip2 data (Zip method 12 members, .bz2 files). Large inputs decode
// their blocks on worker threads (QvBzip2ParallelDecoder), small ones through QvBzip2DecCore alone;
// both give the same bytes and failures. Concatenated streams decode one after another; what follows
// the last stream is left unread, and the input's byte count (TotalBytesRead) is set to exactly the
// bytes of the streams decoded. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2ParallelDecoder.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvBunzip2 : public QvLinkNode {
 public:
  QvBunzip2(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvBunzip2();
  ~QvBunzip2() override;

  void Reset();
  // Off: stop after the first stream.
  void SetConcatenated(bool on) { m_bConcatenated = on; }
  void operator()() override;

  int Streams() const { return m_Decoder.Streams(); }
  // Tuning and what the last run did (tests, tools).
  void SetParallelOptions(const QvBzip2ParallelOptions& options) { m_Decoder.SetOptions(options); }
  const QvBzip2ParallelDecoder& Decoder() const { return m_Decoder; }

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvBzip2ParallelDecoder m_Decoder;
  bool m_bConcatenated = true;
};

}  // namespace QvPipeLib

// The link node that decompresses Zip method 98 (PPMd) members: reads the 2-byte parameter header,
// builds the heap it names (at most 256 MiB) and decodes up to the end marker; bytes after the coded
// data are left unread. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdIo.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdNode.h"

namespace QvPipeLib {

class QvPPMdDecoder : public QvPPMdNode, public QvPPMdDecodeIo {
 public:
  QvPPMdDecoder(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvPPMdDecoder();
  ~QvPPMdDecoder() override;

  void Reset();
  void operator()() override;

  // 7006 (QvSevereError) at the end of the input.
  int GetCharToDecode() override {
    const int c = m_pReader->Get();
    if (c < 0) throw QvLib::QvSevereError(kPPMdErrEndOfData);
    return c;
  }
  void PutDecodedChar(int c) override { m_pWriter->Put(c); }
};

}  // namespace QvPipeLib

// The link node that restores an MP3 file from a Zip method 94 member: the MP3 engine's decoder over the
// node's cursors. The optional bound (the member's uncompressed size) caps what a damaged stream can make
// the decoder build: frame counts, tags, stuffing and free bytes stop at it. Reused through Reset.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PackMP3/QvIOS.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvUnpackMP3 : public QvLinkNode {
 public:
  QvUnpackMP3(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, long long bound = 0);
  // Without message queues (tests, tools).
  explicit QvUnpackMP3(long long bound = 0);
  ~QvUnpackMP3() override;

  void Reset(long long bound = 0);
  void operator()() override;
  int XlateError(int code) const;

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvIOS m_OutIOS;
  QvIOS m_InIOS;
  qvmp3::packmp3 m_Engine;
  long long m_i64Bound = 0;
};

}  // namespace QvPipeLib

// The link node that restores an MP3 file from a Zip method 94 member: the MP3 engine's decoder over the
// node's cursors. The optional bound (the member's uncompressed size) caps what a damaged stream can make
// the decoder build: frame counts, tags, stuffing and free bytes stop at it. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Node.h"

namespace QvPipeLib {

class QvUnpackMP3 : public QvMp3Node {
 public:
  QvUnpackMP3(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, long long bound = 0);
  // Without message queues (tests, tools).
  explicit QvUnpackMP3(long long bound = 0);
  ~QvUnpackMP3() override;

  void Reset(long long bound = 0);
  void operator()() override;
};

}  // namespace QvPipeLib

// The link node that packs an MP3 file for Zip method 94: the MP3 engine over the node's cursors. Built
// with the exact byte count of the file that will arrive (the engine checks that the input ends there).
// With validate set it is the trial run before an add commits a file to method 94: it takes every step of
// encoding, writes nothing, and fails with 7015 or 7016 when the file cannot be packed. A file that would
// not come back byte for byte (a warning of the engine) fails the node too. Reused through Reset.
#pragma once

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Node.h"

namespace QvPipeLib {

class QvPackMP3 : public QvMp3Node {
 public:
  QvPackMP3(bool validate, long long size, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvPackMP3(bool validate, long long size);
  ~QvPackMP3() override;

  void Reset(bool validate, long long size);
  void operator()() override;

 private:
  bool m_bValidate = false;
};

}  // namespace QvPipeLib

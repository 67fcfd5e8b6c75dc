// What the two MP3 link nodes share: the engine over the node's input and output cursors, the map from
// its codes to the pipe's, and the node body that runs one engine call and fails the node (with the
// pipe code) on an error or on a warning, since a warned file would not come back as it was.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PackMP3/QvIOS.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Engine.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvMp3Node : public QvLinkNode {
 public:
  ~QvMp3Node() override;
  // The pipe code of an engine code.
  int XlateError(int code) const;

 protected:
  QvMp3Node(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvMp3Node();

  // Node, cursors and engine back to their start; size: the input's declared byte count (0: unknown).
  void ResetEngine(long long size);
  // The node body: call (validate, encode or decode) on the engine; where names the node in failures.
  void RunEngine(const wchar_t* where, bool (qvmp3::packmp3::*call)());

 private:
  QvBufStream m_Out;
  QvBufStream m_In;
  QvIOS m_OutIOS;
  QvIOS m_InIOS;

 protected:
  qvmp3::packmp3 m_Engine;
};

}  // namespace QvPipeLib

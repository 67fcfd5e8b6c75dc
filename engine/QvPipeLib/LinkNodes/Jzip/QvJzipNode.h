// The frame the two JPEG recompression nodes share: the cursors over the upstream and downstream
// data streams, the run that ends the output normally on success and without throwing on failure (and
// then passes the failure on), and the translation of the parser's and LZMA's results into error ids.
// QvJzip and QvJunzip supply Run.
#pragma once

#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvJzipNode : public QvLinkNode {
 public:
  void operator()() final;

  // Parser code and LZMA memory result to error id (see QvJzipCodes.h).
  int XlateJpegError(int code) const;
  int XlateLzmaError(int result) const;

 protected:
  // decoder: whether the node rebuilds JPEG files (an early end of its input is then a cut stream).
  QvJzipNode(bool decoder, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  explicit QvJzipNode(bool decoder);

  // The pipe node's and the output cursor's reset, for the nodes' Reset.
  void ResetNode();
  virtual void Run() = 0;

  QvBufStream m_Out;
  QvBufStream m_In;

 private:
  bool m_bDecoder;
};

}  // namespace QvPipeLib

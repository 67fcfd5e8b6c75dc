// The common body of the legacy decoder nodes (explode, unshrink, unreduce, Unix compress): the node's
// input and output cursors, and a run that hands them to the node's decoder core as a byte source and
// sink (QvLegacyPipeIo.h). The core writes what it decoded before a failure leaves it; the run then
// closes the output and lets the failure go on to the node thread.
#pragma once

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvLegacyDecoderNode : public QvLinkNode {
 public:
  ~QvLegacyDecoderNode() override;
  void operator()() final;

 protected:
  // `where` names the node in the assertion raised when it runs without a source.
  QvLegacyDecoderNode(const wchar_t* where, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  explicit QvLegacyDecoderNode(const wchar_t* where);

  // Readies the node and its output for another run.
  void Reset();
  // Runs the core from src into sink.
  virtual void Decode(QvByteSource& src, QvByteSink& sink) = 0;

 private:
  const wchar_t* m_Where;
  QvBufStream m_Out;
  QvBufStream m_In;
};

}  // namespace QvPipeLib

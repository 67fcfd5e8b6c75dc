// The base of the PPMd pipe nodes: the byte cursors on the node's input and output, the byte reader
// and writer that the model works through while a run lasts, and the run around the model.
#pragma once

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdNodeIo.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

class QvPPMdNode : public QvLinkNode {
 protected:
  QvPPMdNode(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
      : QvLinkNode(queue1, queue2), m_Out(GetDataStream()) {}
  QvPPMdNode() : m_Out(GetDataStream()) {}

  // Resets the node and its output cursor.
  void ResetNode() {
    QvLinkNode::Reset();
    m_Out.Reset();
  }

  // One run: binds the input, runs code (the header and the model, through m_pReader and m_pWriter),
  // then counts what it read, commits what it wrote and finalizes the output. A failure finalizes the
  // output, committing what was written first when commitOnFailure, and goes on. unit names the node
  // in the report of a missing source.
  template <class Code>
  void RunModel(const wchar_t* unit, bool commitOnFailure, Code code);

  QvBufStream m_Out;
  QvBufStream m_In;
  QvPPMdReader* m_pReader = nullptr;
  QvPPMdWriter* m_pWriter = nullptr;
};

template <class Code>
void QvPPMdNode::RunModel(const wchar_t* unit, bool commitOnFailure, Code code) {
  QvDataStream* source = GetSourceDataStream();
  if (source == nullptr) {
    QvLib::QvAssertFailed(unit, __LINE__);
    throw QvLib::QvFatalError(7030);
  }
  m_In.SetDataStream(source);
  QvPPMdReader reader(m_In);
  QvPPMdWriter writer(m_Out);
  m_pReader = &reader;
  m_pWriter = &writer;
  try {
    code();
    reader.Release();
    writer.Commit();
    m_Out.Finalize();
  } catch (...) {
    m_pReader = nullptr;
    m_pWriter = nullptr;
    if (commitOnFailure) writer.Commit();
    m_Out.FinalizeNoThrow();
    throw;
  }
  m_pReader = nullptr;
  m_pWriter = nullptr;
}

}  // namespace QvPipeLib

// The shared frame of the JPEG recompression nodes (see QvJzipNode.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJzipNode.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzipCodes.h"

namespace QvPipeLib {

// Wraps a subclass's Run so that the output stream is ended on success and on failure alike. The
// input cursor is attached at the start of each run, the output cursor once at construction.
QvJzipNode::QvJzipNode(bool decoder, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_bDecoder(decoder) {
  m_Out.Reset();
}

QvJzipNode::QvJzipNode(bool decoder) : m_Out(GetDataStream()), m_bDecoder(decoder) { m_Out.Reset(); }

void QvJzipNode::ResetNode() {
  QvLinkNode::Reset();
  m_Out.Reset();
}

int QvJzipNode::XlateJpegError(int code) const { return QvJzipXlateJpegError(code, m_bDecoder); }
int QvJzipNode::XlateLzmaError(int result) const { return QvJzipXlateLzmaError(result); }

void QvJzipNode::operator()() {
  if (GetSourceDataStream() == nullptr) throw QvLib::QvFatalError(7030);
  m_In.SetDataStream(GetSourceDataStream());
  try {
    Run();
    // Inside the try, so a failure while finishing also reaches the handler. That one must not
    // throw, or the first error would be lost.
    m_Out.Finalize();
  } catch (...) {
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib

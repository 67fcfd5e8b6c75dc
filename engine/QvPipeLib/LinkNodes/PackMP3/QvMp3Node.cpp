// The MP3 link nodes' shared part; see QvMp3Node.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Node.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace QvPipeLib {

// Ties one engine to cursors over the node's input and output streams and runs its calls inside
// the shared link node body. ResetEngine takes base node, output, cursors and engine back to the
// start, and RunEngine turns a failed call into an exception with the pipe code.
QvMp3Node::QvMp3Node(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {}

QvMp3Node::QvMp3Node() : m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {}

QvMp3Node::~QvMp3Node() = default;

int QvMp3Node::XlateError(int code) const { return qvmp3::PipeCodeOf(code); }

void QvMp3Node::ResetEngine(long long size) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_OutIOS.Clear(0);
  m_InIOS.Clear(size);
  m_Engine.reset();
}

void QvMp3Node::RunEngine(const wchar_t* where, bool (qvmp3::packmp3::*call)()) {
  QvRunLinkNodeBody(GetSourceDataStream(), where, m_In, m_Out, [this, call] {
    bool ok = (m_Engine.*call)();
    const qvmp3::errorinfo& e = m_Engine.last_error();
    if (!ok || e.level != 0) throw QvLib::QvSevereError(XlateError(e.code));
    // Reached only after a call that succeeded at level 0, since the throw above skips it.
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

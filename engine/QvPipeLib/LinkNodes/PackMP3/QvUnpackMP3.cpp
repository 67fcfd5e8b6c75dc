// The MP3 restoring node; see QvUnpackMP3.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace QvPipeLib {

QvUnpackMP3::QvUnpackMP3(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2, long long bound)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {
  Reset(bound);
}

QvUnpackMP3::QvUnpackMP3(long long bound)
    : m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {
  Reset(bound);
}

QvUnpackMP3::~QvUnpackMP3() = default;

void QvUnpackMP3::Reset(long long bound) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_OutIOS.Clear(0);
  m_InIOS.Clear(0);
  m_Engine.reset();
  m_i64Bound = bound;
  m_Engine.set_bound(bound);
}

int QvUnpackMP3::XlateError(int code) const { return qvmp3::PipeCodeOf(code); }

void QvUnpackMP3::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3", m_In, m_Out, [this] {
    bool ok = m_Engine.decode();
    const qvmp3::errorinfo& e = m_Engine.last_error();
    if (!ok || e.level != 0) throw QvLib::QvSevereError(XlateError(e.code));
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

// The MP3 packing node; see QvPackMP3.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLinkNodeBody.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace QvPipeLib {

QvPackMP3::QvPackMP3(bool validate, long long size, QvLib::QvThreadedMsgQueue& queue1,
                     QvLib::QvThreadedMsgQueue& queue2)
    : QvLinkNode(queue1, queue2), m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {
  Reset(validate, size);
}

QvPackMP3::QvPackMP3(bool validate, long long size)
    : m_Out(GetDataStream()), m_OutIOS(m_Out), m_InIOS(m_In), m_Engine(&m_InIOS, &m_OutIOS) {
  Reset(validate, size);
}

QvPackMP3::~QvPackMP3() = default;

void QvPackMP3::Reset(bool validate, long long size) {
  QvLinkNode::Reset();
  m_Out.Reset();
  m_OutIOS.Clear(0);
  m_InIOS.Clear(size);
  m_Engine.reset();
  m_bValidate = validate;
}

int QvPackMP3::XlateError(int code) const { return qvmp3::PipeCodeOf(code); }

void QvPackMP3::operator()() {
  QvRunLinkNodeBody(GetSourceDataStream(), L"src/QvPipeLib/LinkNodes/PackMP3/QvPackMP3", m_In, m_Out, [this] {
    bool ok = m_bValidate ? m_Engine.validate() : m_Engine.encode();
    const qvmp3::errorinfo& e = m_Engine.last_error();
    if (!ok || e.level != 0) throw QvLib::QvSevereError(XlateError(e.code));
    m_Out.Finalize();
  });
}

}  // namespace QvPipeLib

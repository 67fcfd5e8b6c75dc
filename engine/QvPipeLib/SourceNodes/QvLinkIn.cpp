// The link source: one readlink into one buffer, then the end marker.
#include "QvPipeLib/SourceNodes/QvLinkIn.h"

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

QvLinkIn::QvLinkIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvSourceNode(queue1, queue2), m_pFile(&file) {}

QvLinkIn::~QvLinkIn() { delete m_pHeld; }

void QvLinkIn::Reset(QvLib::QvFileIO& file) {
  QvSourceNode::Reset();
  m_pFile = &file;
  m_i64BytesRead = 0;
}

void QvLinkIn::operator()() {
  QvDataStream* out = GetDataStream();
  m_i64BytesRead = 0;
  if (m_pHeld == nullptr) m_pHeld = out->AcquireEmptyBuffer();
  unsigned long length = 0;
  if (!m_pFile->Readlink(reinterpret_cast<char*>(m_pHeld->Start()), static_cast<unsigned long>(m_pHeld->Capacity()), &length)) {
    throw QvLib::QvFatalError(7007);
  }
  if (length > 0) {  // an empty target sends nothing: the end marker alone
    m_i64BytesRead = static_cast<int64_t>(length);
    m_pHeld->SetSize(length);
    out->WriteDataBuffer(m_pHeld);
    m_pHeld = nullptr;
    m_pHeld = out->AcquireEmptyBuffer();
  }
  out->WriteClose(&m_pHeld);
  out->SetNoMoreData();
}

}  // namespace QvPipeLib

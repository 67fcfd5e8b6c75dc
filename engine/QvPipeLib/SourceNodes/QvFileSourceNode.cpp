// The held buffer's round: fill, send, take the next empty one; the close hands the last one back.
#include "QvPipeLib/SourceNodes/QvFileSourceNode.h"

#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

QvFileSourceNode::QvFileSourceNode(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1,
                                   QvLib::QvThreadedMsgQueue& queue2)
    : QvSourceNode(queue1, queue2), m_pFile(&file) {}

QvFileSourceNode::~QvFileSourceNode() { delete m_pHeld; }

void QvFileSourceNode::Reset(QvLib::QvFileIO& file) {
  QvSourceNode::Reset();
  m_pFile = &file;
  m_i64BytesRead = 0;
}

void QvFileSourceNode::StartRun() {
  m_i64BytesRead = 0;
  if (m_pHeld == nullptr) m_pHeld = GetDataStream()->AcquireEmptyBuffer();
}

void QvFileSourceNode::Send(uint32_t n) {
  QvDataStream* out = GetDataStream();
  m_i64BytesRead += n;
  m_pHeld->SetSize(n);
  out->WriteDataBuffer(m_pHeld);
  m_pHeld = nullptr;
  m_pHeld = out->AcquireEmptyBuffer();
}

void QvFileSourceNode::Close() {
  QvDataStream* out = GetDataStream();
  out->WriteClose(&m_pHeld);
  out->SetNoMoreData();
}

}  // namespace QvPipeLib

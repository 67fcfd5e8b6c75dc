// The file source: read, size, queue, take the next empty buffer, until a read answers 0.
#include "QvPipeLib/SourceNodes/QvFileIn.h"

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

namespace {
constexpr int kErrRead = 7007;
}

QvFileIn::QvFileIn(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvSourceNode(queue1, queue2), m_pFile(&file) {}

QvFileIn::~QvFileIn() { delete m_pHeld; }

void QvFileIn::Reset(QvLib::QvFileIO& file) {
  QvSourceNode::Reset();
  m_pFile = &file;
  m_i64BytesRead = 0;
}

void QvFileIn::operator()() {
  if (!m_pFile->IsOpen()) {
    _qvlib_assert(L"src/QvPipeLib/SourceNodes/QvFileIn", 61);
    throw QvLib::QvFatalError(kErrRead);
  }
  QvDataStream* out = GetDataStream();
  m_i64BytesRead = 0;
  if (m_pHeld == nullptr) m_pHeld = out->AcquireEmptyBuffer();
  for (;;) {
    uint32_t got = m_pFile->Read(reinterpret_cast<char*>(m_pHeld->Start()), static_cast<unsigned long>(m_pHeld->Capacity()));
    if (got == 0) {
      if (m_pFile->IsError()) throw QvLib::QvFatalError(kErrRead);
      break;
    }
    m_i64BytesRead += got;
    m_pHeld->SetSize(got);
    out->WriteDataBuffer(m_pHeld);
    m_pHeld = nullptr;
    m_pHeld = out->AcquireEmptyBuffer();
  }
  out->WriteClose(&m_pHeld);
  out->SetNoMoreData();
}

}  // namespace QvPipeLib

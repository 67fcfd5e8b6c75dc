// The file target: swap, write, callback, until the end; then flush.
#include "QvPipeLib/TargetNodes/QvFileOut.h"

#include <cstdio>

#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvWin32Api.h"
#include "QvLib/QvWin32Error.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

namespace {
// Swaps data buffers out of the source stream and writes each to the bound file, giving the
// previous buffer back with the next swap. Failed writes and a failed final flush both end here,
// where the last system error picks the id.
[[noreturn]] void ThrowWriteFailure() {
  throw QvLib::QvFatalError(QvLib::QvIsDiskFullError(QvLib::QvGetLastError()) ? 7017 : 7008);
}
}  // namespace

// The first swap hands this 1 MiB buffer to the stream in exchange for data.
QvFileOut::QvFileOut(QvLib::QvFileIO& file, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvTargetNode(queue1, queue2), m_pFile(&file), m_pOwn(new QvPipeBuffer(size_t{1048576})) {}

QvFileOut::~QvFileOut() { delete m_pOwn; }

void QvFileOut::Reset(QvLib::QvFileIO& file) {
  QvTargetNode::Reset();
  m_pFile = &file;
}

void QvFileOut::operator()() {
  if (!m_pFile->IsOpen()) {
    _qvlib_assert(L"src/QvPipeLib/TargetNodes/QvFileOut", 62);
    throw QvLib::QvFatalError(7008);
  }
  QvDataStream* in = GetSourceDataStream();
  for (;;) {
    QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(m_pOwn, data)) break;
    // Owned by the node from here on, so the destructor still frees it if the write or the
    // callback throws.
    m_pOwn = data;
    uint64_t size = data->Unread();
    uint64_t written = m_pFile->Write(reinterpret_cast<const char*>(data->m_pReadPos), static_cast<unsigned long>(size));
    if (written != size) ThrowWriteFailure();
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
  if (std::fflush(m_pFile->GetStream()) != 0) ThrowWriteFailure();
}

}  // namespace QvPipeLib

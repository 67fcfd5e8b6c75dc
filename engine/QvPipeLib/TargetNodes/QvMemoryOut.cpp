// The memory target: swap, append, callback, repeat.
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

// Appends the unread part of each data buffer to m_Data and notes one size per buffer, until the
// input ends or a limit is reached.
QvMemoryOut::QvMemoryOut() : m_pOwn(new QvPipeBuffer(size_t{1048576})) {}

QvMemoryOut::QvMemoryOut(QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvTargetNode(queue1, queue2), m_pOwn(new QvPipeBuffer(size_t{1048576})) {}

QvMemoryOut::~QvMemoryOut() { delete m_pOwn; }

void QvMemoryOut::Reset() {
  QvTargetNode::Reset();
  m_Data.clear();
  m_BufferSizes.clear();
}

void QvMemoryOut::FailAfter(uint64_t bytes, std::function<void()> thrower) {
  m_ui64FailAt = bytes;
  m_Thrower = std::move(thrower);
}

void QvMemoryOut::operator()() {
  QvDataStream* in = GetSourceDataStream();
  for (;;) {
    // Both limits are tested only between buffers, so the data can pass them: StopAfter(5) with
    // 4-byte buffers collects 8.
    if (m_Thrower && m_Data.size() >= m_ui64FailAt) m_Thrower();
    if (m_Data.size() >= m_ui64StopAt) return;
    QvPipeBuffer* data = nullptr;
    if (!in->SwapEmptyBufferForNextDataBuffer(m_pOwn, data)) return;
    // Kept as the empty buffer for the next swap, or for the destructor.
    m_pOwn = data;
    m_Data.insert(m_Data.end(), data->m_pReadPos, data->m_pWriteEnd);
    m_BufferSizes.push_back(data->Size());
    if (!RunUICallback()) throw QvLib::QvFatalError(7002);
  }
}

}  // namespace QvPipeLib

// The memory source: fill, size, queue, repeat; then the end marker.
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"

#include <algorithm>
#include <cstring>

#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

// Copies its own bytes piece by piece into buffers of the output stream, then closes it. m_pHeld
// is set by the acquire and cleared once the buffer is queued, so the destructor frees only what
// the node still owns.
QvMemoryIn::QvMemoryIn(std::span<const uint8_t> data) : m_Data(data.begin(), data.end()) {}

QvMemoryIn::QvMemoryIn(std::span<const uint8_t> data, QvLib::QvThreadedMsgQueue& queue1,
                       QvLib::QvThreadedMsgQueue& queue2)
    : QvSourceNode(queue1, queue2), m_Data(data.begin(), data.end()) {}

QvMemoryIn::~QvMemoryIn() { delete m_pHeld; }

void QvMemoryIn::Reset(std::span<const uint8_t> data) {
  QvSourceNode::Reset();
  m_Data.assign(data.begin(), data.end());
  m_ui64Sent = 0;
}

void QvMemoryIn::SetPieceSizes(std::vector<size_t> sizes) { m_Pieces = std::move(sizes); }

void QvMemoryIn::FailAfter(uint64_t bytes, std::function<void()> thrower) {
  m_ui64FailAt = bytes;
  m_Thrower = std::move(thrower);
}

void QvMemoryIn::operator()() {
  QvDataStream* out = GetDataStream();
  m_ui64Sent = 0;
  size_t piece = 0;
  while (m_ui64Sent < m_Data.size()) {
    if (m_Thrower && m_ui64Sent >= m_ui64FailAt) m_Thrower();
    if (m_pHeld == nullptr) m_pHeld = out->AcquireEmptyBuffer();
    uint64_t n = std::min<uint64_t>(m_Data.size() - m_ui64Sent, m_pHeld->Capacity());
    if (!m_Pieces.empty()) {
      // A size of 0 counts as 1, since an empty piece would make no progress.
      size_t want = std::max<size_t>(1, m_Pieces[piece++ % m_Pieces.size()]);
      n = std::min<uint64_t>(n, want);
    }
    // Cuts the piece at the fault point: with a fault at 10 and 8 sent, n is at most 2.
    if (m_Thrower && m_ui64FailAt > m_ui64Sent) n = std::min<uint64_t>(n, m_ui64FailAt - m_ui64Sent);
    std::memcpy(m_pHeld->Start(), m_Data.data() + m_ui64Sent, n);
    m_pHeld->SetSize(n);
    out->WriteDataBuffer(m_pHeld);
    m_pHeld = nullptr;
    m_ui64Sent += n;
  }
  // Serves a fault point equal to the data size, which the check in the loop never sees.
  if (m_Thrower && m_ui64Sent >= m_ui64FailAt) m_Thrower();
  out->WriteClose(&m_pHeld);
  out->SetNoMoreData();
}

}  // namespace QvPipeLib

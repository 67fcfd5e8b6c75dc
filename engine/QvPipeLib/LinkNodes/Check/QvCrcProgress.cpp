// The check node's per-buffer work. The text count runs over every byte, 64 bytes per step into small
// counters the compiler keeps in vector registers.
#include "QvPipeLib/LinkNodes/Check/QvCrcProgress.h"

#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"

namespace QvPipeLib {

// Takes the CRC-32, the text count and, when wanted, the SHA-1 from each buffer's unread bytes,
// then adds the buffer's size to the progress and asks the callback. These sums carry on from
// buffer to buffer and would also carry into a second run, so ResetCrc comes before a node is used
// again. The SHA-1 is finished in OnEnd, which the loop reaches only when the output was closed
// without a failure.
QvCrcProgress::QvCrcProgress(QvLib::QvThreadedProgress& progress, QvLib::QvThreadedMsgQueue& queue1,
                             QvLib::QvThreadedMsgQueue& queue2)
    : QvPassThroughNode(queue1, queue2), m_pProgress(&progress) {
  m_Sha1Value.type = QvLib::kQvDigestSha1;
}

bool QvCrcProgress::RunUICallback() { return m_pUICallBack == nullptr ? true : CallUICallback(*m_pUICallBack); }

void QvCrcProgress::ResetCrc() {
  QvLinkNode::Reset();
  m_ui32Crc = 0;
  m_i64TextBytes = 0;
  m_i64TotalBytes = 0;
  m_Sha1.Reset();
}

uint64_t QvCrcProgress::CountTextBytes(const unsigned char* data, uint64_t n) {
  uint64_t total = 0;
  while (n >= 64) {
    // 255 steps at most per round, so the byte lanes cannot overflow.
    uint64_t steps = n / 64 > 255 ? 255 : n / 64;
    unsigned char lanes[64] = {};
    for (uint64_t s = 0; s < steps; ++s, data += 64) {
      // Subtracting 7 wraps 0 to 6 round to 249 to 255, so one unsigned compare tests both bounds:
      // 7 gives 0 and 127 gives 120, which count, while 128 gives 121, which does not.
      for (int i = 0; i < 64; ++i) lanes[i] += static_cast<unsigned char>(static_cast<unsigned char>(data[i] - 7) < 121);
    }
    for (int i = 0; i < 64; ++i) total += lanes[i];
    n -= steps * 64;
  }
  for (uint64_t i = 0; i < n; ++i) total += static_cast<unsigned char>(data[i] - 7) < 121;
  return total;
}

void QvCrcProgress::OnBuffer(QvPipeBuffer& buffer) {
  uint64_t unread = buffer.Unread();
  if (unread > 0) {
    if (unread >= (uint64_t{1} << 31)) _qvlib_assert(L"src/QvPipeLib/LinkNodes/QvCrcPTrack", 185);
    m_ui32Crc = QvLib::QvCrc32Update(m_ui32Crc, buffer.m_pReadPos, unread);
    m_i64TextBytes += static_cast<int64_t>(CountTextBytes(buffer.m_pReadPos, unread));
    if (m_bSha1) m_Sha1.Update(buffer.m_pReadPos, static_cast<unsigned long>(unread));
  }
  m_pProgress->AddToCurrentBytes(static_cast<long long>(buffer.Size()));
  m_i64TotalBytes += static_cast<int64_t>(buffer.Size());
  // The size is already added here, so UndoProgress also takes back the buffer at which the
  // callback ended the run.
  if (m_pUICallBack != nullptr && !RunUICallback()) throw QvLib::QvFatalError(7002);
}

void QvCrcProgress::OnEnd() {
  if (!m_bSha1) return;
  m_Sha1.Final();
  m_Sha1.Get(m_Sha1Value);
}

}  // namespace QvPipeLib

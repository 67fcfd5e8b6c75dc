// CRC-32 over each buffer's unread bytes.
#include "QvPipeLib/LinkNodes/Check/QvCrcCalculator.h"

#include "QvLib/QvCrc32.h"
#include "QvLib/QvHooks.h"

namespace QvPipeLib {

// Folds each buffer's unread bytes into one running CRC-32 before the buffer moves on, so the
// result does not depend on the buffer boundaries.
void QvCrcCalculator::OnBuffer(QvPipeBuffer& buffer) {
  uint64_t unread = buffer.Unread();
  if (unread == 0) return;
  if (unread >= (uint64_t{1} << 31)) _qvlib_assert(L"src/QvPipeLib/LinkNodes/QvCrcCalc", 75);
  m_ui32Crc = QvLib::QvCrc32Update(m_ui32Crc, buffer.m_pReadPos, unread);
}

}  // namespace QvPipeLib

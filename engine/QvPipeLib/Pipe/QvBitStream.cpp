// The bit cursor: byte-wise refill for readers, byte-wise drain for writers.
#include "QvPipeLib/Pipe/QvBitStream.h"

#include "QvLib/QvError.h"
#include "QvPipeLib/Pipe/QvDataStream.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {

// Bits pass through a 32-bit accumulator that is filled from, or drained to, the held buffer one
// byte at a time. Readers add bytes above the valid bits until enough are there; writers add new
// bits at the top and move whole bytes out, so at most 7 bits stay pending between calls. This is
// where the limit of 25 comes from: 7 pending bits plus 25 new ones make exactly 32. Changing the
// stream or the buffer drops the pending bits, so a writer has to flush first.
const uint32_t QvBitStream::m_aui32MaskArray[33] = {
    0x0,        0x1,        0x3,        0x7,        0xF,        0x1F,       0x3F,       0x7F,       0xFF,
    0x1FF,      0x3FF,      0x7FF,      0xFFF,      0x1FFF,     0x3FFF,     0x7FFF,     0xFFFF,     0x1FFFF,
    0x3FFFF,    0x7FFFF,    0xFFFFF,    0x1FFFFF,   0x3FFFFF,   0x7FFFFF,   0xFFFFFF,   0x1FFFFFF,  0x3FFFFFF,
    0x7FFFFFF,  0xFFFFFFF,  0x1FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF};

void QvBitStream::Reset() {
  QvBufStream::Reset();
  m_ui32BitBuf = 0;
  m_i32BitCount = 0;
}

QvDataStream* QvBitStream::SetDataStream(QvDataStream* stream) {
  QvDataStream* previous = QvBufStream::SetDataStream(stream);
  m_ui32BitBuf = 0;
  m_i32BitCount = 0;
  return previous;
}

QvPipeBuffer* QvBitStream::SetPipeBuffer(QvPipeBuffer* buffer) {
  m_ui32BitBuf = 0;
  m_i32BitCount = 0;
  return QvBufStream::SetPipeBuffer(buffer);
}

// Bytes taken are counted locally and reported before each buffer change and at the end, not one
// by one. On false the bits gathered so far stay in place: with 5 bits held, n = 12 and no more
// input, the count remains 5 and a caller can still use them.
bool QvBitStream::TryNeedBits(int n) {
  uint64_t taken = 0;
  while (m_i32BitCount < n) {
    if (Unread() == 0) {
      if (taken != 0) {
        m_pStream->AddBytesRead(taken);
        taken = 0;
      }
      if (!PeekNextBuffer()) return false;
      continue;
    }
    // With 3 bits held, the new byte lands in bits 3 to 10 and the count becomes 11.
    m_ui32BitBuf |= static_cast<uint32_t>(*m_pBuffer->m_pReadPos++) << m_i32BitCount;
    m_i32BitCount += 8;
    ++taken;
  }
  if (taken != 0) m_pStream->AddBytesRead(taken);
  return true;
}

void QvBitStream::NeedBits(int n) {
  if (!TryNeedBits(n)) throw QvLib::QvSevereError(7006);
}

void QvBitStream::WritePendingBytes() {
  while (m_i32BitCount >= 8) {
    // Room is made only when a byte needs it, so a buffer that has just become full stays held
    // until then.
    if (m_pBuffer->Room() == 0) QueueHeldAndTakeNew();
    *m_pBuffer->m_pWriteEnd++ = static_cast<unsigned char>(m_ui32BitBuf);
    m_ui32BitBuf >>= 8;
    m_i32BitCount -= 8;
  }
}

void QvBitStream::PutBits(uint32_t value, int n) {
  // The mask keeps stray high bits of value from spoiling the bits put next. PutBits(0xFF, 3) with
  // 5 bits pending adds 7 << 5, which completes one byte and sends it out.
  m_ui32BitBuf |= (value & m_aui32MaskArray[n]) << m_i32BitCount;
  m_i32BitCount += n;
  if (m_i32BitCount >= 8) WritePendingBytes();
}

void QvBitStream::Flush(unsigned int pad) {
  // Rounds up to whole bytes: 3 pending bits give 8, and padding with ones then sets bits 3 to 7.
  // With nothing pending c8 is 0 and no byte is written.
  int c8 = (m_i32BitCount + 7) & ~7;
  if (pad != 0) m_ui32BitBuf |= ~m_aui32MaskArray[m_i32BitCount] & m_aui32MaskArray[c8];
  m_i32BitCount = c8;
  WritePendingBytes();
  m_ui32BitBuf = 0;
  m_i32BitCount = 0;
  QvBufStream::Flush();
}

void QvBitStream::Finalize() {
  // Raising the count alone pads with zeros, because the accumulator holds nothing above its valid
  // bits when writing.
  m_i32BitCount = (m_i32BitCount + 7) & ~7;
  WritePendingBytes();
  m_ui32BitBuf = 0;
  m_i32BitCount = 0;
  QvBufStream::Flush();
  QvBufStream::Flush();
  m_pStream->WriteClose(nullptr);
  m_pStream->SetNoMoreData();
}

}  // namespace QvPipeLib

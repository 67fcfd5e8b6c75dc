// Buffered byte and bit stream (see QvBIO.h).
#include "QvPipeLib/LinkNodes/Jzip/QvBIO.h"

namespace QvPipeLib {

// Hands bytes out of one buffer that Refill reloads once every byte is used, while the bit calls
// draw on GetByte and keep leftover bits in m_uiBits. The byte calls and Flush ignore those
// leftovers, so ByteAlignAlt has to come before a switch from bits to bytes or a final Flush.
int QvBIO::Refill() {
  // Counted before m_iPos and m_iValid are cleared, so GetCurPos doesn't jump and a failed Get
  // adds nothing twice.
  m_ui64Total += static_cast<uint64_t>(m_iValid);
  m_iPos = 0;
  m_iValid = 0;
  int n = Get(m_Buf, static_cast<int>(sizeof m_Buf));
  if (n < 0) return -2;
  if (n == 0) return -1;
  m_iValid = n > static_cast<int>(sizeof m_Buf) ? static_cast<int>(sizeof m_Buf) : n;
  return 0;
}

int QvBIO::GetByte() {
  if (m_iPos >= m_iValid) {
    int r = Refill();
    if (r < 0) return r;
  }
  return m_Buf[m_iPos++];
}

int QvBIO::PeekByte() {
  if (m_iPos >= m_iValid) {
    int r = Refill();
    if (r < 0) return r;
  }
  return m_Buf[m_iPos];
}

int QvBIO::GetBitsAlt(int n) {
  while (m_iBits < n) {
    int b = GetByte();
    if (b < 0) return b;
    if (b == 0xFF) {
      int z = GetByte();
      if (z < 0) return z;
      if (z != 0) return -5;
    }
    m_uiBits = (m_uiBits << 8) | static_cast<uint32_t>(b);
    m_iBits += 8;
  }
  // With 3 bits pending and n = 10, one byte makes 11, the top 10 are answered and 1 stays. Used
  // bits remain above m_iBits until the mask drops them.
  m_iBits -= n;
  return static_cast<int>((m_uiBits >> m_iBits) & ((1u << n) - 1));
}

int QvBIO::PeekBits8Alt() {
  if (m_iBits >= 8) return static_cast<int>((m_uiBits >> (m_iBits - 8)) & 0xFF);
  int b = PeekByte();
  if (b < 0) b = 0xFF;
  auto both = static_cast<uint32_t>((m_uiBits << 8) | static_cast<uint32_t>(b));
  return static_cast<int>((both >> m_iBits) & 0xFF);
}

int QvBIO::ByteAlignAlt() {
  if (m_bWriter) {
    // With 3 bits pending, five 1 bits complete the byte.
    int r = m_iBits > 0 ? PutBitsAlt(0xFF, 8 - m_iBits) : 0;
    m_iBits = 0;
    m_uiBits = 0;
    return r;
  }
  uint64_t mask = (uint64_t{1} << m_iBits) - 1;
  bool ones = (m_uiBits & mask) == mask;
  m_iBits = 0;
  m_uiBits = 0;
  return ones ? 0 : -5;
}

int QvBIO::Flush() {
  if (!m_bWriter || m_iPos == 0) return 0;
  int n = m_iPos;
  int r = Put(m_Buf, n);
  if (r < 0) return -6;
  if (r < n) return -3;
  m_ui64Total += static_cast<uint64_t>(n);
  m_iPos = 0;
  return 0;
}

int QvBIO::Rewind() {
  if (m_bWriter) {
    int r = Flush();
    if (r < 0) return r;
  }
  if (Rew() < 0) return -4;
  m_ui64Total = 0;
  m_uiBits = 0;
  m_iBits = 0;
  m_iPos = 0;
  m_iValid = 0;
  return 0;
}

}  // namespace QvPipeLib

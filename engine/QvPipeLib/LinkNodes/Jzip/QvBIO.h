// The buffered byte and bit stream under the JPEG parser and scan coders.
//
// One class for both directions (the writer flag says which), over three hooks a subclass supplies:
// Get, Put and Rew. Bytes pass through a 512-byte buffer. The bit calls follow JPEG's entropy-coded
// data: a reader drops the 0x00 after every 0xFF and refuses anything else after it (a marker inside
// the data), a writer inserts that 0x00, and byte alignment pads with 1 bits (the reader insists on
// them: that is what lets a scan be rebuilt bit for bit).
//
// Answers: 0 or a value on success; -1 end of input, -2 Get failed, -3 Put took fewer bytes than
// given, -4 Rew failed, -5 bad stuffing or padding, -6 Put failed.
#pragma once

#include <cstdint>

namespace QvPipeLib {

class QvBIO {
 public:
  explicit QvBIO(bool writer) : m_bWriter(writer) {}
  virtual ~QvBIO() = default;
  QvBIO(const QvBIO&) = delete;
  QvBIO& operator=(const QvBIO&) = delete;

  // Up to n bytes: the count delivered (0 at the end, negative on failure).
  virtual int Get(void* p, int n) = 0;
  // n bytes: the count taken (negative on failure).
  virtual int Put(const void* p, int n) = 0;
  // Back to the start; negative on failure.
  virtual int Rew() = 0;

  int GetByte();
  // The next byte without consuming it (same answers as GetByte).
  int PeekByte();
  // The next n bits (n <= 16), most significant first, with the 0x00 after 0xFF dropped.
  int GetBitsAlt(int n);
  // The next 8 bits without consuming them; bytes past the end count as 0xFF. No stuffing check.
  int PeekBits8Alt();
  int PutByte(unsigned int b) {
    if (m_iPos >= static_cast<int>(sizeof m_Buf)) [[unlikely]] {
      int r = Flush();
      if (r < 0) return r;
    }
    m_Buf[m_iPos++] = static_cast<uint8_t>(b);
    return 0;
  }
  // The low n bits of value (n <= 32), most significant first, with a 0x00 after every 0xFF.
  int PutBitsAlt(unsigned int value, int n) {
    m_uiBits = (m_uiBits << n) | (value & ((uint64_t{1} << n) - 1));
    m_iBits += n;
    while (m_iBits >= 8) {
      m_iBits -= 8;
      unsigned int b = static_cast<unsigned int>(m_uiBits >> m_iBits) & 0xFF;
      int r = PutByte(b);
      if (r == 0 && b == 0xFF) r = PutByte(0);
      if (r < 0) return r;
    }
    return 0;
  }
  // Writer: pads the current byte with 1 bits and writes it. Reader: drops the pending bits, which
  // must all be 1 (else -5).
  int ByteAlignAlt();
  // Writer: hands the buffered bytes to Put.
  int Flush();
  // A writer flushes first; then Rew, and everything counts from 0 again.
  int Rewind();
  // Bytes moved so far (a writer's pending bits count as one more byte).
  uint64_t GetCurPos() const { return m_ui64Total + static_cast<uint64_t>(m_iPos) + (m_bWriter && m_iBits > 0 ? 1 : 0); }
  bool IsWriter() const { return m_bWriter; }

 private:
  int Refill();

  uint8_t m_Buf[512];
  bool m_bWriter;
  uint64_t m_ui64Total = 0;
  uint64_t m_uiBits = 0;  // fewer than 8 pending bits after every call, so 32 more always fit
  int m_iBits = 0;
  int m_iPos = 0;
  int m_iValid = 0;
};

}  // namespace QvPipeLib

// A byte cursor with a bit accumulator: how the bit-oriented codecs read and write.
//
// Bits are held least significant first: m_ui32BitBuf holds m_i32BitCount valid bits, the next bit to
// read (or the oldest bit written) at bit 0. Readers refill a byte at a time from the held buffer
// (NeedBits: 7006 at the end of the input; TryNeedBits: false), then PeekBits / DropBits / GetBits.
// Writers append with PutBits; whole bytes go to the held buffer as they complete. Flush(pad) writes
// a partial last byte (padding with ones when pad is set) and queues the held buffer; Finalize writes
// the partial byte with zero padding and ends the stream. Decoders with their own fast paths may work
// on m_ui32BitBuf, m_i32BitCount and the held buffer's positions directly.
#pragma once

#include <cstdint>

#include "QvPipeLib/Pipe/QvBufStream.h"

namespace QvPipeLib {

class QvBitStream : public QvBufStream {
 public:
  // Entry i is 2^i - 1.
  static const uint32_t m_aui32MaskArray[33];

  explicit QvBitStream(QvDataStream* stream = nullptr) : QvBufStream(stream) {}

  void Reset() override;
  QvDataStream* SetDataStream(QvDataStream* stream) override;
  QvPipeBuffer* SetPipeBuffer(QvPipeBuffer* buffer) override;

  // --- Reading (n at most 25) ---
  void NeedBits(int n);
  bool TryNeedBits(int n);
  uint32_t PeekBits(int n) const { return m_ui32BitBuf & m_aui32MaskArray[n]; }
  void DropBits(int n) {
    m_ui32BitBuf = n >= 32 ? 0 : m_ui32BitBuf >> n;
    m_i32BitCount -= n;
  }
  uint32_t GetBits(int n) {
    NeedBits(n);
    uint32_t v = PeekBits(n);
    DropBits(n);
    return v;
  }
  // Drops the bits up to the next byte boundary of the input.
  void AlignToByte() { DropBits(m_i32BitCount & 7); }

  // --- Writing (n at most 25) ---
  void PutBits(uint32_t value, int n);
  // Pads the pending bits to a whole byte (with ones when pad != 0), writes them, then QvBufStream::Flush.
  void Flush(unsigned int pad);
  void Flush() override { Flush(0); }
  void Finalize() override;

  uint32_t m_ui32BitBuf = 0;
  int32_t m_i32BitCount = 0;

 private:
  void WritePendingBytes();
};

}  // namespace QvPipeLib

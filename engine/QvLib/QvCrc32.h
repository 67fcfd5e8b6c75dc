// The engine's shared CRC-32 (the zlib and Zip CRC: reflected polynomial 0xEDB88320, register inverted
// before and after).
//
// One QvCrc32 instance holds the standard table; QvUpdateCrc32 continues a running CRC over a buffer
// (start at 0; feeding data in pieces gives the same value as feeding it at once). The bulk work picks a
// kernel at run time: carry-less multiply folding (VPCLMULQDQ over 256-byte blocks or PCLMULQDQ over
// 64-byte blocks) where the CPU has it, else slicing-by-16 tables; short tails go through the table a
// byte at a time. QvCrc32Update is the same routine with a size_t length for callers with large buffers.
#pragma once

#include <cstddef>
#include <cstdint>

class QvCrc32 {
 public:
  // The standard 256-entry table of the reflected polynomial.
  static const uint32_t m_aui32CrcTable[256];

  // Continues crc over n bytes. A null data pointer answers 0; n <= 0 answers crc unchanged.
  unsigned int UpdateCrc32Table(unsigned int crc, unsigned char* data, int n) const;
};

namespace QvLib {

unsigned int QvUpdateCrc32(unsigned int crc, unsigned char* data, int n);
const unsigned int* QvCrc32Table();
int QvInitCrc32();

// Continues crc over n bytes (no length limit); null data with n == 0 is allowed.
uint32_t QvCrc32Update(uint32_t crc, const void* data, size_t n);

// The portable kernel alone, for tests and benchmarks.
uint32_t QvCrc32UpdatePortable(uint32_t crc, const void* data, size_t n);

namespace detail {
// Raw register kernels (no inversion). The folding kernels need n >= 64 (PCLMUL) or n >= 256 (VPCLMUL).
uint32_t Crc32RawSlice16(uint32_t reg, const uint8_t* p, size_t n);
uint32_t Crc32RawClmul(uint32_t reg, const uint8_t* p, size_t n);
uint32_t Crc32RawVpclmul(uint32_t reg, const uint8_t* p, size_t n);
}  // namespace detail

}  // namespace QvLib

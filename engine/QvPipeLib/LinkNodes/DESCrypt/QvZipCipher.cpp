// The traditional Zip stream cipher (see QvZipCipher.h).
#include "QvPipeLib/LinkNodes/DESCrypt/QvZipCipher.h"

#include "QvLib/QvCrc32.h"

namespace QvPipeLib {
namespace {

// Advances three chained keys by each plain byte and takes from key2 the byte that is XORed with
// the data. Encrypt and Decrypt work on local copies of the keys and store them at the end, so a
// member may be processed in pieces of any size, in order.
inline uint32_t CrcStep(const uint32_t* t, uint32_t k, uint8_t b) { return (k >> 8) ^ t[(k ^ b) & 0xFF]; }

}  // namespace

void QvZipCipher::Update(QvZipKeys& k, uint8_t plain) {
  const uint32_t* t = QvCrc32::m_aui32CrcTable;
  k.key0 = CrcStep(t, k.key0, plain);
  k.key1 = (k.key1 + (k.key0 & 0xFF)) * 134775813u + 1;
  k.key2 = CrcStep(t, k.key2, static_cast<uint8_t>(k.key1 >> 24));
}

void QvZipCipher::Key(QvZipKeys& k, const unsigned char* password, size_t n) {
  k = QvZipKeys();
  for (size_t i = 0; i < n; ++i) Update(k, password[i]);
}

void QvZipCipher::Encrypt(QvZipKeys& k, unsigned char* data, size_t n) {
  const uint32_t* t = QvCrc32::m_aui32CrcTable;
  uint32_t k0 = k.key0, k1 = k.key1, k2 = k.key2;
  for (size_t i = 0; i < n; ++i) {
    uint8_t p = data[i];
    // With the start value 0x34567890, s is 0x7892, and bits 8 to 15 of 0x7892 * 0x7893 give 0xAB.
    uint32_t s = (k2 | 2) & 0xFFFF;
    data[i] = static_cast<uint8_t>(p ^ ((s * (s ^ 1)) >> 8));
    // The keys take the plain byte, which is why p was saved before data[i] was overwritten.
    k0 = CrcStep(t, k0, p);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = CrcStep(t, k2, static_cast<uint8_t>(k1 >> 24));
  }
  k.key0 = k0, k.key1 = k1, k.key2 = k2;
}

void QvZipCipher::Decrypt(QvZipKeys& k, unsigned char* data, size_t n) {
  const uint32_t* t = QvCrc32::m_aui32CrcTable;
  uint32_t k0 = k.key0, k1 = k.key1, k2 = k.key2;
  for (size_t i = 0; i < n; ++i) {
    uint32_t s = (k2 | 2) & 0xFFFF;
    // The plain byte must be recovered first, as the next keys depend on it.
    uint8_t p = static_cast<uint8_t>(data[i] ^ ((s * (s ^ 1)) >> 8));
    data[i] = p;
    k0 = CrcStep(t, k0, p);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = CrcStep(t, k2, static_cast<uint8_t>(k1 >> 24));
  }
  k.key0 = k0, k.key1 = k1, k.key2 = k2;
}

}  // namespace QvPipeLib

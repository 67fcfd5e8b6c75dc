// The traditional Zip stream cipher: three 32-bit keys updated by every plain byte.
//
// key0 and key2 advance by a CRC-32 step (the standard table, no inversion), key1 by a linear
// congruence over the low byte of key0; the keystream byte is a product of the low 16 bits of key2.
// Keying starts from fixed values and feeds the password's UTF-8 bytes. Encrypting runs the three key
// chains ahead of the output (they depend on the plain bytes only); decrypting is one serial chain.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvPipeLib {

struct QvZipKeys {
  uint32_t key0 = 0x12345678, key1 = 0x23456789, key2 = 0x34567890;
};

class QvZipCipher {
 public:
  static void Key(QvZipKeys& k, const unsigned char* password, size_t n);
  static void Encrypt(QvZipKeys& k, unsigned char* data, size_t n);
  static void Decrypt(QvZipKeys& k, unsigned char* data, size_t n);

  static uint8_t StreamByte(const QvZipKeys& k) {
    uint32_t t = (k.key2 | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  static void Update(QvZipKeys& k, uint8_t plain);
};

}  // namespace QvPipeLib

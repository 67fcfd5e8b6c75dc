// The decryption-side parsers of the ciphers on arbitrary bytes. One source, three targets:
//   QV_FUZZ_PKW  strong encryption: [2-byte IV size][IV][4-byte header size][decryption header][data];
//                the header parser, the password check and, for a password that passes, the data.
//   QV_FUZZ_AES  Zip AES: [key-size selector][2-byte stored size][salt][verifier][data]; the verifier
//                is replaced by the right one, so every input runs the decrypt node with its
//                authentication-code gathering over uneven buffers and stored sizes that lie.
//   QV_FUZZ_STD  traditional: [12-byte header][data], the check byte made to match, then the node.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwDecrypt.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

namespace {

struct Cursor {
  const uint8_t* p;
  size_t n;
  bool Take(size_t k, const uint8_t*& out) {
    if (k > n) return false;
    out = p;
    p += k;
    n -= k;
    return true;
  }
  unsigned U(int bytes) {
    unsigned v = 0;
    for (int i = 0; i < bytes && n > 0; ++i, ++p, --n) v |= unsigned(*p) << (8 * i);
    return v;
  }
};

void Run(QvLinkNode& node, const uint8_t* p, size_t n, unsigned cut) {
  try {
    QvRunMemoryPipe({&node}, std::span<const uint8_t>(p, n), {cut % 97 + 1, 4096, 1 + cut % 33});
  } catch (const QvLib::QvError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor c{data, size};
  const QvLib::QvString pw(L"pw");
#if defined(QV_FUZZ_PKW)
  unsigned ivLen = c.U(2) % 64;
  const uint8_t *iv = nullptr, *header = nullptr;
  if (!c.Take(ivLen, iv)) return 0;
  unsigned hLen = c.U(4) % 4096;
  if (!c.Take(hLen, header)) return 0;
  QvPkwDecrypt node(0x12345678, static_cast<long long>(c.n), static_cast<long long>(size));
  node.SetIVInfo(ivLen ? reinterpret_cast<const char*>(iv) : nullptr, static_cast<unsigned short>(ivLen));
  if (hLen == 0 || !node.SetHeaderInfo(reinterpret_cast<const char*>(header), hLen)) return 0;
  if (node.ValidatePassword(pw)) {
    Run(node, c.p, c.n, hLen);
  } else {  // the block-cipher stream on the data, with the last flag at an input-chosen split
    _PkwCryptCtx ctx;
    if (pkwcrypt_init(static_cast<PkwCryptAlgId>(hLen % 4), iv, ivLen, header, hLen, kPkwDecrypt, &ctx) != 0) return 0;
    std::vector<unsigned char> buf(c.p, c.p + c.n);
    size_t split = c.n ? hLen % c.n : 0;
    unsigned int a = static_cast<unsigned>(split), b = static_cast<unsigned>(c.n - split), room = 0;
    if (pkwcrypt_update(&ctx, 0, buf.data(), &a) == 0 && pkwcrypt_update(&ctx, 1, buf.data() + split, &b) == 0)
      pkwcrypt_final(&ctx, nullptr, &room);
  }
#elif defined(QV_FUZZ_AES)
  static const unsigned short kBits[] = {128, 192, 256};
  unsigned short bits = kBits[c.U(1) % 3];
  long long stored = c.U(2);
  const unsigned salt = bits / 16u;
  const uint8_t* s = nullptr;
  if (!c.Take(salt, s)) return 0;
  fcrypt_ctx f;
  unsigned char ver[2];
  fcrypt_init(static_cast<int>(salt / 4 - 1), reinterpret_cast<const unsigned char*>("pw"), 2, s, ver, &f);
  QvAesDecrypt node(stored);
  node.SetKeySize(bits);
  node.SetSALTInfo(reinterpret_cast<const char*>(s), salt);
  node.SetPwVerifierInfo(reinterpret_cast<const char*>(ver), 2);
  if (node.ValidatePassword(pw)) Run(node, c.p, c.n, static_cast<unsigned>(stored));
  (void)node.IsAuthenticationOK();
#elif defined(QV_FUZZ_STD)
  const uint8_t* h = nullptr;
  if (!c.Take(12, h)) return 0;
  QvZipKeys k;
  QvZipCipher::Key(k, reinterpret_cast<const unsigned char*>("pw"), 2);
  unsigned char copy[12];
  std::memcpy(copy, h, 12);
  QvZipCipher::Decrypt(k, copy, 12);
  QvStdDecryptor node(unsigned(copy[11]) << 24);
  node.SetHeaderInfo(reinterpret_cast<const char*>(h), 12);
  if (node.ValidatePassword(pw)) Run(node, c.p, c.n, copy[0]);
#endif
  return 0;
}

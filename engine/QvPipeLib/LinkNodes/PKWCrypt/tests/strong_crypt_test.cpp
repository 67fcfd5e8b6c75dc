// Strong-encryption decryption: DES and Triple DES known answers and openssl as the peer of the CBC
// layer and the key derivation (python3 hashlib derives the keys independently); members built here
// from the scheme's definition decrypt through the node; damaged headers, wrong passwords, bad
// padding and partial blocks are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/tests/CryptoTestUtil.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvDes.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwCrypt.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwDecrypt.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using namespace QvCryptoTest;
using Bytes = std::vector<uint8_t>;

namespace {

// Strips trailing newlines and spaces from command output, so that FromHex gets the hex digits
// alone.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The scheme's 40 derived key bytes, computed by python3.
Bytes PythonDerived(const Bytes& material, const TempDir& dir) {
  // SHA-1 of the material is padded with 44 zero bytes to 64, XORed once with 0x36 and once with
  // 0x5c, and each result is hashed again; the two 20-byte digests joined make the 40 bytes. A
  // 32-byte AES-256 key thus takes the first digest whole and 12 bytes of the second.
  WriteFile(dir / "material.bin", material);
  return FromHex(Trim(RunCommand(
      "python3 -c \"import hashlib,sys; h=hashlib.sha1(open(sys.argv[1],'rb').read()).digest(); "
      "f=lambda c: hashlib.sha1(bytes(a^b for a,b in zip(bytes([c])*64, h+bytes(44)))).digest(); "
      "print((f(0x36)+f(0x5c)).hex())\" " +
      (dir / "material.bin"))));
}

// openssl pads by default, so 16 bytes in give 32 out with a 16-byte block. The caller cuts key
// and IV to the sizes the cipher takes. Calls with the same dir overwrite each other's files.
Bytes OpensslCbc(const char* cipher, const Bytes& key, const Bytes& iv, const Bytes& plain, const TempDir& dir) {
  WriteFile(dir / "plain.bin", plain);
  int st = 0;
  RunCommand(std::string("openssl enc -") + cipher + " -K " + Hex(key) + " -iv " + Hex(iv) + " -in " + (dir / "plain.bin") +
                 " -out " + (dir / "ct.bin") + " 2>/dev/null",
             &st);
  EXPECT_EQ(st, 0) << cipher;
  return ReadFile(dir / "ct.bin");
}

// Our stream over buf in uneven pieces; answers the bytes out (update and final).
int Stream(_PkwCryptCtx* c, Bytes& buf, std::vector<size_t> pieces, bool lastFlag) {
  // The sizes in pieces are cycled until buf is used up; buf is replaced only when every call
  // succeeded. An empty buf skips the loop, so all output then comes from pkwcrypt_final.
  Bytes out;
  size_t pos = 0;
  for (size_t i = 0; pos < buf.size(); ++i) {
    size_t n = std::min(pieces[i % pieces.size()], buf.size() - pos);
    unsigned int cnt = static_cast<unsigned>(n);
    bool last = pos + n == buf.size();
    Bytes piece(buf.begin() + static_cast<long>(pos), buf.begin() + static_cast<long>(pos + n));
    // cnt goes in as the piece's length and comes back as the number of bytes produced, which can
    // differ because partial blocks are held over. The last flag goes only with the piece that
    // ends buf.
    int rc = pkwcrypt_update(c, lastFlag && last, piece.data(), &cnt);
    if (rc != 0) return rc;
    out.insert(out.end(), piece.begin(), piece.begin() + cnt);
    pos += n;
  }
  unsigned int room = 64;
  unsigned char tail[64];
  int rc = pkwcrypt_final(c, tail, &room);
  if (rc != 0) return rc;
  out.insert(out.end(), tail, tail + room);
  buf = out;
  return 0;
}

// iv is filled even when it was made from CRC-32 and size, so the caller has to say whether it is
// stored.
struct Member {
  Bytes iv, header, data;  // data: the encrypted data after the header
  unsigned crc = 0;
  long long usize = 0;
  long long CompressedSize(bool ivStored) const {
    // IV length field, IV if stored, header length field, header, data. With a stored 16-byte IV,
    // a 64-byte header and 16 data bytes: 2 + 16 + 4 + 64 + 16 = 102.
    return 2 + (ivStored ? static_cast<long long>(iv.size()) : 0) + 4 + static_cast<long long>(header.size()) +
           static_cast<long long>(data.size());
  }
};

// Low byte first: 0x660E becomes 0E 66. Bits above the lowest 16 are dropped.
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Builds a member from the scheme's definition. ivStored false: the IV is CRC-32 and size.
Member BuildMember(const std::string& password, PkwCryptAlgId alg, bool tripleDesRandom, bool ivStored,
                   const Bytes& plain, int recipients = 0, size_t ivLength = 16) {
  Member m;
  m.crc = QvLib::QvCrc32Update(0, plain.data(), plain.size());
  m.usize = static_cast<long long>(plain.size());
  if (ivStored) {
    m.iv = Pattern(ivLength, 99);
  } else {
    // Twelve bytes, low byte first: the CRC-32 in 4, the size in 8. The node must arrive at the
    // same bytes when it is given no IV.
    for (int i = 0; i < 4; ++i) m.iv.push_back(static_cast<uint8_t>(m.crc >> (8 * i)));
    for (int i = 0; i < 8; ++i) m.iv.push_back(static_cast<uint8_t>(static_cast<uint64_t>(m.usize) >> (8 * i)));
  }
  const Bytes random = Pattern(16, 5);
  _PkwCryptCtx c;
  // Encrypted under the password's key with padding, the 16 random bytes grow to 32 with AES or 24
  // with Triple DES; the header's length field records the grown size.
  Bytes erd = random;
  EXPECT_EQ(pkwcrypt_init(tripleDesRandom ? kPkw3Des : alg, m.iv.data(), static_cast<unsigned>(m.iv.size()),
                          reinterpret_cast<const unsigned char*>(password.data()), static_cast<unsigned>(password.size()),
                          kPkwEncrypt, &c),
            0);
  EXPECT_EQ(Stream(&c, erd, {1000}, false), 0);
  // The session key comes from the IV followed by the plain random data without its padding, so a
  // 16-byte IV gives 32 bytes of material.
  Bytes material = m.iv;
  material.insert(material.end(), random.begin(), random.end());
  EXPECT_EQ(pkwcrypt_init(alg, m.iv.data(), static_cast<unsigned>(m.iv.size()), material.data(),
                          static_cast<unsigned>(material.size()), kPkwEncrypt, &c),
            0);
  // Twelve bytes and their CRC-32 fill exactly one AES block, so the update gives out everything
  // and no final call is needed. The context is not initialized again before the data, because the
  // first data block must chain from this one.
  Bytes v = Pattern(12, 8);
  unsigned vcrc = QvLib::QvCrc32Update(0, v.data(), v.size());
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(vcrc >> (8 * i)));
  unsigned int cnt = 16;
  EXPECT_EQ(pkwcrypt_update(&c, 0, v.data(), &cnt), 0);
  EXPECT_EQ(cnt, 16u);
  m.data = plain;
  EXPECT_EQ(Stream(&c, m.data, {4096}, false), 0);
  // Both tables are indexed by the enumerator's value, so entries 1 to 3 must stay in the order
  // AES-128, AES-192, AES-256. Entry 0 is a filler that keeps the indexes aligned.
  const unsigned algId[] = {0, 0x660E, 0x660F, 0x6610}, bits[] = {0, 128, 192, 256};
  Put16(m.header, 3);
  Put16(m.header, algId[alg]);
  Put16(m.header, bits[alg]);
  Put16(m.header, 1 | (tripleDesRandom ? 0x4000 : 0));
  Put16(m.header, static_cast<unsigned>(erd.size()));
  m.header.insert(m.header.end(), erd.begin(), erd.end());
  Put16(m.header, static_cast<unsigned>(recipients));
  Put16(m.header, 0);
  // Records differ in length (5 bytes, then 6), so a reader has to step by each record's own
  // length field. Two recipients add 4 + (2 + 5) + (2 + 6) = 19 bytes.
  if (recipients > 0) {
    Put16(m.header, 0x8004);  // hash algorithm
    Put16(m.header, 20);
    for (int i = 0; i < recipients; ++i) {
      Put16(m.header, 5 + i);
      for (int k = 0; k < 5 + i; ++k) m.header.push_back(static_cast<uint8_t>(k));
    }
  }
  Put16(m.header, 16);
  m.header.insert(m.header.end(), v.begin(), v.end());
  return m;
}

// Sets up a node for the member; answers ValidatePassword's answer.
bool Prepare(QvPkwDecrypt& node, const Member& m, bool ivStored, const std::string& password) {
  // Reset supplies the CRC-32 and sizes from which a missing IV is made; IV and header must both
  // be in place before ValidatePassword, which derives the keys from them.
  node.Reset(m.crc, m.usize, m.CompressedSize(ivStored));
  if (ivStored)
    node.SetIVInfo(reinterpret_cast<const char*>(m.iv.data()), static_cast<unsigned short>(m.iv.size()));
  else
    node.SetIVInfo(nullptr, 0);
  EXPECT_TRUE(node.SetHeaderInfo(reinterpret_cast<const char*>(m.header.data()), static_cast<unsigned>(m.header.size())));
  return node.ValidatePassword(QvLib::QvString(password.c_str()));
}

}  // namespace

TEST(Des, KnownAnswersAndOpensslTripleDes) {
  const Bytes key = FromHex("133457799bbcdff1"), pt = FromHex("0123456789abcdef");
  unsigned char out[8], back[8];
  des_block(key.data(), kDesEncrypt, pt.data(), out);
  EXPECT_EQ(Hex(out, 8), "85e813540f0ab405");
  des_block(key.data(), kDesDecrypt, out, back);
  EXPECT_EQ(Hex(back, 8), Hex(pt));

  TempDir dir;
  const Bytes k3 = Pattern(24, 31), data = Pattern(64, 17);
  WriteFile(dir / "d.bin", data);
  // des-ede3 without a mode is ECB, so each 8-byte block stands alone and can be compared with one
  // des3 call. -nopad keeps the output at 64 bytes instead of 72, and the size check below also
  // catches a failed command.
  RunCommand("openssl enc -des-ede3 -nopad -K " + Hex(k3) + " -in " + (dir / "d.bin") + " -out " + (dir / "e.bin") +
             " 2>/dev/null");
  Bytes expected = ReadFile(dir / "e.bin");
  ASSERT_EQ(expected.size(), 64u);
  des3_ctx e, d;
  des3key(k3.data(), kDesEncrypt, &e);
  des3key(k3.data(), kDesDecrypt, &d);
  for (int b = 0; b < 8; ++b) {
    des3(data.data() + 8 * b, out, &e);
    EXPECT_EQ(Hex(out, 8), Hex(expected.data() + 8 * b, 8));
    des3(out, back, &d);
    EXPECT_EQ(Hex(back, 8), Hex(data.data() + 8 * b, 8));
  }
}

TEST(PkwStream, CbcAndKeyDerivationAgainstOpenssl) {
  TempDir dir;
  const Bytes material = FromHex("00112233445566778899aabbccddeeff") ;
  const Bytes derived = PythonDerived(material, dir);
  ASSERT_EQ(derived.size(), 40u);
  // Each cipher takes its key from the front of the same 40 derived bytes; the longest needs 32.
  struct {
    PkwCryptAlgId alg;
    const char* cipher;
    size_t keyLen, block;
  } cases[] = {{kPkwAes128, "aes-128-cbc", 16, 16}, {kPkwAes192, "aes-192-cbc", 24, 16},
               {kPkwAes256, "aes-256-cbc", 32, 16}, {kPkw3Des, "des-ede3-cbc", 24, 8}};
  const Bytes iv = Pattern(16, 3);
  for (auto& c : cases)
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000)}) {
      // The lengths lie on both sides of a block edge. At 0 and 16 the padding is a whole extra
      // block.
      Bytes plain = Pattern(n, static_cast<unsigned>(n) + 2);
      // Triple DES uses only the first 8 of the 16 IV bytes, so openssl gets the IV cut to the
      // block size.
      Bytes ct = OpensslCbc(c.cipher, Bytes(derived.begin(), derived.begin() + static_cast<long>(c.keyLen)),
                            Bytes(iv.begin(), iv.begin() + static_cast<long>(c.block)), plain, dir);
      _PkwCryptCtx ctx;
      ASSERT_EQ(pkwcrypt_init(c.alg, iv.data(), 16, material.data(), static_cast<unsigned>(material.size()), kPkwEncrypt, &ctx), 0);
      Bytes ours = plain;
      ASSERT_EQ(Stream(&ctx, ours, {7, 16, 3}, false), 0);
      EXPECT_EQ(Hex(ours), Hex(ct)) << c.cipher << " " << n;
      ASSERT_EQ(pkwcrypt_init(c.alg, iv.data(), 16, material.data(), static_cast<unsigned>(material.size()), kPkwDecrypt, &ctx), 0);
      Bytes back = ct;
      // With the last flag, the update that receives the end of the data checks and removes the
      // padding; when encrypting, the final call adds it.
      ASSERT_EQ(Stream(&ctx, back, {5, 32, 11}, true), 0) << c.cipher << " " << n;
      EXPECT_EQ(Hex(back), Hex(plain)) << c.cipher << " " << n;
    }
}

TEST(PkwStream, ErrorsAndPadding) {
  const Bytes key = FromHex("01020304");
  unsigned char iv[16] = {};
  _PkwCryptCtx c;
  EXPECT_EQ(pkwcrypt_init(static_cast<PkwCryptAlgId>(4), iv, 16, key.data(), 4, kPkwDecrypt, &c), kPkwBadAlgorithm);
  EXPECT_EQ(pkwcrypt_init(kPkwAes128, iv, 16, key.data(), 4, kPkwDecrypt, nullptr), kPkwNoContext);
  EXPECT_EQ(pkwcrypt_init(kPkwAes128, nullptr, 16, key.data(), 4, kPkwDecrypt, &c), kPkwNullArgument);
  // Encrypt blocks with hand-made padding, then decrypt with the last flag.
  auto roundTrip = [&](Bytes padded) {
    _PkwCryptCtx e, d;
    pkwcrypt_init(kPkwAes256, iv, 16, key.data(), 4, kPkwEncrypt, &e);
    unsigned int n = static_cast<unsigned>(padded.size());
    // Without the last flag or a final call, encryption adds no padding of its own, so the
    // decrypting side finds the hand-made bytes. n is set again afterwards because the update
    // writes its output count there.
    pkwcrypt_update(&e, 0, padded.data(), &n);
    pkwcrypt_init(kPkwAes256, iv, 16, key.data(), 4, kPkwDecrypt, &d);
    n = static_cast<unsigned>(padded.size());
    int rc = pkwcrypt_update(&d, 1, padded.data(), &n);
    return std::make_pair(rc, n);
  };
  // Every legal padding length for a 16-byte block: p = 1 leaves 31 bytes, and p = 16, a whole
  // block of padding, leaves 16.
  for (unsigned p = 1; p <= 16; ++p) {
    Bytes b(32, 0xAA);
    for (unsigned i = 32 - p; i < 32; ++i) b[i] = static_cast<uint8_t>(p);
    auto [rc, n] = roundTrip(b);
    EXPECT_EQ(rc, 0) << p;
    EXPECT_EQ(n, 32 - p) << p;
  }
  Bytes bad17(32, 17), mixed(32, 4), zero(32, 0);
  // Byte 29 lies among the last four (28 to 31) that a final value of 4 claims as padding, so
  // checking the last byte alone would miss it. A length of 17 exceeds the block, and 0 is never
  // valid.
  mixed[29] = 3;
  EXPECT_EQ(roundTrip(bad17).first, kPkwBadPadding);
  EXPECT_EQ(roundTrip(mixed).first, kPkwBadPadding);
  EXPECT_EQ(roundTrip(zero).first, kPkwBadPadding);
  // A partial block at the end of decryption, and a too small final output.
  _PkwCryptCtx d;
  pkwcrypt_init(kPkwAes128, iv, 16, key.data(), 4, kPkwDecrypt, &d);
  // 16 of the 20 bytes make a block and 4 are left over. Ciphertext cannot end inside a block, so
  // the final call reports that.
  Bytes part(20, 1);
  unsigned int n = 20, room = 0;
  EXPECT_EQ(pkwcrypt_update(&d, 0, part.data(), &n), 0);
  EXPECT_EQ(pkwcrypt_final(&d, nullptr, &room), kPkwPartialBlock);
  _PkwCryptCtx e;
  pkwcrypt_init(kPkwAes128, iv, 16, key.data(), 4, kPkwEncrypt, &e);
  // The 5 held bytes pad out to a 16-byte block, too much for the 8-byte buffer; room then comes
  // back as the size needed.
  n = 5;
  EXPECT_EQ(pkwcrypt_update(&e, 0, part.data(), &n), 0);
  unsigned char small[8];
  room = 8;
  EXPECT_EQ(pkwcrypt_final(&e, small, &room), kPkwOutputTooSmall);
  EXPECT_EQ(room, 16u);
}

TEST(PkwDecrypt, MembersBuiltFromTheDefinition) {
  // The builder uses the password's UTF-8 bytes (C3 A4 for the umlaut) while the node gets a wide
  // string, so they agree only if the node derives its key from the UTF-8 form.
  const std::string pw = "Strong p\xc3\xa4ss";
  const std::wstring wpw = L"Strong p\u00e4ss";
  struct {
    PkwCryptAlgId alg;
    bool tripleDes, ivStored;
    int recipients;
  } cases[] = {{kPkwAes128, false, true, 0}, {kPkwAes192, false, false, 0}, {kPkwAes256, true, true, 2},
               {kPkwAes256, false, false, 0}, {kPkwAes128, true, false, 1}};
  for (auto& c : cases)
    for (size_t n : {size_t(0), size_t(15), size_t(16), size_t(100003)}) {
      // An empty member still carries one block of 16 padding bytes, and 100003 bytes pad to
      // 100016.
      Bytes plain = Pattern(n, static_cast<unsigned>(n) + 9);
      Member m = BuildMember(pw, c.alg, c.tripleDes, c.ivStored, plain, c.recipients);
      QvPkwDecrypt node(m.crc, m.usize, m.CompressedSize(c.ivStored));
      node.SetIVInfo(c.ivStored ? reinterpret_cast<const char*>(m.iv.data()) : nullptr,
                     c.ivStored ? static_cast<unsigned short>(m.iv.size()) : 0);
      ASSERT_TRUE(node.SetHeaderInfo(reinterpret_cast<const char*>(m.header.data()), static_cast<unsigned>(m.header.size())));
      // A wrong password must leave the node able to check another one without a new Reset or
      // header.
      EXPECT_FALSE(node.ValidatePassword(QvLib::QvString(L"not it")));
      ASSERT_TRUE(node.ValidatePassword(QvLib::QvString(wpw.c_str()))) << c.alg << " " << n;
      Bytes out = QvRunMemoryPipe({&node}, m.data, {4096, 17, 1 << 20});  // uneven buffers carry over
      EXPECT_TRUE(out == plain) << c.alg << " " << n;
      EXPECT_EQ(node.GetDecryptedStreamSize(), static_cast<int64_t>(n));
      EXPECT_EQ(node.GetEncryptionHeaderSize(), 0);
      unsigned char buf[4];
      EXPECT_FALSE(node.GetEncryptionHeaderData(buf, 4));
    }
}

TEST(PkwDecrypt, HeaderRefusals) {
  // Two recipients, so that the cuts below also fall inside the hash fields and the recipient
  // records.
  Member m = BuildMember("pw", kPkwAes128, false, true, Bytes(10, 1), 2);
  QvPkwDecrypt node(m.crc, m.usize, m.CompressedSize(true));
  auto accepts = [&](const Bytes& h) {
    // Starting from Reset keeps one refused header from influencing the next try.
    node.Reset(m.crc, m.usize, m.CompressedSize(true));
    return node.SetHeaderInfo(reinterpret_cast<const char*>(h.data()), static_cast<unsigned>(h.size()));
  };
  EXPECT_TRUE(accepts(m.header));
  Bytes h = m.header;
  // Offsets as BuildMember writes them: 0 holds the value 3, 2 the algorithm, 4 the key bits and 6
  // the flags, whose lowest bit must be set.
  h[0] = 2;
  EXPECT_FALSE(accepts(h));
  h = m.header;
  h[4] = 0x00, h[5] = 0x01;  // 0x660E with 256 bits
  EXPECT_FALSE(accepts(h));
  h = m.header;
  h[6] &= ~1;
  EXPECT_FALSE(accepts(h));
  h = m.header;
  // The fields must fill the given length exactly, so one byte too many is refused as well.
  h.push_back(0);
  EXPECT_FALSE(accepts(h));
  for (size_t cut = 1; cut < m.header.size(); ++cut) EXPECT_FALSE(accepts(Bytes(m.header.begin(), m.header.begin() + static_cast<long>(cut)))) << cut;
  // A refused header, or a data size below zero, answers false to every password.
  node.Reset(m.crc, m.usize, m.CompressedSize(true));
  node.SetIVInfo(reinterpret_cast<const char*>(m.iv.data()), 16);
  EXPECT_FALSE(node.SetHeaderInfo(reinterpret_cast<const char*>(m.header.data()), 5));
  EXPECT_FALSE(node.ValidatePassword(QvLib::QvString(L"pw")));
  // IV, header and their length fields alone exceed 10 bytes, so the data size comes out negative.
  // The header still parses; the password check is what refuses.
  node.Reset(m.crc, m.usize, 10);
  node.SetIVInfo(reinterpret_cast<const char*>(m.iv.data()), 16);
  EXPECT_TRUE(node.SetHeaderInfo(reinterpret_cast<const char*>(m.header.data()), static_cast<unsigned>(m.header.size())));
  EXPECT_FALSE(node.ValidatePassword(QvLib::QvString(L"pw")));
}

TEST(PkwDecrypt, DamagedDataFailsWith7014) {
  Bytes plain = Pattern(1000, 4);
  Member m = BuildMember("pw", kPkwAes256, false, true, plain);
  QvPkwDecrypt node(0, 0, 0);
  // Not a multiple of 16: the last partial block fails.
  Member cut = m;
  // 1000 bytes pad to 1008, and 1003 remain: 62 blocks and 11 bytes. Prepare computes the
  // compressed size from the shortened data, so the partial block is what fails, not a size
  // mismatch.
  cut.data.resize(cut.data.size() - 5);
  ASSERT_TRUE(Prepare(node, cut, true, "pw"));
  try {
    QvRunMemoryPipe({&node}, cut.data);
    FAIL();
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 7014);
  }
  // Damage in the last block spoils the padding.
  Member bad = m;
  // Byte 988 of 1008 is in the next-to-last ciphertext block (976 to 991). In CBC a flipped bit
  // there flips the same bit in the following plain block, here byte 1004, one of the eight
  // padding bytes 1000 to 1007: 0x08 becomes 0x48.
  bad.data[bad.data.size() - 20] ^= 0x40;
  ASSERT_TRUE(Prepare(node, bad, true, "pw"));
  EXPECT_THROW(QvRunMemoryPipe({&node}, bad.data), QvLib::QvError);
  // Running without an accepted password is refused.
  node.Reset(0, 0, 0);
  EXPECT_THROW(QvRunMemoryPipe({&node}, m.data), QvLib::QvError);
}

TEST(PkwDecrypt, ShortStoredIvIsHeldWithinItsLength) {
  Bytes plain = Pattern(5000, 21);
  // 4 and 10 bytes are shorter than an AES block, 24 is longer. The whole IV still enters the
  // session key's material, so a 4-byte IV gives 4 + 16 = 20 bytes.
  for (size_t ivLen : {size_t(4), size_t(10), size_t(16), size_t(24)}) {
    // The remainder test picks Triple DES random data for lengths 16 and 24, AES for 4 and 10.
    Member m = BuildMember("pw", kPkwAes192, ivLen % 8 == 0, true, plain, 0, ivLen);
    QvPkwDecrypt node(0, 0, 0);
    ASSERT_TRUE(Prepare(node, m, true, "pw")) << ivLen;
    EXPECT_TRUE(QvRunMemoryPipe({&node}, m.data) == plain) << ivLen;
  }
}

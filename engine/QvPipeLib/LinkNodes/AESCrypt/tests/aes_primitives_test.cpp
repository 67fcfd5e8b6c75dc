// The Zip AES primitives: FIPS-197 AES, RFC 2202 HMAC-SHA1 and RFC 6070 PBKDF2 known answers, the
// counter mode's split invariance, the file-encryption context against members that 7z wrote and 7z
// reading what we wrote, and the entropy-pool generator. AES runs on AES-NI and on the portable rounds.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "QvLib/QvDigestCpu.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAes.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvPrng.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvRandomData.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvSha1Hmac.h"
#include "QvPipeLib/LinkNodes/AESCrypt/tests/CryptoTestUtil.h"
#include "QvLib/QvSingleton.h"

using namespace QvPipeLib;
using namespace QvCryptoTest;

namespace {

// Runs every TEST_P below once per parameter value, with the portable path forced when it is true.
// The switch outlives a single test, so TearDown puts back the value found by SetUp instead of
// assuming it was off.
class BothKernels : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Must be read before the switch is changed, or TearDown would restore this case's own
    // parameter.
    was_ = QvLib::QvCpuPortableForced();
    QvLib::QvCpuForcePortable(GetParam());
  }
  void TearDown() override { QvLib::QvCpuForcePortable(was_); }
  bool was_ = false;
};

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

}  // namespace

// One 32-byte key serves all three sizes, because the shorter keys are its first 16 and 24 bytes.
// Decryption starts from the ciphertext just produced, so it has to bring back the plaintext under
// the same key.
TEST_P(BothKernels, Fips197KnownAnswers) {
  const auto pt = FromHex("00112233445566778899aabbccddeeff");
  const auto key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
  struct {
    unsigned bytes;
    const char* ct;
  } cases[] = {{16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
               {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
               {32, "8ea2b7ca516745bfeafc49904b496089"}};
  // Key lengths are accepted in bytes or in bits, so each case runs twice: 16 and 128, 24 and 192,
  // 32 and 256 must give the same ciphertext.
  for (auto& c : cases)
    for (unsigned len : {c.bytes, c.bytes * 8}) {
      aes_ctx e{}, d{};
      ASSERT_TRUE(aes_set_encrypt_key(key.data(), len, &e));
      ASSERT_TRUE(aes_set_decrypt_key(key.data(), len, &d));
      unsigned char out[16], back[16];
      ASSERT_TRUE(aes_encrypt_block(pt.data(), out, &e));
      EXPECT_EQ(Hex(out, 16), c.ct) << len;
      ASSERT_TRUE(aes_decrypt_block(out, back, &d));
      EXPECT_EQ(Hex(back, 16), Hex(pt)) << len;
      // Each context works only in its own direction.
      EXPECT_FALSE(aes_decrypt_block(out, back, &e));
      EXPECT_FALSE(aes_encrypt_block(pt.data(), out, &d));
    }
}

// The context gets a valid 16-byte key first, so the rejected length 20 has to drop a working key
// schedule. If the old one survived, the encryption after it would succeed with a stale key.
TEST_P(BothKernels, BadKeyLengthLeavesContextUnkeyed) {
  unsigned char key[32] = {}, in[16] = {}, out[16];
  // The filler shows that the refused encryption writes nothing, since any stored byte would
  // almost surely differ from 0x5A.
  std::memset(out, 0x5A, sizeof out);
  aes_ctx c{};
  ASSERT_TRUE(aes_set_encrypt_key(key, 16, &c));
  EXPECT_FALSE(aes_set_encrypt_key(key, 20, &c));
  EXPECT_FALSE(aes_encrypt_block(in, out, &c));
  for (unsigned char b : out) EXPECT_EQ(b, 0x5A);
}

TEST(HmacSha1, Rfc2202) {
  struct {
    std::vector<unsigned char> key, data;
    const char* mac;
  } cases[] = {
      {std::vector<unsigned char>(20, 0x0b), Bytes("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::vector<unsigned char>(20, 0xaa), std::vector<unsigned char>(50, 0xdd),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<unsigned char>(50, 0xcd),
       "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::vector<unsigned char>(20, 0x0c), Bytes("Test With Truncation"), "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::vector<unsigned char>(80, 0xaa), Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::vector<unsigned char>(80, 0xaa),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // No fixture sets the kernel here, so the loop switches it by hand and runs every vector on both
  // settings.
  for (bool portable : {false, true}) {
    QvLib::QvCpuForcePortable(portable);
    for (auto& c : cases) {
      unsigned char mac[20];
      hmac_sha1(c.key.data(), c.key.size(), c.data.data(), c.data.size(), mac, 20);
      EXPECT_EQ(Hex(mac, 20), c.mac);
      // The key in several pieces (crossing the 64-byte block) and the data in two.
      hmac_ctx h;
      hmac_sha1_init(&h);
      hmac_sha1_begin(&h);
      // The key is cut at a third and at five sixths. The 80-byte keys split into 26, 40 and 14
      // bytes, so the middle piece runs over byte 64, where a longer key has to be hashed; "Jefe"
      // splits into 1, 2 and 1.
      size_t k1 = c.key.size() / 3, k2 = c.key.size() * 5 / 6;
      EXPECT_EQ(hmac_sha1_key(c.key.data(), k1, &h), 0);
      EXPECT_EQ(hmac_sha1_key(c.key.data() + k1, k2 - k1, &h), 0);
      EXPECT_EQ(hmac_sha1_key(c.key.data() + k2, c.key.size() - k2, &h), 0);
      // Five bytes is less than any data in the table; the shortest, "Hi There", leaves three for
      // the second call.
      hmac_sha1_data(c.data.data(), 5, &h);
      // Key bytes are refused once data has begun. The refusal must also leave the running state
      // alone, because the MAC compared below is still the one for the original key.
      EXPECT_EQ(hmac_sha1_key(c.key.data(), 1, &h), -1);
      hmac_sha1_data(c.data.data() + 5, c.data.size() - 5, &h);
      // A shortened MAC is the leading part of the full one: 10 bytes match the first 20 hex
      // digits.
      unsigned char mac2[10];
      hmac_sha1_end(mac2, 10, &h);
      EXPECT_EQ(Hex(mac2, 10), std::string(c.mac).substr(0, 20));
    }
  }
  // Leaves the switch off, so later tests without the fixture start unforced.
  QvLib::QvCpuForcePortable(false);
}

TEST(Pbkdf2, Rfc6070) {
  struct {
    std::string pwd, salt;
    unsigned iter, len;
    const char* key;
  } cases[] = {
      {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  // Lengths come from size(), which keeps the zero bytes inside the last case's password and salt.
  // The 25-byte case needs more than one 20-byte SHA-1 output, so it also covers joining a second,
  // cut block.
  for (auto& c : cases) {
    std::vector<unsigned char> key(c.len);
    derive_key(reinterpret_cast<const unsigned char*>(c.pwd.data()), static_cast<unsigned>(c.pwd.size()),
               reinterpret_cast<const unsigned char*>(c.salt.data()), static_cast<unsigned>(c.salt.size()), c.iter,
               key.data(), c.len);
    EXPECT_EQ(Hex(key), c.key);
  }
  // With zero iterations the output must be cleared. The 0xEE fill tells that apart from a buffer
  // that was never written, and 30 bytes reach past the first 20-byte block.
  std::vector<unsigned char> zero(30, 0xEE);
  derive_key(reinterpret_cast<const unsigned char*>("pw"), 2, reinterpret_cast<const unsigned char*>("s"), 1, 0,
             zero.data(), 30);
  EXPECT_EQ(zero, std::vector<unsigned char>(30, 0));
}

// Three contexts get the same password and salt, and the same data goes through them whole, in
// pieces in place, and in pieces from buffer to buffer. The ciphertext may depend only on the
// position in the stream, not on how the calls were cut.
TEST_P(BothKernels, FcryptInitLimitsAndDeterminism) {
  fcrypt_ctx a, b;
  unsigned char salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, va[2], vb[2];
  std::vector<unsigned char> pwd(129, 'p');
  // The refusals sit just outside the limits: 129 password bytes against the accepted 128, and
  // modes 0 and 4 around the valid 1 to 3. The same context is then initialized properly, so a
  // refusal must not spoil it.
  EXPECT_EQ(fcrypt_init(3, pwd.data(), 129, salt, va, &a), kFcryptPasswordTooLong);
  EXPECT_EQ(fcrypt_init(0, pwd.data(), 5, salt, va, &a), kFcryptBadMode);
  EXPECT_EQ(fcrypt_init(4, pwd.data(), 5, salt, va, &a), kFcryptBadMode);
  ASSERT_EQ(fcrypt_init(3, pwd.data(), 128, salt, va, &a), 0);
  ASSERT_EQ(fcrypt_init(3, pwd.data(), 128, salt, vb, &b), 0);
  EXPECT_EQ(Hex(va, 2), Hex(vb, 2));
  auto data = Pattern(1000, 3);
  auto x = data, y = data;
  encr_data(x.data(), x.size(), &a);
  // The same keystream in pieces of 1, 15, 16 and 17 bytes.
  size_t pos = 0;
  // One round of pieces is 49 bytes, one more than three AES blocks, so each round starts a byte
  // further into a block: at offsets 0, 1, 2 and so on. The last piece is clipped to the 4 bytes
  // left after 996.
  const size_t pieces[] = {1, 15, 16, 17};
  for (int i = 0; pos < y.size(); ++i) {
    size_t n = std::min(pieces[i % 4], y.size() - pos);
    encr_data(y.data() + pos, n, &b);
    pos += n;
  }
  EXPECT_EQ(x, y);
  EXPECT_NE(x, data);
  // From one buffer into another, in pieces of 1, 127, 128 and 129 bytes (around the eight-block
  // stride of the accelerated kernel): the same ciphertext, the input untouched.
  fcrypt_ctx c;
  unsigned char vc[2];
  ASSERT_EQ(fcrypt_init(3, pwd.data(), 128, salt, vc, &c), 0);
  const auto before = data;
  std::vector<unsigned char> z(data.size(), 0);
  // These add up to 385 bytes, again one over a multiple of 16, so the long pieces also begin in
  // the middle of a block. The last call gets the 102 bytes left after 898.
  const size_t copyPieces[] = {1, 127, 128, 129};
  pos = 0;
  for (int i = 0; pos < z.size(); ++i) {
    size_t n = std::min(copyPieces[i % 4], z.size() - pos);
    encr_data_copy(data.data() + pos, z.data() + pos, n, &c);
    pos += n;
  }
  EXPECT_EQ(z, x);
  EXPECT_EQ(data, before);
  unsigned char m1[10], m2[10], m3[10];
  EXPECT_EQ(fcrypt_end(m1, &a), 10);
  EXPECT_EQ(fcrypt_end(m2, &b), 10);
  EXPECT_EQ(fcrypt_end(m3, &c), 10);
  // Both contexts processed the same ciphertext, so their authentication codes agree however it
  // was split.
  EXPECT_EQ(Hex(m1, 10), Hex(m2, 10));
}

// Encrypting zeros exposes the keystream itself, as the counter mode only XORs it in. It is
// compared with AES of a block whose first byte is 1 and the rest 0, which fixes both the starting
// value and the little-endian byte order of the counter. Borrowing the context's own key schedule
// avoids deriving the key again.
TEST_P(BothKernels, FirstKeystreamBlockIsCounterOne) {
  fcrypt_ctx f;
  unsigned char salt[8] = {}, ver[2];
  ASSERT_EQ(fcrypt_init(1, reinterpret_cast<const unsigned char*>("pw"), 2, salt, ver, &f), 0);
  unsigned char block[16] = {}, one[16] = {1}, ks[16];
  aes_encrypt_block(one, ks, &f.encr_ctx);
  encr_data(block, 16, &f);
  EXPECT_EQ(Hex(block, 16), Hex(ks, 16));
}

// The suffix names the kernel in the test's name, so a failure shows which setting it ran under.
INSTANTIATE_TEST_SUITE_P(Kernels, BothKernels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Portable" : "Accelerated"; });

// Members that 7z encrypted with AES decrypt and authenticate with our context, and members we
// encrypt are read back by 7z.
TEST(FileCryptPeers, SevenZipBothWays) {
  TempDir dir;
  const std::string pwd = "s3cret Pass-word!";  // 7z takes only ASCII passwords for Zip
  // The size is 18750 whole AES blocks and one byte, so the stream ends in a partial block.
  auto plain = Pattern(300001, 77);
  WriteFile(dir / "plain.bin", plain);
  for (int mode = 1; mode <= 3; ++mode) {
    std::string zip = dir / ("m" + std::to_string(mode) + ".zip");
    int st = 0;
    // The mode selects the key size: 1, 2 and 3 give AES128, AES192 and AES256. Level 0 stores the
    // data, so decrypting the member yields the plain file directly, with nothing to decompress.
    RunCommand("cd " + dir.path + " && 7z a -tzip -mx=0 -mem=AES" + std::to_string(64 + 64 * mode) + " '-p" + pwd +
                   "' " + zip + " plain.bin >/dev/null 2>&1",
               &st);
    ASSERT_EQ(st, 0);
    std::istringstream meta(
        RunCommand("python3 " + ZipMemberScript() + " raw " + zip + " plain.bin " + (dir / "raw.bin")));
    int method = 0;
    meta >> method;
    // Zip marks an AES-encrypted member with method 99, so this proves that 7z did encrypt it.
    ASSERT_EQ(method, 99);
    auto raw = ReadFile(dir / "raw.bin");
    const size_t salt_len = static_cast<size_t>(fcrypt_salt_length(mode));
    // The member is laid out as salt, 2 verifier bytes, ciphertext and a 10-byte code. The offsets
    // used below rely on this length being right.
    ASSERT_EQ(raw.size(), salt_len + 2 + plain.size() + 10);
    fcrypt_ctx c;
    unsigned char ver[2];
    ASSERT_EQ(fcrypt_init(mode, reinterpret_cast<const unsigned char*>(pwd.data()), static_cast<unsigned>(pwd.size()),
                          raw.data(), ver, &c),
              0);
    // The verifier comes out of the key derivation, so a match shows that password and salt were
    // handled alike before any data is decrypted.
    EXPECT_EQ(Hex(ver, 2), Hex(raw.data() + salt_len, 2));
    std::vector<unsigned char> body(raw.begin() + static_cast<long>(salt_len) + 2, raw.end() - 10);
    // The cut at 100 falls 4 bytes into the seventh block, so the second call must go on with the
    // rest of that keystream block.
    fcrypt_decrypt(body.data(), 100, &c);
    fcrypt_decrypt(body.data() + 100, body.size() - 100, &c);
    EXPECT_TRUE(body == plain) << mode;
    unsigned char mac[10];
    fcrypt_end(mac, &c);
    EXPECT_EQ(Hex(mac, 10), Hex(raw.data() + raw.size() - 10, 10));

    // Our side: a fresh salt, encrypt, and a stored AE-2 member around it.
    std::vector<unsigned char> out(salt_len + 2);
    // The salt has to be in place before fcrypt_init, which derives the keys from it and writes
    // the verifier right behind it.
    QvLib::QvSingleton<QvRandomData>::Instance().GetRandomData(out.data(), static_cast<unsigned>(salt_len));
    ASSERT_EQ(fcrypt_init(mode, reinterpret_cast<const unsigned char*>(pwd.data()), static_cast<unsigned>(pwd.size()),
                          out.data(), out.data() + salt_len, &c),
              0);
    std::vector<unsigned char> enc = plain;
    fcrypt_encrypt(enc.data(), enc.size(), &c);
    out.insert(out.end(), enc.begin(), enc.end());
    // Room for the code is made first, since resizing can move the buffer; the address is then
    // taken from the new end.
    out.resize(out.size() + 10);
    fcrypt_end(out.data() + out.size() - 10, &c);
    WriteFile(dir / "ours.bin", out);
    // The mode is stored as one byte, 01 to 03, from which 7z learns the key size.
    std::string extra = "0199070002004145" + Hex(std::vector<unsigned char>{static_cast<unsigned char>(mode)}) + "0000";
    std::string ours = dir / "ours.zip";
    RunCommand("python3 " + ZipMemberScript() + " build " + ours + " plain.bin 99 1 0 " +
               std::to_string(plain.size()) + " " + extra + " " + (dir / "ours.bin"));
    std::filesystem::create_directory(dir / "x");
    RunCommand("7z x -y '-p" + pwd + "' -o" + (dir / "x") + " " + ours + " >/dev/null 2>&1", &st);
    EXPECT_EQ(st, 0) << mode;
    EXPECT_TRUE(ReadFile(dir / "x/plain.bin") == plain) << mode;
    // A wrong password must fail, which shows that the success above depended on the password.
    RunCommand("7z t '-pwrong' " + ours + " >/dev/null 2>&1", &st);
    EXPECT_NE(st, 0);
    // Without this, a file extracted for one mode could pass for the result of the next.
    std::filesystem::remove_all(dir / "x");
  }
}

namespace {
// Hands out at most 7 bytes a call, so the generator has to keep asking until its pool is full.
// The caller's counter both shapes the bytes (7, 38, 69, ...) and records how many were taken,
// which the test uses to count refreshes.
int FixedEntropy(void* ctx, unsigned char* dst, unsigned int len) {
  auto* counter = static_cast<unsigned*>(ctx);
  unsigned n = len < 7 ? len : 7;
  for (unsigned i = 0; i < n; ++i) dst[i] = static_cast<unsigned char>((*counter)++ * 31 + 7);
  return static_cast<int>(n);
}
}  // namespace

// Each generator has its own counter starting at zero, so both see identical entropy, and any
// difference in output comes from how the requests were split.
TEST(Prng, SplitInvarianceAndRefresh) {
  unsigned c1 = 0, c2 = 0;
  prng_ctx a, b;
  prng_init(FixedEntropy, &c1, &a);
  prng_init(FixedEntropy, &c2, &b);
  unsigned after_init = c1;
  EXPECT_EQ(after_init, 2u * kPrngPoolSize);  // two refreshes at start
  unsigned char x[600], y[600];
  prng_rand(x, 600, &a);
  EXPECT_EQ(c1 - after_init, 2u * kPrngPoolSize);  // 600 bytes refresh the pool twice
  prng_rand(y, 200, &b);
  prng_rand(y + 200, 200, &b);
  prng_rand(y + 400, 200, &b);
  EXPECT_EQ(0, std::memcmp(x, y, 600));
  // Bytes 0 to 259 must differ from bytes 260 to 519, so the output does not simply repeat.
  EXPECT_NE(0, std::memcmp(x, x + 260, 260));
  prng_end(&a);
  prng_end(&b);
}

TEST(RandomData, FreshBytesAndNullBuffer) {
  auto& r = QvLib::QvSingleton<QvRandomData>::Instance();
  ASSERT_TRUE(r.IsAvailable());
  // Both buffers start out equal, so the comparison also fails if neither call writes anything.
  unsigned char a[16] = {}, b[16] = {};
  r.GetRandomData(a, 16);
  r.GetRandomData(b, 16);
  EXPECT_NE(0, std::memcmp(a, b, 16));
  r.GetRandomData(nullptr, 16);  // reported, nothing written
}

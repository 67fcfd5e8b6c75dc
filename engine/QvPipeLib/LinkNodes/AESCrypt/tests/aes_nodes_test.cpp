// The Zip AES nodes in a pipe: round trips at every key size over sizes and buffer splits (the code
// straddling two buffers included), tampering, wrong passwords, fresh salts, header bounds, empty
// members, and members read and written by 7z; the helper thread's job order.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "QvLib/QvDigestCpu.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncrypt.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoWorker.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/LinkNodes/AESCrypt/tests/CryptoTestUtil.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using namespace QvCryptoTest;
using Bytes = std::vector<uint8_t>;

namespace {

// Encrypts with one node, decrypts with another, and compares the plaintext and the authentication
// result. Encrypt keeps the header apart from the body, and Decrypt feeds both back in the order a
// reading node needs: key size, salt, verifier, password, data. Tests of reused or misused nodes
// drive QvAesEncrypt or QvAesDecrypt directly, one test trades zip members with 7z, and the last
// exercises QvCryptoWorker alone.
struct Encrypted {
  Bytes header, body;  // salt + verifier; ciphertext + code
};

Encrypted Encrypt(const QvLib::QvString& pw, unsigned short bits, const Bytes& plain, std::vector<size_t> pieces = {}) {
  QvAesEncrypt enc(pw, bits);
  Encrypted e;
  e.header.resize(static_cast<size_t>(enc.GetEncryptionHeaderSize()));
  EXPECT_TRUE(enc.GetEncryptionHeaderData(e.header.data(), static_cast<unsigned>(e.header.size())));
  e.body = QvRunMemoryPipe({&enc}, plain, pieces);
  return e;
}

// Decrypts; answers the plaintext and whether it authenticated.
std::pair<Bytes, bool> Decrypt(const QvLib::QvString& pw, unsigned short bits, const Encrypted& e,
                               std::vector<size_t> pieces = {}) {
  QvAesDecrypt dec(static_cast<long long>(e.header.size() + e.body.size()));
  dec.SetKeySize(bits);
  // The salt size follows from the key size, so SetKeySize has to come first. It also marks where
  // the verifier starts: byte 8, 12 or 16.
  const unsigned salt = dec.GetSALTSize();
  dec.SetSALTInfo(reinterpret_cast<const char*>(e.header.data()), salt);
  dec.SetPwVerifierInfo(reinterpret_cast<const char*>(e.header.data()) + salt, 2);
  EXPECT_FALSE(dec.IsAuthenticationOK());
  if (!dec.ValidatePassword(pw)) return {{}, false};
  Bytes out = QvRunMemoryPipe({&dec}, e.body, pieces);
  return {out, dec.IsAuthenticationOK()};
}

}  // namespace

TEST(AesNodes, RoundTripEveryKeySizeSizeAndSplit) {
  const QvLib::QvString pw(L"correct horse");
  for (unsigned short bits : {128, 192, 256})
    for (size_t n : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(17), size_t(1000), size_t(3 << 20) + 7}) {
      Bytes plain = Pattern(n, static_cast<unsigned>(n + bits));
      // The last split is n + 5 bytes, which cuts the n + 10 byte body in the middle of its code;
      // for an empty plaintext it is 1 instead.
      for (const auto& pieces : std::vector<std::vector<size_t>>{{}, {1, 7, 65536, 13}, {n + 5 > 5 ? n + 5 : 1}}) {
        Encrypted e = Encrypt(pw, bits, plain, pieces);
        ASSERT_EQ(e.header.size(), bits / 16u + 2u);
        ASSERT_EQ(e.body.size(), n + 10);
        // Shorter ciphertext could equal its plaintext by chance: a single byte does so about once
        // in 256 runs.
        if (n >= 16) {
          EXPECT_NE(Bytes(e.body.begin(), e.body.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
        }
        auto [out, ok] = Decrypt(pw, bits, e, pieces);
        EXPECT_TRUE(ok) << bits << " " << n;
        EXPECT_TRUE(out == plain) << bits << " " << n;
      }
    }
}

TEST(AesNodes, CodeStraddlingTwoBuffers) {
  const QvLib::QvString pw(L"pw");
  Bytes plain = Pattern(5000, 9);
  Encrypted e = Encrypt(pw, 256, plain);
  // The code fills bytes 5000 to 5009. A cut at 5000 leaves it whole in the second buffer, 5001,
  // 5005 and 5009 split it, and 4999 puts the last ciphertext byte in front of it.
  for (size_t cut : {size_t(5000), size_t(5001), size_t(5005), size_t(5009), size_t(4999)}) {
    auto [out, ok] = Decrypt(pw, 256, e, {cut, 1 << 20});
    EXPECT_TRUE(ok) << cut;
    EXPECT_TRUE(out == plain) << cut;
  }
}

TEST(AesNodes, TamperingFailsAuthenticationButKeepsLength) {
  const QvLib::QvString pw(L"pw");
  Bytes plain = Pattern(70000, 4);
  Encrypted e = Encrypt(pw, 128, plain);
  // These offsets hit the first and last ciphertext byte and the first and last byte of the code.
  // The plaintext still comes out at full length, so a caller must look at IsAuthenticationOK
  // before relying on it.
  for (size_t at : {size_t(0), size_t(69999), size_t(70000), size_t(70009)}) {
    Encrypted bad = e;
    bad.body[at] ^= 0x10;
    auto [out, ok] = Decrypt(pw, 128, bad);
    EXPECT_FALSE(ok) << at;
    EXPECT_EQ(out.size(), plain.size()) << at;
  }
  // A member cut short fails the check too.
  Encrypted cut = e;
  cut.body.resize(cut.body.size() - 3);
  // The node is told the full 70020 bytes (10 of header, 70010 of body) but receives 3 fewer, so
  // only 7 code bytes arrive.
  QvAesDecrypt dec(static_cast<long long>(e.header.size() + e.body.size()));
  dec.SetKeySize(128);
  dec.SetSALTInfo(reinterpret_cast<const char*>(e.header.data()), 8);
  dec.SetPwVerifierInfo(reinterpret_cast<const char*>(e.header.data()) + 8, 2);
  ASSERT_TRUE(dec.ValidatePassword(pw));
  QvRunMemoryPipe({&dec}, cut.body);
  EXPECT_FALSE(dec.IsAuthenticationOK());
}

TEST(AesNodes, WrongPasswordThenRight) {
  Bytes plain = Pattern(100, 1);
  Encrypted e = Encrypt(QvLib::QvString(L"right"), 192, plain);
  QvAesDecrypt dec(static_cast<long long>(e.header.size() + e.body.size()));
  dec.SetKeySize(192);
  dec.SetSALTInfo(reinterpret_cast<const char*>(e.header.data()), 12);
  dec.SetPwVerifierInfo(reinterpret_cast<const char*>(e.header.data()) + 12, 2);
  // The verifier is 16 bits: pick wrong passwords whose verifier differs (all but ~1 in 65536).
  EXPECT_FALSE(dec.ValidatePassword(QvLib::QvString(L"wrong")));
  // A null password is turned down as well, and neither refusal spoils the stored salt and
  // verifier: the right password still succeeds on the same node.
  EXPECT_FALSE(dec.ValidatePassword(QvLib::QvString(QvLib::NullQvString{})));
  EXPECT_TRUE(dec.ValidatePassword(QvLib::QvString(L"right")));
  EXPECT_TRUE(QvRunMemoryPipe({&dec}, e.body) == plain);
  EXPECT_TRUE(dec.IsAuthenticationOK());
}

TEST(AesNodes, FreshSaltPerNodeAndReset) {
  const QvLib::QvString pw(L"same");
  Bytes plain = Pattern(64, 2);
  Encrypted a = Encrypt(pw, 256, plain), b = Encrypt(pw, 256, plain);
  EXPECT_NE(a.header, b.header);
  EXPECT_NE(a.body, b.body);
  QvAesEncrypt enc(pw, 256);
  unsigned char h1[18], h2[18];
  ASSERT_TRUE(enc.GetEncryptionHeaderData(h1, 18));
  // Reset must draw a new salt even for the same password and key size. Only the 16 salt bytes are
  // compared below, so a differing verifier alone cannot pass the test.
  enc.Reset(pw, 256);
  ASSERT_TRUE(enc.GetEncryptionHeaderData(h2, 18));
  EXPECT_NE(0, std::memcmp(h1, h2, 16));
}

TEST(AesNodes, HeaderBoundsAndBaseDefaults) {
  QvAesEncrypt enc(QvLib::QvString(L"x"), 128);
  EXPECT_EQ(enc.GetEncryptionHeaderSize(), 10);
  EXPECT_EQ(enc.GetSaltSize(), 8u);
  EXPECT_EQ(enc.GetPwVerifierSize(), 2u);
  EXPECT_EQ(enc.GetMacSize(), 10u);
  // One byte less than the 10-byte header; the 0xCC fill shows that a refused call writes nothing,
  // not even part of the salt.
  unsigned char small[9];
  std::memset(small, 0xCC, sizeof small);
  EXPECT_FALSE(enc.GetEncryptionHeaderData(small, 9));
  for (unsigned char c : small) EXPECT_EQ(c, 0xCC);
  EXPECT_FALSE(enc.GetEncryptionHeaderData(nullptr, 100));
  EXPECT_FALSE(enc.ValidatePassword(QvLib::QvString(L"x")));
  EXPECT_EQ(enc.GetEncryptedStreamSize(), 0);
  QvAesDecrypt dec(100);
  unsigned char buf[32];
  EXPECT_FALSE(dec.GetEncryptionHeaderData(buf, 32));
  EXPECT_FALSE(dec.IsAuthenticationOK());
  dec.SetKeySize(256);
  EXPECT_EQ(dec.GetSALTSize(), 16u);
  EXPECT_EQ(dec.GetEncryptionHeaderSize(), 18);
  dec.SetKeySize(100);
  EXPECT_EQ(dec.GetSALTSize(), 0u);
}

TEST(AesNodes, MisuseIsReportedNotRun) {
  unsigned long before = QvLib::QvHookReportCount();
  QvAesDecrypt dec(100);
  dec.SetKeySize(128);
  dec.SetSALTInfo("12345678", 7);  // wrong length
  EXPECT_FALSE(dec.ValidatePassword(QvLib::QvString(L"pw")));
  EXPECT_GT(QvLib::QvHookReportCount(), before);
  Bytes in(50, 1);
  EXPECT_THROW(QvRunMemoryPipe({&dec}, in), QvLib::QvError);  // never run unkeyed

  // 129 characters are one over kFcryptMaxPasswordLength, and 'a' takes one byte in UTF-8, so
  // characters equal bytes here. The constructor only reports the problem; the throw comes when
  // the node runs. The 128 characters further down are the longest accepted length.
  std::wstring longpw(129, L'a');
  before = QvLib::QvHookReportCount();
  QvAesEncrypt enc(QvLib::QvString(longpw.c_str()), 256);
  EXPECT_GT(QvLib::QvHookReportCount(), before);
  EXPECT_THROW(QvRunMemoryPipe({&enc}, in), QvLib::QvError);
  std::wstring maxpw(128, L'a');
  Encrypted e = Encrypt(QvLib::QvString(maxpw.c_str()), 256, in);
  EXPECT_TRUE(Decrypt(QvLib::QvString(maxpw.c_str()), 256, e).second);
}

TEST(AesNodes, NonAsciiPasswordIsKeyedAsUtf8) {
  const wchar_t* w = L"p\u00e4ss\u20ac\U0001D11E";
  QvNarrowPassword narrow{QvLib::QvString(w)};
  // Covers each UTF-8 length: 70, c3a4, 73, 73, e282ac and f09d849e, 11 bytes in all. The last
  // needs a wchar_t that holds U+1D11E in one unit.
  EXPECT_EQ(Hex(narrow.Data(), narrow.Size()), "70c3a47373e282acf09d849e");
  Bytes plain = Pattern(3000, 5);
  Encrypted e = Encrypt(QvLib::QvString(w), 256, plain);
  auto [out, ok] = Decrypt(QvLib::QvString(w), 256, e);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(out == plain);
}

TEST(AesNodes, SevenZipPeers) {
  TempDir dir;
  const std::string pw = "Peer-Pass 42";
  const QvLib::QvString qpw(pw.c_str());
  Bytes plain = Pattern(1234567, 11);
  WriteFile(dir / "data.bin", plain);
  for (unsigned short bits : {128, 192, 256}) {
    std::string zip = dir / ("p" + std::to_string(bits) + ".zip");
    int st = 0;
    // -mx=0 stores the file uncompressed, so decrypting the member yields data.bin itself with no
    // inflating step.
    RunCommand("cd " + dir.path + " && 7z a -tzip -mx=0 -mem=AES" + std::to_string(bits) + " '-p" + pw + "' " + zip +
                   " data.bin >/dev/null 2>&1",
               &st);
    ASSERT_EQ(st, 0);
    RunCommand("python3 " + ZipMemberScript() + " raw " + zip + " data.bin " + (dir / "raw.bin"));
    Bytes raw = ReadFile(dir / "raw.bin");
    const size_t salt = bits / 16u;
    Encrypted theirs{Bytes(raw.begin(), raw.begin() + static_cast<long>(salt) + 2),
                     Bytes(raw.begin() + static_cast<long>(salt) + 2, raw.end())};
    auto [out, ok] = Decrypt(qpw, bits, theirs, {4096, 1 << 20, 77});
    EXPECT_TRUE(ok) << bits;
    EXPECT_TRUE(out == plain) << bits;

    Encrypted ours = Encrypt(qpw, bits, plain, {100000, 3});
    Bytes member = ours.header;
    member.insert(member.end(), ours.body.begin(), ours.body.end());
    WriteFile(dir / "ours.bin", member);
    // The Zip AES extra field in hex; its strength digit is bits / 64 - 1, giving 1, 2 or 3 for
    // 128, 192 or 256 bits.
    std::string extra = "01990700020041450" + std::to_string(bits / 64 - 1) + "0000";
    RunCommand("python3 " + ZipMemberScript() + " build " + (dir / "ours.zip") + " data.bin 99 1 0 " +
               std::to_string(plain.size()) + " " + extra + " " + (dir / "ours.bin"));
    std::filesystem::create_directory(dir / "x");
    RunCommand("7z x -y '-p" + pw + "' -o" + (dir / "x") + " " + (dir / "ours.zip") + " >/dev/null 2>&1", &st);
    EXPECT_EQ(st, 0) << bits;
    EXPECT_TRUE(ReadFile(dir / "x/data.bin") == plain) << bits;
    // Removed on every pass so the next key size cannot succeed on a file extracted earlier.
    std::filesystem::remove_all(dir / "x");
  }
}

TEST(AesNodes, AcceleratedAndPortableKernelsInteroperate) {
  const QvLib::QvString pw(L"kernels");
  Bytes plain = Pattern(200003, 12);
  for (bool encPortable : {false, true}) {
    // One side is forced onto the portable kernel and the other is not, then the roles swap; an
    // error that one kernel makes alike in both directions would slip through a plain round trip.
    // The override is cleared before the checks so later tests do not inherit it.
    QvLib::QvCpuForcePortable(encPortable);
    Encrypted e = Encrypt(pw, 256, plain, {4097});
    QvLib::QvCpuForcePortable(!encPortable);
    auto [out, ok] = Decrypt(pw, 256, e, {65536, 5});
    QvLib::QvCpuForcePortable(false);
    EXPECT_TRUE(ok) << encPortable;
    EXPECT_TRUE(out == plain) << encPortable;
  }
}

// The helper thread runs its jobs one at a time in the order given, however many may wait; Wait
// returns only when every job has finished.
TEST(CryptoWorker, JobsRunInOrderAndWaitCoversAll) {
  for (unsigned depth : {1u, 2u, 4u}) {
    QvCryptoWorker worker(depth);
    std::vector<int> order;
    // These are plain variables without a lock, which holds only while jobs never overlap and Wait
    // orders their writes before the reads. An overlap could show as most reaching 2.
    int running = 0, most = 0;
    // Later rounds check that the worker takes new jobs after a Wait.
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < 50; ++i) {
        worker.Start([&, i] {
          most = std::max(most, ++running);
          order.push_back(i);
          --running;
        });
      }
      worker.Wait();
      EXPECT_FALSE(worker.Busy());
      ASSERT_EQ(order.size(), 50u) << depth;  // read only after Wait: the jobs wrote it
      for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i) << depth;
      order.clear();
    }
    EXPECT_EQ(most, 1) << depth;
  }
}

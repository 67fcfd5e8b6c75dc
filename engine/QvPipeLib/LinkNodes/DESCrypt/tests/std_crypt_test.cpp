// Traditional Zip encryption: node round trips over sizes and buffer splits, the one-byte password
// check, header bounds, members written by `zip -P` decrypting with our nodes, our members extracted by
// unzip and 7z, and the lagged-Fibonacci generator's batch behaviour.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/tests/CryptoTestUtil.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvPng.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using namespace QvCryptoTest;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds encrypted members as 12 header bytes followed by a body of the plain data's length, and
// takes them apart again to compare. The cipher's keys move on with the bytes they process, so
// order counts: an encryptor must give its header before its body runs through the pipe, and a
// decryptor needs SetHeaderInfo, then a successful ValidatePassword, before its run. Further tests
// drive the cipher directly, exchange archives with command-line tools, and put recording nodes at
// both ends of a pipe to compare buffer addresses.
Bytes EncryptMember(const QvLib::QvString& pw, unsigned check, const Bytes& plain, std::vector<size_t> pieces = {}) {
  QvStdEncryptor enc(pw, check);
  EXPECT_EQ(enc.GetEncryptionHeaderSize(), 12);
  Bytes member(12);
  EXPECT_TRUE(enc.GetEncryptionHeaderData(member.data(), 12));
  Bytes body = QvRunMemoryPipe({&enc}, plain, pieces);
  EXPECT_EQ(enc.GetEncryptedStreamSize(), static_cast<int64_t>(plain.size()));
  member.insert(member.end(), body.begin(), body.end());
  return member;
}

// Answers false and leaves out untouched when the password check fails. A true answer says only
// that one byte matched, so callers still have to compare the data.
bool DecryptMember(const QvLib::QvString& pw, unsigned check, const Bytes& member, Bytes& out,
                   std::vector<size_t> pieces = {}) {
  QvStdDecryptor dec(check);
  dec.SetHeaderInfo(reinterpret_cast<const char*>(member.data()), 12);
  if (!dec.ValidatePassword(pw)) return false;
  out = QvRunMemoryPipe({&dec}, Bytes(member.begin() + 12, member.end()), pieces);
  EXPECT_EQ(dec.GetDecryptedStreamSize(), static_cast<int64_t>(out.size()));
  return true;
}

}  // namespace

TEST(StdCrypt, RoundTripsOverSizesSplitsAndPasswords) {
  std::wstring longpw(200, L'k');
  const QvLib::QvString passwords[] = {QvLib::QvString(L"x"), QvLib::QvString(L"gr\u00fc\u00dfe \u65e5\u672c"),
                                       QvLib::QvString(longpw.c_str())};
  for (const auto& pw : passwords)
    for (size_t n : {size_t(0), size_t(1), size_t(4095), size_t(100000), size_t(3 << 20) + 1}) {
      // The seed is n + 1, so each size gets its own data and the empty input still has a nonzero
      // seed.
      Bytes plain = Pattern(n, static_cast<unsigned>(n) + 1);
      // The CRC of the plain data serves as check value; its top byte is what the header's last
      // byte must decrypt to.
      unsigned check = QvLib::QvCrc32Update(0, plain.data(), plain.size());
      for (const auto& pieces : std::vector<std::vector<size_t>>{{}, {1, 17, 65536}}) {
        Bytes member = EncryptMember(pw, check, plain, pieces);
        // Encryption adds the 12 header bytes and no padding, so an empty input gives a member of
        // exactly 12 bytes.
        ASSERT_EQ(member.size(), n + 12);
        Bytes out;
        ASSERT_TRUE(DecryptMember(pw, check, member, out, pieces));
        EXPECT_TRUE(out == plain) << n;
      }
    }
}

TEST(StdCrypt, PasswordCheckIsTheHeadersLastByte) {
  // A header made from fixed bytes, so that which wrong passwords pass the one-byte check is known.
  const unsigned check = 0xA7000000;
  QvZipKeys k;
  const char* right = "right";
  QvZipCipher::Key(k, reinterpret_cast<const unsigned char*>(right), 5);
  // The last plain byte is the top byte of check: 0xA7000000 >> 24 is 0xA7. The other eleven only
  // have to be fixed.
  unsigned char header[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xA7};
  QvZipCipher::Encrypt(k, header, 12);
  QvStdDecryptor dec(check);
  dec.SetHeaderInfo(reinterpret_cast<const char*>(header), 12);
  int rejected = 0;
  for (int i = 0; i < 50; ++i) {
    std::string wrong = "wrong" + std::to_string(i);
    QvZipKeys w;
    QvZipCipher::Key(w, reinterpret_cast<const unsigned char*>(wrong.data()), wrong.size());
    unsigned char copy[12];
    // Decrypt works in place, so each attempt needs a fresh copy of the encrypted header.
    std::memcpy(copy, header, 12);
    QvZipCipher::Decrypt(w, copy, 12);
    bool passes = copy[11] == 0xA7;
    // The decryptor must agree with the cipher run by hand, also where a wrong password happens to
    // pass.
    EXPECT_EQ(dec.ValidatePassword(QvLib::QvString(wrong.c_str())), passes) << wrong;
    rejected += passes ? 0 : 1;
  }
  // A wrong password passes by chance about once in 256, so of 50 some 0.2 are expected to; the
  // bound of 40 leaves ample room.
  EXPECT_GT(rejected, 40);
  EXPECT_FALSE(dec.ValidatePassword(QvLib::QvString(QvLib::NullQvString{})));
  // The same decryptor accepts the right password after 51 other attempts, so a check must start
  // from fresh keys and keep the header it was given.
  EXPECT_TRUE(dec.ValidatePassword(QvLib::QvString(right)));
}

TEST(StdCrypt, HeaderBoundsEmptyMemberAndDefaults) {
  const QvLib::QvString pw(L"pw");
  QvStdEncryptor enc(pw, 0x12345678);
  unsigned char small[11];
  // The fill pattern shows that a refused call writes nothing, not even part of a header.
  std::memset(small, 0xEE, sizeof small);
  EXPECT_FALSE(enc.GetEncryptionHeaderData(small, 11));
  for (unsigned char c : small) EXPECT_EQ(c, 0xEE);
  EXPECT_FALSE(enc.GetEncryptionHeaderData(nullptr, 12));
  // An encryptor does not check passwords: it answers false even for its own.
  EXPECT_FALSE(enc.ValidatePassword(pw));
  // The failed calls left the keys alone: a real header still decrypts.
  Bytes member(12);
  ASSERT_TRUE(enc.GetEncryptionHeaderData(member.data(), 12));
  Bytes body = QvRunMemoryPipe({&enc}, Bytes{});
  EXPECT_TRUE(body.empty());
  QvStdDecryptor dec(0x12345678);
  unsigned char buf[12];
  // Making a header is the encryptor's task; a decryptor refuses although the buffer is large
  // enough.
  EXPECT_FALSE(dec.GetEncryptionHeaderData(buf, 12));
  EXPECT_EQ(dec.GetEncryptionHeaderSize(), 12);
  dec.SetHeaderInfo(reinterpret_cast<const char*>(member.data()), 12);
  EXPECT_TRUE(dec.ValidatePassword(pw));
  EXPECT_TRUE(QvRunMemoryPipe({&dec}, Bytes{}).empty());
}

TEST(StdCrypt, MisuseIsReportedNotRun) {
  // The report count is compared with this starting value, since earlier tests in the process may
  // have raised it.
  unsigned long before = QvLib::QvHookReportCount();
  QvStdDecryptor dec(0);
  dec.SetHeaderInfo("short", 5);
  EXPECT_FALSE(dec.ValidatePassword(QvLib::QvString(L"pw")));
  EXPECT_GE(QvLib::QvHookReportCount(), before + 2);
  // Without a validated password there are no keys to decrypt with, so the run must throw rather
  // than pass bytes on.
  EXPECT_THROW(QvRunMemoryPipe({&dec}, Bytes(10, 1)), QvLib::QvError);
  QvStdEncryptor enc(QvLib::QvString(QvLib::NullQvString{}), 0);
  EXPECT_THROW(QvRunMemoryPipe({&enc}, Bytes(10, 1)), QvLib::QvError);
}

TEST(StdCrypt, InfoZipPeers) {
  TempDir dir;
  const std::string pw = "zip-Pass 7";
  Bytes plain = Pattern(777777, 3);
  WriteFile(dir / "f.bin", plain);
  int st = 0;
  // zip -P: stored and deflated; our node must give back the member's stored bytes.
  for (const char* level : {"-0", "-6"}) {
    std::string zip = dir / (std::string("z") + level + ".zip");
    RunCommand("cd " + dir.path + " && zip -q " + level + " -P '" + pw + "' " + zip + " f.bin", &st);
    ASSERT_EQ(st, 0);
    std::istringstream meta(RunCommand("python3 " + ZipMemberScript() + " raw " + zip + " f.bin " + (dir / "raw.bin")));
    unsigned method, flags, crc, usize, dostime;
    std::string extra;
    meta >> method >> flags >> crc >> usize >> extra >> dostime;
    ASSERT_TRUE(flags & 1);
    // With flag bit 3 the CRC follows the data and is not known when the header is written, so the
    // check byte comes from the DOS time instead. A time of 0x6B2C becomes 0x6B2C0000, whose top
    // byte is 0x6B, the time's high byte.
    unsigned check = (flags & 8) ? dostime << 16 : crc;
    Bytes raw = ReadFile(dir / "raw.bin"), out;
    ASSERT_TRUE(DecryptMember(QvLib::QvString(pw.c_str()), check, raw, out, {4096, 100}));
    if (method == 0) {
      EXPECT_TRUE(out == plain);
    } else {  // check the deflated stream through python's zlib
      // The member holds a bare Deflate stream; the -15 below tells zlib to expect no zlib header
      // or checksum.
      WriteFile(dir / "defl.bin", out);
      RunCommand("python3 -c \"import zlib,sys; d=open(sys.argv[1],'rb').read(); "
                 "open(sys.argv[2],'wb').write(zlib.decompress(d,-15))\" " +
                     (dir / "defl.bin") + " " + (dir / "infl.bin"),
                 &st);
      EXPECT_TRUE(ReadFile(dir / "infl.bin") == plain);
    }
  }
  // Ours, stored, with the CRC as check value: unzip and 7z extract it.
  unsigned crc = QvLib::QvCrc32Update(0, plain.data(), plain.size());
  Bytes member = EncryptMember(QvLib::QvString(pw.c_str()), crc, plain, {65536, 3});
  WriteFile(dir / "ours.bin", member);
  RunCommand("python3 " + ZipMemberScript() + " build " + (dir / "ours.zip") + " f.bin 0 1 " + std::to_string(crc) +
             " " + std::to_string(plain.size()) + " - " + (dir / "ours.bin"));
  std::filesystem::create_directory(dir / "u");
  RunCommand("unzip -q -P '" + pw + "' -d " + (dir / "u") + " " + (dir / "ours.zip"), &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(ReadFile(dir / "u/f.bin") == plain);
  std::filesystem::create_directory(dir / "s");
  // The password contains a space, so the quotes enclose the whole -p switch; 7z takes the values
  // of -p and -o without a space between.
  RunCommand("7z x -y '-p" + pw + "' -o" + (dir / "s") + " " + (dir / "ours.zip") + " >/dev/null 2>&1", &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(ReadFile(dir / "s/f.bin") == plain);
}

TEST(Png, BatchesAndReseeding) {
  QvPng png;
  long first[100];
  for (long& v : first) {
    v = png.RanArrNext();
    EXPECT_GE(v, 0);
    EXPECT_LT(v, QvPng::kMM);
  }
  // After RanStart the rest of the current batch comes first: the state changes only at the next batch.
  QvPng a, b;
  a.RanStart(12345);
  b.RanStart(12345);
  long x = a.RanArrNext(), y = b.RanArrNext();  // first batch from the seeded states
  EXPECT_EQ(x, y);
  for (int i = 0; i < 10; ++i) a.RanArrNext();
  a.RanStart(999);  // 89 numbers of this batch remain
  b.RanStart(999);
  for (int i = 0; i < 10; ++i) b.RanArrNext();
  QvPng c;
  c.RanStart(12345);
  long ref[100];
  for (long& v : ref) v = c.RanArrNext();
  // a has used 11 numbers, indexes 0 to 10, so it continues at ref[11] and ends the batch at
  // ref[99] despite the new seed.
  for (int i = 11; i < 100; ++i) EXPECT_EQ(a.RanArrNext(), ref[i]) << i;
  QvPng d;
  d.RanStart(999);
  d.RanArrNext();
  long fromNew = d.RanArrNext();
  a.RanArrNext();  // first of the batch made from seed 999
  // The second numbers of both batches agree, so the new batch depends on seed 999 alone and not
  // on what a produced before.
  EXPECT_EQ(a.RanArrNext(), fromNew);
  long arr[100];
  // The array must have room for 100 values although 10 are asked for, and the loop below reads
  // all 100.
  png.RanArray(arr, 10);  // taken as 100
  for (long v : arr) EXPECT_LT(v, QvPng::kMM);
}

namespace {

// Sends three buffers of its stream's own pool and records where they live.
class RecordingSource : public QvSourceNode {
 public:
  std::vector<const unsigned char*> starts;
  Bytes sent;
  void operator()() override {
    for (unsigned n : {1000u, 70000u, 33u}) {
      QvPipeBuffer* b = m_DataStream.AcquireEmptyBuffer();
      Bytes piece = Pattern(n, n);
      std::memcpy(b->Start(), piece.data(), n);
      b->SetSize(n);
      // The address is noted before WriteDataBuffer, because the buffer is no longer the source's
      // afterwards.
      starts.push_back(b->Start());
      sent.insert(sent.end(), piece.begin(), piece.end());
      m_DataStream.WriteDataBuffer(b);
    }
    m_DataStream.WriteClose(nullptr);
    m_DataStream.SetNoMoreData();
  }
};

// Takes whole buffers and records where they live.
class RecordingTarget : public QvTargetNode {
 public:
  std::vector<const unsigned char*> starts;
  Bytes got;
  void operator()() override {
    QvPipeBuffer* empty = nullptr;
    QvPipeBuffer* data = nullptr;
    // Each call hands back the buffer just read and takes the next one; on the first pass there is
    // none to return, so empty is null.
    while (GetSourceDataStream()->SwapEmptyBufferForNextDataBuffer(empty, data)) {
      starts.push_back(data->Start());
      got.insert(got.end(), data->Start(), data->Start() + data->Size());
      empty = data;
    }
    // If no data arrived, empty is still null and the delete does nothing.
    delete empty;  // the last buffer taken stays ours at the end
  }
};

class Continue : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return true; }
};

}  // namespace

TEST(StdCrypt, BuffersAreHandedOnWithoutACopy) {
  QvStdEncryptor enc(QvLib::QvString(L"pw"), 0);
  unsigned char header[12];
  // The header is taken before the pipe runs, as the body continues from the keys it leaves;
  // decrypting the result below needs these 12 bytes.
  ASSERT_TRUE(enc.GetEncryptionHeaderData(header, 12));
  RecordingSource src;
  RecordingTarget dst;
  {
    QvPipe pipe(src);
    pipe.AddNode(enc);
    pipe.SetTargetNode(dst);
    Continue go;
    pipe.Execute(go);
  }
  // enc is declared before src and dst and so destroyed after them; clearing the pointer keeps it
  // from referring to a stream that is gone.
  enc.SetSourceDataStream(nullptr);
  EXPECT_EQ(dst.starts, src.starts);  // the very buffers the source filled, in order
  Bytes member(header, header + 12);
  member.insert(member.end(), dst.got.begin(), dst.got.end());
  Bytes out;
  ASSERT_TRUE(DecryptMember(QvLib::QvString(L"pw"), 0, member, out));
  EXPECT_TRUE(out == src.sent);
}

// Digests against the peers: python3 zlib/hashlib (and a table-driven CRC-64/XZ in python) over buffers
// of many sizes and alignments, xz's own CRC-64 check field, incremental updates split at odd points,
// each on the accelerated and the forced-portable kernels; plus the digest interface's edge cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvDigestCpu.h"
#include "QvLib/QvDigestCrc32.h"
#include "QvLib/QvDigestCrc64.h"
#include "QvLib/QvDigestFactory.h"
#include "QvLib/QvDigestMd5.h"
#include "QvLib/QvDigestSha1.h"
#include "QvLib/QvDigestSha256.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "testsupport/QvTestFiles.h"

using namespace QvLib;

namespace {

// Compares the digest classes with independent implementations. Pattern makes repeatable bytes,
// WriteFile hands them to a python3 script or to xz, and OurLine feeds the same bytes to the
// digests from AllDigests and prints them in the script's format, so that plain string equality
// decides. PortableGuard selects the kernels for a scope. The order in AllDigests, the script's
// columns and the tables of expected values must stay the same.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed;
  for (auto& b : v) {
    // Shifts and XORs turn a zero state into zero again, so a seed must not be 0.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x >> 11);
  }
  return v;
}

void WriteFile(const std::string& path, const uint8_t* p, size_t n) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// Finishes the digest and prints it as the python script does, which means that d cannot take more
// data afterwards if it is a hash.
std::string HexValue(QvDigestFunction& d) {
  d.Final();
  // 32 bytes hold the longest value here, that of SHA-256.
  uint8_t v[32];
  unsigned n = d.Get(v);
  if (d.Type() == kQvDigestCrc32 || d.Type() == kQvDigestCrc64) {  // print the integer, as python does
    std::string s;
    // CRC bytes are stored low byte first: 26 39 f4 cb is walked from index 3 down and printed as
    // cbf43926. Testing before the decrement ends the loop at 0 without going on to a wrapped
    // unsigned index.
    for (unsigned i = n; i-- > 0;) s += Hex(&v[i], 1);
    return s;
  }
  return Hex(v, n);
}

// One line per slice: crc32 crc64 sha1 sha256 md5 (the CRCs as zero-padded integers).
const char* kPeerScript = R"PY(
import sys, zlib, hashlib
t = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0xC96C5795D7870F42 if c & 1 else c >> 1
    t.append(c)
def crc64(b):
    r = 0xFFFFFFFFFFFFFFFF
    for x in b:
        r = t[(r ^ x) & 0xFF] ^ (r >> 8)
    return r ^ 0xFFFFFFFFFFFFFFFF
data = open(sys.argv[1], 'rb').read()
for a in sys.argv[2:]:
    off, n = map(int, a.split(':'))
    b = data[off:off + n]
    print('%08x %016x %s %s %s' % (zlib.crc32(b), crc64(b), hashlib.sha1(b).hexdigest(),
          hashlib.sha256(b).hexdigest(), hashlib.md5(b).hexdigest()))
)PY";

// Callers match these by position against the script's output and their own tables, so a new
// digest has to be added in the same place there.
std::vector<std::unique_ptr<QvDigestFunction>> AllDigests() {
  std::vector<std::unique_ptr<QvDigestFunction>> v;
  v.emplace_back(new QvDigestCrc32);
  v.emplace_back(new QvDigestCrc64);
  v.emplace_back(new QvDigestSha1);
  v.emplace_back(new QvDigestSha256);
  v.emplace_back(new QvDigestMd5);
  return v;
}

// Cuts the input into the given pieces and feeds the rest as one last update, so the result must
// not depend on the splits.
std::string OurLine(const uint8_t* p, size_t n, const std::vector<size_t>& splits) {
  std::string line;
  for (auto& d : AllDigests()) {
    size_t pos = 0;
    for (size_t s : splits) {
      // Stops at the first piece that does not fit. For n = 65 and {1, 7, 63, 64}, the pieces 1
      // and 7 are used and the remaining 57 bytes go into the final update.
      if (s > n - pos) break;
      d->Update(p + pos, s);
      pos += s;
    }
    // May be an update of length 0, as for the empty slice, which must not disturb the value.
    d->Update(p + pos, n - pos);
    if (!line.empty()) line += ' ';
    line += HexValue(*d);
  }
  return line;
}

// Switches the portable kernels on or off for a scope and restores the earlier setting, so a test
// cannot change the kernels used by the tests after it.
class PortableGuard {
 public:
  explicit PortableGuard(bool on) : was_(QvCpuPortableForced()) { QvCpuForcePortable(on); }
  ~PortableGuard() { QvCpuForcePortable(was_); }

 private:
  bool was_;
};

}  // namespace

TEST(DigestPeers, SizesAlignmentsSplitsAndBothKernels) {
  qvtest::TempDir dir("qvdigest-");
  // Three bytes over 1 MiB, so that the long input also ends in a partial block.
  const size_t kBig = (1u << 20) + 3;
  // The 64 spare bytes let a slice of kBig bytes start at offset 5 and stay inside the data.
  std::vector<uint8_t> data = Pattern(kBig + 64, 0x9E3779B9u);
  std::string file = dir.path() + "/data.bin";
  WriteFile(file, data.data(), data.size());
  std::ofstream(dir.path() + "/peer.py") << kPeerScript;

  struct Slice {
    size_t off, n;
  };
  std::vector<Slice> slices;
  // The lengths lie on and next to powers of two such as 16, 64 and 256, where block loops hand
  // over to their tail code; 64 bytes is the block of MD5, SHA-1 and SHA-256. The odd offsets
  // start the data unaligned.
  for (int n : {0, 1, 3, 15, 16, 17, 31, 63, 64, 65, 127, 255, 256, 257, 511, 1000, 4095, 4096, 65537})
    for (int off : {0, 1, 7, 13}) slices.push_back({size_t(off), size_t(n)});
  slices.push_back({0, kBig});
  slices.push_back({5, kBig});

  std::string cmd = "python3 " + dir.path() + "/peer.py " + file;
  for (auto& s : slices) cmd += " " + std::to_string(s.off) + ":" + std::to_string(s.n);
  std::istringstream peer(qvtest::Capture(cmd));
  std::vector<std::string> expected;
  for (std::string l; std::getline(peer, l);) expected.push_back(l);
  // If python3 fails, lines are missing; stopping here keeps expected[i] below within its range.
  ASSERT_EQ(expected.size(), slices.size());

  // The empty set is a single update. The piece of 100000 fits just the two big slices; for the
  // shorter ones OurLine breaks at once and again makes a single update.
  const std::vector<std::vector<size_t>> splitSets = {{}, {1, 7, 63, 64}, {17, 4097, 255}, {100000, 3}};
  for (bool portable : {false, true}) {
    PortableGuard guard(portable);
    for (size_t i = 0; i < slices.size(); ++i)
      for (const auto& splits : splitSets)
        EXPECT_EQ(OurLine(data.data() + slices[i].off, slices[i].n, splits), expected[i])
            << "portable " << portable << " offset " << slices[i].off << " size " << slices[i].n;
  }
}

TEST(DigestPeers, Crc64MatchesXzCheckField) {
  qvtest::TempDir dir("qvdigest-");
  for (size_t n : {size_t(1), size_t(100), size_t(70001), size_t((1u << 20) + 3)}) {
    // The product wraps in 32 bits; with an odd factor it cannot become 0 for these sizes.
    std::vector<uint8_t> data = Pattern(n, static_cast<uint32_t>(n) * 2654435761u);
    std::string file = dir.path() + "/f" + std::to_string(n);
    WriteFile(file, data.data(), n);
    // xz keeps the input and overwrites an older output; awk picks the field with the check value
    // from the block line of the listing.
    std::string out = qvtest::Capture("xz -k -f -0 --check=crc64 " + file + " && xz --robot -lvv " + file +
                          ".xz | awk -F'\\t' '$1==\"block\"{print $11}'");
    QvDigestCrc64 d;
    d.Update(data.data(), n);
    // The captured output still has its line end, so one is added to our side.
    EXPECT_EQ(out, HexValue(d) + "\n") << n;
  }
}

TEST(DigestCheckValues, NineDigits) {
  const char* s = "123456789";
  auto all = AllDigests();
  // In the order of AllDigests: CRC-32, CRC-64, SHA-1, SHA-256, MD5.
  const char* expected[] = {"cbf43926", "995dc9bbdf1939fa", "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
                            "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225",
                            "25f9e794323b453885f5181f1b624d0b"};
  for (size_t i = 0; i < all.size(); ++i) {
    all[i]->Update(s, 9);
    EXPECT_EQ(HexValue(*all[i]), expected[i]);
  }
  // CRC-32 value bytes are little-endian.
  QvDigestCrc32 c;
  c.Update(s, 9);
  QvDigestValue v;
  c.Get(v);
  EXPECT_EQ(Hex(v.value, 4), "2639f4cb");
}

TEST(DigestInterface, LengthsTypesAndIntegerUpdates) {
  auto all = AllDigests();
  // The base class can be used by itself and stands for "no digest", with length 0.
  QvDigestFunction none;
  EXPECT_EQ(none.Len(), 0u);
  const unsigned lens[] = {4, 8, 20, 32, 16};
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->Len(), lens[i]);
    EXPECT_EQ(QvDigestLength(all[i]->Type()), lens[i]);
  }
  // The integer forms feed little-endian bytes.
  for (auto& d : all) {
    // The factory returns null for MD5, as the next test checks, so that reference is built
    // directly.
    auto ref = std::unique_ptr<QvDigestFunction>(d->Type() == kQvDigestMd5 ? new QvDigestMd5
                                                 : QvDigestFactory::CreateDigest(d->Type()));
    // Low byte first, this is "1234"; with the '5' and the eight bytes "66789013" it makes the 13
    // characters given to ref.
    d->Update(0x34333231u);
    d->Update(static_cast<unsigned char>('5'));
    d->Update(0x3331303938373636ull);
    ref->Update("1234566789013", 13);
    EXPECT_EQ(HexValue(*d), HexValue(*ref)) << d->Type();
  }
  QvDigestCrc32 c16, cref;
  c16.Update(static_cast<unsigned short>(0x3231));
  cref.Update("12", 2);
  EXPECT_TRUE(c16.Compare(cref));
}

TEST(DigestInterface, CompareGetSetAndFactory) {
  unsigned long before = QvHookReportCount();
  // Both refused types return null and report once each, which gives the + 2 below.
  EXPECT_EQ(QvDigestFactory::CreateDigest(kQvDigestMd5), nullptr);
  EXPECT_EQ(QvDigestFactory::CreateDigest(static_cast<QvDigestType>(6)), nullptr);
  EXPECT_EQ(QvHookReportCount(), before + 2);

  // Asking for no digest is a valid request and yields an object, unlike the refused types above.
  std::unique_ptr<QvDigestFunction> none(QvDigestFactory::CreateDigest(kQvDigestNone));
  ASSERT_NE(none, nullptr);
  QvDigestCrc32 crc;
  crc.Update("abc", 3);
  EXPECT_FALSE(none->Compare(crc));
  EXPECT_TRUE(none->Compare(QvDigestFunction()));
  // With a length of 0 there are no bytes to differ, so any memory compares equal, and Get below
  // can take a null pointer because it writes nothing.
  EXPECT_TRUE(none->Compare(static_cast<const void*>("anything")));
  EXPECT_EQ(none->Get(static_cast<void*>(nullptr)), 0u);
  // The base class takes no notice of data: it still equals an empty value afterwards.
  none->Update("abc", 3);
  QvDigestValue zero;
  EXPECT_TRUE(none->Compare(zero));

  QvDigestCrc64 crc64;
  QvDigestValue v32, v64;
  crc.Get(v32);
  crc64.Set(v32);  // wrong type: refused
  crc64.Get(v64);
  EXPECT_EQ(v64.type, kQvDigestCrc64);
  EXPECT_FALSE(crc64.Set(v32));
  // The same bytes under another type must not count as equal.
  v64 = v32;
  v64.type = kQvDigestCrc64;
  EXPECT_FALSE(DigestValuesAreEqual(v32, v64));
  EXPECT_TRUE(DigestValuesAreEqual(v32, v32));
  QvDigestValue odd1, odd2;
  // Sharing a type is not enough either: two values of type 9 compare unequal.
  odd1.type = odd2.type = static_cast<QvDigestType>(9);
  EXPECT_FALSE(DigestValuesAreEqual(odd1, odd2));

  QvDigestCrc32 other;
  // Set loads the value as running state, so other now stands where crc stood after "abc" and can
  // go on to "abcd" below.
  EXPECT_TRUE(other.Set(v32));
  EXPECT_TRUE(other.Compare(crc));
  EXPECT_TRUE(other.Compare(v32));
  uint8_t raw[4];
  EXPECT_EQ(crc.Get(raw), 4u);
  EXPECT_TRUE(other.Compare(static_cast<const void*>(raw)));
  other.Update("d", 1);  // a CRC continues after being read
  QvDigestCrc32 abcd;
  abcd.Update("abcd", 4);
  EXPECT_TRUE(other.Compare(abcd));
}

TEST(DigestInterface, HashesKeepFirstFinal) {
  QvDigestSha1 a, b;
  a.Update("abc", 3);
  a.Final();
  QvDigestValue first;
  a.Get(first);
  // For a hash the first Final fixes the value; the second Final and the update after it change
  // nothing until Reset.
  a.Final();
  a.Update("more", 4);
  a.Final();
  QvDigestValue again;
  a.Get(again);
  EXPECT_TRUE(DigestValuesAreEqual(first, again));
  b.Update("abc", 3);
  b.Final();
  EXPECT_TRUE(a.Compare(b));
  EXPECT_EQ(Hex(first.value, 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Reset drops the fixed value, and the same input gives the same hash again.
  a.Reset();
  a.Update("abc", 3);
  a.Final();
  EXPECT_TRUE(a.Compare(b));
}

TEST(Crc32Routine, EdgesAndTable) {
  // Null data gives 0 and not the 123 passed in, whereas a zero or negative length returns the
  // running value unchanged.
  EXPECT_EQ(QvUpdateCrc32(123, nullptr, 5), 0u);
  unsigned char d[4] = {1, 2, 3, 4};
  EXPECT_EQ(QvUpdateCrc32(0xDEADBEEF, d, 0), 0xDEADBEEFu);
  EXPECT_EQ(QvUpdateCrc32(0xDEADBEEF, d, -3), 0xDEADBEEFu);
  EXPECT_EQ(QvInitCrc32(), 0);
  EXPECT_EQ(QvCrc32Table()[1], 0x77073096u);
  EXPECT_EQ(QvCrc32Table()[255], 0x2D02EF8Du);
  unsigned char s[] = "123456789";
  // The result for the first four bytes is the start value for the other five, with no extra
  // inversion by the caller, and equals one pass over all nine.
  EXPECT_EQ(QvUpdateCrc32(QvUpdateCrc32(0, s, 4), s + 4, 5), 0xCBF43926u);
  EXPECT_EQ(QvCrc32Update(0, s, 9), 0xCBF43926u);
  EXPECT_EQ(QvCrc32UpdatePortable(0, s, 9), 0xCBF43926u);
}

TEST(Crc32Routine, AcceleratedAgreesWithPortableOnEveryLength) {
  std::vector<uint8_t> data = Pattern(3000, 7);
  // Offsets 0, 5, 10 and 15 give four alignments. Lengths go up one by one to 600, then in steps
  // of 97, and the non-zero start value shows that both kernels take up a running CRC alike.
  for (size_t off = 0; off < 16; off += 5)
    for (size_t n = 0; n + off <= data.size(); n += (n < 600 ? 1 : 97))
      ASSERT_EQ(QvCrc32Update(0x1234567, data.data() + off, n),
                QvCrc32UpdatePortable(0x1234567, data.data() + off, n))
          << off << " " << n;
}

TEST(DigestInterface, HexText) {
  QvDigestCrc32 c;
  c.Update("123456789", 9);
  QvDigestValue v;
  c.Get(v);
  QvString hex = DigestValueToHexString(v);
  // The text follows the stored bytes, low byte first, in capitals, so it is not the usual
  // CBF43926.
  EXPECT_EQ(std::string(hex.Utf8()), "2639F4CB");
  QvDigestValue none;
  EXPECT_TRUE(DigestValueToHexString(none).IsEmpty());
  QvDigestSha256 s;
  // With no update this is the hash of empty input. v still holds the CRC-32 from above, so Get
  // must replace its type as well as its bytes.
  s.Final();
  s.Get(v);
  EXPECT_EQ(std::string(DigestValueToHexString(v).Utf8()),
            "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

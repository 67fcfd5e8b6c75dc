// The block-parallel bzip2 decode behind the decompression node: the same bytes, byte counts and
// failures as the sequential decode, checked against the bzip2 tool, python3's bz2, pbzip2 and lbzip2
// for multi-block and concatenated streams, a chance block magic inside compressed data, damaged and
// cut input and trailing bytes; and its parts: the magic scanner, the bit copy and the made-up first
// block that carries a stream's CRC state.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "QvCodecTestKit.h"
#include "QvNodeTestKit.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Bits.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockScanner.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2CrcPrefix.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2WorkerSet.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvDataStream.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

struct Outcome {
  Bytes out;
  int code = 0;
  int64_t consumed = 0;
  int streams = 0;
  uint64_t blocks = 0;
  bool handedOver = false;
};

QvBzip2ParallelOptions Parallel() {
  QvBzip2ParallelOptions o;
  o.minParallelBytes = 0;
  return o;
}

QvBzip2ParallelOptions Sequential() {
  QvBzip2ParallelOptions o;
  o.minParallelBytes = SIZE_MAX;
  return o;
}

// Runs the decoder between two data streams fed and drained by threads of the test, so that the
// output is everything it wrote, failure or not.
Outcome Decode(const Bytes& z, const QvBzip2ParallelOptions& options, std::vector<size_t> pieces = {},
               bool concatenated = true) {
  if (pieces.empty()) pieces = {size_t{1} << 20};
  QvDataStream inStream, outStream;
  std::thread feeder([&] {
    try {
      QvBufStream w(&inStream);
      size_t pos = 0;
      for (size_t i = 0; pos < z.size(); ++i) {
        const size_t n = std::min(pieces[i % pieces.size()], z.size() - pos);
        w.WriteBytes(z.data() + pos, static_cast<unsigned long>(n));
        w.Flush();
        pos += n;
      }
      w.Finalize();
    } catch (...) {  // the decoder stopped reading
    }
  });
  Outcome r;
  std::thread drain([&] {
    QvBufStream rd(&outStream);
    unsigned char* p = nullptr;
    unsigned long n = 0;
    while ((n = rd.ReadQueue(p, QvBufStream::kAll, 0)) != 0) {
      r.out.insert(r.out.end(), p, p + n);
      rd.ReadSkip(n);
    }
  });
  QvBzip2ParallelDecoder dec;
  dec.SetOptions(options);
  {
    QvBufStream in(&inStream), out(&outStream);
    r.code = FailureOf([&] { dec.Run(in, out, concatenated); });
    out.FinalizeNoThrow();
    inStream.Done();
    inStream.Shutdown();
  }
  drain.join();
  feeder.join();
  r.consumed = static_cast<int64_t>(dec.ConsumedBytes());
  r.streams = dec.Streams();
  r.blocks = dec.ParallelBlocks();
  r.handedOver = dec.HandedOver();
  return r;
}

// Parallel and sequential decodes agree in code and output, and when both succeed in counts too.
void ExpectSameAsSequential(const Bytes& z, const QvBzip2ParallelOptions& options, const std::string& what,
                            std::vector<size_t> pieces = {}) {
  Outcome seq = Decode(z, Sequential(), pieces);
  Outcome par = Decode(z, options, pieces);
  EXPECT_EQ(par.code, seq.code) << what;
  EXPECT_EQ(par.out.size(), seq.out.size()) << what;
  EXPECT_TRUE(par.out == seq.out) << what;
  if (seq.code == 0 && par.code == 0) {
    EXPECT_EQ(par.consumed, seq.consumed) << what;
    EXPECT_EQ(par.streams, seq.streams) << what;
  }
}

Bytes ToolCompress(const TempDir& dir, const std::string& command, const Bytes& data) {
  WriteFile(dir / "in", data);
  EXPECT_EQ(Shell(command + " < " + Quote(dir / "in") + " > " + Quote(dir / "out.bz2")), 0) << command;
  return ReadFile(dir / "out.bz2");
}

Bytes Mixed(size_t size, uint32_t seed) {
  Bytes out;
  uint32_t s = seed;
  while (out.size() < size) {
    s = s * 1103515245u + 12345u;
    Bytes part = (s >> 16) % 5 == 0 ? RandomData(60000, s) : TextData(200000, s);
    out.insert(out.end(), part.begin(), part.end());
  }
  out.resize(size);
  return out;
}

std::vector<QvBzip2Mark> Marks(const Bytes& z) {
  std::vector<QvBzip2Mark> m;
  QvBzip2BlockScanner::Scan(z.data(), z.size(), 0, UINT64_MAX, 0, m);
  return m;
}

// A two-block level-9 stream made by python3's bz2 whose second block carries the block magic inside
// its own header: its CRC is made to end in the magic's first ten bits, its BWT start index and its
// table of used byte ranges spell the rest. Answers the data and the stream.
bool ChanceMagicStream(const TempDir& dir, Bytes& data, Bytes& z) {
  const std::string script = R"PY(
import bz2, random, sys, binascii
REV = bytes(int('{:08b}'.format(i)[::-1], 2) for i in range(256))
def rev32(x): return int('{:032b}'.format(x)[::-1], 2)
def reg_of(d, reg=0): return binascii.crc32(d.translate(REV), reg)
MAGIC = 0x314159265359
mb = [(MAGIC >> (47 - i)) & 1 for i in range(48)]
def field(a, b): return int(''.join(map(str, mb[a:b])), 2)
want_low, origptr = field(0, 10), field(11, 35)
allowed = [v for g in (0, 3, 4, 6, 8, 9) for v in range(16 * g, 16 * g + 16)]
def norun(rng, n):
    out = bytearray(rng.choice(allowed) for _ in range(n))
    for i in range(3, n):
        if out[i] == out[i - 1] == out[i - 2] == out[i - 3]:
            out[i] = allowed[(allowed.index(out[i]) + 1) % len(allowed)]
    return out
rng = random.Random(1)
a = norun(rng, 899981 + 20)
b = bytearray([0xC0]) + norun(rng, origptr)
z = bz2.compress(bytes(a + b), 9)
crc1 = int.from_bytes(z[10:14], 'big')
L = next(l for l in range(899970, 899995) if rev32(reg_of(bytes(a[:l]))) == crc1)
data = a[:L] + b
reg = reg_of(bytes(data[L:-2]))
for x in allowed:
    y = next((y for y in allowed if rev32(reg_of(bytes([x, y]), reg)) & 0x3FF == want_low), None)
    if y is not None and not (x == y == data[-3]):
        data[-2], data[-1] = x, y
        break
open(sys.argv[1] + '/data', 'wb').write(data)
open(sys.argv[1] + '/data.bz2', 'wb').write(bz2.compress(bytes(data), 9))
)PY";
  WriteFile(dir / "craft.py", Bytes(script.begin(), script.end()));
  if (Shell("python3 " + Quote(dir / "craft.py") + " " + Quote(dir.Path())) != 0) return false;
  data = ReadFile(dir / "data");
  z = ReadFile(dir / "data.bz2");
  return true;
}

}  // namespace

TEST(QvBzip2Scanner, FindsBothMagicsAtEveryBitOffsetOnce) {
  // Random bytes with magics planted at chosen offsets, against a bit-by-bit search.
  Bytes buf = RandomData(4000, 3);
  const uint64_t plant[] = {0, 61, 150, 1001, 1049, 2222, 3333, 8 * 4000 - 48};
  for (size_t i = 0; i < std::size(plant); ++i) {
    const uint64_t magic = i % 2 ? kQvBzip2EndMagic : kQvBzip2BlockMagic;
    for (unsigned k = 0; k < 48; ++k) {
      const uint64_t b = plant[i] + k;
      const uint8_t mask = static_cast<uint8_t>(0x80u >> (b & 7));
      if ((magic >> (47 - k)) & 1) {
        buf[b >> 3] |= mask;
      } else {
        buf[b >> 3] &= static_cast<uint8_t>(~mask);
      }
    }
  }
  std::vector<QvBzip2Mark> naive;
  for (uint64_t b = 0; b + 48 <= 8 * buf.size(); ++b) {
    const uint64_t v = QvBzip2ReadBits(buf.data(), buf.size(), b, 48);
    if (v == kQvBzip2BlockMagic || v == kQvBzip2EndMagic) naive.push_back({b, v == kQvBzip2EndMagic});
  }
  ASSERT_GE(naive.size(), std::size(plant));
  // Whole buffer, and in pieces as the window grows (from/to split at odd bits, base offset added).
  for (uint64_t step : {uint64_t{8 * 4000}, uint64_t{999}, uint64_t{53}}) {
    std::vector<QvBzip2Mark> got;
    for (uint64_t from = 0; from < 8 * buf.size(); from += step)
      QvBzip2BlockScanner::Scan(buf.data(), buf.size(), from, from + step, 1000, got);
    ASSERT_EQ(got.size(), naive.size()) << step;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].bit, naive[i].bit + 1000) << step;
      EXPECT_EQ(got[i].end, naive[i].end) << step;
    }
  }
}

TEST(QvBzip2Bits, CopyBitsShiftsAnyRangeToAByteBoundary) {
  Bytes src = RandomData(64, 4);
  for (uint64_t bit : {0, 1, 7, 8, 13}) {
    for (uint64_t n : {1, 7, 8, 9, 100, 300}) {
      Bytes dst((n + 7) / 8 + 1, 0xAA);
      QvBzip2CopyBits(dst.data(), src.data(), bit, n);
      for (uint64_t i = 0; i < n; ++i) {
        ASSERT_EQ((dst[i >> 3] >> (7 - (i & 7))) & 1, QvBzip2ReadBits(src.data(), src.size(), bit + i, 1)) << bit << " " << n;
      }
      if (n % 8) {
        EXPECT_EQ(dst[n / 8] & (0xFF >> (n % 8)), 0);
      }
      EXPECT_EQ(dst[(n + 7) / 8], 0xAA) << "writes nothing past the range";
    }
  }
}

TEST(QvBzip2CrcPrefix, SolvedBytesGiveTheWantedCrcAndTheBlockEndsAtThePhase) {
  for (uint32_t want : {0u, 1u, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    uint8_t data[7] = {'a', 'b', 'c'};
    QvBzip2SolveCrc(data, 3, want, data + 3);
    EXPECT_EQ(QvBzip2Crc::Of(data, 7), want);
  }
  for (int level : {1, 9}) {
    for (unsigned phase = 0; phase < 8; ++phase) {
      QvBzip2CrcPrefix p;
      ASSERT_TRUE(QvBzip2MakeCrcPrefix(level, 0x12345678u + phase, phase, p)) << level << " " << phase;
      EXPECT_EQ(p.bytes[3], '0' + level);
      // Completed by an end mark and the same CRC, the prefix is a whole stream libbz2 accepts.
      Bytes s(p.bytes.size() + 12, 0);
      std::copy(p.bytes.begin(), p.bytes.end(), s.begin());
      uint64_t bits = 8 * p.bytes.size() - (phase ? 8 - phase : 0);
      QvBzip2BitWriter w(s.data() + bits / 8);
      for (unsigned i = 0; i < bits % 8; ++i) w.PutBit((p.bytes[bits / 8] >> (7 - i)) & 1);
      w.Put(kQvBzip2EndMagic, 48);
      w.Put(0x12345678u + phase, 32);
      s.resize((bits + 80 + 7) / 8);
      Outcome r = Decode(s, Sequential());
      EXPECT_EQ(r.code, 0) << level << " " << phase;
      EXPECT_EQ(r.out.size(), p.dataBytes);
    }
  }
}

TEST(QvBzip2Parallel, MultiBlockStreamsOfLevelsOneAndNineMatchTheTool) {
  TempDir dir;
  const Bytes data = Mixed(2700000, 7);
  for (const char* cmd : {"bzip2 -c -1", "bzip2 -c -9"}) {
    Bytes z = ToolCompress(dir, cmd, data);
    for (std::vector<size_t> pieces : {std::vector<size_t>{}, std::vector<size_t>{4096, 777}}) {
      Outcome r = Decode(z, Parallel(), pieces);
      ASSERT_EQ(r.code, 0) << cmd;
      EXPECT_TRUE(r.out == data) << cmd;
      EXPECT_EQ(r.consumed, static_cast<int64_t>(z.size())) << cmd;
      EXPECT_EQ(r.streams, 1);
      EXPECT_FALSE(r.handedOver) << cmd;
      EXPECT_GE(r.blocks, 3u) << cmd;
    }
    // Blocks larger than a job keeps are decoded again as they are written.
    QvBzip2ParallelOptions small = Parallel();
    small.jobOutputCap = 50000;
    Outcome r = Decode(z, small);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out == data) << cmd;
  }
  // Long runs: a block of zeros expands to tens of megabytes.
  Bytes zeros(60u << 20, 0);
  zeros[12345678] = 1;
  Bytes z = ToolCompress(dir, "bzip2 -c -9", zeros);
  Outcome r = Decode(z, Parallel());
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out == zeros);
  EXPECT_GE(r.blocks, 2u);
}

TEST(QvBzip2Parallel, ConcatenatedStreamsFromToolsAndTrailingBytes) {
  TempDir dir;
  const Bytes a = Mixed(900000, 1), b = Mixed(1300000, 2), c = TextData(5000, 3);
  Bytes z = ToolCompress(dir, "bzip2 -c -1", a);
  Bytes zb = ToolCompress(dir, "bzip2 -c -9", b);
  Bytes zc = ToolCompress(dir, "python3 -c 'import bz2,sys; sys.stdout.buffer.write(bz2.compress(sys.stdin.buffer.read(), 4))'", c);
  z.insert(z.end(), zb.begin(), zb.end());
  z.insert(z.end(), zc.begin(), zc.end());
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  Outcome r = Decode(z, Parallel());
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.out == all);
  EXPECT_EQ(r.streams, 3);
  EXPECT_EQ(r.consumed, static_cast<int64_t>(z.size()));
  EXPECT_FALSE(r.handedOver);
  struct Tail {
    const char* what;
    Bytes bytes;
  } tails[] = {
      {"junk", {'j', 'u', 'n', 'k', '!'}},
      {"zeros", Bytes(5000, 0)},
      {"three header bytes", {'B', 'Z', 'h'}},
      {"header with digit 0", {'B', 'Z', 'h', '0', 1, 2, 3}},
      {"a cut stream", Bytes(zb.begin(), zb.begin() + 200000)},
      {"a stream header only", {'B', 'Z', 'h', '9'}},
      {"a whole empty stream", {'B', 'Z', 'h', '9', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90, 0, 0, 0, 0}},
  };
  for (const Tail& t : tails) {
    Bytes zt = z;
    zt.insert(zt.end(), t.bytes.begin(), t.bytes.end());
    ExpectSameAsSequential(zt, Parallel(), t.what);
    ExpectSameAsSequential(zt, Parallel(), t.what, {65536, 1000});
  }
  // Single-stream mode stops after the first stream; the node in a real pipe gives the same.
  r = Decode(z, Parallel(), {}, false);
  EXPECT_TRUE(r.out == a);
  EXPECT_EQ(r.streams, 1);
  EXPECT_EQ(r.consumed, static_cast<int64_t>(z.size() - zb.size() - zc.size()));
  QvBunzip2 node;
  node.SetParallelOptions(Parallel());
  OneNodePipe pipe;
  EXPECT_TRUE(pipe.Run(node, z, {100000}) == all);
  EXPECT_EQ(node.Streams(), 3);
  EXPECT_EQ(node.TotalBytesRead(), static_cast<int64_t>(z.size()));
  EXPECT_GT(node.Decoder().ParallelBlocks(), 3u);
}

TEST(QvBzip2Parallel, ParallelCompressorsOutputDecodesWhole) {
  TempDir dir;
  const Bytes data = Mixed(3000000, 9);
  for (const char* cmd : {"pbzip2 -c -p4 -b3 -9", "pbzip2 -c -p2 -1", "lbzip2 -c -n 4 -9", "lbzip2 -c -n 2 -1"}) {
    const std::string tool = std::string(cmd).substr(0, std::string(cmd).find(' '));
    if (!HaveTool(tool)) continue;
    Bytes z = ToolCompress(dir, cmd, data);
    Outcome r = Decode(z, Parallel());
    EXPECT_EQ(r.code, 0) << cmd;
    EXPECT_TRUE(r.out == data) << cmd;
    EXPECT_EQ(r.consumed, static_cast<int64_t>(z.size())) << cmd;
    EXPECT_FALSE(r.handedOver) << cmd;
  }
}

TEST(QvBzip2Parallel, ChanceMagicInsideABlockIsPassedOrHandedOver) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  TempDir dir;
  Bytes data, z;
  ASSERT_TRUE(ChanceMagicStream(dir, data, z));
  // Two real blocks, and a third block mark 70 bits into the second, at an odd offset.
  std::vector<QvBzip2Mark> m = Marks(z);
  ASSERT_EQ(m.size(), 4u);
  ASSERT_FALSE(m[2].end);
  ASSERT_EQ(m[2].bit, m[1].bit + 70);
  ASSERT_EQ(m[2].bit % 2, 1u);
  Outcome r = Decode(z, Parallel());
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.out == data);
  EXPECT_EQ(r.blocks, 2u);
  EXPECT_FALSE(r.handedOver) << "the second block is tried again up to the end mark";
  // Without retries the sequential decoder takes over behind the first block, CRC state carried over.
  QvBzip2ParallelOptions noRetry = Parallel();
  noRetry.retries = 0;
  r = Decode(z, noRetry);
  ASSERT_EQ(r.code, 0);
  EXPECT_TRUE(r.out == data);
  EXPECT_TRUE(r.handedOver);
  EXPECT_EQ(r.blocks, 1u);
  EXPECT_EQ(r.consumed, static_cast<int64_t>(z.size()));
  // A wrong stream CRC still fails after the handover, and a stream behind it still counts.
  Bytes badCrc = z;
  badCrc.back() ^= 0x01;
  ExpectSameAsSequential(badCrc, noRetry, "stream CRC after a handover");
  Bytes two = z;
  two.insert(two.end(), z.begin(), z.end());
  r = Decode(two, noRetry);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.streams, 2);
  EXPECT_EQ(r.out.size(), 2 * data.size());
  // Damage behind the chance magic.
  Bytes hurt = z;
  hurt[(m[2].bit + 5000) / 8] ^= 0x40;
  ExpectSameAsSequential(hurt, Parallel(), "damage behind a chance magic");
  ExpectSameAsSequential(hurt, noRetry, "damage behind a chance magic, no retry");
}

TEST(QvBzip2Parallel, DamagedAndCutStreamsFailLikeTheSequentialDecode) {
  TempDir dir;
  const Bytes data = Mixed(470000, 5);
  Bytes z = ToolCompress(dir, "bzip2 -c -1", data);
  std::vector<QvBzip2Mark> m = Marks(z);
  ASSERT_GE(m.size(), 6u);
  ASSERT_TRUE(m.back().end);
  const uint64_t b2 = m[1].bit, b3 = m[2].bit, eos = m.back().bit;
  auto flip = [&](uint64_t bit) {
    Bytes d = z;
    d[bit / 8] ^= static_cast<uint8_t>(0x80u >> (bit % 8));
    return d;
  };
  struct Case {
    const char* what;
    Bytes z;
  } cases[] = {
      {"bit in the data of block 2", flip((b2 + b3) / 2)},
      {"bits early in block 2", flip(b2 + 200)},
      {"block 2's CRC", flip(b2 + 48 + 7)},
      {"block 2's magic", flip(b2 + 3)},
      {"block 3's magic", flip(b3 + 20)},
      {"the end magic", flip(eos + 40)},
      {"the stream CRC", flip(eos + 60)},
      {"the header digit", [&] { Bytes d = z; d[3] = '0'; return d; }()},
      {"cut inside block 3", Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(b3 / 8 + 1000))},
      {"cut inside the end magic", Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(eos / 8 + 3))},
      {"cut inside the stream CRC", Bytes(z.begin(), z.end() - 2)},
      {"cut by one byte", Bytes(z.begin(), z.end() - 1)},
  };
  for (const Case& c : cases) {
    ExpectSameAsSequential(c.z, Parallel(), c.what);
    ExpectSameAsSequential(c.z, Parallel(), c.what, {3000});
    QvBzip2ParallelOptions noRetry = Parallel();
    noRetry.retries = 0;
    ExpectSameAsSequential(c.z, noRetry, c.what);
    EXPECT_NE(Decode(c.z, Parallel()).code, 0) << c.what;
  }
  // The good prefix is there: damage in block 2 keeps block 1's bytes.
  Outcome r = Decode(flip((b2 + b3) / 2), Parallel());
  EXPECT_EQ(r.code, 7010);
  ASSERT_GE(r.out.size(), 90000u);
  EXPECT_TRUE(std::equal(r.out.begin(), r.out.begin() + 90000, data.begin()));
}

TEST(QvBzip2Parallel, FewPermitsAndSmallInputsStaySound) {
  TempDir dir;
  const Bytes data = Mixed(1500000, 11);
  Bytes z = ToolCompress(dir, "bzip2 -c -1", data);
  // Small input: sequential under the default minimum.
  Bytes small = ToolCompress(dir, "bzip2 -c -9", TextData(50000, 2));
  Outcome r = Decode(small, QvBzip2ParallelOptions{});
  EXPECT_TRUE(r.out == TextData(50000, 2));
  EXPECT_EQ(r.blocks, 0u);
  r = Decode(Bytes{}, Parallel());
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.empty());
  // One permit for the whole process: several decodes at once still give the right bytes.
  QvBzip2WorkerSet::SetPermitCapacityForTest(1);
  std::vector<std::thread> runs;
  std::vector<int> ok(4, 0);
  for (int i = 0; i < 4; ++i)
    runs.emplace_back([&, i] {
      Outcome r = Decode(z, Parallel());
      ok[i] = r.code == 0 && r.out == data;
    });
  for (auto& t : runs) t.join();
  QvBzip2WorkerSet::SetPermitCapacityForTest(0);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ok[i]) << i;
}

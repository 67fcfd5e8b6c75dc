// The Zip LZMA encoder and decoder cores: round trips across levels, sizes and piece sizes, the
// header they write, cross-decoding with python3's raw LZMA1 coder and with 7z's Zip LZMA members,
// and the failures of damaged and hostile input.
#include <gtest/gtest.h>

#include <cstring>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecCore.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncCore.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaLevels.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaMem.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

// Drives the Zip LZMA encoder and decoder cores with generated data and compares bytes, header
// fields or failure ids with what is expected. Encode and Decode each build a new core per call,
// so no coder state passes from one check to the next. A size of -1 means the length is unknown,
// and the decoder then relies on an end marker in the stream. The failure tests change, cut or
// extend a freshly encoded stream before decoding it, while the interop tests trade files with
// python3 and 7z in a temporary folder. The header-less memory functions are tested separately,
// through their status values.
Bytes Encode(const Bytes& in, int64_t size, int level, size_t inPiece = 1 << 16, size_t outPiece = 1 << 16) {
  QvLzmaEncCore enc(size, level);
  return DriveCore(enc, in, inPiece, outPiece);
}

// The memory limit is set before the first step, since it has to be in force when the header is
// read. DecodeWith turns a stall into a std::runtime_error, so a decoder that merely stops asking
// for data cannot pass as a success.
Bytes Decode(const Bytes& in, int64_t size, size_t inPiece = 1 << 16, size_t outPiece = 1 << 16,
             size_t* left = nullptr, uint64_t memLimit = UINT64_MAX) {
  QvLzmaDecCore dec(size);
  dec.SetMemLimit(memLimit);
  return DecodeWith(dec, in, inPiece, outPiece, left);
}

// Only writes the script and answers the command line; the caller appends the script's arguments
// and runs it with Shell.
std::string Python(const std::string& script, const std::string& dir) {
  std::string path = dir + "/script.py";
  WriteFile(path, Bytes(script.begin(), script.end()));
  return "python3 " + Quote(path);
}

}  // namespace

// Small sizes round up to 2 or 3 times a power of two: 4097 and 5000 both give 6144 (3 << 11), and
// 40 MiB gives 48 MiB. The level sets a ceiling, so 2 MiB at level 1 gets 1 MiB, and -1 gets the
// ceiling itself. The level 0 rows expect tiny values that the header does not show: the header
// test below wants 4096 there.
TEST(QvLzmaLevels, DictionaryFollowsTheSizeOfSmallStreams) {
  struct Case {
    int64_t size;
    int level;
    uint32_t dict;
  } cases[] = {
      {-1, 5, 1u << 24},  {5000, 5, 6144},         {0, 5, 4096},         {4096, 5, 4096},
      {4097, 5, 6144},    {40 << 20, 9, 48 << 20}, {100 << 20, 9, 1u << 26}, {3 << 20, 9, 3 << 20},
      {500 << 10, 1, 512 << 10}, {2 << 20, 1, 1 << 20}, {-1, 7, 1u << 25}, {10, 0, 1}, {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QvLzmaGetNormalDict(c.size, c.level), c.dict) << c.size << " at level " << c.level;
}

// Even bytes stand for 2 << (b / 2 + 11) and odd ones for 3 << (b / 2 + 11), so 16 is 1 MiB and 17
// is 3 << 19. Byte 40 would be 4 GiB, which does not fit 32 bits, and stands for UINT32_MAX.
TEST(QvLzmaLevels, DictionaryByteIsTheSmallestThatHolds) {
  EXPECT_EQ(QvLzmaDictByte(4096), 0);
  EXPECT_EQ(QvLzmaDictByte(6144), 1);
  EXPECT_EQ(QvLzmaDictByte(1 << 20), 16);
  EXPECT_EQ(QvLzmaDictByte(3 << 19), 17);
  EXPECT_EQ(QvLzmaDictByte(1u << 24), 24);
  EXPECT_EQ(QvLzmaDictByte(UINT32_MAX), 40);
}

// The property byte is (pb * 5 + lp) * 9 + lc, so 0x5D (93) is pb 2, lp 0, lc 3. liblzma takes lc
// + lp up to 4 only, which is why the fitted rows expect a smaller lc.
TEST(QvLzmaEncCore, WritesTheZipHeaderAndProperties) {
  struct Case {
    int64_t size;
    int level;
    uint8_t props;
    uint32_t dict;
  } cases[] = {
      {5000, 5, 0x5D, 6144},
      {0, 5, 0x5D, 4096},
      {-1, 6, (2 * 5 + 0) * 9 + 4, 1u << 24},
      {-1, 10, (4 * 5 + 4) * 9 + 0, 1u << 24},  // lc 8 lp 4 fitted to lc 0
      {-1, 11, (1 * 5 + 0) * 9 + 4, 1u << 24},  // lc 8 fitted to lc 4
      {100, 0, 0, 4096},
  };
  for (const Case& c : cases) {
    Bytes data = TextData(c.size < 0 ? 1000 : static_cast<size_t>(c.size));
    Bytes z = Encode(data, c.size, c.level);
    ASSERT_GE(z.size(), 9u);
    EXPECT_EQ(Bytes(z.begin(), z.begin() + 4), (Bytes{9, 20, 5, 0}));
    EXPECT_EQ(z[4], c.props) << "level " << c.level;
    // Little-endian: 6144 is stored as 00 18 00 00. The top byte is widened to unsigned first,
    // because shifting a promoted int by 24 could reach its sign bit.
    uint32_t dict = z[5] | z[6] << 8 | z[7] << 16 | uint32_t{z[8]} << 24;
    EXPECT_EQ(dict, c.dict) << "level " << c.level;
    EXPECT_EQ(Decode(z, c.size < 0 ? -1 : c.size), data) << "level " << c.level;
  }
}

TEST(QvLzmaCore, RoundTripsAcrossLevelsSizesAndPieces) {
  const Bytes text = TextData(300000);
  const Bytes noise = RandomData(70000);
  for (int level : {0, 1, 4, 5, 9, 12, 14, 16}) {
    for (const Bytes* data : {&text, &noise}) {
      for (bool known : {true, false}) {
        int64_t size = known ? static_cast<int64_t>(data->size()) : -1;
        Bytes z = Encode(*data, size, level, 7777, 3333);
        EXPECT_EQ(Decode(z, size, 1000, 65536), *data) << level << " " << known;
        // With room for one output byte per step, the decoder has to suspend and resume inside
        // matches.
        EXPECT_EQ(Decode(z, size, 65536, 1), *data) << level << " " << known;
      }
    }
  }
}

TEST(QvLzmaDecCore, KnownSizeStopsBeforeWhatFollows) {
  Bytes data = TextData(50000);
  // Both streams are decoded with the size known. The second also has an end marker, which the
  // decoder must consume too, or more than the 100 tail bytes would be left.
  for (int64_t size : {int64_t{50000}, int64_t{-1}}) {
    Bytes z = Encode(data, size, 5);
    size_t streamLen = z.size();
    Bytes tail = RandomData(100, 7);
    z.insert(z.end(), tail.begin(), tail.end());
    size_t left = 0;
    EXPECT_EQ(Decode(z, 50000, 1 << 16, 1 << 16, &left), data);
    EXPECT_EQ(left, z.size() - streamLen) << "bytes after the stream stay unread";
  }
}

TEST(QvLzmaDecCore, DamagedAndHostileInputFailsWithItsCode) {
  Bytes data = TextData(100000);
  Bytes z = Encode(data, static_cast<int64_t>(data.size()), 5);
  Bytes zEnd = Encode(data, -1, 5);
  Bytes zNoEnd = Encode(data, static_cast<int64_t>(data.size()), 5);

  // FailureOf answers -1 for the stall exception, so a cut stream passes only if the core itself
  // raises its pipe error at the end of the input.
  auto fails = [](Bytes in, int64_t size) { return FailureOf([&] { Decode(in, size); }); };
  Bytes badSize = z;
  badSize[2] = 6;
  EXPECT_EQ(fails(badSize, 100000), 7015);
  EXPECT_EQ(fails(Bytes(z.begin(), z.begin() + 3), 100000), 7006);
  EXPECT_EQ(fails(Bytes(z.begin(), z.begin() + 8), -1), 7006);
  Bytes wideLc = z;
  wideLc[4] = (2 * 5 + 1) * 9 + 8;  // lc 8, lp 1: valid LZMA, beyond liblzma
  EXPECT_EQ(fails(wideLc, 100000), 7016);
  Bytes badProps = z;
  // The largest valid property byte is (4 * 5 + 4) * 9 + 8 = 224, so 225 is the first invalid one.
  badProps[4] = 225;
  EXPECT_EQ(fails(badProps, 100000), 7030);
  EXPECT_EQ(fails(Bytes(z.begin(), z.end() - 20), 100000), 7010);
  EXPECT_EQ(fails(Bytes(zEnd.begin(), zEnd.end() - 20), -1), 7010);
  EXPECT_EQ(fails(zNoEnd, -1), 7010) << "no end marker with an unknown size";
  Bytes flipped = z;
  // Starts beyond the 9-byte header so that only coded data is damaged. Raw LZMA has no checksum,
  // so the damage may decode to wrong bytes without an error; hence 0 is accepted as well as 7010.
  for (size_t i = 40; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
  int code = fails(flipped, 100000);
  EXPECT_TRUE(code == 7010 || code == 0) << code;
}

TEST(QvLzmaDecCore, HostileDictionaryAllocatesOnlyWhatTheMemberNeeds) {
  Bytes data = TextData(3000);
  Bytes z = Encode(data, 3000, 5);
  for (int i = 5; i < 9; ++i) z[i] = 0xFF;  // a 4 GiB dictionary
  // The core is kept here, instead of using Decode, so that DictSize can be read afterwards: 3000
  // known bytes need only the 4096 minimum, well under the 64 MiB limit.
  QvLzmaDecCore dec(3000);
  dec.SetMemLimit(64 << 20);
  EXPECT_EQ(DriveCore(dec, z, 1 << 16, 1 << 16), data);
  EXPECT_EQ(dec.DictSize(), 4096u);
  // With the size unknown the header's dictionary stands, and the memory limit refuses it.
  Bytes zEnd = Encode(data, -1, 5);
  for (int i = 5; i < 9; ++i) zEnd[i] = 0xFF;
  EXPECT_EQ(FailureOf([&] { Decode(zEnd, -1, 1 << 16, 1 << 16, nullptr, 64 << 20); }), 7001);
}

TEST(QvLzmaMem, RoundTripsWithoutHeader) {
  for (size_t n : {size_t{0}, size_t{100}, size_t{5000}, size_t{800000}}) {
    Bytes data = TextData(n);
    Bytes z(n + n / 2 + 1024);
    int zlen = 0;
    ASSERT_EQ(QvLzmaMemCompress(data.data(), static_cast<int>(n), z.data(), static_cast<int>(z.size()), &zlen), 0);
    Bytes back(n);
    EXPECT_EQ(QvLzmaMemDecompress(z.data(), zlen, back.data(), static_cast<int>(n)), 0);
    EXPECT_EQ(back, data);
    if (n > 0) {
      // There is no header to hold the length, so the caller must pass the exact size; asking for
      // one byte more has to fail.
      Bytes longer(n + 1);
      EXPECT_NE(QvLzmaMemDecompress(z.data(), zlen, longer.data(), static_cast<int>(n + 1)), 0);
    }
  }
  Bytes data = RandomData(5000);
  Bytes tiny(100);
  int zlen = -1;
  EXPECT_NE(QvLzmaMemCompress(data.data(), 5000, tiny.data(), 100, &zlen), 0);
}

TEST(QvLzmaInterop, PythonRawLzma1DecodesOursAndOursDecodesPython) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  TempDir dir;
  Bytes data = TextData(200000, 3);
  WriteFile(dir / "plain", data);
  // Encoded with an unknown size because python's raw decoder reports an error unless it meets an
  // end marker. The script's filter must match level 5: lc 3, lp 0, pb 2 and a 16 MiB dictionary.
  Bytes ours = Encode(data, -1, 5);
  WriteFile(dir / "ours.raw", Bytes(ours.begin() + 9, ours.end()));
  std::string script =
      "import lzma, sys\n"
      "d = sys.argv[1]\n"
      "f = [{'id': lzma.FILTER_LZMA1, 'dict_size': 1 << 24, 'lc': 3, 'lp': 0, 'pb': 2}]\n"
      "raw = open(d + '/ours.raw', 'rb').read()\n"
      "assert lzma.decompress(raw, format=lzma.FORMAT_RAW, filters=f) == open(d + '/plain', 'rb').read()\n"
      "g = [{'id': lzma.FILTER_LZMA1, 'dict_size': 1 << 20, 'lc': 1, 'lp': 2, 'pb': 1}]\n"
      "open(d + '/py.raw', 'wb').write(lzma.compress(open(d + '/plain', 'rb').read(), format=lzma.FORMAT_RAW, filters=g))\n";
  ASSERT_EQ(Shell(Python(script, dir.Path()) + " " + Quote(dir.Path())), 0);
  Bytes py = ReadFile(dir / "py.raw");
  // lc 1, lp 2, pb 1, 1 MiB, behind our Zip header.
  Bytes z = {9, 20, 5, 0, static_cast<uint8_t>((1 * 5 + 2) * 9 + 1), 0, 0, 0x10, 0};
  z.insert(z.end(), py.begin(), py.end());
  EXPECT_EQ(Decode(z, -1), data);
  EXPECT_EQ(Decode(z, static_cast<int64_t>(data.size())), data) << "known size with an end marker";
}

TEST(QvLzmaInterop, SevenZipZipMembersDecode) {
  if (!HaveTool("7z") || !HaveTool("python3")) GTEST_SKIP() << "7z or python3 missing";
  TempDir dir;
  Bytes text = TextData(400000, 9);
  Bytes code = CodeData(150000);
  WriteFile(dir / "a.txt", text);
  WriteFile(dir / "b.bin", code);
  WriteFile(dir / "c.empty", {});
  ASSERT_EQ(Shell("cd " + Quote(dir.Path()) + " && 7z a -tzip -mm=LZMA -mx=7 t.zip a.txt b.bin c.empty >/dev/null"), 0);
  // The script finds each member's data from its local header: 30 fixed bytes, then the name and
  // extra field, whose lengths are at offsets 26 and 28. Method 14 is LZMA; the empty file is
  // exempt from that check.
  std::string script =
      "import zipfile, struct, sys\n"
      "d = sys.argv[1]\n"
      "z = zipfile.ZipFile(d + '/t.zip')\n"
      "raw = open(d + '/t.zip', 'rb').read()\n"
      "for i in z.infolist():\n"
      "    if i.file_size: assert i.compress_type == 14, i.compress_type\n"
      "    o = i.header_offset\n"
      "    n, m = struct.unpack('<HH', raw[o + 26:o + 30])\n"
      "    s = o + 30 + n + m\n"
      "    open(d + '/' + i.filename + '.member', 'wb').write(raw[s:s + i.compress_size])\n"
      "    open(d + '/' + i.filename + '.flags', 'w').write(str(i.flag_bits))\n";
  ASSERT_EQ(Shell(Python(script, dir.Path()) + " " + Quote(dir.Path())), 0);
  for (auto [name, data] : {std::pair{"a.txt", &text}, std::pair{"b.bin", &code}}) {
    Bytes member = ReadFile(dir / (std::string(name) + ".member"));
    EXPECT_EQ(Decode(member, static_cast<int64_t>(data->size())), *data) << name;
    Bytes flags = ReadFile(dir / (std::string(name) + ".flags"));
    // Bit 1 of a Zip LZMA member's flags says that an end marker is present; without one, decoding
    // with an unknown size would fail.
    if (std::stoi(std::string(flags.begin(), flags.end())) & 2) {
      EXPECT_EQ(Decode(member, -1), *data) << name;
    }
  }
}

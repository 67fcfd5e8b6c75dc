// Gzip archives made by gzip, pigz and python at test time: listing, extraction of single and
// concatenated members, trailing bytes, refused headers, damaged members and hostile names.
#include <gtest/gtest.h>

#include <zlib.h>

#include "QvArcLib/Gzip/QvGzipFile.h"
#include "QvArcLib/ReadOnly/tests/QvSingleMemberTestKit.h"

using namespace QvArcLib;
using qvtest::ReadAll;
using qvtest::WriteAll;

namespace {

// A gzip member written by hand: flags, stored name, mtime, the data deflated by zlib.
std::string Member(const std::string& data, uint8_t flags, const std::string& name, uint32_t mtime, uint8_t method = 8,
                   bool badCrc = false) {
  // Extra, name and comment fields must follow the fixed ten-byte header in exactly this order
  // when their flag bits are set. Other bits, such as 0x02 or 0x40, go into the flag byte with no
  // field behind them, which is enough for the refusal cases.
  std::string out = {'\x1f', '\x8b', static_cast<char>(method), static_cast<char>(flags)};
  // Lowest byte first, as gzip stores integers: 0x7FFFFFFF becomes FF FF FF 7F.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(mtime >> (8 * i)));
  // The length is passed explicitly because the literal starts with a NUL, which would otherwise
  // end the string at once.
  out += std::string("\0\3", 2);
  // A two-byte little-endian length of 4, then four bytes of content.
  if (flags & 0x04) out += std::string("\4\0abcd", 6);
  if (flags & 0x08) out += name + std::string(1, '\0');
  if (flags & 0x10) out += std::string("comment\0", 8);
  z_stream z{};
  // Negative window bits make zlib emit raw deflate data; a zlib header and Adler-32 would not be
  // valid inside a gzip member.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // Sized from deflateBound so that the single Z_FINISH call below can complete; the string is cut
  // to total_out afterwards.
  std::string comp(deflateBound(&z, data.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(comp.data());
  z.avail_out = static_cast<uInt>(comp.size());
  deflate(&z, Z_FINISH);
  comp.resize(z.total_out);
  deflateEnd(&z);
  out += comp;
  uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  // One flipped bit is enough for a mismatch, while the data and the stored size stay right, so
  // only the CRC check can object.
  if (badCrc) crc ^= 1;
  uint32_t size = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(crc >> (8 * i)));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(size >> (8 * i)));
  return out;
}

using Opened = qvtest::OpenedMember<QvGzipFile>;

TEST(GzipFile, PeerMembersExtractWithNameContentAndTime) {
  if (!qvtest::Have("gzip")) GTEST_SKIP() << "gzip is not installed";
  qvtest::TempDir dir;
  std::string data = qvtest::Pattern(300000);
  WriteAll(dir / "in/notes.txt", data);
  // The ninth second is odd on purpose, to exercise the rounding checked at the end. The -k option
  // keeps the input file, whose time is read again there.
  ASSERT_EQ(0, qvtest::Run("touch -d '2031-05-06 07:08:09' " + (dir / "in/notes.txt") + " && gzip -k " + (dir / "in/notes.txt")));
  Opened o(dir / "in/notes.txt.gz");
  ASSERT_TRUE(o.Load()) << o.err.id;
  QvFileDetails d = o.Details();
  EXPECT_EQ("notes.txt", qvtest::Utf8(d.Filename()));
  EXPECT_EQ(kQvMethodDeflate, d.CompressionMethod());
  // The gzip header has no field for the uncompressed size.
  EXPECT_FALSE(d.HasUncompressedSize());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ(data, ReadAll(dir / "out/notes.txt"));
  // Odd seconds round up to the next even one.
  EXPECT_EQ(qvtest::MTime(dir / "in/notes.txt") + 1, qvtest::MTime(dir / "out/notes.txt"));
}

TEST(GzipFile, PigzMultiMemberAndTrailingZerosExtractWhole) {
  if (!qvtest::Have("pigz")) GTEST_SKIP() << "pigz is not installed";
  qvtest::TempDir dir;
  std::string data = qvtest::Pattern(3 << 20, 7);
  WriteAll(dir / "big.bin", data);
  // pigz -i with small blocks, then two files glued together and zero padding after them.
  ASSERT_EQ(0, qvtest::Run("pigz -k -b 128 " + (dir / "big.bin")));
  std::string one = ReadAll(dir / "big.bin.gz");
  // The second member has no stored name, so the listing must keep "big.bin" from the first one
  // rather than derive a name from "two.bin.gz". The zeros do not form a header and must end
  // extraction without an error.
  WriteAll(dir / "two.bin.gz", one + Member("tail", 0, "", 0) + std::string(100, '\0'));
  Opened o(dir / "two.bin.gz");
  ASSERT_TRUE(o.Load()) << o.err.id;
  EXPECT_EQ("big.bin", qvtest::Utf8(o.Details().Filename()));
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ(data + "tail", ReadAll(dir / "out/big.bin"));
}

TEST(GzipFile, TrailingHeaderWithAnotherMethodIsIgnoredAfterItsMessage) {
  qvtest::TempDir dir;
  // Only the method byte of the second member differs; its data is still deflated. The same method
  // 9 in a first header makes Load fail with 1200, but here it only ends the extraction.
  WriteAll(dir / "m.gz", Member("first", 0x08, "m.txt", 0) + Member("second", 0, "", 0, 9));
  Opened o(dir / "m.gz");
  ASSERT_TRUE(o.Load());
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_EQ("first", ReadAll(dir / "out/m.txt"));
  EXPECT_TRUE(o.cb.Saw(1106));
}

TEST(GzipFile, StoredNameIsLatin1AndTimesBeyond2038) {
  qvtest::TempDir dir;
  // "caf\xe9" in ISO-8859-1 is "café"; 0xFFFFFFFF is -1 and a time after 2038 needs the full width.
  WriteAll(dir / "a.gz", Member("x", 0x08, "caf\xe9.txt", 0x7FFFFFFF));
  Opened o(dir / "a.gz");
  ASSERT_TRUE(o.Load());
  EXPECT_EQ("caf\xc3\xa9.txt", qvtest::Utf8(o.Details().Filename()));
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  // The odd time 2147483647 rounds up to 2147483648, one past the signed 32-bit range. The LL
  // suffix keeps the addition itself from overflowing int.
  EXPECT_EQ(0x7FFFFFFFLL + 1, qvtest::MTime(dir / "out/caf\xc3\xa9.txt"));
}

TEST(GzipFile, NamesDerivedFromTheArchiveName) {
  qvtest::TempDir dir;
  struct Case {
    const char* file;
    const char* member;
    int prompts;
  } cases[] = {{"notes.tar.gz", "notes.tar", 0}, {"notes.tgz", "notes.tar", 0}, {"notes.xgz", "notes.x", 0},
               {"notes.gz", "notes.out", 1},     {"data.bin", "data.bin.out", 1}};
  for (const Case& c : cases) {
    WriteAll(dir / c.file, Member("x", 0, "", 0));
    Opened o(dir / c.file);
    ASSERT_TRUE(o.Load()) << c.file;
    EXPECT_EQ(c.member, qvtest::Utf8(o.Details().Filename())) << c.file;
    // The second load must not raise the prompt count: "notes.gz" still expects 1 after both.
    ASSERT_TRUE(o.Load());
    EXPECT_EQ(c.prompts, o.cb.prompts) << c.file;
  }
}

TEST(GzipFile, HeaderRefusalsAndBadData) {
  qvtest::TempDir dir;
  // A message of -1 skips the message check. Flags 0x22 set both 0x20 and 0x02 and must give 1201,
  // not 1202, so the 0x20 refusal takes precedence. A wrong signature is a bad archive, whereas a
  // right one cut after three bytes is a read failure.
  struct Case {
    std::string bytes;
    int code;
    int message;
  } cases[] = {
      {Member("x", 0x02, "", 0), 1202, 1107},
      {Member("x", 0x22, "", 0), 1201, 1105},
      {Member("x", 0x40, "", 0), 1203, 1108},
      {Member("x", 0, "", 0, 9), 1200, 1106},
      {Member("x", 0x08, std::string(2049, 'n'), 0), 1204, 1109},
      {"PK\3\4 not gzip", kQvArcBadArchive, -1},
      {std::string("\x1f\x8b\x08", 3), kQvArcReadFailed, 1104},
  };
  for (const Case& c : cases) {
    WriteAll(dir / "t.gz", c.bytes);
    Opened o(dir / "t.gz");
    EXPECT_FALSE(o.Load());
    EXPECT_EQ(c.code, o.err.id);
    if (c.message >= 0) {
      EXPECT_TRUE(o.cb.Saw(c.message)) << c.code;
    }
    EXPECT_FALSE(o.arc.IsLoaded());
  }
  // 2048 characters is the longest stored name accepted; the table above has 2049 refused with
  // 1204.
  WriteAll(dir / "ok.gz", Member("x", 0x08, std::string(2048, 'n'), 0));
  Opened ok(dir / "ok.gz");
  EXPECT_TRUE(ok.Load());
}

TEST(GzipFile, DamagedMembersFailWithTheirCodes) {
  qvtest::TempDir dir;
  // The trailer is eight bytes, so dropping six leaves all the deflate data but only half the CRC.
  // Cutting the file in half ends inside the deflate data instead, which has its own code, 1209.
  std::string good = Member(qvtest::Pattern(100000), 0x08, "m.txt", 0);
  struct Case {
    std::string bytes;
    int code;
  } cases[] = {
      {Member("hello", 0x08, "m.txt", 0, 8, true), 1205},
      {good.substr(0, good.size() - 6), kQvArcReadFailed},
      {good.substr(0, good.size() / 2), 1209},
  };
  for (const Case& c : cases) {
    WriteAll(dir / "d.gz", c.bytes);
    Opened o(dir / "d.gz");
    // The damage lies behind the header in each case, so loading succeeds and the error appears
    // only on extraction.
    ASSERT_TRUE(o.Load());
    EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
    EXPECT_EQ(c.code, o.err.id);
    // The partial output was offered for keeping, and the callback said no.
    EXPECT_FALSE(qvtest::Exists(dir / "out/m.txt"));
  }
}

TEST(GzipFile, ParentReferenceIsCheckedBeforeAnyFolderIsMade) {
  qvtest::TempDir dir;
  // From "out", this name goes into "sub", back up, and up once more, ending at "escape.txt"
  // beside "out".
  WriteAll(dir / "evil.gz", Member("owned", 0x08, "sub/../../escape.txt", 0));
  Opened o(dir / "evil.gz");
  ASSERT_TRUE(o.Load());
  std::filesystem::create_directories(dir / "out");
  // The refused member is skipped, so the call as a whole still succeeds.
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err)) << o.err.id;
  EXPECT_FALSE(qvtest::Exists(dir / "escape.txt"));
  EXPECT_FALSE(qvtest::Exists(dir / "out/sub"));
  EXPECT_TRUE(qvtest::Tree(dir / "out").empty());
}

TEST(GzipFile, ListQueriesAndRanges) {
  qvtest::TempDir dir;
  WriteAll(dir / "r.txt.gz", Member("abc", 0, "", 0));
  Opened o(dir / "r.txt.gz");
  // An empty range succeeds but loads nothing, not even the member count.
  EXPECT_TRUE(o.arc.Load(-1, -1, nullptr, o.err));
  EXPECT_FALSE(o.arc.IsLoaded());
  EXPECT_EQ(0, o.arc.GetNumberOfFiles());
  // Starting past member 0 makes the count known but leaves its details unloaded, so the query
  // below fails and extraction succeeds without writing.
  ASSERT_TRUE(o.arc.Load(1, -1, nullptr, o.err));
  EXPECT_EQ(1, o.arc.GetNumberOfFiles());
  EXPECT_FALSE(o.arc.IsFullyLoaded());
  QvFileDetails d;
  EXPECT_FALSE(o.arc.GetFileInArchive(0, d, o.err));
  EXPECT_EQ(kQvArcFileNotLoaded, o.err.id);
  ASSERT_TRUE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
  EXPECT_FALSE(qvtest::Exists(dir / "out/r.txt"));
  ASSERT_TRUE(o.Load());
  // Lookup ignores case: the member is "r.txt", derived from the archive name.
  EXPECT_EQ(0, o.arc.NameToIndex(QvLib::FidString("R.TXT"), o.err));
  EXPECT_EQ(-1, o.arc.NameToIndex(QvLib::FidString("other"), o.err));
  EXPECT_EQ(kQvArcNameNotFound, o.err.id);
  EXPECT_FALSE(o.arc.GetFileInArchive(1, d, o.err));
  EXPECT_EQ(kQvArcFileNotInArchive, o.err.id);
  QvLib::QvMsg m;
  // Codes 1200 to 1215 map to message ids 50 lower, hence 1155 for 1205.
  EXPECT_TRUE(o.arc.GetErrorMessage(QvLib::QvErrorInfo(1205, QvLib::kQvLevelSevere), m));
  EXPECT_EQ(1155, m.id);
  EXPECT_EQ("CRC of extracted file does not match stored value.\n", qvtest::Utf8(QvLib::FidString(m.Render())));
}

TEST(GzipFile, AbortLeavesNoPartialFile) {
  qvtest::TempDir dir;
  WriteAll(dir / "a.txt.gz", Member(qvtest::Pattern(1 << 20), 0, "", 0));
  Opened o(dir / "a.txt.gz");
  ASSERT_TRUE(o.Load());
  // Set only after Load, so that the interruption hits the extraction.
  o.cb.abort = true;
  EXPECT_FALSE(qvtest::ExtractAll(o.arc, dir / "out", o.err));
  EXPECT_EQ(kQvArcInterrupted, o.err.id);
  EXPECT_FALSE(qvtest::Exists(dir / "out/a.txt"));
}

}  // namespace

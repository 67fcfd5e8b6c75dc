// Hostile archives: header fields that would make counts negative or reads run past the buffers, and
// members that try to write outside the extraction folder through links. Each ends with its report
// number; nothing is written outside the target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "QvArcLib/Lha/tests/LhaTestCoder.h"

using namespace QvArcLib;

namespace {

void Put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

// A level-2 header with the given extended records (each type + content, sizes filled in) and the
// header CRC mended; total overrides the total size field when not 0.
std::string Level2(const std::vector<std::string>& records, unsigned total = 0, unsigned first_size = 0) {
  std::string h(26, '\0');
  h.replace(2, 5, "-lh0-");
  h[19] = 0x20;
  h[20] = 2;
  h[23] = 'U';
  std::string ext;
  std::vector<std::string> recs = records;
  recs.insert(recs.begin(), std::string("\0\0\0", 3));  // header CRC record
  for (size_t i = 0; i < recs.size(); ++i) {
    std::string r = recs[i] + std::string(2, '\0');
    if (i + 1 < recs.size()) Put16(r, r.size() - 2, static_cast<unsigned>(recs[i + 1].size() + 2));
    ext += r;
  }
  Put16(h, 24, first_size ? first_size : static_cast<unsigned>(recs[0].size() + 2));
  h += ext;
  Put16(h, 0, total ? total : static_cast<unsigned>(h.size()));
  lhatest::TestLha lha;
  const size_t crc_len = std::min<size_t>(h.size(), total ? total : h.size());
  uint32_t crc = lha.calccrc(0, reinterpret_cast<const uint8_t*>(h.data()), crc_len);
  Put16(h, 27, crc);
  return h;
}

int ReadError(const std::string& bytes) {
  qvtest::TempDir dir;
  qvtest::WriteAll(dir / "h.lzh", bytes + std::string(1, '\0'));
  LhaFile f;
  EXPECT_TRUE(f.Open(dir / "h.lzh", LhaFile::kRead));
  lhatest::TestLha lha;
  LzHeader h;
  try {
    if (lha.get_header(f, h)) return 0;
  } catch (int e) {
    return e;
  }
  return lha.errors.empty() ? -1 : lha.errors.back();
}

TEST(LhaHostile, HeaderFields) {
  const std::string name = std::string("\x01", 1) + "file";
  EXPECT_EQ(ReadError(Level2({name})), 0);
  // Total size below 26 + the extended headers.
  EXPECT_EQ(ReadError(Level2({name}, 30)), 19);
  // Extended header sizes 1, 2 and 4,097.
  EXPECT_EQ(ReadError(Level2({name}, 0, 1)), 17);
  EXPECT_EQ(ReadError(Level2({name}, 0, 2)), 17);
  EXPECT_EQ(ReadError(Level2({name}, 0, 4097)), 16);
  // Level 4.
  std::string l4 = Level2({name});
  l4[20] = 4;
  EXPECT_EQ(ReadError(l4), 23);
  // A header CRC that does not match.
  std::string bad = Level2({name});
  bad[10] ^= 1;
  EXPECT_EQ(ReadError(bad), 22);
  // A link without '|'.
  std::string mode("\x50\xff\xa1", 3);
  EXPECT_EQ(ReadError(Level2({name, mode})), 24);

  // Level 0: a name length past the header size.
  std::string l0(24, '\0');
  l0[0] = 22;
  l0.replace(2, 5, "-lh0-");
  l0[21] = 40;
  unsigned sum = 0;
  for (int i = 0; i < 22; ++i) sum += static_cast<uint8_t>(l0[2 + i]);
  l0[1] = static_cast<char>(sum);
  EXPECT_EQ(ReadError(l0), 21);

  // Level 1: a skip size below the extended headers' total.
  std::string l1(27, '\0');
  l1[0] = 25;
  l1.replace(2, 5, "-lh0-");
  Put32(l1, 7, 3);  // skip size 3, extended headers 7 bytes
  l1[20] = 1;
  l1[21] = 0;
  l1[24] = 'U';
  Put16(l1, 25, 7);
  l1 += std::string("\x01name\0\0", 7);
  sum = 0;
  for (int i = 0; i < 25; ++i) sum += static_cast<uint8_t>(l1[2 + i]);
  l1[1] = static_cast<char>(sum);
  EXPECT_EQ(ReadError(l1), 19);

  // Level 3: a total size below 32 + the extended headers.
  std::string l3(32, '\0');
  Put16(l3, 0, 4);
  l3.replace(2, 5, "-lh0-");
  l3[19] = 0x20;
  l3[20] = 3;
  Put32(l3, 24, 33);
  Put32(l3, 28, 7);
  l3 += std::string(
      "\x01"
      "ab\0\0\0\0",
      7);
  EXPECT_EQ(ReadError(l3), 19);
  // Truncated in the middle of the fixed part.
  EXPECT_EQ(ReadError(Level2({name}).substr(0, 15)), 19);
}

// Writes an archive of stored members; each is a header (name, mode, link target) and its bytes.
struct RawMember {
  std::string name;
  uint16_t mode;
  std::string data, target;
};
void WriteArchive(const std::string& path, const std::vector<RawMember>& members) {
  LhaFile out;
  ASSERT_TRUE(out.Open(path, LhaFile::kCreate));
  lhatest::TestLha lha;
  for (const auto& m : members) {
    LzHeader h;
    std::memcpy(h.method, (m.mode & 0xF000) == 0x8000 ? "-lh0-" : "-lhd-", 5);
    h.level = 2;
    h.name = m.name;
    h.link_target = m.target;
    h.unix_mode = m.mode;
    h.packed_size = h.unpacked_size = m.data.size();
    h.crc = lha.calccrc(0, reinterpret_cast<const uint8_t*>(m.data.data()), m.data.size());
    lha.write_header(out, h);
    out.Write(m.data.data(), m.data.size());
  }
  out.PutChar(0);
  ASSERT_TRUE(out.Close());
}

TEST(LhaHostile, NothingIsWrittenThroughLinks) {
  qvtest::TempDir dir;
  const std::string outside = dir / "outside", target = dir / "target";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(target);
  const std::string archive = dir / "evil.lzh";
  WriteArchive(archive, {{"lnk", 0xA1FF, "", outside},
                         {"lnk/pwned", 0x81A4, "owned\n", ""},
                         {"d/", 0x41ED, "", ""},
                         {"d", 0xA1FF, "", "/etc"},
                         {"up", 0xA1FF, "", "../.."},
                         {"up/x", 0x81A4, "escape\n", ""}});
  std::vector<int> failures;
  lhatest::ExtractAll(archive, target, &failures);
  EXPECT_FALSE(std::filesystem::exists(outside + "/pwned"));
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  // The folder stayed a folder: a link never replaces one.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(target + "/d")));
  EXPECT_EQ(std::count(failures.begin(), failures.end(), 136), 2);

  // An existing link at an output's place is not followed either.
  const std::string victim = dir / "victim";
  qvtest::WriteAll(victim, "keep\n");
  const std::string t2 = dir / "t2";
  std::filesystem::create_directories(t2);
  ASSERT_EQ(::symlink(victim.c_str(), (t2 + "/file").c_str()), 0);
  const std::string a2 = dir / "file.lzh";
  WriteArchive(a2, {{"file", 0x81A4, "overwrite\n", ""}});
  failures.clear();
  lhatest::ExtractAll(a2, t2, &failures);
  EXPECT_EQ(qvtest::ReadAll(victim), "keep\n");
  EXPECT_EQ(failures, std::vector<int>{134});
}

TEST(LhaHostile, DamagedMemberData) {
  qvtest::TempDir dir;
  std::string text;
  while (text.size() < 50000) text += "some text to pack " + std::to_string(text.size());
  qvtest::WriteAll(dir / "src/t.txt", text);
  const std::string archive = dir / "a.lzh";
  {
    LhArchive a(archive);
    lhatest::Add(a, {dir / "src/t.txt"}, static_cast<int>((dir / "src/").size()), 5);
  }
  const std::string good = qvtest::ReadAll(archive);
  auto h = lhatest::List(archive);
  ASSERT_EQ(h.size(), 1u);
  const size_t data = static_cast<size_t>(h[0].header_size);
  // Flipped bytes in the coded data: a CRC error (or a table error), never more.
  for (size_t at : {data + 3, data + 100, data + h[0].packed_size / 2}) {
    std::string bad = good;
    bad[at] ^= 0x5A;
    qvtest::WriteAll(archive, bad);
    std::vector<int> failures;
    lhatest::ExtractAll(archive, dir / ("x" + std::to_string(at)), &failures);
    ASSERT_EQ(failures.size(), 1u);
    // A CRC error, a table error, or a stream that asks for bits past its packed size.
    EXPECT_TRUE(failures[0] == 133 || failures[0] == 7 || failures[0] == 8 || failures[0] == 14) << failures[0];
  }
  // Truncated: the header promises more data than there is, so the walk stops at that header.
  qvtest::WriteAll(archive, good.substr(0, data + h[0].packed_size / 2));
  try {
    lhatest::List(archive);
    ADD_FAILURE() << "a cut member listed";
  } catch (LhError e) {
    EXPECT_EQ(e, 131);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "xt"));
  // Testing a damaged member writes nothing.
  std::string bad = good;
  bad[data + 50] ^= 0x11;
  qvtest::WriteAll(archive, bad);
  LhArchive a(archive);
  a.OpenArchive();
  LhHeader m;
  ASSERT_TRUE(a.ReadHeader(m));
  EXPECT_THROW(a.ExtractMember(m, dir / "never", kLhExtractTest), LhError);
  EXPECT_FALSE(std::filesystem::exists(dir / "never"));
}

}  // namespace

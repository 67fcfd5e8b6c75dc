// The RAR 4 / RAR 5 block-header reader over the shared sample archives and crafted damaged headers.
#include <gtest/gtest.h>

#include <random>

#include "QvArcLib/Rar/QvRarHeaders.h"
#include "rar_test_support.h"

using namespace QvArcLib;
using namespace qvrartest;

namespace {

// Failures come back in the error field of the result, so callers check that before they look at
// the members.
QvRarVolumeInfo Read(const std::string& name) { return QvRarReadVolume(Sample(name).string()); }

// The pointer leads into v.files, so v must stay alive and unchanged while it is used. Names must
// match exactly, the first of several equal names wins, and null means there is none.
const QvRarFileHeader* Find(const QvRarVolumeInfo& v, const std::string& name) {
  for (const auto& f : v.files)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace

TEST(RarHeaders, Rar4Members) {
  QV_REQUIRE_SAMPLES();
  const auto v = Read("rar.rar");
  ASSERT_EQ(v.error, 0);
  EXPECT_EQ(v.format, 4);
  EXPECT_EQ(v.sfxSize, 0u);
  ASSERT_EQ(v.files.size(), 5u);
  // The exact match picks the member at the top level, not testdir/test.txt.
  const auto* txt = Find(v, "test.txt");
  ASSERT_NE(txt, nullptr);
  EXPECT_EQ(txt->unpSize, 20u);
  EXPECT_TRUE(txt->crcPresent);
  EXPECT_EQ(txt->hostOs, kRarHostUnix);
  // The method of a member lies between 0x30, which is stored, and 0x35.
  EXPECT_GE(txt->method, 0x30u);
  EXPECT_LE(txt->method, 0x35u);
  EXPECT_GE(txt->unpVer, 15u);
  EXPECT_NE(txt->dosTime, 0u);
  const auto* link = Find(v, "testlink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->symlink);
  const auto* dir = Find(v, "testdir");
  ASSERT_NE(dir, nullptr);
  EXPECT_NE(dir->flags & kRarFileDirectory, 0u);
}

// RAR 5 members are reported in the same fields and on the same scales as RAR 4 ones, so code that
// uses them need not tell the formats apart: a stored member has method 0x30 in both. The unpVer
// of 50 marks the newer format.
TEST(RarHeaders, Rar5Members) {
  QV_REQUIRE_SAMPLES();
  const auto v = Read("rar5_stored.rar");
  ASSERT_EQ(v.error, 0);
  EXPECT_EQ(v.format, 5);
  ASSERT_EQ(v.files.size(), 1u);
  EXPECT_EQ(v.files[0].name, "helloworld.txt");
  EXPECT_EQ(v.files[0].unpSize, 29u);
  EXPECT_EQ(v.files[0].packSize, 29u);  // stored
  EXPECT_EQ(v.files[0].method, 0x30u);
  EXPECT_EQ(v.files[0].unpVer, 50u);
  EXPECT_TRUE(v.endSeen);
  const auto c = Read("rar5_compressed.rar");
  ASSERT_EQ(c.files.size(), 1u);
  EXPECT_EQ(c.files[0].unpSize, 1200u);
  EXPECT_NE(c.files[0].method, 0x30u);
  // A compressed member must take less room than its 1200 unpacked bytes, whereas the stored one
  // above has equal sizes of 29.
  EXPECT_LT(c.files[0].packSize, 1200u);
  const auto s = Read("rar5_symlink.rar");
  ASSERT_NE(Find(s, "symlink.txt"), nullptr);
  EXPECT_TRUE(Find(s, "symlink.txt")->symlink);
  EXPECT_FALSE(Find(s, "file.txt")->symlink);
  ASSERT_NE(Find(s, "dir"), nullptr);
  EXPECT_NE(Find(s, "dir")->flags & kRarFileDirectory, 0u);
}

TEST(RarHeaders, StubInFront) {
  QV_REQUIRE_SAMPLES();
  const auto v = Read("rar_sfx.exe");
  ASSERT_EQ(v.error, 0);
  EXPECT_EQ(v.format, 4);
  // sfxSize is above zero when something precedes the archive, and 0 for a plain one such as
  // rar.rar. The format and members are read as usual behind it.
  EXPECT_GT(v.sfxSize, 0u);
  EXPECT_NE(Find(v, "test.txt"), nullptr);
}

// Each sample has one of two kinds of encryption. Encrypted headers set a flag on the archive, and
// encrypted data sets a flag on the single members.
TEST(RarHeaders, Encryption) {
  QV_REQUIRE_SAMPLES();
  struct Case {
    const char* name;
    bool headers;
    bool members;
  } cases[] = {
      {"rar_encryption_header.rar", true, false}, {"rar4_encrypted_filenames.rar", true, false},
      {"rar5_encrypted_filenames.rar", true, false}, {"rar4_encrypted.rar", false, true},
      {"rar5_encrypted.rar", false, true},         {"rar_encryption_data.rar", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto v = Read(c.name);
    // Compared in both directions: the flag must also be clear for the three samples that encrypt
    // only their members.
    EXPECT_EQ((v.arcFlags & kRarArcEncryptedHeaders) != 0, c.headers);
    if (c.members) {
      ASSERT_FALSE(v.files.empty());
      int encrypted = 0;
      // The comparison adds 1 for each encrypted member, so the sum is their number.
      for (const auto& f : v.files) encrypted += (f.flags & kRarFileEncrypted) != 0;
      EXPECT_GT(encrypted, 0);
    }
  }
  // Only some members encrypted.
  const auto p = Read("rar_encryption_partially.rar");
  int encrypted = 0;
  for (const auto& f : p.files) encrypted += (f.flags & kRarFileEncrypted) != 0;
  EXPECT_GT(encrypted, 0);
}

// Follows one set from volume to volume: a member cut at the end of a volume is marked split-after
// there and split-before at the start of the next.
TEST(RarHeaders, Volumes) {
  QV_REQUIRE_SAMPLES();
  const auto first = Read("rar5_multiarchive.part01.rar");
  EXPECT_NE(first.arcFlags & kRarArcVolume, 0u);
  EXPECT_NE(first.arcFlags & kRarArcFirstVolume, 0u);
  EXPECT_TRUE(first.moreVolumes);
  ASSERT_FALSE(first.files.empty());
  EXPECT_NE(first.files.back().flags & kRarFileSplitAfter, 0u);
  const auto second = Read("rar5_multiarchive.part02.rar");
  EXPECT_EQ(second.arcFlags & kRarArcFirstVolume, 0u);
  ASSERT_TRUE(second.volumeNumber.has_value());
  // Volume numbers count from zero, so part02 carries number 1.
  EXPECT_EQ(*second.volumeNumber, 1u);
  ASSERT_FALSE(second.files.empty());
  EXPECT_NE(second.files.front().flags & kRarFileSplitBefore, 0u);
  const auto last = Read("rar5_multiarchive.part08.rar");
  // The last volume is recognized by its own headers, with no need to look for a part09.
  EXPECT_FALSE(last.moreVolumes);
  const auto old = Read("rar_multivolume.part0001.rar");
  EXPECT_NE(old.arcFlags & kRarArcVolume, 0u);
  EXPECT_NE(old.arcFlags & kRarArcNewNumbering, 0u);
}

TEST(RarHeaders, CraftedDamage) {
  // A RAR 5 header claiming 2^60 bytes, and one whose CRC is wrong.
  std::vector<uint8_t> huge = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00, 0, 0, 0, 0,
                               0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x10};
  // The claimed size is far beyond the 21 bytes given, so it has to be refused before it is used
  // to move or to allocate.
  EXPECT_EQ(QvRarParseVolume(huge.data(), huge.size()).error, kErarBadArchive);
  std::vector<uint8_t> badCrc = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00,
                                 1, 2, 3, 4, 0x03, 0x01, 0x00, 0x00};
  // A wrong CRC is reported as bad data, while an impossible size is reported as a bad archive.
  EXPECT_EQ(QvRarParseVolume(badCrc.data(), badCrc.size()).error, kErarBadData);
  // RAR 4 block with a header size below its own fixed part.
  std::vector<uint8_t> small4 = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00, 0, 0, 0x73, 0, 0, 3, 0};
  EXPECT_EQ(QvRarParseVolume(small4.data(), small4.size()).error, kErarBadArchive);
  // Ten continuation bytes: an over-long number.
  std::vector<uint8_t> longInt = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00, 0, 0, 0, 0};
  // Each added byte has its top bit set, so none of them ends the number.
  for (int i = 0; i < 11; ++i) longInt.push_back(0xFF);
  EXPECT_EQ(QvRarParseVolume(longInt.data(), longInt.size()).error, kErarBadArchive);
  const uint8_t text[] = "plain text, no archive here";
  // sizeof counts the closing zero too, so 28 bytes are searched without finding a signature.
  EXPECT_EQ(QvRarParseVolume(text, sizeof text).error, kErarUnknownFormat);
  // A file that cannot be opened gives its own code, distinct from those for bad content.
  EXPECT_EQ(QvRarReadVolume("/nonexistent/x.rar").error, kErarEOpen);
}

// The results for the damaged inputs are ignored, as any error code will do. What counts is that
// each call returns without a crash or a sanitizer report.
TEST(RarHeaders, EverySampleCutAndFlippedStaysInBounds) {
  QV_REQUIRE_SAMPLES();
  // The fixed seed repeats the same random numbers in each run, so the same bytes are flipped as
  // long as the folder is listed in the same order.
  std::mt19937 rng(11);
  for (const auto& e : fs::directory_iterator(Samples())) {
    if (!e.is_regular_file() || e.file_size() > (4u << 20)) continue;
    const std::string body = Slurp(e.path());
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    const auto whole = QvRarParseVolume(p, body.size());
    // 0x200000 is 2,097,152 bytes, the longest name a damaged header may lead to.
    for (const auto& f : whole.files) EXPECT_LE(f.name.size(), 0x200000u);
    // Cuts at one to seven eighths: a body of 800 bytes is parsed as 100, 200 and so on up to 700.
    for (int k = 1; k < 8; ++k) QvRarParseVolume(p, body.size() * k / 8);
    std::string flipped = body;
    // The mask runs from 1 to 255 and is never 0, so each step changes its byte. The test for
    // empty comes first because a remainder by size 0 is undefined.
    for (int k = 0; k < 16 && !flipped.empty(); ++k) flipped[rng() % flipped.size()] ^= static_cast<char>(1 + rng() % 255);
    QvRarParseVolume(reinterpret_cast<const uint8_t*>(flipped.data()), flipped.size());
  }
}

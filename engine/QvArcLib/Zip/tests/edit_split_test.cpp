// Splitting an existing archive: the part names and sizes are those zip -s makes from the same archive,
// 7z tests the set, members with data descriptors lose them, a single part gets "PK00", the options are
// checked before any file is touched, and removable-disk spanning (size 0) is refused without erasing
// anything. The source archive stays loaded and unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/QvZipSplit.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

// File name -> size of every file in dir.
std::map<std::string, int64_t> Sizes(const std::string& dir) {
  // Keyed by name, so two folders compare equal only if both the part names and their sizes agree.
  // Subfolders are skipped.
  std::map<std::string, int64_t> m;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) m[e.path().filename().string()] = static_cast<int64_t>(e.file_size());
  return m;
}

// The option is a plain int, so that tests can pass values outside the enum, such as 9. The result
// and err come straight from ZipSplitArchive.
bool Split(zipt::Loaded& l, const std::string& to, int option, long long size, QvLib::QvErrorInfo& err) {
  QvArcSplitOptions o(l.zip.SupportInfo());
  o.SetNewArchiveName(QvLib::FidString(to.c_str()));
  o.SetSplitOption(QvSplitOptions(option));
  o.SetSplitSize(size);
  return ZipSplitArchive(l.zip, o, err);
}

// An archive zip writes from random (incompressible) and text files, about 400 KB.
void MakeZipArchive(const zipt::TempDir& dir, const std::string& zip) {
  // The random files add up to 6 * 30000 + 9000 * 15 = 315000 bytes that do not shrink, which sets
  // a lower bound on the number of parts in the tests below.
  std::string out;
  ASSERT_EQ(edit::Py("import os,random,sys\n"
                     "random.seed(9)\n"
                     "d=sys.argv[1]; os.makedirs(d+'/src/sub')\n"
                     "for k in range(6):\n"
                     "  open(d+'/src/r%d.bin'%k,'wb').write(bytes(random.getrandbits(8) for _ in range(30000+9000*k)))\n"
                     "  open(d+'/src/sub/t%d.txt'%k,'w').write(' '.join(random.choice(['ab','cd','ef']) for _ in range(20000)))\n",
                     Quote(dir.Path()), &out),
            0)
      << out;
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && zip -qrX " + Quote(zip) + " src", &out), 0) << out;
}

}  // namespace

TEST(EditSplit, PartsAsZipMakesThemAndTestedBy7z) {
  zipt::TempDir dir;
  std::string zip = dir / "whole.zip";
  MakeZipArchive(dir, zip);
  std::string bytes = zipw::ReadAll(zip);
  for (long long kib : {64LL, 100LL}) {
    // zip counts "k" as 1024 bytes, so both splitters get the same limit.
    const long long size = kib * 1024;
    std::filesystem::create_directory(dir / "ours");
    std::filesystem::create_directory(dir / "theirs");
    std::string out;
    // The reference set has the same base name in its own folder, so the two listings can be
    // compared directly.
    ASSERT_EQ(zipw::Sh("zip -q " + Quote(zip) + " --out " + Quote(dir / "theirs/set.zip") + " -s " +
                           std::to_string(kib) + "k",
                       &out),
              0)
        << out;
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Split(l, dir / "ours/set.zip", 0, size, err)) << err.id;
    // Taken before joined.zip is written into the same folder, which would otherwise count as a
    // part.
    std::map<std::string, int64_t> ours = Sizes(dir / "ours"), theirs = Sizes(dir / "theirs");
    // Even at 100 KiB a part, 315000 bytes need at least four files, as three hold only 307200.
    EXPECT_GT(ours.size(), 3u);
    EXPECT_EQ(ours, theirs) << size;
    // A set of several parts opens with the split signature, ahead of the first local header.
    EXPECT_EQ(zipw::ReadAll(dir / "ours/set.z01").substr(0, 4), "PK\x07\x08");
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "ours/set.zip"), &out), 0) << out;
    }
    // The set joined again reads back the same members.
    ASSERT_EQ(zipw::Sh("cd " + Quote(dir / "ours") + " && zip -q -s 0 set.zip --out joined.zip", &out), 0) << out;
    EXPECT_EQ(edit::Contents(dir / "ours/joined.zip"), edit::Contents(zip));
    // The source is unchanged and still loaded.
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
    EXPECT_TRUE(l.zip.IsLoaded());
    EXPECT_EQ(zipt::Utf8(l.zip.ArchiveName()), zip);
    // Clears both folders so that parts from one size cannot be counted with the next.
    std::filesystem::remove_all(dir / "ours");
    std::filesystem::remove_all(dir / "theirs");
  }
}

TEST(EditSplit, DescriptorsAreDroppedAndSinglePartGetsTheMarker) {
  zipt::TempDir dir;
  std::string zip = dir / "s.zip";
  edit::MakeArchive(zip, true);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  std::string one = dir / "one.zip";
  // The limit of 1048576 bytes is larger than the archive, so the split ends in one part.
  ASSERT_TRUE(Split(l, one, 0, 1 << 20, err)) << err.id;
  std::string b = zipw::ReadAll(one);
  EXPECT_EQ(b.substr(0, 4), "PK00");
  // The same four bytes mark a data descriptor and a split set, so their absence rules out both.
  EXPECT_EQ(b.find("PK\x07\x08"), std::string::npos);
  EXPECT_EQ(edit::Contents(one), edit::Contents(zip));
  edit::ExpectPeersPass(one);
  // Option 1: one plain file, no marker.
  std::string plain = dir / "plain.zip";
  // A size of 0 is accepted with option 1, while options 0 and 3 refuse it.
  ASSERT_TRUE(Split(l, plain, 1, 0, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(plain).substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(edit::Contents(plain), edit::Contents(zip));
  edit::ExpectPeersPass(plain);
}

// Traditional encryption hides a check byte in the data, taken from the CRC, or from the file time
// when the descriptor flag is set. Dropping the flag would make that byte disagree with the
// header, so such a member has to keep both flag and descriptor.
TEST(EditSplit, EncryptedMemberKeepsItsDescriptor) {
  zipt::TempDir dir;
  std::string out;
  // The format "%.0s" prints nothing for its argument, so the text is "hidden " 3000 times, 21000
  // bytes, read by zip from a pipe.
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && printf 'hidden %.0s' $(seq 1 3000) | zip -qP pw e.zip - ", &out), 0)
      << out;
  std::string zip = dir / "e.zip";
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  // Guards the premise: without a descriptor in the source, the checks below would mean nothing.
  ASSERT_TRUE(l.zip.Entry(0)->central.flags & kZipFlagDescriptor);
  QvLib::QvErrorInfo err;
  for (int option : {0, 6}) {
    std::string to = dir / ("o" + std::to_string(option) + ".zip");
    ASSERT_TRUE(Split(l, to, option, 1 << 20, err)) << err.id;
    EXPECT_NE(zipw::ReadAll(to).find("PK\x07\x08"), std::string::npos);
    // Testing with the password shows that the copied member still decrypts and matches its CRC.
    EXPECT_EQ(zipw::Sh("unzip -t -P pw " + Quote(to), &out), 0) << out;
  }
}

TEST(EditSplit, BadOptionsAndSpanningTouchNothing) {
  // One bad request per row with the error id it must give. 65535 is one byte below the smallest
  // part size; the row with 65536 and no name fails on the name alone.
  struct Case {
    int option;
    long long size;
    const char* to;
    int code;
  } cases[] = {
      {9, 65536, "x.zip", 1},
      {0, 65535, "x.zip", 1},
      {0, 1, "x.zip", 1},
      {0, 65536, "", 1},
      {0, 0, "victim.zip", 252},  // spanning removable disks
      {3, 0, "victim.zip", 252},
      {1, 0, "src.zip", 252},     // the source itself
  };
  for (const Case& c : cases) {
    zipt::TempDir dir;
    std::string zip = dir / "src.zip";
    edit::MakeArchive(zip);
    // The target already exists, so removing it before the options are checked would show.
    zipw::WriteAll(dir / "victim.zip", "keep me");
    // Sizes reveal new or missing files; the byte comparisons below also catch a rewrite that
    // keeps the length.
    std::map<std::string, int64_t> before = Sizes(dir.Path());
    std::string bytes = zipw::ReadAll(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    // An empty name is passed on as empty; joined to the folder it would no longer be empty.
    EXPECT_FALSE(Split(l, std::string(c.to).empty() ? std::string() : dir / c.to, c.option, c.size, err));
    EXPECT_EQ(err.id, c.code) << c.option << " " << c.size;
    EXPECT_EQ(Sizes(dir.Path()), before);
    EXPECT_EQ(zipw::ReadAll(dir / "victim.zip"), "keep me");
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
    EXPECT_TRUE(l.zip.IsLoaded());
  }
}

// The counterpart to the refused 65535: exactly 65536 is allowed.
TEST(EditSplit, SizeAtTheLimitIsAccepted) {
  zipt::TempDir dir;
  std::string zip = dir / "src.zip";
  MakeZipArchive(dir, zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(Split(l, dir / "lim.zip", 0, 65536, err)) << err.id;
  std::string out;
  if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "lim.zip"), &out), 0) << out;
    }
  // The prefix picks up lim.zip and its numbered parts but not src.zip, which is larger than the
  // limit.
  for (const auto& [name, size] : Sizes(dir.Path()))
    if (name.rfind("lim.z", 0) == 0) {
      EXPECT_LE(size, 65536) << name;
    }
}

TEST(EditSplit, Zip64ArchiveSplitsForPeers) {
  zipt::TempDir dir;
  std::string out;
  // zip -fz writes Zip64 fields for every member and Zip64 end records.
  ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && head -c 300000 /dev/urandom > r.bin && printf 'text %.0s' $(seq 1 9000) > t.txt && "
                     "zip -q -fz z64.zip r.bin t.txt",
                     &out),
            0)
      << out;
  std::string zip = dir / "z64.zip";
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  // Makes sure the source was read as Zip64, since the rest of the test depends on it.
  ASSERT_TRUE(l.zip.Entry(0)->zip64);
  QvLib::QvErrorInfo err;
  // The 300000 random bytes alone need at least five parts of 65536.
  ASSERT_TRUE(Split(l, dir / "parts.zip", 0, 65536, err)) << err.id;
  // (zip -s 0 does not join Zip64 split sets correctly, its own included: 7z reads the parts.)
  if (zipw::Have("7z")) {
    EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "parts.zip"), &out), 0) << out;
    // Extracts as well as tests, so that the members are compared with the files they came from
    // and not only with their stored CRCs.
    ASSERT_EQ(zipw::Sh("7z x -o" + Quote(dir / "x") + " " + Quote(dir / "parts.zip"), &out), 0) << out;
    EXPECT_EQ(zipw::ReadAll(dir / "x/r.bin"), zipw::ReadAll(dir / "r.bin"));
    EXPECT_EQ(zipw::ReadAll(dir / "x/t.txt"), zipw::ReadAll(dir / "t.txt"));
  }
  // The same loaded object is split a second time, so the first split must have left it usable.
  ASSERT_TRUE(Split(l, dir / "one.zip", 1, 0, err)) << err.id;
  edit::ExpectPeersPass(dir / "one.zip");
  EXPECT_EQ(edit::Contents(dir / "one.zip"), edit::Contents(zip));
}

TEST(EditSplit, ArchivesOfOtherWriters) {
  // Only tools that are installed take part; each writes the same small tree in its own way.
  std::vector<std::string> makers;
  if (zipw::Have("7z")) makers.push_back("7z a -tzip -bd w.zip d >/dev/null");
  if (zipw::Have("bsdtar")) makers.push_back("bsdtar --format zip -cf w.zip d");
  for (const std::string& make : makers) {
    zipt::TempDir dir;
    std::string out;
    ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && mkdir -p d/e && printf 'a %.0s' $(seq 1 50000) > d/a.txt && "
                       "head -c 200000 /dev/urandom > d/e/r.bin && " + make,
                       &out),
              0)
        << out;
    std::string zip = dir / "w.zip";
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load()) << make;
    QvLib::QvErrorInfo err;
    // The set gets a folder of its own because the count below takes in every file there.
    std::filesystem::create_directory(dir / "p");
    ASSERT_TRUE(Split(l, dir / "p/set.zip", 0, 65536, err)) << make << " " << err.id;
    // r.bin has 200000 random bytes, which is more than three full parts, so at least four files
    // are expected.
    EXPECT_GT(Sizes(dir / "p").size(), 2u);
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "p/set.zip"), &out), 0) << make << out;
      ASSERT_EQ(zipw::Sh("7z x -o" + Quote(dir / "x") + " " + Quote(dir / "p/set.zip"), &out), 0) << out;
      EXPECT_EQ(zipw::ReadAll(dir / "x/d/e/r.bin"), zipw::ReadAll(dir / "d/e/r.bin")) << make;
      EXPECT_EQ(zipw::ReadAll(dir / "x/d/a.txt"), zipw::ReadAll(dir / "d/a.txt")) << make;
    }
  }
}

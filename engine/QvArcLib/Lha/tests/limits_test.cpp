// Modes, links, dates and limits: members without a Unix mode get what a new file or folder gets here
// (never world-writable), links list as links only; dates past the 32-bit range are held at its
// edges; member paths up to PATH_MAX extract and longer ones leave nothing behind; a failed change
// leaves no temporary archive; the level-2 header writer stays inside its buffer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <limits>

#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvArcLib/Lha/tests/LhaClassTest.h"
#include "QvArcLib/Lha/tests/LhaHostileArchive.h"
#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "QvArcLib/Lha/tests/LhaTestCoder.h"

using namespace QvArcLib;

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0xFFFF;
}

// Loads and extracts everything; every question is answered with box (No: stop after a failure).
bool ExtractWhole(const std::string& archive, const std::string& out, QvLib::QvErrorInfo& err,
                  int box = kQvIdNo) {
  QvLhaFile file(Fid(archive));
  lhatest::StatusCallback cb;
  cb.boxAnswer = box;
  file.SetCallbacks(&cb);
  if (!file.Load(0, -1, nullptr, err)) return false;
  std::filesystem::create_directories(out);
  auto opt = lhatest::ExtractOptions(file, out);
  return file.ExtractFiles(opt, err);
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t m) : old_(::umask(m)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(LhaLimits, MembersWithoutAModeFollowTheUmask) {
  if (!qvtest::Have("python3")) GTEST_SKIP() << "python3 missing";
  qvtest::TempDir dir;
  const std::string archive = dir / "dos.lzh";
  std::vector<lhatest::RawMember> members(4);
  members[0] = {"folder/", 0, "", "", false, 'M', lhatest::Record(0x40, std::string("\x10\x00", 2))};
  members[1] = {"folder/file.txt", 0, "no mode\n", "", false, 'M'};
  members[2] = {"ro.txt", 0, "read-only\n", "", false, 'M', lhatest::Record(0x40, std::string("\x21\x00", 2))};
  members[3] = {"kept.sh", 0100750, "#!/bin/sh\n", "", false, 'U'};
  ASSERT_TRUE(lhatest::WriteRawArchive(archive, members));
  struct Case {
    mode_t umask;
    unsigned folder, file, ro;
  };
  for (const Case& c : {Case{022, 0755, 0644, 0444}, Case{077, 0700, 0600, 0400}, Case{002, 0775, 0664, 0444}}) {
    SCOPED_TRACE(c.umask);
    UmaskScope scope(c.umask);
    const std::string out = dir / ("out" + std::to_string(c.umask));
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(ExtractWhole(archive, out, err)) << err.id;
    EXPECT_EQ(ModeOf(out + "/folder"), c.folder);
    EXPECT_EQ(ModeOf(out + "/folder/file.txt"), c.file);
    EXPECT_EQ(ModeOf(out + "/ro.txt"), c.ro);
    EXPECT_EQ(ModeOf(out + "/kept.sh"), 0750u);  // a stored mode stays as stored
  }
}

TEST(LhaLimits, LinksListWithTheLinkFlagOnly) {
  qvtest::TempDir dir;
  std::filesystem::create_directories(dir / "src");
  qvtest::WriteAll(dir / "src/target.txt", "target\n");
  ASSERT_EQ(::symlink("target.txt", (dir / "src/link").c_str()), 0);
  for (int level = 0; level <= 2; ++level) {
    SCOPED_TRACE(level);
    const std::string archive = dir / ("l" + std::to_string(level) + ".lzh");
    {
      LhArchive a(archive);
      a.Library().header_level = level;
      lhatest::Add(a, {dir / "src/link"}, static_cast<int>((dir / "src/").size()), 5);
    }
    QvLhaFile file(Fid(archive));
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(file.Load(0, -1, nullptr, err)) << err.id;
    QvFileDetails d;
    ASSERT_TRUE(file.GetFileInArchive(0, d, err));
    EXPECT_TRUE(d.FileAttributes().Symlink());
    EXPECT_FALSE(d.FileAttributes().Directory());
  }
}

// Dates at and past the edges of the 32-bit time field: held there, never wrapped into another century.
TEST(LhaLimits, DatesAtTheEdges) {
  if (!qvtest::Have("python3")) GTEST_SKIP() << "python3 missing";
  qvtest::TempDir dir;
  auto windows = [](uint64_t ticks) {
    std::string t;
    for (int i = 0; i < 8; ++i) t.push_back(static_cast<char>(ticks >> (8 * i)));
    return lhatest::Record(0x41, t + t + t);
  };
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* what;
    uint32_t mtime;
    std::string records;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"the last 32-bit second", 0x7FFFFFFF, "", kMax},
      {"the first negative second", 0x80000000, "", kMin},
      {"zero", 0, "", 0},
      {"a Windows time in the year 3000", 0, windows(441481536000000000ull), kMax},
      {"the largest Windows time", 0, windows(0xFFFFFFFFFFFFFFFFull), kMax},
      {"a Windows time in 1601", 0, windows(1), kMin},
      {"a Windows time in 2000", 0, windows(125911584000000000ull), 946684800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = dir / "t.lzh";
    lhatest::RawMember m{"f.txt", 0100644, "x", "", false, 'U', c.records, c.mtime};
    ASSERT_TRUE(lhatest::WriteRawArchive(archive, {m}));
    auto h = lhatest::List(archive);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].mtime, c.want);
    // The archive class makes a time stamp of it and extracts it with that time.
    QvLib::QvErrorInfo err;
    QvLhaFile file(Fid(archive));
    ASSERT_TRUE(file.Load(0, -1, nullptr, err));
    QvFileDetails d;
    ASSERT_TRUE(file.GetFileInArchive(0, d, err));
    EXPECT_TRUE(d.TimeStamp().IsSet());
    ASSERT_TRUE(ExtractWhole(archive, dir / "out", err)) << err.id;
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out/f.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, c.want);
  }
  // MS-DOS dates run to 2107: the last one is held at the end of 2038, not wrapped to 1901.
  std::string l0(24 + 5, '\0');
  l0[0] = 27;
  l0.replace(2, 5, "-lh0-");
  const uint32_t dos = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  for (int i = 0; i < 4; ++i) l0[15 + i] = static_cast<char>(dos >> (8 * i));
  l0[19] = 0x20;
  l0[21] = 5;
  l0.replace(22, 5, "f.txt");
  unsigned sum = 0;
  for (int i = 0; i < 27; ++i) sum += static_cast<uint8_t>(l0[2 + i]);
  l0[1] = static_cast<char>(sum);
  qvtest::WriteAll(dir / "dos.lzh", l0 + std::string(1, '\0'));
  auto h = lhatest::List(dir / "dos.lzh");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].mtime, kMax);
}

TEST(LhaLimits, LongPathsExtractAndTooLongOnesLeaveNothing) {
  if (!qvtest::Have("python3")) GTEST_SKIP() << "python3 missing";
  qvtest::TempDir dir;
  // A folder part (stored with 0xFF separators in its own record, which holds at most 4 KiB) of about
  // length bytes in components of 200, and a file name.
  auto folders = [](size_t length) {
    std::string p;
    while (p.size() + 201 <= length) p += std::string(200, 'd') + "\xFF";
    return p;
  };
  struct Case {
    const char* what;
    std::string dir, file;
    bool extracts;
  };
  const std::vector<Case> cases = {
      {"1 KiB", folders(1000), "f.txt", true},
      {"3 KiB", folders(3000), "f.txt", true},
      {"past PATH_MAX", folders(4090), std::string(250, 'f'), false},
      {"a component past NAME_MAX", "dir\xFF", std::string(NAME_MAX + 1, 'n'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = dir / "long.lzh";
    lhatest::RawMember m{c.file, 0100644, "long\n", "", false, 'U', lhatest::Record(0x02, c.dir)};
    ASSERT_TRUE(lhatest::WriteRawArchive(archive, {m, {"after.txt", 0100644, "after\n"}}));
    std::string name = c.dir + c.file;
    for (char& ch : name)
      if (static_cast<uint8_t>(ch) == 0xFF) ch = '/';
    const std::string out = dir / "out";
    std::filesystem::remove_all(out);
    QvLib::QvErrorInfo err;
    const bool ok = ExtractWhole(archive, out, err, kQvIdYes);
    if (c.extracts) {
      EXPECT_TRUE(ok) << err.id;
      EXPECT_EQ(qvtest::ReadAll(out + "/" + name), "long\n");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(err.id, 1129);  // pathname too long
      // Nothing of it is left: no folders made first, no damaged file kept; the next member follows.
      EXPECT_EQ(lhatest::Paths(out), std::vector<std::string>{"after.txt"});
    }
  }
}

TEST(LhaLimits, AFailedChangeLeavesNoTemporaryArchive) {
  qvtest::TempDir dir;
  qvtest::WriteAll(dir / "src/one.txt", qvtest::Pattern(200000, 4));
  qvtest::WriteAll(dir / "src/two.txt", qvtest::Pattern(200000, 5));
  const int strip = static_cast<int>((dir / "src/").size());
  struct Case {
    const char* what;
    int stage;  // when the change is made to fail
  };
  for (const Case& c : {Case{"the disk fills while writing", 1}, Case{"the archive's folder goes", 3}}) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir / "arc", temp = dir / "tmp";
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(dir / "arc-moved");
    std::filesystem::remove_all(temp);
    std::filesystem::create_directories(temp);
    std::filesystem::create_directories(folder);
    const std::string archive = folder + "/a.lzh";
    {
      LhArchive a(archive);
      lhatest::Add(a, {dir / "src/one.txt"}, strip, 5);
    }
    const std::string before = qvtest::ReadAll(archive);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto old_signal = ::signal(SIGXFSZ, SIG_IGN);
    bool threw = false;
    {
      LhArchive a(archive);
      a.Library().stage_hook = [&](int n) {
        if (n != c.stage) return;
        if (n == 1) {
          struct rlimit small = old;
          small.rlim_cur = 100000;  // writes past 100 kB fail as on a full disk
          ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
          std::filesystem::rename(folder, dir / "arc-moved");
        }
      };
      try {
        lhatest::Add(a, {dir / "src/two.txt"}, strip, 0, kLhAddNew | kLhAddReplace, 0x1F, temp);
      } catch (LhError) {
        threw = true;
      }
      ::setrlimit(RLIMIT_FSIZE, &old);
    }
    ::signal(SIGXFSZ, old_signal);
    EXPECT_TRUE(threw);
    EXPECT_EQ(lhatest::Paths(temp), std::vector<std::string>{});
    const std::string now = c.stage == 3 ? dir / "arc-moved/a.lzh" : archive;
    EXPECT_EQ(qvtest::ReadAll(now), before);
    EXPECT_EQ(lhatest::Paths(c.stage == 3 ? dir / "arc-moved" : folder), std::vector<std::string>{"a.lzh"});
  }
}

// A level-2 header that would end exactly at the end of its 4,096-byte buffer (it would need one more
// zero byte there) is refused, not written one byte past the buffer.
TEST(LhaLimits, HeaderEndingAtTheBufferEnd) {
  lhatest::TestLha lha;
  for (size_t name = 4040; name <= 4060; ++name) {
    SCOPED_TRACE(name);
    LzHeader h;
    std::memcpy(h.method, "-lh0-", 5);
    h.level = 2;
    h.unix_mode = 0x81A4;
    h.name = std::string(name, 'n');
    const size_t len = lha.header_length(h);
    // 46 bytes besides the name: 26 fixed, records 0x00 (5), 0x01 (3 + name), 0x50 (5), 0x51 (7).
    if (name + 46 >= 4096)
      EXPECT_EQ(len, 0u);
    else
      EXPECT_EQ(len, name + 46 + ((name + 46) % 256 == 0 ? 1 : 0));
    if (len == 0) {
      qvtest::TempDir dir;
      LhaFile f;
      ASSERT_TRUE(f.Open(dir / "h", LhaFile::kCreate));
      EXPECT_THROW(lha.write_header(f, h), int);
    }
  }
}

}  // namespace

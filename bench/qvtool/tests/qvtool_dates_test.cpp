// Member times at and beyond the ends of every range a date passes through on its way to a listing:
// the DOS range (1980 to 2107), 32-bit Unix times, NTFS FILETIMEs (0 is 1601, the largest is past
// 9999), tar's octal and base-256 times, 7z's FILETIMEs, and the interface's clock (1677 to 2262).
// Hand-made zips (python3) and tars (python3's tarfile), and 7z archives of files dated with touch,
// are listed and extracted under the sanitizers: every one lists and extracts, a time inside the
// clock's range is shown to the second and one outside it is shown as none ("-"), never a wrapped
// date. Files with times far outside the calendar (tmpfs holds any 64-bit time) are added with their
// times held inside it, and a time after 2038 in a zip's 32-bit field reads back as unzip reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <string>

#include "QvToolTestSupport.h"

namespace {

struct DateCase {
  const char* name;
  const char* make;  // python3 statement that writes NAME (zip) with the helpers of kHelpers
  const char* shown;  // the list's time column in UTC; nullptr: any (the reader's fallback, the current time)
};

const char kHelpers[] =
    "import io, struct, sys, tarfile, zipfile\n"
    "def ntfs(t):\n"
    "    body = struct.pack('<IHH', 0, 1, 24) + struct.pack('<QQQ', t, t, t)\n"
    "    return struct.pack('<HH', 0x000a, len(body)) + body\n"
    "def ut(t):\n"
    "    body = struct.pack('<BI', 1, t & 0xFFFFFFFF)\n"
    "    return struct.pack('<HH', 0x5455, len(body)) + body\n"
    "def zipped(name, extra, when=(2020, 1, 1, 0, 0, 0)):\n"
    "    with zipfile.ZipFile(name, 'w') as z:\n"
    "        zi = zipfile.ZipInfo('m.txt', when)\n"
    "        zi.extra = extra\n"
    "        z.writestr(zi, b'data\\n')\n"
    "def tarred(name, mtime):\n"
    "    with tarfile.open(name, 'w', format=tarfile.GNU_FORMAT) as t:\n"
    "        i = tarfile.TarInfo('m.txt'); i.size = 5; i.mtime = mtime\n"
    "        t.addfile(i, io.BytesIO(b'data\\n'))\n"
    "def zeroed(name):\n"
    "    d = bytearray(open(name, 'rb').read())\n"
    "    c = d.rfind(b'PK\\x01\\x02')\n"
    "    d[10:14] = bytes(4); d[c + 12:c + 16] = bytes(4)\n"
    "    open(name, 'wb').write(d)\n"
    "days = lambda n: n * 864000000000\n";

const DateCase kZips[] = {
    {"ntfs-zero.zip", "zipped(N, ntfs(0))", "-"},                           // 1601-01-01
    {"ntfs-1677-early.zip", "zipped(N, ntfs(days(28022)))", "-"},  // 1677-09-21 00:00, before the clock
    {"ntfs-1677-late.zip", "zipped(N, ntfs(days(28022) + 36000000000))", "1677-09-21 01:00:00"},
    {"ntfs-2261.zip", "zipped(N, ntfs(days(241401)))", "2261-12-08 00:00:00"},
    {"ntfs-2262.zip", "zipped(N, ntfs(days(241767)))", "-"},  // 2262-12-09, after the clock
    {"ntfs-3000.zip", "zipped(N, ntfs(days(511108)))", "-"},
    {"ntfs-9999.zip", "zipped(N, ntfs(2650467743990000000))", "-"},          // 9999-12-31 23:59:59
    {"ntfs-largest.zip", "zipped(N, ntfs(0xFFFFFFFFFFFFFFFF))", nullptr},   // past 9999
    {"unix-least.zip", "zipped(N, ut(-2**31), (1980, 1, 1, 0, 0, 0))", "1901-12-13 20:45:52"},
    {"unix-greatest.zip", "zipped(N, ut(2**31 - 1))", "2038-01-19 03:14:07"},
    {"unix-after-2038.zip", "zipped(N, ut(4102444800), (2100, 1, 1, 0, 0, 0))", "2100-01-01 00:00:00"},
    {"unix-short.zip", "zipped(N, struct.pack('<HHB', 0x5455, 1, 1))", "2020-01-01 00:00:00"},
    {"dos-first.zip", "zipped(N, b'', (1980, 1, 1, 0, 0, 0))", "1980-01-01 00:00:00"},
    {"dos-last.zip", "zipped(N, b'', (2107, 12, 31, 23, 59, 58))", "2107-12-31 23:59:58"},
    {"dos-zero.zip", "zipped(N, b''); zeroed(N)", nullptr},  // day 0 is no DOS date
    {"tar-epoch.tar", "tarred(N, 0)", "1970-01-01 00:00:00"},
    {"tar-before-epoch.tar", "tarred(N, -1)", "1969-12-31 23:59:59"},
    {"tar-octal-largest.tar", "tarred(N, 8**11 - 1)", "2242-03-16 12:56:31"},
    {"tar-clock-last.tar", "tarred(N, 9223372035)", "2262-04-11 23:47:15"},
    {"tar-clock-past.tar", "tarred(N, 9223372037)", "-"},
    {"tar-1601.tar", "tarred(N, -11644473600)", "-"},
    {"tar-9999.tar", "tarred(N, 253402300799)", "-"},
    {"tar-10000.tar", "tarred(N, 253402300800)", "-"},
    {"tar-least.tar", "tarred(N, -2**63)", "-"},
    {"tar-greatest.tar", "tarred(N, 2**63 - 1)", "-"},
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

// The list line's last column.
std::string TimeColumn(const std::string& out) {
  std::string line = out.substr(0, out.find('\n'));
  return line.substr(line.rfind('\t') + 1);
}

// qvtool and the peers run in UTC, so the listed times are the stored ones.
class UtcTool : public qvt::ToolTest {
 protected:
  void SetUp() override {
    qvt::ToolTest::SetUp();
    setenv("TZ", "UTC", 1);
  }
  void TearDown() override {
    unsetenv("TZ");
    qvt::ToolTest::TearDown();
  }
};

class Dates : public UtcTool, public ::testing::WithParamInterface<DateCase> {};

TEST_P(Dates, ListAndExtract) {
  const DateCase& c = GetParam();
  qvt::Spit(dir_ / "make.py", std::string(kHelpers) + "N = sys.argv[1]\n" + c.make + "\n");
  qvt::Result made = Run(std::string("python3 make.py ") + c.name);
  ASSERT_EQ(made.status, 0) << made.err;
  qvt::Result l = Tool(std::string("list ") + c.name);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(l.out.substr(0, 6), "m.txt\t") << l.out;
  if (c.shown != nullptr) {
    EXPECT_EQ(TimeColumn(l.out), c.shown) << l.out;
  }
  qvt::Result x = Tool(std::string("extract ") + c.name + " out");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::Slurp(dir_ / "out/m.txt"), "data\n");
  // The peer's view of the same archive: it lists it too.
  std::string peer = std::string(c.name).find(".tar") != std::string::npos ? "bsdtar -tf " : "unzip -l ";
  EXPECT_EQ(Run(peer + c.name).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Edges, Dates, ::testing::ValuesIn(kZips), [](const ::testing::TestParamInfo<DateCase>& i) {
  std::string n = i.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// 7z keeps the file's FILETIME: a file of 2400 (ext4 holds up to 2446) is past the clock, one of
// 1901 inside it.
class FileDates : public UtcTool {};

TEST_F(FileDates, SevenZipOutsideTheClockIsNoDate) {
  if (Run("command -v 7z").status != 0) GTEST_SKIP() << "7z missing";
  ASSERT_EQ(Run("mkdir t && echo a > t/late.txt && echo b > t/early.txt && "
                "touch -d '2400-01-01 00:00:00 UTC' t/late.txt && touch -d '1901-12-14 00:00:00 UTC' t/early.txt && "
                "7z a -bd -y t.7z ./t/late.txt ./t/early.txt >/dev/null")
                .status,
            0);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "t/late.txt").c_str(), &st), 0);
  if (st.st_mtime < 13569465600LL) GTEST_SKIP() << "this file system does not hold the year 2400";
  qvt::Result l = Tool("list t.7z");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.out.find("late.txt\t2\t"), std::string::npos) << l.out;
  for (const std::string& line : {std::string("late.txt"), std::string("early.txt")}) {
    size_t at = l.out.find(line + "\t");
    ASSERT_NE(at, std::string::npos) << l.out;
    std::string row = l.out.substr(at, l.out.find('\n', at) - at);
    EXPECT_EQ(row.substr(row.rfind('\t') + 1), line == "late.txt" ? "-" : "1901-12-14 00:00:00") << row;
  }
  qvt::Result x = Tool("extract t.7z out");
  EXPECT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::Slurp(dir_ / "out/late.txt"), "a\n");  // 7z stores the names without their folder
}

// A file system that holds any 64-bit time (tmpfs) gives files of years far before 1601 and after
// 9999; before 1980 and after 2107 a DOS time has no slot. Each is added, clamped with a warning, and
// unzip reads the archive; a file of 2100 keeps its time where unzip keeps it.
TEST_F(FileDates, FilesOfEveryYearAreAdded) {
  struct statfs fs {};
  const bool tmpfs = statfs("/dev/shm", &fs) == 0 && fs.f_type == 0x01021994;
  std::string where = dir_.string();
  char tmpl[] = "/dev/shm/qvtool_dates_XXXXXX";
  if (tmpfs && mkdtemp(tmpl) != nullptr) where = tmpl;
  qvt::fs::path w = where;
  qvt::Spit(w / "far.txt", "far\n");
  qvt::Spit(w / "early.txt", "early\n");
  qvt::Spit(w / "old.txt", "old\n");
  qvt::Spit(w / "late.txt", "late\n");
  Run("cd " + qvt::Quote(where) +
      " && touch -d @99999999999999 far.txt; touch -d @-99999999999 early.txt; touch -d '1975-01-01 00:00:00 UTC' "
      "old.txt && touch -d '2100-01-01 00:00:00 UTC' late.txt");
  qvt::Result add = Run("cd " + qvt::Quote(where) + " && " + qvt::Quote(tool_.string()) + " add " +
                        qvt::Quote((dir_ / "t.zip").string()) + " far.txt early.txt old.txt late.txt");
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_NE(add.err.find("is outside the range of dates"), std::string::npos) << add.err;
  if (where != dir_.string()) qvt::fs::remove_all(where);
  qvt::Result t = Run("unzip -tq t.zip");
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  qvt::Result l = Tool("list t.zip");
  ASSERT_EQ(l.status, 0) << l.err;
  for (const char* name : {"far.txt", "early.txt", "old.txt", "late.txt"})
    EXPECT_NE(l.out.find(std::string(name) + "\t"), std::string::npos) << name << "\n" << l.out;
  EXPECT_NE(l.out.find("old.txt\t4\t4\tstored\te2884db0\t1980-01-01 12:00:00"), std::string::npos) << l.out;
  EXPECT_NE(l.out.find("\t2100-01-01 00:00:00"), std::string::npos) << l.out;

  // zip's own field for a file of 2100 holds the low 32 bits of its time: read back as unzip does.
  ASSERT_EQ(Run("mkdir z && echo x > z/late.txt && touch -d '2100-01-01 00:00:00 UTC' z/late.txt && "
                "cd z && zip -q ../z.zip late.txt")
                .status,
            0);
  qvt::Result zl = Tool("list z.zip");
  ASSERT_EQ(zl.status, 0) << zl.err;
  EXPECT_EQ(TimeColumn(zl.out), "2100-01-01 00:00:00") << zl.out;
  ASSERT_EQ(Tool("extract z.zip ours").status, 0);
  ASSERT_EQ(Run("mkdir theirs && cd theirs && unzip -q ../z.zip").status, 0);
  struct stat ours {}, theirs {};
  ASSERT_EQ(stat((dir_ / "ours/late.txt").c_str(), &ours), 0);
  ASSERT_EQ(stat((dir_ / "theirs/late.txt").c_str(), &theirs), 0);
  EXPECT_EQ(ours.st_mtime, theirs.st_mtime);
}

}  // namespace

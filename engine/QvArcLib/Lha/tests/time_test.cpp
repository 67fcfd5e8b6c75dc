// Times under two zones: the mtime we store at level 2 is the file's st_mtime as it is (seconds since
// 1970, UTC), lhasa restores what we write at every level, and the times we read from jlha's level 0
// to 2 archives are the ones lhasa restores.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "testsupport/QvTestZone.h"

using namespace QvArcLib;

namespace {

using qvtest::ZoneScope;

time_t MTime(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
}

TEST(LhaTimes, StoredAndRestoredInTwoZones) {
  if (!qvtest::Have("lhasa") || !qvtest::Have("python3")) GTEST_SKIP() << "lhasa or python3 missing";
  for (const char* tz : {"UTC", "America/New_York"}) {
    ZoneScope zone(tz);
    SCOPED_TRACE(tz);
    qvtest::TempDir dir;
    const std::string src = dir / "src";
    qvtest::WriteAll(src + "/f.txt", "time test\n");
    const time_t when = 1700000001;  // an odd second, in November (no daylight saving in New York)
    struct timespec ts[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (src + "/f.txt").c_str(), ts, 0), 0);
    for (int level = 0; level <= 2; ++level) {
      SCOPED_TRACE(level);
      const std::string archive = dir / ("t" + std::to_string(level) + ".lzh");
      {
        LhArchive a(archive);
        a.Library().header_level = level;
        lhatest::Add(a, {src + "/f.txt"}, static_cast<int>(src.size()) + 1, 5);
      }
      if (level == 2) {
        std::string field = qvtest::Capture(
            "python3 -c \"import struct,sys; d=open(sys.argv[1],'rb').read(); print(struct.unpack('<I', "
            "d[15:19])[0])\" " +
            archive);
        EXPECT_EQ(std::stoll(field), when);
      }
      auto headers = lhatest::List(archive);
      ASSERT_EQ(headers.size(), 1u);
      // Levels 0 and 1 keep MS-DOS time (even seconds); level 1 adds the exact time.
      EXPECT_NEAR(static_cast<double>(headers[0].mtime), static_cast<double>(when), level == 0 ? 1 : 0);
      const std::string out = dir / ("x" + std::to_string(level));
      std::filesystem::create_directories(out);
      ASSERT_EQ(qvtest::Run("cd " + out + " && TZ=" + tz + " lhasa -xq " + archive), 0);
      EXPECT_NEAR(static_cast<double>(MTime(out + "/f.txt")), static_cast<double>(when), level == 0 ? 1 : 0);
    }
    if (!qvtest::Have("jlha")) continue;
    for (int level = 0; level <= 2; ++level) {
      const std::string archive = dir / ("j" + std::to_string(level) + ".lzh");
      ASSERT_EQ(qvtest::Run("cd " + src + " && TZ=" + std::string(tz) + " jlha ao5" + std::to_string(level) + " " +
                            archive + " f.txt"),
                0);
      auto headers = lhatest::List(archive);
      ASSERT_EQ(headers.size(), 1u);
      const std::string out = dir / ("y" + std::to_string(level));
      std::filesystem::create_directories(out);
      ASSERT_EQ(qvtest::Run("cd " + out + " && TZ=" + std::string(tz) + " lhasa -xq " + archive), 0);
      EXPECT_EQ(headers[0].mtime, MTime(out + "/f.txt")) << "jlha level " << level;
    }
  }
}

}  // namespace

// Member times of archives written by `zip -r`: their extended time-stamp field (Unix times, UTC, to
// the second) is what a listing shows and what extraction sets, not the two-second local DOS time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvEngine.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "qvziptimesXXXXXX").string();
    path_ = mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

void WriteFile(const std::string& path, const std::string& text, time_t mtime) {
  std::ofstream(path) << text;
  struct utimbuf times{mtime, mtime};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

time_t MTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mtime;
}

// Odd seconds (a DOS time cannot hold them), a time in summer and one in winter, a folder and a file
// inside it. The zone is fixed so that the local DOS times differ from UTC.
struct Member {
  const char* name;
  time_t mtime;
};
const Member kMembers[] = {
    {"src/odd.txt", 1700000001},    // 2023-11-14, winter
    {"src/summer.txt", 1688888887},  // 2023-07-09, summer time
    {"src/deep/late.txt", 2000000003},
    {"src/early.txt", 631152001},  // 1990-01-01
};

class ZipTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("zip")) GTEST_SKIP() << "zip missing";
    const char* tz = getenv("TZ");
    if (tz) oldTz_ = tz;
    hadTz_ = tz != nullptr;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    fs::create_directories(dir_ / "src/deep");
    for (const Member& m : kMembers) WriteFile(dir_ / m.name, std::string("data of ") + m.name, m.mtime);
    std::string cmd = "cd '" + (dir_ / "") + "' && zip -q -r a.zip src";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", oldTz_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TempDir dir_;
  std::string oldTz_;
  bool hadTz_ = false;
};

TEST_F(ZipTimes, ListingShowsTheExtendedTimeToTheSecond) {
  auto archive = QvArchiveFactory::archiveWithName(dir_ / "a.zip", std::string("zip"));
  ASSERT_NE(archive, nullptr);
  QvErrorRef error;
  ASSERT_TRUE(archive->loadWithPassword(std::nullopt, &error));
  int seen = 0;
  for (int64_t i = 0; i < archive->numberOfFiles(); ++i) {
    auto d = archive->fileInArchive(i, &error);
    ASSERT_NE(d, nullptr);
    for (const Member& m : kMembers) {
      if (d->filename() != m.name) continue;
      ++seen;
      auto date = d->dateModified();
      ASSERT_TRUE(date.has_value()) << m.name;
      EXPECT_EQ(std::chrono::system_clock::to_time_t(*date), m.mtime) << m.name;
    }
  }
  EXPECT_EQ(seen, static_cast<int>(std::size(kMembers)));
}

TEST_F(ZipTimes, ExtractionSetsTheSourceTimesToTheSecond) {
  auto archive = QvArchiveFactory::archiveWithName(dir_ / "a.zip", std::string("zip"));
  ASSERT_NE(archive, nullptr);
  QvErrorRef error;
  ASSERT_TRUE(archive->loadWithPassword(std::nullopt, &error));
  QvArcExtractOptions options;
  options.setExtractTo(dir_ / "out");
  ASSERT_TRUE(archive->extractFilesWithOptions(options, &error)) << (error ? error->code() : 0);
  for (const Member& m : kMembers) EXPECT_EQ(MTime(dir_ / "out/" + m.name), m.mtime) << m.name;
  // unzip, the peer, agrees.
  if (Have("unzip")) {
    std::string cmd = "unzip -q -o '" + (dir_ / "a.zip") + "' -d '" + (dir_ / "peer") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const Member& m : kMembers) EXPECT_EQ(MTime(dir_ / "peer/" + m.name), MTime(dir_ / "out/" + m.name)) << m.name;
  }
}

// Without the field (zip -X leaves it out) the DOS time is what there is: even seconds, local time.
TEST_F(ZipTimes, WithoutTheFieldTheDosTimeStands) {
  std::string cmd = "cd '" + (dir_ / "") + "' && zip -q -X -r b.zip src";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto archive = QvArchiveFactory::archiveWithName(dir_ / "b.zip", std::string("zip"));
  ASSERT_NE(archive, nullptr);
  QvErrorRef error;
  ASSERT_TRUE(archive->loadWithPassword(std::nullopt, &error));
  QvArcExtractOptions options;
  options.setExtractTo(dir_ / "out");
  ASSERT_TRUE(archive->extractFilesWithOptions(options, &error));
  for (const Member& m : kMembers) {
    time_t t = MTime(dir_ / "out/" + m.name);
    EXPECT_LE(std::llabs(static_cast<long long>(t - m.mtime)), 1) << m.name;
    EXPECT_EQ(t % 2, 0) << m.name;
  }
}

}  // namespace

// Member times of archives written by `zip -r`: their extended time-stamp field (Unix times, UTC, to
// the second) is what a listing shows and what extraction sets, not the two-second local DOS time.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "QvArcLib/Zip/Records/QvZipEntry.h"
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
  options.setProcessAllFiles(true);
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
  options.setProcessAllFiles(true);
  ASSERT_TRUE(archive->extractFilesWithOptions(options, &error));
  for (const Member& m : kMembers) {
    time_t t = MTime(dir_ / "out/" + m.name);
    EXPECT_LE(std::llabs(static_cast<long long>(t - m.mtime)), 1) << m.name;
    EXPECT_EQ(t % 2, 0) << m.name;
  }
}

std::string U16(unsigned v) { return std::string{char(v), char(v >> 8)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
std::string U64(unsigned long long v) { return U32(unsigned(v)) + U32(unsigned(v >> 32)); }
std::string Field(unsigned id, const std::string& data) { return U16(id) + U16(unsigned(data.size())) + data; }

// A member read from a central header with the given extra area.
QvArcLib::QvZipEntry EntryWith(const std::string& area) {
  QvArcLib::QvZipEntry e;
  std::string fixed = U16(0x031E) + U16(20) + U16(0) + U16(8) + U16(0) + U16(0x5021) + U32(0x11111111) + U32(1) +
                      U32(1) + U16(1) + U16(unsigned(area.size())) + U16(0) + U16(0) + U16(0) + U32(0) + U32(0);
  EXPECT_EQ(e.ProcessCentralHeaderFromBuffer(reinterpret_cast<const uint8_t*>(fixed.data()), 42), 42);
  EXPECT_EQ(e.ProcessFileidFromBuffer("n", 1, QvArcLib::kZipHdrCentral, nullptr), 1);
  EXPECT_EQ(e.ProcessExtraDataFromBuffer(area.data(), int(area.size()), QvArcLib::kZipHdrCentral), int(area.size()));
  e.ApplyCentralExtraFields();
  return e;
}

// The field's modification time as UTC seconds (the stamp holds local time).
time_t ModificationOf(const QvArcLib::QvZipEntry& e) {
  const QvLib::QvTimeStamp& t = e.extTimes->modification;
  struct tm parts {};
  parts.tm_year = t.GetYear() - 1900, parts.tm_mon = t.GetMonth() - 1, parts.tm_mday = t.GetDay();
  parts.tm_hour = t.GetHour(), parts.tm_min = t.GetMinute(), parts.tm_sec = t.GetSecond(), parts.tm_isdst = -1;
  return mktime(&parts);
}

}  // namespace

TEST(ZipExtendedTimeField, WhatTheFieldGivesTheMember) {
  // Central form (flags say modification and access, only the modification time is there).
  auto central = EntryWith(Field(0x5455, std::string("\x03", 1) + U32(1700000001)));
  ASSERT_TRUE(central.extTimes);
  EXPECT_EQ(ModificationOf(central), 1700000001);
  EXPECT_FALSE(central.extTimes->access.IsSet());
  // Local form with all three times.
  auto local = EntryWith(Field(0x5455, std::string("\x07", 1) + U32(1700000001) + U32(1700000003) + U32(5)));
  ASSERT_TRUE(local.extTimes);
  EXPECT_TRUE(local.extTimes->access.IsSet());
  EXPECT_TRUE(local.extTimes->creation.IsSet());
  // Before 1970: the time is signed.
  auto early = EntryWith(Field(0x5455, std::string("\x01", 1) + U32(static_cast<unsigned>(-86400))));
  ASSERT_TRUE(early.extTimes);
  EXPECT_EQ(ModificationOf(early), -86400);
  // No modification time, a field too short for it: the DOS time stays the member's time.
  EXPECT_FALSE(EntryWith(Field(0x5455, std::string("\x02", 1) + U32(1700000001))).extTimes);
  EXPECT_FALSE(EntryWith(Field(0x5455, std::string("\x01", 1) + "abc")).extTimes);
  EXPECT_FALSE(EntryWith(Field(0x5455, "")).extTimes);
  // NTFS times are finer and win in either order.
  const unsigned long long ntfs = (1600000000ULL + 11644473600ULL) * 10000000ULL + 1234567;
  const std::string ntfsField = Field(0x000A, U32(0) + U16(1) + U16(24) + U64(ntfs) + U64(ntfs) + U64(ntfs));
  const std::string unixField = Field(0x5455, std::string("\x01", 1) + U32(1700000001));
  for (const std::string& area : {ntfsField + unixField, unixField + ntfsField}) {
    auto e = EntryWith(area);
    ASSERT_TRUE(e.extTimes);
    EXPECT_EQ(ModificationOf(e), 1600000000);
  }
}

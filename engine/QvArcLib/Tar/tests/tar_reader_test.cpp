// The tar archive's buffered reader over a file larger than its buffer: reads, in-place borrows and
// seeks that cross the buffer's edge give the file's bytes, the end of the file gives short answers,
// and a descriptor that cannot be read sets the failure flag.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "QvArcLib/ReadOnly/tests/QvReadOnlyTestKit.h"
#include "QvArcLib/Tar/QvTarReader.h"

using QvArcLib::QvTarReader;

namespace {

TEST(TarReader, ReadsBorrowsAndSeeksAcrossTheBufferEdge) {
  qvtest::TempDir dir;
  const std::string data = qvtest::Pattern((3u << 20) + 777, 9);
  qvtest::WriteAll(dir / "f", data);
  int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  QvTarReader in(fd, static_cast<long long>(data.size()));
  // Small reads up to just before the edge, then one that crosses it.
  std::string got(512, '\0');
  const long long edge = 1 << 20;
  ASSERT_TRUE(in.Seek(edge - 100));
  ASSERT_EQ(in.Read(got.data(), 512), 512u);
  EXPECT_EQ(got, data.substr(static_cast<size_t>(edge - 100), 512));
  EXPECT_EQ(in.Tell(), edge + 412);
  // Borrowed pieces, however they are cut, join to the file.
  ASSERT_TRUE(in.Seek(10));
  std::string joined;
  while (joined.size() < (2u << 20)) {
    const char* at = nullptr;
    size_t n = in.Borrow((2u << 20) - joined.size(), at);
    ASSERT_GT(n, 0u);
    joined.append(at, n);
  }
  EXPECT_EQ(joined, data.substr(10, 2u << 20));
  // A read longer than the buffer goes straight to the caller; skips move back and forth.
  std::string big(data.size(), '\0');
  ASSERT_TRUE(in.Seek(0));
  EXPECT_EQ(in.Read(big.data(), big.size()), data.size());
  EXPECT_EQ(big, data);
  ASSERT_TRUE(in.Seek(5));
  ASSERT_TRUE(in.Skip(1000));
  char c = 0;
  ASSERT_EQ(in.Read(&c, 1), 1u);
  EXPECT_EQ(c, data[1005]);
  EXPECT_FALSE(in.Seek(-1));
  EXPECT_FALSE(in.Skip(-1));
  // The end of the file: short reads, then nothing; past the end, nothing.
  ASSERT_TRUE(in.Seek(static_cast<long long>(data.size()) - 3));
  EXPECT_EQ(in.Read(got.data(), 512), 3u);
  EXPECT_EQ(in.Read(got.data(), 512), 0u);
  ASSERT_TRUE(in.Seek(static_cast<long long>(data.size()) + 5000));
  const char* at = nullptr;
  EXPECT_EQ(in.Borrow(10, at), 0u);
  EXPECT_FALSE(in.Failed());
  ::close(fd);
}

TEST(TarReader, AnUnreadableDescriptorFails) {
  qvtest::TempDir dir;
  qvtest::WriteAll(dir / "f", "data");
  int fd = ::open((dir / "f").c_str(), O_WRONLY);  // not open for reading
  ASSERT_GE(fd, 0);
  QvTarReader in(fd, 4);
  char buf[4];
  EXPECT_EQ(in.Read(buf, 4), 0u);
  EXPECT_TRUE(in.Failed());
  const char* at = nullptr;
  EXPECT_EQ(in.Borrow(4, at), 0u);
  ::close(fd);
}

}  // namespace

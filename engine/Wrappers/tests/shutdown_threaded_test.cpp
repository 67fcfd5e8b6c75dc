// The engine shutdown of the object interface: after operations through the interface have left
// engine threads idle, QvEngineShutdown ends and joins every one of them, and the engine goes on
// working (and shutting down) afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "qvengine/QvArchiveFactory.h"
#include "qvengine/QvEngine.h"
#include "testsupport/QvTestFiles.h"
#include "testsupport/QvTestThreads.h"

namespace {

// Tests every member of the archive through the interface.
void TestArchive(const std::string& zip) {
  std::unique_ptr<QvArchive> archive = QvArchiveFactory::archiveWithName(zip, std::string("zip"));
  ASSERT_NE(archive, nullptr);
  QvErrorRef error;
  ASSERT_TRUE(archive->loadWithPassword(std::nullopt, &error));
  ASSERT_TRUE(archive->testFilesWithOptions(QvArcTestOptions(), &error)) << (error ? error->code() : 0);
}

}  // namespace

TEST(EngineShutdown, EndsTheThreadsOperationsLeftIdleAndTheEngineGoesOn) {
  if (!qvtest::Have("zip") || !qvtest::Have("python3")) GTEST_SKIP() << "needs zip and python3";
  qvtest::TempDir dir;
  // Members large enough to be decoded through pipes (and so on pool threads), bzip2 and Deflate.
  ASSERT_EQ(qvtest::Run("cd " + dir.path() +
                        " && python3 -c \"import random; random.seed(7); "
                        "open('a.bin','wb').write(bytes(random.getrandbits(8) for _ in range(1<<20)) * 3)\""
                        " && cp a.bin b.bin && zip -q -Z bzip2 a.zip a.bin && zip -q -Z deflate a.zip b.bin"),
            0);
  const std::string zip = dir / "a.zip";

  QvEngineShutdown();
  const int before = qvtest::BaselineThreads();
  for (int round = 0; round < 2; ++round) {
    TestArchive(zip);
    EXPECT_GT(qvtest::LiveThreads(), before) << "the operation left no thread to end (round " << round << ")";
    QvEngineShutdown();
    EXPECT_EQ(qvtest::LiveThreads(), before) << round;
  }
}

// The temporary-file cleaner with short passes: leftovers found and deleted, names never found dropped
// after seven attempts, two records of one name, a signed-out service, records added from two threads,
// and the one cleaner of the process.
#include "TreeloomTestSupport.h"
#include "treeloom/CloudTempFileCleaner.h"

using namespace Treeloom;
using namespace qvtest;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// The pass interval and the attempt timeout are static and are set before the cleaner is fetched.
// The cleaner is shared by the whole process, so tests wait for its list to empty before they end.
class TreeloomCleaner : public CloudFixture {
 protected:
  void SetUp() override {
    CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(5));
    CloudTempFileCleaner::SetAttemptTimeout(std::chrono::seconds(5));
    CloudFixture::SetUp();
    LoadRoot();
    cleaner = CloudTempFileCleaner::defaultCleaner();
  }
  CloudTempFileCleaner* cleaner = nullptr;
};

TEST_F(TreeloomCleaner, DeletesALeftoverAtTheFirstAttempt) {
  WriteFile(Cloud("left.bin"), "partial");
  // The file was written after the root was listed, so the cleaner has to look the name up itself.
  cleaner->addFile(root, "left.bin");
  ASSERT_TRUE(WaitFor([&] { return log.Count("Delete left.bin, done") == 1; }));
  EXPECT_FALSE(std::filesystem::exists(Cloud("left.bin")));
  // Attempts are numbered from 0, so a file found straight away logs only "0".
  EXPECT_EQ(log.Count("Delete left.bin, 0"), 1);
  EXPECT_EQ(log.Count("Delete left.bin, load"), 1);
  // The log line may come before the record leaves the list, so the empty list is awaited
  // separately.
  ASSERT_TRUE(WaitFor([&] { return cleaner->PendingCount() == 0; }));
  EXPECT_EQ(log.Count("Delete left.bin, fail"), 0);
}

TEST_F(TreeloomCleaner, ANameNeverFoundIsTriedSevenTimes) {
  WriteFile(Cloud("data.bin"), "not the leftover");
  service->setSearchMatchesSubstrings(true);
  cleaner->addFile(root, "a.bin");  // "data.bin" contains it; it must survive
  ASSERT_TRUE(WaitFor([&] { return cleaner->PendingCount() == 0; }));
  // Seven attempts are numbered 0 to 6: "6" appears once, "7" never, and each one logs a failure.
  EXPECT_EQ(log.Count("Delete a.bin, fail"), 7);
  EXPECT_EQ(log.Count("Delete a.bin, 6"), 1);
  EXPECT_EQ(log.Count("Delete a.bin, 7"), 0);
  EXPECT_TRUE(std::filesystem::exists(Cloud("data.bin")));
}

TEST_F(TreeloomCleaner, TwoRecordsOfOneNameAreTriedInTurn) {
  WriteFile(Cloud("twice.bin"), "x");
  cleaner->addFile(root, "twice.bin");
  cleaner->addFile(root, "twice.bin");
  ASSERT_TRUE(WaitFor([&] { return cleaner->PendingCount() == 0; }));
  EXPECT_EQ(log.Count("Delete twice.bin, done"), 1);
  // Attempts are counted for each record, not for each name. The first record deletes the file
  // (one "done"); the second finds nothing and uses up its own seven.
  EXPECT_EQ(log.Count("Delete twice.bin, fail"), 7);
  EXPECT_FALSE(std::filesystem::exists(Cloud("twice.bin")));
}

TEST_F(TreeloomCleaner, ASignedOutServiceDoesNotStopTheWorker) {
  WriteFile(Cloud("later.bin"), "x");
  service->setSignedIn(false);
  cleaner->addFile(root, "out.bin");
  // Signing in again waits for the seventh failure, so the whole life of this record is spent
  // signed out.
  ASSERT_TRUE(WaitFor([&] { return log.Count("Delete out.bin, fail") == 7; }));
  service->setSignedIn(true);
  cleaner->addFile(root, "later.bin");
  // A record added afterwards is handled normally, which shows that the worker is still running.
  ASSERT_TRUE(WaitFor([&] { return log.Count("Delete later.bin, done") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return cleaner->PendingCount() == 0; }));
}

TEST_F(TreeloomCleaner, RecordsFromTwoThreadsAreBothKeptAndThereIsOneCleaner) {
  WriteFile(Cloud("t1.bin"), "1");
  WriteFile(Cloud("t2.bin"), "2");
  // Each thread writes only its own slot and both are joined before the slots are read, so the
  // array needs no lock.
  CloudTempFileCleaner* seen[2] = {};
  std::thread a([&] {
    seen[0] = CloudTempFileCleaner::defaultCleaner();
    seen[0]->addFile(root, "t1.bin");
  });
  std::thread b([&] {
    seen[1] = CloudTempFileCleaner::defaultCleaner();
    seen[1]->addFile(root, "t2.bin");
  });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], cleaner);
  EXPECT_EQ(seen[1], cleaner);
  ASSERT_TRUE(WaitFor([&] { return cleaner->PendingCount() == 0; }));
  EXPECT_FALSE(std::filesystem::exists(Cloud("t1.bin")));
  EXPECT_FALSE(std::filesystem::exists(Cloud("t2.bin")));
}

}  // namespace

// Folder upload and download tasks against an rclone local remote (an alias over a temporary folder),
// whose folders carry whole trees in one request: a tree up and back with the counts and callbacks of
// the file-by-file way, a tree the one request cannot carry going file by file after all, and a cancel
// in the middle of a tree leaving nothing.
#include "../../stratoline/tests/RcloneTestSupport.h"
#include "TreeloomTestSupport.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFolder.h"

using namespace Treeloom;
using namespace qvtest;

namespace {

// Fixture whose cloud account is a plain folder on disk: `account` is that folder's path, so tests
// plant and inspect cloud files directly while tasks reach them through `service` and `root`.
// Uploads go into `root` and downloads into `out`. Both report to the same harness, alert recorder
// and item counter.
class TreeloomTreeTasks : public RcloneTest {
 protected:
  void SetUp() override {
    RcloneTest::SetUp();
    // A skip raised in the base set-up only returns from that function, so this one must stop by
    // itself. TearDown makes the same test before it looks at the task manager.
    if (IsSkipped()) return;
    account = AddLocalRemote("acct", dir / "acct");
    service = Service("acct");
    ASSERT_TRUE(service && service->isLogin());
    root = std::make_shared<NCloudRoot>(service);
    Reload();
    std::filesystem::create_directories(dir / "out");
    out = std::make_shared<NLocalFolder>(dir / "out");
  }
  void TearDown() override {
    if (!IsSkipped()) {
      // The task counts are static and outlive the fixture, so a task left running or waiting here
      // would carry over into the next test.
      EXPECT_TRUE(WaitFor([] { return TaskManager::RunningCount() == 0; }, 5s));
      EXPECT_EQ(TaskManager::WaitingCount(), 0u);
    }
    RcloneTest::TearDown();
  }

  void Reload() { Await<>([&](auto cb) { root->LoadContent(cb, true); }, 30s); }

  // Reloads first, because an earlier upload in the same test has changed the account. Null means
  // either no child of that name or a child that is not a folder.
  std::shared_ptr<NCloudFolder> CloudChild(const std::string& name) {
    Reload();
    for (auto& c : root->ChildrenSnapshot())
      if (c->Name() == name) return std::dynamic_pointer_cast<NCloudFolder>(c);
    return nullptr;
  }

  // Runs the task to its end; its result.
  int32_t Run(Task* task) {
    // Run takes ownership of the task. The result is read and the callbacks are given time to
    // settle before the delete, since they receive the task pointer.
    task->PrepareToStart();
    EXPECT_TRUE(WaitFor([&] { return task->completed.load(); }, 60s));
    int32_t result = task->Result();
    harness.ExpectEachCalledOnce();
    delete task;
    return result;
  }

  // Only builds the task; the caller must start it with PrepareToStart and delete it, or hand it
  // to Run, which does both.
  Task* Upload(const std::string& local) {
    return std::make_shared<NLocalFolder>(local)->UploadTo(root, nullptr, harness.Once<Task*>("upload"),
                                                           [this](Task*) { items++; }, alerts.Callback());
  }
  Task* Download(const std::string& name) {
    auto folder = CloudChild(name);
    EXPECT_TRUE(folder) << name;
    return folder->DownloadTo(out, nullptr, harness.Once<Task*>("download"), [this](Task*) { items++; },
                              alerts.Callback());
  }

  // Maps each relative path to its file content, with "/" standing for a folder, so an empty
  // folder still shows in a comparison. A tree with sub/c.txt gives sub as "/" and sub/c.txt as
  // "ccc".
  static std::map<std::string, std::string> Contents(const std::string& top) {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator(top)) {
      std::string rel = std::filesystem::relative(e.path(), top).string();
      files[rel] = e.is_directory() ? std::string("/") : ReadFile(e.path());
    }
    return files;
  }

  int LogLinesStarting(const std::string& start) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test that adds 0 or 1.
    for (auto& l : log.Lines()) n += l.rfind(start, 0) == 0;
    return n;
  }

  // Declared first and so destroyed last among these members: lines logged while the others go
  // away still find a live sink.
  LogCapture log;
  FastRetries fast;
  Alerts alerts;
  CallHarness harness;
  // Atomic so the count holds whichever thread runs the item callback.
  std::atomic<int> items{0};
  std::string account;
  std::shared_ptr<Stratoline::CloudService> service;
  std::shared_ptr<NCloudRoot> root;
  std::shared_ptr<NLocalFolder> out;
};

TEST_F(TreeloomTreeTasks, ATreeGoesUpAndComesBackInOneRequestEach) {
  const std::string top = dir / "local/top";
  WriteFile(top + "/a.txt", "a");
  WriteFile(top + "/b.txt", "bb");
  WriteFile(top + "/sub/c.txt", "ccc");
  WriteFile(top + "/sub/deeper/d.txt", "dddd");
  // No file path implies this folder, so it arrives only if the tree request carries folders in
  // their own right.
  std::filesystem::create_directories(top + "/empty");
  Task* up = Upload(top);
  // Started by hand instead of through Run, because Run deletes the task and the totals and
  // progress are read after completion.
  up->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return up->completed.load(); }, 60s));
  EXPECT_EQ(up->Result(), 0);
  // Only files count: four of them, with 1 + 2 + 3 + 4 = 10 bytes. The folders, including the
  // empty one, add nothing.
  EXPECT_EQ(up->TotalItemCount(), 4);
  EXPECT_EQ(up->TotalSize(), 10);
  EXPECT_FLOAT_EQ(up->Progress(), 1.0f);
  harness.ExpectEachCalledOnce();
  delete up;
  EXPECT_EQ(Contents(account + "/top"), Contents(top));
  EXPECT_TRUE(alerts.All().empty());
  EXPECT_EQ(LogLinesStarting("Tree upload left"), 0);

  EXPECT_EQ(Run(Download("top")), 0);
  EXPECT_EQ(Contents(dir / "out/top"), Contents(top));
  EXPECT_EQ(LogLinesStarting("Tree download left"), 0);
  // A single entry, top itself, shows that no working file or folder stays beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 1);
  EXPECT_TRUE(alerts.All().empty());
}

TEST_F(TreeloomTreeTasks, ATreeTheOneRequestCannotCarryGoesFileByFile) {
  const std::string top = dir / "local/top";
  WriteFile(top + "/a.txt", "a");
  // The double quote in this name is what sets this tree apart from the one in the test above, and
  // the log checks below expect the fallback because of it.
  WriteFile(top + "/sub/q\"uote.txt", "bb");
  WriteFile(top + "/sub/deeper/c.txt", "ccc");
  WriteFile(top + "/other/d.txt", "dddd");
  EXPECT_EQ(Run(Upload(top)), 0);
  EXPECT_EQ(items, 4);  // each file's completion, as the file-by-file way gives them
  EXPECT_EQ(Contents(account + "/top"), Contents(top));
  // One line for the whole tree, not one for each file or subfolder.
  EXPECT_EQ(LogLinesStarting("Tree upload left"), 1);

  // Both directions share the counter; without the reset the download check would see 8.
  items = 0;
  EXPECT_EQ(Run(Download("top")), 0);
  EXPECT_EQ(items, 4);
  EXPECT_EQ(Contents(dir / "out/top"), Contents(top));
  EXPECT_EQ(LogLinesStarting("Tree download left"), 1);
  EXPECT_TRUE(alerts.All().empty());
}

TEST_F(TreeloomTreeTasks, ACancelInTheMiddleOfATreeLeavesNothing) {
  const std::string top = dir / "local/top";
  WriteFile(top + "/a.txt", "a");
  WriteFile(top + "/sub/big.bin", std::string(8 * 1024 * 1024, 'x'));
  WriteFile(account + "/down/a.txt", "a");
  WriteFile(account + "/down/sub/big.bin", std::string(8 * 1024 * 1024, 'y'));
  // At about 1 MiB per second the 8 MiB file needs some eight seconds, so a cancel after 0.9
  // seconds lands while it is still moving. The limit belongs to the shared rclone instance, not
  // to this test, and is lifted after the loop.
  Stratoline::Rclone::Shared().Call("core/bwlimit", {{"rate", "1M"}});
  for (bool upload : {true, false}) {
    SCOPED_TRACE(upload ? "upload" : "download");
    Task* task = upload ? Upload(top) : Download("down");
    task->PrepareToStart();
    std::this_thread::sleep_for(900ms);
    task->Cancel();
    ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }, 10s));
    EXPECT_EQ(task->Result(), kTaskErrorCancelled);
    delete task;
  }
  Stratoline::Rclone::Shared().Call("core/bwlimit", {{"rate", "off"}});
  // Polled, so a removal that ends shortly after the task reports completion still passes.
  EXPECT_TRUE(WaitFor([&] { return !std::filesystem::exists(account + "/top"); }));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0);
  // Cancelling the download must clear only the local side; the source in the account stays as it
  // was.
  EXPECT_EQ(ReadFile(account + "/down/a.txt"), "a");
}

}  // namespace

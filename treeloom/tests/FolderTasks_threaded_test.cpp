// Folder upload and download tasks against the local-folder service: whole trees, merging into and
// replacing what exists, names held by files, unsafe names, failed lookups and listings, sign-out and
// cancellation while a folder is being listed, and one quota answer shared by a tree's files. Every
// folder task ends, and its completion fires once.
#include "TreeloomTestSupport.h"
#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"

using namespace Treeloom;
using namespace qvtest;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// Drives whole folder transfers: SetUp writes a local tree and loads the cloud root, UploadTop and
// DownloadOf build a task, and Run starts it, waits for its completed flag, reads the result and
// deletes it. Tests steer the service by failing, delaying or counting its operations. They steer
// the task through alerts.answer, which turns an error code into go on, skip, retry or replace.
// What a test writes straight into the cloud folder is followed by LoadRoot before a task uses it,
// so that root's children match the service.
class TreeloomFolderTasks : public CloudFixture {
 protected:
  void SetUp() override {
    CloudFixture::SetUp();
    // The contents are 1, 2, 3 and 4 bytes long, which gives the 4 files and 10 bytes that
    // UploadsATree checks.
    WriteFile(dir / "local/top/a.txt", "a");
    WriteFile(dir / "local/top/b.txt", "bb");
    WriteFile(dir / "local/top/sub/c.txt", "ccc");
    WriteFile(dir / "local/top/sub/d.txt", "dddd");
    std::filesystem::create_directories(dir / "out");
    out = std::make_shared<NLocalFolder>(dir / "out");
    LoadRoot();
  }

  // Returns a task that is not started yet and belongs to the caller, usually by way of Run. The
  // folder node has no owner here once this returns, so the transfer works only if the task keeps
  // what it needs from it.
  Task* UploadTop() {
    auto top = std::make_shared<NLocalFolder>(dir / "local/top");
    return top->UploadTo(root, nullptr, harness.Once<Task*>("completion"), [this](Task*) { items++; },
                         alerts.Callback());
  }

  // The folder is looked up among root's loaded children, so LoadRoot must have run after the
  // folder was put into the cloud.
  Task* DownloadOf(const std::string& name) {
    auto folder = Child<NCloudFolder>(root, name);
    EXPECT_TRUE(folder) << name;
    return folder->DownloadTo(out, nullptr, harness.Once<Task*>("completion"), [this](Task*) { items++; },
                              alerts.Callback());
  }

  // Reads the account folder on disk and not root's nodes, so that leftovers under hidden names
  // show up too. The names are sorted because directory_iterator promises no order.
  std::vector<std::string> CloudNames() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(service->accountFolder())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Takes over the task: the pointer is dead after the call, so a test that wants totals or
  // progress has to start, wait and delete by itself.
  int32_t Run(Task* task) {
    task->PrepareToStart();
    EXPECT_TRUE(WaitFor([&] { return task->completed.load(); }));
    int32_t result = task->Result();
    harness.ExpectEachCalledOnce();
    delete task;
    return result;
  }

  std::shared_ptr<NLocalFolder> out;
  Alerts alerts;
  CallHarness harness;
  // Counts item callbacks, which come for files and not for folders. Atomic because transfers may
  // report from other threads than the test's.
  std::atomic<int> items{0};
};

TEST_F(TreeloomFolderTasks, UploadsATree) {
  Task* task = UploadTop();
  // The name must be there before the task has started.
  EXPECT_EQ(task->OperatingItemName(), "top");
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }));
  EXPECT_EQ(task->TotalItemCount(), 4);
  EXPECT_EQ(task->TotalSize(), 10);
  EXPECT_FLOAT_EQ(task->Progress(), 1.0f);
  EXPECT_EQ(task->Result(), 0);
  harness.ExpectEachCalledOnce();
  delete task;
  EXPECT_EQ(items, 4);
  EXPECT_EQ(ReadFile(Cloud("top/a.txt")), "a");
  EXPECT_EQ(ReadFile(Cloud("top/sub/d.txt")), "dddd");
  EXPECT_TRUE(alerts.All().empty());
}

TEST_F(TreeloomFolderTasks, TheFilesOfATreeShareTheirQuotaAnswer) {
  // Numbers 0 to 9 land in wide and 10 to 19 in wide/sub, so the quota answer has to be shared
  // across a sub-folder as well.
  for (int i = 0; i < 20; ++i) WriteFile(dir / ("local/wide/" + std::string(i < 10 ? "" : "sub/") + std::to_string(i) + ".txt"), "x");
  auto wide = std::make_shared<NLocalFolder>(dir / "local/wide");
  Task* task = wide->UploadTo(root, nullptr, harness.Once<Task*>("completion"), [this](Task*) { items++; }, alerts.Callback());
  EXPECT_EQ(Run(task), 0);
  EXPECT_EQ(items, 20);
  EXPECT_TRUE(std::filesystem::exists(Cloud("wide/sub/19.txt")));
  // Only the files that start before the first answer ask for themselves.
  EXPECT_GE(service->requestCount(Op::Quota), 1);
  // How many files start early depends on timing, hence a range. One question per file would give
  // 20 and fail here.
  EXPECT_LE(service->requestCount(Op::Quota), 8);
  EXPECT_TRUE(alerts.All().empty());
}

TEST_F(TreeloomFolderTasks, UploadsAnEmptyFolder) {
  std::filesystem::create_directories(dir / "local/empty");
  auto empty = std::make_shared<NLocalFolder>(dir / "local/empty");
  Task* task = empty->UploadTo(root, nullptr, harness.Once<Task*>("completion"), [this](Task*) { items++; }, nullptr);
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }));
  // There are no bytes to divide by, so a finished empty tree must come out as 1 and not as 0/0.
  EXPECT_FLOAT_EQ(task->Progress(), 1.0f);
  harness.ExpectEachCalledOnce();
  delete task;
  EXPECT_TRUE(std::filesystem::is_directory(Cloud("empty")));
  EXPECT_EQ(items, 0);
}

TEST_F(TreeloomFolderTasks, MergesIntoAnExistingFolderWhenAskedTo) {
  WriteFile(Cloud("top/a.txt"), "old a");
  LoadRoot();
  // Go on merges into the existing top; the a.txt already inside then raises its own alert and is
  // skipped, while the other three files go up.
  alerts.answer = [](TaskErrorCode code, int) {
    return code == kTaskErrorFolderExists ? kTaskAlertGoOn : kTaskAlertSkip;
  };
  // The code of the skipped file becomes the result of the whole tree, although everything else
  // arrived.
  EXPECT_EQ(Run(UploadTop()), kTaskErrorFileExists);  // one file was skipped
  EXPECT_EQ(alerts.Codes(), (std::vector<TaskErrorCode>{kTaskErrorFolderExists, kTaskErrorFileExists}));
  EXPECT_EQ(ReadFile(Cloud("top/a.txt")), "old a");
  EXPECT_EQ(ReadFile(Cloud("top/b.txt")), "bb");
  EXPECT_EQ(ReadFile(Cloud("top/sub/c.txt")), "ccc");
  // The skipped file reports to the item callback too, so the count is 4 and not 3.
  EXPECT_EQ(items, 4);
}

TEST_F(TreeloomFolderTasks, ReplacesAnExistingFolderWhenAskedTo) {
  WriteFile(Cloud("top/stale.txt"), "stale");
  LoadRoot();
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertReplace; };
  // The first delete fails: the caller hears its code, and answering 3 deletes again.
  service->failNext(Op::Delete, Stratoline::kCSErrorTimeout, 1, "slow");
  // Two alerts are told apart by code: the existing folder is answered with replace, the timeout
  // of the delete that follows with retry.
  alerts.answer = [](TaskErrorCode code, int) {
    return code == kTaskErrorTimeout ? kTaskAlertRetry : kTaskAlertReplace;
  };
  EXPECT_EQ(Run(UploadTop()), 0);
  EXPECT_EQ(alerts.Codes(), (std::vector<TaskErrorCode>{kTaskErrorFolderExists, kTaskErrorTimeout}));
  // Shows that the old folder was really deleted; a merge would have left stale.txt in place.
  EXPECT_FALSE(std::filesystem::exists(Cloud("top/stale.txt")));
  EXPECT_EQ(ReadFile(Cloud("top/sub/c.txt")), "ccc");
}

// A folder replacing a same-named cloud file goes up under a hidden name; the file goes only once the
// whole folder has arrived, so an upload that fails on the way keeps the file as it was.
TEST_F(TreeloomFolderTasks, AReplaceKeepsTheOldItemUntilTheUploadIsComplete) {
  // The interval is static and outlives this test, so it is set again at the end. With 20 ms the
  // cleaning happens well within the wait below.
  CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(20));
  WriteFile(Cloud("top"), "a file");
  LoadRoot();
  alerts.answer = [](TaskErrorCode code, int) {
    return code == kTaskErrorFileExists ? kTaskAlertReplace : kTaskAlertSkip;
  };
  // Taken before the run, so that the difference further down counts only the deletes made from
  // here on.
  const int deletes = service->requestCount(Op::Delete);
  service->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
  EXPECT_EQ(Run(UploadTop()), kTaskErrorNetworkDisconnected);
  EXPECT_EQ(ReadFile(Cloud("top")), "a file");
  // Cleaning comes in a later pass than the end of the task, so the hidden name may still be there
  // for a moment and has to be waited for.
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == std::vector<std::string>{"top"}; }))
      << "the hidden folder is cleaned away";
  EXPECT_TRUE(std::filesystem::is_regular_file(Cloud("top")));
  // One request removes the hidden folder with all it holds. A second one would mean that the old
  // file had been deleted as well.
  EXPECT_EQ(service->requestCount(Op::Delete) - deletes, 1) << "only the hidden folder was deleted";

  // Complete: the file is replaced by the folder under its own name, nothing hidden is left.
  LoadRoot();
  // Without this the alert of the failed run would still be in the list and Codes would hold
  // kTaskErrorFileExists twice.
  alerts.records.clear();
  EXPECT_EQ(Run(UploadTop()), 0);
  EXPECT_EQ(CloudNames(), std::vector<std::string>{"top"});
  EXPECT_EQ(ReadFile(Cloud("top/a.txt")), "a");
  EXPECT_EQ(ReadFile(Cloud("top/sub/d.txt")), "dddd");
  EXPECT_EQ(alerts.Codes(), std::vector<TaskErrorCode>{kTaskErrorFileExists});
  CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
}

TEST_F(TreeloomFolderTasks, AFileHoldingTheNameEndsThePreparation) {
  WriteFile(Cloud("top"), "a file");
  LoadRoot();
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertGoOn; };  // not a folder: cannot merge
  EXPECT_EQ(Run(UploadTop()), kTaskErrorFileExists);
  auto all = alerts.All();
  // The answer does not lead to a second question: the task ends after one alert.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kTaskErrorFileExists);
  // This alert comes without a message list, unlike a failed lookup, which passes on the service's
  // text.
  EXPECT_TRUE(all[0].nullMessages);
  EXPECT_EQ(ReadFile(Cloud("top")), "a file");
  // The task ended before any file was handled, so no item callback came.
  EXPECT_EQ(items, 0);
}

TEST_F(TreeloomFolderTasks, AFailedLookupCanBeRetried) {
  service->failNext(Op::Find, Stratoline::kCSErrorTimeout, 1, "lookup timed out");
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertRetry; };
  EXPECT_EQ(Run(UploadTop()), 0);
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 1u);
  // A failed lookup reaches the caller as kTaskErrorUnknown even when the service said timeout;
  // only the message tells more. A failed delete, by contrast, keeps its timeout code.
  EXPECT_EQ(all[0].code, kTaskErrorUnknown);
  EXPECT_EQ(all[0].messages, std::vector<std::string>{"lookup timed out"});
  EXPECT_EQ(items, 4);
}

TEST_F(TreeloomFolderTasks, DownloadsATreeReusingALocalFolder) {
  WriteFile(Cloud("Photos/x.jpg"), "x");
  WriteFile(Cloud("Photos/2023/y.jpg"), "yy");
  WriteFile(dir / "out/Photos/keep.txt", "keep");
  LoadRoot();
  EXPECT_EQ(Run(DownloadOf("Photos")), 0);
  EXPECT_EQ(ReadFile(dir / "out/Photos/x.jpg"), "x");
  EXPECT_EQ(ReadFile(dir / "out/Photos/2023/y.jpg"), "yy");
  // The local folder is filled and not replaced: keep.txt was there before the download and must
  // survive it.
  EXPECT_EQ(ReadFile(dir / "out/Photos/keep.txt"), "keep");
  EXPECT_EQ(items, 2);
}

TEST_F(TreeloomFolderTasks, DownloadWhenALocalFileHoldsTheName) {
  WriteFile(Cloud("Photos/x.jpg"), "x");
  WriteFile(dir / "out/Photos", "a local file");
  LoadRoot();
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertSkip; };
  EXPECT_EQ(Run(DownloadOf("Photos")), kTaskErrorUnknown);
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kTaskErrorUnknown);
  // The same text that NLocalFolder::CreateSubFolder gives when a file holds the name. The code is
  // kTaskErrorUnknown here, not kTaskErrorFileExists as in an upload.
  EXPECT_EQ(all[0].messages, std::vector<std::string>{"message"});
  EXPECT_EQ(ReadFile(dir / "out/Photos"), "a local file");
}

TEST_F(TreeloomFolderTasks, AFailedListingIsReported) {
  WriteFile(Cloud("Photos/x.jpg"), "x");
  LoadRoot();
  // Set after LoadRoot, so that loading the root cannot use up the failure meant for the task.
  service->failNext(Op::List, Stratoline::kCSErrorNetworkDisconnected);
  EXPECT_EQ(Run(DownloadOf("Photos")), kTaskErrorNetworkDisconnected);
  EXPECT_EQ(alerts.Codes(), std::vector<TaskErrorCode>{kTaskErrorNetworkDisconnected});
  EXPECT_FALSE(std::filesystem::exists(dir / "out/Photos/x.jpg"));
}

TEST_F(TreeloomFolderTasks, UnsafeFolderNamesFromTheCloudAreRefused) {
  WriteFile(Cloud("evil/x.jpg"), "x");
  // The folder is called evil on disk but is listed as "..". This must come before LoadRoot, which
  // gives root's child that name.
  service->setReportedName("evil", "..");
  LoadRoot();
  EXPECT_EQ(Run(DownloadOf("..")), kTaskErrorInvalidFile);
  // Joined to dir/out, the name ".." would lead to dir, and this is where x.jpg would land.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"), {}), 0);
}

TEST_F(TreeloomFolderTasks, SignedOutFolderTasksEndWith2010) {
  WriteFile(Cloud("Photos/x.jpg"), "x");
  LoadRoot();
  // Fetched while signed in, because the download below needs the node after the sign-out.
  auto photos = Child<NCloudFolder>(root, "Photos");
  service->setSignedIn(false);
  EXPECT_EQ(Run(UploadTop()), kTaskErrorInvalidAccount);
  EXPECT_EQ(Run(photos->DownloadTo(out, nullptr, harness.Once<Task*>("download completion"), nullptr,
                                   alerts.Callback())),
            kTaskErrorInvalidAccount);
  EXPECT_EQ(alerts.Codes(), (std::vector<TaskErrorCode>{kTaskErrorInvalidAccount, kTaskErrorInvalidAccount}));
  // Signed out in the middle: the sub-folder's listing answers at once and the tree still ends.
  service->setSignedIn(true);
  WriteFile(Cloud("Photos/2023/y.jpg"), "y");
  LoadRoot();
  photos = Child<NCloudFolder>(root, "Photos");
  // Keeps the first download open for 100 ms, so that the sign-out comes while the tree is still
  // under way.
  service->setDelay(std::chrono::milliseconds(100), Op::Download);
  Task* task = photos->DownloadTo(out, nullptr, nullptr, nullptr, alerts.Callback());
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Download) >= 1; }));
  service->setSignedIn(false);
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }));
  EXPECT_NE(task->Result(), 0);
  delete task;
}

TEST_F(TreeloomFolderTasks, CancellingWhileASubFolderIsListed) {
  WriteFile(Cloud("Photos/x.jpg"), "x");
  WriteFile(Cloud("Photos/2023/y.jpg"), "yy");
  LoadRoot();
  // Set after LoadRoot, so that only the task's own listings are slow.
  service->setDelay(std::chrono::milliseconds(600), Op::List);
  int lists = service->requestCount(Op::List);
  Task* task = DownloadOf("Photos");
  task->PrepareToStart();
  // Exactly one more: 2023 is known only from the listing of Photos, so a second request would
  // mean that the first had been answered before the cancel.
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::List) == lists + 1; }));
  auto started = std::chrono::steady_clock::now();
  task->Cancel();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }, std::chrono::seconds(1)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(task->Result(), kTaskErrorCancelled);
  harness.ExpectEachCalledOnce();
  delete task;
  // 800 ms outlast the 600 ms delay, so the listing is answered after the task was deleted. Going
  // on from there would show up as a download.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the late listing reaches nothing
  EXPECT_EQ(service->requestCount(Op::Download), 0);
  EXPECT_EQ(items, 0);
}

}  // namespace

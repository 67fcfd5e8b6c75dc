// File upload and download tasks against the local-folder service with each injected fault: quota and
// upload limit, names taken (skip, replace, a replace whose delete fails), rate limits once and without
// end, sign-out, cancellation, unsafe names from the cloud, Google Drive, and owners that delete tasks.
#include "TreeloomTestSupport.h"
#include "treeloom/CloudFileDownloadTask.h"
#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/FileUploadToCloudTask.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/TaskGroup.h"

using namespace Treeloom;
using namespace qvtest;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// The root is listed at the end of SetUp, so a file a test puts into the cloud has a node only
// after another LoadRoot. The counters are atomic because the callbacks may run on a different
// thread from the test's.
class TreeloomFileTasks : public CloudFixture {
 protected:
  void SetUp() override {
    CloudFixture::SetUp();
    std::filesystem::create_directories(dir / "local");
    local = std::make_shared<NLocalFolder>(dir / "local");
    LoadRoot();
  }

  // Writes the source file and returns a task that has not been started. The caller owns it and
  // has to delete it, which Run does.
  Task* Upload(const std::string& name, const std::string& content) {
    WriteFile(dir / ("local/" + name), content);
    auto file = std::make_shared<NLocalFile>(dir / ("local/" + name));
    return file->UploadTo(
        root,
        [this](TaskItem*, float f) {
          progressCalls++;
          lastProgress = f;
        },
        [this](Task*) { completions++; }, alerts.Callback());
  }

  // Looks for the file among the nodes already listed, not in the cloud. A name written since the
  // last LoadRoot fails the expectation and yields null.
  Task* Download(const std::string& name) {
    std::shared_ptr<NCloudFile> file;
    for (auto& c : root->ChildrenSnapshot()) {
      if (c->Name() == name) file = std::dynamic_pointer_cast<NCloudFile>(c);
    }
    EXPECT_TRUE(file) << name;
    if (!file) return nullptr;
    return file->DownloadTo(local, nullptr, [this](Task*) { completions++; }, alerts.Callback());
  }

  // Starts the task, waits for it and deletes it; returns its result.
  int32_t Run(Task* task) {
    task->PrepareToStart();
    EXPECT_TRUE(WaitFor([&] { return task->completed.load(); }));
    // The result is copied out before the delete, since it lives in the task.
    int32_t result = task->Result();
    delete task;
    return result;
  }

  // The account folder's names, sorted.
  std::vector<std::string> CloudNames() {
    // Reads the folder on disk and not through the service, so hidden uploads and leftovers show
    // up too.
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(service->accountFolder())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::shared_ptr<NLocalFolder> local;
  Alerts alerts;
  std::atomic<int> completions{0};
  std::atomic<int> progressCalls{0};
  std::atomic<float> lastProgress{0};
};

TEST_F(TreeloomFileTasks, UploadsAFile) {
  Task* task = Upload("a.txt", "hello");
  EXPECT_EQ(task->OperatingItemName(), "a.txt");
  // The size is known before the start: it comes from the five bytes of the local file.
  EXPECT_EQ(task->TotalSize(), 5);
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }));
  // The uploaded entry is read from the task, so this test deletes the task itself instead of
  // using Run.
  auto uploaded = static_cast<FileUploadToCloudTask*>(task)->getUploadedFile();
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->name(), "a.txt");
  EXPECT_EQ(task->Result(), 0);
  EXPECT_EQ(task->CompletedSize(), 5);
  delete task;
  EXPECT_EQ(ReadFile(Cloud("a.txt")), "hello");
  EXPECT_EQ(completions, 1);
  // How many progress calls arrive is left open; only the last value, 1.0, is fixed.
  EXPECT_GE(progressCalls, 1);
  EXPECT_FLOAT_EQ(lastProgress, 1.0f);
  EXPECT_TRUE(alerts.All().empty());
  EXPECT_EQ(service->requestCount(Op::Upload), 1);
}

class TreeloomGoogleDriveTasks : public TreeloomFileTasks {
  std::string KindName() override { return "GoogleDrive"; }
};

TEST_F(TreeloomGoogleDriveTasks, AGoogleDriveUploadIsSentOnce) {
  ASSERT_NE(service->description().find("GoogleDrive"), std::string::npos);
  EXPECT_EQ(Run(Upload("g.txt", "once")), 0);
  // The task is already finished, so a second upload sent late would go unnoticed without this
  // pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(service->requestCount(Op::Upload), 1);
  EXPECT_EQ(ReadFile(Cloud("g.txt")), "once");
  EXPECT_EQ(completions, 1);
}

TEST_F(TreeloomFileTasks, QuotaAndUploadLimit) {
  // Each case uploads ten bytes. With 10 allowed and 10 free it passes, so both limits are
  // inclusive; with 9 free the space is short; with a limit of 5 the file is too large and the
  // alert's message carries that limit.
  struct Case {
    int64_t max, available;
    int32_t result;
    TaskErrorCode alert;
    bool nullMessages;
    std::string message;
  } cases[] = {
      {10, 10, 0, kTaskOK, false, ""},
      {10, 9, kTaskErrorNotEnoughSpace, kTaskErrorNotEnoughSpace, true, ""},
      {5, 100, kTaskErrorFileTooLarge, kTaskErrorFileTooLarge, false, "5"},
  };
  for (auto& c : cases) {
    // Makes each case recognisable in a failure message: a limit of 10 with 9 free shows as 10009.
    SCOPED_TRACE(c.max * 1000 + c.available);
    alerts.records.clear();
    service->setQuota({100, c.available, c.max});
    EXPECT_EQ(Run(Upload("ten.bin", std::string(10, 'x'))), c.result);
    auto all = alerts.All();
    if (c.alert == kTaskOK) {
      EXPECT_TRUE(all.empty());
      EXPECT_TRUE(std::filesystem::exists(Cloud("ten.bin")));
      // Removed so that the next case does not run into a taken name instead of its quota.
      std::filesystem::remove(Cloud("ten.bin"));
    } else {
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].code, c.alert);
      EXPECT_EQ(all[0].nullMessages, c.nullMessages);
      if (!c.nullMessages) { EXPECT_EQ(all[0].messages, std::vector<std::string>{c.message}); }
      EXPECT_FALSE(std::filesystem::exists(Cloud("ten.bin")));
    }
  }
  // The completion callback runs for refused uploads as well: one success and two refusals.
  EXPECT_EQ(completions, 3);

  // Answering 3 repeats the sign-in check and the quota request.
  service->setQuota({100, 100, 5});
  int quotas = service->requestCount(Op::Quota);
  // The first alert is answered with retry and the second with stop, which gives two alerts and
  // two quota requests. Clearing the records afterwards restarts the numbering that n relies on.
  alerts.answer = [](TaskErrorCode, int n) { return n == 1 ? kTaskAlertRetry : kTaskAlertStop; };
  alerts.records.clear();
  EXPECT_EQ(Run(Upload("ten.bin", std::string(10, 'x'))), kTaskErrorFileTooLarge);
  EXPECT_EQ(service->requestCount(Op::Quota) - quotas, 2);
  EXPECT_EQ(alerts.Codes(), (std::vector<TaskErrorCode>{kTaskErrorFileTooLarge, kTaskErrorFileTooLarge}));
}

TEST_F(TreeloomFileTasks, ANameTakenInTheTarget) {
  WriteFile(Cloud("same.txt"), "old");
  // Skip: nothing uploaded, the task completes with its result.
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertSkip; };
  // Skipping is not reported as success: the task completes with the code of the alert that was
  // skipped.
  EXPECT_EQ(Run(Upload("same.txt", "new")), kTaskErrorFileExists);
  EXPECT_EQ(ReadFile(Cloud("same.txt")), "old");
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kTaskErrorFileExists);
  EXPECT_TRUE(all[0].nullMessages);

  // Replace whose delete fails: the caller hears the delete's code; the old file stays and the hidden
  // upload goes to the cleaner.
  CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(20));
  alerts.records.clear();
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertReplace; };
  // A replace uploads under a hidden name first, then deletes the old item, then renames. With a
  // single failing delete both files exist for a while; the cleaner's own delete comes later and
  // is not hit by the fault.
  service->failNext(Op::Delete, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
  EXPECT_EQ(Run(Upload("same.txt", "new")), kTaskErrorNetworkDisconnected);
  all = alerts.All();
  // The second alert is answered with replace as well, yet the failed delete is not repeated: the
  // task ends after two alerts with the delete's code.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].code, kTaskErrorNetworkDisconnected);
  EXPECT_EQ(all[1].messages, std::vector<std::string>{"cable out"});
  EXPECT_EQ(ReadFile(Cloud("same.txt")), "old");
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == std::vector<std::string>{"same.txt"}; }));

  // Replace: the old item goes, the new file takes its place; nothing hidden is left.
  alerts.records.clear();
  EXPECT_EQ(Run(Upload("same.txt", "new")), 0);
  EXPECT_EQ(ReadFile(Cloud("same.txt")), "new");
  // Checked without waiting, because the task itself renames the hidden file before it completes;
  // the cleaner has no part in this.
  EXPECT_EQ(CloudNames(), std::vector<std::string>{"same.txt"});
  EXPECT_EQ(completions, 3);
  // The interval belongs to the whole process, so the short one must not stay in force for the
  // tests that follow.
  CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
}

TEST_F(TreeloomFileTasks, AReplaceThatFailsKeepsTheOldFile) {
  CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds(20));
  WriteFile(Cloud("keep.txt"), "old");
  // Only the question about the taken name is answered with replace. The failure that follows is
  // skipped, so each task ends at its first real error.
  alerts.answer = [](TaskErrorCode code, int) {
    return code == kTaskErrorFileExists ? kTaskAlertReplace : kTaskAlertSkip;
  };
  // The upload itself fails: no delete is asked for, the old file keeps its bytes.
  int deletes = service->requestCount(Op::Delete);
  service->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
  EXPECT_EQ(Run(Upload("keep.txt", "new")), kTaskErrorNetworkDisconnected);
  EXPECT_EQ(ReadFile(Cloud("keep.txt")), "old");
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == std::vector<std::string>{"keep.txt"}; }));
  EXPECT_EQ(service->requestCount(Op::Delete) - deletes, 0) << "the cleaner found nothing to delete";

  // Cancelled while the new bytes travel: the old file stays, the partial upload is cleaned.
  service->setDelay(std::chrono::seconds(3), Op::Upload);
  int uploads = service->requestCount(Op::Upload);
  Task* task = Upload("keep.txt", "newer");
  task->PrepareToStart();
  // Cancelling is only of interest once the upload has been sent, so the test waits for the
  // request to be counted; the three-second delay keeps it open.
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Upload) == uploads + 1; }));
  task->Cancel();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }));
  EXPECT_EQ(task->Result(), kTaskErrorCancelled);
  delete task;
  // The delay is lifted before the last part, whose upload has to go through to reach the rename.
  service->setDelay(std::chrono::milliseconds(0), Op::Upload);
  EXPECT_EQ(ReadFile(Cloud("keep.txt")), "old");
  EXPECT_TRUE(WaitFor([&] { return CloudNames() == std::vector<std::string>{"keep.txt"}; }));

  // The rename after the delete fails: the new bytes are kept under the hidden name, and the alert says so.
  alerts.records.clear();
  // By now the old file has been deleted, so the hidden upload is the only copy left. Handing it
  // to the cleaner, as after a failed delete, would lose the data.
  service->failNext(Op::Rename, Stratoline::kCSErrorOperationFailed, 1, "refused");
  EXPECT_NE(Run(Upload("keep.txt", "newest")), 0);
  auto names = CloudNames();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(FileUploadToCloudTask::IsHiddenUploadName(names[0])) << names[0];
  EXPECT_EQ(ReadFile(Cloud(names[0])), "newest");
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(all[1].messages.size(), 1u);
  // The alert has to contain the hidden name, because that is the only way for the user to find
  // the new content.
  EXPECT_NE(all[1].messages[0].find(names[0]), std::string::npos) << all[1].messages[0];
  CloudTempFileCleaner::SetPassInterval(std::chrono::seconds(5));
}

TEST_F(TreeloomFileTasks, RateLimitsOnceAreWaitedOut) {
  // One limit for each of two stages. Each stage waits and repeats its own request, and no alert
  // is raised for either.
  service->rateLimitNext(Op::Quota);
  service->rateLimitNext(Op::Upload);
  EXPECT_EQ(Run(Upload("r.txt", "rate")), 0);
  EXPECT_TRUE(alerts.All().empty());
  EXPECT_EQ(log.Count("Request rate limit in FileUploadToCloud loadQuotaCompleted"), 1);
  EXPECT_EQ(log.Count("Request rate limit in FileUploadToCloud uploadCompletionBlock"), 1);
  EXPECT_EQ(ReadFile(Cloud("r.txt")), "rate");

  // Download works from listed nodes, so the file just uploaded needs a new listing first.
  LoadRoot();
  // The upload's source has the same name; with it gone, the content read below can only come from
  // the download.
  std::filesystem::remove(dir / "local/r.txt");
  // Two limits and one success make three requests and two log lines.
  service->rateLimitNext(Op::Download, 2);
  EXPECT_EQ(Run(Download("r.txt")), 0);
  EXPECT_EQ(log.Count("Request rate limit in CloudFileDownloadTask downloadCompletionBlock"), 2);
  EXPECT_EQ(service->requestCount(Op::Download), 3);
  EXPECT_EQ(ReadFile(dir / "local/r.txt"), "rate");
  EXPECT_EQ(completions, 2);
}

TEST_F(TreeloomFileTasks, EndlessRateLimitsAreReportedAs2008) {
  // With two retries allowed, the upload is sent three times before the task gives up and raises
  // its one alert.
  FastRetries bounded(2);
  service->rateLimitNext(Op::Upload, 1000);
  EXPECT_EQ(Run(Upload("r.txt", "rate")), kTaskErrorTooManyRequests);
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kTaskErrorTooManyRequests);
  EXPECT_EQ(service->requestCount(Op::Upload), 3);
  EXPECT_EQ(completions, 1);
  service->clearFaults();
}

TEST_F(TreeloomFileTasks, SignedOutTasksEndWith2010) {
  WriteFile(Cloud("d.txt"), "d");
  LoadRoot();
  // Signing out after the listing leaves a node to download from. Both tasks check the sign-in
  // first, so the request count stays where it was.
  service->setSignedIn(false);
  int before = service->requestCount(Op::Any);
  EXPECT_EQ(Run(Upload("u.txt", "u")), kTaskErrorInvalidAccount);
  EXPECT_EQ(Run(Download("d.txt")), kTaskErrorInvalidAccount);
  EXPECT_EQ(alerts.Codes(), (std::vector<TaskErrorCode>{kTaskErrorInvalidAccount, kTaskErrorInvalidAccount}));
  EXPECT_EQ(service->requestCount(Op::Any), before);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(log.Count(kNotLoggedInText), 2);
}

TEST_F(TreeloomFileTasks, CancellingSettlesWithinASecond) {
  // An hour between passes should leave the record added below in the list until it is counted.
  // The cleaner is shared, so the count is compared with what was pending before.
  CloudTempFileCleaner::SetPassInterval(std::chrono::hours(1));
  size_t pending = CloudTempFileCleaner::defaultCleaner()->PendingCount();

  // An upload request under way: cancelled through the service, the name goes to the cleaner.
  service->setDelay(std::chrono::seconds(3), Op::Upload);
  Task* task = Upload("slow.bin", "slow");
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Upload) == 1; }));
  auto started = std::chrono::steady_clock::now();
  task->Cancel();
  // A second Cancel must change nothing: there is still one log line and one record for the
  // cleaner.
  task->Cancel();
  // The service would answer after three seconds, so ending within one shows that the task does
  // not wait for that answer.
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }, std::chrono::seconds(1)));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  EXPECT_EQ(task->Result(), kTaskErrorCancelled);
  delete task;
  EXPECT_EQ(CloudTempFileCleaner::defaultCleaner()->PendingCount(), pending + 1);
  EXPECT_EQ(log.Count("Request cancelled"), 1);

  // Between requests (the quota answer is late): the task ends at once, the late answer reaches nothing.
  service->setDelay(std::chrono::milliseconds(800), Op::Quota);
  int quotas = service->requestCount(Op::Quota);
  task = Upload("q.bin", "q");
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Quota) == quotas + 1; }));
  started = std::chrono::steady_clock::now();
  task->Cancel();
  // Read without waiting: with no transfer under way, Cancel has to complete the task before it
  // returns.
  EXPECT_TRUE(task->completed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  delete task;
  // Longer than the 800 milliseconds of the quota answer, so the answer arrives after the task has
  // been deleted. The upload count stays at the one from the first part.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(service->requestCount(Op::Upload), 1);

  // A download under way.
  WriteFile(Cloud("remote.bin"), "remote");
  service->setDelay(std::chrono::milliseconds(0), Op::Quota);
  LoadRoot();
  service->setDelay(std::chrono::seconds(3), Op::Download);
  task = Download("remote.bin");
  task->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return service->requestCount(Op::Download) == 1; }));
  task->Cancel();
  ASSERT_TRUE(WaitFor([&] { return task->completed.load(); }, std::chrono::seconds(1)));
  delete task;
  // Unlike failed or skipped tasks, the three cancelled ones do not run their completion callback.
  // Whoever cancels has to watch the completed flag.
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "local/remote.bin"));
  EXPECT_FALSE(std::filesystem::exists(Cloud("slow.bin")));
}

TEST_F(TreeloomFileTasks, DownloadsAndTheirFailures) {
  WriteFile(Cloud("doc.txt"), "document");
  LoadRoot();
  EXPECT_EQ(Run(Download("doc.txt")), 0);
  EXPECT_EQ(ReadFile(dir / "local/doc.txt"), "document");

  service->failNext(Op::Download, Stratoline::kCSErrorTimeout, 1, "slow line");
  // Only the first alert is answered with retry. The fault is set for one request, so the repeat
  // succeeds and the task ends with 0 after a single alert.
  alerts.answer = [](TaskErrorCode, int n) { return n == 1 ? kTaskAlertRetry : kTaskAlertStop; };
  // The copy from the first download is removed, so the content checked below proves that the
  // retry wrote the file.
  std::filesystem::remove(dir / "local/doc.txt");
  EXPECT_EQ(Run(Download("doc.txt")), 0);
  auto all = alerts.All();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].code, kTaskErrorTimeout);
  EXPECT_EQ(all[0].messages, std::vector<std::string>{"slow line"});
  EXPECT_EQ(ReadFile(dir / "local/doc.txt"), "document");

  service->failNext(Op::Download, 1007);
  alerts.answer = [](TaskErrorCode, int) { return kTaskAlertStop; };
  // The service's number is not handed through: 1007 ends as kTaskErrorUnknown, while the timeout
  // above has a task code of its own.
  EXPECT_EQ(Run(Download("doc.txt")), kTaskErrorUnknown);
  EXPECT_EQ(completions, 3);
}

TEST_F(TreeloomFileTasks, UnsafeNamesFromTheCloudNeverBecomeLocalPaths) {
  // The files have harmless names on disk; only the names the service reports are dangerous, just
  // as a remote account could supply them.
  WriteFile(Cloud("up"), "escape");
  WriteFile(Cloud("slash"), "escape");
  WriteFile(Cloud("dot"), "escape");
  WriteFile(Cloud("nul"), "escape");
  service->setReportedName("up", "../escape");
  service->setReportedName("slash", "sub/escape");
  service->setReportedName("dot", "..");
  // The explicit length of 7 keeps the zero byte inside the name. Built from the literal alone,
  // the string would end at "esc".
  service->setReportedName("nul", std::string("esc\0ape", 7));
  LoadRoot();
  // The folder exists so that "sub/escape" would be a writable path. Otherwise a download could
  // fail merely because the folder was absent.
  std::filesystem::create_directories(dir / "local/sub");
  int downloads = service->requestCount(Op::Download);
  auto children = root->ChildrenSnapshot();
  // Four files are listed, but a folder keeps one child per name, so the two ending in "escape"
  // may share a node: three or four children are both accepted.
  EXPECT_GE(children.size(), 3u);  // "../escape" and "sub/escape" both end in "escape"
  for (auto& child : children) {
    auto file = std::dynamic_pointer_cast<NCloudFile>(child);
    ASSERT_TRUE(file);
    // The account holds nothing but these files, so each child has to be refused. Progress and
    // completion callbacks may be null.
    EXPECT_EQ(Run(file->DownloadTo(local, nullptr, nullptr, alerts.Callback())), kTaskErrorInvalidFile)
        << file->Name();
  }
  EXPECT_EQ(alerts.Codes(), std::vector<TaskErrorCode>(children.size(), kTaskErrorInvalidFile));
  // The names are rejected before a request goes out, so nothing is fetched that would then have
  // to be thrown away.
  EXPECT_EQ(service->requestCount(Op::Download), downloads);
  EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
  EXPECT_FALSE(std::filesystem::exists(dir / "local/sub/escape"));
  // The one entry left is the folder "sub" made above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "local"), {}), 1);
}

TEST_F(TreeloomFileTasks, AtMostFourTransfersAtOnceAndTheOwnerDeletesTheGroupInItsCompletion) {
  // A short delay makes the uploads overlap, so that the limit on running tasks comes into play.
  service->setDelay(std::chrono::milliseconds(5), Op::Upload);
  std::atomic<bool> done{false};
  std::atomic<size_t> maxRunning{0};
  // The completion deletes the group while the group is still calling it, so the group must not
  // touch itself afterwards. The flag is set after the delete, which keeps the captured locals
  // alive until the group is gone.
  auto* group = new TaskGroup(nullptr,
                              [&](Task* t) {
                                delete t;
                                done = true;
                              },
                              nullptr, nullptr);
  for (int i = 0; i < 24; ++i) {
    std::string name = "f" + std::to_string(i);
    WriteFile(dir / ("local/" + name), name);
    auto file = std::make_shared<NLocalFile>(dir / ("local/" + name));
    group->AddSubTask(file->UploadTo(
        root,
        [&](TaskItem*, float) {
          size_t now = TaskManager::RunningCount();
          size_t seen = maxRunning.load();
          // Raises the maximum without a lock. A failed exchange reloads seen, so the loop either
          // stores the larger value or stops when another thread has stored one at least as large:
          // with now 3 and seen reloaded as 4 it ends.
          while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
          }
        },
        [this](Task*) { completions++; }, nullptr));
  }
  group->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return done.load(); }));
  EXPECT_EQ(completions, 24);
  EXPECT_LE(maxRunning, 4u);
  // The running count is sampled in the progress callback; at least one shows that a sample was
  // taken, without which the upper bound would prove nothing.
  EXPECT_GE(maxRunning, 1u);
  for (int i = 0; i < 24; ++i) EXPECT_TRUE(std::filesystem::exists(Cloud("f" + std::to_string(i))));
}

}  // namespace

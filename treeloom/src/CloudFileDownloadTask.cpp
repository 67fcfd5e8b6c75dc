// The download of one cloud file into a local folder, under its own name when that is a safe path
// component. Handlers are entered through the task's anchor, as for uploads.
#include "treeloom/CloudFileDownloadTask.h"

#include "treeloom/Log.h"
#include "treeloom/NCloudFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/RetryPolicy.h"
#include "treeloom/SafeName.h"

namespace Treeloom {

using Stratoline::CloudErrorPtr;

CloudFileDownloadTask::CloudFileDownloadTask(std::shared_ptr<NCloudFile> source, std::shared_ptr<NLocalFolder> target,
                                             TaskProgressCallback progress, TaskCompletionCallback completion,
                                             TaskAlertCallback alert)
    : TaskItem(std::move(progress), std::move(completion), std::move(alert)),
      sourceFile(std::move(source)),
      targetFolder(std::move(target)) {}

// Retiring first makes late answers, progress reports and timer jobs miss the task, and waits for
// those running on other threads, before the members they use are destroyed.
CloudFileDownloadTask::~CloudFileDownloadTask() { Retire(); }

int64_t CloudFileDownloadTask::TotalSize() { return sourceFile ? sourceFile->_size : 0; }

std::string CloudFileDownloadTask::OperatingItemName() { return sourceFile ? sourceFile->Name() : std::string(); }

// The finish function is kept because the end may come much later, from an answer, a timer job or
// a cancel. The retry count starts at 0 for each execution.
void CloudFileDownloadTask::_mExecute(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
    _retries = 0;
  }
  Run();
}

void CloudFileDownloadTask::End(int32_t result) {
  // The result is stored before finish runs, so whoever finish notifies can already read it.
  if (result != 0) SetResult(result);
  std::function<void()> finish;
  {
    std::lock_guard<std::mutex> lock(_m);
    // Calling a local copy after the lock is released matters: finish may delete this task, and
    // with it both _m and _finish.
    finish = _finish;
  }
  if (finish) finish();  // may delete this task
}

void CloudFileDownloadTask::Run() {
  if (cancelled) return End(kTaskErrorCancelled);
  auto service = sourceFile ? sourceFile->_service : nullptr;
  if (!service || !service->isLogin()) {
    LogLine(kNotLoggedInText);
    if (Alert(kTaskErrorInvalidAccount, nullptr) == kTaskAlertRetry) {
      TaskRef ref = Ref();
      // Even with no delay, the new attempt goes through the timer thread, so repeated retry
      // answers do not nest Run calls on one stack.
      RunAfter(std::chrono::milliseconds(0), [ref] {
        WithTask<CloudFileDownloadTask>(ref, [](CloudFileDownloadTask* t) {
          if (!t->completed) t->Run();
        });
      });
      return;
    }
    return End(kTaskErrorInvalidAccount);
  }
  StartDownload();
}

void CloudFileDownloadTask::StartDownload() {
  // The name as the cloud gave it: the node keeps only what follows its last "/".
  auto entry = sourceFile->Entry();
  // For a cloud name "a/b" the node's own name would be "b", which JoinSafe accepts; checking the
  // full name refuses it instead.
  std::string name = !sourceFile->_downloadName.empty() ? sourceFile->_downloadName
                     : entry                                ? entry->name()
                                                            : sourceFile->Name();
  auto localPath = JoinSafe(targetFolder->Path(), name);
  // The lock is held until _request is stored, so an answer on another thread cannot clear it too
  // early. It is released before each End, which locks _m again.
  std::unique_lock<std::mutex> lock(_m);
  if (cancelled) {
    lock.unlock();
    return End(kTaskErrorCancelled);
  }
  if (!localPath || !entry) {
    lock.unlock();
    // A name such as "..", "a/b" or "" must never become a path on this disk.
    std::vector<std::string> messages{localPath ? "The file has no cloud entry." : "The file name is not allowed here."};
    Alert(kTaskErrorInvalidFile, &messages);
    // The alert's answer is not used here: the task ends with 2011 whatever the caller chose.
    return End(kTaskErrorInvalidFile);
  }
  TaskRef ref = Ref();
  _request = entry->downloadFileIntoPath(
      *localPath,
      [ref](CloudErrorPtr error) {
        WithTask<CloudFileDownloadTask>(ref, [&](CloudFileDownloadTask* t) { t->DownloadDone(error); });
      },
      [ref](double fraction) {
        WithTask<CloudFileDownloadTask>(ref, [fraction](CloudFileDownloadTask* t) {
          if (!t->completed) t->ReportProgress(fraction);
        });
      });
}

void CloudFileDownloadTask::DownloadDone(CloudErrorPtr error) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _request = nullptr;
  }
  if (completed) return;
  // A download that succeeded ends with 0 even if a cancel arrived meanwhile.
  if (!error) return End(0);
  TaskErrorCode code = CSToTaskErrorCode(error->code);
  if (code == kTaskErrorCancelled) {
    LogLine("Request cancelled");
    return End(kTaskErrorCancelled);
  }
  // Once cancelled, any other error also ends as 2007, without a prompt or a retry.
  if (cancelled) return End(kTaskErrorCancelled);
  if (code == kTaskErrorTooManyRequests) {
    auto policy = GetRetryPolicy();
    int retry;
    {
      std::lock_guard<std::mutex> lock(_m);
      // With maxRetries 6, retries 0 to 5 are scheduled; the seventh rate-limit answer in a row
      // gives -1 and goes to the alert. The count is reset then, so a retry chosen there gets six
      // new waits.
      retry = _retries < policy.maxRetries ? _retries++ : -1;
      if (retry < 0) _retries = 0;
    }
    if (retry >= 0) {
      LogLine("Request rate limit in CloudFileDownloadTask downloadCompletionBlock");
      TaskRef ref = Ref();
      RunAfter(policy.WaitBefore(retry), [ref] {
        WithTask<CloudFileDownloadTask>(ref, [](CloudFileDownloadTask* t) {
          if (!t->completed) t->StartDownload();
        });
      });
      return;
    }
  }
  std::vector<std::string> messages{error->localizedDescription};
  if (Alert(code, &messages) == kTaskAlertRetry) return StartDownload();
  End(code);
}

void CloudFileDownloadTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  {
    std::lock_guard<std::mutex> lock(_m);
    request = _request;
  }
  if (request) {
    // Called without the lock, since the answer it brings about enters DownloadDone, which takes
    // _m and ends the task.
    request->cancelRequests();
  } else {
    // No request is under way, for example during a rate-limit wait, so no answer would come to
    // end the task. The timer job later finds it completed or gone and does nothing.
    End(kTaskErrorCancelled);
  }
}

}  // namespace Treeloom

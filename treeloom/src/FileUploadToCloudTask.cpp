// The upload of one file: sign-in, quota, name lookup (and replace), one upload request, then the
// answer. Every handler is entered through the task's anchor and returns at once when the task has ended,
// so late answers change nothing; End is the last thing a handler does, since the caller may delete the
// task from its completion callback.
#include "treeloom/FileUploadToCloudTask.h"

#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/RetryPolicy.h"

namespace Treeloom {

using Stratoline::CloudErrorPtr;

FileUploadToCloudTask::FileUploadToCloudTask(std::shared_ptr<NLocalFile> source, std::shared_ptr<NCloudFolder> target,
                                             TaskProgressCallback progress, TaskCompletionCallback completion,
                                             TaskAlertCallback alert)
    : TaskItem(std::move(progress), std::move(completion), std::move(alert)),
      sourceFile(std::move(source)),
      targetFolder(std::move(target)) {}

FileUploadToCloudTask::~FileUploadToCloudTask() { Retire(); }

int64_t FileUploadToCloudTask::TotalSize() { return sourceFile ? sourceFile->_size : 0; }

std::string FileUploadToCloudTask::OperatingItemName() { return sourceFile ? sourceFile->Name() : std::string(); }

std::shared_ptr<Stratoline::CloudFile> FileUploadToCloudTask::getUploadedFile() {
  std::lock_guard<std::mutex> lock(_m);
  return _uploadedFile;
}

void FileUploadToCloudTask::_mExecute(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
    _uploadedFile = nullptr;
    _retries = 0;
  }
  uploaded = false;
  Run();
}

void FileUploadToCloudTask::End(int32_t result) {
  if (result != 0) SetResult(result);
  std::function<void()> finish;
  {
    std::lock_guard<std::mutex> lock(_m);
    finish = _finish;
  }
  if (finish) finish();  // may delete this task
}

void FileUploadToCloudTask::Run() {
  if (cancelled) return End(kTaskErrorCancelled);
  auto service = targetFolder ? targetFolder->_service : nullptr;
  if (!service || !service->isLogin()) {
    LogLine(kNotLoggedInText);
    if (Alert(kTaskErrorInvalidAccount, nullptr) == kTaskAlertRetry) {
      TaskRef ref = Ref();
      RunAfter(std::chrono::milliseconds(0), [ref] {
        WithTask<FileUploadToCloudTask>(ref, [](FileUploadToCloudTask* t) {
          if (!t->completed) t->Run();
        });
      });
      return;
    }
    return End(kTaskErrorInvalidAccount);
  }
  TaskRef ref = Ref();
  service->loadQuotaWithCompletionBlock([ref](std::shared_ptr<const Stratoline::CloudQuota> quota, CloudErrorPtr error) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) { t->QuotaLoaded(quota, error); });
  });
}

bool FileUploadToCloudTask::ScheduleRetry(const char* line, void (FileUploadToCloudTask::*step)()) {
  auto policy = GetRetryPolicy();
  int retry;
  {
    std::lock_guard<std::mutex> lock(_m);
    retry = _retries;
    if (retry >= policy.maxRetries) {
      _retries = 0;
      return false;
    }
    _retries++;
  }
  LogLine(line);
  TaskRef ref = Ref();
  RunAfter(policy.WaitBefore(retry), [ref, step] {
    WithTask<FileUploadToCloudTask>(ref, [step](FileUploadToCloudTask* t) {
      if (t->completed) return;
      if (t->cancelled) return t->End(kTaskErrorCancelled);
      (t->*step)();
    });
  });
  return true;
}

void FileUploadToCloudTask::QuotaLoaded(std::shared_ptr<const Stratoline::CloudQuota> quota, CloudErrorPtr error) {
  if (completed) return;
  if (cancelled) return End(kTaskErrorCancelled);
  if (error || !quota) {
    if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
    TaskErrorCode code = CSToTaskErrorCode(error->code);
    if (code == kTaskErrorTooManyRequests &&
        ScheduleRetry("Request rate limit in FileUploadToCloud loadQuotaCompleted", &FileUploadToCloudTask::Run)) {
      return;
    }
    std::vector<std::string> messages{error->localizedDescription};
    if (Alert(code, &messages) == kTaskAlertRetry) return Run();
    return End(code);
  }
  {
    std::lock_guard<std::mutex> lock(_m);
    _retries = 0;
  }
  int64_t size = sourceFile->_size;
  if (quota->maxUploadSize < size) {
    std::vector<std::string> messages{std::to_string(quota->maxUploadSize)};
    if (Alert(kTaskErrorFileTooLarge, &messages) == kTaskAlertRetry) return Run();
    return End(kTaskErrorFileTooLarge);
  }
  if (quota->available < size) {
    if (Alert(kTaskErrorNotEnoughSpace, nullptr) == kTaskAlertRetry) return Run();
    return End(kTaskErrorNotEnoughSpace);
  }
  TaskRef ref = Ref();
  targetFolder->LoadChild(sourceFile->Name(), [ref](std::shared_ptr<NItem> item, std::string text) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) { t->LookedUp(item, text); });
  });
}

void FileUploadToCloudTask::LookedUp(std::shared_ptr<NItem> item, const std::string& text) {
  if (completed) return;
  if (cancelled) return End(kTaskErrorCancelled);
  if (!text.empty()) {
    std::vector<std::string> messages{text};
    if (Alert(kTaskErrorUnknown, &messages) == kTaskAlertRetry) return Run();
    return End(kTaskErrorUnknown);
  }
  if (!item) return StartUpload();
  if (Alert(kTaskErrorFileExists, nullptr) != kTaskAlertReplace) return End(kTaskErrorFileExists);
  {
    std::lock_guard<std::mutex> lock(_m);
    _replacedItem = item;
  }
  DeleteReplaced();
}

void FileUploadToCloudTask::DeleteReplaced() {
  std::shared_ptr<NItem> item;
  {
    std::lock_guard<std::mutex> lock(_m);
    item = _replacedItem;
  }
  TaskRef ref = Ref();
  item->Delete([ref](int64_t code, std::string text) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) {
      if (t->completed) return;
      if (t->cancelled) return t->End(kTaskErrorCancelled);
      if (code == 0) return t->StartUpload();
      // The existing item is still there: say so, never upload beside it.
      TaskErrorCode taskCode = CSToTaskErrorCode(long(code));
      std::vector<std::string> messages{text};
      if (t->Alert(taskCode, &messages) == kTaskAlertRetry) return t->DeleteReplaced();
      t->End(taskCode);
    });
  });
}

void FileUploadToCloudTask::StartUpload() {
  auto entry = targetFolder->Entry();
  std::unique_lock<std::mutex> lock(_m);
  if (cancelled) {
    lock.unlock();
    return End(kTaskErrorCancelled);
  }
  if (!entry) {
    lock.unlock();
    std::vector<std::string> messages{"The target folder has no cloud entry."};
    Alert(kTaskErrorUnknown, &messages);
    return End(kTaskErrorUnknown);
  }
  TaskRef ref = Ref();
  _request = entry->uploadFile(
      sourceFile->Name(), sourceFile->Path(),
      [ref](std::shared_ptr<Stratoline::CloudFile> file, CloudErrorPtr error) {
        WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) { t->UploadDone(file, error); });
      },
      [ref](double fraction) {
        WithTask<FileUploadToCloudTask>(ref, [fraction](FileUploadToCloudTask* t) {
          if (!t->completed) t->ReportProgress(fraction);
        });
      });
}

void FileUploadToCloudTask::UploadDone(std::shared_ptr<Stratoline::CloudFile> file, CloudErrorPtr error) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _request = nullptr;
    _uploadedFile = error ? nullptr : file;
  }
  if (!error && file) {
    uploaded = true;
    if (completed) return;
    return End(0);
  }
  if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
  TaskErrorCode code = CSToTaskErrorCode(error->code);
  if (code == kTaskErrorCancelled) {
    LogLine("Request cancelled");
    // The service may have kept part of the file (or all of it) under its name.
    if (!uploaded) CloudTempFileCleaner::defaultCleaner()->addFile(targetFolder, sourceFile->Name());
    if (completed) return;
    return End(kTaskErrorCancelled);
  }
  if (completed) return;
  if (cancelled) return End(kTaskErrorCancelled);
  if (code == kTaskErrorTooManyRequests &&
      ScheduleRetry("Request rate limit in FileUploadToCloud uploadCompletionBlock", &FileUploadToCloudTask::StartUpload)) {
    return;
  }
  std::vector<std::string> messages{error->localizedDescription};
  if (Alert(code, &messages) == kTaskAlertRetry) return StartUpload();
  End(code);
}

void FileUploadToCloudTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  {
    std::lock_guard<std::mutex> lock(_m);
    request = _request;
  }
  if (request) {
    request->cancelRequests();  // its answer ends the task
  } else {
    End(kTaskErrorCancelled);  // between requests: nothing to wait for
  }
}

}  // namespace Treeloom

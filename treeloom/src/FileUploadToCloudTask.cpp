// The upload of one file: sign-in, quota, name lookup, one upload request (under a hidden name when it
// replaces an item), then for a replace the old item's deletion and the rename, then the answer. Every handler is entered through the task's anchor and returns at once when the task has ended,
// so late answers change nothing; End is the last thing a handler does, since the caller may delete the
// task from its completion callback.
#include "treeloom/FileUploadToCloudTask.h"

#include "treeloom/CloudTempFileCleaner.h"
#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/RetryPolicy.h"

#include <atomic>
#include <cstdio>
#include <chrono>
#include <random>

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

namespace {
constexpr const char* kHiddenPrefix = ".qvupload-";
}

std::string FileUploadToCloudTask::HiddenNameFor(const std::string& name) {
  static std::atomic<uint64_t> counter{0};
  static const uint64_t seed = std::random_device{}() ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  char tag[32];
  snprintf(tag, sizeof tag, "%012llx", (unsigned long long)((seed + counter.fetch_add(1) * 0x9E3779B97F4A7C15ull) & 0xffffffffffffull));
  return std::string(kHiddenPrefix) + tag + "-" + name;
}

bool FileUploadToCloudTask::IsHiddenUploadName(const std::string& name) { return name.rfind(kHiddenPrefix, 0) == 0; }

std::string FileUploadToCloudTask::UploadName() {
  std::lock_guard<std::mutex> lock(_m);
  return _hiddenName.empty() ? (sourceFile ? sourceFile->Name() : std::string()) : _hiddenName;
}

std::shared_ptr<Stratoline::CloudFile> FileUploadToCloudTask::getUploadedFile() {
  std::lock_guard<std::mutex> lock(_m);
  return _uploadedFile;
}

void FileUploadToCloudTask::_mExecute(std::function<void()> finish) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _finish = std::move(finish);
    _uploadedFile = nullptr;
    _replacedItem = nullptr;
    _hiddenName.clear();
    _finishing = false;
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
  if (auto quota = sharedQuota ? sharedQuota->Recent() : nullptr) {
    // Answered later, as the service would.
    RunAfter(std::chrono::milliseconds(0), [ref, quota] {
      WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) { t->QuotaLoaded(quota, nullptr); });
    });
    return;
  }
  service->loadQuotaWithCompletionBlock([ref](std::shared_ptr<const Stratoline::CloudQuota> quota, CloudErrorPtr error) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) { t->QuotaLoaded(quota, error); });
  });
}

std::shared_ptr<const Stratoline::CloudQuota> SharedQuota::Recent() {
  std::lock_guard<std::mutex> lock(_m);
  if (!_quota || std::chrono::steady_clock::now() - _at > std::chrono::seconds(1)) return nullptr;
  return _quota;
}

void SharedQuota::Store(std::shared_ptr<const Stratoline::CloudQuota> quota) {
  std::lock_guard<std::mutex> lock(_m);
  _quota = std::move(quota);
  _at = std::chrono::steady_clock::now();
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
  if (sharedQuota) sharedQuota->Store(quota);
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
    _hiddenName = HiddenNameFor(sourceFile->Name());
  }
  StartUpload();
}

void FileUploadToCloudTask::DropHiddenUpload() {
  std::string hidden;
  {
    std::lock_guard<std::mutex> lock(_m);
    hidden = _hiddenName;
    _uploadedFile = nullptr;
  }
  uploaded = false;
  if (!hidden.empty()) CloudTempFileCleaner::defaultCleaner()->addFile(targetFolder, hidden);
}

// The new file is complete under its hidden name; the old item goes only now.
void FileUploadToCloudTask::DeleteReplaced() {
  std::shared_ptr<NItem> item;
  {
    std::lock_guard<std::mutex> lock(_m);
    item = _replacedItem;
  }
  if (cancelled) {
    DropHiddenUpload();
    return End(kTaskErrorCancelled);
  }
  {
    std::lock_guard<std::mutex> lock(_m);
    _finishing = true;  // from here the steps end the task themselves, also after a cancel
  }
  TaskRef ref = Ref();
  item->Delete([ref](int64_t code, std::string text) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) {
      if (t->completed) return;
      if (code == 0) return t->RenameUploaded();
      // The old item is still there: it stays as it was, and the new upload goes.
      TaskErrorCode taskCode = CSToTaskErrorCode(long(code));
      if (!t->cancelled) {
        std::vector<std::string> messages{text};
        if (t->Alert(taskCode, &messages) == kTaskAlertRetry) return t->DeleteReplaced();
      }
      t->DropHiddenUpload();
      t->End(t->cancelled ? kTaskErrorCancelled : taskCode);
    });
  });
}

// The old item is gone: the rename is carried out even after a cancel, so the file keeps its name.
void FileUploadToCloudTask::RenameUploaded() {
  std::shared_ptr<Stratoline::CloudFile> file;
  std::string hidden;
  {
    std::lock_guard<std::mutex> lock(_m);
    file = _uploadedFile;
    hidden = _hiddenName;
  }
  TaskRef ref = Ref();
  file->renameToName(sourceFile->Name(), [ref, hidden](std::shared_ptr<Stratoline::CloudEntry> renamed, CloudErrorPtr error) {
    WithTask<FileUploadToCloudTask>(ref, [&](FileUploadToCloudTask* t) {
      if (t->completed) return;
      auto renamedFile = Stratoline::AsCloudFile(renamed);
      if (!error && renamedFile) {
        {
          std::lock_guard<std::mutex> lock(t->_m);
          t->_uploadedFile = renamedFile;
          t->_hiddenName.clear();
          t->_replacedItem = nullptr;
        }
        return t->End(0);
      }
      if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
      TaskErrorCode code = CSToTaskErrorCode(error->code);
      if (code == kTaskErrorCancelled) code = kTaskErrorUnknown;
      LogLine("Rename of the replacing upload failed: " + error->localizedDescription);
      std::vector<std::string> messages{"The old \"" + t->sourceFile->Name() + "\" was replaced, but the new file could not take its name and was kept as \"" +
                                        hidden + "\": " + error->localizedDescription};
      if (t->Alert(code, &messages) == kTaskAlertRetry) return t->RenameUploaded();
      t->End(code);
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
  const std::string name = _hiddenName.empty() ? sourceFile->Name() : _hiddenName;
  _request = entry->uploadFile(
      name, sourceFile->Path(),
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
  bool replacing;
  {
    std::lock_guard<std::mutex> lock(_m);
    replacing = _replacedItem != nullptr;
  }
  if (!error && file) {
    uploaded = true;
    if (completed) return;
    if (replacing) return DeleteReplaced();
    return End(0);
  }
  if (!error) error = Stratoline::MakeCloudError(Stratoline::kCSErrorOperationFailed);
  TaskErrorCode code = CSToTaskErrorCode(error->code);
  if (code == kTaskErrorCancelled) {
    LogLine("Request cancelled");
    // The service may have kept part of the file (or all of it) under its name.
    if (!uploaded) CloudTempFileCleaner::defaultCleaner()->addFile(targetFolder, UploadName());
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
  // A failed replace may have left part of the hidden upload; the old item is untouched.
  if (replacing) CloudTempFileCleaner::defaultCleaner()->addFile(targetFolder, UploadName());
  End(code);
}

void FileUploadToCloudTask::_mCancel() {
  std::shared_ptr<Stratoline::CloudRequest> request;
  {
    std::lock_guard<std::mutex> lock(_m);
    if (_finishing) return;  // deleting the old item or renaming the new one: that step ends the task
    request = _request;
  }
  if (request) {
    request->cancelRequests();  // its answer ends the task
  } else {
    End(kTaskErrorCancelled);  // between requests: nothing to wait for
  }
}

}  // namespace Treeloom

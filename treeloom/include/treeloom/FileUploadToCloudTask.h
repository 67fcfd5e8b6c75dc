// Uploads one local file into a cloud folder: checks the sign-in, the quota (upload limit, free space)
// and whether the name is taken in the target (asking the caller to replace), then sends the upload once.
// A replace uploads under a hidden unique name first, and only once that upload is complete deletes the
// old item and renames the new one, so a failed or cancelled replace leaves the old file as it was (only
// the hidden upload goes to the temporary-file cleaner); a rename that fails keeps the hidden name and
// says so. Every problem goes to the alert callback with its task code; answer 3 retries the step.
// Rate-limited requests are retried after the policy's waits and reported as 2008 when it gives up. A
// cancelled upload hands the name it was sent under to the cleaner. Answers that arrive after the task
// ended or was deleted change nothing.
#pragma once

#include <stratoline/CloudService.h>

#include <chrono>

#include "treeloom/TaskItem.h"

namespace Treeloom {

class NItem;
class NLocalFile;
class NCloudFolder;

// A quota answer the uploads of one folder tree share: a file whose siblings loaded the quota within
// the last second takes that answer instead of asking the service again.
class SharedQuota {
 public:
  std::shared_ptr<const Stratoline::CloudQuota> Recent();
  void Store(std::shared_ptr<const Stratoline::CloudQuota> quota);

 private:
  std::mutex _m;
  std::shared_ptr<const Stratoline::CloudQuota> _quota;
  std::chrono::steady_clock::time_point _at;
};

class FileUploadToCloudTask : public TaskItem {
 public:
  FileUploadToCloudTask(std::shared_ptr<NLocalFile> source, std::shared_ptr<NCloudFolder> target,
                        TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert);
  ~FileUploadToCloudTask() override;

  std::shared_ptr<NLocalFile> sourceFile;
  std::shared_ptr<NCloudFolder> targetFolder;
  std::atomic<bool> uploaded{false};
  // Set by the folder task that made this task, before it starts.
  std::shared_ptr<SharedQuota> sharedQuota;

  int64_t TotalSize() override;
  std::string OperatingItemName() override;
  void _mExecute(std::function<void()> finish) override;
  void _mCancel() override;

  // The cloud file of the finished upload, or null.
  std::shared_ptr<Stratoline::CloudFile> getUploadedFile();
  // The name the file is sent under: its own, or while replacing the hidden one.
  std::string UploadName();
  // Hidden upload names: ".qvupload-" with a unique tag, "-" and the file's name.
  static std::string HiddenNameFor(const std::string& name);
  static bool IsHiddenUploadName(const std::string& name);

 private:
  void Run();
  void QuotaLoaded(std::shared_ptr<const Stratoline::CloudQuota> quota, Stratoline::CloudErrorPtr error);
  void LookedUp(std::shared_ptr<NItem> item, const std::string& text);
  void DeleteReplaced();
  void RenameUploaded();
  // A replace that did not finish: the hidden upload goes to the cleaner, the old item stays.
  void DropHiddenUpload();
  void StartUpload();
  void UploadDone(std::shared_ptr<Stratoline::CloudFile> file, Stratoline::CloudErrorPtr error);
  // Rate limit: true when a retry was scheduled; false when the policy gave up.
  bool ScheduleRetry(const char* line, void (FileUploadToCloudTask::*step)());
  void End(int32_t result);

  std::mutex _m;  // guards the fields below
  std::function<void()> _finish;
  std::shared_ptr<Stratoline::CloudRequest> _request;
  std::shared_ptr<Stratoline::CloudFile> _uploadedFile;
  std::shared_ptr<NItem> _replacedItem;
  std::string _hiddenName;  // set while replacing
  bool _finishing = false;  // a replace past its upload: deleting the old item, renaming the new
  int _retries = 0;
};

}  // namespace Treeloom

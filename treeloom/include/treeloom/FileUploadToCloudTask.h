// Uploads one local file into a cloud folder: checks the sign-in, the quota (upload limit, free space)
// and whether the name is taken in the target (asking the caller to replace), then sends the upload once.
// Every problem goes to the alert callback with its task code; answer 3 retries the step. Rate-limited
// requests are retried after the policy's waits and reported as 2008 when it gives up. A cancelled
// upload hands the file name to the temporary-file cleaner. Answers that arrive after the task ended or
// was deleted change nothing.
#pragma once

#include <stratoline/CloudService.h>

#include "treeloom/TaskItem.h"

namespace Treeloom {

class NItem;
class NLocalFile;
class NCloudFolder;

class FileUploadToCloudTask : public TaskItem {
 public:
  FileUploadToCloudTask(std::shared_ptr<NLocalFile> source, std::shared_ptr<NCloudFolder> target,
                        TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert);
  ~FileUploadToCloudTask() override;

  std::shared_ptr<NLocalFile> sourceFile;
  std::shared_ptr<NCloudFolder> targetFolder;
  std::atomic<bool> uploaded{false};

  int64_t TotalSize() override;
  std::string OperatingItemName() override;
  void _mExecute(std::function<void()> finish) override;
  void _mCancel() override;

  // The cloud file of the finished upload, or null.
  std::shared_ptr<Stratoline::CloudFile> getUploadedFile();

 private:
  void Run();
  void QuotaLoaded(std::shared_ptr<const Stratoline::CloudQuota> quota, Stratoline::CloudErrorPtr error);
  void LookedUp(std::shared_ptr<NItem> item, const std::string& text);
  void DeleteReplaced();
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
  int _retries = 0;
};

}  // namespace Treeloom

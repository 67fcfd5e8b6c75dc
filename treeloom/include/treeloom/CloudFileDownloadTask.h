// Downloads one cloud file into a local folder, under the file's name when that name is safe as a local
// path component (otherwise the caller is told 2011 and nothing is written). Failures go to the alert
// callback with their task code; answer 3 downloads again. Rate limits are retried after the policy's
// waits and reported as 2008 when it gives up; a cancelled download ends without a completion callback.
#pragma once

#include <stratoline/CloudEntry.h>

#include "treeloom/TaskItem.h"

namespace Treeloom {

class NCloudFile;
class NLocalFolder;

class CloudFileDownloadTask : public TaskItem {
 public:
  CloudFileDownloadTask(std::shared_ptr<NCloudFile> source, std::shared_ptr<NLocalFolder> target,
                        TaskProgressCallback progress, TaskCompletionCallback completion, TaskAlertCallback alert);
  ~CloudFileDownloadTask() override;

  std::shared_ptr<NCloudFile> sourceFile;
  std::shared_ptr<NLocalFolder> targetFolder;

  int64_t TotalSize() override;
  std::string OperatingItemName() override;
  void _mExecute(std::function<void()> finish) override;
  void _mCancel() override;

 private:
  void Run();
  void StartDownload();
  void DownloadDone(Stratoline::CloudErrorPtr error);
  void End(int32_t result);

  std::mutex _m;
  std::function<void()> _finish;
  std::shared_ptr<Stratoline::CloudRequest> _request;
  int _retries = 0;
};

}  // namespace Treeloom

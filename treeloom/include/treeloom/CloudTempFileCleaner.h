// Removes what cancelled uploads may have left in the cloud. Uploads hand it the folder and the file
// name; a worker thread of its own looks the name up (exact match) and deletes what it finds, one record
// at a time, a pass every few seconds, giving up on a record after seven attempts. An attempt that does
// not answer within the attempt limit counts as failed. The cleaner and its thread live until the process
// ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Treeloom {

class NCloudFolder;

struct TempFileContext {
  TempFileContext(std::shared_ptr<NCloudFolder> folder, const char* name);
  std::shared_ptr<NCloudFolder> folder;
  std::string name;
  int tries = 0;
  bool done = false;
};

class CloudTempFileCleaner {
 public:
  static CloudTempFileCleaner* defaultCleaner();

  void addFile(std::shared_ptr<NCloudFolder> folder, const std::string& name);
  void startClean();
  size_t PendingCount();

  // Time between passes (default 5 s) and the longest wait for one attempt (default 60 s).
  static void SetPassInterval(std::chrono::milliseconds interval);
  static void SetAttemptTimeout(std::chrono::milliseconds timeout);

 private:
  CloudTempFileCleaner() = default;
  void schedule();
  void Attempt(const std::shared_ptr<TempFileContext>& record);

  std::mutex _m;
  std::condition_variable file_added;
  std::list<std::shared_ptr<TempFileContext>> delete_list;
  bool _started = false;
};

}  // namespace Treeloom

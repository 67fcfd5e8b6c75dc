// The cleaner's worker: every pass it sweeps finished and exhausted records, then tries the others one
// after the other, waiting for each attempt to report back (or for the attempt limit).
#include "treeloom/CloudTempFileCleaner.h"

#include <atomic>

#include "treeloom/Log.h"
#include "treeloom/NCloudFolder.h"

namespace Treeloom {
namespace {
std::atomic<int64_t> g_passMs{5000};
std::atomic<int64_t> g_attemptMs{60000};
std::mutex g_recordMutex;  // guards tries and done of every record
}  // namespace

TempFileContext::TempFileContext(std::shared_ptr<NCloudFolder> f, const char* n) : folder(std::move(f)), name(n) {}

CloudTempFileCleaner* CloudTempFileCleaner::defaultCleaner() {
  static CloudTempFileCleaner* cleaner = new CloudTempFileCleaner;
  cleaner->startClean();
  return cleaner;
}

void CloudTempFileCleaner::SetPassInterval(std::chrono::milliseconds interval) { g_passMs = interval.count(); }

void CloudTempFileCleaner::SetAttemptTimeout(std::chrono::milliseconds timeout) { g_attemptMs = timeout.count(); }

void CloudTempFileCleaner::addFile(std::shared_ptr<NCloudFolder> folder, const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(_m);
    delete_list.push_back(std::make_shared<TempFileContext>(std::move(folder), name.c_str()));
  }
  file_added.notify_all();
}

void CloudTempFileCleaner::startClean() {
  std::lock_guard<std::mutex> lock(_m);
  if (_started) return;
  _started = true;
  std::thread([this] { schedule(); }).detach();
}

size_t CloudTempFileCleaner::PendingCount() {
  std::lock_guard<std::mutex> lock(_m);
  return delete_list.size();
}

void CloudTempFileCleaner::schedule() {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(g_passMs.load()));
    std::vector<std::shared_ptr<TempFileContext>> snapshot;
    {
      std::unique_lock<std::mutex> lock(_m);
      file_added.wait(lock, [this] { return !delete_list.empty(); });
      std::lock_guard<std::mutex> records(g_recordMutex);
      delete_list.remove_if([](const std::shared_ptr<TempFileContext>& r) { return r->done || r->tries > 6; });
      snapshot.assign(delete_list.begin(), delete_list.end());
    }
    for (auto& record : snapshot) Attempt(record);
  }
}

void CloudTempFileCleaner::Attempt(const std::shared_ptr<TempFileContext>& record) {
  struct Report {
    std::mutex m;
    std::condition_variable cv;
    bool reported = false;
    bool counted = false;
    void Signal() {
      {
        std::lock_guard<std::mutex> lock(m);
        reported = true;
      }
      cv.notify_all();
    }
  };
  auto report = std::make_shared<Report>();
  int tries;
  {
    std::lock_guard<std::mutex> lock(g_recordMutex);
    tries = record->tries;
  }
  LogFormat("Delete %s, %d", record->name.c_str(), tries);
  record->folder->LoadChild(record->name, [record, report](std::shared_ptr<NItem> item, std::string) {
    LogFormat("Delete %s, load", record->name.c_str());
    {
      std::lock_guard<std::mutex> lock(g_recordMutex);
      record->tries++;
    }
    {
      std::lock_guard<std::mutex> lock(report->m);
      report->counted = true;
    }
    if (!item) {
      LogFormat("Delete %s, fail", record->name.c_str());
      report->Signal();
      return;
    }
    item->Delete([record, report](int64_t code, std::string) {
      if (code != 0) {
        LogFormat("Delete %s, fail", record->name.c_str());
      } else {
        {
          std::lock_guard<std::mutex> lock(g_recordMutex);
          record->done = true;
        }
        LogFormat("Delete %s, done", record->name.c_str());
      }
      report->Signal();
    });
  });
  std::unique_lock<std::mutex> lock(report->m);
  if (!report->cv.wait_for(lock, std::chrono::milliseconds(g_attemptMs.load()), [&] { return report->reported; })) {
    // No answer in time: a failed try, and on to the next record.
    bool counted = report->counted;
    lock.unlock();
    LogFormat("Delete %s, fail", record->name.c_str());
    if (!counted) {
      std::lock_guard<std::mutex> records(g_recordMutex);
      record->tries++;
    }
  }
}

}  // namespace Treeloom

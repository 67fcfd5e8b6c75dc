// The operation's thread waits for each download's answer (the framework answers on its own threads),
// checking for a cancel every 50 ms and then cancelling the transfer.
#include "controller/cloud/QXDownloadFromCloudOperation.h"

#include <QDir>
#include <QFile>
#include <condition_variable>

#include "controller/cloud/SafeNames.h"

namespace quova {
namespace {

// Downloads the items one after another on the operation's thread, turning each asynchronous
// answer into a wait on a condition variable. The first failure ends the loop. The service name
// stays in a shared busy list, guarded by this mutex, for as long as the work runs.
std::mutex g_busyMutex;
// A list, not a set: two operations on one service add its name twice, and the first to end
// removes just one entry.
QStringList g_busy;

}  // namespace

QXDownloadFromCloudOperation::QXDownloadFromCloudOperation(QList<QXPickerItem> sourceItems, QString targetFolder)
    : items_(std::move(sourceItems)), target_(std::move(targetFolder)) {}

QStringList QXDownloadFromCloudOperation::busyCloudServiceNames() {
  std::lock_guard lock(g_busyMutex);
  return g_busy;
}

void QXDownloadFromCloudOperation::main() {
  {
    std::lock_guard lock(g_busyMutex);
    g_busy << serviceName_;
  }
  bool ok = !items_.isEmpty();
  for (const QXPickerItem& item : items_) {
    if (!ok || isCancelled()) break;
    auto file = Stratoline::AsCloudFile(item.entry());
    if (!file) {
      ok = false;
      break;
    }
    const QString path = target_ + "/" + SafeNames::component(item.name());
    struct Wait {
      std::mutex m;
      std::condition_variable cv;
      bool done = false;
      bool failed = false;
    };
    // Shared with the callback, which may still be releasing the mutex when this thread wakes and
    // moves on.
    auto wait = std::make_shared<Wait>();
    auto request = file->downloadFileIntoPath(
        QFile::encodeName(path).toStdString(),
        [wait](Stratoline::CloudErrorPtr error) {
          std::lock_guard lock(wait->m);
          wait->failed = error != nullptr;
          wait->done = true;
          wait->cv.notify_all();
        },
        {});
    std::unique_lock lock(wait->m);
    while (!wait->done) {
      if (wait->cv.wait_for(lock, std::chrono::milliseconds(50)) == std::cv_status::timeout && isCancelled() && request) {
        // The callback takes the same mutex, so it must be free while cancelling, or an answer
        // given from within cancelRequests would deadlock.
        lock.unlock();
        request->cancelRequests();
        lock.lock();
        // The transfer must still report its end before the loop goes on.
        wait->cv.wait(lock, [&] { return wait->done; });
      }
    }
    ok = !wait->failed && !isCancelled();
  }
  // The result is stored and the busy name removed before the completion block runs, so the block
  // sees both up to date.
  success_ = ok;
  {
    std::lock_guard lock(g_busyMutex);
    g_busy.removeOne(serviceName_);
  }
  if (onCompleted_) onCompleted_();
}

}  // namespace quova

// The process-wide queue that runs one throttle at a time beside scripted extractions: each throttle
// ends once its archive's own queue is empty, checked at once and then once a second. Nothing waits
// on this queue. A throttle follows its archive through a guarded pointer that is cleared when the
// document closes or goes, so it never asks a document that is gone.
#pragma once

#include <memory>
#include <mutex>

#include "platform/OperationQueue.h"

namespace quova {

class QXZipArchive;
class QXZipOperation;

class QXExtractionThrottleOperation : public Operation {
 public:
  // Made on the main thread.
  QXExtractionThrottleOperation(QXZipArchive* archive, std::shared_ptr<QXZipOperation> operation);
  static OperationQueue& sharedExtractionQueue();
  static bool isConcurrent() { return false; }
  // How often the archive is asked again (one second; tests make it shorter).
  static void setPollIntervalMs(int ms);

 protected:
  void main() override;

 private:
  struct Guard {
    std::mutex mutex;
    QXZipArchive* archive = nullptr;
  };
  std::shared_ptr<Guard> guard_;
  std::shared_ptr<QXZipOperation> operation_;
};

}  // namespace quova

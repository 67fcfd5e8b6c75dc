// The guard is cleared from the document's closed and destroyed signals on the main thread, under the
// guard's lock, which the throttle holds while it asks isBusy.
#include "program/script/QXExtractionThrottleOperation.h"

#include <QObject>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperation.h"

namespace quova {
namespace {
// Atomic because it can be set on one thread while a throttle reads it on the queue's thread.
std::atomic<int> g_pollMs{1000};
}

void QXExtractionThrottleOperation::setPollIntervalMs(int ms) { g_pollMs.store(ms); }

OperationQueue& QXExtractionThrottleOperation::sharedExtractionQueue() {
  // Made on first use and never deleted, so no destructor has to deal with a running throttle when
  // the process exits.
  static OperationQueue* queue = new OperationQueue(1);
  return *queue;
}

QXExtractionThrottleOperation::QXExtractionThrottleOperation(QXZipArchive* archive,
                                                             std::shared_ptr<QXZipOperation> operation)
    : guard_(std::make_shared<Guard>()), operation_(std::move(operation)) {
  guard_->archive = archive;
  // The slot holds the guard by shared pointer and not the throttle itself, so a signal that comes
  // after the throttle has gone still finds a live mutex.
  auto clear = [g = guard_]() {
    std::lock_guard lock(g->mutex);
    g->archive = nullptr;
  };
  QObject::connect(archive, &Document::closed, archive, clear);
  QObject::connect(archive, &QObject::destroyed, clear);
}

void QXExtractionThrottleOperation::main() {
  for (;;) {
    {
      std::lock_guard lock(guard_->mutex);
      if (guard_->archive == nullptr || !guard_->archive->isBusy() || isCancelled()) break;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_pollMs.load());
    // The wait is cut into 20 ms naps so that a cancel is noticed soon rather than after the whole
    // interval. The lock is not held meanwhile, so closing the document need not wait for it.
    while (std::chrono::steady_clock::now() < until && !isCancelled())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The operation is let go as soon as the wait is over, not when the throttle itself is
  // destroyed.
  operation_.reset();
}

}  // namespace quova

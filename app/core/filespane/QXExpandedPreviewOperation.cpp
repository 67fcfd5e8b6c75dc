// The wait also looks at the cancelled flag every 100 ms, for a plain cancel() of the queue.
#include "core/filespane/QXExpandedPreviewOperation.h"

#include "platform/MainThread.h"

namespace quova {

QXExpandedPreviewOperation::QXExpandedPreviewOperation(const NodeList& nodes) {
  // The preview reads paths as text: a name that is not text is left out (its text names another file).
  for (const NodePtr& n : nodes)
    if (n->pathIsText()) items_.push_back({n->name(), n->isFolder(), n->path(), n->URL()});
}

OperationQueue& QXExpandedPreviewOperation::previewQueue() {
  static OperationQueue* q = new OperationQueue(1);
  return *q;
}

void QXExpandedPreviewOperation::stop() {
  cancel();
  std::lock_guard<std::mutex> lock(mutex_);
  wake_.notify_all();
}

void QXExpandedPreviewOperation::main() {
  if (isCancelled()) return;
  auto refresh = refreshPreviewPanel;
  const auto items = items_;
  if (refresh) MainThread::runAndWait([&] { refresh(items); });
  std::unique_lock<std::mutex> lock(mutex_);
  while (!isCancelled()) wake_.wait_for(lock, std::chrono::milliseconds(100));
}

}  // namespace quova

// The base of the operations that run on the shared preview queue beside the document's own queue:
// thumbnails, bundle icons and Quick Look. Such an operation never touches the document's engine
// object (the background extraction has its own), waits before it starts until the operations it was
// made to follow have finished, and can be told on the main thread to answer a password sheet it has up
// with Cancel, so a window that waits for the queue to empty never waits on a sheet nobody can answer.
#pragma once

#include <chrono>
#include <condition_variable>
#include <vector>

#include "core/documents/QXBackgroundExtractOperation.h"

namespace quova {

class PreviewQueueOperation : public QXBackgroundExtractOperation {
 public:
  using QXBackgroundExtractOperation::QXBackgroundExtractOperation;

  // The operation starts its work only after `other` has finished (or was dropped).
  void addDependency(const std::shared_ptr<Operation>& other);
  // Main thread: a password sheet this operation waits on is answered Cancel, and the operation
  // delivers nothing.
  void cancelPendingPrompt();
  bool cancelledFromOutside() const { return cancelledFromOutside_.load(); }
  void cancel() override;
  // Errors of a preview are logged, never shown: the member is given up.
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;

 protected:
  void main() override;
  // The password sheet, marked as up while the operation waits on it; 1 after OK.
  int askPasswordSheetMarked();
  // Sleeps until cancelled or `limit` has passed; true when cancelled.
  bool waitForCancel(std::chrono::milliseconds limit);

 private:
  std::vector<std::weak_ptr<Operation>> dependencies_;
  std::atomic<bool> sheetUp_{false};
  std::atomic<bool> cancelledFromOutside_{false};
  std::mutex wakeMutex_;
  std::condition_variable wake_;
};

}  // namespace quova

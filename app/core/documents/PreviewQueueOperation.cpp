// The run: wait for the dependencies (waking at once on a cancel), then the subclass's work; the
// finished message goes to the delegate only when the operation was not cancelled, since a cancelled
// preview delivers nothing.
#include "core/documents/PreviewQueueOperation.h"

#include "core/documents/DocumentLog.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXPasswordSheet.h"

namespace quova {

void PreviewQueueOperation::addDependency(const std::shared_ptr<Operation>& other) {
  if (other && other.get() != this) dependencies_.push_back(other);
}

void PreviewQueueOperation::cancel() {
  QXBackgroundExtractOperation::cancel();
  std::lock_guard lock(wakeMutex_);
  wake_.notify_all();
}

void PreviewQueueOperation::cancelPendingPrompt() {
  cancelledFromOutside_.store(true);
  if (sheetUp_.load()) passwordSheet()->cancelClicked();
}

std::optional<bool> PreviewQueueOperation::responseForMessage(QvArchive& archive, const std::string& text,
                                                                int64_t level, int64_t messageId) {
  if (level < 40 || messageId == 693)
    return QXBackgroundExtractOperation::responseForMessage(archive, text, level, messageId);
  QXLog_(QString("%1 gave up: %2").arg(description(), QString::fromStdString(text)));
  return false;
}

bool PreviewQueueOperation::waitForCancel(std::chrono::milliseconds limit) {
  std::unique_lock lock(wakeMutex_);
  return wake_.wait_for(lock, limit, [this] { return isCancelled(); });
}

int PreviewQueueOperation::askPasswordSheetMarked() {
  sheetUp_.store(true);
  const int code = askPasswordSheet();
  sheetUp_.store(false);
  return code;
}

void PreviewQueueOperation::main() {
  for (const auto& weak : dependencies_) {
    while (true) {
      const auto other = weak.lock();
      if (!other || other->isFinished()) break;
      if (waitForCancel(std::chrono::milliseconds(5))) return;
    }
  }
  if (isCancelled()) return;
  QXLog_(description() + " started");
  operateOnArchive(zipArchive());
  QXLog_(description() + " finished");
  if (isCancelled() || !delegate()) return;
  auto self = std::static_pointer_cast<QXZipOperation>(shared_from_this());
  hopLater([self] { self->performDelegateSelectorWithArguments({"archivingOperationFinished:"}); });
}

}  // namespace quova

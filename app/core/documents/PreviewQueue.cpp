// The queue lets several operations run at once: the dependency chain serialises the thumbnail
// requests, and a Quick Look preview queued without dependencies runs beside them.
#include "core/documents/PreviewQueue.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <thread>

#include "core/documents/QXBundlePreviewOperation.h"
#include "core/documents/QXFilePreviewOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "platform/MainThread.h"

namespace quova::PreviewQueue {

OperationQueue& shared() {
  // Lives as long as the process; its work stops with the application object, before the statics the
  // engine's calls read are destroyed at exit.
  static OperationQueue* queue = [] {
    if (QCoreApplication::instance()) qAddPostRoutine([] { cancelPendingFilePreviews(); });
    return new OperationQueue(4);
  }();
  return *queue;
}

bool addAfterAll(const std::shared_ptr<PreviewQueueOperation>& operation, bool dependOnQueue) {
  if (const QXZipArchive* archive = operation->zipArchive(); archive && archive->isGoing()) {
    operation->cancel();
    return false;
  }
  if (dependOnQueue)
    for (const auto& other : shared().operations()) operation->addDependency(other);
  shared().addOperation(operation);
  return true;
}

std::vector<std::shared_ptr<PreviewQueueOperation>> updateFilePreviews(
    QXZipArchive* archive, QXZipFolder* folder, const std::shared_ptr<QXZipOperationDelegate>& delegate) {
  std::vector<std::shared_ptr<PreviewQueueOperation>> queued;
  if (!archive || !folder || !archive->isLoaded() || archive->isGoing()) return queued;
  const EntryList children = folder->children();
  auto files = std::make_shared<QXFilePreviewOperation>(archive, children);
  files->setPassword(archive->password());
  files->setDelegate(delegate);
  addAfterAll(files, true);
  queued.push_back(files);
  for (const EntryPtr& child : children) {
    if (!child->isFolder() || !child->isBundle()) continue;
    auto bundle = std::make_shared<QXBundlePreviewOperation>(archive, child);
    bundle->setPassword(archive->password());
    addAfterAll(bundle, true);
    queued.push_back(bundle);
  }
  return queued;
}

namespace {
void cancelOne(const std::shared_ptr<Operation>& op) {
  if (auto* zip = dynamic_cast<QXZipOperation*>(op.get()))
    zip->cancel();
  else
    op->cancel();
}

// Cancels the chosen operations and waits for them with the main thread's posted work running.
void cancelAndWait(const std::function<bool(const std::shared_ptr<Operation>&)>& chosen) {
  std::vector<std::shared_ptr<Operation>> ops;
  for (const auto& op : shared().operations())
    if (chosen(op)) ops.push_back(op);
  if (ops.empty()) return;  // nothing to wait for: no events are run for the caller
  for (const auto& op : ops) cancelOne(op);
  auto running = [&] {
    for (const auto& op : ops)
      if (!op->isFinished()) return true;
    return false;
  };
  MainThread::runPostedWorkWhile([&] {
    if (!running()) return false;
    for (const auto& op : ops)
      if (auto* preview = dynamic_cast<PreviewQueueOperation*>(op.get())) preview->cancelPendingPrompt();
    return true;
  });
  // What the operations posted on their way out runs before the caller goes on.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace

std::chrono::milliseconds cancelPendingFilePreviews() {
  QElapsedTimer clock;
  clock.start();
  // A worker may still be between finishing an operation and leaving the queue, and the main
  // thread's posted work may have queued more meanwhile: those are cancelled too, with that work
  // still running so that none of them waits on the main thread.
  do {
    cancelAndWait([](const std::shared_ptr<Operation>&) { return true; });
    if (shared().operationCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (shared().operationCount() > 0);
  return std::chrono::milliseconds(clock.elapsed());
}

void cancelPreviewsOfArchive(const QXZipArchive* archive) {
  const auto ofArchive = [archive](const std::shared_ptr<Operation>& op) {
    auto* zip = dynamic_cast<QXZipOperation*>(op.get());
    return zip && zip->zipArchive() == archive;
  };
  // Called from the archive's destructor: with none of its previews queued, no events are run there.
  const auto ops = shared().operations();
  if (std::none_of(ops.begin(), ops.end(), ofArchive)) return;
  // The archive is going, so the main thread's work that the wait runs queues no new preview of it.
  cancelAndWait(ofArchive);
}

void cancelPreviewsOfDelegate(const QXZipOperationDelegate* delegate) {
  if (!delegate) return;
  for (const auto& op : shared().operations()) {
    auto* zip = dynamic_cast<QXZipOperation*>(op.get());
    if (zip && zip->delegate().get() == delegate) zip->cancel();
  }
}

}  // namespace quova::PreviewQueue

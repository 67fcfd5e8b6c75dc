// The one queue that the preview operations of every archive window share, and the requests made on
// it. A folder's request is a thumbnail operation for its children followed by one bundle-icon
// operation per bundle child, each made to follow every operation already on the queue, so thumbnail
// work runs one request at a time across the application in the order it was asked for. Cancelling
// waits until the queue is empty without blocking the main thread's posted work: hops of the running
// operations still run (user input does not), and a password sheet a preview has up is answered Cancel.
#pragma once

#include <QPointer>
#include <chrono>
#include <memory>
#include <vector>

#include "core/documents/PreviewQueueOperation.h"
#include "platform/OperationQueue.h"

namespace quova {

class QXZipFolder;
class QXZipOperationDelegate;

namespace PreviewQueue {

OperationQueue& shared();
// Queues the requests for the folder's children (nothing while the archive is not loaded, or once it
// is going); answers them in queue order. The thumbnail operation has the delegate; bundle operations
// have none.
std::vector<std::shared_ptr<PreviewQueueOperation>> updateFilePreviews(
    QXZipArchive* archive, QXZipFolder* folder, const std::shared_ptr<QXZipOperationDelegate>& delegate);
// Adds one operation after everything on the queue (Quick Look and Get Info previews use it too). An
// operation of a going archive is cancelled instead, and false answered.
bool addAfterAll(const std::shared_ptr<PreviewQueueOperation>& operation, bool dependOnQueue);
// Cancels every operation on the queue and waits until none is left (main thread). Answers how long
// it waited.
std::chrono::milliseconds cancelPendingFilePreviews();
// Cancels the operations of one document and waits until they have ended (its destructor, once the
// document is going: they read the document).
void cancelPreviewsOfArchive(const QXZipArchive* archive);
// Cancels the operations whose delegate is `delegate` (a closing window's), leaving the others running.
void cancelPreviewsOfDelegate(const QXZipOperationDelegate* delegate);

}  // namespace PreviewQueue
}  // namespace quova

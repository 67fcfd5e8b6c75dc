// The queues are made on first use and live as long as the process.
#include "core/filespane/Workers.h"

#include "platform/OperationQueue.h"

namespace quova::Workers {

namespace {
// Gives each kind of work its own queue, held in a function-local static, so that concurrent first
// callers still make just one. The queues are never deleted, so no destructor runs at exit while
// jobs may still use them.
OperationQueue& listingQueue() {
  static OperationQueue* q = new OperationQueue(4);
  return *q;
}
OperationQueue& imageQueue() {
  static OperationQueue* q = new OperationQueue(4);
  return *q;
}
OperationQueue& gatheringQueue() {
  static OperationQueue* q = new OperationQueue(2);
  return *q;
}
OperationQueue& kindQueue() {
  static OperationQueue* q = new OperationQueue(2);
  return *q;
}
}  // namespace

void listing(std::function<void()> work) { listingQueue().addBlock(std::move(work)); }
void image(std::function<void()> work) { imageQueue().addBlock(std::move(work)); }
void gathering(std::function<void()> work) { gatheringQueue().addBlock(std::move(work)); }
void kinds(std::function<void()> work) { kindQueue().addBlock(std::move(work)); }

// Waits for one queue after another, so a job that meanwhile adds work to a queue already passed
// is not waited for there.
void waitUntilIdle() {
  listingQueue().waitUntilAllOperationsAreFinished();
  imageQueue().waitUntilAllOperationsAreFinished();
  gatheringQueue().waitUntilAllOperationsAreFinished();
  kindQueue().waitUntilAllOperationsAreFinished();
}

}  // namespace quova::Workers

// The queues are made on first use and live as long as the process.
#include "filespane/Workers.h"

#include "platform/OperationQueue.h"

namespace quova::Workers {

void listing(std::function<void()> work) {
  static OperationQueue* q = new OperationQueue(4);
  q->addBlock(std::move(work));
}

void image(std::function<void()> work) {
  static OperationQueue* q = new OperationQueue(4);
  q->addBlock(std::move(work));
}

void gathering(std::function<void()> work) {
  static OperationQueue* q = new OperationQueue(2);
  q->addBlock(std::move(work));
}

}  // namespace quova::Workers

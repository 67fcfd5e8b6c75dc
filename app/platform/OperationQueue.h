// A queue of operations run by its own std::thread workers, in the order they were added, at most
// maxConcurrent at a time (serial by default). The count includes the running operations; a cancelled
// waiting operation leaves the queue at once. Every query is thread-safe. Destroying the queue cancels
// what waits and joins the workers after the running operations have returned.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Operation.h"

namespace quova {

class OperationQueue {
 public:
  explicit OperationQueue(int maxConcurrent = 1);
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::shared_ptr<Operation> op);
  void addBlock(std::function<void()> work) { addOperation(BlockOperation::make(std::move(work))); }

  // Waiting and running operations.
  std::size_t operationCount() const;
  bool isBusy() const { return operationCount() > 0; }
  std::vector<std::shared_ptr<Operation>> operations() const;

  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished();
  int maxConcurrent() const { return maxConcurrent_; }

 private:
  friend class Operation;
  // Removes a waiting operation that was cancelled; false when it already runs or is not queued.
  bool dropWaiting(Operation* op);
  void work();

  const int maxConcurrent_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::shared_ptr<Operation>> waiting_;
  std::vector<std::shared_ptr<Operation>> running_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace quova

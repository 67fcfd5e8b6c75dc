// One unit of work for an operation queue. A subclass does its work in main(); cancel() only sets a
// flag that main() reads, except for an operation still waiting in a queue, which leaves the queue and
// never runs. The completion block runs once the operation has finished, ran or not.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quova {

class OperationQueue;

class Operation : public std::enable_shared_from_this<Operation> {
 public:
  virtual ~Operation() = default;

  void cancel();
  bool isCancelled() const { return cancelled_.load(); }
  bool isExecuting() const { return executing_.load(); }
  bool isFinished() const { return finished_.load(); }
  // Blocks until the operation has finished; never call it from the operation's own thread.
  void waitUntilFinished();
  // Runs on the thread that finished the operation.
  void setCompletionBlock(std::function<void()> block);

 protected:
  virtual void main() = 0;

 private:
  friend class OperationQueue;
  void run();     // by the queue's worker
  void finish();  // marks finished, wakes waiters, runs the completion block

  std::atomic<bool> cancelled_{false};
  std::atomic<bool> executing_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  std::function<void()> completion_;
  std::atomic<OperationQueue*> queue_{nullptr};
};

// An operation made of one function.
class BlockOperation final : public Operation {
 public:
  explicit BlockOperation(std::function<void()> work) : work_(std::move(work)) {}
  static std::shared_ptr<BlockOperation> make(std::function<void()> work) {
    return std::make_shared<BlockOperation>(std::move(work));
  }

 protected:
  void main() override { work_(); }

 private:
  std::function<void()> work_;
};

}  // namespace quova

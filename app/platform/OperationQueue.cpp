// Workers are started on demand up to the concurrency limit and live as long as the queue; each takes the
// oldest waiting operation, runs it outside the queue's lock, and removes it from the running list after
// it has finished, so the count covers an operation until its completion block has run.
#include "platform/OperationQueue.h"

#include <algorithm>

namespace quova {

OperationQueue::OperationQueue(int maxConcurrent) : maxConcurrent_(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue() {
  std::vector<std::shared_ptr<Operation>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.assign(waiting_.begin(), waiting_.end());
    waiting_.clear();
  }
  wake_.notify_all();
  for (auto& op : dropped) {
    op->queue_.store(nullptr);
    op->cancelled_.store(true);
    op->finish();
  }
  for (auto& t : workers_) t.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op) {
  if (!op || op->isFinished()) return;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    op->queue_.store(this);
    waiting_.push_back(std::move(op));
    if (static_cast<int>(workers_.size()) < maxConcurrent_ &&
        running_.size() + waiting_.size() > workers_.size()) {
      workers_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

std::size_t OperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return waiting_.size() + running_.size();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Operation>> all(running_);
  all.insert(all.end(), waiting_.begin(), waiting_.end());
  return all;
}

void OperationQueue::cancelAllOperations() {
  for (auto& op : operations()) op->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return waiting_.empty() && running_.empty(); });
}

bool OperationQueue::dropWaiting(Operation* op) {
  bool dropped = false;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(waiting_.begin(), waiting_.end(), [op](const auto& p) { return p.get() == op; });
    if (it != waiting_.end()) {
      waiting_.erase(it);
      op->queue_.store(nullptr);
      dropped = true;
    }
  }
  if (dropped) idle_.notify_all();
  return dropped;
}

void OperationQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopping
    auto op = waiting_.front();
    waiting_.pop_front();
    running_.push_back(op);
    lock.unlock();
    op->run();
    op->queue_.store(nullptr);
    lock.lock();
    running_.erase(std::find(running_.begin(), running_.end(), op));
    if (waiting_.empty() && running_.empty()) idle_.notify_all();
    // The operation's last reference may go here, and with it what it holds (a window's view
    // controller, whose destructor asks this queue for its operations): never under the lock.
    lock.unlock();
    op.reset();
    lock.lock();
  }
}

}  // namespace quova

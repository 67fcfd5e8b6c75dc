// QvWorkQueue: mutex and condition variable around a deque of borrowed item pointers.
#include "QvArcLib/Zip/Sequence/QvWorkQueue.h"

#include <new>

#include "QvArcLib/Zip/Extract/QvExtractSpin.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"

namespace QvArcLib {

// Guards the item list and its error flag with one mutex, and keeps atomic copies of the size and
// the flag that the consumer can read without locking. Front leaves the item in the list and
// RemoveFront takes it out, so until the second call the queue still owns it. Leftover items are
// deleted here, so the threads using the queue must have ended first.
QvWorkQueue::~QvWorkQueue() {
  for (QvWorkItem* item : items_) delete item;
}

bool QvWorkQueue::Insert(QvWorkItem* item, bool front) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      if (front)
        items_.push_front(item);
      else
        items_.push_back(item);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Stored inside the lock, so the copies follow the order of the changes to the list.
    count_.store(items_.size(), std::memory_order_release);
  }
  cond_.notify_one();
  return true;
}

bool QvWorkQueue::AddToFront(QvWorkItem* item) { return Insert(item, true); }
bool QvWorkQueue::AddToBack(QvWorkItem* item) { return Insert(item, false); }

QvWorkItem* QvWorkQueue::Front() {
  // The spin only shortens the wait; the deciding test is made again under the mutex.
  QvSpinBriefly([this] {
    return count_.load(std::memory_order_acquire) != 0 || flagged_.load(std::memory_order_acquire);
  });
  std::unique_lock<std::mutex> lock(mutex_);
  cond_.wait(lock, [this] { return error_ || !items_.empty(); });
  if (error_) return nullptr;
  return items_.front();
}

bool QvWorkQueue::RemoveFront() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (items_.empty()) return false;
  items_.pop_front();
  count_.store(items_.size(), std::memory_order_release);
  return true;
}

int QvWorkQueue::Size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(items_.size());
}

void QvWorkQueue::SetError(bool error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    error_ = error;
    flagged_.store(error, std::memory_order_release);
  }
  cond_.notify_all();
}

bool QvWorkQueue::Error() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

}  // namespace QvArcLib

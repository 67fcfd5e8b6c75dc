// QvItemPool: the free list of idle work items of one kind, and the pool groups through which the
// sequence's clean-up stage stops an operation's pools. The owner takes the front item (GetFrom),
// gives it a member, queues it and only then removes it from the list (RemoveFront); stage threads
// give items back with AddTo. Once the error flag is set GetFrom answers null at once.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>

#include "QvLib/QvError.h"

namespace QvArcLib {

template <class T>
class QvItemPool {
 public:
  QvItemPool() = default;
  QvItemPool(const QvItemPool&) = delete;
  QvItemPool& operator=(const QvItemPool&) = delete;
  ~QvItemPool() {
    for (T* item : items_) delete item;
  }

  T* GetFrom() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return error_ || !items_.empty(); });
    if (error_) return nullptr;
    return items_.front();
  }
  void AddTo(T* item) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        items_.push_back(item);
      } catch (const std::bad_alloc&) {
        throw QvLib::QvFatalError(4);
      }
    }
    cond_.notify_one();
  }
  void SetError(bool error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      error_ = error;
    }
    cond_.notify_all();
  }
  bool Error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
  }
  // Removes the front entry, which is the item GetFrom answered.
  bool RemoveFront() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (items_.empty()) return false;
    items_.pop_front();
    return true;
  }
  int Size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(items_.size());
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<T*> items_;
  bool error_ = false;
};

class QvWorkPoolGroup {
 public:
  virtual ~QvWorkPoolGroup() = default;
  virtual void SetWorkPoolError(bool error) = 0;
};

template <class T>
class QvSinglePoolGroup : public QvWorkPoolGroup {
 public:
  explicit QvSinglePoolGroup(QvItemPool<T>& pool) : pool_(pool) {}
  void SetWorkPoolError(bool error) override { pool_.SetError(error); }

 private:
  QvItemPool<T>& pool_;
};

}  // namespace QvArcLib

// QvWorkQueue: the locked first-in, first-out hand-over between two stages of a QvThreadSequence.
// One consumer reads Front and then RemoveFront; producers add at the back (or the front, for an item
// that asks to run again). Once the error flag is set, Front answers null even with items queued, and
// the queue deletes whatever it still holds when destroyed. The consumer polls briefly before it
// blocks (QvSpinBriefly), so items that follow each other closely pass without a sleep.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace QvArcLib {

class QvWorkItem;

class QvWorkQueue {
 public:
  QvWorkQueue() = default;
  QvWorkQueue(const QvWorkQueue&) = delete;
  QvWorkQueue& operator=(const QvWorkQueue&) = delete;
  ~QvWorkQueue();

  bool AddToFront(QvWorkItem* item);
  bool AddToBack(QvWorkItem* item);
  // Waits while empty and no flag is set; null once the error flag is set.
  QvWorkItem* Front();
  bool RemoveFront();
  int Size() const;
  void SetError(bool error);
  bool Error() const;

 private:
  bool Insert(QvWorkItem* item, bool front);

  mutable std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<QvWorkItem*> items_;
  bool error_ = false;
  // Mirrors of the size and the flag for the consumer's brief spin before it blocks.
  std::atomic<size_t> count_{0};
  std::atomic<bool> flagged_{false};
};

}  // namespace QvArcLib

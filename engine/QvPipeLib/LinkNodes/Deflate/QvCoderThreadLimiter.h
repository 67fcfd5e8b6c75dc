// A process-wide count of running Deflate coder threads, bounded by the number of cores, so that many
// pipes compressing at once share the machine instead of each starting its full set of coders. A pipe
// takes a permit before it starts a coder thread and gives it back when the thread has been joined;
// permits are only ever held by running coders, which never wait for one, so waiting cannot deadlock.
#pragma once

#include <condition_variable>
#include <mutex>

namespace QvPipeLib {

class QvCoderThreadLimiter {
 public:
  static QvCoderThreadLimiter& Instance();
  explicit QvCoderThreadLimiter(int permits);

  void Acquire();
  // A permit if one is free at once.
  bool TryAcquire();
  void Release();
  int Capacity() const { return capacity_; }
  int InUse();

 private:
  std::mutex lock_;
  std::condition_variable freed_;
  int capacity_;
  int free_;
};

}  // namespace QvPipeLib

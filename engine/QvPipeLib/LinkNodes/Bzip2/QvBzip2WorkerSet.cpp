// The bzip2 block workers; see QvBzip2WorkerSet.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2WorkerSet.h"

#include "QvLib/QvUsableCpus.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"

namespace QvPipeLib {
namespace {

// One count shared by every worker set in the process, so that several decodes at once do not
// start more workers than the capacity.
struct Permits {
  std::mutex lock;
  int capacity = static_cast<int>(QvLib::QvUsableCpus());
  int used = 0;
  // Answers at once instead of waiting, so a decode with no permit can go on sequentially.
  bool TryTake() {
    std::lock_guard<std::mutex> g(lock);
    if (used >= capacity) return false;
    ++used;
    return true;
  }
  void Give() {
    std::lock_guard<std::mutex> g(lock);
    --used;
  }
};

Permits& ThePermits() {
  static Permits p;
  return p;
}

}  // namespace

int QvBzip2WorkerSet::PermitCapacity() {
  std::lock_guard<std::mutex> g(ThePermits().lock);
  return ThePermits().capacity;
}

void QvBzip2WorkerSet::SetPermitCapacityForTest(int permits) {
  std::lock_guard<std::mutex> g(ThePermits().lock);
  // Lowering the capacity takes no permit back; new ones are refused until enough have been
  // returned. Zero or less restores the CPU count.
  ThePermits().capacity = permits > 0 ? permits : static_cast<int>(QvLib::QvUsableCpus());
}

QvBzip2WorkerSet::QvBzip2WorkerSet(size_t jobOutputCap) : outCap_(jobOutputCap) {}

QvBzip2WorkerSet::~QvBzip2WorkerSet() { Stop(); }

// May end with fewer workers than wanted, even none. Each task returns its own permit when Work
// ends.
int QvBzip2WorkerSet::Start(int want) {
  while (static_cast<int>(tasks_.size()) < want && ThePermits().TryTake()) {
    try {
      tasks_.push_back(QvNodeThreadPool::Instance().Start([this] {
        Work();
        ThePermits().Give();
      }));
    } catch (...) {
      ThePermits().Give();
      break;
    }
  }
  return Workers();
}

void QvBzip2WorkerSet::Submit(const std::shared_ptr<QvBzip2BlockJob>& job) {
  {
    std::lock_guard<std::mutex> g(lock_);
    queue_.push_back(job);
  }
  work_.notify_one();
}

void QvBzip2WorkerSet::Wait(const QvBzip2BlockJob& job) {
  std::unique_lock<std::mutex> g(lock_);
  // All jobs share one condition, so a wake-up may be for another job and the flag is checked
  // again.
  done_.wait(g, [&] { return job.done; });
}

bool QvBzip2WorkerSet::Done(const QvBzip2BlockJob& job) {
  std::lock_guard<std::mutex> g(lock_);
  return job.done;
}

void QvBzip2WorkerSet::Stop() {
  {
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
    // Queued jobs are marked done without being run, so that nobody waits for them forever.
    for (auto& j : queue_) j->done = true;
    queue_.clear();
  }
  work_.notify_all();
  done_.notify_all();
  // Joined without holding lock_, which a worker still needs to mark its last job done.
  for (auto& t : tasks_) t->Wait();
  tasks_.clear();
}

void QvBzip2WorkerSet::Work() {
  // Each worker has its own arena, so decoding runs outside the lock.
  QvBzip2Arena arena;
  for (;;) {
    std::shared_ptr<QvBzip2BlockJob> job;
    {
      std::unique_lock<std::mutex> g(lock_);
      work_.wait(g, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      job = queue_.front();
      queue_.pop_front();
    }
    try {
      QvBzip2RunJob(*job, arena, outCap_);
    } catch (...) {
      job->ok = false;  // the sequential decode meets the same failure and reports it
    }
    {
      // Setting the flag under the lock makes the job's results visible to whoever then sees it
      // done.
      std::lock_guard<std::mutex> g(lock_);
      job->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace QvPipeLib

// The threads that decode bzip2 blocks for one decompression run.
//
// A run asks for workers; each one takes a permit from a process-wide count (the cores the process may
// use), never waiting for one, so that many runs at once share the machine and none can block another.
// A run that gets no permit decodes sequentially. Workers are node-pool threads: they take jobs in the
// order they were submitted, decode them (QvBzip2RunJob) and mark them done; the run waits for the job
// it writes out next. Stop lets the jobs being decoded finish, drops the rest and waits for the workers.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockJob.h"

namespace QvPipeLib {

class QvNodeTask;

class QvBzip2WorkerSet {
 public:
  explicit QvBzip2WorkerSet(size_t jobOutputCap);
  ~QvBzip2WorkerSet();
  QvBzip2WorkerSet(const QvBzip2WorkerSet&) = delete;
  QvBzip2WorkerSet& operator=(const QvBzip2WorkerSet&) = delete;

  // Starts up to `want` workers as far as permits allow; answers how many run.
  int Start(int want);
  int Workers() const { return static_cast<int>(tasks_.size()); }
  void Submit(const std::shared_ptr<QvBzip2BlockJob>& job);
  void Wait(const QvBzip2BlockJob& job);
  bool Done(const QvBzip2BlockJob& job);
  void Stop();

  // The process-wide permits: the cores the process may use, unless a test set another count.
  static int PermitCapacity();
  static void SetPermitCapacityForTest(int permits);

 private:
  void Work();

  const size_t outCap_;
  std::mutex lock_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<QvBzip2BlockJob>> queue_;
  bool stop_ = false;
  std::vector<std::shared_ptr<QvNodeTask>> tasks_;
};

}  // namespace QvPipeLib

// One helper thread on which a crypto node runs the other half of its work (the HMAC of one chunk
// while the node's own thread runs the keystream of the next, or the reverse).
//
// Start hands it one job and returns at once; jobs run one after the other in the order given. Up to
// depth jobs may wait or run at a time (Start waits for room first): with a depth of two the helper
// goes from one job straight to the next, without waiting for the node's thread to hand it on. Wait
// blocks until every job given has finished. The thread is created on the first Start and joined by
// the destructor. A job must not throw.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace QvPipeLib {

class QvCryptoWorker {
 public:
  explicit QvCryptoWorker(unsigned depth = 1) : m_depth(depth ? depth : 1) {}
  ~QvCryptoWorker();
  QvCryptoWorker(const QvCryptoWorker&) = delete;
  QvCryptoWorker& operator=(const QvCryptoWorker&) = delete;

  void Start(std::function<void()> job);
  void Wait();
  bool Busy();

 private:
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_cv;      // the helper waits here for jobs
  std::condition_variable m_doneCv;  // Start and Wait wait here for jobs to finish
  std::deque<std::function<void()>> m_jobs;  // the front one is running
  bool m_quit = false;
  unsigned m_depth;
  std::thread m_thread;
};

}  // namespace QvPipeLib

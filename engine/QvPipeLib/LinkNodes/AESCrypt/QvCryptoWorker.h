// One helper thread on which a crypto node runs the other half of its work (the HMAC of one chunk
// while the node's own thread runs the keystream of the next, or the reverse).
//
// Start hands it one job and returns at once; Wait blocks until that job has finished. At most one job
// is pending at a time (Start waits for the previous one first). The thread is created on the first
// Start and joined by the destructor. A job must not throw.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace QvPipeLib {

class QvCryptoWorker {
 public:
  QvCryptoWorker() = default;
  ~QvCryptoWorker();
  QvCryptoWorker(const QvCryptoWorker&) = delete;
  QvCryptoWorker& operator=(const QvCryptoWorker&) = delete;

  void Start(std::function<void()> job);
  void Wait();
  bool Busy();

 private:
  void Loop();

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::function<void()> m_job;
  bool m_pending = false;
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace QvPipeLib

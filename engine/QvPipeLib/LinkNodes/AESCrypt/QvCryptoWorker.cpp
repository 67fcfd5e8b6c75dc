// The crypto nodes' helper thread (see QvCryptoWorker.h).
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoWorker.h"

namespace QvPipeLib {

QvCryptoWorker::~QvCryptoWorker() {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return !m_pending; });
    m_quit = true;
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void QvCryptoWorker::Start(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [this] { return !m_pending; });
  m_job = std::move(job);
  m_pending = true;
  if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
  lock.unlock();
  m_cv.notify_all();
}

void QvCryptoWorker::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_cv.wait(lock, [this] { return !m_pending; });
}

bool QvCryptoWorker::Busy() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pending;
}

void QvCryptoWorker::Loop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_cv.wait(lock, [this] { return m_pending || m_quit; });
    if (m_pending) {
      std::function<void()> job = std::move(m_job);
      lock.unlock();
      job();
      lock.lock();
      m_pending = false;
      m_cv.notify_all();
      continue;
    }
    if (m_quit) return;
  }
}

}  // namespace QvPipeLib

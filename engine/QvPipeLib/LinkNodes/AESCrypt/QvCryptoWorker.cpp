// The crypto nodes' helper thread (see QvCryptoWorker.h).
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoWorker.h"

namespace QvPipeLib {

QvCryptoWorker::~QvCryptoWorker() {
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_doneCv.wait(lock, [this] { return m_jobs.empty(); });
    m_quit = true;
  }
  m_cv.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void QvCryptoWorker::Start(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_doneCv.wait(lock, [this] { return m_jobs.size() < m_depth; });
  m_jobs.push_back(std::move(job));
  if (!m_thread.joinable()) m_thread = std::thread([this] { Loop(); });
  lock.unlock();
  m_cv.notify_one();
}

void QvCryptoWorker::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_doneCv.wait(lock, [this] { return m_jobs.empty(); });
}

bool QvCryptoWorker::Busy() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_jobs.empty();
}

void QvCryptoWorker::Loop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_cv.wait(lock, [this] { return !m_jobs.empty() || m_quit; });
    if (m_jobs.empty()) return;  // quit with nothing left
    // The job stays at the front (counted as pending) while it runs.
    std::function<void()>& job = m_jobs.front();
    lock.unlock();
    job();
    lock.lock();
    m_jobs.pop_front();
    m_doneCv.notify_all();
  }
}

}  // namespace QvPipeLib

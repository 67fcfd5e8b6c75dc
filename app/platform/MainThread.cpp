// Main-thread hops through the application object's event queue.
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <mutex>
#include <thread>

namespace quova::MainThread {

bool isCurrent() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

namespace {
// Qt guards its event list with a lock of its own that ThreadSanitizer cannot see; every post of ours
// also passes this mutex, so that posts from two threads are ordered for it as they are for Qt, and the
// main thread passes it again before it touches the posted work, so that the work's making (and all the
// poster did before) is ordered before its run.
// Recursive: a call Qt cannot queue is destroyed inside the post that holds the edge.
std::recursive_mutex& postEdge() {
  static std::recursive_mutex edge;
  return edge;
}
}  // namespace

namespace {
// The posted work: it passes the edge before it runs, and before it is destroyed unrun (a call the
// queue drops as the application goes), so that what it holds is ordered after its making either way.
struct Hop {
  std::function<void()> work;
  explicit Hop(std::function<void()> w) : work(std::move(w)) {}
  Hop(const Hop&) = default;
  Hop(Hop&& other) noexcept : work(std::move(other.work)) { other.work = nullptr; }
  Hop& operator=(const Hop&) = delete;
  Hop& operator=(Hop&&) = delete;
  ~Hop() {
    if (!work) return;
    { std::lock_guard edge(postEdge()); }
    work = nullptr;
  }
  void operator()() const {
    { std::lock_guard edge(postEdge()); }
    work();
  }
};
}  // namespace

void post(std::function<void()> work) {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  Hop hop(std::move(work));
  std::lock_guard lock(postEdge());
  QMetaObject::invokeMethod(app, std::move(hop), Qt::QueuedConnection);
}

void runAndWait(const std::function<void()>& work) {
  if (isCurrent()) {
    work();
    return;
  }
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  // Qt hands the call over and back under its own lock, which ThreadSanitizer does not see: the edge
  // orders what the caller did before the call, and what the call did before the caller goes on.
  { std::lock_guard edge(postEdge()); }
  QMetaObject::invokeMethod(
      app,
      [&work]() {
        { std::lock_guard edge(postEdge()); }
        work();
        { std::lock_guard edge(postEdge()); }
      },
      Qt::BlockingQueuedConnection);
  { std::lock_guard edge(postEdge()); }
}

void runPostedWorkWhile(const std::function<bool()>& waiting) {
  while (waiting()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace quova::MainThread

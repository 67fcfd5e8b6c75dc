// Main-thread hops through the application object's event queue.
#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace quova::MainThread {

bool isCurrent() {
  auto* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

void post(std::function<void()> work) {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void runAndWait(const std::function<void()>& work) {
  if (isCurrent()) {
    work();
    return;
  }
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return;
  QMetaObject::invokeMethod(app, [&work]() { work(); }, Qt::BlockingQueuedConnection);
}

}  // namespace quova::MainThread

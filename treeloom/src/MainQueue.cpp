// The main queue: the application's poster when one is installed, else a serial thread of our own.
#include "treeloom/MainQueue.h"

#include <mutex>

#include "SerialWorker.h"

namespace Treeloom {
namespace {
std::mutex g_m;
MainQueuePoster& Poster() {
  static MainQueuePoster poster;
  return poster;
}
SerialWorker& OwnMainQueue() {
  static SerialWorker* worker = new SerialWorker;
  return *worker;
}
}  // namespace

void SetMainQueuePoster(MainQueuePoster poster) {
  std::lock_guard<std::mutex> lock(g_m);
  Poster() = std::move(poster);
}

void PostToMainQueue(std::function<void()> job) {
  MainQueuePoster poster;
  {
    std::lock_guard<std::mutex> lock(g_m);
    poster = Poster();
  }
  if (poster) {
    poster(std::move(job));
  } else {
    OwnMainQueue().Post(std::move(job));
  }
}

}  // namespace Treeloom

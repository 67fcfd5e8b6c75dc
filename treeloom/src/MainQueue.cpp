// The main queue: the application's poster when one is installed, else a serial thread of our own.
#include "treeloom/MainQueue.h"

#include <mutex>

#include "SerialWorker.h"

namespace Treeloom {
namespace {
// Never destroyed: answers may still be posted while the process ends.
std::mutex& PosterMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
MainQueuePoster& Poster() {
  static MainQueuePoster* poster = new MainQueuePoster;
  return *poster;
}
SerialWorker& OwnMainQueue() {
  static SerialWorker* worker = new SerialWorker;
  return *worker;
}
}  // namespace

void SetMainQueuePoster(MainQueuePoster poster) {
  std::lock_guard<std::mutex> lock(PosterMutex());
  Poster() = std::move(poster);
}

void PostToMainQueue(std::function<void()> job) {
  MainQueuePoster poster;
  {
    std::lock_guard<std::mutex> lock(PosterMutex());
    poster = Poster();
  }
  if (poster) {
    poster(std::move(job));
  } else {
    OwnMainQueue().Post(std::move(job));
  }
}

}  // namespace Treeloom

// The replacement is kept behind a mutex: documents are made on the main thread, tests set it there too.
#include "documents/EngineSeam.h"

#include <mutex>

#include "qvengine/QvArchiveFactory.h"

namespace quova {

namespace {
std::mutex& seamMutex() {
  static std::mutex m;
  return m;
}
EngineSeam::Make& makeHook() {
  static EngineSeam::Make hook;
  return hook;
}
EngineSeam::Detect& detectHook() {
  static EngineSeam::Detect hook;
  return hook;
}
}  // namespace

std::unique_ptr<QvArchive> EngineSeam::archiveWithName(const std::optional<std::string>& name,
                                                       const std::optional<std::string>& type) {
  Make make;
  {
    std::lock_guard lock(seamMutex());
    make = makeHook();
  }
  return make ? make(name, type) : QvArchiveFactory::archiveWithName(name, type);
}

std::optional<std::string> EngineSeam::detectArchiveTypeAtPath(const std::string& path) {
  Detect detect;
  {
    std::lock_guard lock(seamMutex());
    detect = detectHook();
  }
  return detect ? detect(path) : QvArchiveFactory::detectArchiveTypeAtPath(path);
}

void EngineSeam::set(Make make, Detect detect) {
  std::lock_guard lock(seamMutex());
  makeHook() = std::move(make);
  detectHook() = std::move(detect);
}

}  // namespace quova

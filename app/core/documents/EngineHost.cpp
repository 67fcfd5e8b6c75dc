// The replacement is kept behind a mutex: documents are made on the main thread, tests set it there too.
#include "core/documents/EngineHost.h"

#include <mutex>

#include "qvengine/QvArchiveFactory.h"

namespace quova {

namespace {
// Sends the making of archive objects and the detection of their type to a replacement if one is
// set, else to QvArchiveFactory. Both calls copy their hook under the shared mutex and run the
// copy unlocked, so a hook may itself call set. A call already under way keeps its old hook.
std::mutex& seamMutex() {
  static std::mutex m;
  return m;
}
EngineHost::Make& makeHook() {
  static EngineHost::Make hook;
  return hook;
}
EngineHost::Detect& detectHook() {
  static EngineHost::Detect hook;
  return hook;
}
}  // namespace

std::unique_ptr<QvArchive> EngineHost::archiveWithName(const std::optional<std::string>& name,
                                                       const std::optional<std::string>& type) {
  Make make;
  {
    std::lock_guard lock(seamMutex());
    make = makeHook();
  }
  return make ? make(name, type) : QvArchiveFactory::archiveWithName(name, type);
}

std::optional<std::string> EngineHost::detectArchiveTypeAtPath(const std::string& path) {
  Detect detect;
  {
    std::lock_guard lock(seamMutex());
    detect = detectHook();
  }
  return detect ? detect(path) : QvArchiveFactory::detectArchiveTypeAtPath(path);
}

void EngineHost::set(Make make, Detect detect) {
  std::lock_guard lock(seamMutex());
  makeHook() = std::move(make);
  // Omitting detect clears an earlier detection hook as well.
  detectHook() = std::move(detect);
}

}  // namespace quova

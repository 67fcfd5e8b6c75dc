// One set of hooks for the process, written at start-up and read on the main thread.
#include "documents/QXZipArchiveHooks.h"

#include <utility>

namespace quova {

namespace {
QXZipArchiveHooks& storage() {
  static QXZipArchiveHooks hooks;
  return hooks;
}
}  // namespace

const QXZipArchiveHooks& QXZipArchiveHooks::shared() { return storage(); }

void QXZipArchiveHooks::setShared(QXZipArchiveHooks hooks) { storage() = std::move(hooks); }

}  // namespace quova

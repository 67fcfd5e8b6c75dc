// One process-wide set, guarded for the operations' threads.
#include "core/documents/PictureSteps.h"

#include <mutex>

namespace quova {

namespace {
std::mutex& stepsMutex() {
  static std::mutex m;
  return m;
}
PictureSteps& installed() {
  static PictureSteps steps;
  return steps;
}
}  // namespace

PictureSteps PictureSteps::current() {
  std::lock_guard lock(stepsMutex());
  return installed();
}

void PictureSteps::set(PictureSteps steps) {
  std::lock_guard lock(stepsMutex());
  installed() = std::move(steps);
}

}  // namespace quova

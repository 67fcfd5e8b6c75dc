// The shutdown steps: a list that is never destroyed, so that the exit hook and a late call from a
// static destructor find it intact; steps run outside the lock, so a step may start or end threads
// that add steps themselves.
#include "QvLib/QvShutdownSteps.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace QvLib {

namespace {

std::mutex g_lock;
std::vector<QvShutdownStep>* g_steps = nullptr;  // guarded by g_lock; never freed

void AtExit() { QvShutdownEngine(); }

}  // namespace

void QvOnEngineShutdown(QvShutdownStep step) {
  std::lock_guard l(g_lock);
  if (g_steps == nullptr) {
    g_steps = new std::vector<QvShutdownStep>;
    std::atexit(AtExit);
  }
  if (std::find(g_steps->begin(), g_steps->end(), step) == g_steps->end()) g_steps->push_back(step);
}

void QvShutdownEngine() {
  std::vector<QvShutdownStep> steps;
  {
    std::lock_guard l(g_lock);
    if (g_steps != nullptr) steps.assign(g_steps->rbegin(), g_steps->rend());
  }
  for (QvShutdownStep step : steps) step();
}

}  // namespace QvLib

// The shared schedules: the program's own until a test sets another.
#include "dff/DffSchedules.h"

namespace quova {
namespace {
DffSchedules* g_shared = nullptr;
}

DffSchedules& DffSchedules::shared() {
  static UnavailableDffSchedules program;
  return g_shared ? *g_shared : program;
}

void DffSchedules::setShared(DffSchedules* schedules) { g_shared = schedules; }

}  // namespace quova

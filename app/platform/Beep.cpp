// The count is atomic so a beep from any thread is counted, though beeps come from the main thread.
#include "platform/Beep.h"

#include <QApplication>
#include <atomic>

namespace quova::Beep {
namespace {
std::atomic<int> g_count{0};
}

void beep() {
  g_count.fetch_add(1);
  QApplication::beep();
}

int count() { return g_count.load(); }
void resetCount() { g_count.store(0); }

}  // namespace quova::Beep

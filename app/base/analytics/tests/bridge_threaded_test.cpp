// Events from many threads at once reach the library whole: each call has its own buffers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/analytics/QXTallyportHelper.h"
#include "base/analytics/tests/TallyportRecorder.h"
#include "platform/UserDefaults.h"

using namespace quova;
using qvtest::TallyportRecorder;

// Eight threads send numbered events through the one shared bridge, and the recorder's lock puts
// them into a single list. Replaying that list thread by thread shows any event that was lost,
// mixed with another or out of order.
TEST(BridgeThreads, EightThreadsOfTenThousandEventsArriveWhole) {
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  TallyportRecorder::install();
  QXTallyportHelper& bridge = QXTallyportHelper::sharedQXTallyportHelper();
  bridge.setDisableTrackEvent(false);
  ASSERT_TRUE(bridge.initialize());
  constexpr int kThreads = 8, kEvents = 10000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&bridge, t] {
      const QString name = QString("feature.thread-%1").arg(t);
      // The map sorts its keys, so "n" comes before "thread" in the text whatever the order here.
      for (int i = 0; i < kEvents; ++i) bridge.trackEvent(name, {{"thread", t}, {"n", i}});
    });
  }
  for (auto& t : threads) t.join();
  const auto events = TallyportRecorder::shared().events();
  ASSERT_EQ(events.size(), kThreads * kEvents);
  // Threads interleave freely, so the number expected next is kept for each thread: after "n=4"
  // from thread 2, next[2] is 5.
  std::vector<int> next(kThreads, 0);
  for (const auto& e : events) {
    const int t = e.name.section('-', 1).toInt();
    ASSERT_EQ(e.name, QString("feature.thread-%1").arg(t));
    // Each thread's events arrive in its order, each whole.
    ASSERT_EQ(e.data, QString("n=%1|thread=%2|").arg(next[t]).arg(t));
    ++next[t];
  }
  bridge.uninitialize();
  TallyportRecorder::remove();
  UserDefaults::setStandard(nullptr);
}

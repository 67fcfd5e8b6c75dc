// The clocks: the fake runs delayed work in due order as it advances and forgets cancelled work; the
// system clock runs delayed work on the main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTest>
#include <thread>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;
using namespace std::chrono_literals;

TEST(FakeClock, RunsDueWorkInOrderAndSkipsCancelled) {
  FakeClock c;
  const QDateTime start = c.now();
  QStringList ran;
  c.performAfter(300ms, [&] { ran << "c"; });
  const auto b = c.performAfter(200ms, [&] { ran << "b"; });
  c.performAfter(100ms, [&] {
    ran << "a@" + QString::number(start.msecsTo(c.now()));
    c.performAfter(50ms, [&] { ran << "a2"; });  // scheduled from work, due inside the same advance
  });
  c.cancel(b);
  c.advance(160ms);
  EXPECT_EQ(ran, (QStringList{"a@100", "a2"}));
  c.advance(1s);
  EXPECT_EQ(ran, (QStringList{"a@100", "a2", "c"}));
  EXPECT_EQ(start.msecsTo(c.now()), 1160);
  EXPECT_EQ(c.pendingCount(), 0u);
}

TEST(SystemClock, RunsDelayedWorkOnTheMainThreadAndCancels) {
  SystemClock c;
  bool onMain = false, ran = false, cancelledRan = false;
  std::thread([&] {
    c.performAfter(20ms, [&] { ran = true; onMain = MainThread::isCurrent(); });
    const auto id = c.performAfter(30ms, [&] { cancelledRan = true; });
    c.cancel(id);
  }).join();
  // The timers are made when the main thread takes the posts; the cancelled one would have been due
  // 10 ms after the other.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 10000));
  QTest::qWait(50);
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(cancelledRan);
}

TEST(MainThread, RunAndWaitRunsOnTheMainThreadAndAtOnceWhenThere) {
  int order = 0;
  MainThread::runAndWait([&] { order = 1; });
  EXPECT_EQ(order, 1);
  bool wasMain = false;
  std::thread worker([&] { MainThread::runAndWait([&] { wasMain = MainThread::isCurrent(); }); });
  QElapsedTimer t;
  t.start();
  while (!wasMain && t.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_TRUE(wasMain);
}

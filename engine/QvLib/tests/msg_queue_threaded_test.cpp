// The threaded message queue under 8 producer threads and a draining consumer: nothing is lost or
// duplicated, each producer's messages come out in the order it added them, and Size() read through the
// base class is safe while others add.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QvLib/QvMsgQueue.h"

using namespace QvLib;

TEST(QvThreadedMsgQueue, EightProducersOneConsumer) {
  constexpr int kThreads = 8, kPerThread = 2000;
  QvThreadedMsgQueue queue;
  QvMsgQueue& base = queue;
  std::atomic<int> producersLeft{kThreads};
  std::vector<int> next(kThreads, 0);
  int received = 0;
  bool ordered = true;
  std::thread consumer([&] {
    QvMsg m;
    QvErrorLevel level;
    for (;;) {
      bool got = queue.GetFromQueue(m, level);
      if (!got) {
        if (producersLeft.load() == 0 && base.Size() == 0) break;
        std::this_thread::yield();
        continue;
      }
      int producer = m.id / kPerThread, seq = m.id % kPerThread;
      if (seq != next[size_t(producer)]) ordered = false;
      next[size_t(producer)] = seq + 1;
      if (level != (seq % 2 ? kQvLevelWarning : kQvLevelNone)) ordered = false;
      ++received;
    }
  });
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        int id = t * kPerThread + i;
        if (i % 2)
          queue.AddToQueue(QvMsg(id, kLibraryArchive, L"text"), kQvLevelWarning);
        else
          queue.AddArcMessage(id, i, static_cast<const wchar_t*>(nullptr));
        (void)base.Size();
      }
      producersLeft.fetch_sub(1);
    });
  for (auto& p : producers) p.join();
  consumer.join();
  EXPECT_EQ(received, kThreads * kPerThread);
  EXPECT_TRUE(ordered);
  EXPECT_EQ(queue.Size(), 0);
}

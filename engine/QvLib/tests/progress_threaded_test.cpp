// The threaded progress counter under 8 adding threads and a reader: no byte is lost and every
// percentage read on the way lies between 0 and 100.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QvLib/QvProgress.h"

using namespace QvLib;

TEST(QvThreadedProgress, EightWritersAndAReaderKeepTheCountExact) {
  constexpr long long kPerThread = 200000;
  QvThreadedProgress progress(8 * kPerThread);
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done.load()) {
      int pct = progress.GetPercentComplete();
      if (pct < 0 || pct > 100) bad.fetch_add(1);
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t)
    writers.emplace_back([&] {
      for (long long i = 0; i < kPerThread / 100; ++i) {
        progress.AddToCurrentBytes(150);
        progress.AddToCurrentBytes(-50);  // a node takes back part of what it added
      }
    });
  for (auto& w : writers) w.join();
  done = true;
  reader.join();
  EXPECT_EQ(progress.GetCurrentBytes(), 8 * kPerThread);
  EXPECT_EQ(progress.GetPercentComplete(), 100);
  EXPECT_EQ(bad.load(), 0);
}

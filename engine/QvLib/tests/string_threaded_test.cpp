// Strings copied, assigned, edited and destroyed on 8 threads at once while they share one block:
// the atomic counts stay exact and no thread sees another's edit.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvString.h"

using namespace QvLib;

TEST(QvString, CopiesAcrossThreadsKeepCountsExact) {
  QvString shared(L"a text long enough to live in a heap block");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        QvString copy(shared);
        QvString other = copy;
        other += L"x";
        FidString name(copy);
        name /= L"child";
        if (copy.Length() != shared.Length()) std::abort();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.Gutz().GetReferenceCount(), 1);
  EXPECT_TRUE(shared.IsValidQvString());
}

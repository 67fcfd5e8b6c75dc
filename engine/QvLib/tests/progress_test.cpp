// Progress counters: the part-size rule, the percentage, taking bytes back, saved state, and a total
// of zero parts (0, or 100 once bytes were counted: never a division by zero).
#include <gtest/gtest.h>

#include "QvLib/QvProgress.h"

using namespace QvLib;

TEST(QvProgress, PartSizeFollowsTheTotal) {
  // The part size changes so that the number of parts stays in range: 335544319 / 10240 gives
  // 32767 whole parts, but one byte more would give 32768, so the size doubles. At the small end
  // 32 gets parts of 2, while 31 drops to 1.
  struct Case {
    long long total, part;
  } cases[] = {
      {1000000, 10240},     {100, 5},         {15, 1},         {0, 1},      {31, 1}, {32, 2},
      {335544319, 10240},   {335544320, 20480}, {10000000000LL, 327680},
  };
  for (const auto& c : cases) {
    QvProgress p(c.total);
    EXPECT_EQ(p.GetPartSize(), c.part) << c.total;
    if (c.total > 0) {
      EXPECT_GE(p.GetTotalParts(), 15) << c.total;
      EXPECT_LE(p.GetTotalParts(), 32767) << c.total;
    }
  }
  QvProgress fresh;
  EXPECT_EQ(fresh.GetPartSize(), 10240);
}

TEST(QvProgress, PercentageFromWholeParts) {
  QvProgress p(1000000);
  p.AddToCurrentBytes(512000);
  EXPECT_EQ(p.GetCompletedParts(), 50);
  // 1000000 bytes make 97 whole parts, and 50 * 100 / 97 is 51 after rounding down.
  EXPECT_EQ(p.GetPercentComplete(), 51);
  p.AddToCurrentBytes(4096);
  p.AddToCurrentBytes(-4096);
  EXPECT_EQ(p.GetPercentComplete(), 51);
  p.AddToCurrentBytes(2000000);
  // 2512000 bytes are 245 parts out of 97, well above 100 percent.
  EXPECT_GT(p.GetPercentComplete(), 100);  // not clamped
  p.ResetToZero();
  EXPECT_EQ(p.GetCurrentBytes(), 0);
  EXPECT_EQ(p.GetTotalBytes(), 1000000);
  EXPECT_EQ(p.GetPartSize(), 10240);
}

TEST(QvProgress, NoPartsNeverDividesByZero) {
  QvProgress none;
  EXPECT_EQ(none.GetPercentComplete(), 0);
  // Bytes counted against a total of zero show as finished.
  none.AddToCurrentBytes(10);
  EXPECT_EQ(none.GetPercentComplete(), 100);
  QvThreadedProgress zero(0);
  EXPECT_EQ(zero.GetPercentComplete(), 0);
}

TEST(QvProgress, SaveRestoreAndQuietMode) {
  QvProgress p(100);
  p.RestoreState();
  // Nothing was saved yet, so restoring gives -1. The reset that follows is needed to count from 0
  // again.
  EXPECT_EQ(p.GetCurrentBytes(), -1);
  p.ResetToZero();
  p.AddToCurrentBytes(40);
  p.SaveState();
  p.AddToCurrentBytes(40);
  p.RestoreState();
  // The second 40 came after the save and is undone.
  EXPECT_EQ(p.GetCurrentBytes(), 40);
  p.SetQuietMode(true);
  EXPECT_TRUE(p.QuietMode());
  EXPECT_EQ(p.GetCurrentBytes(), 40);
}

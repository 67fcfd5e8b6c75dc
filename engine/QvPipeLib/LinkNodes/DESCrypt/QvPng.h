// QvPng: the process-wide lagged-Fibonacci generator of the traditional encryption headers, kept as
// the fallback when the kernel's getrandom(2) is not available.
//
// Knuth's subtractive generator (long lag 100, short lag 37, 30-bit numbers) with its original seeding
// routine; numbers are made in batches of 1009 of which the first 100 are handed out. Every public
// operation except the NoWait forms, RanArrCycle, RanArray and GetRandomSeed holds the mutex.
#pragma once

#include <mutex>

namespace QvPipeLib {

class QvPng {
 public:
  static constexpr int kKK = 100, kLL = 37, kQuality = 1009;
  static constexpr long kMM = 1L << 30;

  QvPng();
  ~QvPng();
  QvPng(const QvPng&) = delete;
  QvPng& operator=(const QvPng&) = delete;

  void RanStart(int seed);
  void RanStartNoWait(int seed);
  long RanArrNext();
  long RanArrNextNoWait();
  long RanArrCycle();
  void BurnSomeRandomNumbers();
  void RanArray(long* out, int n);  // n below 100 is taken as 100
  long GetRandomSeed() const;

 private:
  long m_state[kKK];
  long m_batch[kQuality];
  long m_sentinel = -1;
  long* m_next;
  std::mutex m_mutex;
};

}  // namespace QvPipeLib

// Knuth's subtractive random numbers (see QvPng.h). The batch routine computes
// a[j] = a[j-100] - a[j-37] mod 2^30 and leaves the last 100 values as the next state; the seeding
// routine squares and multiplies a polynomial over the seed's bits so that every seed gives a
// different, well-mixed state.
#include "QvPipeLib/LinkNodes/DESCrypt/QvPng.h"

#include <time.h>
#include <unistd.h>

#include <cstring>

namespace QvPipeLib {
namespace {

// Produces numbers of 0 to 2^30 - 1 from a state of 100 values. Seed fills the state, Batch turns
// it into a block of numbers and the next state, and RanArrCycle calls Batch when the 100 numbers
// on offer are used up. m_next walks through these and meets a negative value at their end. The
// locking methods call the NoWait forms inside, as a std::mutex must not be locked twice by one
// thread.
constexpr long kMM = QvPng::kMM;
constexpr int kKK = QvPng::kKK, kLL = QvPng::kLL, kTT = 70;

// The mask brings a negative difference back into range: 3 - 5 gives 2^30 - 2.
inline long ModDiff(long x, long y) { return (x - y) & (kMM - 1); }
inline long Evenize(long x) { return x & (kMM - 2); }
inline bool IsOdd(long x) { return (x & 1) != 0; }

void Batch(long* state, long* aa, int n) {
  int i, j;
  for (j = 0; j < kKK; ++j) aa[j] = state[j];
  for (; j < n; ++j) aa[j] = ModDiff(aa[j - kKK], aa[j - kLL]);
  // j runs on past n, so these are the 100 terms that would follow the block. From i = 37 on, the
  // term 37 back is itself one of them and is read from state, not aa.
  for (i = 0; i < kLL; ++i, ++j) state[i] = ModDiff(aa[j - kKK], aa[j - kLL]);
  for (; i < kKK; ++i, ++j) state[i] = ModDiff(aa[j - kKK], state[i - kLL]);
}

void Seed(long* state, long seed) {
  long x[kKK + kKK - 1];
  long ss = Evenize(seed + 2);
  int j;
  for (j = 0; j < kKK; ++j) {
    x[j] = ss;
    ss <<= 1;
    // Moves the bit shifted out at the top back to bit 1, so ss stays even and below 2^30.
    if (ss >= kMM) ss -= kMM - 2;
  }
  for (; j < kKK + kKK - 1; ++j) x[j] = 0;
  // Makes x[1] the only odd value.
  x[1]++;
  ss = seed & (kMM - 1);
  int t = kTT - 1;
  while (t) {
    for (j = kKK - 1; j > 0; --j) x[j + j] = x[j];  // square
    for (j = kKK + kKK - 2; j > kKK - kLL; j -= 2) x[kKK + kKK - 1 - j] = Evenize(x[j]);
    for (j = kKK + kKK - 2; j >= kKK; --j)
      if (IsOdd(x[j])) {
        x[j - (kKK - kLL)] = ModDiff(x[j - (kKK - kLL)], x[j]);
        x[j - kKK] = ModDiff(x[j - kKK], x[j]);
      }
    if (IsOdd(ss)) {  // multiply by z
      for (j = kKK; j > 0; --j) x[j] = x[j - 1];
      x[0] = x[kKK];
      if (IsOdd(x[kKK])) x[kLL] = ModDiff(x[kLL], x[kKK]);
    }
    // One pass runs for each significant bit of the seed, then 69 more once ss is 0.
    if (ss)
      ss >>= 1;
    else
      --t;
  }
  // x[0..36] go to state[63..99] and x[37..99] to state[0..62].
  for (j = 0; j < kLL; ++j) state[j + kKK - kLL] = x[j];
  for (; j < kKK; ++j) state[j - kLL] = x[j];
}

long Seconds() { return static_cast<long>(time(nullptr)); }

long TickMilliseconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

}  // namespace

QvPng::QvPng() : m_next(&m_sentinel) {
  std::memset(m_state, 0, sizeof m_state);
  std::memset(m_batch, 0, sizeof m_batch);
  std::lock_guard<std::mutex> lock(m_mutex);
  long seed = (static_cast<long>(getpid()) ^ (Seconds() + TickMilliseconds())) & 0xFFFFFFF;
  Seed(m_state, seed);
}

QvPng::~QvPng() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_next = nullptr;
}

void QvPng::RanStart(int seed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  RanStartNoWait(seed);
}

void QvPng::RanStartNoWait(int seed) { Seed(m_state, seed); }

long QvPng::RanArrNext() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return RanArrNextNoWait();
}

long QvPng::RanArrNextNoWait() { return *m_next >= 0 ? *m_next++ : RanArrCycle(); }

long QvPng::RanArrCycle() {
  Batch(m_state, m_batch, kQuality);
  // Numbers are never negative, so -1 marks the end after m_batch[99]; the next draw then makes a
  // new batch.
  m_batch[kKK] = -1;
  m_next = m_batch + 1;
  return m_batch[0];
}

void QvPng::BurnSomeRandomNumbers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  long n = (TickMilliseconds() + Seconds()) & 0x3FFF;
  while (n-- > 0) RanArrNextNoWait();
}

// out needs room for 100 values even when n is smaller.
void QvPng::RanArray(long* out, int n) { Batch(m_state, out, n < kKK ? kKK : n); }

long QvPng::GetRandomSeed() const { return Seconds() + TickMilliseconds(); }

}  // namespace QvPipeLib

// The tables of the log arithmetic coder: the 49 probability states, the anti-log table that turns a
// log position into an interval width, and the two tables the decoder derives from it to turn a code
// offset back into a log position.
//
// alogtbl is data, not computed: every stored stream depends on its exact entries. It stays close to
// 8192 * 2^(-i/1024), is strictly decreasing, and was chosen so that for every state the MPS and LPS
// widths never add up to more than the width they split (no overlap at any position).
#pragma once

#include <array>
#include <cstdint>

namespace QvPipeLib {

struct QvLogState {
  uint16_t a;  // MPS cost, in 1/1024 bit
  uint16_t b;  // extra cost of an LPS
  uint16_t c;  // length of an MPS run before the state moves up
  uint8_t d;   // jump after a run completed with few LPS
  uint8_t e;   // drop after many LPS
};

constexpr int kLogStates = 49;
constexpr int kLogEqualState = 48;  // fixed state: bits at equal probability

extern const QvLogState kLogStateTable[kLogStates];
extern const uint16_t kAlogTable[1024];

// kLogTable[i] = 1024 - (smallest j with kAlogTable[j] <= 4096 + i), 0 when there is none;
// kCharTable[x] = 9 - (bit length of x).
// Arrays rather than pointers, so that a lookup is one load from a fixed address.
extern const std::array<uint16_t, 4096> kLogTable;
extern const std::array<uint8_t, 512> kCharTable;

}  // namespace QvPipeLib

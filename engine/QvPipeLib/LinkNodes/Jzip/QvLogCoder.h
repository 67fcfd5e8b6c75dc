// An adaptive binary arithmetic coder that works in the log domain.
//
// The width of the coding interval is kept as a log position A in 1/1024 bit (one output byte is 8192),
// each context's probability is one of 49 states, and an MPS costs only an addition to A. An LPS adds
// the MPS width (from the anti-log table) to the code register C. A context adapts in runs: after a run
// of pr[s].c log units of MPS it moves up; after 11 LPS in one run it moves down, flipping its MPS at the
// bottom. The encoder writes bytes lazily (before an LPS addition, when a threshold would pass 32768, and
// at a flush) and breaks every run of two 0xFF with a 0x00 that can take a carry. A segment (init ..
// flush) drops its first two bytes, which are always zero; the decoder's flush stands exactly after the
// last byte of the segment, so segments follow one another without lengths.
#pragma once

#include <cstdint>
#include <vector>

namespace QvPipeLib {

using QvLogPutByte = void (*)(void*, int);
using QvLogGetByte = int (*)(void*);

// Input bytes a decoder may take without a call: the byte source can point it at the bytes it holds
// (each call to the source refills it and answers the first byte). Decoders that read one input in turn
// share one window.
struct QvLogByteWindow {
  const uint8_t* pos = nullptr;
  const uint8_t* end = nullptr;
};

struct _acContext {
  uint8_t s = 0;       // state
  uint8_t k = 0;       // LPS in the current run
  uint8_t m = 0;       // MPS
  uint16_t v = 16384;  // distance to the end of the MPS run, saved when the coder leaves the context
  uint16_t a = 0;      // the state's MPS cost (kLogStateTable[s].a), kept beside it
};

struct _acState {
  QvLogPutByte put = nullptr;
  QvLogGetByte get = nullptr;
  void* user = nullptr;
  int n = 0;

  int cur = -1;  // current context, -1 for none
  int A = 0;
  int T = 0;

  // Encoder: the code register and the bytes still held back (a carry may change the last two).
  uint32_t C = 0;
  uint8_t out[512];
  int held = 0;
  int skip = 0;  // leading bytes of the segment still to drop

  // Decoder: the code offset, its log position, the last two bytes taken and the input window.
  QvLogByteWindow* window = nullptr;
  uint32_t D = 0;
  int L = 0;
  int last1 = 0, last2 = 0;

  std::vector<_acContext> ctx;
};

// A new encoder or decoder with n contexts (state 0, MPS 0); null when memory is exhausted. A decoder
// takes its bytes from window while it holds any, else from get.
_acState* createnc(QvLogPutByte put, void* user, int n);
_acState* creatdec(QvLogGetByte get, void* user, int n, QvLogByteWindow* window = nullptr);
void delenc(_acState* st);
void deldec(_acState* st);
void setstate(_acState* st, int context, int state, int mps);

void initenc(_acState* st);
void encode(_acState* st, int context, int bit);
void flushenc(_acState* st);

void initdec(_acState* st);
int decode(_acState* st, int context);
void flushdec(_acState* st);

}  // namespace QvPipeLib

// The log arithmetic coder: both directions take the same steps for each decision, the decoder
// reading a code offset D where the encoder adds to C (see QvLogCoder.h).
#include "QvPipeLib/LinkNodes/Jzip/QvLogCoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "QvPipeLib/LinkNodes/Jzip/QvLogCoderSteps.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogTables.h"

namespace QvPipeLib {

namespace {

using namespace logsteps;

// Gives the steps of LogSteps a plain function interface. Each call that codes builds an object
// that copies the registers out of the coder state and stores them back when it goes. Contexts
// outlive a segment, as neither init function touches them, so both sides must code the same
// segments in the same order.
_acState* Create(int n, QvLogPutByte put, QvLogGetByte get, void* user) {
  auto* st = new (std::nothrow) _acState;
  if (st == nullptr) return nullptr;
  try {
    st->ctx.resize(static_cast<size_t>(n));
    for (_acContext& c : st->ctx) c.a = kLogStateTable[0].a;
  } catch (const std::bad_alloc&) {
    delete st;
    return nullptr;
  }
  st->n = n;
  st->put = put;
  st->get = get;
  st->user = user;
  return st;
}

}  // namespace

_acState* createnc(QvLogPutByte put, void* user, int n) { return Create(n, put, nullptr, user); }
_acState* creatdec(QvLogGetByte get, void* user, int n, QvLogByteWindow* window) {
  _acState* st = Create(n, nullptr, get, user);
  if (st != nullptr) st->window = window;
  return st;
}

void delenc(_acState* st) { delete st; }
void deldec(_acState* st) { delete st; }

void setstate(_acState* st, int context, int state, int mps) {
  st->ctx[context].s = static_cast<uint8_t>(state);
  st->ctx[context].m = static_cast<uint8_t>(mps);
  // The steps add this cached cost without consulting the table, so it must change together with
  // s.
  st->ctx[context].a = kLogStateTable[state].a;
}

void initenc(_acState* st) {
  st->A = 4097;
  st->T = 4097;
  st->C = 0;
  // With no current context, the first decision loads T from its own context's saved distance.
  st->cur = -1;
  st->held = 0;
  st->skip = 2;
}

void encode(_acState* st, int context, int bit) { LogSteps<true>(st).Encode(context, bit); }

void flushenc(_acState* st) {
  LogSteps<true> c(st);
  // Must come first: it saves T - A, and emitting bytes lowers A but not T.
  c.Leave();
  c.EmitUntilBelowByte();
  // Pushes out all four bytes of C: an A of 5000 becomes 37768 and is back at 5000 after four
  // bytes.
  c.A() += 4 * kByte;
  c.EmitUntilBelowByte();
  c.PassOn(st->held);
}

void initdec(_acState* st) {
  st->last1 = st->last2 = 0;
  st->cur = -1;
  st->A = 4097;
  st->T = 4097;
  LogSteps<false> c(st);
  int b0 = c.TakeRaw();
  int b1 = c.TakeRaw();
  c.D() = static_cast<uint32_t>(b0 * 256 + b1);
  c.ComputeL();
  if (c.D() == 0xFFFF) c.TakeRaw();
}

int decode(_acState* st, int context) { return LogSteps<false>(st).Decode(context); }

void flushdec(_acState* st) {
  LogSteps<false> c(st);
  c.Leave();
  c.TakeUntilBelowByte();
  // The byte stuffed after two 0xFF still belongs to this segment; left unread, it would start the
  // next one.
  if (st->last1 == 0xFF && st->last2 == 0xFF) c.TakeRaw();
}

}  // namespace QvPipeLib

// The PPMd variant I (revision 1) model: statistics, model update, restoration and the range coder.
//
// Coding one symbol: in a one-symbol (binary) context the coder splits its range by an adaptive
// estimate; otherwise the symbol's frequency interval within the context's total is coded. A miss
// codes an escape, masks the context's symbols and moves to the suffix, whose escape estimate comes
// from an SEE context. After each symbol the model either follows the found state's successor (when it
// is a real context at full order) or runs UpdateModel, which adds the symbol to every context between
// the maximal context and the one that coded it and creates the successor contexts. The end of the data
// is an escape out of every context, the root included.
//
// The decoder cannot trust its input: a count outside the coded total, or a total the range cannot
// divide, is rejected as bad data; every other symbol sequence is one the encoder could have produced,
// so the model's own invariants keep it inside its heap.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"

#include <cstring>

namespace QvPipeLib {

namespace {

// Rescaling starts once a frequency passes this limit. An update adds 4 and Rescale adds another 4
// before halving, so a state in an array peaks at 124 + 4 + 4 = 132 and still fits its byte.
constexpr unsigned kMaxFreq = 124;
constexpr unsigned kIntBits = 7;
constexpr unsigned kPeriodBits = 7;
constexpr unsigned kTotBits = 14;
constexpr unsigned kInterval = 1u << kIntBits;
constexpr unsigned kBinScale = 1u << (kIntBits + kPeriodBits);
constexpr uint32_t kTop = 1u << 24;
// Normalizing ends only with range_ at or above this value, so the shift by kTotBits in a binary
// context leaves at least 32768 >> 14 = 2 and neither branch gets an empty interval.
constexpr uint32_t kBot = 1u << 15;
constexpr unsigned kOrderBound = 9;  // cut-off keeps a childless one-symbol context up to this order
constexpr unsigned kMaxChain = 64;   // more than any context chain of order 16

constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// Rounded 1/128 of a binary estimate. From 8192 the mean is 64, so a hit moves the estimate to
// 8192 + 128 - 64 = 8256 and a miss to 8128. The rounding also stops it at 95 and 16352, so it
// never reaches 0 or kBinScale and both outcomes stay codable.
inline unsigned GetMean(unsigned summ) { return (summ + (1u << (kPeriodBits - 2))) >> kPeriodBits; }

// The reference is split into two halves so that a state stays 6 bytes and two fit in one unit. A
// value of 0 means no successor, one below UnitsStart is a position in the text area, and one at
// or above it is a context.
inline uint32_t Successor(const QvPPMdState* s) {
  return static_cast<uint32_t>(s->SuccessorLow) | (static_cast<uint32_t>(s->SuccessorHigh) << 16);
}
inline void SetSuccessor(QvPPMdState* s, uint32_t v) {
  s->SuccessorLow = static_cast<uint16_t>(v);
  s->SuccessorHigh = static_cast<uint16_t>(v >> 16);
}
inline void SwapStates(QvPPMdState* a, QvPPMdState* b) {
  QvPPMdState t = *a;
  *a = *b;
  *b = t;
}
// Makes the average slower as evidence builds up. Shift starts at 3 with a Count of 7; when Count
// runs out, Summ doubles to keep Summ >> Shift unchanged, and the next periods are 24, 48, 96 and
// 192 hits. At Shift 7 the adaptation rate is final.
inline void SeeUpdate(QvPPMdSee* see) {
  if (see->Shift < kPeriodBits && --see->Count == 0) {
    see->Summ = static_cast<uint16_t>(see->Summ << 1);
    see->Count = static_cast<uint8_t>(3 << see->Shift++);
  }
}

static_assert(sizeof(QvPPMdState) == 6);
static_assert(sizeof(QvPPMdContext) == kPPMdUnitSize);

}  // namespace

// Attaches the decoding side only. Init builds the constant tables, while the heap and the
// statistics are not touched until DecodeFile starts the model.
QvPPMdMod::QvPPMdMod(int order, MR_METHOD method, QvPPMdDecodeIo& io, QvSubAlloc& alloc)
    : a_(alloc), base_(alloc.Ptr(0)), dec_(&io) {
  maxOrder_ = static_cast<unsigned>(order);
  restoreMethod_ = method;
  Init();
}

QvPPMdMod::QvPPMdMod(int order, MR_METHOD method, QvPPMdEncodeIo& io, QvSubAlloc& alloc)
    : a_(alloc), base_(alloc.Ptr(0)), enc_(&io) {
  maxOrder_ = static_cast<unsigned>(order);
  restoreMethod_ = method;
  Init();
}

void QvPPMdMod::Init() {
  // The values are even so that BinSumm can add prevSuccess_ in bit 0. Suffix contexts with
  // NumStats 0, 1, 2 to 10 and 11 or more give 0, 2, 4 and 6.
  ns2BSIndx_[0] = 0 << 1;
  ns2BSIndx_[1] = 1 << 1;
  std::memset(ns2BSIndx_ + 2, 2 << 1, 9);
  std::memset(ns2BSIndx_ + 11, 3 << 1, 256 - 11);
  unsigned i = 0;
  for (; i < 5; i++) ns2Indx_[i] = static_cast<uint8_t>(i);
  // Each group is one entry longer than the last: 5 maps to 5, 6-7 to 6, 8-10 to 7, and so on. The
  // row counts of the estimate tables follow from this: 195, the largest Freq - 1 of a one-symbol
  // context, maps to 24, and 256 maps to 26.
  for (unsigned m = i, k = 1; i < 260; i++) {
    ns2Indx_[i] = static_cast<uint8_t>(m);
    if (--k == 0) k = (++m) - 4;
  }
  std::memset(&dummySee_, 0, sizeof(dummySee_));
  uint32_t signature = 0x84ACAF8Fu;
  std::memcpy(&dummySee_, &signature, sizeof(signature));
}

// ---- helpers ----

QvPPMdState* QvPPMdMod::Stats(const Context* c) const { return reinterpret_cast<State*>(base_ + c->Stats); }
QvPPMdContext* QvPPMdMod::Ctx(uint32_t ref) const { return reinterpret_cast<Context*>(Ptr(ref)); }
// A one-symbol context keeps its only state inline, over the bytes that hold the totals and the
// array reference of a larger one. NumStats must be tested before either view is used, and a
// conversion must copy the state before it writes the other view.
QvPPMdState* QvPPMdMod::OneState(Context* c) { return reinterpret_cast<State*>(&c->SummFreq); }
QvPPMdContext* QvPPMdMod::Suffix(const Context* c) const { return Ctx(c->Suffix); }

// ---- model start and restoration ----

void QvPPMdMod::StartModelRare() {
  a_.Init();
  orderFall_ = maxOrder_;
  // The run length starts negative and counts up with well-predicted symbols, so its sign tells
  // whether a long run is under way. Order 4 starts at -5, and every order from 12 up starts at
  // -13.
  runLength_ = initRL_ = -static_cast<int32_t>(maxOrder_ < 12 ? maxOrder_ : 12) - 1;
  prevSuccess_ = 0;

  // The root context is carved from the top of the free units and its state array from the bottom.
  // This relies on the allocator having just been reset.
  a_.HiUnit -= kPPMdUnitSize;
  minContext_ = maxContext_ = reinterpret_cast<Context*>(a_.HiUnit);
  minContext_->Suffix = 0;
  // NumStats is the number of symbols less one, here and in every context, so 256 symbols fit a
  // byte and 0 marks the one-symbol form.
  minContext_->NumStats = 255;
  minContext_->Flags = 0;
  // 256 symbols of frequency 1, plus 1 for the escape that only the end of the data uses here.
  minContext_->SummFreq = 256 + 1;
  foundState_ = reinterpret_cast<State*>(a_.LoUnit);
  a_.LoUnit += QvSubAlloc::U2B(256 / 2);
  minContext_->Stats = Ref(foundState_);
  for (unsigned i = 0; i < 256; i++) {
    State* s = &foundState_[i];
    s->Symbol = static_cast<uint8_t>(i);
    s->Freq = 1;
    SetSuccessor(s, 0);
  }

  // i ends one past the frequencies that share row m, so rows for higher frequencies start with a
  // smaller escape share. Row 0 divides by 2 and row 5 by 7. The inner loop repeats the eight
  // starting values for each combination of the flag and run-length bits.
  for (unsigned i = 0, m = 0; m < 25; m++) {
    while (ns2Indx_[i] == m) i++;
    for (unsigned k = 0; k < 8; k++) {
      uint16_t val = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 1));
      for (unsigned r = 0; r < 64; r += 8) binSumm_[m][k + r] = val;
    }
  }
  for (unsigned i = 0, m = 0; m < 24; m++) {
    while (ns2Indx_[i + 3] == m + 3) i++;
    for (unsigned k = 0; k < 32; k++) {
      SeeData* s = &see_[m][k];
      s->Shift = kPeriodBits - 4;
      // Summ holds the escape estimate scaled by Shift. In row 0, i is 1, so Summ is 7 << 3 = 56
      // and the first estimate read back is 7.
      s->Summ = static_cast<uint16_t>((2 * i + 5) << s->Shift);
      s->Count = 7;
    }
  }
}

// Shrinks the state array from oldNU units to what NumStats needs and rebuilds the total from the
// states. With scale 1 it also halves the frequencies, rounding up so that none becomes 0; with
// scale 0 they stay as they are. NumStats must be at least 1 and already hold its new value.
void QvPPMdMod::Refresh(Context* c, unsigned oldNU, unsigned scale) {
  unsigned i = c->NumStats;
  State* s = static_cast<State*>(a_.ShrinkUnits(Stats(c), oldNU, (i + 2) >> 1));
  c->Stats = Ref(s);
  unsigned flags = (c->Flags & (0x10 + 0x04 * scale)) + 0x08 * (s->Symbol >= 0x40);
  // The escape share is stored nowhere by itself. It is what remains of the old total once every
  // old frequency is taken off, so each one is subtracted before it is scaled.
  unsigned escFreq = c->SummFreq - s->Freq;
  unsigned sumFreq = (s->Freq = static_cast<uint8_t>((s->Freq + scale) >> scale));
  do {
    escFreq -= (++s)->Freq;
    sumFreq += (s->Freq = static_cast<uint8_t>((s->Freq + scale) >> scale));
    flags |= 0x08 * (s->Symbol >= 0x40);
  } while (--i);
  c->SummFreq = static_cast<uint16_t>(sumFreq + ((escFreq + scale) >> scale));
  c->Flags = static_cast<uint8_t>(flags);
}

// Prunes the tree below c depth first and returns the reference the parent must store, or 0 if c
// was freed. Recursion stops at maxOrder_, which bounds its depth. States that led only into the
// text area are dropped, because that text is about to be discarded.
uint32_t QvPPMdMod::CutOff(Context* c, unsigned order) {
  if (c->NumStats == 0) {
    State* s = OneState(c);
    if (Ptr(Successor(s)) >= a_.UnitsStart) {
      if (order < maxOrder_)
        SetSuccessor(s, CutOff(Ctx(Successor(s)), order + 1));
      else
        SetSuccessor(s, 0);
      if (Successor(s) != 0 || order <= kOrderBound) return Ref(c);
    }
    a_.SpecialFreeUnit(c);
    return 0;
  }
  unsigned tmp = (c->NumStats + 2) >> 1;
  c->Stats = Ref(a_.MoveUnitsUp(Stats(c), tmp));
  int i = c->NumStats;
  // Walks from the last state down and swaps each dropped one to the end, so the survivors stay
  // packed in 0 to i. The state swapped in has already been visited. With nothing left, i is -1.
  for (State* s = Stats(c) + i; s >= Stats(c); s--) {
    if (Ptr(Successor(s)) < a_.UnitsStart) {
      State* s2 = Stats(c) + (i--);
      SetSuccessor(s, 0);
      SwapStates(s, s2);
    } else if (order < maxOrder_) {
      SetSuccessor(s, CutOff(Ctx(Successor(s)), order + 1));
    } else {
      SetSuccessor(s, 0);
    }
  }
  // The root, at order 0, keeps all its symbols even when they have no successor, so every byte
  // remains codable.
  if (i != c->NumStats && order != 0) {
    c->NumStats = static_cast<uint8_t>(i);
    State* s = Stats(c);
    if (i < 0) {
      a_.FreeUnits(s, tmp);
      a_.SpecialFreeUnit(c);
      return 0;
    }
    // One survivor turns the context back into the inline form. Its frequency is cut to the
    // smaller scale used there: 124 becomes (124 + 11) >> 3 = 16.
    if (i == 0) {
      c->Flags = static_cast<uint8_t>((c->Flags & 0x10) + 0x08 * (s->Symbol >= 0x40));
      *OneState(c) = *s;
      a_.FreeUnits(s, tmp);
      OneState(c)->Freq = static_cast<uint8_t>((static_cast<unsigned>(OneState(c)->Freq) + 11) >> 3);
    } else {
      Refresh(c, tmp, c->SummFreq > 16 * static_cast<unsigned>(i));
    }
  }
  return Ref(c);
}

// Prepares the tree for freezing. Successors into the text area are cleared, and one-symbol
// contexts without a successor are freed when their suffix is also a one-symbol context or already
// freed. As in CutOff, the caller stores the returned reference.
uint32_t QvPPMdMod::RemoveBinConts(Context* c, unsigned order) {
  if (c->NumStats == 0) {
    State* s = OneState(c);
    if (Ptr(Successor(s)) >= a_.UnitsStart && order < maxOrder_)
      SetSuccessor(s, RemoveBinConts(Ctx(Successor(s)), order + 1));
    else
      SetSuccessor(s, 0);
    // The suffix may already be freed (several successors can share it): its flags then read 0xFF.
    if (Successor(s) == 0 && (Suffix(c)->NumStats == 0 || Suffix(c)->Flags == 0xFF)) {
      a_.FreeUnits(c, 1);
      return 0;
    }
    return Ref(c);
  }
  for (State* s = Stats(c) + c->NumStats; s >= Stats(c); s--) {
    if (Ptr(Successor(s)) >= a_.UnitsStart && order < maxOrder_)
      SetSuccessor(s, RemoveBinConts(Ctx(Successor(s)), order + 1));
    else
      SetSuccessor(s, 0);
  }
  return Ref(c);
}

// Called when the heap is exhausted in the middle of an update. Contexts from maxContext_ up to,
// but not including, c1 have already received the new symbol, which is still their last state, so
// lowering NumStats takes it back. Those from c1 to minContext_ did not receive it and only have
// their statistics aged.
void QvPPMdMod::RestoreModelRare(Context* c1, Context* fSuccessor) {
  a_.Text = a_.HeapStart();
  Context* c = maxContext_;
  for (; c != c1; c = Suffix(c)) {
    if (--(c->NumStats) == 0) {
      State* s = Stats(c);
      c->Flags = static_cast<uint8_t>((c->Flags & 0x10) + 0x08 * (s->Symbol >= 0x40));
      *OneState(c) = *s;
      a_.SpecialFreeUnit(s);
      OneState(c)->Freq = static_cast<uint8_t>((static_cast<unsigned>(OneState(c)->Freq) + 11) >> 3);
    } else {
      // NumStats has just been lowered, so the old block size is (NumStats + 3) >> 1 rather than
      // the usual (NumStats + 2) >> 1.
      Refresh(c, (c->NumStats + 3) >> 1, 0);
    }
  }
  for (; c != minContext_; c = Suffix(c)) {
    if (c->NumStats == 0) {
      OneState(c)->Freq = static_cast<uint8_t>(OneState(c)->Freq - (OneState(c)->Freq >> 1));
    } else if ((c->SummFreq = static_cast<uint16_t>(c->SummFreq + 4)) > 128 + 4 * c->NumStats) {
      Refresh(c, (c->NumStats + 2) >> 1, 1);
    }
  }

  if (restoreMethod_ > MRM_FREEZE) {
    // Frozen: stop the update here. Without a successor context carry on from the root.
    if (fSuccessor == nullptr || fSuccessor == Ctx(0)) {
      fSuccessor = minContext_;
      while (fSuccessor->Suffix != 0) fSuccessor = Suffix(fSuccessor);
    }
    maxContext_ = fSuccessor;
    a_.GlueCount += !(a_.Stamps[1] & 1);
  } else if (restoreMethod_ == MRM_FREEZE) {
    while (maxContext_->Suffix != 0) maxContext_ = Suffix(maxContext_);
    RemoveBinConts(maxContext_, 0);
    // Moves from freeze to the frozen state. From here on, the tests for a method above MRM_FREEZE
    // stop the model from relying on new text positions.
    restoreMethod_++;
    a_.GlueCount = 0;
    orderFall_ = maxOrder_;
  } else if (restoreMethod_ == MRM_RESTART || a_.GetUsedMemory() < (a_.Size() >> 1)) {
    StartModelRare();
  } else {
    while (maxContext_->Suffix != 0) maxContext_ = Suffix(maxContext_);
    do {
      CutOff(maxContext_, 0);
      a_.ExpandTextArea();
    } while (a_.GetUsedMemory() > 3 * (a_.Size() >> 2));
    a_.GlueCount = 0;
    orderFall_ = maxOrder_;
  }
}

// ---- model update ----

QvPPMdContext* QvPPMdMod::CreateSuccessors(bool skip, State* s1, Context* c) {
  uint32_t upBranch = Successor(foundState_);
  State* ps[kMaxChain];
  unsigned numPs = 0;
  if (!skip) ps[numPs++] = foundState_;

  while (c->Suffix != 0) {
    State* s;
    c = Suffix(c);
    if (s1 != nullptr) {
      s = s1;
      s1 = nullptr;
    } else if (c->NumStats != 0) {
      // The scan has no end test. It relies on a suffix context holding every symbol of the
      // contexts that extend it.
      for (s = Stats(c); s->Symbol != foundState_->Symbol; s++) {
      }
      if (s->Freq < kMaxFreq - 9) {
        s->Freq++;
        c->SummFreq++;
      }
    } else {
      s = OneState(c);
      s->Freq = static_cast<uint8_t>(s->Freq + (!Suffix(c)->NumStats & (s->Freq < 24)));
    }
    uint32_t successor = Successor(s);
    if (successor != upBranch) {
      c = Ctx(successor);
      if (numPs == 0) return c;
      break;
    }
    QvPPMdBadDataIf(numPs >= kMaxChain);
    ps[numPs++] = s;
  }
  if (numPs == 0) return c;

  State upState;
  // The text position points just past the found symbol, so the byte there is the symbol that
  // followed it last time. It becomes the only symbol of the new contexts, and its own successor
  // is the next text position.
  upState.Symbol = *Ptr(upBranch);
  SetSuccessor(&upState, upBranch + 1);
  uint8_t flags = static_cast<uint8_t>(0x10 * (foundState_->Symbol >= 0x40) + 0x08 * (upState.Symbol >= 0x40));
  if (c->NumStats == 0) {
    upState.Freq = OneState(c)->Freq;
  } else {
    State* s;
    for (s = Stats(c); s->Symbol != upState.Symbol; s++) {
    }
    // Estimates the starting frequency from the shorter context. With Freq 5, SummFreq 20 and
    // NumStats 3, cf is 4 and s0 is 13; 8 <= 13 and 20 > 13, so the result is 2. With cf 10 and s0
    // 7 the second form gives 1 + 21 / 7 = 4.
    uint32_t cf = s->Freq - 1u;
    uint32_t s0 = c->SummFreq - c->NumStats - cf;
    QvPPMdBadDataIf(s0 == 0);
    upState.Freq = static_cast<uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((cf + 2 * s0 - 3) / s0)));
  }

  // Builds from the shortest context to the longest, because each new one needs the one before it
  // as its suffix.
  do {
    Context* c1 = static_cast<Context*>(a_.AllocContext());
    if (c1 == nullptr) return nullptr;
    c1->NumStats = 0;
    c1->Flags = flags;
    *OneState(c1) = upState;
    c1->Suffix = Ref(c);
    SetSuccessor(ps[--numPs], Ref(c1));
    c = c1;
  } while (numPs != 0);
  return c;
}

// Handles a found state without a successor. It stores the current text position there and in each
// shorter context that also lacks one, raising orderFall_ at each step, until a state with a
// successor or the root is reached. Returns the context to continue from, or null when the heap is
// full.
QvPPMdContext* QvPPMdMod::ReduceOrder(State* s1, Context* c) {
  State* s = nullptr;
  Context* c1 = c;
  const uint32_t upBranch = Ref(a_.Text);
  State* ps[kMaxChain];
  unsigned numPs = 0;
  ps[numPs++] = foundState_;
  SetSuccessor(foundState_, upBranch);
  orderFall_++;

  for (;;) {
    if (s1 != nullptr) {
      c = Suffix(c);
      s = s1;
      s1 = nullptr;
    } else {
      if (c->Suffix == 0) {
        // A frozen model adds no contexts, so the collected states are pointed at an existing
        // context in place of a text position.
        if (restoreMethod_ > MRM_FREEZE) {
          do {
            SetSuccessor(ps[--numPs], Ref(c));
          } while (numPs != 0);
          a_.Text = a_.HeapStart() + 1;
          orderFall_ = 1;
        }
        return c;
      }
      c = Suffix(c);
      if (c->NumStats != 0) {
        for (s = Stats(c); s->Symbol != foundState_->Symbol; s++) {
        }
        if (s->Freq < kMaxFreq - 9) {
          s->Freq = static_cast<uint8_t>(s->Freq + 2);
          c->SummFreq = static_cast<uint16_t>(c->SummFreq + 2);
        }
      } else {
        s = OneState(c);
        s->Freq = static_cast<uint8_t>(s->Freq + (s->Freq < 32));
      }
    }
    if (Successor(s) != 0) break;
    QvPPMdBadDataIf(numPs >= kMaxChain);
    ps[numPs++] = s;
    SetSuccessor(s, upBranch);
    orderFall_++;
  }

  if (restoreMethod_ > MRM_FREEZE) {
    c = Ctx(Successor(s));
    do {
      SetSuccessor(ps[--numPs], Ref(c));
    } while (numPs != 0);
    a_.Text = a_.HeapStart() + 1;
    orderFall_ = 1;
    return c;
  }
  // The successor found may itself still be a text position. CreateSuccessors works on
  // foundState_, so that is switched to the shorter context's state for the call and put back
  // afterwards.
  if (Successor(s) <= upBranch) {
    State* s2 = foundState_;
    foundState_ = s;
    Context* successor = CreateSuccessors(false, nullptr, c);
    SetSuccessor(s, successor == nullptr ? 0 : Ref(successor));
    foundState_ = s2;
  }
  if (orderFall_ == 1 && c1 == maxContext_) {
    SetSuccessor(foundState_, Successor(s));
    a_.Text--;
  }
  if (Successor(s) == 0) return nullptr;
  return Ctx(Successor(s));
}

void QvPPMdMod::UpdateModel() {
  // These are copied first because ReduceOrder overwrites the successor of the found state, while
  // the old value still decides which path is taken below.
  uint32_t fSuccessor = Successor(foundState_);
  unsigned fFreq = foundState_->Freq;
  uint8_t fSymbol = foundState_->Symbol;
  State* s = nullptr;

  if (fFreq < kMaxFreq / 4 && minContext_->Suffix != 0) {
    Context* c = Suffix(minContext_);
    if (c->NumStats == 0) {
      s = OneState(c);
      if (s->Freq < 32) s->Freq++;
    } else {
      s = Stats(c);
      // The state moves at most one place forward, which keeps frequent symbols near the front
      // cheaply. The pointer is passed on as s1, so the helpers neither search this context again
      // nor raise its frequency twice.
      if (s->Symbol != fSymbol) {
        do {
          s++;
        } while (s->Symbol != fSymbol);
        if (s[0].Freq >= s[-1].Freq) {
          SwapStates(&s[0], &s[-1]);
          s--;
        }
      }
      if (s->Freq < kMaxFreq - 9) {
        s->Freq = static_cast<uint8_t>(s->Freq + 2);
        c->SummFreq = static_cast<uint16_t>(c->SummFreq + 2);
      }
    }
  }

  Context* c = maxContext_;
  // At full order no context lacks the symbol, so only the successor contexts have to be created.
  // If that fails, the found state must not keep its text position, because the restoration resets
  // the text area.
  if (orderFall_ == 0 && fSuccessor != 0) {
    Context* cs = CreateSuccessors(true, s, minContext_);
    if (cs == nullptr) {
      SetSuccessor(foundState_, 0);
      RestoreModelRare(c, Ctx(fSuccessor));
    } else {
      SetSuccessor(foundState_, Ref(cs));
      maxContext_ = cs;
    }
    return;
  }

  *a_.Text++ = fSymbol;
  // Points past the symbol just stored. The byte there is written by the next update that stores
  // text, and CreateSuccessors reads it later as the symbol that followed.
  uint32_t successor = Ref(a_.Text);
  if (a_.Text >= a_.UnitsStart) {
    RestoreModelRare(c, Ctx(fSuccessor));
    return;
  }

  if (fSuccessor == 0) {
    Context* cs = ReduceOrder(s, minContext_);
    if (cs == nullptr) {
      RestoreModelRare(c, nullptr);
      return;
    }
    fSuccessor = Ref(cs);
  } else if (Ptr(fSuccessor) < a_.UnitsStart) {
    Context* cs = CreateSuccessors(false, s, minContext_);
    if (cs == nullptr) {
      RestoreModelRare(c, nullptr);
      return;
    }
    fSuccessor = Ref(cs);
  }
  // When the order is full again, the new states can point straight at the real context, so the
  // byte just stored is no longer needed and is given back.
  if (--orderFall_ == 0) {
    successor = fSuccessor;
    a_.Text -= (maxContext_ != minContext_);
  } else if (restoreMethod_ > MRM_FREEZE) {
    successor = fSuccessor;
    a_.Text = a_.HeapStart();
    orderFall_ = 0;
  }

  unsigned ns = minContext_->NumStats;
  // What remains of the coding context's total without the found symbol and one count for each
  // other symbol. It is the yardstick for the frequency the symbol gets in the longer contexts.
  unsigned s0 = minContext_->SummFreq - ns - fFreq;
  uint8_t flag = static_cast<uint8_t>(0x08 * (fSymbol >= 0x40));

  for (; c != minContext_; c = Suffix(c)) {
    unsigned ns1 = c->NumStats;
    if (ns1 != 0) {
      // Two states share a unit, so an odd NumStats means that the last unit is full. A move is
      // needed only if one unit more falls into another block size; otherwise the present block
      // already has room.
      if ((ns1 & 1) != 0) {
        // The state array is full: move it to a block one unit larger.
        unsigned oldNU = (ns1 + 1) >> 1;
        unsigned i = a_.U2I(oldNU);
        if (i != a_.U2I(oldNU + 1)) {
          void* ptr = a_.AllocUnits(i + 1);
          if (ptr == nullptr) {
            RestoreModelRare(c, Ctx(fSuccessor));
            return;
          }
          void* oldPtr = Stats(c);
          std::memcpy(ptr, oldPtr, QvSubAlloc::U2B(oldNU));
          a_.InsertNode(oldPtr, i);
          c->Stats = Ref(ptr);
        }
      }
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + (3 * ns1 + 1 < ns));
    } else {
      State* s2 = static_cast<State*>(a_.AllocUnits(0));
      if (s2 == nullptr) {
        RestoreModelRare(c, Ctx(fSuccessor));
        return;
      }
      *s2 = *OneState(c);
      // Must follow the copy of the inline state, because Stats occupies some of the same bytes.
      c->Stats = Ref(s2);
      if (s2->Freq < kMaxFreq / 4 - 1)
        s2->Freq = static_cast<uint8_t>(s2->Freq << 1);
      else
        s2->Freq = kMaxFreq - 4;
      c->SummFreq = static_cast<uint16_t>(s2->Freq + initEsc_ + (ns > 2));
    }
    // Scales the symbol's share in the coding context to this one. With fFreq 6, s0 11 and
    // SummFreq 10, cf is 12 * 16 = 192 and sf is 21. As 192 is at least 126 and above 189 but not
    // 252, the new state gets frequency 5 and the total becomes 15.
    uint32_t cf = 2 * fFreq * (c->SummFreq + 6u);
    uint32_t sf = static_cast<uint32_t>(s0) + c->SummFreq;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + 4);
    } else {
      cf = 4 + (cf > 9 * sf) + (cf > 12 * sf) + (cf > 15 * sf);
      c->SummFreq = static_cast<uint16_t>(c->SummFreq + cf);
    }
    State* s2 = Stats(c) + ns1 + 1;
    SetSuccessor(s2, successor);
    s2->Symbol = fSymbol;
    s2->Freq = static_cast<uint8_t>(cf);
    c->Flags |= flag;
    c->NumStats = static_cast<uint8_t>(ns1 + 1);
  }
  maxContext_ = minContext_ = Ctx(fSuccessor);
}

// Halves the frequencies of the coding context and restores their descending order, with the found
// state moved to the front first. It leaves foundState_ valid in the new layout, which the callers
// rely on when they go on to NextContext or UpdateModel.
void QvPPMdMod::Rescale() {
  State* stats = Stats(minContext_);
  State* s = foundState_;
  // Move the found state to the front.
  if (s != stats) {
    State tmp = *s;
    do {
      s[0] = s[-1];
    } while (--s != stats);
    *s = tmp;
  }
  // Taken before the bonus of 4, which is not part of SummFreq. The loop below subtracts the other
  // old frequencies, leaving only the escape share.
  unsigned escFreq = minContext_->SummFreq - s->Freq;
  s->Freq = static_cast<uint8_t>(s->Freq + 4);
  // With adder 1 the halving rounds up and no symbol is lost. With 0, at full order in a model
  // that is not frozen, a frequency of 1 drops to 0 and the symbol is removed below.
  unsigned adder = (orderFall_ != 0 || restoreMethod_ > MRM_FREEZE);
  s->Freq = static_cast<uint8_t>((s->Freq + adder) >> 1);
  unsigned sumFreq = s->Freq;

  unsigned i = minContext_->NumStats;
  do {
    escFreq -= (++s)->Freq;
    s->Freq = static_cast<uint8_t>((s->Freq + adder) >> 1);
    sumFreq += s->Freq;
    if (s[0].Freq > s[-1].Freq) {
      State* s1 = s;
      State tmp = *s1;
      do {
        s1[0] = s1[-1];
      } while (--s1 != stats && tmp.Freq > s1[-1].Freq);
      *s1 = tmp;
    }
  } while (--i);

  // The array is sorted by now, so the zero entries are all at the end. i is 0 after the loop
  // above and counts them; each adds 1 to the escape share, which also makes escFreq a nonzero
  // divisor below.
  if (s->Freq == 0) {
    unsigned numStats = minContext_->NumStats;
    do {
      i++;
    } while ((--s)->Freq == 0);
    escFreq += i;
    minContext_->NumStats = static_cast<uint8_t>(minContext_->NumStats - i);
    if (minContext_->NumStats == 0) {
      State tmp = *stats;
      tmp.Freq = static_cast<uint8_t>((2 * tmp.Freq + escFreq - 1) / escFreq);
      if (tmp.Freq > kMaxFreq / 3) tmp.Freq = kMaxFreq / 3;
      a_.InsertNode(stats, a_.U2I((numStats + 2) >> 1));
      minContext_->Flags = static_cast<uint8_t>((minContext_->Flags & 0x10) + 0x08 * (tmp.Symbol >= 0x40));
      *(foundState_ = OneState(minContext_)) = tmp;
      return;
    }
    unsigned n0 = (numStats + 2) >> 1;
    unsigned n1 = (minContext_->NumStats + 2) >> 1;
    if (n0 != n1) minContext_->Stats = Ref(a_.ShrinkUnits(stats, n0, n1));
    minContext_->Flags &= ~0x08;
    s = Stats(minContext_);
    minContext_->Flags |= 0x08 * (s->Symbol >= 0x40);
    i = minContext_->NumStats;
    do {
      minContext_->Flags |= 0x08 * ((++s)->Symbol >= 0x40);
    } while (--i);
  }
  // The escape share is halved rounding up, so 7 becomes 4 and a nonzero share never disappears.
  minContext_->SummFreq = static_cast<uint16_t>(sumFreq + escFreq - (escFreq >> 1));
  minContext_->Flags |= 0x04;
  foundState_ = Stats(minContext_);
}

void QvPPMdMod::NextContext() {
  Context* c = Ctx(Successor(foundState_));
  // At full order with a real successor the model only follows the pointer. Anything else,
  // including a text position, needs the full update.
  if (orderFall_ == 0 && reinterpret_cast<uint8_t*>(c) >= a_.UnitsStart) {
    minContext_ = maxContext_ = c;
  } else {
    UpdateModel();
    minContext_ = maxContext_;
  }
}

// For a symbol that is not first in its array, so s[-1] exists. Without a swap no limit test is
// needed, since the state is then no larger than its predecessor, which is within kMaxFreq.
void QvPPMdMod::Update1() {
  State* s = foundState_;
  s->Freq = static_cast<uint8_t>(s->Freq + 4);
  minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
  if (s[0].Freq > s[-1].Freq) {
    SwapStates(&s[0], &s[-1]);
    foundState_ = --s;
    if (s->Freq > kMaxFreq) Rescale();
  }
  NextContext();
}

void QvPPMdMod::Update1_0() {
  // Only a first symbol holding at least half the total counts as a success. It must be judged
  // before the frequency and the total are raised.
  prevSuccess_ = (2u * foundState_->Freq >= minContext_->SummFreq);
  runLength_ += prevSuccess_;
  minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
  if ((foundState_->Freq = static_cast<uint8_t>(foundState_->Freq + 4)) > kMaxFreq) Rescale();
  NextContext();
}

void QvPPMdMod::UpdateBin() {
  // The cap of 196 is what keeps BinSumm in its table: index 195 gives row 24, the last of the 25.
  foundState_->Freq = static_cast<uint8_t>(foundState_->Freq + (foundState_->Freq < 196));
  prevSuccess_ = 1;
  runLength_++;
  NextContext();
}

// Used after an escape. Each escape raises orderFall_, so the shortcut in NextContext cannot apply
// and UpdateModel is called directly.
void QvPPMdMod::Update2() {
  minContext_->SummFreq = static_cast<uint16_t>(minContext_->SummFreq + 4);
  if ((foundState_->Freq = static_cast<uint8_t>(foundState_->Freq + 4)) > kMaxFreq) Rescale();
  runLength_ = initRL_;
  UpdateModel();
  minContext_ = maxContext_;
}

// The column packs independent bits: the suffix size class and prevSuccess_ give 0 to 7, the flags
// add 8 and 16, and a negative run length adds 32, for at most 63. The context must have a suffix.
uint16_t* QvPPMdMod::BinSumm() {
  return &binSumm_[ns2Indx_[OneState(minContext_)->Freq - 1]]
                  [ns2BSIndx_[Suffix(minContext_)->NumStats] + prevSuccess_ + minContext_->Flags +
                   ((runLength_ >> 26) & 0x20)];
}

QvPPMdSee* QvPPMdMod::MakeEscFreq(unsigned numMasked, uint32_t* escFreq) {
  unsigned ns = minContext_->NumStats;
  if (ns != 0xFF) {
    // NumStats of 1 to 254 gives rows 0 to 23. The two comparisons choose among four columns and
    // the flags add up to 28, so the column stays below 32.
    SeeData* see = see_[ns2Indx_[ns + 2] - 3] + (minContext_->SummFreq > 11 * (ns + 1)) +
                   2 * (2 * ns < Suffix(minContext_)->NumStats + numMasked) + minContext_->Flags;
    // The estimate is taken out of Summ here, and an escape later adds the coded total back, which
    // makes a running average. At Shift 3, a Summ of 40 gives 5 and leaves 35; an escape with 3
    // unmasked counts then adds 8, making 43. An estimate of 0 is raised to 1 so an escape always
    // has room.
    unsigned r = see->Summ >> see->Shift;
    see->Summ = static_cast<uint16_t>(see->Summ - r);
    *escFreq = r + (r == 0);
    return see;
  }
  *escFreq = 1;
  return &dummySee_;
}

// ---- range coder ----

void QvPPMdMod::EncNormalize() {
  // A byte is final once low_ and low_ + range_ agree in the top 8 bits. If the range gets small
  // while they still differ, it is cut to end at the next multiple of kBot, so no carry can reach
  // bytes already written. With low_ 0x12FFFFF0 and range_ 0x20, the range becomes 0x10 and 0x12
  // goes out.
  while ((low_ ^ (low_ + range_)) < kTop || (range_ < kBot && ((range_ = (0u - low_) & (kBot - 1)), true))) {
    enc_->PutEncodedChar(static_cast<int>(low_ >> 24));
    range_ <<= 8;
    low_ <<= 8;
  }
}

void QvPPMdMod::Encode(uint32_t start, uint32_t size, uint32_t total) {
  if (total == 0 || total > range_) throw QvLib::QvSevereError(kPPMdErrCompressor);
  // The division happens inside the product, so range_ already holds the size of one count when
  // low_ moves and when the next line multiplies by size.
  low_ += start * (range_ /= total);
  range_ *= size;
  EncNormalize();
}

void QvPPMdMod::EncodeBit0(uint32_t size0) {
  range_ = (range_ >> kTotBits) * size0;
  EncNormalize();
}

void QvPPMdMod::EncodeBit1(uint32_t size0) {
  low_ += size0 * (range_ >>= kTotBits);
  range_ *= kBinScale - size0;
  EncNormalize();
}

// Writes the four bytes that InitDecoder reads ahead. Every other byte written is matched by one
// read in DecNormalize, so the decoder finishes exactly at the end of the coded data.
void QvPPMdMod::FlushEncoder() {
  for (unsigned i = 0; i < 4; i++, low_ <<= 8) enc_->PutEncodedChar(static_cast<int>(low_ >> 24));
}

void QvPPMdMod::InitDecoder() {
  low_ = 0;
  range_ = 0xFFFFFFFFu;
  code_ = 0;
  for (unsigned i = 0; i < 4; i++) code_ = (code_ << 8) | static_cast<uint32_t>(dec_->GetCharToDecode());
}

void QvPPMdMod::DecNormalize() {
  // Must stay the same test as in EncNormalize. Both sides compute equal low_ and range_ values,
  // and any difference would shift the input bytes against the intervals.
  while ((low_ ^ (low_ + range_)) < kTop || (range_ < kBot && ((range_ = (0u - low_) & (kBot - 1)), true))) {
    code_ = (code_ << 8) | static_cast<uint32_t>(dec_->GetCharToDecode());
    range_ <<= 8;
    low_ <<= 8;
  }
}

// Leaves range_ divided by total, which Decode depends on. The result can equal or exceed total,
// because the division drops a remainder, so callers must check it before choosing the escape.
uint32_t QvPPMdMod::GetThreshold(uint32_t total) {
  QvPPMdBadDataIf(total == 0 || total > range_);
  return code_ / (range_ /= total);
}

// Call it only after range_ has been reduced to one count, by GetThreshold or by the shift in the
// binary branch. code_ is kept relative to low_, so the start of the interval comes off it too.
void QvPPMdMod::Decode(uint32_t start, uint32_t size) {
  start *= range_;
  low_ += start;
  code_ -= start;
  range_ *= size;
  DecNormalize();
}

// ---- symbols ----

void QvPPMdMod::EncodeSymbol(int symbol) {
  uint8_t charMask[256];
  if (minContext_->NumStats != 0) {
    State* s = Stats(minContext_);
    if (s->Symbol == symbol) {
      Encode(0, s->Freq, minContext_->SummFreq);
      foundState_ = s;
      Update1_0();
      return;
    }
    prevSuccess_ = 0;
    uint32_t sum = s->Freq;
    unsigned i = minContext_->NumStats;
    do {
      if ((++s)->Symbol == symbol) {
        Encode(sum, s->Freq, minContext_->SummFreq);
        foundState_ = s;
        Update1();
        return;
      }
      sum += s->Freq;
    } while (--i);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
    i = minContext_->NumStats;
    do {
      charMask[(--s)->Symbol] = 0;
    } while (--i);
    Encode(sum, minContext_->SummFreq - sum, minContext_->SummFreq);
  } else {
    uint16_t* prob = BinSumm();
    State* s = OneState(minContext_);
    if (s->Symbol == symbol) {
      EncodeBit0(*prob);
      *prob = static_cast<uint16_t>(*prob + kInterval - GetMean(*prob));
      foundState_ = s;
      UpdateBin();
      return;
    }
    EncodeBit1(*prob);
    *prob = static_cast<uint16_t>(*prob - GetMean(*prob));
    // Keeps an escape weight matching the updated estimate. UpdateModel uses it for the total when
    // this context grows from one symbol to two.
    initEsc_ = kExpEscape[*prob >> 10];
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
    prevSuccess_ = 0;
  }
  for (;;) {
    // A suffix holds all the symbols of the longer context, so one with the same count could offer
    // only masked symbols. Such contexts are passed without coding anything, though each still
    // raises orderFall_.
    unsigned numMasked = minContext_->NumStats;
    do {
      orderFall_++;
      if (minContext_->Suffix == 0) return;  // the end marker: escaped out of the root
      minContext_ = Suffix(minContext_);
    } while (minContext_->NumStats == numMasked);

    uint32_t escFreq;
    SeeData* see = MakeEscFreq(numMasked, &escFreq);
    State* s = Stats(minContext_);
    uint32_t sum = 0;
    unsigned i = minContext_->NumStats + 1u;
    do {
      int cur = s->Symbol;
      if (cur == symbol) {
        uint32_t low = sum;
        State* s1 = s;
        // The walk goes on past the symbol because the coder needs the full unmasked total. The
        // mask bytes are 0xFF or 0, so an AND drops the excluded frequencies without a branch.
        do {
          sum += (s->Freq & charMask[s->Symbol]);
          s++;
        } while (--i);
        Encode(low, s1->Freq, sum + escFreq);
        SeeUpdate(see);
        foundState_ = s1;
        Update2();
        return;
      }
      sum += (s->Freq & charMask[cur]);
      charMask[cur] = 0;
      s++;
    } while (--i);
    Encode(sum, escFreq, sum + escFreq);
    // Only an escape returns weight to the estimate; a coded symbol calls SeeUpdate, leaving Summ
    // reduced by MakeEscFreq.
    see->Summ = static_cast<uint16_t>(see->Summ + sum + escFreq);
  }
}

// Mirrors EncodeSymbol step by step and must make the same model changes in the same order.
// Returns the byte, or -1 for the end of the data. The symbol is copied before the update, which
// may move or free the state it came from.
int QvPPMdMod::DecodeSymbol() {
  uint8_t charMask[256];
  if (minContext_->NumStats != 0) {
    State* s = Stats(minContext_);
    uint32_t count = GetThreshold(minContext_->SummFreq);
    uint32_t hiCnt = s->Freq;
    if (count < hiCnt) {
      Decode(0, s->Freq);
      foundState_ = s;
      uint8_t symbol = s->Symbol;
      Update1_0();
      return symbol;
    }
    prevSuccess_ = 0;
    unsigned i = minContext_->NumStats;
    do {
      if ((hiCnt += (++s)->Freq) > count) {
        Decode(hiCnt - s->Freq, s->Freq);
        foundState_ = s;
        uint8_t symbol = s->Symbol;
        Update1();
        return symbol;
      }
    } while (--i);
    QvPPMdBadDataIf(count >= minContext_->SummFreq);
    Decode(hiCnt, minContext_->SummFreq - hiCnt);
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[s->Symbol] = 0;
    i = minContext_->NumStats;
    do {
      charMask[(--s)->Symbol] = 0;
    } while (--i);
  } else {
    uint16_t* prob = BinSumm();
    uint32_t p0 = *prob;
    // Does the work of GetThreshold for the fixed total kBinScale, so that the calls to Decode
    // below find range_ already reduced to one count.
    range_ >>= kTotBits;
    QvPPMdBadDataIf(range_ == 0 || code_ / range_ >= kBinScale);
    if (code_ / range_ < p0) {
      Decode(0, p0);
      *prob = static_cast<uint16_t>(p0 + kInterval - GetMean(p0));
      foundState_ = OneState(minContext_);
      uint8_t symbol = foundState_->Symbol;
      UpdateBin();
      return symbol;
    }
    Decode(p0, kBinScale - p0);
    *prob = static_cast<uint16_t>(p0 - GetMean(p0));
    initEsc_ = kExpEscape[*prob >> 10];
    std::memset(charMask, 0xFF, sizeof(charMask));
    charMask[OneState(minContext_)->Symbol] = 0;
    prevSuccess_ = 0;
  }
  for (;;) {
    unsigned numMasked = minContext_->NumStats;
    do {
      orderFall_++;
      if (minContext_->Suffix == 0) return -1;
      minContext_ = Suffix(minContext_);
    } while (minContext_->NumStats == numMasked);

    // Sum the unmasked frequencies without branching on the mask; find the symbol in a second walk
    // only when one was coded.
    State* const s0 = Stats(minContext_);
    const unsigned cnt = minContext_->NumStats + 1u;
    uint32_t hiCnt = 0;
    unsigned i = 0;
    for (; i + 1 < cnt; i += 2)
      hiCnt += (s0[i].Freq & charMask[s0[i].Symbol]) + (s0[i + 1].Freq & charMask[s0[i + 1].Symbol]);
    if (i < cnt) hiCnt += s0[i].Freq & charMask[s0[i].Symbol];
    QvPPMdBadDataIf(hiCnt == 0);
    uint32_t escFreq;
    SeeData* see = MakeEscFreq(numMasked, &escFreq);
    uint32_t freqSum = escFreq + hiCnt;
    uint32_t count = GetThreshold(freqSum);
    if (count < hiCnt) {
      State* s = s0;
      uint32_t acc = 0;
      // Needs no end test: count is below hiCnt, and acc reaches hiCnt by the last state.
      for (;; s++) {
        acc += s->Freq & charMask[s->Symbol];
        if (acc > count) break;
      }
      Decode(acc - s->Freq, s->Freq);
      SeeUpdate(see);
      foundState_ = s;
      uint8_t symbol = s->Symbol;
      Update2();
      return symbol;
    }
    QvPPMdBadDataIf(count >= freqSum);
    Decode(hiCnt, freqSum - hiCnt);
    see->Summ = static_cast<uint16_t>(see->Summ + freqSum);
    // The symbols are masked only once the escape is confirmed, so the sums and the search above
    // see the mask of the longer contexts alone.
    for (i = 0; i < cnt; i++) charMask[s0[i].Symbol] = 0;
  }
}

// ---- whole streams ----

void QvPPMdMod::EncodeFile() {
  low_ = 0;
  range_ = 0xFFFFFFFFu;
  StartModelRare();
  for (;;) {
    int c = enc_->GetCharToEncode();
    // The -1 from the end of the input is coded as well, since that escape is how the decoder
    // learns where to stop. The loop test therefore comes after the call.
    EncodeSymbol(c);
    if (c < 0) break;
  }
  FlushEncoder();
}

void QvPPMdMod::DecodeFile() {
  // Reads the first four input bytes at once, so even a stream that holds no data must supply
  // them.
  InitDecoder();
  StartModelRare();
  for (;;) {
    int c = DecodeSymbol();
    if (c < 0) break;
    dec_->PutDecodedChar(c);
  }
}

}  // namespace QvPipeLib

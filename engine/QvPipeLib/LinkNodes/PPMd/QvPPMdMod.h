// The PPMd variant I (revision 1) model and its carry-less range coder, as Zip method 98 stores it.
//
// Contexts of up to the maximal order keep their symbols with frequencies; a symbol not seen in the
// current context is coded as an escape to the suffix context, with the symbols already excluded
// masked out. Contexts with one symbol are coded as binary contexts through adaptive estimates
// (BinSumm); escapes from larger contexts get their estimate from SEE contexts. The model grows as it
// codes and, when its heap is exhausted, restarts, cuts itself back, or freezes. All constants and
// update rules must match the published model bit for bit: other tools read and write this stream.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdIo.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

constexpr int kPPMdMinOrder = 2;
constexpr int kPPMdMaxOrder = 16;

// A symbol of a context (6 bytes): its successor is a context or a position in the text area.
struct QvPPMdState {
  uint8_t Symbol;
  uint8_t Freq;
  uint16_t SuccessorLow;
  uint16_t SuccessorHigh;
};

// A context (12 bytes, one unit). With one symbol its state sits in place of SummFreq and Stats.
struct QvPPMdContext {
  uint8_t NumStats;  // number of symbols - 1
  uint8_t Flags;     // 0x04 rescaled, 0x08 has a symbol >= 0x40, 0x10 entered by a symbol >= 0x40
  uint16_t SummFreq;
  uint32_t Stats;
  uint32_t Suffix;
};

// A secondary escape estimate.
struct QvPPMdSee {
  uint16_t Summ;
  uint8_t Shift;
  uint8_t Count;
};

class QvPPMdMod {
 public:
  QvPPMdMod(int order, MR_METHOD method, QvPPMdDecodeIo& io, QvSubAlloc& alloc);
  QvPPMdMod(int order, MR_METHOD method, QvPPMdEncodeIo& io, QvSubAlloc& alloc);
  QvPPMdMod(const QvPPMdMod&) = delete;
  QvPPMdMod& operator=(const QvPPMdMod&) = delete;

  // Compresses every byte the node gives, then the end marker, then flushes the coder.
  void EncodeFile();
  // Decompresses until the end marker. Throws 7010 for a stream no encoder can have written.
  void DecodeFile();

  // Refills the static tables (the constructor already does).
  void Init();

 private:
  using State = QvPPMdState;
  using Context = QvPPMdContext;
  using SeeData = QvPPMdSee;

  uint8_t* Ptr(uint32_t ref) const { return base_ + ref; }
  uint32_t Ref(const void* p) const { return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - base_); }
  State* Stats(const Context* c) const;
  Context* Ctx(uint32_t ref) const;
  static State* OneState(Context* c);
  Context* Suffix(const Context* c) const;

  void StartModelRare();
  void RestoreModelRare(Context* c1, Context* fSuccessor);
  void UpdateModel();
  Context* CreateSuccessors(bool skip, State* s1, Context* c);
  Context* ReduceOrder(State* s1, Context* c);
  void Rescale();
  void Refresh(Context* c, unsigned oldNU, unsigned scale);
  uint32_t CutOff(Context* c, unsigned order);
  uint32_t RemoveBinConts(Context* c, unsigned order);
  void NextContext();
  void Update1();
  void Update1_0();
  void Update2();
  void UpdateBin();
  uint16_t* BinSumm();
  SeeData* MakeEscFreq(unsigned numMasked, uint32_t* escFreq);

  void EncodeSymbol(int symbol);
  int DecodeSymbol();

  // Range coder.
  void EncNormalize();
  void Encode(uint32_t start, uint32_t size, uint32_t total);
  void EncodeBit0(uint32_t size0);
  void EncodeBit1(uint32_t size0);
  void FlushEncoder();
  void InitDecoder();
  void DecNormalize();
  uint32_t GetThreshold(uint32_t total);
  void Decode(uint32_t start, uint32_t size);

  QvSubAlloc& a_;
  uint8_t* const base_;  // the heap's base, fixed for the model's life
  QvPPMdEncodeIo* enc_ = nullptr;
  QvPPMdDecodeIo* dec_ = nullptr;

  Context* minContext_ = nullptr;
  Context* maxContext_ = nullptr;
  State* foundState_ = nullptr;
  unsigned orderFall_ = 0;
  unsigned initEsc_ = 0;
  unsigned prevSuccess_ = 0;
  unsigned maxOrder_ = 0;
  int32_t runLength_ = 0;
  int32_t initRL_ = 0;
  int restoreMethod_ = 0;

  uint32_t low_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0;

  uint8_t ns2BSIndx_[256];
  uint8_t ns2Indx_[260];
  SeeData dummySee_;
  SeeData see_[24][32];
  uint16_t binSumm_[25][64];
};

}  // namespace QvPipeLib

// The context model that codes the quantized DCT coefficients of one scan component over the log
// coder, block by block in raster order of the component.
//
// A block's AC coefficients go first: the position a of the last non-zero one (a 6-level binary tree
// chosen by the activity predicted from the left and upper blocks), then each position from a back to 1:
// is it non-zero, is its magnitude at least 2, the size and bits of the rest, and the sign. The contexts
// come from what both ends know: the sum of the magnitudes already coded below and right of the
// position, a prediction from the neighbours' coefficients at and around it (weighted by the
// quantization table), and for the first row and column the neighbour's edge extrapolated across the
// block boundary. The DC value follows, predicted from the left and upper blocks with a gradient-weighted
// blend and coded as a residual. One model serves one component for one scan; its two row buffers and
// its coder's contexts carry over from slice to slice, each slice being one coder segment.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Jzip/QvLogCoder.h"

namespace QvPipeLib {

struct Block {
  int sum;       // magnitudes of the 63 AC coefficients
  int16_t c[64]; // zigzag order
};

struct acModel {
  _acState* coder;
  const uint16_t* q;  // quantization table, zigzag order
  int width;          // blocks per row
  Block* rows;        // two rows of width blocks
  Block* prev;
  Block* cur;
  int x, y;
  uint64_t qInv[64];  // inverses of q for exact division (see QvCoefModel.cpp)
};

constexpr int kCoefContexts = 7083;

// A new model over a new coder with its byte sink or source (and the source's window, see
// QvLogByteWindow); null when memory is exhausted.
acModel* EncodeInit(const uint16_t* q, int width, QvLogPutByte put, void* user);
acModel* DecodeInit(const uint16_t* q, int width, QvLogGetByte get, void* user, QvLogByteWindow* window = nullptr);
void EncodeSetup(acModel* m);
void DecodeSetup(acModel* m);
void EncodeBlock(acModel* m, const int16_t* coef);
void DecodeBlock(acModel* m, int16_t* coef);
void EncodeFlush(acModel* m);
void DecodeFlush(acModel* m);
void EncodeTerm(acModel* m);
void DecodeTerm(acModel* m);
void EncodeEq(acModel* m, int bit);
int DecodeEq(acModel* m);

}  // namespace QvPipeLib

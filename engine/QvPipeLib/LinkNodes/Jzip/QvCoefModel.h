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

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The encoder in two halves, so that the model's work can run beside the coder's. EncodeRecordRows
// appends the decisions (context * 2 + bit) that EncodeBlock would code for rows firstRow ..
// firstRow + rows - 1 of the component, taking each block (and those of row firstRow - 1) from at; it
// only reads m, so runs of rows can be worked out on several threads at once. EncodeReplay codes such
// decisions, in order, over m's coder: the same bytes as EncodeBlock over the same blocks. The model's
// own rows are left as they were (EncodeBlock and the recorder are not mixed within a scan).
using QvBlockAt = const int16_t* (*)(const void* user, int row, int column);
void EncodeRecordRows(const acModel* m, int firstRow, int rows, QvBlockAt at, const void* user,
                      std::vector<uint16_t>* out);
void EncodeReplay(acModel* m, const uint16_t* decisions, size_t n);
void DecodeFlush(acModel* m);
void EncodeTerm(acModel* m);
void DecodeTerm(acModel* m);
void EncodeEq(acModel* m, int bit);
int DecodeEq(acModel* m);

}  // namespace QvPipeLib

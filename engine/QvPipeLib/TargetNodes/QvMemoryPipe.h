// Runs bytes through link nodes in memory: the one-call harness of codec tests.
//
//   std::vector<uint8_t> out = QvPipeLib::QvRunMemoryPipe({&encoder, &decoder}, input);
//
// Builds a QvMemoryIn over input (pieceSizes as in QvMemoryIn::SetPieceSizes; empty: whole buffers),
// a pipe through the given link nodes in order and a QvMemoryOut, executes it and answers the output.
// A failure leaves as the QvLib::QvError that Execute throws. The nodes are not reset; the first link
// node's input is unset afterwards (its source is gone), so read TotalBytesRead from the later ones.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "QvPipeLib/Pipe/QvNode.h"

namespace QvPipeLib {

std::vector<uint8_t> QvRunMemoryPipe(const std::vector<QvLinkNode*>& links, std::span<const uint8_t> input,
                                     std::vector<size_t> pieceSizes = {});

}  // namespace QvPipeLib

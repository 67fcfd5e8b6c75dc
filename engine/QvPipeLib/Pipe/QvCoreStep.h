// QvCoreStep: what one step of a codec core did: the input bytes it took, the output bytes it made,
// and whether its stream ended. The cores over libbz2 and libzstd answer it, and the pipe nodes' core
// loop (QvRunCoreLoop) drives any core through it.
#pragma once

#include <cstddef>

namespace QvPipeLib {

struct QvCoreStep {
  size_t consumed = 0;
  size_t produced = 0;
  bool ended = false;
};

}  // namespace QvPipeLib

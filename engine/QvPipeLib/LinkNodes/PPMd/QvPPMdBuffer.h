// In-memory PPMd compression and decompression of whole Zip method 98 members (header + data).
//
// The pipe nodes stream; these helpers run the same model over a byte span, for the archive code's
// small members, tools, tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdIo.h"

namespace QvPipeLib {

// Header followed by the coded data and its end marker.
std::vector<uint8_t> QvPPMdCompressBuffer(std::span<const uint8_t> in, unsigned memMiB, unsigned order,
                                          MR_METHOD method);

// Decodes one member. Throws QvLib::QvSevereError 7006 when the data ends early, 7010 for a refused
// header, bad data, or more than maxOut bytes of output. consumed (when given) gets the bytes read.
std::vector<uint8_t> QvPPMdDecompressBuffer(std::span<const uint8_t> in, size_t maxOut = SIZE_MAX,
                                            size_t* consumed = nullptr);

}  // namespace QvPipeLib

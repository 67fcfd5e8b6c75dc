// The Adler-32 checksum of a zlib stream (the four bytes that follow its Deflate data).
#pragma once

#include <cstddef>
#include <cstdint>

namespace VDiskLib {

uint32_t QvAdler32(const uint8_t* data, size_t n);

}  // namespace VDiskLib

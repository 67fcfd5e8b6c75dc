// The filter option of an xz member and the check types of xz streams.
//
// QvXzFltOpt names at most one filter before LZMA2: Delta (option = distance, 1 to 256) or a branch
// converter (option = start offset). The ids are the xz filter ids. The check of a stream is given as a
// digest type (0 none, 1 CRC-32, 2 CRC-64, 3 SHA-1, 4 SHA-256) and mapped to the xz check id; SHA-1
// has no xz check id.
#pragma once

#include <cstdint>

namespace QvPipeLib {

enum QvXzFltId : int32_t {
  kQvXzFltNone = 0,
  kQvXzFltDelta = 3,
  kQvXzFltX86 = 4,
  kQvXzFltPowerPC = 5,
  kQvXzFltIA64 = 6,
  kQvXzFltARM = 7,
  kQvXzFltARMThumb = 8,
  kQvXzFltSPARC = 9,
};

struct QvXzFltOpt {
  int32_t id = kQvXzFltNone;
  uint32_t option = 0;
};

enum QvXzDigest : int {
  kQvXzDigestNone = 0,
  kQvXzDigestCrc32 = 1,
  kQvXzDigestCrc64 = 2,
  kQvXzDigestSha1 = 3,
  kQvXzDigestSha256 = 4,
};

// Digest type to xz check id (0, 1, 4, 10); SHA-1 and unknown types are reported and give 0.
int MapDigestToCheck(int digest);
// xz check id to digest type; -1 for ids this system does not check.
int MapCheckToDigest(int check);

}  // namespace QvPipeLib

// Check-type mapping; see QvXzFltOpt.h.
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"

#include "QvLib/QvHooks.h"

namespace QvPipeLib {

// Translates between digest types and xz check ids with two switches that mirror each other for
// the four supported checks. An unsupported digest is reported and becomes "no check".
int MapDigestToCheck(int digest) {
  switch (digest) {
    case kQvXzDigestNone:
      return 0;
    case kQvXzDigestCrc32:
      return 1;
    case kQvXzDigestCrc64:
      return 4;
    case kQvXzDigestSha256:
      return 10;
    default:
      QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Xz/QvXzFltOpt", __LINE__);
      return 0;
  }
}

int MapCheckToDigest(int check) {
  switch (check) {
    case 0:
      return kQvXzDigestNone;
    case 1:
      return kQvXzDigestCrc32;
    case 4:
      return kQvXzDigestCrc64;
    case 10:
      return kQvXzDigestSha256;
    default:
      // Not 0, which is the valid id for "no check".
      return -1;
  }
}

}  // namespace QvPipeLib

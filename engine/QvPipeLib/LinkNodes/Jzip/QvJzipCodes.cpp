// Error tables of the JPEG recompression nodes (see QvJzipCodes.h).
#include "QvPipeLib/LinkNodes/Jzip/QvJzipCodes.h"

#include "QvLib/QvError.h"

namespace QvPipeLib {

namespace {
// Both tables are indexed by the parser's code, so their order is fixed by it. They differ only at
// code 1, which gives 7015 when packing and 7006 when rebuilding.
constexpr int kEncoderCodes[8] = {0, 7015, 7015, 7016, 7007, 7008, 7001, 7002};
constexpr int kDecoderCodes[8] = {0, 7006, 7015, 7016, 7007, 7008, 7001, 7002};
}  // namespace

int QvJzipXlateJpegError(int code, bool decoder) {
  if (code < 0 || code > 7) return 7030;
  return decoder ? kDecoderCodes[code] : kEncoderCodes[code];
}

int QvJzipXlateLzmaError(int result) {
  switch (result) {
    case 0:
      return 0;
    case 1:
      return 7010;
    case 2:
      return 7001;
    // CompressMetadata handles 5 itself, so from the nodes it arrives here only for unpacking.
    case 5:
      return 7006;
    default:
      return 7030;
  }
}

void QvJzipThrowIf(int id) {
  if (id != 0) throw QvLib::QvSevereError(id);
}

}  // namespace QvPipeLib

// Reads of the scan through the span input: seek in the current part, then read in chunks an int can
// count, stopping at the part's end.
#include "QvArcLib/Zip/Repair/QvZipSpanScanSource.h"

#include <algorithm>

#include "QvArcLib/Zip/Records/QvZipCheck.h"

namespace QvArcLib {

QvZipSpanScanSource::QvZipSpanScanSource(QvSpanInput& input)
    : input_(input), part_(input.CurrentPart()), size_(input.CurrentPartSize()) {}

size_t QvZipSpanScanSource::ReadAt(long long offset, void* buffer, size_t length) {
  if (offset < 0 || offset >= size_ || length == 0) return 0;
  length = static_cast<size_t>(std::min<long long>(static_cast<long long>(length), size_ - offset));
  QvZipRejectIf(input_.Seek(part_, offset, QvLib::kQvSeekBegin) != offset, 12);
  size_t done = 0;
  while (done < length) {
    int want = static_cast<int>(std::min<size_t>(length - done, 1 << 30));
    int got = input_.Read(static_cast<char*>(buffer) + done, want, static_cast<int>(done));
    QvZipRejectIf(got < 0, 12);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace QvArcLib

// QvZipSpanScanSource: the damaged-archive scan reading through an archive's open span input, so a repair
// scans the file the archive object opened. It reads the part the input stands in (a one-file archive);
// a read error or a failed seek is engine error 12.
#pragma once

#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"

namespace QvArcLib {

class QvZipSpanScanSource : public QvZipScanSource {
 public:
  explicit QvZipSpanScanSource(QvSpanInput& input);
  long long Size() const override { return size_; }
  size_t ReadAt(long long offset, void* buffer, size_t length) override;

 private:
  QvSpanInput& input_;
  long long part_;
  long long size_;
};

}  // namespace QvArcLib

// The end-record search and the central directory parser on arbitrary files: a whole load, then the
// details of every member, with its time as the object interface converts it.
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "Wrappers/QvConversion.h"
#include "ZipFuzzFile.h"

namespace {
struct AcceptAll : QvArcLib::QvArcCallback {
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZipFuzzWrite(data, size);
  AcceptAll cb;
  QvArcLib::QvZipFile zip(QvLib::FidString(ZipFuzzPath().c_str()));
  zip.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  if (zip.Load(0, -1, nullptr, err)) {
    for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
      QvArcLib::QvFileDetails d;
      if (zip.GetFileInArchive(i, d, err) && d.HasTimeStamp()) (void)QvWrappers::DateWithQvTimeStamp(d.TimeStamp());
    }
  }
  zip.Load(1, 2, nullptr, err);
  return 0;
}

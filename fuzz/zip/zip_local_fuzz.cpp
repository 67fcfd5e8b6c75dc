// Local headers: the first 42 bytes become a central record, the rest is the archive file (the
// record's local-header offset taken modulo its size); the local header found there is read, with its name, extra field and data descriptor,
// and checked against the central one.
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "ZipFuzzFile.h"

namespace {
struct AcceptAll : QvArcLib::QvArcCallback {
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= 42) return 0;
  ZipFuzzWrite(data + 42, size - 42);
  AcceptAll cb;
  QvArcLib::QvZipFile zip(QvLib::FidString(ZipFuzzPath().c_str()));
  zip.SetCallbacks(&cb);
  QvArcLib::QvZipEntry e;
  e.ProcessCentralHeaderFromBuffer(data, 42);
  e.localHeaderOffset %= static_cast<int64_t>(size - 42);
  e.partNumber = 0;
  e.name = QvLib::FidString("member");
  if (!zip.OpenSpannedInputFile()) return 0;
  zip.SpanInput()->SetDiskInfo(0, 0);
  zip.CreateReadBuf(4096);
  try {
    if (!zip.ReadBuf()->LSEEK_SPANNED(0, static_cast<uint64_t>(e.localHeaderOffset))) return 0;
    zip.ReadFixedLocalHeader(e);
    zip.ReadLocalHeaderFilename(e);
    zip.ReadLocalHeaderExtraData(e);
    e.CheckLocalHeaderForInconsistencies(&zip, false);
    zip.ReadLocalHeaderSha1Hash(e);
    zip.SkipOverCompressedFile(e);
    zip.ReadExtendedLocalHeader(e);
  } catch (const QvLib::QvError&) {
  }
  zip.CloseSpannedInputFile();
  return 0;
}

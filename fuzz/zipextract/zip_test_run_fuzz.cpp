// A whole test run over the input as an archive: load, then test every member with the password
// "secret" on two work items, answering every prompt with its refusal.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace {
struct Quiet : QvArcLib::QvArcCallback {
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
  int MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvArcLib::QvMsgBoxOption) override { return QvArcLib::kQvIdYes; }
};
const std::string& Path() {
  static const std::string path = [] {
    char t[] = "/tmp/qvzipxfuzzXXXXXX";
    int fd = mkstemp(t);
    if (fd >= 0) close(fd);
    return std::string(t);
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(Path().c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
  Quiet cb;
  QvArcLib::QvZipFile zip{QvLib::FidString(Path().c_str())};
  zip.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  if (!zip.Load(0, -1, nullptr, err)) return 0;
  QvArcLib::QvExtractSettings s;
  s.testing = true;
  s.maxItems = 2;
  s.password = QvLib::QvString("secret");
  QvArcLib::QvZipRunExtractor(zip, s, err);
  return 0;
}

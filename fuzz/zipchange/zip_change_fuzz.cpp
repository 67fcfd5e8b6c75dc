// Deleting members of an archive made of the fuzzer's bytes: when it loads, its first member is
// deleted into a new archive and then every member in place, so the local-header pass, the copy items
// and the end records meet hostile headers. Every run works in one private folder made at start-up.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "../support/FuzzScratch.h"

namespace {

QvArcLib::QvArcFilespec Spec(const QvLib::FidString& name) {
  QvArcLib::QvArcFilespec s;
  s.fullPath = name;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = qvfuzz::WriteInput(data, size, "in.zip"), out = qvfuzz::ScratchFolder() + "/out.zip";
  ::unlink(out.c_str());
  {
    QvArcLib::QvZipFile zip{QvLib::FidString(in.c_str())};
    QvLib::QvErrorInfo err;
    if (zip.Load(0, -1, nullptr, err) && zip.GetNumberOfFiles() > 0 && zip.Entry(0) != nullptr) {
      QvArcLib::QvArcDeleteOptions o(zip.SupportInfo());
      o.AddIncludeFilespec(Spec(zip.Entry(0)->name));
      o.SetNewArchiveName(QvLib::FidString(out.c_str()));
      zip.DeleteFiles(o, err);
    }
  }
  {
    QvArcLib::QvZipFile zip{QvLib::FidString(in.c_str())};
    QvLib::QvErrorInfo err;
    if (zip.Load(0, -1, nullptr, err) && zip.GetNumberOfFiles() > 1) {
      QvArcLib::QvArcDeleteOptions o(zip.SupportInfo());
      o.AddIncludeFilespec(Spec(QvLib::FidString("*")));
      zip.DeleteFiles(o, err);
    }
  }
  ::unlink(out.c_str());
  return 0;
}

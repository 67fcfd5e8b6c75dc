// The read-only archive classes on arbitrary files: each input is written to a scratch file, probed,
// loaded, its members' details read (their times as the object interface converts them), and
// extracted into a scratch folder that is emptied afterwards. The format is chosen at build
// time (QV_FUZZ_GZIP, QV_FUZZ_TAR, QV_FUZZ_Z, QV_FUZZ_XZ, QV_FUZZ_BZIP2).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "Wrappers/QvConversion.h"
#include "../support/FuzzScratch.h"
#if defined(QV_FUZZ_GZIP)
#include "QvArcLib/Gzip/QvGzipFile.h"
using Archive = QvArcLib::QvGzipFile;
#elif defined(QV_FUZZ_TAR)
#include "QvArcLib/Tar/QvTarFile.h"
using Archive = QvArcLib::QvTarFile;
#elif defined(QV_FUZZ_Z)
#include "QvArcLib/Z/QvZFile.h"
using Archive = QvArcLib::QvZFile;
#elif defined(QV_FUZZ_XZ)
#include "QvArcLib/Xz/QvXzFile.h"
using Archive = QvArcLib::QvXzFile;
#else
#include "QvArcLib/Bzip2/QvBzip2File.h"
using Archive = QvArcLib::QvBzip2File;
#endif

namespace {

// Goes on after every message, skips parent references and never keeps damaged output.
class Quiet : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
  int DotDotPrompt(const QvLib::FidString&) override { return QvArcLib::kQvPromptNo; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qvfuzz::WriteInput(data, size, "input.tar.gz");
  const std::string out = qvfuzz::ScratchFolder() + "/out";
  Quiet cb;
  Archive arc{QvLib::FidString(file.c_str())};
  arc.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  arc.Load(-1, -1, nullptr, err);
  if (arc.Load(0, -1, nullptr, err)) {
    for (long long i = 0; i < arc.GetNumberOfFiles(); ++i) {
      QvArcLib::QvFileDetails d;
      if (arc.GetFileInArchive(i, d, err) && d.HasTimeStamp()) (void)QvWrappers::DateWithQvTimeStamp(d.TimeStamp());
    }
    QvArcLib::QvArcExtractOptions opt(arc.SupportInfo());
    opt.SetProcessAllFiles(true);
    opt.SetOverwriteAll(true);
    opt.SetExtractTo(QvLib::FidString(out.c_str()));
    arc.ExtractFiles(opt, err);
  }
  std::error_code ec;
  std::filesystem::remove_all(out, ec);
  return 0;
}

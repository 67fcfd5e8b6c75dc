// The LHA archive class on arbitrary files: each input is written to a scratch file, probed, loaded,
// tested and extracted into a scratch folder that is emptied afterwards. Parent references and links
// out of the folder are declined, damaged output is dropped and the extraction goes on. Members may
// claim up to 4 GiB each, which the format can really hold in a few bytes, so an input whose members
// claim more than 16 MiB in all is only loaded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "../support/FuzzScratch.h"

namespace {

class Quiet : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
  int DotDotPrompt(const QvLib::FidString&) override { return QvArcLib::kQvPromptNo; }
  int MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvArcLib::QvMsgBoxOption) override {
    return QvArcLib::kQvIdNo;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = qvfuzz::WriteInput(data, size, "input.lzh");
  const std::string out = qvfuzz::ScratchFolder() + "/out";
  Quiet cb;
  QvArcLib::QvLhaFile arc{QvLib::FidString(file.c_str())};
  arc.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  arc.Load(-1, -1, nullptr, err);
  if (arc.Load(0, -1, nullptr, err)) {
    long long claimed = 0;
    for (long long i = 0; i < arc.GetNumberOfFiles(); ++i) {
      QvArcLib::QvFileDetails d;
      if (arc.GetFileInArchive(i, d, err)) claimed += d.UncompressedSize();
    }
    if (claimed > (16 << 20)) return 0;
    QvArcLib::QvArcTestOptions test(arc.SupportInfo());
    arc.TestFiles(test, err);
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

// Times the read-only archive classes: loads an archive (gzip, xz, bzip2, z or tar, chosen by the first
// argument) and, unless "list" is given, extracts everything into a folder. Prints the seconds the load
// and the extraction took, best of the given runs.
//   qv_readonly_bench FORMAT ARCHIVE OUTDIR [runs] [list]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "QvArcLib/Bzip2/QvBzip2File.h"
#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Gzip/QvGzipFile.h"
#include "QvArcLib/Tar/QvTarFile.h"
#include "QvArcLib/Xz/QvXzFile.h"
#include "QvArcLib/Z/QvZFile.h"

namespace {

class GoOn : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg&) override { return true; }
};

std::unique_ptr<QvArcLib::QvArchive> Make(const std::string& format, const QvLib::FidString& name) {
  if (format == "gzip") return std::make_unique<QvArcLib::QvGzipFile>(name);
  if (format == "xz") return std::make_unique<QvArcLib::QvXzFile>(name);
  if (format == "bzip2") return std::make_unique<QvArcLib::QvBzip2File>(name);
  if (format == "z") return std::make_unique<QvArcLib::QvZFile>(name);
  return std::make_unique<QvArcLib::QvTarFile>(name);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: qv_readonly_bench FORMAT ARCHIVE OUTDIR [runs] [list]\n");
    return 2;
  }
  int runs = argc > 4 ? std::atoi(argv[4]) : 1;
  bool listOnly = argc > 5 && std::strcmp(argv[5], "list") == 0;
  double bestLoad = 1e30, bestExtract = 1e30;
  long long members = 0;
  for (int r = 0; r < runs; ++r) {
    std::error_code ec;
    std::filesystem::remove_all(argv[3], ec);
    GoOn cb;
    auto arc = Make(argv[1], QvLib::FidString(argv[2]));
    arc->SetCallbacks(&cb);
    QvLib::QvErrorInfo err;
    double t0 = Now();
    if (!arc->Load(0, -1, nullptr, err)) {
      std::fprintf(stderr, "load failed: %d\n", err.id);
      return 1;
    }
    double t1 = Now();
    members = arc->GetNumberOfFiles();
    bestLoad = std::min(bestLoad, t1 - t0);
    if (listOnly) continue;
    QvArcLib::QvArcExtractOptions opt(arc->SupportInfo());
    opt.SetProcessAllFiles(true);
    opt.SetOverwriteAll(true);
    opt.SetExtractTo(QvLib::FidString(argv[3]));
    if (!arc->ExtractFiles(opt, err)) {
      std::fprintf(stderr, "extraction failed: %d\n", err.id);
      return 1;
    }
    bestExtract = std::min(bestExtract, Now() - t1);
  }
  std::printf("members %lld load %.3f s", members, bestLoad);
  if (!listOnly) std::printf(" extract %.3f s", bestExtract);
  std::printf("\n");
  return 0;
}

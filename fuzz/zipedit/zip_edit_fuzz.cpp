// Repair, comment, rename and split over an archive made of the fuzzer's bytes. Every run works in one private
// folder made at start-up; the outputs are removed after each run.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Edit/QvZipComments.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Edit/QvZipRename.h"
#include "QvArcLib/Zip/Repair/QvZipRepair.h"
#include "QvArcLib/Zip/Split/QvZipSplit.h"

namespace {

// The private folder, removed with its files when the process ends.
struct Scratch {
  Scratch() {
    char t[] = "/tmp/qvfuzzeditXXXXXX";
    // mkdtemp fills in the X's of t in place and returns t, or null on failure; an empty path then
    // records that there is no folder.
    const char* made = mkdtemp(t);
    path = made ? made : "";
  }
  ~Scratch() {
    // With an empty path the names below would become "/in.zip" and so on, at the root of the file
    // system.
    if (path.empty()) return;
    // rmdir removes only an empty folder, so the files go first; in.zip is still there because a
    // run unlinks just the two outputs.
    for (const char* n : {"/in.zip", "/fixed.zip", "/copy.zip"}) ::unlink((path + n).c_str());
    ::rmdir(path.c_str());
  }
  std::string path;
};

const std::string& Folder() {
  // Built on the first call and kept for every later run; its destructor runs at a normal exit,
  // not after a crash or abort.
  static Scratch scratch;
  return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (Folder().empty()) return 0;
  const std::string in = Folder() + "/in.zip", fixed = Folder() + "/fixed.zip", copy = Folder() + "/copy.zip";
  // "wb" truncates, so a short input keeps no tail of a longer one before it.
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  // Closing flushes the bytes, which must be on disk before the engine opens the file by name.
  std::fclose(f);
  ::unlink(fixed.c_str());
  ::unlink(copy.c_str());
  {
    QvArcLib::QvZipFile out{QvLib::FidString(fixed.c_str())};
    QvArcLib::QvArcFixOptions o(out.SupportInfo());
    o.SetBrokenArchiveName(QvLib::FidString(in.c_str()));
    QvArcLib::QvZipFixer fixer(out, o);
    fixer.SetThreads(1);
    QvLib::QvErrorInfo err;
    // The result is not checked: the steps below read in.zip again, whether or not the repair
    // succeeded.
    fixer.FixFiles(err);
  }
  {
    QvArcLib::QvZipFile zip{QvLib::FidString(in.c_str())};
    QvLib::QvErrorInfo err;
    if (zip.Load(0, -1, nullptr, err)) {
      QvArcLib::QvArcCommentOptions c(zip.SupportInfo());
      c.SetComment(QvLib::QvString("fuzz"));
      c.SetNewArchiveName(QvLib::FidString(copy.c_str()));
      QvArcLib::QvZipComment(zip).SetArchiveComment(c, err);
      // A new object loads the input afresh, so the rename does not start from state that the
      // comment step left in zip.
      QvArcLib::QvZipFile again{QvLib::FidString(in.c_str())};
      if (again.Load(0, -1, nullptr, err)) {
        QvArcLib::QvArcRenameOptions r(again.SupportInfo());
        r.AddRenameItem(QvArcLib::QvRenameItem(QvLib::FidString("a"), QvLib::FidString("b")));
        r.SetNewArchiveName(QvLib::FidString(copy.c_str()));
        QvArcLib::ZipRenameFiles(again, r, err);
      }
      // Outside the rename's if, so the split is tried even when the load for the rename failed.
      QvArcLib::QvZipFile split{QvLib::FidString(in.c_str())};
      if (split.Load(0, -1, nullptr, err)) {
        QvArcLib::QvArcSplitOptions s(split.SupportInfo());
        s.SetNewArchiveName(QvLib::FidString(copy.c_str()));
        s.SetSplitOption(QvArcLib::QvSplitOptions(1));
        QvArcLib::ZipSplitArchive(split, s, err);
      }
    }
  }
  ::unlink(fixed.c_str());
  ::unlink(copy.c_str());
  return 0;
}

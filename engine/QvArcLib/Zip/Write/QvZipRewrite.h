// The steps every change of a Zip archive shares. A change never touches the old archive: it writes a
// complete new archive into a temporary file (reserved with O_CREAT|O_EXCL, mode 0600, in the
// archive's own folder unless a temporary folder on the same file system is given), writes the central
// directory and end records, and then puts the new file in the old one's place with one rename in the
// archive's folder, which replaces the old file atomically. Until that rename the old archive is
// byte-identical; a failure or a kill at any moment before it leaves the old archive as it was, and
// QvZipRewrite deletes its temporary on every failure path. A temporary on another file system is first
// copied to a new temporary in the archive's folder, so the final step is always a rename there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvZip64Settings.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"

namespace QvLib {
class QvFileIO;
}

namespace QvArcLib {

class QvZipEntry;
class QvZipHost;
struct QvZipWriteState;

// A new temporary name "_ZXXXXXX" in folder (the archive's folder when folder is empty), created empty
// with O_EXCL; null when none could be made.
QvLib::FidString ZipTempName(const QvLib::FidString& archive, const QvLib::FidString& folder);

// The saving in percent, rounded half up.
int ZipPercent(uint64_t total, uint64_t part);

// Whether the upper 16 bits of the external attributes hold a Unix symbolic-link mode.
inline bool ZipIsSymlnk(uint32_t external) { return (external >> 28) == 0xA; }

struct QvZipEndSummary {
  uint64_t entries = 0;
  uint64_t entriesOnLastDisk = 0;
  uint64_t cdSize = 0;
  uint64_t cdOffset = 0;
  uint32_t cdStartDisk = 0;
  uint32_t lastDisk = 0;
  uint64_t totalUncompressed = 0;
  uint64_t totalCompressed = 0;
  bool zip64 = false;
  bool written = false;
};

// Writes every member's central header, then the end records (with the Zip64 end record and locator
// when a count reaches 0xFFFF or a size or offset 0xFFFFFFFF, or the limits of the settings). Nothing is
// written after the central headers when there are no members and no comment and this is not a delete.
// abort: asked before every 250th member; true throws code 8.
QvZipEndSummary ZipWriteTheCentralAndEndHeaders(QvSpanOutput& out, std::vector<QvZipEntry*>& members,
                                                const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
                                                const std::string& comment, bool isDelete,
                                                const std::function<bool()>& abort = {});

// Copies one member raw from the old archive (input) into out, at the output's current position. The
// local header is written anew when a touch time is given, when Zip64 extensions must be dropped or
// added, when rewriteLocal is set or the stored name changed; otherwise the old local header is copied
// byte for byte. oldOffset: the member's old local header offset; oldHeaderSize: the old local header's
// own size (30 + its name and extra lengths), or -1 to take it from the entry. A data descriptor goes
// with the member. Throws QvFatalError 12 on a failed seek or short read, 13 on a failed write.
void ZipCopy(QvZipEntry& e, QvZipWriteState& st, const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
             QvLib::QvFileIO& input, QvSpanOutput& out, int64_t oldOffset, int64_t oldHeaderSize,
             bool rewriteLocal = false);

// Turns a pipeline failure (codes 7001 to 7030) into the Zip error and throws it; any other error is
// thrown unchanged. out: the output, whose full medium turns a write failure into code 24.
[[noreturn]] void ProcessQvPipeLibError(const QvLib::QvError& error, const QvSpanOutput* out);

// Replaces archive by newFile (a rename in the archive's folder; a copy into that folder first when
// newFile lies on another file system). The new archive takes the old one's permission bits (the
// umask's default for a new archive). On success newFile names the archive; on failure the old archive
// is unchanged, newFile names wherever the new archive now is, and QvFatalError 233 (after message
// 456) or 10 (after message 457) is thrown.
void ZipReplaceOldFile(QvZipHost* host, const QvLib::FidString& archive, QvLib::FidString& newFile);

// One rewrite: reserves the temporary, opens the output over it, and on Commit closes it and replaces
// the archive. Destroyed without a commit (an exception, a failed stage), it closes the output and
// deletes the temporary.
class QvZipRewrite {
 public:
  enum Stage : int { kStageTempName = 1, kStageOpen, kStageClose, kStageReplace };

  QvZipRewrite(QvZipHost* host, const QvLib::FidString& archive, const QvLib::FidString& tempFolder = {});
  ~QvZipRewrite();
  QvZipRewrite(const QvZipRewrite&) = delete;
  QvZipRewrite& operator=(const QvZipRewrite&) = delete;

  QvSpanOutput& Begin();
  void Commit();
  // Closes and deletes the temporary now.
  void Abandon();

  QvSpanOutput& Output() { return *out_; }
  const QvLib::FidString& TempFileName() const { return temp_; }

  // Tests: called at the start of each stage; may throw to simulate a failure there.
  std::function<void(Stage)> faultHook;

 private:
  void Fault(Stage s) {
    if (faultHook) faultHook(s);
  }

  QvZipHost* host_;
  QvLib::FidString archive_;
  QvLib::FidString folder_;
  QvLib::FidString temp_;
  std::unique_ptr<QvSpanOutput> out_;
  bool committed_ = false;
};

}  // namespace QvArcLib

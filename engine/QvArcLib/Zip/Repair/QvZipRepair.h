// QvZipFixer: salvages the members of a damaged Zip archive into a new archive. The damaged file is only
// read: the member scan (QvZipScanner) walks it from its first byte without trusting its central
// directory, tests each member's data and keeps the members that pass (and those whose method it does
// not test, with their stored sizes). Each kept member is copied raw behind a new local header into a
// temporary beside the output; a new central directory and end record follow, the end record carrying
// a notice that the archive came from a repair followed by the damaged archive's own comment. The
// temporary becomes the output by one rename, and the archive object is then loaded from it.
//
// The output is the archive object's own name and must not exist yet (694, code 268); it is never
// left half-written. No member kept: 693 and code 269. The scan's notes go to the callback as messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvString.h"

namespace QvArcLib {

class QvArcFixOptions;
class QvZipEntry;
class QvZipFile;

class QvZipFixer {
 public:
  QvZipFixer(QvZipFile& archive, const QvArcFixOptions& options);

  // The whole repair: true when the output was written and loaded.
  bool FixFiles(QvLib::QvErrorInfo& err);

  // Threads of the scan's data tests (default: the processors, at most 8).
  void SetThreads(int threads) { threads_ = threads; }
  long long Kept() const { return kept_; }

  // The notice (message 681), then, when there is one, three line feeds and the old comment; cut to
  // fit in 65,535 bytes on a character boundary.
  static std::string CreateFixedZipFileComment(const std::string& oldComment);
  // The end-record comment of the damaged file (UTF-8; invalid bytes become '?'), found in its last
  // 70,096 bytes; notes 688, 409, 690 or 691 as the end records are found or not.
  std::string ProcessAnyExistingZipFileEndHeaders(long long members, bool references = false);

 private:
  void Run();
  // Duplicate-file references: the UUIDs linking references and referents, read from what is left of
  // the damaged archive's central directory (from directoryPos_), then the fields of both sides. A
  // reference whose SHA-1 is not that of its referent's contents is kept without a link.
  bool ScanForCentralHeaders(std::vector<std::unique_ptr<QvZipEntry>>& entries);
  // dataStarts: where each entry's stored bytes begin in the damaged file.
  void ManageFileReferences(std::vector<std::unique_ptr<QvZipEntry>>& entries, const std::vector<long long>& dataStarts);
  // Whether the reference's SHA-1 is that of the referent's contents (2211 or 2213 when not); a
  // referent stored or deflated is decoded here, any other one passes on the reference's size alone.
  bool ReferenceMatches(const QvZipEntry& reference, long long referenceData, const QvZipEntry& referent,
                        long long referentData, int fd);

  QvZipFile& a_;
  QvLib::FidString output_;
  QvLib::FidString broken_;
  QvLib::QvString password_;
  int threads_ = 0;
  long long kept_ = 0;
  long long directoryPos_ = -1;
  bool created_ = false;
};

bool ZipFixFiles(QvZipFile& archive, const QvArcFixOptions& options, QvLib::QvErrorInfo& err);

}  // namespace QvArcLib

// QvZipEditTarget: where an edit of a Zip archive writes. Without a new archive name it is a temporary
// beside the archive (or in the temporary folder given) that replaces the archive on Commit by one
// rename; with a new archive name, a temporary beside that name which becomes it. Destroyed without a
// commit, the temporary is deleted; the old archive is never touched before the final rename.
#pragma once

#include <memory>

#include "QvLib/FidString.h"

namespace QvArcLib {

class QvSpanOutput;
class QvZipFile;
class QvZipRewrite;

class QvZipEditTarget {
 public:
  QvZipEditTarget(QvZipFile& a, const QvLib::FidString& newArchiveName, const QvLib::FidString& tempFolder);
  ~QvZipEditTarget();
  QvSpanOutput& Open();
  QvSpanOutput& Output();
  bool ToNewArchive() const { return toNew_; }
  // Puts the new file in place; with a new archive name the archive object takes that name (543).
  void Commit();
  // Deletes the temporary.
  void Abandon();

 private:
  QvZipFile& a_;
  bool toNew_;
  QvLib::FidString target_;
  std::unique_ptr<QvZipRewrite> rw_;
};

}  // namespace QvArcLib

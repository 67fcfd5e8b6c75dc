// QvZipComment: setting the archive comment or one member's comment. The archive is written anew: every
// member is copied raw into a temporary, a new central directory and end record carry the new comments,
// and the temporary replaces the archive (or becomes the new archive the options name). When nothing
// changed and no new archive is asked for, the temporary is deleted and the archive file is untouched.
// A member comment change leaves every local header and all data as they were.
#pragma once

#include "QvLib/QvError.h"
#include "QvLib/QvString.h"

namespace QvArcLib {

class QvArcCommentOptions;
class QvZipFile;

class QvZipComment {
 public:
  explicit QvZipComment(QvZipFile& archive) : a_(archive) {}

  bool SetArchiveComment(const QvArcCommentOptions& options, QvLib::QvErrorInfo& err);
  // index: a loaded member (code 28 otherwise).
  bool SetFileComment(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err);

 private:
  bool Run(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err);
  QvZipFile& a_;
};

// The string forms: comment options over the archive's capability object, then the options form.
bool ZipSetArchiveComment(QvZipFile& archive, const QvLib::QvString& comment, QvLib::QvErrorInfo& err);
bool ZipSetFileComment(QvZipFile& archive, long long index, const QvLib::QvString& comment, QvLib::QvErrorInfo& err);

}  // namespace QvArcLib

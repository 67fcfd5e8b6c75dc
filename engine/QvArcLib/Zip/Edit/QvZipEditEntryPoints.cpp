// The Zip archive's edit operations: each entry point of the archive base class hands the archive to
// the helper that does the work (comments, renaming, splitting, repair, encryption of members).
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Edit/QvZipComments.h"
#include "QvArcLib/Zip/Edit/QvZipEncryptExisting.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Edit/QvZipRename.h"
#include "QvArcLib/Zip/Repair/QvZipRepair.h"
#include "QvArcLib/Zip/Split/QvZipSplit.h"

namespace QvArcLib {

// Forwards each edit to a short-lived helper built on this archive and returns the helper's
// result. The string forms of the comment calls wrap their text in options made from SupportInfo()
// and call the options overload, so both forms follow one path. Encryption without a results
// argument likewise goes through the form that takes one.
bool QvZipFile::SetArchiveComment(const QvLib::QvString& comment, QvLib::QvErrorInfo& err) {
  QvArcCommentOptions options(SupportInfo());
  options.SetComment(comment);
  return SetArchiveComment(options, err);
}

bool QvZipFile::SetFileComment(long long index, const QvLib::QvString& comment, QvLib::QvErrorInfo& err) {
  QvArcCommentOptions options(SupportInfo());
  options.SetComment(comment);
  return SetFileComment(index, options, err);
}

bool QvZipFile::SetArchiveComment(const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) {
  // Reaches QvZipComment::Run with index -1, which selects the archive's own comment; member
  // indexes start at 0.
  return QvZipComment(*this).SetArchiveComment(options, err);
}

bool QvZipFile::SetFileComment(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) {
  // A non-negative index without a loaded entry fails with kQvArcFileNotInArchive before the edit
  // target is opened.
  return QvZipComment(*this).SetFileComment(index, options, err);
}

bool QvZipFile::RenameFiles(const QvArcRenameOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipRenameFiles(*this).Run(options, err);
}

bool QvZipFile::SplitArchive(const QvArcSplitOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipSplitArchive(*this).Run(options, err);
}

bool QvZipFile::FixFiles(const QvArcFixOptions& options, QvLib::QvErrorInfo& err) {
  return QvZipFixer(*this, options).FixFiles(err);
}

bool QvZipFile::EncryptArchive(const QvArcEncryptOptions& options, QvLib::QvErrorInfo& err) {
  // These results are discarded on return, so this caller learns the outcome only from the bool
  // and err.
  QvArcEncryptResults results(SupportInfo());
  return EncryptArchiveWithResults(options, results, err);
}

bool QvZipFile::EncryptArchiveWithResults(const QvArcEncryptOptions& options, QvArcEncryptResults& results,
                                          QvLib::QvErrorInfo& err) {
  return QvZipEncryptFiles(*this).Run(options, &results, err);
}

}  // namespace QvArcLib

// The archive base class: the shared state, the "not supported" answers and the generic message map.
#include "QvArcLib/Core/QvArchive.h"

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvLib/QvFindFile.h"
#include "QvLib/QvFileInfo.h"

namespace QvArcLib {

// Supplies the behaviour that formats inherit: operations fail with one uniform error until a
// subclass overrides them, and small accessors keep the name, callback and attributes. A failed
// operation leaves its code in the QvErrorInfo, which the caller hands to GetErrorMessage to get a
// message id. The constructor installs the message texts, so they are in place before an archive
// can report anything.
QvArchive::QvArchive(const QvLib::FidString& archiveName) : archive_name_(archiveName) { QvInstallArcMessages(); }

QvArchive::~QvArchive() = default;

// Answers false so that a base operation can set the error and return in a single expression.
bool QvArchive::NotSupported(QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo(kQvArcOperationNotSupported, QvLib::kQvLevelFatal);
  return false;
}

int QvArchive::GetNumberOfParts() const { return 0; }

// Pure in the class yet defined here: a format has to override it, but may call
// QvArchive::AlreadyExists() for this answer. The same holds for IsReadOnly.
bool QvArchive::AlreadyExists() const { return QvLib::existingFile(archive_name_); }

bool QvArchive::IsReadOnly() const {
  QvLib::QvFindFile find(archive_name_, 255, 0, QvLib::kSkipDotOrDotDot);
  QvLib::FidString found;
  // A name without an entry counts as writable, so an archive still to be created is not reported
  // as read-only.
  if (!find.FindTheNextFile(found)) return false;
  unsigned int a = find.GetAttributes();
  // One matching bit is enough: attributes 0x21 give 0x01 and true, while 0x20 alone gives 0 and
  // false.
  return (a & (0x01 | 0x02 | 0x04 | 0x10)) != 0;
}

bool QvArchive::AddFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::MoveFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::UpdateFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::UpdateAndMoveFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::FreshenFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::FreshenAndMoveFiles(const QvArcAddOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::DeleteFiles(const QvArcDeleteOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::RenameFiles(const QvArcRenameOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::ExtractFiles(const QvArcExtractOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::TestFiles(const QvArcTestOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::TestFiles(const QvArcExtTestOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::FixFiles(const QvArcFixOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::PasswordCheck(const QvArcTestOptions&, const QvArcExtractOptions&, QvLib::QvErrorInfo& err) {
  return NotSupported(err);
}
bool QvArchive::SplitArchive(const QvArcSplitOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::EncryptArchive(const QvArcEncryptOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::EncryptArchiveWithResults(const QvArcEncryptOptions&, QvArcEncryptResults&, QvLib::QvErrorInfo& err) {
  return NotSupported(err);
}
bool QvArchive::GetArchiveComment(QvLib::QvString& comment, QvLib::QvErrorInfo& err) const {
  // Emptied before failing, so a caller that ignores the result does not go on with an old
  // comment.
  comment.MakeEmpty();
  return NotSupported(err);
}
bool QvArchive::GetFileComment(long long, QvLib::QvString& comment, QvLib::QvErrorInfo& err) const {
  comment.MakeEmpty();
  return NotSupported(err);
}
bool QvArchive::SetArchiveComment(const QvLib::QvString&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::SetFileComment(long long, const QvLib::QvString&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::SetArchiveComment(const QvArcCommentOptions&, QvLib::QvErrorInfo& err) { return NotSupported(err); }
bool QvArchive::SetFileComment(long long, const QvArcCommentOptions&, QvLib::QvErrorInfo& err) {
  return NotSupported(err);
}

// Codes 0 to 15 take ids 100 to 115, and 17 carries on at 116 because 16 sits apart at 137; 34
// therefore ends at 133. Codes 35 to 37 and negative ones match no branch.
bool QvArchive::GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const {
  message.id = -1;
  int c = err.id;
  int id = -1;
  if (c >= 0 && c <= 15) id = 100 + c;
  else if (c == 16) id = 137;
  else if (c >= 17 && c <= 34) id = 99 + c;
  else if (c == 38) id = 138;
  // On this path only the id has been changed, to -1; the library field keeps what the caller had
  // in it.
  if (id < 0) return false;
  message.id = id;
  message.library = QvLib::kLibraryArchive;
  return true;
}

// The previous pointer lets a caller install its callback for a while and put the old one back.
// The object has to outlive its use here, as the archive does not own it.
QvArcCallback* QvArchive::SetCallbacks(QvArcCallback* callbacks) {
  QvArcCallback* previous = callbacks_;
  callbacks_ = callbacks;
  return previous;
}
QvArcCallback* QvArchive::Callbacks() { return callbacks_; }
void QvArchive::SetAppAttributes(QvAppAttributes* attributes) { app_attributes_ = attributes; }
QvAppAttributes* QvArchive::AppAttributes() { return app_attributes_; }
// Changes only the stored string. AlreadyExists and IsReadOnly look at the new name from the next
// call on.
void QvArchive::SetArchiveName(const QvLib::FidString& name) { archive_name_ = name; }
QvLib::FidString QvArchive::ArchiveName() const { return archive_name_; }

}  // namespace QvArcLib

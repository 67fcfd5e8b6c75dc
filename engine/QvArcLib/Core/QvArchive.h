// QvArchive: the abstract archive every format derives from. It keeps the archive file name, the
// callback and the application attributes (neither pointer owned), and fixes the calling convention of
// the archive operations: each takes a QvLib::QvErrorInfo& last and answers true on success. The base
// versions answer "not supported" (code 2, level 40); GetErrorMessage maps the generic codes to the
// archive library's messages and is every format's fallback for codes it does not own.
#pragma once

#include <memory>

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvArcSupportInfo.h"
#include "QvArcLib/Core/QvArcTypes.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvLib/FidString.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvString.h"

namespace QvArcLib {

class QvArcCallback;
class QvAppAttributes;

class QvArchive {
 public:
  explicit QvArchive(const QvLib::FidString& archiveName);
  QvArchive(const QvArchive&) = delete;
  QvArchive& operator=(const QvArchive&) = delete;
  virtual ~QvArchive();

  virtual bool IsLoaded() const = 0;
  virtual bool IsFullyLoaded() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual long long GetNumberOfFiles() const = 0;
  virtual int GetNumberOfParts() const;  // 0
  // Whether anything (file or folder) exists at the archive name.
  virtual bool AlreadyExists() const = 0;
  // True when the archive name's entry carries read-only, hidden, folder or system.
  virtual bool IsReadOnly() const = 0;
  virtual bool IsDuplicateReferenceExists() const = 0;
  virtual QvArcType GetArchiveType() const = 0;
  // Reads members first..last (last -1: to the end); both negative: only examine the file.
  virtual bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) = 0;
  virtual void Unload() = 0;
  virtual bool EncryptedFilesAreLoaded() const = 0;
  virtual long long NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) = 0;
  virtual bool GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) = 0;

  virtual bool AddFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool MoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool UpdateFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool UpdateAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool FreshenFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool FreshenAndMoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  virtual bool DeleteFiles(const QvArcDeleteOptions& options, QvLib::QvErrorInfo& err);
  virtual bool RenameFiles(const QvArcRenameOptions& options, QvLib::QvErrorInfo& err);
  virtual bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err);
  virtual bool TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err);
  virtual bool TestFiles(const QvArcExtTestOptions& options, QvLib::QvErrorInfo& err);
  virtual bool FixFiles(const QvArcFixOptions& options, QvLib::QvErrorInfo& err);
  virtual bool PasswordCheck(const QvArcTestOptions& test, const QvArcExtractOptions& extract, QvLib::QvErrorInfo& err);
  virtual bool SplitArchive(const QvArcSplitOptions& options, QvLib::QvErrorInfo& err);
  virtual bool EncryptArchive(const QvArcEncryptOptions& options, QvLib::QvErrorInfo& err);
  virtual bool EncryptArchiveWithResults(const QvArcEncryptOptions& options, QvArcEncryptResults& results,
                                         QvLib::QvErrorInfo& err);
  // The base versions empty the comment and answer "not supported".
  virtual bool GetArchiveComment(QvLib::QvString& comment, QvLib::QvErrorInfo& err) const;
  virtual bool GetFileComment(long long index, QvLib::QvString& comment, QvLib::QvErrorInfo& err) const;
  virtual bool SetArchiveComment(const QvLib::QvString& comment, QvLib::QvErrorInfo& err);
  virtual bool SetFileComment(long long index, const QvLib::QvString& comment, QvLib::QvErrorInfo& err);
  virtual bool SetArchiveComment(const QvArcCommentOptions& options, QvLib::QvErrorInfo& err);
  virtual bool SetFileComment(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err);
  // Generic codes: c 0..15 -> 100+c, 16 -> 137, c 17..34 -> 99+c, 38 -> 138 (library 3). Other codes:
  // false with the message id -1.
  virtual bool GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const;
  virtual std::shared_ptr<QvArcSupportInfo> SupportInfo() const = 0;

  virtual QvArcCallback* SetCallbacks(QvArcCallback* callbacks);  // answers the previous pointer
  virtual QvArcCallback* Callbacks();
  virtual void SetAppAttributes(QvAppAttributes* attributes);
  virtual QvAppAttributes* AppAttributes();
  virtual void SetArchiveName(const QvLib::FidString& name);
  virtual QvLib::FidString ArchiveName() const;

 protected:
  // Sets code 2 at level 40 and answers false.
  static bool NotSupported(QvLib::QvErrorInfo& err);

 private:
  QvLib::FidString archive_name_;
  QvArcCallback* callbacks_ = nullptr;
  QvAppAttributes* app_attributes_ = nullptr;
};

}  // namespace QvArcLib

// QvLhaFile: the engine's archive class for LHA archives (archive type 6). It owns no open file
// between operations: each operation builds an LhArchive on the archive's name, works through it on
// the caller's thread and drops it; between operations it keeps only the member details Load built.
//
// This step lists archives: Load (with a member range, or the probe), the lookups, the error texts.
// Member times are stored as seconds since 1970 in UTC at every header level; the engine's time stamps
// hold local time, so they are converted on the way in.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "QvArcLib/Core/QvArcSupportInfo.h"
#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Lha/LhArchive.h"

namespace QvArcLib {

// The capabilities of the listing step: members are listed; extraction, testing and changes are not
// offered yet, so the option setters refuse them.
class QvLhaSupportInfo : public QvArcSupportInfo {
 public:
  bool SupportsExtractFiles() const override { return false; }
  bool SupportsExtractStripPath() const override { return false; }
  bool SupportsExtractNoPath() const override { return false; }
  bool SupportsExtractOverwriteNone() const override { return false; }
  bool SupportsExtractOverwriteAll() const override { return false; }
  bool SupportsExtractCaseInsensitive() const override { return false; }
  bool SupportsExtractProcessAllFiles() const override { return false; }
  bool SupportsExtractRestoreHRSAttr() const override { return false; }
  bool SupportsExtractMatchEntireFilespec() const override { return false; }
  bool SupportsExtractTarget() const override { return false; }
};

class QvLhaFile : public QvArchive {
 public:
  explicit QvLhaFile(const QvLib::FidString& archiveName);
  ~QvLhaFile() override;

  bool IsLoaded() const override { return loaded_; }
  bool IsFullyLoaded() const override { return loaded_ && !partial_; }
  bool IsEmpty() const override { return details_.empty(); }
  long long GetNumberOfFiles() const override { return static_cast<long long>(details_.size()); }
  bool AlreadyExists() const override { return QvArchive::AlreadyExists(); }
  bool IsReadOnly() const override { return QvArchive::IsReadOnly(); }
  bool IsDuplicateReferenceExists() const override { return false; }
  QvArcType GetArchiveType() const override { return kQvArcTypeLha; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  void Unload() override;
  bool EncryptedFilesAreLoaded() const override { return false; }
  long long NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) override;
  bool GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) override;
  bool GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const override;
  std::shared_ptr<QvArcSupportInfo> SupportInfo() const override { return support_; }

  // The engine code of a library code (0; 1100 to 1148; 8 for an abort; 4 for memory).
  static int TranslateLhaErrorCodes(LhError code);
  // The engine's method code of a library method index (23 to 34, 1 for an unknown id).
  static QvCompressionMethod MethodCode(int method_index);
  // One member's details from its header.
  static void PopulateFileDetails(const LhHeader& h, QvFileDetails& d);

 private:
  std::vector<std::unique_ptr<QvFileDetails>> details_;
  std::mutex mutex_;
  std::shared_ptr<QvArcSupportInfo> support_;
  bool loaded_ = false;
  bool partial_ = false;
};

}  // namespace QvArcLib

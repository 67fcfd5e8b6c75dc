// QvLhaFile: the engine's archive class for LHA archives (archive type 6). It owns no open file
// between operations: each operation builds an LhArchive (a QvLhArchiveExt bound to this object) on the
// archive's name, works through it on the caller's thread and drops it; between operations it keeps
// only the member details Load built.
//
// The member list, its lookups, the callback forwarders under the object's mutex and the include
// matching are the read-only formats' frame; this class adds the LHA library's error codes, extraction
// and test (QvLhaExtract.cpp) and the changes (QvLhaChange.cpp), each of which writes a complete new
// archive and replaces the old one only when it is whole. Member times are stored as seconds since 1970
// in UTC at every header level; the engine's time stamps hold local time, so they are converted.
#pragma once

#include <memory>
#include <vector>

#include "QvArcLib/Core/QvFileDetails.h"
#include "QvArcLib/Lha/LhArchive.h"
#include "QvArcLib/Lha/QvLhaSupportInfo.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"

namespace QvArcLib {

enum QvLhaOperationType : int32_t {
  kLhaOpNone = 0,
  kLhaOpAdd = 1,
  kLhaOpDelete = 2,
  kLhaOpUpdate = 3,
  kLhaOpFreshen = 4,
  kLhaOpMove = 5,
  kLhaOpExtract = 6,
  kLhaOpTest = 7,
};

class QvLhArchiveExt;

class QvLhaFile : public QvReadOnlyArchive {
 public:
  explicit QvLhaFile(const QvLib::FidString& archiveName);
  ~QvLhaFile() override;

  bool AlreadyExists() const override { return QvArchive::AlreadyExists(); }
  bool IsReadOnly() const override { return QvArchive::IsReadOnly(); }
  QvArcType GetArchiveType() const override { return kQvArcTypeLha; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;

  bool AddFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool MoveFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool UpdateFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool FreshenFiles(const QvArcAddOptions& options, QvLib::QvErrorInfo& err) override;
  bool DeleteFiles(const QvArcDeleteOptions& options, QvLib::QvErrorInfo& err) override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  using QvArchive::TestFiles;
  bool TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) override;

  // The engine code of a library code (0; 1100 to 1148; 8 for an abort; 4 for memory).
  static int TranslateLhaErrorCodes(LhError code);
  // The status line shown for a library code (915 to 926, 919 for any other).
  static int TranslateErrorCodeToRscID(LhError code);
  // The engine's method code of a library method index (23 to 34, 1 for an unknown id).
  static QvCompressionMethod MethodCode(int method_index);
  // One member's details from its header.
  static void PopulateFileDetails(const LhHeader& h, QvFileDetails& d);

  // The store-path option of a filespec turned into a list entry: the name, the folder inside the
  // archive (empty for none), the count of leading characters not stored, and the list flags.
  void GetFilespec(const QvArcFilespec& spec, std::string& name, std::string& base, int& strip, uint32_t& flags) const;

 protected:
  int BandCode(int) const override { return 0; }
  int OwnMessageId(int code) const override { return code >= 1100 && code <= 1148 ? code - 150 : -1; }

 private:
  friend class QvLhArchiveExt;

  bool PreAddNotification(const QvLib::FidString& name);
  // Adds bytes to the progress, reports the percentage and answers false when the user aborts.
  bool UpdateProgressInfo(long long bytes);
  bool FilenameIsLoaded(const QvLib::FidString& name, size_t index) const;
  bool FilenameIsIncluded(const QvArcExtractOptions* options, const QvLib::FidString& name, unsigned long& strip) const;
  void CalculateWorkload(LhArchive& archive, const QvArcExtractOptions* options);
  // Opens the archive for reading; a failure shows 905 (not LHA) or 906 and is thrown on.
  void OpenForReading(LhArchive& archive);
  // Records a caught library code, engine error or other exception in err at its level.
  static void RecordLhaFailure(QvLib::QvErrorInfo& err);

  bool ChangeLhaFile(QvLhaOperationType op, const QvArcAddOptions& options, QvLib::QvErrorInfo& err,
                     std::vector<QvLib::FidString>* trash);
  bool ChangeAndTrash(QvLhaOperationType op, bool trash, const QvArcAddOptions& options, QvLib::QvErrorInfo& err);
  bool MoveToTrash(const QvArcAddOptions& options, const std::vector<QvLib::FidString>& names, QvLib::QvErrorInfo& err);
  void ConvertDeleteToAddOptions(const QvArcDeleteOptions& from, QvArcAddOptions& to) const;

  std::vector<QvLib::FidString>* trash_ = nullptr;
  QvLhaOperationType operation_ = kLhaOpNone;
  bool removing_ = false;  // the change is in place and the added files are being removed
};

}  // namespace QvArcLib

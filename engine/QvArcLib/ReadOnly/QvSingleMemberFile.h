// QvSingleMemberFile: the frame of the formats that hold one compressed member (gzip, bzip2, xz,
// compress). Load reads the archive file's size and times and parses the header into slot 0; the
// member is named after the archive file where the header gives no name (the derivation asks the user
// at most once per archive name). ExtractFiles parses the header again, applies the include, overwrite
// and parent-reference checks before anything is created, and lets the format decode into one target.
// A failed decode removes an interrupted target or offers to keep a damaged one as "CORRUPT.<name>".
#pragma once
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"

namespace QvPipeLib {
class QvPipe;
}

namespace QvArcLib {

struct QvSingleMemberRules {
  int messageBase;        // extracting, not loaded, empty, cannot open
  bool magicEveryLoad;    // bzip2 and compress check the magic first in every call
  bool additiveProgress;  // compress counts by addition; the others raise to a file position
};

class QvSingleMemberFile : public QvReadOnlyArchive {
 public:
  QvSingleMemberFile(const QvLib::FidString& archiveName, QvSingleMemberRules rules);
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  void SetArchiveName(const QvLib::FidString& name) override;

  // The member name derived from an archive name by the format's rules; false when not derivable
  // (then `built` is the suggestion).
  virtual bool ZExtension(const QvLib::FidString& archiveName, QvLib::FidString& built) const = 0;

 protected:
  // Checks the magic at the current position (leaving the position as the format needs); throws 25.
  virtual void ReadHeader(QvLib::QvFileIO& io) = 0;
  // Parses the header from the current position; fills details when given; answers the header length.
  virtual long long ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                          QvFileDetails* details) = 0;
  // Progress bytes of the header already consumed.
  virtual long long HeaderProgress(long long headerLength) const = 0;
  // Decodes every stream into the open target.
  virtual void Decode(QvLib::QvFileIO& in, QvLib::QvFileIO& out, long long headerLength, long long fileSize) = 0;

  // The member name: the derived name, or the remembered / prompted one.
  QvLib::FidString MemberName();
  // The file rule: the archive's modification time, else 1980-01-01 12:00:00.
  static QvLib::QvTimeStamp FileRuleTime(const QvLib::_fileinfo_QvTimeStamp& info);
  // Runs one pipe; a node failure drains the queues and becomes QvFatalError of the translated code.
  void RunPipe(QvPipeLib::QvPipe& pipe);
  // Raises (or adds to) the done bytes, drains the queues, reports and polls for abort (code 8).
  void UpdateProgressInfo(long long bytes);
  void OpenArchive(QvLib::QvFileIO& io, QvLib::_fileinfo_QvTimeStamp& info);

  QvSingleMemberRules rules_;
  QvLib::FidString remembered_;
};

// Splits the last component of a name into stem and extension (after the last ".", if any).
void QvSplitArchiveName(const QvLib::FidString& archiveName, std::wstring& stem, std::wstring& ext, bool& hasExt);
bool QvEqualNoCase(const std::wstring& a, const wchar_t* b);

}  // namespace QvArcLib

// QvTarFile: tar archives (pre-POSIX, ustar, old GNU, pax) as read-only archives. Load walks the
// header chains (GNU long names, pax "path" and "size", skipped global, ACL and long-link data) and
// seeks over member data; extraction walks them again, checks every target for parent references
// before creating any of its folders, creates each target exclusively and keeps it open, and writes a
// small member straight from the read buffer (a large one, or one converted to CR LF, through the
// pipe). The archive is read through one large buffer (QvTarReader). Sparse and multi-volume members are refused with a message; links
// come out as empty regular files, so no later member can be written through one.
#pragma once
#include <memory>
#include <set>
#include <vector>
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
#include "QvArcLib/Tar/QvTarReader.h"
#include "QvLib/QvFileIO.h"

namespace QvPipeLib {
class QvProgressTracker;
class QvCrLfConverter;
}  // namespace QvPipeLib

namespace QvArcLib {

// What one header chain decoded.
struct QvTarHeaderState {
  QvLib::FidString name;
  unsigned mode = 0;
  long long mtime = 0;
  long long size = 0;
  int kind = 0;  // 1 pre-POSIX, 2 old GNU, 3 ustar, 4 pax
  char type = 0;
};

class QvTarFile : public QvReadOnlyArchive {
 public:
  explicit QvTarFile(const QvLib::FidString& archiveName);
  ~QvTarFile() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeTar; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;

 protected:
  int BandCode(int pipeCode) const override;
  int OwnMessageId(int code) const override;

 private:
  // Decodes the next member's header chain; false at the end of the archive. Without withTime the
  // record gets no time stamp (the local-time conversion asks the system for the zone every time).
  bool NextMember(QvTarReader& in, QvTarHeaderState& state, QvFileDetails& details, bool withTime = true);
  // The member's local time stamp: the one loaded for it, else converted from the header.
  void SetMemberTime(QvFileDetails& details, long long index, long long mtime) const;
  bool DecodeChain(QvTarReader& in, QvTarHeaderState& state);
  void DecodeCommon(const uint8_t* block, QvTarHeaderState& state);
  long long FromNum(const uint8_t* field, int length);
  void ReadExtraData(QvTarReader& in, long long size, std::string& data);
  void SkipData(QvTarReader& in, long long size);
  [[noreturn]] void BadHeader();
  [[noreturn]] void NotSupported();
  [[noreturn]] void ReadFailure();
  bool FilenameIsLoaded(const QvLib::FidString& name, long long index) const;
  void OpenArchive(QvLib::QvFileIO& io);
  // Writes one file member to its open target: small members straight from the read buffer, large
  // ones and CR/LF conversion through the pipe. The target is closed on return, its time set.
  void ExtractMember(QvTarReader& in, int fd, const QvLib::FidString& target, long long size, bool crlf,
                     const QvFileDetails& record, long long mtime);
  void CopyData(QvTarReader& in, int fd, long long size);
  void PipeData(QvTarReader& in, QvLib::QvFileIO& out, long long size, bool crlf);
  void AddProgress(long long bytes);

  std::unique_ptr<QvPipeLib::QvProgressTracker> tracker_;
  std::unique_ptr<QvPipeLib::QvCrLfConverter> crlf_;
  long long file_size_ = 0;
  mutable std::set<QvLib::FidString> loaded_names_;  // FilenameIsLoaded's index, built on demand
};

void QvRegisterTarFormat();

}  // namespace QvArcLib

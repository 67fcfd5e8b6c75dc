// QvTarFile: tar archives (pre-POSIX, ustar, old GNU, pax) as read-only archives. Load walks the
// header chains (GNU long names, pax "path" and "size", skipped global, ACL and long-link data) and
// seeks over member data; extraction walks them again, checks every target for parent references
// before creating any of its folders, and streams each file's data through the pipe, optionally
// converting line ends to CR LF. Sparse and multi-volume members are refused with a message; links
// come out as empty regular files, so no later member can be written through one.
#pragma once
#include <memory>
#include <vector>
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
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
  // Decodes the next member's header chain; false at the end of the archive.
  bool NextMember(QvLib::QvFileIO& io, QvTarHeaderState& state, QvFileDetails& details);
  bool DecodeChain(QvLib::QvFileIO& io, QvTarHeaderState& state);
  void DecodeCommon(const uint8_t* block, QvTarHeaderState& state);
  long long FromNum(const uint8_t* field, int length);
  void ReadExtraData(QvLib::QvFileIO& io, long long size, std::string& data);
  void SkipData(QvLib::QvFileIO& io, long long size);
  [[noreturn]] void BadHeader();
  [[noreturn]] void NotSupported();
  [[noreturn]] void ReadFailure();
  bool FilenameIsLoaded(const QvLib::FidString& name, long long index) const;
  void OpenArchive(QvLib::QvFileIO& io);
  void ExtractData(QvLib::QvFileIO& io, QvLib::QvFileIO& out, long long size, bool crlf);
  void CopyData(QvLib::QvFileIO& io, QvLib::QvFileIO& out, long long size);
  void PipeData(QvLib::QvFileIO& io, QvLib::QvFileIO& out, long long size, bool crlf);
  void AddProgress(long long bytes);

  std::unique_ptr<QvPipeLib::QvProgressTracker> tracker_;
  std::unique_ptr<QvPipeLib::QvCrLfConverter> crlf_;
  long long file_size_ = 0;
  std::vector<char> copy_buffer_;
};

void QvRegisterTarFormat();

}  // namespace QvArcLib

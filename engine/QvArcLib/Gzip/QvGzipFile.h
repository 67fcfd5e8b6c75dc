// QvGzipFile: a gzip file as a read-only archive of one member. The first header gives the member's
// name (ISO-8859-1, as gzip stores it), time and compressed size; extraction inflates every member of
// the file into one target, checking each trailer's CRC-32, and ignores trailing bytes that do not
// start another valid header.
#pragma once
#include <memory>
#include "QvArcLib/ReadOnly/QvSingleMemberFile.h"

namespace QvPipeLib {
class QvProgressTracker;
class QvInflate;
class QvCrcCalculator;
}  // namespace QvPipeLib

namespace QvArcLib {

class QvGzipFile : public QvSingleMemberFile {
 public:
  explicit QvGzipFile(const QvLib::FidString& archiveName);
  ~QvGzipFile() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeGzip; }
  bool ZExtension(const QvLib::FidString& archiveName, QvLib::FidString& built) const override;

 protected:
  int BandCode(int pipeCode) const override;
  int OwnMessageId(int code) const override { return code >= 1200 && code <= 1215 ? code - 50 : -1; }
  void ReadHeader(QvLib::QvFileIO& io) override;
  long long ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                  QvFileDetails* details) override;
  long long HeaderProgress(long long headerLength) const override { return headerLength; }
  void Decode(QvLib::QvFileIO& in, QvLib::QvFileIO& out, long long headerLength, long long fileSize) override;

 private:
  [[noreturn]] void HandleArchiveReadError();
  void ReadByte(QvLib::QvFileIO& io, uint8_t& b);
  long long ProcessFileFooterInfo(QvLib::QvFileIO& io, uint32_t crc);
  long long RunMember(QvLib::QvFileIO& in, QvLib::QvFileIO& out, bool first);

  std::unique_ptr<QvPipeLib::QvProgressTracker> tracker_;
  std::unique_ptr<QvPipeLib::QvInflate> inflate_;
  std::unique_ptr<QvPipeLib::QvCrcCalculator> crc_;
};

void QvRegisterGzipFormat();

}  // namespace QvArcLib

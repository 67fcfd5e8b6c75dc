// QvXzFile: an xz file as a read-only archive of one member named after the file. Listing reads the
// stream footers and indexes from the end of the file for the decompressed size; extraction decodes
// every stream, skipping the zero padding between streams (a multiple of 4 bytes, at most 64 KiB).
#pragma once
#include "QvArcLib/ReadOnly/QvStreamFile.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"

namespace QvArcLib {

class QvXzFile : public QvStreamFile {
 public:
  explicit QvXzFile(const QvLib::FidString& archiveName);
  ~QvXzFile() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeXz; }
  // The sum of the uncompressed sizes in every stream's index; false when a footer, index or stream
  // header does not check out. Leaves the file at offset 0.
  static bool GetUncompressedSize(QvLib::QvFileIO& io, long long& size);

 protected:
  void ReadHeader(QvLib::QvFileIO& io) override;
  long long ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                  QvFileDetails* details) override;
  long long HeaderProgress(long long) const override { return 0; }
  QvPipeLib::QvLinkNode& Decoder() override;
  long long Consumed() override { return decoder_ ? static_cast<long long>(decoder_->StreamBytes()) : 0; }
  long long AfterStream(QvLib::QvFileIO& io) override;
  void ExtraDetails(QvLib::QvFileIO& io, QvFileDetails& details) override;

 private:
  std::unique_ptr<QvPipeLib::QvXzDecoder> decoder_;
};

void QvRegisterXzFormat();

}  // namespace QvArcLib

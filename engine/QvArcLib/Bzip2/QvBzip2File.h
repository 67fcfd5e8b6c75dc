// QvBzip2File: a bzip2 file as a read-only archive of one member named after the file; extraction
// decodes every stream of the file, back to back, into one target.
#pragma once
#include "QvArcLib/ReadOnly/QvStreamFile.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"

namespace QvArcLib {

class QvBzip2File : public QvStreamFile {
 public:
  explicit QvBzip2File(const QvLib::FidString& archiveName);
  ~QvBzip2File() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeBzip2; }

 protected:
  void ReadHeader(QvLib::QvFileIO& io) override;
  long long HeaderProgress(long long) const override { return 0; }
  QvPipeLib::QvLinkNode& Decoder() override;
  long long Consumed() override { return decoder_ ? decoder_->TotalBytesRead() : 0; }

 private:
  std::unique_ptr<QvPipeLib::QvBunzip2> decoder_;
};

void QvRegisterBzip2Format();

}  // namespace QvArcLib

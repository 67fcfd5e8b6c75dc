// QvZFile: a Unix compress (.Z) file as a read-only archive of one member named after the file;
// extraction runs the LZC decoder once over everything after the two magic bytes.
#pragma once
#include "QvArcLib/ReadOnly/QvStreamFile.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZC.h"

namespace QvArcLib {

class QvZFile : public QvStreamFile {
 public:
  explicit QvZFile(const QvLib::FidString& archiveName);
  ~QvZFile() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeZ; }

 protected:
  void ReadHeader(QvLib::QvFileIO& io) override;
  long long HeaderProgress(long long) const override { return 2; }
  QvPipeLib::QvLinkNode& Decoder() override;
  long long Consumed() override { return 0; }
  bool SingleRun() const override { return true; }

 private:
  std::unique_ptr<QvPipeLib::QvUnLZC> decoder_;
};

void QvRegisterZFormat();

}  // namespace QvArcLib

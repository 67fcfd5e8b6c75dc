// QvStreamFile: the one-member formats whose decoder node reads whole streams (bzip2, xz, compress).
// Each pipe runs the format's decoder from the current file position; the format says how many bytes
// it consumed and what may follow a stream (xz: zero padding). Streams repeat to the end of the file,
// unless the format decodes in one run.
#pragma once
#include <memory>
#include "QvArcLib/ReadOnly/QvSingleMemberFile.h"

namespace QvPipeLib {
class QvProgressTracker;
class QvLinkNode;
}  // namespace QvPipeLib

namespace QvArcLib {

class QvStreamFile : public QvSingleMemberFile {
 public:
  QvStreamFile(const QvLib::FidString& archiveName, QvSingleMemberRules rules, int bandBase, const wchar_t* const* exts,
               const wchar_t* tarExt1, const wchar_t* tarExt2, bool safeName, QvCompressionMethod method);
  ~QvStreamFile() override;
  bool ZExtension(const QvLib::FidString& archiveName, QvLib::FidString& built) const override;

 protected:
  int BandCode(int pipeCode) const override;
  int OwnMessageId(int code) const override;
  long long ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                  QvFileDetails* details) override;
  void Decode(QvLib::QvFileIO& in, QvLib::QvFileIO& out, long long headerLength, long long fileSize) override;

  // The decoder, reset for a new stream.
  virtual QvPipeLib::QvLinkNode& Decoder() = 0;
  virtual long long Consumed() = 0;
  // After a stream: skips what may follow it (answers its length); false: decode in one run only.
  virtual long long AfterStream(QvLib::QvFileIO&) { return 0; }
  virtual bool SingleRun() const { return false; }
  virtual void ExtraDetails(QvLib::QvFileIO&, QvFileDetails&) {}

  std::unique_ptr<QvPipeLib::QvProgressTracker> tracker_;

 private:
  int band_base_;
  const wchar_t* const* exts_;  // the plain extension, then the "x" + 2 letters form
  const wchar_t* tar1_;
  const wchar_t* tar2_;
  bool safe_name_;
  QvCompressionMethod method_;
};

}  // namespace QvArcLib

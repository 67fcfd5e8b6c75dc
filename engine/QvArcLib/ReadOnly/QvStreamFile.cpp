// The stream loop, name derivation and error band of the bzip2, xz and compress classes.
#include "QvArcLib/ReadOnly/QvStreamFile.h"

#include "QvLib/QvSafeNames.h"
#include "QvPipeLib/LinkNodes/Check/QvProgressTracker.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"

namespace QvArcLib {

// Decodes a compressed file stream by stream and gives its formats their shared naming and error
// codes. Decode builds one pipe per stream around the subclass's Decoder, then uses Consumed and
// AfterStream to find where the next stream starts. ZExtension derives the member name that
// ProcessFileHeaderInfo reports, and BandCode and OwnMessageId lead from a pipe error to the
// format's own code and from there to its message. The extension table and strings are kept as
// pointers, so they must outlive the object.
QvStreamFile::QvStreamFile(const QvLib::FidString& archiveName, QvSingleMemberRules rules, int bandBase,
                           const wchar_t* const* exts, const wchar_t* tarExt1, const wchar_t* tarExt2, bool safeName,
                           QvCompressionMethod method)
    : QvSingleMemberFile(archiveName, rules), band_base_(bandBase), exts_(exts), tar1_(tarExt1), tar2_(tarExt2),
      safe_name_(safeName), method_(method) {}

QvStreamFile::~QvStreamFile() = default;

// The index in the table is the offset into the format's band of ten codes: with base 2101, pipe
// code 7015 at index 8 becomes 2109. An unlisted code gives 0.
int QvStreamFile::BandCode(int pipeCode) const {
  static const int kPipe[] = {7003, 7004, 7005, 7006, 7007, 7008, 7009, 7010, 7015, 7016};
  for (int i = 0; i < 10; ++i)
    if (kPipe[i] == pipeCode) return band_base_ + i;
  return 0;
}

int QvStreamFile::OwnMessageId(int code) const {
  if (code < band_base_ || code > band_base_ + 9) return -1;
  if (band_base_ == 2101) {  // xz numbers its rows from the shutdown code
    static const int kRows[] = {2021, 2022, 2020, 2023, 2024, 2025, 2026, 2027, 2028, 2029};
    return kRows[code - band_base_];
  }
  return code - 50;
}

bool QvStreamFile::ZExtension(const QvLib::FidString& archiveName, QvLib::FidString& built) const {
  std::wstring stem, ext;
  bool hasExt;
  QvSplitArchiveName(archiveName, stem, ext, hasExt);
  // The tar forms are tried first, because they replace the extension instead of dropping it: stem
  // "a" gives "a.tar".
  if (hasExt && (QvEqualNoCase(ext, tar1_) || (tar2_ && QvEqualNoCase(ext, tar2_)))) {
    built = QvLib::FidString(stem + L".tar");
    return true;
  }
  for (const wchar_t* const* e = exts_; *e; ++e) {
    if (hasExt && QvEqualNoCase(ext, *e)) {
      built = QvLib::FidString(stem);
      // The bare stem counts as derived only if it still has an extension: "a.txt" is accepted,
      // while "a" is just a suggestion.
      return stem.find(L'.') != std::wstring::npos;
    }
  }
  if (hasExt) {
    for (const wchar_t* const* e = exts_; *e; ++e) {
      std::wstring tail(*e);
      if (tail.size() == 1) {  // compress: any extension ending in "z" gives stem.ext-without-z
        if (ext.size() >= 2 && (ext.back() == L'z' || ext.back() == L'Z')) {
          built = QvLib::FidString(stem + L"." + ext.substr(0, ext.size() - 1));
          return true;
        }
      } else if (ext.size() == tail.size() + 1 && QvEqualNoCase(ext.substr(1), tail.c_str())) {
        // With table entry "yy", the extension "cyy" gives ".c": its first letter is what remains
        // of the original extension.
        built = QvLib::FidString(stem + L"." + ext.substr(0, 1));
        return true;
      }
    }
  }
  built = QvLib::FidString(hasExt ? stem + L"." + ext : stem);
  return false;
}

long long QvStreamFile::ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                              QvFileDetails* details) {
  long long pos = io.Tell();
  if (details == nullptr) return 0;
  details->Reset();
  QvLib::FidString name = MemberName();
  if (safe_name_) {
    name.ConvertToUnixStyle();
    QvLib::QvMakeFileidSecure(name);
  }
  details->SetFilename(name);
  // A failed Tell is negative and counts as position 0.
  details->SetCompressedSize(static_cast<long long>(info.size) - (pos > 0 ? pos : 0));
  details->SetTimeStamp(FileRuleTime(info));
  details->SetFileAttributes(QvLib::QvFileAttributes());
  details->SetCompressionMethod(method_);
  ExtraDetails(io, *details);
  return 0;
}

void QvStreamFile::Decode(QvLib::QvFileIO& in, QvLib::QvFileIO& out, long long, long long size) {
  if (!tracker_) tracker_ = std::make_unique<QvPipeLib::QvProgressTracker>(progress_, queue1_, queue2_);
  long long pos = in.Tell();
  bool first = true;
  for (;;) {
    QvPipeLib::QvFileIn source(in, queue1_, queue2_);
    QvPipeLib::QvFileOut target(out, queue1_, queue2_);
    QvPipeLib::QvPipe pipe(queue1_, queue2_, source);
    // The tracker sits in the first pipe only; after each stream UpdateProgressInfo reports the
    // position reached.
    if (first || SingleRun()) {
      tracker_->Reset();
      pipe.AddNode(*tracker_);
    }
    pipe.AddNode(Decoder());
    pipe.SetTargetNode(target);
    RunPipe(pipe);
    if (SingleRun()) return;
    first = false;
    // The next start comes from the decoder's count, not from where the pipe left the file. A
    // stream at 0 that consumed 100 bytes and is followed by 4 skipped bytes puts the next one at
    // 104.
    pos += Consumed();
    if (in.Seek(pos, QvLib::kQvSeekBegin) < 0) throw QvLib::QvFatalError(kQvArcReadFailed);
    pos += AfterStream(in);
    UpdateProgressInfo(pos);
    if (pos >= size) return;
    if (in.Seek(pos, QvLib::kQvSeekBegin) < 0) throw QvLib::QvFatalError(kQvArcReadFailed);
  }
}

}  // namespace QvArcLib

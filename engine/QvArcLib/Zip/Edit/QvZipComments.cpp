// Archive and member comments: the members are copied raw, the comments go into the new central
// directory and end record (as UTF-8; a member comment also gets a Unicode comment field when its
// header is not flagged UTF-8), and the archive is loaded again from the new file.
#include "QvArcLib/Zip/Edit/QvZipComments.h"

#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Edit/QvZipEditSteps.h"
#include "QvArcLib/Zip/Edit/QvZipEditTarget.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"

namespace QvArcLib {

bool QvZipComment::SetArchiveComment(const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) {
  return Run(-1, options, err);
}

bool QvZipComment::SetFileComment(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) {
  return Run(index, options, err);
}

bool QvZipComment::Run(long long index, const QvArcCommentOptions& options, QvLib::QvErrorInfo& err) {
  return ZipEditRun(a_, err, [&] {
    ZipEditRequireFile(a_);
    ZipEditEnsureFullyLoaded(a_);
    if (a_.IsReadOnly()) throw QvLib::QvFatalError(kQvArcReadOnly);
    if (index >= 0 && !a_.Entry(index)) throw QvLib::QvFatalError(kQvArcFileNotInArchive);
    ZipEditCheckEndRecords(a_);
    ZipEditEnsureSinglePart(a_);
    ZipEditReadLocalHeaders(a_);

    QvZipEditTarget target(a_, options.NewArchiveName(), QvLib::FidString());
    bool changed = target.ToNewArchive();
    QvSpanOutput& out = target.Open();
    const QvZip64Settings s = GetZip64TestSettings();
    const std::string wanted = std::string(options.Comment().Utf8());
    std::string archiveComment = ZipEditArchiveComment(a_);
    if (index >= 0) {
      QvZipEntry& e = *a_.Entry(index);
      if (std::string(e.Comment().Utf8()) != wanted) {
        e.SetComment(options.Comment());
        e.commentChanged = true;
        ZipAdjustFileComment(e, true);
        changed = true;
      }
    }
    a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(542, QvLib::kLibraryArchive));
    ZipEditCopyAllMembers(a_, out, s);
    if (index < 0 && wanted != archiveComment) {
      if (wanted.size() > 0xFFFF) throw QvLib::QvFatalError(kQvArcBadOption);
      archiveComment = wanted;
      changed = true;
    }
    a_.CloseSpannedInputFile();
    if (!changed) {
      target.Abandon();
      a_.PercentComplete(100);
      return ZipEditReload(a_, err);
    }
    std::vector<QvZipEntry*> members;
    for (long long i = 0; i < a_.GetNumberOfFiles(); ++i) members.push_back(a_.Entry(i));
    a_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
    // An archive without members keeps its end record also when its comment goes.
    ZipWriteTheCentralAndEndHeaders(out, members, nullptr, s, archiveComment, members.empty(),
                                    [&] { return a_.AbortByUser(); });
    target.Commit();
    a_.PercentComplete(100);
    return ZipEditReload(a_, err);
  });
}

bool ZipSetArchiveComment(QvZipFile& archive, const QvLib::QvString& comment, QvLib::QvErrorInfo& err) {
  QvArcCommentOptions options(archive.SupportInfo());
  options.SetComment(comment);
  return QvZipComment(archive).SetArchiveComment(options, err);
}

bool ZipSetFileComment(QvZipFile& archive, long long index, const QvLib::QvString& comment, QvLib::QvErrorInfo& err) {
  QvArcCommentOptions options(archive.SupportInfo());
  options.SetComment(comment);
  return QvZipComment(archive).SetFileComment(index, options, err);
}

}  // namespace QvArcLib

// The load and extraction skeleton of the one-member formats.
#include "QvArcLib/ReadOnly/QvSingleMemberFile.h"

#include <unistd.h>

#include <cwctype>
#include <cwchar>

#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"
#include "QvLib/QvHooks.h"
#include "QvPipeLib/Pipe/QvPipe.h"

namespace QvArcLib {

// Loads and extracts archives that hold one member, leaving header parsing and decoding to the
// format through ReadHeader, ProcessFileHeaderInfo and Decode. Load must succeed first;
// ExtractFiles then opens the file again, parses the header anew and goes on only if the name
// still equals the loaded one. remembered_ keeps a prompted or built name the same across both
// passes. Errors thrown in either pass end up in err through RunOnArchiveFile.
QvSingleMemberFile::QvSingleMemberFile(const QvLib::FidString& archiveName, QvSingleMemberRules rules)
    : QvReadOnlyArchive(archiveName, std::make_shared<QvReadOnlySupportInfo>()), rules_(rules) {}

// The remembered name belongs to the former archive and would otherwise be returned for the new
// one.
void QvSingleMemberFile::SetArchiveName(const QvLib::FidString& name) {
  QvArchive::SetArchiveName(name);
  remembered_ = QvLib::FidString();
}

// Cuts at the last separator of either kind, then at the last dot: "/tmp/data.tar.gz" gives
// "data.tar" and "gz". hasExt tells "name." (true, empty ext) from "name" (false).
void QvSplitArchiveName(const QvLib::FidString& archiveName, std::wstring& stem, std::wstring& ext, bool& hasExt) {
  std::wstring name = archiveName.ToWstring();
  size_t slash = name.find_last_of(L"/\\");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  hasExt = dot != std::wstring::npos;
  stem = hasExt ? name.substr(0, dot) : name;
  ext = hasExt ? name.substr(dot + 1) : std::wstring();
}

bool QvEqualNoCase(const std::wstring& a, const wchar_t* b) {
  size_t n = wcslen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

// When ZExtension gives no name, the user is asked once. An empty answer yields a default, "data"
// or "data." both becoming "data.out", which is remembered so that later calls don't ask again.
QvLib::FidString QvSingleMemberFile::MemberName() {
  QvLib::FidString built;
  if (ZExtension(ArchiveName(), built)) return built;
  if (remembered_.IsEmpty()) {
    QvLib::FidString answer;
    if (!FilenamePrompt(built, answer)) throw QvLib::QvFatalError(kQvArcInterrupted);
    if (!answer.IsEmpty()) remembered_ = ShrGetSimpleName(answer);
  }
  if (!remembered_.IsEmpty()) return remembered_;
  std::wstring text = built.ToWstring();
  if (text.empty() || text.back() != L'.') text += L'.';
  text += L"out";
  remembered_ = QvLib::FidString(text);
  return remembered_;
}

QvLib::QvTimeStamp QvSingleMemberFile::FileRuleTime(const QvLib::_fileinfo_QvTimeStamp& info) {
  if (info.lastWrite.IsSet()) return info.lastWrite;
  return QvLib::QvTimeStamp(1980, 1, 1, 12, 0, 0, 0);
}

void QvSingleMemberFile::OpenArchive(QvLib::QvFileIO& io, QvLib::_fileinfo_QvTimeStamp& info) {
  bool ok = QvLib::getFileInfo(ArchiveName(), &info, QvLib::kFIDates, true) && io.SetFilename(ArchiveName()) &&
            io.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyNone, 0x180);
  if (!ok) {
    FatalErrorMessage(NameMsg(rules_.messageBase + 3));
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
}

// Two negative bounds only check the header and leave the archive unloaded, though the result is
// true. A first above 0 lies past the only member, so a null slot is stored and the load counts as
// partial.
bool QvSingleMemberFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  Unload();
  QvLib::QvFileIO io;
  bool ok = RunOnArchiveFile(io, err, [&] {
    QvLib::_fileinfo_QvTimeStamp info;
    OpenArchive(io, info);
    if (rules_.magicEveryLoad) ReadHeader(io);
    if (first < 0 && last < 0) {
      if (!rules_.magicEveryLoad) ReadHeader(io);
      return;
    }
    if (first <= 0) {
      auto details = std::make_unique<QvFileDetails>();
      ProcessFileHeaderInfo(io, info, details.get());
      entries_.push_back(std::move(details));
    } else {
      entries_.push_back(nullptr);
      partial_ = true;
    }
    loaded_ = true;
  });
  if (!ok) Unload();
  return ok;
}

void QvSingleMemberFile::RunPipe(QvPipeLib::QvPipe& pipe) {
  try {
    QvReadOnlyExtractCallBack cb(*this);
    pipe.Execute(cb);
  } catch (const QvLib::QvError& e) {
    // Messages the nodes have posted reach the callback before the failure code is thrown.
    ProcessMessageQueues();
    throw QvLib::QvFatalError(TranslatePipeLibError(e.GetID()));
  }
}

void QvSingleMemberFile::UpdateProgressInfo(long long bytes) {
  // With additiveProgress bytes is an increment, otherwise a position that may only move forward:
  // at 100, a position of 150 adds 50 and one of 80 adds nothing.
  if (rules_.additiveProgress) {
    progress_.AddToCurrentBytes(bytes);
  } else if (bytes > progress_.GetCurrentBytes()) {
    progress_.AddToCurrentBytes(bytes - progress_.GetCurrentBytes());
  }
  ProcessMessageQueues();
  if (Callbacks() == nullptr) return;
  PercentComplete(progress_.GetPercentComplete());
  if (AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
}

bool QvSingleMemberFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  QvLib::QvFileIO io;
  bool ok = RunOnArchiveFile(io, err, [&] {
    CheckMembersToExtract(rules_.messageBase + 1, rules_.messageBase + 2);
    QvLib::_fileinfo_QvTimeStamp info;
    OpenArchive(io, info);
    if (rules_.magicEveryLoad) ReadHeader(io);
    if (Callbacks() == nullptr) _qvlib_assert(L"QvArcLib/ReadOnly/QvSingleMemberFile", __LINE__);
    ShrFileOSI checker(&callback_mutex_, Callbacks(), options.OverwriteNone(), options.OverwriteAll());
    ShrFolderSet folders;
    QvFileDetails details;
    long long hdr = ProcessFileHeaderInfo(io, info, &details);
    QvLib::FidString name = details.Filename();
    unsigned long strip = 0;
    // The slot is null after a partial load, so it is tested before its name is read. An unwanted
    // member is no error.
    bool wanted = FilenameIsIncluded(options, name, strip) && entries_[0] && entries_[0]->Filename() == name;
    if (wanted) {
      // Progress is measured against the size of the archive file, not of the output.
      long long size = static_cast<long long>(info.size);
      progress_.ResetToZero();
      progress_.SetTotalBytes(size);
      progress_.AddToCurrentBytes(HeaderProgress(hdr));
      QvLib::FidString target = options.ExtractTo();
      folders.SetBaseFolder(target);
      ShrCreateTargetFilename(name, options.NoPath(), target, strip);
      int dots = checker.CheckParentReference(target);
      if (dots == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      // Stays at skip when the parent reference check answers neither 0 nor cancel, so no folder
      // or file is created.
      int answer = kShrSkip;
      if (dots == 0) {
        if (!ShrCreateFolders(target, folders)) throw QvLib::QvSevereError(kQvArcCannotCreateFolder);
        answer = checker.HandleOverwriteAndSecurityIssues(target, details);
      }
      if (answer == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (answer == kShrCannotCreate) throw QvLib::QvSevereError(kQvArcCreateFailed);
      if (answer == kShrSkip || answer == kShrDevice) {
        // Both forms end at the full size: with 10 of 1000 counted, the additive one adds 990 and
        // the other passes 1000.
        UpdateProgressInfo(rules_.additiveProgress ? size - progress_.GetCurrentBytes() : size);
      } else {
        SetStatusText(TextMsg(rules_.messageBase, ShrGetSimpleName(name)));
        SetViewLastText(TextMsg(rules_.messageBase, name));
        QvLib::QvFileIO out;
        if (!out.SetFilename(target) || !out.Open(0x8302, QvLib::kQvShareDenyReadWrite, 0x180))
          throw QvLib::QvSevereError(kQvArcCreateFailed);
        try {
          Decode(io, out, hdr, size);
        } catch (const QvLib::QvError& e) {
          out.Close();
          // An interrupted extraction removes its partial output at once, while for other QvErrors
          // the checker asks first. The rethrow keeps the original error for err.
          if (e.GetID() == kQvArcInterrupted) {
            ::unlink(out.Utf8Name().c_str());
          } else {
            checker.AskForPermissionToDestroy(target);
          }
          throw;
        } catch (...) {
          out.Close();
          ::unlink(out.Utf8Name().c_str());
          throw;
        }
        out.Close();
        // Set after the close, since a later write would change the file time again.
        if (details.HasTimeStamp()) ShrSetFileTime(target, details.TimeStamp());
        ShrSetFileAttributes(target, details.FileAttributes(), options.RestoreHRSAttr(), true);
        // A refusal here ends the operation as interrupted but leaves the finished file in place.
        if (!PostExtractNotification(target)) throw QvLib::QvFatalError(kQvArcInterrupted);
      }
    }
  });
  // Runs after success and failure alike, so messages still queued are delivered.
  ProcessMessageQueues();
  return ok;
}

}  // namespace QvArcLib

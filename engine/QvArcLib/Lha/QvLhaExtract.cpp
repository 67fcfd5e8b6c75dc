// QvLhaFile's extraction and test: the headers are walked once more through a QvLhArchiveExt, the
// members the caller asked for are decoded into their targets (or only checked against their CRC-16),
// and the shared extraction support decides on overwrites, ".." paths and damaged output.
//
// Every folder of a target is examined with lstat, so a link member never becomes a way out of the
// target folder: a link whose own target is absolute or climbs out is made only when the parent-folder
// question allows it, and a later member below a link stops there. Modes keep their permission bits
// only; a link gets its time on itself and no mode.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/Lha/QvLhArchiveExt.h"
#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileAttributes.h"

namespace QvArcLib {

namespace {

constexpr uint32_t kExtractTestOnly = 0x10000;
constexpr uint32_t kExtractKeepPartial = 0x20000;

// Sets the running operation for a scope and restores the previous one on every exit.
class OperationScope {
 public:
  OperationScope(QvLhaOperationType& slot, QvLhaOperationType op) : slot_(slot), saved_(slot) { slot = op; }
  ~OperationScope() { slot_ = saved_; }
  OperationScope(const OperationScope&) = delete;
  OperationScope& operator=(const OperationScope&) = delete;

 private:
  QvLhaOperationType& slot_;
  QvLhaOperationType saved_;
};

std::string Utf8(const QvLib::FidString& s) { return std::string(s.Utf8()); }
QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

bool IsLink(const LhHeader& h) { return (h.unix_mode & 0xF000) == 0xA000; }

// Whether this system can make a file at the path: shorter than PATH_MAX, no component past NAME_MAX.
bool PathFits(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start > NAME_MAX) return false;
    start = end + 1;
  }
  return true;
}

// A stored Unix mode (permission bits only), else what a new file or folder gets here: 0666 or 0777
// (0444 for a read-only file) less the umask.
void SetExtractedMode(const LhHeader& h, const QvLib::FidString& target, bool folder) {
  if (h.has_unix_mode) {
    ShrSetArchiveMode(target, h.unix_mode, folder);
    return;
  }
  mode_t mode = folder ? 0777 : 0666;
  if (!folder && (h.attribute & 0x01)) mode = 0444;
  QvLib::QvApplyModeToFile(Utf8(target), mode);
}

}  // namespace

void QvLhaFile::OpenForReading(LhArchive& archive) {
  try {
    archive.OpenArchive();
  } catch (LhError code) {
    SetViewLastText(NameMsg(code == 131 ? 905 : 906));
    throw;
  }
}

bool QvLhaFile::FilenameIsIncluded(const QvArcExtractOptions* options, const QvLib::FidString& name,
                                   unsigned long& strip) const {
  strip = 0;
  if (options == nullptr || options->ProcessAllFiles()) return true;
  return QvReadOnlyArchive::FilenameIsIncluded(*options, name, strip);
}

bool QvLhaFile::FilenameIsLoaded(const QvLib::FidString& name, size_t index) const {
  if (!loaded_) return true;
  if (index < entries_.size() && entries_[index] && entries_[index]->Filename() == name) return true;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (i != index && entries_[i] && entries_[i]->Filename() == name) return true;
  return false;
}

void QvLhaFile::CalculateWorkload(LhArchive& archive, const QvArcExtractOptions* options) {
  progress_.ResetToZero();
  const int64_t at = archive.SeekHeader(-1);
  long long total = 0;
  LhHeader h;
  for (size_t n = 0; archive.ReadHeader(h); ++n) {
    QvFileDetails d;
    PopulateFileDetails(h, d);
    unsigned long strip = 0;
    if (FilenameIsIncluded(options, d.Filename(), strip) && FilenameIsLoaded(d.Filename(), n))
      total += static_cast<long long>(h.unpacked_size);
    archive.SkipMember(h);
  }
  archive.SeekHeader(at);
  progress_.SetTotalBytes(total);
}

bool QvLhaFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  OperationScope scope(operation_, kLhaOpExtract);
  err = QvLib::QvErrorInfo();
  bool result = true;
  try {
    CheckMembersToExtract(927, 928);
    QvLhArchiveExt a(Utf8(ArchiveName()), *this);
    OpenForReading(a);
    if (Callbacks() == nullptr) _qvlib_assert(L"QvArcLib/Lha/QvLhaExtract", __LINE__);
    const QvLib::FidString folder = options.ExtractTo();
    a.SetExtractRoot(Utf8(folder));
    ShrFolderSet folders;
    folders.SetBaseFolder(folder);
    ShrFileOSI osi(&callback_mutex_, Callbacks(), options.OverwriteNone(), options.OverwriteAll(), folders);
    CalculateWorkload(a, &options);

    LhHeader h;
    for (size_t n = 0; a.ReadHeader(h); ++n) {
      QvFileDetails d;
      PopulateFileDetails(h, d);
      const QvLib::FidString member = d.Filename();
      const long long size = static_cast<long long>(h.unpacked_size);
      unsigned long strip = 0;
      if (!FilenameIsIncluded(&options, member, strip) || !FilenameIsLoaded(member, n)) {
        a.SkipMember(h);
        continue;
      }
      auto skip = [&] {
        if (!UpdateProgressInfo(size)) throw QvLib::QvFatalError(kQvArcInterrupted);
        a.SkipMember(h);
      };
      QvLib::FidString name = member;
      QvLib::FidString target = folder;
      ShrCreateTargetFilename(name, options.NoPath(), target, strip);
      const bool isFolder = d.FileAttributes().Directory() && !IsLink(h);
      if (isFolder && options.NoPath()) {
        skip();
        continue;
      }
      if (!PathFits(Utf8(target))) {
        // Refused before any of its folders is made: nothing of it is left behind.
        SetViewLastText(TextMsg(908, member));
        err = QvLib::QvErrorInfo(TranslateLhaErrorCodes(123), QvLib::kQvLevelFatal);
        result = false;
        skip();
        if (!osi.AskToContinueWithNext()) break;
        continue;
      }
      // The whole path is checked for ".." before any of its folders is made.
      const int prep = osi.PrepareFolders(target);
      if (prep == kShrSkip) {
        skip();
        continue;
      }
      if (prep == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (prep != kShrWrite) {
        SetViewLastText(TextMsg(904, target));
        throw QvLib::QvFatalError(1146);
      }
      SetStatusText(TextMsg(900, ShrGetSimpleName(member)));
      SetViewLastText(TextMsg(900, member));
      const std::string path = Utf8(target);

      if (isFolder) {
        struct stat st {};
        const bool there = ::lstat(path.c_str(), &st) == 0;
        if ((there && !S_ISDIR(st.st_mode)) || (!there && ::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)) {
          SetViewLastText(TextMsg(904, target));
          throw QvLib::QvFatalError(1146);
        }
        SetExtractedMode(h, target, true);
        skip();
        continue;
      }

      if (IsLink(h) && ShrLinkTargetEscapes(member, Fid(h.link_target))) {
        // A link out of the target folder is one more parent-folder question.
        bool allowed = osi.allowParentReferences;
        if (!allowed && !osi.skipParentReferences) {
          switch (osi.DotDotPrompt(target)) {
            case kQvPromptYes: allowed = true; break;
            case kQvPromptYesToAll: allowed = osi.allowParentReferences = true; break;
            case kQvPromptNo: break;
            case kQvPromptNoToAll: osi.skipParentReferences = true; break;
            default: throw QvLib::QvFatalError(kQvArcInterrupted);
          }
        }
        if (!allowed) {
          ProcessMessage(QvLib::kQvLevelWarning, TextMsg(201, target));
          skip();
          continue;
        }
      }

      const int answer = osi.HandleOverwriteAndSecurityIssues(target, d);
      if (answer == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
      if (answer == kShrCannotCreate) throw QvLib::QvSevereError(31);
      if (answer != kShrWrite) {
        skip();
        continue;
      }

      progress_.SaveState();
      try {
        a.ExtractMember(h, path, kExtractKeepPartial);
      } catch (LhError code) {
        if (code == 12 || code == 15 || code == 135) {
          SetViewLastText(NameMsg(907));
          throw;
        }
        if (code == 120) {
          ::unlink(path.c_str());
          throw QvLib::QvFatalError(kQvArcInterrupted);
        }
        SetViewLastText(TextMsg(908, member));
        err = QvLib::QvErrorInfo(TranslateLhaErrorCodes(code), QvLib::kQvLevelFatal);
        result = false;
        if (!osi.AskForPermissionToDestroy(target)) break;
        progress_.RestoreState();
        if (!UpdateProgressInfo(size)) throw QvLib::QvFatalError(kQvArcInterrupted);
        if (!osi.AskToContinueWithNext()) break;
        continue;
      }
      if (IsLink(h)) {
        ShrSetPathTime(target, h.mtime);  // on the link itself; a link has no mode of its own
      } else {
        SetExtractedMode(h, target, false);
        if (!h.has_unix_mode) ShrSetFileAttributes(target, d.FileAttributes(), options.RestoreHRSAttr(), true);
        ShrSetPathTime(target, h.mtime);
      }
      if (!PostExtractNotification(target)) throw QvLib::QvFatalError(kQvArcInterrupted);
    }
    a.CloseArchive(false);
    return result;
  } catch (...) {
    RecordLhaFailure(err);
    return false;
  }
}

bool QvLhaFile::TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  if (options.TestOption() == 0) return true;
  if (options.TestOption() != 1) {
    err = QvLib::QvErrorInfo(kQvArcOptionNotSupported, QvLib::kQvLevelFatal);
    return false;
  }
  OperationScope scope(operation_, kLhaOpTest);
  try {
    CheckMembersToExtract(929, 930);
    QvLhArchiveExt a(Utf8(ArchiveName()), *this);
    OpenForReading(a);
    CalculateWorkload(a, nullptr);
    LhHeader h;
    for (size_t n = 0; a.ReadHeader(h); ++n) {
      QvFileDetails d;
      PopulateFileDetails(h, d);
      const QvLib::FidString member = d.Filename();
      if (!FilenameIsLoaded(member, n)) {
        a.SkipMember(h);
        continue;
      }
      SetStatusText(TextMsg(901, ShrGetSimpleName(member)));
      try {
        a.ExtractMember(h, h.name, kExtractTestOnly);
      } catch (LhError code) {
        if (code == 120) throw QvLib::QvFatalError(kQvArcInterrupted);
        SetViewLastText(TextMsg(902, member));
        SetViewLastText(TextMsg(908, member));
        throw;
      }
      SetViewLastText(TextMsg(903, member));
    }
    a.CloseArchive(false);
    return true;
  } catch (...) {
    RecordLhaFailure(err);
    return err.id == 0;
  }
}

}  // namespace QvArcLib

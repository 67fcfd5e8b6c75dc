// The overwrite and security decisions of one extraction run, and the questions after a damaged member.
// The target is examined with lstat (a link at the target's name is replaced, never written through),
// devices, pipes and sockets are refused without being opened, and a new target is created with
// O_CREAT | O_EXCL | O_NOFOLLOW so nothing but a fresh regular file is ever written.
#include "QvArcLib/Core/ShrFileOSI.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvFileInfo.h"

namespace QvArcLib {
namespace {

// Decides whether an extraction target may be written, and answers with a kShr code the caller
// must act on. OpenNewTarget tries an exclusive create first and turns to
// HandleOverwriteAndSecurityIssues only when that fails; both go through CheckParentReference, as
// does PrepareFolders. A "to all" answer is kept as a flag in the object and settles later targets
// without a prompt, so the object has to live as long as the run. Calls to the callback are made
// under the shared lock.
constexpr wchar_t kUnit[] = L"src/QvArcLib/ShareLib/Src/ShrFileOSI";

// An uninitialised name becomes an empty string, which the callers then refuse with a test for
// empty.
std::string Utf8(const QvLib::FidString& s) { return s.IsInitialized() ? std::string(s.Utf8()) : std::string(); }

QvLib::QvMsg ArcMsg(int id) { return QvLib::QvMsg(id, QvLib::kLibraryArchive); }

// Scoped lock that accepts a null mutex and then does nothing. The destructor unlocks even if the
// callback throws. The mutex is not recursive, so a callback must not call back into a method that
// takes the same lock.
class Locked {
 public:
  explicit Locked(std::mutex* m) : m_(m) {
    if (m_) m_->lock();
  }
  ~Locked() {
    if (m_) m_->unlock();
  }

 private:
  std::mutex* m_;
};

// Expects st from lstat. A link counts as unprotected because the link itself is replaced, not the
// file it points to; attributes that can't be read also count as unprotected.
bool IsProtected(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return false;
  QvLib::QvFileAttributes a;
  if (!a.GetAttributesForFile(path)) return false;
  return a.ReadOnly() || a.Hidden() || a.System();
}

}  // namespace

ShrFileOSI::ShrFileOSI(std::mutex* lock, QvArcCallback* callback, bool overwriteNone, bool overwriteAll)
    : skipExisting(overwriteNone), overwriteExisting(overwriteAll), lock_(lock), callback_(callback) {
  QvInstallArcMessages();
  // With a default in place of null, the methods below can use callback_ without testing it.
  if (callback_ == nullptr) callback_ = &default_callback_;
}

ShrFileOSI::ShrFileOSI(std::mutex* lock, QvArcCallback* callback, bool overwriteNone, bool overwriteAll,
                       ShrFolderSet& folders)
    : ShrFileOSI(lock, callback, overwriteNone, overwriteAll) {
  // Only the address is kept, so the caller's set must outlive the calls to PrepareFolders.
  folders_ = &folders;
}

int ShrFileOSI::PrepareFolders(const QvLib::FidString& target) {
  // The parent reference is settled before any folder is created, so a skipped or cancelled target
  // leaves no new folders behind.
  int parent = CheckParentReference(target);
  if (parent != kShrWrite) return parent;
  if (folders_ == nullptr || !ShrCreateFolders(target, *folders_)) return kShrCannotCreate;
  return kShrWrite;
}

void ShrFileOSI::SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& text) {
  // Silences status lines, and with them Log, but not the prompts or the message of Refuse, which
  // go to the callback directly.
  if (quiet) return;
  Locked l(lock_);
  callback_->SetStatusText(option, text);
}

int ShrFileOSI::ReplacePrompt(const QvOverwriteInfo& info) {
  Locked l(lock_);
  return callback_->ReplacePrompt(info);
}

int ShrFileOSI::DotDotPrompt(const QvLib::FidString& target) {
  Locked l(lock_);
  return callback_->DotDotPrompt(target);
}

int ShrFileOSI::AttributePrompt(const QvLib::FidString& target) {
  Locked l(lock_);
  return callback_->AttributePrompt(target);
}

int ShrFileOSI::MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind) {
  Locked l(lock_);
  return callback_->MsgBox(message, caption, kind);
}

void ShrFileOSI::Log(int id, const QvLib::FidString& path) {
  QvLib::QvMsg m = ArcMsg(id);
  m.AddStringParameter(path.c_str());
  SetStatusText(kQvStatusLog, m);
}

void ShrFileOSI::Refuse(const QvLib::FidString& target) {
  QvLib::QvMsg m = ArcMsg(kShrRefusedParentReference);
  m.AddStringParameter(ShrMemberPartOf(target).c_str());
  Locked l(lock_);
  callback_->ProcessMessage(QvLib::kQvLevelSevere, m);
}

int ShrFileOSI::CheckParentReference(const QvLib::FidString& target) {
  if (!ShrHasParentReferenceInMember(target)) return kShrWrite;
  // One target can come through here several times, from PrepareFolders and again from
  // OpenNewTarget. Remembering the accepted name avoids a second prompt and a second 207 line.
  // Only the latest name is kept.
  if (target.IsInitialized() && accepted_parent_reference_.IsInitialized() && accepted_parent_reference_ == target)
    return kShrWrite;
  bool accepted = false;
  // Permission is tested first, so it wins if both flags are set.
  if (allowParentReferences) {
    accepted = true;
  } else if (skipParentReferences) {
    Log(201, target);
    return kShrSkip;
  } else {
    switch (DotDotPrompt(target)) {
      case kQvPromptYes:
        accepted = true;
        break;
      case kQvPromptNo:
        Log(201, target);
        return kShrSkip;
      case kQvPromptYesToAll:
        allowParentReferences = true;
        accepted = true;
        break;
      case kQvPromptNoToAll:
        skipParentReferences = true;
        Log(201, target);
        return kShrSkip;
      // Any answer other than the four above counts as a cancel, and the refusal is reported.
      default:
        Refuse(target);
        return kShrCancel;
    }
  }
  if (accepted) {
    Log(207, target);
    accepted_parent_reference_ = target;
  }
  return kShrWrite;
}

int ShrFileOSI::HandleOverwriteAndSecurityIssues(const QvLib::FidString& target, const QvFileDetails& member) {
  std::string path = Utf8(target);
  if (path.empty()) return kShrCannotCreate;
  struct stat st;
  // lstat also finds a link whose target is missing; stat would report nothing there. Any failure
  // of lstat counts as "not there" and leaves the verdict to the create below.
  bool exists = ::lstat(path.c_str(), &st) == 0;

  // 1. An existing target.
  if (exists && !overwriteExisting) {
    // Reached only when overwriteExisting is false, so overwriting wins if both flags are set.
    if (skipExisting) {
      Log(203, target);
      return kShrSkip;
    }
    QvOverwriteInfo info;
    info.existingFile = target;
    info.existingTimeStamp = QvLib::processTimestamp(QvLib::fromTimeT(st.st_mtime));
    info.existingSize = static_cast<long long>(st.st_size);
    info.newName = ShrGetSimpleName(target);
    if (member.HasTimeStamp()) info.newTimeStamp = member.TimeStamp();
    info.newSize = member.HasUncompressedSize() ? member.UncompressedSize() : 0;
    info.sizesKnown = true;
    switch (ReplacePrompt(info)) {
      case kQvPromptYes:
        // Yes covers this target only, and the parent and attribute checks still follow.
        break;
      case kQvPromptNo:
        return kShrSkip;
      case kQvPromptYesToAll:
        overwriteExisting = true;
        break;
      case kQvPromptNoToAll:
        skipExisting = true;
        return kShrSkip;
      case kQvReplaceCancel:
        return kShrCancel;
      // An unknown answer is reported through the assertion hook. If that returns, the run is
      // cancelled rather than the file overwritten.
      default:
        _qvarclib_assert(kUnit, __LINE__);
        return kShrCancel;
    }
  }

  // 2. A parent reference (unless CheckParentReference already accepted this target; it logs 207).
  int parent = CheckParentReference(target);
  if (parent != kShrWrite) return parent;

  // 3. A read-only, hidden or system target.
  bool cleared = false;
  if (exists && IsProtected(path, st)) {
    if (overwriteProtectedTargets) {
      cleared = true;
    } else if (skipProtectedTargets) {
      Log(202, target);
      return kShrSkip;
    } else {
      switch (AttributePrompt(target)) {
        case kQvPromptYes:
          cleared = true;
          break;
        case kQvPromptNo:
          Log(202, target);
          return kShrSkip;
        case kQvPromptYesToAll:
          overwriteProtectedTargets = true;
          cleared = true;
          break;
        case kQvPromptNoToAll:
          skipProtectedTargets = true;
          Log(202, target);
          return kShrSkip;
        default:
          return kShrCancel;
      }
    }
    // Done only after consent, so a skipped target keeps its attributes.
    if (cleared) QvLib::QvSetFileAttributes(target, 0);
  }

  // 4. Info lines.
  if (cleared) Log(208, target);

  // 5. The file system: devices and pipes are never opened; anything else at the name is replaced.
  if (exists) {
    // These tests come before the unlink, so a device, pipe or socket stays where it is. As st
    // comes from lstat, a link to a device is not caught here: the link is removed and a regular
    // file takes its name.
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
      Log(204, target);
      return kShrDevice;
    }
    if (S_ISFIFO(st.st_mode)) {
      Log(205, target);
      return kShrDevice;
    }
    if (S_ISSOCK(st.st_mode)) {
      Log(206, target);
      return kShrDevice;
    }
    // A directory is left alone. The create below then fails because the name is taken, and the
    // answer is kShrCannotCreate; a failed unlink surfaces the same way.
    if (!S_ISDIR(st.st_mode)) ::unlink(path.c_str());
  }
  // O_EXCL makes the create fail if anything, even a link, has appeared at the name since the
  // unlink. The mode 0666 is narrowed by the process umask.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved at once, because building the message may change errno. A denied permission gives
    // message 209; anything else, such as a full disk, gives 210.
    int e = errno;
    QvLib::QvMsg m = ArcMsg((e == EACCES || e == EPERM) ? 209 : 210);
    std::string reason = std::string(::strerror(e)) + ". ";
    m.AddStringParameter(QvLib::FidString(reason.c_str()).c_str());
    m.AddStringParameter(target.c_str());
    SetStatusText(kQvStatusLog, m);
    return kShrCannotCreate;
  }
  struct stat made;
  bool regular = ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode);
  ::close(fd);
  if (!regular) {
    Log(206, target);
    return kShrDevice;
  }
  // An empty file now stands at the target and its descriptor is closed, so the caller has to open
  // it without O_EXCL.
  return kShrWrite;
}

// On kShrWrite the caller owns fd and must close it; with any other answer fd is -1.
int ShrFileOSI::OpenNewTarget(const QvLib::FidString& target, const QvFileDetails& member, int& fd) {
  fd = -1;
  std::string path = Utf8(target);
  if (path.empty()) return kShrCannotCreate;
  // Must precede the create, which would otherwise leave a file at a target the user has yet to
  // accept.
  int parent = CheckParentReference(target);
  if (parent != kShrWrite) return parent;
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd >= 0) return kShrWrite;  // a new regular file: O_EXCL never opens what was there
  // Something is at the name (or the create failed): the full decisions, with their prompts and log.
  int answer = HandleOverwriteAndSecurityIssues(target, member);
  if (answer != kShrWrite) return answer;
  // The file was created just before, so O_CREAT and O_EXCL are absent. O_NOFOLLOW and the fstat
  // test confirm that the name still leads to a regular file.
  fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  struct stat made;
  if (fd >= 0 && (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode))) {
    ::close(fd);
    fd = -1;
    Log(206, target);
    return kShrDevice;
  }
  return fd >= 0 ? kShrWrite : kShrCannotCreate;
}

// False means no question was asked: the path is empty, missing or a directory. True means the
// user answered, whether or not the delete or rename succeeded.
bool ShrFileOSI::AskForPermissionToDestroy(const QvLib::FidString& path) {
  std::string p = Utf8(path);
  if (p.empty()) return false;
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  size_t slash = p.find_last_of('/');
  // "out/a.txt" becomes "out/CORRUPT.a.txt", and "a.txt" becomes "CORRUPT.a.txt". Staying in the
  // same folder keeps the rename within one file system.
  std::string keep = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "CORRUPT." +
                     (slash == std::string::npos ? p : p.substr(slash + 1));
  QvLib::FidString keepName(keep.c_str());
  QvLib::QvMsg m = ArcMsg(212);
  m.AddStringParameter(path.c_str());
  m.AddStringParameter(keepName.c_str());
  int answer = MsgBox(m, ArcMsg(200), QvMsgBoxOption(20));
  // Only No deletes the damaged file. Any other answer, including a dismissed box, keeps it under
  // the new name, in place of an older file of that name.
  if (answer == kQvIdNo) {
    ::unlink(p.c_str());
  } else {
    ::unlink(keep.c_str());
    ::rename(p.c_str(), keep.c_str());
  }
  return true;
}

bool ShrFileOSI::AskToContinueWithNext() {
  // Only an explicit Yes continues; every other answer stops.
  return MsgBox(ArcMsg(213), ArcMsg(200), QvMsgBoxOption(4)) == kQvIdYes;
}

}  // namespace QvArcLib

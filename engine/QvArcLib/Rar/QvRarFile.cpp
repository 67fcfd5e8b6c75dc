// The walk over headers is shared by listing, extraction and testing; library results turn into the
// class's codes in one place (ErrorCode) and are raised as QvFatalError, caught at each operation's end.
#include "QvArcLib/Rar/QvRarFile.h"

#include "QvArcLib/Rar/QvRarMessages.h"

#include <sys/stat.h>
#include <unistd.h>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/ReadOnly/QvVolumePath.h"
#include "QvLib/FidList.h"
#include "QvLib/QvRawUtf8.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {
namespace {

using namespace QvRarLib;

// Lists, extracts and tests members by driving a handle-based library: open, then read a header
// and process that member in turn until the end of the archive, then close. Listing fills the
// entry slots that the other two operations later match headers against, so a load has to come
// first. While the library works it calls back into the object for progress, volume changes and
// passwords; those calls leave their outcome in shared flags, which the error translation consults
// afterwards. Each operation resets the abort and volume flags before it opens the archive, and
// closes the handle on success and failure alike.
constexpr int kMsgExtracting = 700, kMsgTesting = 701, kMsgTestFailed = 702, kMsgTestOk = 703;
constexpr int kMsgNotLoadedExtract = 704, kMsgEmptyExtract = 705, kMsgNoMatch = 706;
constexpr int kMsgNotLoadedTest = 707, kMsgEmptyTest = 708, kMsgEncrypted = 709;
constexpr int kCodeUnsupported = 2;

std::string Utf8(const QvLib::FidString& s) { return QvLib::QvRawUtf8(s.ToWstring()); }

uint64_t UnpSize(const QvRarHeaderDataEx& h) { return (static_cast<uint64_t>(h.unpSizeHigh) << 32) | h.unpSize; }

}  // namespace

QvRarFile::QvRarFile(const QvLib::FidString& archiveName)
    : QvReadOnlyArchive(archiveName, std::make_shared<QvRarSupportInfo>()) {
  QvInstallRarMessages();
}

QvRarFile::~QvRarFile() {
  CloseArchive();
  Unload();
}

// Maps two ranges of codes onto message ids: 1003 gives 733 and 1012 gives 743. Id 740 is left out
// between them, so the ranges cannot be merged into one offset.
int QvRarFile::OwnMessageId(int code) const {
  if (code >= 1000 && code <= 1009) return 730 + (code - 1000);
  if (code >= 1010 && code <= 1014) return 741 + (code - 1010);
  return -1;
}

void QvRarFile::Unload() {
  QvReadOnlyArchive::Unload();
  encrypted_ = false;
  multi_volume_ = false;
}

// A requested abort outranks the library's own result, because a stopped callback may surface as
// some other error. Results 100 to 102 do not come from the library: OpenArchive and Load
// substitute them to tell an archive that cannot be opened or listed from a member that fails.
int QvRarFile::ErrorCode(int result, uint32_t headerFlags) const {
  if (abort_requested_ || result == kErarAborted) return 8;
  switch (result) {
    case kErarSuccess: return 0;
    case kErarEndArchive: return 1000;
    case kErarNoMemory: return 1001;
    // The same damage result reads differently for an encrypted member: 1011 when its header has
    // the flag, 1002 otherwise.
    case kErarBadData: return (headerFlags & kRarFileEncrypted) != 0 ? 1011 : 1002;
    case kErarBadArchive: return (open_flags_ & 0x80) != 0 ? 34 : 1003;
    case kErarUnknownFormat: return 1004;
    case kErarEOpen: return 1005;
    case kErarECreate: return 1006;
    case kErarEClose: return 1007;
    case kErarERead: return 1008;
    case kErarEWrite: return 1009;
    case kErarMissingPassword: return 34;
    case kErarEncryptionUnsupported: return kCodeUnsupported;
    case 100: return 1012;
    case 101: return (open_flags_ & 0x80) != 0 ? 34 : 1013;
    case 102: return 1014;
    default: return 1010;
  }
}

// Uses the flags of the header read last, so header_flags_ must be updated before a member is
// processed.
void QvRarFile::Raise(int result) {
  const int code = ErrorCode(result, header_flags_);
  throw QvLib::QvFatalError(code);
}

// Codes without a row, such as 34, leave the last text as it was. The entry column chooses whether
// the message names the current member or the archive: 1005 and 1012 share id 716, but 1005 names
// the member and 1012 the archive.
void QvRarFile::SetViewLastErrorMessage(int code) {
  if (code == kCodeUnsupported) {
    SetViewLastText(TextMsg(kMsgEncrypted, current_entry_.IsEmpty() ? ArchiveName() : current_entry_));
    return;
  }
  struct Row {
    int code, id;
    bool entry;
  } rows[] = {{8, 711, false},     {1001, 712, false}, {1002, 713, true},  {1003, 714, false},
              {1004, 715, false},  {1005, 716, true},  {1006, 717, true},  {1007, 718, false},
              {1008, 719, false},  {1009, 720, false}, {1010, 721, false}, {1011, 722, true},
              {1012, 716, false},  {1013, 724, false}, {1014, 725, false}};
  for (const auto& r : rows) {
    if (r.code != code) continue;
    SetViewLastText(TextMsg(r.id, r.entry ? current_entry_ : ArchiveName()));
    return;
  }
}

// The name goes in as the wanted volume and comes out as the chosen one, in the same folder. A
// volume that is already present is accepted without a prompt; without callbacks nobody can be
// asked, so the answer is false.
bool QvRarFile::AskForDiskSwap(std::wstring& name) {
  if (QvVolumePresent(name)) return true;
  if (Callbacks() == nullptr) return false;
  const QvVolumePath path(name);
  int part = RARGetVolumeNumber(path.file, (open_flags_ & kRarArcNewNumbering) == 0);
  // A name without a readable number is taken to be the volume after the current one.
  if (part < 0) part = current_volume_ + 1;
  std::wstring chosen;
  if (!LocateVolumePrompt(path.folder, path.file, part, chosen)) return false;
  name = path.In(chosen);
  return true;
}

// Static because the library takes a plain function pointer; OpenArchive passes the object as user
// data. The answer -1 stops the library, 1 means handled and 0 is given for messages not dealt
// with here. Exceptions end in the catch below so that none passes through the library's frames.
int QvRarFile::unrar_callback_proc(unsigned msg, void* userData, intptr_t p1, intptr_t p2) {
  auto* self = static_cast<QvRarFile*>(userData);
  if (self == nullptr) return -1;
  try {
    if (msg == kUcmProcessData) {
      if (!self->UpdateProgressInfo(static_cast<uint64_t>(p2))) {
        self->abort_requested_ = true;
        return -1;
      }
      return 1;
    }
    if (msg == kUcmChangeVolumeW) {
      auto* buf = reinterpret_cast<wchar_t*>(p1);
      // Set for a notice as well as for a request: either means that the volume in the drive may
      // no longer be the first, which EnsureFirstVolume checks after closing.
      self->volume_changed_ = true;
      std::wstring name(buf);
      if (p2 == kRarVolNotify) {
        self->current_volume_ = RARGetVolumeNumber(name, (self->open_flags_ & kRarArcNewNumbering) == 0);
        return 1;
      }
      if (p2 != kRarVolAsk) return 0;
      if (!self->AskForDiskSwap(name)) {
        self->abort_requested_ = true;
        return -1;
      }
      // The buffer belongs to the library and holds kVolumeNameChars characters; a longer name is
      // cut to leave room for the terminator.
      const size_t n = std::min(name.size(), kVolumeNameChars - 1);
      name.copy(buf, n);
      buf[n] = L'\0';
      return 1;
    }
    if (msg == kUcmNeedPasswordW) {
      // The bit outlives this call: ErrorCode then reports 34 instead of a damaged archive.
      self->open_flags_ |= 0x80;
      return -1;  // the library here cannot decrypt; nothing is asked
    }
    return 0;
  } catch (...) {
    return -1;
  }
}

// Adds to the running total and reports the share done: 50 bytes of 200 give 25. An empty total
// counts as 100, which avoids a division by zero, and the cap holds when more bytes arrive than
// were declared. False tells the callers to stop; it is also the answer when no callbacks are
// attached.
bool QvRarFile::UpdateProgressInfo(uint64_t bytes) {
  done_ += bytes;
  if (Callbacks() == nullptr) return false;
  const int percent = total_ == 0 ? 100 : static_cast<int>(std::min<uint64_t>(100, done_ * 100 / total_));
  PercentComplete(percent);
  return !AbortByUser();
}

// The index is a shortcut, since headers normally come in the order they were listed. If the slot
// does not match, all slots are searched. Null slots stand for members outside a partial load and
// never match by themselves.
bool QvRarFile::FilenameIsLoaded(const QvLib::FidString& name, size_t index) const {
  if (!loaded_) return false;
  if (index < entries_.size() && entries_[index] && entries_[index]->Filename() == name) return true;
  for (const auto& e : entries_)
    if (e && e->Filename() == name) return true;
  return false;
}

void QvRarFile::OpenArchive(int mode) {
  QvRarOpenArchiveData data;
  data.arcName = ArchiveName().ToWstring();
  data.openMode = mode;
  data.callback = &QvRarFile::unrar_callback_proc;
  data.userData = this;
  // Cleared before the open and combined by OR after it, because the callback may set the password
  // bit while the library is still opening; a plain assignment afterwards would lose it.
  open_flags_ = 0;
  handle_ = RAROpenArchiveEx(data);
  // A failed open of the archive becomes 100, hence code 1012, so that it is not confused with
  // 1005, whose message names a member.
  if (handle_ == nullptr) Raise(data.openResult == kErarEOpen ? 100 : data.openResult);
  RARSetKeepBrokenOption(handle_, 1);
  open_flags_ |= data.flags;
  if ((data.flags & kRarArcVolume) != 0) multi_volume_ = true;
}

// Can be called twice: the handle is null after the first call. The error paths and the destructor
// rely on that.
void QvRarFile::CloseArchive() {
  if (handle_ != nullptr) RARCloseArchive(handle_);
  handle_ = nullptr;
}

// Runs after the archive is closed and does nothing unless a volume change was seen. A refused
// prompt raises code 8, which fails the operation even though its members were processed.
void QvRarFile::EnsureFirstVolume() {
  if (!volume_changed_) return;
  std::wstring first = ArchiveName().ToWstring();
  if (!AskForDiskSwap(first)) throw QvLib::QvFatalError(8);
}

bool QvRarFile::PopulateFileDetails(const QvRarHeaderDataEx& h, QvFileDetails& d) {
  d.Reset();
  QvLib::FidString name(h.fileName.c_str());
  QvLib::QvMakeFileidSecure(name);  // a ".." name stays; extraction checks it
  d.SetFilename(name);
  QvLib::QvFileAttributes a;
  // Above 2 the attributes are read as a Unix mode, otherwise as Win32 attributes. Mode 0x81A4 has
  // type bits 0x8000, so it is neither link nor directory, and 0x80, the owner's write bit, is
  // set, so it is writable; 0x8124 lacks that bit and becomes read-only.
  if (h.hostOs > 2) {
    if ((h.fileAttr & 0xF000) == 0xA000 || h.symlink) a.SetSymlink(true);
    if ((h.fileAttr & 0xF000) == 0x4000) a.SetDirectory(true);
    if ((h.fileAttr & 0x80) == 0) a.SetReadOnly(true);
  } else {
    a.SetFromWin32Attributes(h.fileAttr);
  }
  if ((h.flags & kRarFileDirectory) != 0) a.SetDirectory(true);
  d.SetFileAttributes(a);
  // Date in the upper 16 bits, time in the lower. Zero means no time, and a value the time class
  // rejects leaves the record without one instead of failing the member.
  if (h.fileTime != 0) {
    try {
      d.SetTimeStamp(QvLib::QvTimeStamp(static_cast<unsigned short>(h.fileTime >> 16),
                                        static_cast<unsigned short>(h.fileTime & 0xFFFF)));
    } catch (...) {
    }
  }
  d.SetCompressedSize(static_cast<long long>((static_cast<uint64_t>(h.packSizeHigh) << 32) | h.packSize));
  d.SetUncompressedSize(static_cast<long long>(UnpSize(h)));
  d.SetCrc32(h.fileCrc);
  static const QvCompressionMethod methods[] = {kQvMethodStored, kQvMethodRar1, kQvMethodRar2,
                                                kQvMethodRar3,   kQvMethodRar4, kQvMethodRar5};
  // Method 0x33 picks index 3, kQvMethodRar3; values outside 0x30 to 0x35 would index past the
  // table and become kQvMethodNone.
  d.SetCompressionMethod(h.method >= 0x30 && h.method <= 0x35 ? methods[h.method - 0x30] : kQvMethodNone);
  const bool encrypted = (h.flags & kRarFileEncrypted) != 0;
  // The version needed to unpack decides the cipher: 20 gives the old one, 29 to 49 AES-128, 50
  // and above AES-256.
  d.SetEncryptionMethod(!encrypted       ? kQvEncryptionNone
                        : h.unpVer < 29  ? kQvEncryptionRarOld
                        : h.unpVer < 50  ? kQvEncryptionAes128
                                         : kQvEncryptionAes256);
  return encrypted;
}

// Both bounds negative means that the archive is just opened and closed as a check: true is
// returned but nothing counts as loaded. A single negative bound leaves that end open. The
// password argument is unused.
bool QvRarFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  Unload();
  abort_requested_ = volume_changed_ = false;
  current_volume_ = 0;
  current_entry_ = QvLib::FidString();
  try {
    OpenArchive(kRarOmList);
    if (!(first < 0 && last < 0)) {
      const unsigned long long upper = last < 0 ? 0x7FFFFFFFFFFFFFFFull : static_cast<unsigned long long>(last);
      const unsigned long long lower = first < 0 ? 0 : static_cast<unsigned long long>(first);
      QvRarHeaderDataEx h;
      int r;
      for (unsigned long long i = 0; (r = RARReadHeaderEx(handle_, h)) == kErarSuccess; ++i) {
        header_flags_ = h.flags;
        if (i < lower || i > upper) {
          // Members outside the range still take a slot, so that an entry's index equals its
          // position in the archive. Loading 2 to 4 of six members leaves slots 0, 1 and 5 null.
          entries_.emplace_back();
          partial_ = true;
        } else {
          auto d = std::make_unique<QvFileDetails>();
          encrypted_ |= PopulateFileDetails(h, *d);
          entries_.push_back(std::move(d));
        }
        const int s = RARProcessFile(handle_, kRarSkip, std::string());
        // Damage met while listing is turned into 101 or 102, whose messages name the archive,
        // since no member is being worked on yet.
        if (s != kErarSuccess) Raise(s == kErarUnknownFormat ? 102 : s == kErarBadData ? 101 : s);
      }
      if (r != kErarEndArchive) Raise(r == kErarUnknownFormat ? 102 : r == kErarBadData ? 101 : r);
      // Set after the walk has reached the end of the archive, so a listing that breaks off
      // halfway is not taken as loaded.
      loaded_ = true;
    }
    CloseArchive();
    EnsureFirstVolume();
    if (!loaded_) Unload();
    return true;
  } catch (...) {
    CloseArchive();
    RecordFailure(err);
    SetViewLastErrorMessage(err.id);
    Unload();
    return false;
  }
}

bool QvRarFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  bool result = true;
  try {
    if (!loaded_) {
      FatalErrorMessage(QvLib::QvMsg(kMsgNotLoadedExtract, QvLib::kLibraryArchive));
      throw QvLib::QvFatalError(6);
    }
    if (entries_.empty()) {
      FatalErrorMessage(QvLib::QvMsg(kMsgEmptyExtract, QvLib::kLibraryArchive));
      throw QvLib::QvFatalError(20);
    }
    done_ = total_ = 0;
    bool any = false;
    // A first pass over the loaded entries finds the total for the progress display, and shows
    // whether anything matches before the archive is opened.
    for (size_t i = 0; i < entries_.size(); ++i) {
      unsigned long strip = 0;
      if (entries_[i] && FilenameIsIncluded(options, entries_[i]->Filename(), strip)) {
        total_ += static_cast<uint64_t>(entries_[i]->UncompressedSize());
        any = true;
      }
    }
    if (!any) {
      if (!ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(kMsgNoMatch, QvLib::kLibraryArchive)))
        throw QvLib::QvFatalError(8);
      // A selection that matches nothing is a warning, not a fatal error, but the operation still
      // answers false.
      err = QvLib::QvErrorInfo(6, QvLib::kQvLevelWarning);
      return false;
    }
    abort_requested_ = volume_changed_ = false;
    current_volume_ = 0;
    current_entry_ = QvLib::FidString();
    OpenArchive(kRarOmExtract);
    ShrFolderSet folders;
    folders.SetBaseFolder(options.ExtractTo());
    ShrFileOSI osi(&callback_mutex_, Callbacks(), options.OverwriteNone(), options.OverwriteAll(), folders);
    QvRarHeaderDataEx h;
    int r;
    for (size_t i = 0; (r = RARReadHeaderEx(handle_, h)) == kErarSuccess; ++i) {
      header_flags_ = h.flags;
      QvFileDetails d;
      PopulateFileDetails(h, d);
      QvLib::FidString name = d.Filename();
      unsigned long strip = 0;
      // A name already declined in this run is passed over if it turns up again, so the user is
      // not asked twice. The skip call is still needed to move the library on to the next header.
      if (!FilenameIsIncluded(options, name, strip) || !FilenameIsLoaded(name, i) || skipped_.count(name) != 0) {
        RARProcessFile(handle_, kRarSkip, std::string());
        continue;
      }
      QvLib::FidString target = options.ExtractTo();
      ShrCreateTargetFilename(name, options.NoPath(), target, strip);
      // Error messages during extraction therefore name the output path, while TestFiles uses the
      // member's name.
      current_entry_ = target;
      // The whole path is checked for ".." before any of its folders is created.
      const int prep = osi.PrepareFolders(target);
      if (prep == 1) {
        RARProcessFile(handle_, kRarSkip, std::string());
        continue;
      }
      if (prep == 2) throw QvLib::QvFatalError(8);
      if (prep != 0) Raise(kErarECreate);
      SetStatusText(TextMsg(kMsgExtracting, ShrGetSimpleName(name)));
      SetViewLastText(TextMsg(kMsgExtracting, name));
      const uint64_t size = UnpSize(h);
      if ((h.flags & kRarFileDirectory) != 0) {
        const int p = RARProcessFile(handle_, options.NoPath() ? kRarSkip : kRarExtract, Utf8(target));
        if (p != kErarSuccess) Raise(p);
        if (!UpdateProgressInfo(size)) throw QvLib::QvFatalError(8);
        continue;
      }
      const int answer = osi.HandleOverwriteAndSecurityIssues(target, d);
      if (answer == 2) throw QvLib::QvFatalError(8);
      if (answer == 3) throw QvLib::QvSevereError(31);
      if (answer != 0) {
        // The declined member's size is still counted; otherwise the display would stop short of
        // 100.
        if (!UpdateProgressInfo(size)) throw QvLib::QvFatalError(8);
        skipped_.insert(d.Filename());
        RARProcessFile(handle_, kRarSkip, std::string());
        continue;
      }
      if (h.symlink) {
        // A link is made only when it stays inside the target folder; it is never written through.
        RARProcessFile(handle_, kRarSkip, std::string());
        // The old name is removed first because symlink fails when the path exists; unlink takes
        // away a link itself, not what it points to.
        const std::string path = Utf8(target);
        ::unlink(path.c_str());
        // The order matters: the link is made by the last operand, reached only when the target is
        // neither empty nor escaping. A link that is not made produces a message but leaves the
        // result true.
        if (h.linkTarget.empty() ||
            ShrLinkTargetEscapes(d.Filename(), QvLib::FidString(h.linkTarget.c_str())) ||
            ::symlink(h.linkTarget.c_str(), path.c_str()) != 0) {
          SetViewLastText(TextMsg(201, name));
        }
        continue;
      }
      // Remembers the progress before the member so that a failure can be evened out. If a member
      // of 1000 bytes fails after 400 with 5000 done, the count goes from 5400 back to 5000 and
      // then to 6000.
      const uint64_t saved = done_;
      const int p = RARProcessFile(handle_, kRarExtract, Utf8(target));
      if (p == kErarSuccess) {
        ShrSetFileTime(target, d.TimeStamp());
        ShrSetFileAttributes(target, d.FileAttributes(), options.RestoreHRSAttr(), true);
        if (!PostExtractNotification(target)) throw QvLib::QvFatalError(8);
        continue;
      }
      const int code = ErrorCode(p, h.flags);
      if (code == 8) {
        ::unlink(Utf8(target).c_str());
        throw QvLib::QvFatalError(8);
      }
      SetViewLastErrorMessage(code);
      err = QvLib::QvErrorInfo(code, QvLib::kQvLevelFatal);
      result = false;
      // The question is put first in either case; an unsupported member carries on to the next
      // question whatever the answer.
      if (osi.AskForPermissionToDestroy(target) || code == kCodeUnsupported) {
        done_ = saved;
        if (!UpdateProgressInfo(size)) throw QvLib::QvFatalError(8);
        if (!osi.AskToContinueWithNext()) break;
      } else {
        break;
      }
    }
    // Both breaks leave r at success and result false, so the test of result keeps that from being
    // raised as an error. It also lets an earlier member's failure stand when the walk ends badly
    // later.
    if (result && r != kErarEndArchive) Raise(r);
    CloseArchive();
    EnsureFirstVolume();
    skipped_.clear();
    return result;
  } catch (...) {
    CloseArchive();
    skipped_.clear();
    RecordFailure(err);
    SetViewLastErrorMessage(err.id);
    return false;
  }
}

// Option 0 succeeds without opening the archive, and values other than 0 and 1 raise code 1.
// Unlike extraction, testing stops at the first member that fails.
bool QvRarFile::TestFiles(const QvArcTestOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  try {
    if (options.TestOption() == 0) return true;
    if (options.TestOption() != 1) throw QvLib::QvFatalError(1);
    if (!loaded_) {
      FatalErrorMessage(QvLib::QvMsg(kMsgNotLoadedTest, QvLib::kLibraryArchive));
      throw QvLib::QvFatalError(6);
    }
    if (entries_.empty()) {
      FatalErrorMessage(QvLib::QvMsg(kMsgEmptyTest, QvLib::kLibraryArchive));
      throw QvLib::QvFatalError(21);
    }
    done_ = total_ = 0;
    for (const auto& e : entries_)
      if (e) total_ += static_cast<uint64_t>(e->UncompressedSize());
    abort_requested_ = volume_changed_ = false;
    current_volume_ = 0;
    OpenArchive(kRarOmExtract);
    QvRarHeaderDataEx h;
    int r;
    for (size_t i = 0; (r = RARReadHeaderEx(handle_, h)) == kErarSuccess; ++i) {
      header_flags_ = h.flags;
      QvFileDetails d;
      PopulateFileDetails(h, d);
      const QvLib::FidString name = d.Filename();
      if (!FilenameIsLoaded(name, i)) {
        RARProcessFile(handle_, kRarSkip, std::string());
        continue;
      }
      SetStatusText(TextMsg(kMsgTesting, ShrGetSimpleName(name)));
      current_entry_ = name;
      // Directories and links are skipped, not tested, yet are still reported as good.
      const int p = RARProcessFile(handle_, (h.flags & kRarFileDirectory) != 0 || h.symlink ? kRarSkip : kRarTest,
                                   std::string());
      if (p != kErarSuccess) {
        SetViewLastText(TextMsg(kMsgTestFailed, name));
        Raise(p);
      }
      SetViewLastText(TextMsg(kMsgTestOk, name));
    }
    if (r != kErarEndArchive) Raise(r);
    CloseArchive();
    EnsureFirstVolume();
    return true;
  } catch (...) {
    CloseArchive();
    RecordFailure(err);
    SetViewLastErrorMessage(err.id);
    return false;
  }
}

}  // namespace QvArcLib

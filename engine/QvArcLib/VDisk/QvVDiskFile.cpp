// Loading, listing and extracting a disk image's files.
#include "QvArcLib/VDisk/QvVDiskFile.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcMessages.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvArcLib/Core/ShrFolderSet.h"
#include "QvArcLib/Core/ShrNames.h"
#include "QvArcLib/VDisk/QvNative.h"
#include "QvArcLib/VDisk/QvNtfs.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVdWalk.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvSafeNames.h"
#include "QvLib/QvWin32Api.h"

namespace QvArcLib {

namespace {

// Stands in for a negative last index in Load, meaning up to the end.
constexpr long long kMaxIndex = (1LL << 61) - 1;
constexpr int kMaxDepth = VDiskLib::kVdMaxWalkDepth;
// 512 KiB, the most that one SendTo or Read is asked for, and so also the distance between two
// progress steps and cancel checks on stored data.
constexpr uint32_t kCopyBuffer = 0x80000;
constexpr uint64_t kHoleStep = uint64_t(1) << 30;  // a hole is passed over in steps, for the progress

// Each of these ids needs its row in kRows, which holds the text.
enum : int {
  kMsgExtracting = 2100, kMsgNoFolder = 2101, kMsgNoExtract = 2102, kMsgNotLoaded = 2103, kMsgEmpty = 2104,
  kMsgExtractFailed = 2150, kMsgEncrypted = 2155, kMsgCorrupt = 2156, kMsgNoBpb = 2157, kMsgNoTable = 2158,
  kMsgFormat = 2159, kMsgImageCorrupt = 2160, kMsgParentOpen = 2161, kMsgParentMissing = 2162,
  kMsgFolderUnreadable = 2163, kMsgRootUnreadable = 2164,
};
// Codes of this class, apart from the VDiskLib codes. OwnMessageId turns 2200 to 2203 into message
// ids; 2204 is outside that range and gets none from it.
enum : int { kCodeNoRoot = 2201, kCodeExtractFailed = 2203, kCodeSkipped = 2204 };

using Row = QvArcMessageRow;
// Rows 2151, 2152 and 2153 have no constant above: OwnMessageId reaches them by arithmetic, so
// their numbers must not move.
constexpr Row kRows[] = {
    {2100, "Extracting %1%"},
    {2101, "Error: Unable to create folder \"%1%\""},
    {2102, "Error: Unable Unable to extract file \"%1%\""},
    {2103, "The archive has not been loaded. Nothing to extract."},
    {2104, "The archive is empty. Nothing to extract."},
    {2150, "Extract failed."},
    {2151, "Unable to create directory."},
    {2152, "Image file is not in supported format."},
    {2153, "Unable to load library."},
    {2155, "Skipping \"%1%\". NTFS encrypted files are not supported."},
    {2156, "The virtual NTFS disk is corrupt or unsupported."},
    {2157, "Unable to find a valid Bios Parameter Block on the disk image."},
    {2158, "Unable to find a supported Partition Table on the disk image."},
    {2159, "Image file is not in supported format."},
    {2160, "The image file is corrupted or not supported."},
    {2161, "The parent file of a differencing archive cannot be opened for input."},
    {2162, "The parent file of a differencing archive cannot be located."},
    {2163, "The folder \"%1%\" cannot be read: its index on the disk image is damaged."},
    {2164, "The root folder of \"%1%\" cannot be read: its index on the disk image is damaged."},
};

QvArchive* Create(const QvLib::FidString& name) { return new QvVDiskFile(name); }

// A null pointer becomes an empty string, since a std::string must not be built from null.
std::string Utf8(const QvLib::FidString& s) { return s.Utf8() ? s.Utf8() : ""; }

// A FILETIME (100 ns ticks since 1601) as whole seconds since 1970, rounded down.
struct timespec UnixTime(uint64_t filetime) {
  constexpr int64_t kEpoch = 116444736000000000LL, kTicks = 10000000LL;
  // Capped before the cast, so a value above INT64_MAX can't turn negative. Subtracting the epoch
  // then leaves ticks before or after 1970.
  const int64_t ticks = int64_t(std::min<uint64_t>(filetime, uint64_t(INT64_MAX))) - kEpoch;
  int64_t seconds = ticks / kTicks;
  // Division truncates toward zero, which would round times before 1970 up: half a second before
  // it is -5000000 ticks, divides to 0 and is corrected to -1.
  if (ticks < 0 && ticks % kTicks != 0) --seconds;
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(seconds);
  return t;
}

// The root is the empty parent, so its entries get no leading slash: "" and "a" give "a", then "a"
// and "b" give "a/b".
std::string Child(const std::string& parent, const VDiskLib::QvVFileInfo& entry) {
  const std::string name = Utf8(entry.name);
  if (parent.empty()) return name;
  return name.empty() ? parent : parent + "/" + name;
}

// The message and engine code of a layer's code while the image opens.
void OpenFailure(int code, int& message, int& engine) {
  // Sets both the text shown and the engine code returned to the caller. Codes without a case of
  // their own, such as kVdShortRecord and kVdNotAFile, take the general extract failure.
  switch (code) {
    case VDiskLib::kVdVolumeUnreadable: message = kMsgCorrupt; engine = 25; return;
    case VDiskLib::kVdBootSector: message = kMsgNoBpb; engine = 25; return;
    case VDiskLib::kVdNoPartition: message = kMsgNoTable; engine = 25; return;
    case VDiskLib::kVdUnsupported: message = kMsgFormat; engine = 2; return;
    case VDiskLib::kVdCorrupt: case VDiskLib::kVdVhdTooShort: case VDiskLib::kVdVhdHeadShort:
      message = kMsgImageCorrupt; engine = 25; return;
    case VDiskLib::kVdOpenFailed: message = 115; engine = 15; return;
    case VDiskLib::kVdParentOpen: message = kMsgParentOpen; engine = 15; return;
    case VDiskLib::kVdParentMismatch: message = kMsgParentMissing; engine = 15; return;
    case VDiskLib::kVdReadFailed: case VDiskLib::kVdParentRead: case VDiskLib::kVdGrain:
      message = 112; engine = 12; return;
    default: message = kMsgExtractFailed; engine = 25; return;
  }
}

}  // namespace

// A folder on disk is served by QvNative and anything else is opened as an NTFS image. stat
// follows links, so a link to a folder counts as a folder. Null means the path could not be
// examined; errors met while the image is opened are thrown.
std::unique_ptr<VDiskLib::QvFileSystem> QvCreateFileSystem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return nullptr;
  if (S_ISDIR(st.st_mode)) return std::make_unique<VDiskLib::QvNative>(path);
  return std::make_unique<VDiskLib::QvNtfs>(path);
}

void QvRegisterVDiskFormat() {
  // The static initializer runs once however often the format is registered, so the message band
  // is added a single time.
  static const bool installed = [] {
    QvInstallArcMessages();
    QvAddArcMessageBand(kRows, std::size(kRows));
    return true;
  }();
  (void)installed;
  QvRegisterArchiveFormat(kQvArcTypeVDisk, &Create);
}

QvVDiskFile::QvVDiskFile(const QvLib::FidString& archiveName)
    : QvReadOnlyArchive(archiveName, std::make_shared<QvVDiskFileSupportInfo>()) {}

// The qualified call says which Unload runs: during destruction a virtual call would not reach a
// derived class anyway.
QvVDiskFile::~QvVDiskFile() { QvVDiskFile::Unload(); }

void QvVDiskFile::Unload() {
  QvReadOnlyArchive::Unload();
  // found_ matches entries_ index by index, so it has to go whenever the member list goes.
  found_.clear();
  fs_.reset();
}

int QvVDiskFile::OwnMessageId(int code) const {
  // The two ranges run in opposite directions: 2200 gives 2153, 2201 gives 2152 and 2203 gives
  // 2150.
  if (code >= 2200 && code <= 2203) return 4353 - code;
  return -1;
}

// Fills d afresh for one entry. The name is adjusted on a copy, so the caller's path stays as it
// was. An entry that is not compressed reports its full size as the compressed size as well.
void QvVDiskFile::PopulateDetails(const QvLib::FidString& path, const VDiskLib::QvVFileInfo& entry, QvFileDetails& d) {
  d.Reset();
  QvLib::FidString name = path;
  QvLib::QvMakeFileidSecure(name);
  d.SetFilename(name);
  d.SetTimeStamp(entry.modified);
  d.SetUncompressedSize(entry.size);
  d.SetCompressedSize(entry.compressed ? entry.packed_size : entry.size);
  d.SetCompressionMethod(entry.compressed ? kQvMethodDiskImage : kQvMethodStored);
  d.SetFileAttributes(entry.attributes);
  d.SetEncryptionMethod(entry.encrypted ? kQvEncryptionDiskImage : kQvEncryptionNone);
}

bool QvVDiskFile::CreateFileSystem(QvLib::QvErrorInfo& err) {
  int message = -1, engine = 0;
  try {
    fs_ = QvCreateFileSystem(Utf8(ArchiveName()));
    return fs_ != nullptr;
  } catch (const QvLib::QvError& e) {
    // Layers throw bare numbers; OpenFailure turns them into a message and an engine code. The
    // text is reported here through FatalErrorMessage, while err carries the engine code with
    // fatal level.
    OpenFailure(e.GetID(), message, engine);
  } catch (const std::bad_alloc&) {
    message = 104;
    engine = kQvArcOutOfMemory;
  } catch (...) {
    message = 138;
    engine = 38;
  }
  fs_.reset();
  err = QvLib::QvErrorInfo(engine, QvLib::kQvLevelFatal);
  FatalErrorMessage(QvLib::QvMsg(message, QvLib::kLibraryArchive));
  return false;
}

// Opens the image and lists the members numbered first to last. With both negative it just opens
// the image and its root folder; a single negative bound means the start or the end, so 5 and -1
// list from member 5 on.
bool QvVDiskFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  Unload();
  try {
    if (!CreateFileSystem(err)) return false;
    std::unique_ptr<VDiskLib::QvVFileFolder> root;
    try {
      root = fs_->GetRootFolder();
    } catch (const QvLib::QvError&) {
      // Throws out of this handler to the outer catch, so a damaged root gets its own message
      // before the failure is recorded.
      FolderUnreadable(NameMsg(kMsgRootUnreadable));
    }
    if (!root) throw QvLib::QvFatalError(kCodeNoRoot);
    if (first >= 0 || last >= 0)
      RecursiveLoad(first < 0 ? 0 : first, last < 0 ? kMaxIndex : last, 0, "", *root, 0);
    return true;
  } catch (...) {
    RecordFailure(err);
    // Drops the members listed before the failure, so a failed load leaves no partial list behind.
    Unload();
    return false;
  }
}

// Lists depth first: an entry gets its number, then the contents of that folder follow, then its
// next sibling. The return value is the number after the last entry visited, which the calling
// level continues from.
long long QvVDiskFile::RecursiveLoad(long long first, long long last, long long index, const std::string& parent,
                                     VDiskLib::QvVFileFolder& folder, int depth) {
  // A listing joins its folder's path, split and joined again at '/', with each name: that is parent
  // and name joined unless the parent has a '\\' or an empty component.
  const bool joined = parent.find('\\') == std::string::npos && parent.find("//") == std::string::npos &&
                      (parent.empty() || (parent.front() != '/' && parent.back() != '/'));
  VDiskLib::QvVFileInfo entry;
  while (folder.GetNext(entry)) {
    // Links are listed but not entered, so a link to a parent folder can't make the walk circle;
    // the depth limit bounds the recursion.
    const bool descend = entry.attributes.Directory() && !entry.link && depth < kMaxDepth;
    if (index < first || index > last) {
      // Members outside the range still take a slot, so a position in entries_ equals the member's
      // number. For the range 2 to 3 in a tree of five entries, slots 0, 1 and 4 are null.
      entries_.push_back(nullptr);
      found_.emplace_back();
      partial_ = true;
    } else {
      // The entry's path below the root is the member's name (parent and name joined).
      auto d = std::make_unique<QvFileDetails>();
      PopulateDetails(joined && !entry.relative.IsEmpty() ? entry.relative : QvLib::FidString(Child(parent, entry).c_str()),
                      entry, *d);
      entries_.push_back(std::move(d));
      found_.push_back(Found::Of(entry));
      loaded_ = true;
    }
    ++index;
    // Folders outside the range are entered as well: their contents may lie inside it, and they
    // must be counted for later numbers to be right.
    if (descend) {
      const std::string path = Child(parent, entry);
      std::unique_ptr<VDiskLib::QvVFileFolder> sub;
      try {
        sub = fs_->GetFileFolder(QvLib::FidString(path.c_str()));
      } catch (const QvLib::QvError&) {
        QvLib::FidString name(path.c_str());
        QvLib::QvMakeFileidSecure(name);
        // One unreadable folder ends the whole load, because a listing that went on would number
        // the members after it wrongly.
        FolderUnreadable(TextMsg(kMsgFolderUnreadable, name));
      }
      if (sub) index = RecursiveLoad(first, last, index, path, *sub, depth + 1);
    }
  }
  return index;
}

// Reports the text first, then throws, so it does not return to the caller.
void QvVDiskFile::FolderUnreadable(const QvLib::QvMsg& message) {
  FatalErrorMessage(message);
  throw QvLib::QvFatalError(kQvArcBadArchive);
}

// Also the place where a user's cancel takes effect, as an exception that unwinds the copy.
// Skipped members pass through here too, so the total is still reached.
void QvVDiskFile::ProgressStep(uint64_t bytes) {
  done_ += bytes;
  if (Callbacks() == nullptr) return;
  // 300 of 1200 bytes give 25. The cap covers members that deliver more bytes than listed, and an
  // empty total counts as complete.
  const int percent = total_ == 0 ? 100 : int(std::min<uint64_t>(100, done_ * 100 / total_));
  PercentComplete(percent);
  if (AbortByUser()) throw QvLib::QvFatalError(kQvArcInterrupted);
}

bool QvVDiskFile::ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  try {
    CheckMembersToExtract(kMsgNotLoaded, kMsgEmpty);
    if (!fs_) throw QvLib::QvFatalError(kCodeNoRoot);
    // The members to extract and their bytes, for the progress.
    std::vector<size_t> chosen;
    uint64_t total = 0;
    for (size_t i = 0; i < entries_.size() && i < found_.size(); ++i) {
      // A null entry is a slot that Load left for a member outside its range.
      if (!entries_[i]) continue;
      unsigned long strip = 0;
      if (!FilenameIsIncluded(options, entries_[i]->Filename(), strip)) continue;
      chosen.push_back(i);
      // A size that is not positive adds nothing; ExtractFile counts it as 0 in the same way, so
      // both sides of the percentage agree.
      if (found_[i].size > 0) total += uint64_t(found_[i].size);
    }
    if (entries_.empty()) {
      err = QvLib::QvErrorInfo(kQvArcNothingToExtract, QvLib::kQvLevelWarning);
      return false;
    }
    done_ = 0;
    total_ = total;
    ShrFolderSet folders;
    folders.SetBaseFolder(options.ExtractTo());
    ShrFileOSI osi(&callback_mutex_, Callbacks(), options.OverwriteNone(), options.OverwriteAll(), folders);
    // A folder remembered from an earlier run may have changed since, so the first member prepares
    // its path in full.
    prepared_ = false;
    for (size_t i : chosen) ExtractFile(options, osi, *entries_[i], found_[i], err);
    // A member skipped with a warning does not stop the loop, but it leaves its level in err and
    // the result is then false although the others were written.
    return err.level == QvLib::kQvLevelNone;
  } catch (...) {
    RecordFailure(err);
    return false;
  }
}

QvVDiskFile::Found QvVDiskFile::Found::Of(const VDiskLib::QvVFileInfo& entry) {
  Found f;
  f.record = entry.record;
  // The record number is enough to find the file again, so the path is stored just for entries
  // without one, which saves a string per member on large volumes.
  if (entry.record == UINT64_MAX) f.path = std::make_unique<QvLib::FidString>(entry.path);
  f.modified = entry.modified;
  f.created = entry.created;
  f.accessed = entry.accessed;
  f.modified_utc = entry.modified_utc;
  f.accessed_utc = entry.accessed_utc;
  f.attributes = entry.attributes;
  f.size = entry.size;
  f.packed_size = entry.packed_size;
  f.compressed = entry.compressed;
  f.encrypted = entry.encrypted;
  f.link = entry.link;
  return f;
}

// The reverse of Of, for handing the member back to the file system. name and relative are not
// kept and come back empty, so nothing that receives this entry may depend on them.
VDiskLib::QvVFileInfo QvVDiskFile::Found::Entry() const {
  VDiskLib::QvVFileInfo entry;
  entry.record = record;
  if (path) entry.path = *path;
  entry.modified = modified;
  entry.created = created;
  entry.accessed = accessed;
  entry.modified_utc = modified_utc;
  entry.accessed_utc = accessed_utc;
  entry.attributes = attributes;
  entry.size = size;
  entry.packed_size = packed_size;
  entry.compressed = compressed;
  entry.encrypted = encrypted;
  entry.link = link;
  return entry;
}

void QvVDiskFile::ExtractFile(const QvArcExtractOptions& options, ShrFileOSI& osi, const QvFileDetails& details,
                              const Found& entry, QvLib::QvErrorInfo& err) {
  const QvLib::FidString& member = details.Filename();
  unsigned long strip = 0;
  // Asked again because strip, needed for the target name below, is worked out per member and not
  // carried over from the selection.
  if (!FilenameIsIncluded(options, member, strip)) return;
  const uint64_t size = entry.size > 0 ? uint64_t(entry.size) : 0;
  if (entry.encrypted || entry.link) {
    SetViewLastText(TextMsg(entry.encrypted ? kMsgEncrypted : kMsgNoExtract, member));
    ProgressStep(size);
    // Replaces err only up to level 9, so a worse result already recorded is not covered by a
    // warning.
    if (err.level <= 9) err = QvLib::QvWarning(kCodeSkipped);
    return;
  }
  // A name that climbs with ".." keeps it (QvMakeFileidSecure leaves it as it is), so the folder
  // preparation below sees it and asks before anything is made.
  QvLib::FidString name = member;
  QvLib::FidString target = options.ExtractTo();
  ShrCreateTargetFilename(name, options.NoPath(), target, strip);
  // A folder member extracted without paths creates nothing, so it needs no preparation.
  if (!entry.attributes.Directory() || !options.NoPath()) {
    // Members of one folder follow each other: that folder's path was made and checked for the member
    // before, and nothing this run makes can have turned a part of it into a link since, so only the
    // parent-reference check runs again.
    const std::wstring whole = target.ToWstring();
    const size_t slash = whole.find_last_of(L"/\\");
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : whole.substr(0, slash);
    const bool same = prepared_ && folder == prepared_folder_;
    // Cleared before the call, so that an exception or a refusal leaves no folder marked as
    // prepared.
    prepared_ = false;
    const int prep = same ? osi.CheckParentReference(target) : osi.PrepareFolders(target);
    if (prep == kShrWrite) {
      prepared_ = true;
      prepared_folder_ = folder;
    }
    if (prep == 1) {
      ProgressStep(size);
      return;
    }
    if (prep == 2) throw QvLib::QvFatalError(kQvArcInterrupted);
    if (prep != 0) {
      SetViewLastText(TextMsg(kMsgNoFolder, target));
      throw QvLib::QvFatalError(33);
    }
  }
  SetStatusText(TextMsg(kMsgExtracting, ShrGetSimpleName(member)));
  SetViewLastText(TextMsg(kMsgExtracting, member));
  if (entry.attributes.Directory()) {
    if (!options.NoPath()) {
      struct stat st;
      const std::string t = Utf8(target);
      // Whatever already exists at the target must be a real folder: lstat does not follow links,
      // so a link to a folder is refused. Only when nothing is found there is the folder made.
      if (::lstat(t.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : !QvLib::QvCreateDirectory(target.c_str())) {
        SetViewLastText(TextMsg(kMsgNoFolder, target));
        throw QvLib::QvFatalError(33);
      }
    }
    ProgressStep(size);
    return;
  }
  // The target is created and kept open here, so the copy does not open it a second time.
  int fd = -1;
  const int answer = osi.OpenNewTarget(target, details, fd);
  if (answer == kShrSkip || answer == kShrDevice) {
    ProgressStep(size);
    return;
  }
  if (answer == kShrCancel) throw QvLib::QvFatalError(kQvArcInterrupted);
  if (answer != kShrWrite) throw QvLib::QvSevereError(31);
  const QvLib::QvTimeStamp& m = entry.modified;
  // A read error, a full disk or a cancel removes the partly written target before the exception
  // goes on.
  try {
    CopyTheFile(target, entry, fd);
    ShrSetFileAttributes(target, entry.attributes, options.RestoreHRSAttr(), true);
  } catch (...) {
    ::unlink(Utf8(target).c_str());
    throw;
  }
  // With a stored UTC time CopyTheFile has already set the times on the descriptor. This path is
  // for members that have just a plain time stamp; missing creation and access times fall back to
  // the modification time.
  if (m.IsSet() && entry.modified_utc == 0) {
    const QvLib::QvTimeStamp created = entry.created.IsSet() ? entry.created : m;
    const QvLib::QvTimeStamp accessed = entry.accessed.IsSet() ? entry.accessed : m;
    QvLib::QvSetFileTimeStamp(target, m, &created, &accessed);
  }
  // Outside the try block above, so a refusal here stops the run but keeps the finished file.
  if (!PostExtractNotification(target)) throw QvLib::QvFatalError(kQvArcInterrupted);
}

// Takes over fd. Each turn tries a hole first, then a direct transfer from the image, and last a
// copy through the buffer, until one of the two transfers returns 0 for the end.
void QvVDiskFile::CopyTheFile(const QvLib::FidString& target, const Found& entry, int fd) {
  // The descriptor is closed on every path, a thrown cancel or read error included.
  struct Closer {
    // A reference, so that setting fd to -1 after the explicit close below keeps the destructor
    // from closing it a second time.
    int& fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};
  auto fail = [&]() {
    SetViewLastText(TextMsg(kMsgNoExtract, target));
    throw QvLib::QvSevereError(kCodeExtractFailed);
  };
  std::unique_ptr<VDiskLib::QvVFileIO> in = fs_->GetFileIO(entry.Entry());
  if (!in || !in->Open()) fail();
  std::vector<char>& buf = copy_buffer_;
  // The buffer belongs to the object and is reused from member to member, so it is allocated once.
  if (buf.size() != kCopyBuffer) buf.resize(kCopyBuffer);
  bool hole_at_end = false;  // the target's offset lies past its last byte written
  for (;;) {
    // A hole of the member is passed over in the target too: the file system keeps it unallocated
    // where it can, and the size set at the end makes it read as zeros either way.
    const uint64_t hole = in->SkipHole(kHoleStep);
    if (hole > 0) {
      // Moves the write position without writing; the file's size does not grow until something is
      // written behind the hole.
      if (::lseek(fd, off_t(hole), SEEK_CUR) < 0) fail();
      hole_at_end = true;
      ProgressStep(hole);
      continue;
    }
    // Bytes that lie in the image as they are go straight to the target; the rest through the buffer.
    int64_t n = in->SendTo(fd, kCopyBuffer);
    if (n != VDiskLib::kVdNotInPlace) {
      if (n == 0) break;
      if (n < 0) fail();
      hole_at_end = false;
      ProgressStep(uint64_t(n));
      continue;
    }
    n = in->Read(buf.data(), kCopyBuffer);
    if (n == 0) break;
    if (n < 0) fail();
    // write may take fewer bytes than offered or be interrupted by a signal, so the rest is
    // offered again until the buffer is out.
    for (int64_t put = 0; put < n;) {
      const ssize_t w = ::write(fd, buf.data() + put, static_cast<size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail();
      put += w;
    }
    hole_at_end = false;
    ProgressStep(uint64_t(n));
  }
  in->Close();
  // A seek alone leaves the file short: 4096 bytes of data and a 1 MiB hole would end as 4096
  // bytes. Setting the size to the current offset gives 1052672.
  if (hole_at_end) {
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(fd, end) != 0) fail();
  }
  // Stored UTC times go on the descriptor before it closes (whole seconds, as for every target).
  if (entry.modified.IsSet() && entry.modified_utc != 0) {
    // The order matters: a write after this point would move the modification time again. A
    // missing access time takes the modification time.
    const uint64_t accessed = entry.accessed.IsSet() && entry.accessed_utc != 0 ? entry.accessed_utc : entry.modified_utc;
    const struct timespec times[2] = {UnixTime(accessed), UnixTime(entry.modified_utc)};
    ::futimens(fd, times);
  }
  // close can report a write error that came late, so its result decides whether the member
  // succeeded. fd is cleared before fail can throw, since the descriptor is gone either way.
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) fail();
}

}  // namespace QvArcLib

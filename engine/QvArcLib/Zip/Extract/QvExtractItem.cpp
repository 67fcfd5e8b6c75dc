// QvExtractItem: the three stages of one member and the failure answers.
#include "QvArcLib/Zip/Extract/QvExtractItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Extract/QvEncryptionHeader.h"
#include "QvArcLib/Zip/Extract/QvZipCheckDir.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Extract/QvZipExtractPipe.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvMsg.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"

namespace QvArcLib {

namespace {
// Takes one archive member from its stored name to a finished file. Prepare settles the path and
// the target, Process starts the decoding, and CleanUp joins it, checks the result and finishes
// the file; ContinueWithNext cleans up after a failed stage and says whether the run goes on.
// Decoding goes as a whole-member job on a worker, as a direct decode into an open descriptor, or
// through a pipe that needs a permit. fd_, created_, nameLocked_ and holdsPipe_ record what the
// item still has to give back.
std::wstring Wide(const std::string& s) { return QvLib::FidString(s.c_str()).ToWstring(); }
std::wstring Hex(uint32_t v) {
  wchar_t b[16];
  std::swprintf(b, 16, L"%X", v);
  return b;
}
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

QvExtractItem::QvExtractItem(QvZipFile& archive, QvItemPool<QvExtractItem>& pool, QvExtractor& extractor)
    : QvWorkItem(&archive), pool_(pool), extractor_(extractor),
      pipe_(std::make_unique<QvZipExtractPipe>(extractor.Progress(), archive.NoteQueue(), archive.ErrorQueue())) {}

// The order matters: the decoding is stopped first, then the worker's file is taken over, and only
// then is the output closed and removed. Closing earlier could pull the descriptor away from a
// worker that is still writing.
QvExtractItem::~QvExtractItem() {
  pipe_->Terminate();
  TakeWorkerFile();
  ReleasePipe();
  pipe_.reset();
  CloseOutput(true);
}

// Joins the member's decoding; a worker that finished the file has already closed its descriptor.
void QvExtractItem::WaitForPipe() {
  try {
    pipe_->WaitFor();
  } catch (...) {
    // A failed worker may have left a file and an open descriptor behind, so they are taken over
    // on this path too before the error goes on.
    TakeWorkerFile();
    throw;
  }
  TakeWorkerFile();
}

void QvExtractItem::TakeWorkerFile() {
  // The number is dropped, not closed: the system may already have given it to another file.
  if (pipe_->DirectClosed()) fd_ = -1;
  if (whole_ && pipe_->TakeDirectCreated()) {
    // The worker made the file: it is this item's to keep or remove, with the descriptor the worker
    // left open when it stopped early.
    created_ = true;
    const int fd = pipe_->TakeDirectFd();
    if (fd >= 0) fd_ = fd;
  }
}

void QvExtractItem::SetWorkPoolError(bool error) {
  pool_.SetError(error);
  if (error) extractor_.StopWaiters();
}

void QvExtractItem::ReleasePipe() {
  // The flag makes repeated calls harmless, so every path that ends a member can call this and one
  // permit is given back for each one taken.
  if (!holdsPipe_) return;
  holdsPipe_ = false;
  extractor_.ReleasePipe();
}

bool QvExtractItem::NoDisk() const {
  const QvExtractSettings& s = extractor_.Settings();
  return s.testing || s.inMemory || s.console;
}

bool QvExtractItem::MetadataOnly() const {
  // data_ is asked, not entry_, because for a duplicate reference the method that counts is that
  // of the member holding the data.
  return extractor_.Settings().jpegMetadata && data_ != nullptr && QvZipFile::ZipMethod(*data_) == kZipMethodJpeg;
}

bool QvExtractItem::WholeOnWorker() const {
  const QvExtractSettings& s = extractor_.Settings();
  // These members need something the worker job is not given here: a password, the in-memory link
  // text or a sink.
  if (entry_->IsEncrypted() || link_ || s.inMemory || s.console) return false;
  // The worker creates a missing target at once and sets only the modification time.
  if (s.onlyNewer || s.useExtendedTimes) return false;
  return QvZipExtractPipe::DirectFits(QvZipFile::ZipMethod(*entry_), entry_->compressedSize, entry_->uncompressedSize);
}

// After a whole-member job: the local-header and range failures Process would have raised, and an
// existing target, which is settled here in member order and then decoded into the file made here.
void QvExtractItem::SettleWorkerOutcome() {
  switch (pipe_->DirectOutcome()) {
    case QvDirectOutcome::kDecoded: return;
    case QvDirectOutcome::kBadLocalHeader:
      Queue(470, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(11);
    case QvDirectOutcome::kBadRange:
      Queue(595, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(249);
    case QvDirectOutcome::kCreateFailed:
      // errno belongs to the thread that made the failed call, so the worker's value is carried
      // over through the pipe.
      QueueCannotCreate(pipe_->DirectCreateErrno());
      throw QvLib::QvSevereError(31);
    case QvDirectOutcome::kTargetExists: break;
  }
  // From here the member is handled like one opened in Prepare. The second decode starts at the
  // data offset the worker already found, so the local header is not read again.
  whole_ = false;
  CheckExisting();
  OpenOutput();
  pipe_->RunDirect(extractor_.Workers(), QvZipFile::ZipMethod(*entry_), pipe_->DirectDataStart(), entry_->compressedSize,
                   entry_->uncompressedSize, extractor_.Archive(), fd_, true,
                   ZipMaskedMode(entry_->central.externalAttributes, entry_->HostMadeBy(), false),
                   extractor_.MemberTime(*entry_));
  try {
    WaitForPipe();
  } catch (const QvLib::QvError& e) {
    MapPipeFailure(e);
  }
}

void QvExtractItem::SetContext(bool lastMember, long long index, QvZipEntry* entry) {
  // Must come before the fields are cleared: closing the last member's leftover output needs its
  // target_, created_ and link_ to delete the partial file.
  Reset();
  last_ = lastMember;
  index_ = index;
  entry_ = entry;
  data_ = entry;
  reference_ = false;
  target_.clear();
  components_.clear();
  link_ = false;
  nameLocked_ = false;
  pipeStarted_ = false;
  created_ = false;
  whole_ = false;
}

void QvExtractItem::Reset() {
  QvWorkItem::Reset();
  if (fd_ >= 0) CloseOutput(true);
  ReleasePipe();
}

void QvExtractItem::Queue(int id, QvLib::QvErrorLevel level, const std::wstring& p1) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  // An empty text adds no parameter, except for 342, whose text must get its parameter even when
  // the name is empty.
  if (!p1.empty() || id == 342) m.AddStringParameter(p1.c_str());
  AddToMessageQueue(m, level);
}

// "Cannot create" with the system's reason before the target; a refused access says that
// privileges may be needed.
void QvExtractItem::QueueCannotCreate(int error) {
  QvLib::QvMsg m((error == EACCES || error == EPERM) ? 357 : 358, QvLib::kLibraryArchive);
  const std::string reason = std::string(::strerror(error)) + ". ";
  m.AddStringParameter(QvLib::FidString(reason.c_str()).c_str());
  m.AddStringParameter(Wide(target_).c_str());
  AddToMessageQueue(m, QvLib::kQvLevelSevere);
}

bool QvExtractItem::DotDotAllowed() {
  // The remembered answer is 1 for yes to all, 2 for no to all, and anything else asks. The prompt
  // counts differently: 0 yes, 1 no, 2 yes to all, 3 no to all, anything else ends the run.
  // Without a callback the member is refused.
  int remembered = extractor_.DotDotAnswer();
  if (remembered == 1) return true;
  if (remembered == 2) return false;
  QvPromptLock lock(extractor_);
  QvArcCallback* cb = archive_->Callbacks();
  int answer = cb ? cb->DotDotPrompt(QvLib::FidString(target_.c_str())) : 1;
  switch (answer) {
    case 0: return true;
    case 1: return false;
    case 2: extractor_.SetDotDotAnswer(1); return true;
    case 3: extractor_.SetDotDotAnswer(2); return false;
    default:
      // The run ends here; the member and the reason are named first.
      Queue(353, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      extractor_.SetAbort();
      throw QvLib::QvFatalError(8);
  }
}

namespace {
// Hosts whose file systems store names in upper case (FAT, OpenVMS, VM/CMS, Atari, MVS, OS/2 HPFS).
bool UpperCaseHost(int host) { return host == 0 || host == 2 || host == 4 || host == 5 || host == 9 || host == 10; }
}  // namespace

void QvExtractItem::Prepare() {
  const QvExtractSettings& s = extractor_.Settings();
  link_ = entry_->IsSymlink() && !s.inMemory && !s.console;
  if (NoDisk()) {
    if (entry_->IsDirectory()) throw QvLib::QvNoError(218);
    return;
  }
  if (entry_->IsVolumeLabel()) {
    // No drive here takes a volume label: the member is skipped, never written as a file.
    Queue(s.volumeLabels ? 332 : 333, QvLib::kQvLevelWarning, entry_->name.ToWstring());
    throw QvLib::QvWarning(215);
  }
  std::wstring stored = entry_->name.ToWstring();
  // Only names from hosts that store upper case are changed, so README.TXT from a FAT archive
  // becomes readme.txt, while the same name from a Unix host stays.
  if (s.lowercaseNames && UpperCaseHost(entry_->HostMadeBy()))
    for (wchar_t& c : stored) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  // The count is in characters of the stored name: with 5, Docs/a.txt becomes a.txt. With noPath
  // the folders are dropped anyway, so nothing is cut.
  if (!s.noPath) stored.erase(0, std::min(stored.size(), static_cast<size_t>(extractor_.StripCountOf(index_))));
  QvTargetPath tp = ZipSplitStoredName(stored, s.noPath);
  if (s.convertSpaces)
    for (std::string& c : tp.components) std::replace(c.begin(), c.end(), ' ', '_');
  // "./" and the like name the target folder itself.
  if (tp.components.empty() && (tp.isFolder || entry_->IsDirectory())) throw QvLib::QvNoError(218);
  if (tp.components.empty()) {
    Queue(342, QvLib::kQvLevelSevere, entry_->name.ToWstring());
    throw QvLib::QvSevereError(217);
  }
  components_ = tp.components;
  target_ = s.targetFolder;
  for (const auto& c : components_) target_ += "/" + c;
  // The parent-folder decision comes before any folder of the member is made.
  if (tp.hasDotDot && !DotDotAllowed()) {
    Queue(353, QvLib::kQvLevelWarning, Wide(target_));
    throw QvLib::QvWarning(220);
  }
  const bool folder = tp.isFolder || entry_->IsDirectory();
  // For a file the last component is its name and not a folder. The list cannot be empty here, so
  // the subtraction does not wrap.
  const size_t folders = folder ? components_.size() : components_.size() - 1;
  QvZipCheckDir dirs(&extractor_.CheckedDirs(), *this);
  struct stat st;
  // This has to be asked before the loop below makes the folders, since afterwards the target
  // would exist in either case. The answer chooses between 216 with a message and 218 without one.
  const bool existed = folder && ::lstat(target_.c_str(), &st) == 0;
  dirs.Init(s.targetFolder, components_, folders, entry_->name.ToWstring(), true);
  for (size_t i = 0; i < folders; ++i) dirs.AppendDir(components_[i]);
  if (folder) {
    extractor_.AddFolder(target_, ZipMaskedMode(entry_->central.externalAttributes, entry_->HostMadeBy(), true),
                         *entry_, !existed);
    if (!existed) Queue(343, QvLib::kQvLevelNone, Wide(target_));
    // Thrown as the normal end of a folder, which has no data to process. Both ids come before a
    // name is locked or a file opened, and ContinueWithNext relies on that.
    throw QvLib::QvNoError(existed ? 218 : 216);
  }
  dirs.AppendName(components_.back());
  lockedName_ = QvLib::FidString(target_.c_str());
  // The lock is taken before the existing file is looked at and kept until FinishFile or
  // ContinueWithNext, so two members with the same target do not mix their check and create steps.
  if (!extractor_.TargetNames().Lock(lockedName_)) throw QvLib::QvFatalError(267);
  nameLocked_ = true;
  if (link_) {
    // The link text goes to memory; the link itself is made after every file.
    fd_ = ::memfd_create("qvlink", MFD_CLOEXEC);
    if (fd_ < 0) throw QvLib::QvSevereError(31);
    return;
  }
  if (WholeOnWorker()) {
    // Created by the decoding worker; an existing name comes back to CleanUp.
    whole_ = true;
    return;
  }
  CheckExisting();
  OpenOutput();
}

// The loop goes round again only after a rename; every other path returns or throws. On return the
// name is free for OpenOutput.
void QvExtractItem::CheckExisting() {
  const QvExtractSettings& s = extractor_.Settings();
  bool renamedOnce = false;
  for (;;) {
    struct stat st;
    // lstat looks at the name itself, so a link counts as existing even when it points nowhere.
    if (::lstat(target_.c_str(), &st) != 0) {
      // Only newer: a member whose target does not exist is left out.
      if (s.onlyNewer && !renamedOnce) throw QvLib::QvNoError(220);
      return;
    }
    if (S_ISDIR(st.st_mode)) {
      QueueCannotCreate(EISDIR);
      throw QvLib::QvSevereError(31);
    }
    if (extractor_.OverwriteNone()) {
      Queue(346, QvLib::kQvLevelWarning, Wide(target_));
      throw QvLib::QvWarning(220);
    }
    // Equal times keep the existing file: with both at 1000 the member is skipped. A name the user
    // has just chosen is not held to this test.
    if (s.update && !renamedOnce && st.st_mtime >= extractor_.MemberTime(*entry_)) {
      Queue(347, QvLib::kQvLevelNone, Wide(target_));
      throw QvLib::QvNoError(220);
    }
    QvLib::FidString renamed;
    // Overwriting all skips only this question; the check for protected files below still applies.
    if (!extractor_.OverwriteAll()) {
      int answer;
      {
        QvPromptLock lock(extractor_);
        QvOverwriteInfo info;
        info.existingFile = QvLib::FidString(target_.c_str());
        info.newName = entry_->name;
        info.newSize = entry_->uncompressedSize;
        info.existingSize = st.st_size;
        if (s.useExtendedTimes && entry_->extTimes && entry_->extTimes->modification.IsSet())
          info.newTimeStamp = entry_->extTimes->modification;
        QvArcCallback* cb = archive_->Callbacks();
        // With nobody to ask, 5 falls to the default branch and ends the run, so existing files
        // are not replaced silently.
        if (cb == nullptr) answer = 5;
        else if (archive_->UseReplaceOrRenamePrompt()) answer = archive_->ReplaceOrRenamePrompt(info, renamed);
        else answer = archive_->ReplacePrompt(info);
      }
      // 0 replaces this file, 1 skips it, 2 and 3 do the same for the rest of the run, 4 takes the
      // new name, and other values cancel.
      switch (answer) {
        case 0: break;
        case 1: throw QvLib::QvNoError(220);
        case 2: extractor_.SetOverwriteAll(true); break;
        case 3: extractor_.SetOverwriteNone(true); throw QvLib::QvNoError(220);
        case 4:
          Rename(renamed);
          renamedOnce = true;
          continue;  // the new name is checked in its turn
        default: extractor_.SetAbort(); throw QvLib::QvFatalError(8);
      }
    }
    // This may throw, so it has to stand before the unlink.
    CheckProtected(st);
    // Replace: the old entry goes first, so a planted link is removed, never followed.
    ::unlink(target_.c_str());
    return;
  }
}

// A read-only, hidden or system file is replaced only when the attribute prompt (or its remembered
// answer) allows it.
void QvExtractItem::CheckProtected(const struct stat& st) {
  // Replacing a link removes only the link, so the attributes of the file it points to do not
  // matter.
  if (S_ISLNK(st.st_mode)) return;
  QvLib::QvFileAttributes a;
  if (!a.GetAttributesForFile(target_) || !(a.ReadOnly() || a.Hidden() || a.System())) return;
  // 0 means not asked yet, 1 overwrite and 2 keep. The prompt's answers 2 and 3 are stored as 1
  // and 2; its answers 0 and 1 hold for this file only.
  int remembered = extractor_.AttributesAnswer();
  bool overwrite = remembered == 1;
  if (remembered == 0) {
    int answer;
    {
      QvPromptLock lock(extractor_);
      answer = archive_->AttributePrompt(QvLib::FidString(target_.c_str()));
    }
    switch (answer) {
      case 0: overwrite = true; break;
      case 1: break;
      case 2: extractor_.SetAttributesAnswer(1); overwrite = true; break;
      case 3: extractor_.SetAttributesAnswer(2); break;
      default: extractor_.SetAbort(); throw QvLib::QvFatalError(8);
    }
  }
  if (!overwrite) {
    Queue(354, QvLib::kQvLevelWarning, Wide(target_));
    throw QvLib::QvWarning(220);
  }
  Queue(356, QvLib::kQvLevelNone, Wide(target_));
}

// The user's new name is a full path as it stands (relative to the working folder when it is
// relative); its folder must exist. The new name is locked in place of the old one.
void QvExtractItem::Rename(const QvLib::FidString& renamed) {
  if (!renamed.HasValue()) {
    Queue(342, QvLib::kQvLevelSevere, entry_->name.ToWstring());
    throw QvLib::QvSevereError(217);
  }
  if (nameLocked_) {
    extractor_.TargetNames().Unlock(lockedName_);
    // Cleared before the new lock is tried: if that fails, the clean-up must not unlock a name
    // this item does not hold.
    nameLocked_ = false;
  }
  target_ = renamed.Utf8();
  while (target_.size() > 1 && target_.back() == '/') target_.pop_back();
  lockedName_ = QvLib::FidString(target_.c_str());
  if (!extractor_.TargetNames().Lock(lockedName_)) throw QvLib::QvFatalError(267);
  nameLocked_ = true;
}

void QvExtractItem::OpenOutput() {
  // O_EXCL makes the call fail if something has taken the name since CheckExisting. Mode 0600
  // keeps the contents to the owner until the member's own mode is set at the end.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    QueueCannotCreate(errno);
    throw QvLib::QvSevereError(31);
  }
  // Set only after a successful open, so that a later removal can hit nothing but a file this item
  // made.
  created_ = true;
}

void QvExtractItem::CloseOutput(bool remove) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // A link member's bytes live in memory and target_ has not been created for it, so there is
  // nothing to delete. With remove false, created_ keeps its value for the caller.
  if (remove && created_ && !link_ && !target_.empty()) ::unlink(target_.c_str());
  if (remove) created_ = false;
}

void QvExtractItem::Process(bool&) {
  const QvArchiveParts& archive = extractor_.Archive();
  const bool testing = extractor_.Settings().testing;
  if (extractor_.Overlaps(index_)) {
    Queue(595, QvLib::kQvLevelSevere, entry_->name.ToWstring());
    throw QvLib::QvSevereError(249);
  }
  // In a test run Prepare returns before choosing the way, so the choice is made here.
  if ((testing && WholeOnWorker()) || whole_) {
    whole_ = true;
    QvDirectMember m;
    m.method = QvZipFile::ZipMethod(*entry_);
    m.headerOffset = extractor_.MemberStart(*entry_);
    // The real length of the local header is known only after it is read, so it is estimated from
    // the central lengths with 64 bytes to spare: a name of 10 and no extra field give 104.
    m.headerGuess = 30 + entry_->central.nameLength + entry_->central.extraLength + 64;
    m.compressedSize = entry_->compressedSize;
    m.uncompressedSize = entry_->uncompressedSize;
    m.archive = &archive;
    m.archiveSize = extractor_.ArchiveSize();
    m.createPath = testing ? nullptr : target_.c_str();
    m.mode = ZipMaskedMode(entry_->central.externalAttributes, entry_->HostMadeBy(), false);
    m.mtime = extractor_.MemberTime(*entry_);
    if (pipe_->RunMember(extractor_.Workers(), m)) {
      pipeStarted_ = true;
      return;
    }
    // The worker did not take the job, so the checking and opening that Prepare left to it are
    // made up for before the ordinary way below.
    if (whole_ && !testing) {
      whole_ = false;
      CheckExisting();
      OpenOutput();
    }
    whole_ = false;
  }
  int64_t dataStart = 0;
  if (!ReadLocalHeader(*entry_, dataStart)) {
    Queue(470, QvLib::kQvLevelSevere, entry_->name.ToWstring());
    throw QvLib::QvSevereError(11);
  }
  int64_t csize = entry_->compressedSize;
  // Subtracting instead of adding keeps huge sizes from overflowing. In an archive of 1000 bytes
  // with data at 900, a size of 100 passes and 101 is refused.
  if (csize < 0 || dataStart > extractor_.ArchiveSize() || csize > extractor_.ArchiveSize() - dataStart ||
      extractor_.Overlaps(index_)) {
    Queue(595, QvLib::kQvLevelSevere, entry_->name.ToWstring());
    throw QvLib::QvSevereError(249);
  }
  if (QvZipFile::ZipMethod(*entry_) == kZipMethodReference) {
    // A duplicate-file reference: its SHA-1 follows the local header, the data is its referent's.
    const long long referent = extractor_.ReferentOf(*entry_);
    QvZipEntry* r = referent < 0 ? nullptr : archive_->Entry(referent);
    if (r == nullptr || csize < 20) {
      Queue(2215, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(249);
    }
    storedSha1_ = QvLib::QvDigestValue();
    storedSha1_.type = QvLib::kQvDigestSha1;
    if (archive.Pread(storedSha1_.value, 20, dataStart) != 20) {
      Queue(470, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(11);
    }
    // This overwrites dataStart with the referent's position, so the stored SHA-1 must have been
    // read before it.
    if (!ReadLocalHeader(*r, dataStart)) {
      Queue(470, QvLib::kQvLevelSevere, r->name.ToWstring());
      throw QvLib::QvSevereError(11);
    }
    csize = r->compressedSize;
    if (csize < 0 || dataStart > extractor_.ArchiveSize() || csize > extractor_.ArchiveSize() - dataStart ||
        extractor_.Overlaps(referent) || r->uncompressedSize != entry_->uncompressedSize) {
      Queue(595, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(249);
    }
    // From here data_ supplies the bytes, the method and the encryption, while entry_ still
    // supplies the name, CRC, size, times and target.
    data_ = r;
    reference_ = true;
  }
  QvPipeLib::QvCryptoLink* decryptor = nullptr;
  int headerSize = 0;
  if (data_->IsEncrypted()) {
    if (!header_) header_ = std::make_unique<QvEncryptionHeader>(archive_);
    // Reset also empties the password, so the run's current one is set after it.
    header_->Reset();
    header_->password = extractor_.Password();
    header_->reader = [&archive](void* buffer, size_t n, int64_t offset) { return archive.Pread(buffer, n, offset); };
    header_->ProcessHeader(*data_, -1, dataStart);
    // The password may have been replaced at the prompt; handing it back lets later members start
    // with the new one.
    extractor_.SetPassword(header_->password);
    decryptor = header_->Decryptor();
    headerSize = header_->headerSize;
  }
  const uint32_t method = QvZipFile::ZipMethod(*data_);
  if (!QvZipExtractPipe::MethodSupported(method)) throw QvLib::QvSevereError(249);
  const int outFd = NoDisk() ? -1 : fd_;
  QvZipFdTarget::Sink sink;
  if (extractor_.Settings().inMemory || extractor_.Settings().console) {
    QvZipFile* zip = archive_;
    if (extractor_.Settings().inMemory) {
      int answer = 1;
      {
        QvPromptLock lock(extractor_);
        answer = zip->ExtractInMemoryOpen(entry_->name);
      }
      if (answer == 1) {
        extractor_.SetAbort();
        throw QvLib::QvFatalError(8);
      }
      sink = [zip](const char* data, unsigned int n) { return zip->ExtractInMemoryWrite(data, n) != 1; };
    } else {
      // The name is copied into the sink, because the sink goes on running in the pipe after this
      // method has returned.
      const std::wstring member = entry_->name.ToWstring();
      sink = [zip, member](const char* data, unsigned int n) {
        return zip->CFlagOutput(member.c_str(), data, static_cast<int>(n));
      };
    }
  }
  // A worker may set the time and mode and close the file only for an ordinary target. The link's
  // memory file must stay open, since FinishFile reads the text from it.
  const bool finish = outFd >= 0 && !link_;
  if (decryptor == nullptr && !reference_ && !sink &&
      pipe_->RunDirect(extractor_.Workers(), method, dataStart, csize, entry_->uncompressedSize, archive, outFd, finish,
                       ZipMaskedMode(entry_->central.externalAttributes, entry_->HostMadeBy(), false),
                       extractor_.MemberTime(*entry_))) {
    pipeStarted_ = true;
    return;
  }
  // Members with a pipe of their own are bounded by the extractor's pipe permits.
  if (!extractor_.AcquirePipe()) throw QvLib::QvFatalError(267);  // the run is ending
  // Noted before the pipe is built, so that a failure in Build or Run still gives the permit back.
  holdsPipe_ = true;
  try {
    pipe_->SetJpegMetadataOnly(MetadataOnly());
    // The decoder starts behind the encryption header. With AES-256 and 1000 stored bytes, 18 are
    // skipped and 982 are passed on, the authentication code at the end among them.
    pipe_->Build(method, data_->central.flags, dataStart + headerSize, csize - headerSize, entry_->uncompressedSize,
                 archive, decryptor, outFd, reference_, std::move(sink));
    pipe_->Run(&extractor_.BufferCheck());
  } catch (const QvLib::QvError& e) {
    MapPipeFailure(e);
  }
  pipeStarted_ = true;
}

// Checks a member's local header; dataStart is where its stored bytes begin.
bool QvExtractItem::ReadLocalHeader(const QvZipEntry& member, int64_t& dataStart) const {
  unsigned char lh[30];
  const int64_t start = extractor_.MemberStart(member);
  if (start < 0 || extractor_.Archive().Pread(lh, 30, start) != 30 || lh[0] != 'P' || lh[1] != 'K' || lh[2] != 3 ||
      lh[3] != 4)
    return false;
  // The lengths come from the local header itself, as its extra field may differ from the central
  // one. With a start of 0, a name of 10 and an extra field of 28, the data begins at 68.
  dataStart = start + 30 + Le16(lh + 26) + Le16(lh + 28);
  return true;
}

// Turns the pipe's error ids into the archive's own, queueing a message where the user should see
// one. It is meant to leave only by a throw, and its callers count on that: they have no handling
// after the call.
void QvExtractItem::MapPipeFailure(const QvLib::QvError& e) {
  const std::wstring name = NoDisk() ? entry_->name.ToWstring() : Wide(target_);
  switch (e.GetID()) {
    case 7001: throw QvLib::QvFatalError(4);
    case 7002: throw QvLib::QvFatalError(8);
    case 7003: case 7004: case 7005: throw QvLib::QvFatalError(239);
    case 7006: case 7010: case 7015: case 7016: case 249:
      Queue(595, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(249);
    case 7007:
      Queue(328, QvLib::kQvLevelFatal, entry_->name.ToWstring());
      throw QvLib::QvFatalError(12);
    case 7008: case 7009:
      Queue(491, QvLib::kQvLevelSevere, name);
      throw QvLib::QvSevereError(13);
    case 7014:
      Queue(597, QvLib::kQvLevelSevere, entry_->name.ToWstring());
      throw QvLib::QvSevereError(250);
    case 7017:
      Queue(491, QvLib::kQvLevelFatal, name);
      throw QvLib::QvFatalError(24);
    case 7020: throw QvLib::QvFatalError(240);
    case 7030: throw QvLib::QvFatalError(38);
    default: e.ThrowException();
  }
  throw QvLib::QvFatalError(38);
}

void QvExtractItem::CleanUp() {
  try {
    // The CRC, SHA-1 and byte count read below are complete only after this join.
    WaitForPipe();
  } catch (const QvLib::QvError& e) {
    ReleasePipe();
    MapPipeFailure(e);
  }
  ReleasePipe();
  // An existing target may lead to a second decode here, so this must run before the results are
  // checked.
  if (whole_) SettleWorkerOutcome();
  const bool testing = extractor_.Settings().testing;
  // Only an encrypted member authenticates; a stray AES field on a plain member changes nothing.
  const bool aesMember = data_->aes && data_->IsEncrypted();
  // A JPEG member's metadata path hands on only part of the data: nothing to check it against.
  const bool check = !MetadataOnly();
  if (check && aesMember) {
    auto* aes = static_cast<QvPipeLib::QvAesDecrypt*>(header_ ? header_->Decryptor() : nullptr);
    if (aes == nullptr || !aes->IsAuthenticationOK()) {
      QvLib::QvMsg m(486, QvLib::kLibraryArchive);
      AddToMessageQueue(m, QvLib::kQvLevelSevere);
      throw QvLib::QvSevereError(248);
    }
  }
  // AE-2 members leave the CRC field unused and rely on the authentication code alone; AE-1
  // members are held to both.
  if (check && !(aesMember && data_->aes->ae2) && pipe_->Crc() != entry_->central.crc32) {
    QvLib::QvMsg m(596, QvLib::kLibraryArchive);
    const std::wstring name = NoDisk() ? entry_->name.ToWstring() : Wide(target_);
    m.AddStringParameter(name.c_str());
    m.AddStringParameter(Hex(entry_->central.crc32).c_str());
    m.AddStringParameter(Hex(pipe_->Crc()).c_str());
    AddToMessageQueue(m, QvLib::kQvLevelSevere);
    // The check in a traditional header is so short that a wrong password can pass it by chance. A
    // CRC mismatch may then come from the password, hence the extra message.
    if (data_->IsEncrypted() && !data_->aes && !data_->pkware) AddToMessageQueue(QvLib::QvMsg(497, QvLib::kLibraryArchive), QvLib::kQvLevelWarning);
    throw QvLib::QvSevereError(247);
  }
  // The hash comes from the 20 bytes stored in the reference member itself, so it shows whether
  // the referent still holds the file that was meant.
  if (check && reference_ && !QvLib::DigestValuesAreEqual(pipe_->Sha1(), storedSha1_)) {
    QvLib::QvMsg m(2211, QvLib::kLibraryArchive);
    const std::wstring name = NoDisk() ? entry_->name.ToWstring() : Wide(target_);
    m.AddStringParameter(name.c_str());
    m.AddStringParameter(QvLib::DigestValueToHexString(storedSha1_).ToWstring().c_str());
    m.AddStringParameter(QvLib::DigestValueToHexString(pipe_->Sha1()).ToWstring().c_str());
    AddToMessageQueue(m, QvLib::kQvLevelSevere);
    throw QvLib::QvSevereError(272);
  }
  if (check && !extractor_.Settings().console && pipe_->BytesWritten() != entry_->uncompressedSize) {
    QvLib::QvMsg m(352, QvLib::kLibraryArchive);
    m.AddStringParameter(entry_->name.c_str());
    m.AddInt64(pipe_->BytesWritten());
    m.AddInt64(entry_->uncompressedSize);
    AddToMessageQueue(m, QvLib::kQvLevelSevere);
    throw QvLib::QvSevereError(223);
  }
  if (testing) {
    AddToVLOQueue(QvLib::QvMsg(594, QvLib::kLibraryArchive, entry_->name.c_str()));
    // With the record report, an empty report line closes the member's records.
    if (extractor_.Settings().details) AddToVLOQueue(QvLib::QvMsg(587, QvLib::kLibraryArchive, L"\n"));
    return;
  }
  if (extractor_.Settings().inMemory) {
    int answer = 1;
    {
      QvPromptLock lock(extractor_);
      answer = archive_->ExtractInMemoryClose();
    }
    if (answer == 1) {
      extractor_.SetAbort();
      throw QvLib::QvFatalError(8);
    }
    return;
  }
  if (extractor_.Settings().console) return;
  FinishFile();
}

void QvExtractItem::FinishFile() {
  if (link_) {
    std::string text(static_cast<size_t>(pipe_->BytesWritten()), '\0');
    // pread with offset 0 reads from the start, wherever the writing left the file position. An
    // empty text skips the read.
    if (!text.empty() && ::pread(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
      throw QvLib::QvSevereError(13);
    CloseOutput(false);
    extractor_.AddLink(QvDeferredLink{target_, text, entry_->name.ToWstring(), components_});
  } else if (fd_ >= 0 && MetadataOnly()) {
    // Part of a file: a plain close, without the member's time and attributes.
    const bool failed = ::close(fd_) != 0;
    // close gives up the descriptor even when it reports an error, so a second close could hit
    // another file that got the same number.
    fd_ = -1;
    if (failed) {
      Queue(491, QvLib::kQvLevelSevere, Wide(target_));
      throw QvLib::QvSevereError(13);
    }
  } else if (fd_ < 0) {
    // Finished on the decoding worker.
    if (pipe_->DirectTimeFailed()) Queue(348, QvLib::kQvLevelWarning, Wide(target_));
    if (pipe_->DirectCloseFailed()) {
      Queue(491, QvLib::kQvLevelSevere, Wide(target_));
      throw QvLib::QvSevereError(13);
    }
  } else {
    ::fchmod(fd_, ZipMaskedMode(entry_->central.externalAttributes, entry_->HostMadeBy(), false));
    struct timespec times[2];
    // futimens takes the access time first and the modification time second. The call has to
    // follow the last write, which would otherwise change the time again.
    times[0].tv_sec = extractor_.AccessTime(*entry_);
    times[1].tv_sec = extractor_.MemberTime(*entry_);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::futimens(fd_, times) != 0) Queue(348, QvLib::kQvLevelWarning, Wide(target_));
    // Some write errors are reported only at close, so a failure here counts as a failed write of
    // the member.
    if (::close(fd_) != 0) {
      fd_ = -1;
      Queue(491, QvLib::kQvLevelSevere, Wide(target_));
      throw QvLib::QvSevereError(13);
    }
    fd_ = -1;
  }
  // From here the file is finished and stays. The failures above throw while the flag is still
  // set, which leaves the file to ContinueWithNext.
  created_ = false;
  if (nameLocked_) {
    extractor_.TargetNames().Unlock(lockedName_);
    nameLocked_ = false;
  }
}

void QvExtractItem::WriteStatusLine() {
  const bool testing = extractor_.Settings().testing;
  std::wstring name = testing || target_.empty() ? entry_->name.ToWstring() : Wide(target_);
  while (!name.empty() && (name.back() == L'/' || name.back() == L'\\')) name.pop_back();
  // With trailing separators already gone, Docs/sub/ gives "sub". The status line gets this short
  // form and the log the full stored name.
  const size_t slash = name.find_last_of(L"/\\");
  const std::wstring last = slash == std::wstring::npos ? name : name.substr(slash + 1);
  const int id = testing ? 475 : 474;
  archive_->SetStatusText(kQvStatusLine, QvLib::QvMsg(id, QvLib::kLibraryArchive, last.c_str()));
  archive_->SetStatusText(kQvStatusLog, QvLib::QvMsg(id, QvLib::kLibraryArchive, entry_->name.c_str()));
}

bool QvExtractItem::ProcessMessageQueue() {
  if (extractor_.IsAborted()) return QvWorkItem::ProcessMessageQueue();
  // Messages take the same lock as the prompts, so they do not cut into another item's question.
  // After an abort it is not taken.
  QvPromptLock lock(extractor_);
  return QvWorkItem::ProcessMessageQueue();
}

void QvExtractItem::AskForPermissionToDestroy() {
  size_t slash = target_.rfind('/');
  if (slash == std::string::npos) return;
  // For /out/a.txt this is /out/CORRUPT.a.txt, in the same folder, so a rename is enough.
  std::string corrupt = target_.substr(0, slash + 1) + "CORRUPT." + target_.substr(slash + 1);
  QvLib::QvMsg m(351, QvLib::kLibraryArchive);
  m.AddStringParameter(Wide(target_).c_str());
  m.AddStringParameter(Wide(corrupt).c_str());
  int answer;
  {
    QvPromptLock lock(extractor_);
    answer = archive_->MsgBox(m, QvLib::QvMsg(301, QvLib::kLibraryArchive), static_cast<QvMsgBoxOption>(20));
  }
  // Any answer other than No keeps the damaged file under the new name, in place of an earlier one
  // of that name.
  if (answer == kQvIdNo) {
    ::unlink(target_.c_str());
  } else {
    ::unlink(corrupt.c_str());
    ::rename(target_.c_str(), corrupt.c_str());
  }
}

bool QvExtractItem::ContinueWithNext(QvLib::QvErrorInfo error) {
  try {
    // An error while showing messages is dropped, because the clean-up below must still run.
    ProcessMessageQueue();
  } catch (const QvLib::QvError&) {
  }
  if (error.id == 216 || error.id == 218) return true;
  const bool fatal = error.level >= QvLib::kQvLevelFatal;
  if (fatal) extractor_.TargetNames().UnlockAll();
  if (pipeStarted_) {
    try {
      // The worker must have stopped before its file is closed or deleted, and the join may also
      // set created_ and fd_, which are read below. Its own error is dropped in favour of the one
      // being handled.
      WaitForPipe();
    } catch (const QvLib::QvError&) {
    }
  }
  ReleasePipe();
  if (!NoDisk() && !link_) {
    const bool created = created_;
    // A file from a fatal error, or one whose decoding did not start, is deleted without asking.
    // Otherwise the written part is kept and, for errors above a warning such as a CRC mismatch
    // (247), the user decides; the listed ids are left out of the question.
    if (fatal || !pipeStarted_) {
      CloseOutput(true);
    } else if (created) {
      CloseOutput(false);
      if (error.level > QvLib::kQvLevelWarning && error.id != 31 && error.id != 213 && error.id != 217 &&
          error.id != 241)
        AskForPermissionToDestroy();
    }
  } else {
    CloseOutput(false);
  }
  created_ = false;
  if (nameLocked_) {
    // Given back after the file was dealt with, so that the next member with this name finds the
    // final state. After a fatal error the names were already released above.
    extractor_.TargetNames().Unlock(lockedName_);
    nameLocked_ = false;
  }
  // 267 only says that the run was already ending; the failure that ended it is the one to report.
  // A member skipped for its password is counted; the summary turns the count into the run's 221.
  if (error.id == 221) extractor_.CountBadPassword();
  else if (error.id != 267) extractor_.RecordFailure(error);
  if (fatal) return false;
  // The pipe counted the bytes it decoded as it went; the member as a whole counts its size once.
  if (pipeStarted_) pipe_->UndoProgress();
  const uint64_t size = entry_->uncompressedSize > 0 ? static_cast<uint64_t>(entry_->uncompressedSize) : 0;
  // The last argument is true only for errors of level 11 or more, apart from 241, on a member
  // that is not the last; after the last one there is nothing left to go on with.
  if (error.level < 11 || error.id == 241 || last_) return extractor_.ContinueWithNextFile(size, false);
  return extractor_.ContinueWithNextFile(size, true);
}

}  // namespace QvArcLib

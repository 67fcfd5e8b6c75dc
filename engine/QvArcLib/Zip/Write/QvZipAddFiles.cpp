// QvZipAddFiles: options, output and input, the feeding of the thread sequence, the central directory
// and the clean-up steps of one change.
#include "QvArcLib/Zip/Write/QvZipAddFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "QvArcLib/Zip/Write/QvAddItem.h"
#include "QvArcLib/Zip/Write/QvCopyItem.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvPlatform.h"
#include "QvLib/QvUsableCpus.h"

namespace QvArcLib {

namespace {

// Carries out one change of an archive: kept members are copied, new and replaced ones compressed,
// and the central directory written behind them. SetOptions comes first, then OpenFiles, then
// AddFiles; UpdateZipFileTimestamp works on the finished archive. In AddFiles the calling thread
// fills items from a copy pool and an add pool and queues them in member order to a thread
// sequence, which a terminal item ends. Pools, permits and output are shared with the stage
// threads, so an error has to reach each of them before the threads can be joined.
std::string Utf8(const QvLib::FidString& s) { return s.HasValue() ? std::string(s.Utf8()) : std::string(); }

// Gives a path that can be tested for write access: "a.zip" gives ".", "/a.zip" gives "/" and
// "/x/a.zip" gives "/x".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Trailing slashes go first, so the stored folder "docs/img/" gives "img" and not an empty name.
std::wstring FileNameAndExt(const QvLib::FidString& stored) {
  std::wstring s = stored.c_str();
  while (!s.empty() && (s.back() == L'/' || s.back() == L'\\')) s.pop_back();
  size_t slash = s.find_last_of(L"/\\");
  return slash == std::wstring::npos ? s : s.substr(slash + 1);
}

bool EndsWithSlash(const QvLib::FidString& s) {
  std::wstring w = s.c_str();
  return !w.empty() && (w.back() == L'/' || w.back() == L'\\');
}

}  // namespace

// Passes the error state of the sequence on to the permits and both pools, so that a thread
// waiting for a permit wakes as well. A false value takes the cancellation back.
class QvZipAddFiles::PoolGroup : public QvWorkPoolGroup {
 public:
  explicit PoolGroup(QvZipAddFiles& owner) : owner_(owner) {}
  void SetWorkPoolError(bool error) override {
    if (owner_.permits_) owner_.permits_->Cancel(error);
    if (owner_.copyPool_) owner_.copyPool_->SetError(error);
    if (owner_.addPool_) owner_.addPool_->SetError(error);
  }

 private:
  QvZipAddFiles& owner_;
};

QvZipAddFiles::QvZipAddFiles(QvZipFile& archive) : archive_(archive) {}

QvZipAddFiles::~QvZipAddFiles() {
  // Stage threads and items go first: they use the output and the input.
  sequence_.reset();
  copyPool_.reset();
  addPool_.reset();
  if (inputFd_ >= 0) ::close(inputFd_);
  if (outputFd_ >= 0) ::close(outputFd_);
  input_.Close();
  if (split_ && output_ && !splitClosed_) {
    // A split archive that failed: its finished parts go too, wherever they were written. The part in
    // progress under the archive's own name is the failure path's to remove; one that went on in another
    // folder goes here.
    output_->CloseSpanned(nullptr, false);
    for (const std::string& part : output_->FinishedParts()) ::unlink(part.c_str());
    if (output_->Path() != Utf8(target_)) ::unlink(output_->Path().c_str());
  }
  // Released before the rewrite: without a split, output_ is a non-owning pointer to the output
  // that rewrite_ holds.
  output_.reset();
  if (rewrite_) rewrite_->Abandon();
}

void QvZipAddFiles::Post(int id, QvLib::QvErrorLevel level, const std::wstring& text) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  if (!text.empty()) m.AddStringParameter(text.c_str());
  archive_.ProcessMessage(level, m);
}

// One and a half pipes per core, rounded down, and at least 2: 8 cores give 12, 3 give 4 and 1
// gives 2.
int QvZipAddFiles::MaxPipes(unsigned cpus) { return std::max(2, static_cast<int>(cpus * 3 / 2)); }

void QvZipAddFiles::SetOptions(QvChangeType type, const QvArcAddOptions& options) {
  type_ = type;
  options_ = &options;
  newSpanned_ = false;
  newName_ = options.NewArchiveName().HasValue() && options.NewArchiveName().Length() > 0;
  QvAddSplitOptions split(archive_.SupportInfo());
  const bool hasSplit = options.GetSplitOptions(split);
  // A new archive name excludes a temporary folder, spanning and split options. The mere presence
  // of split options counts here, even when they turn splitting off.
  if (newName_ && ((options.TempPath().HasValue() && options.TempPath().Length() > 0) || options.Spanning() || hasSplit))
    throw QvLib::QvFatalError(1);
  if (hasSplit) {
    split_ = split.SplitOn();
    splitPartSize_ = split.SplitSize();
    if (split_) {
      // Splitting is possible for an add alone; update, freshen and delete are refused.
      if (type != kQvChangeAdd) {
        Post(466, QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(1);
      }
      // The smallest part is 65536 bytes; 65535 is refused with a message that carries the size.
      if (splitPartSize_ < 65536) {
        QvLib::QvMsg m(379, QvLib::kLibraryArchive);
        m.AddInt64(splitPartSize_);
        archive_.ProcessMessage(QvLib::kQvLevelFatal, m);
        throw QvLib::QvFatalError(1);
      }
    }
    // Spanning together with split options is a contradiction in the options (1); spanning by
    // itself gets 252 below.
    if (options.Spanning()) {
      Post(467, QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(1);
    }
  } else {
    split_ = false;
    splitPartSize_ = 0;
  }
  // Removable-disk spanning erases volumes; it is refused here and nothing is touched.
  if (options.Spanning()) throw QvLib::QvFatalError(252);
  // Refused before a file is opened, so a forgotten password leaves the archive as it was.
  if (options.EncryptionMethodOption() != kQvEncOptNone && options.EncryptionPassword().IsEmpty()) {
    Post(381, QvLib::kQvLevelFatal);
    throw QvLib::QvFatalError(1);
  }
  tempFolder_ = options.TempPath();
  touch_ = options.TouchTime();
  zip64_ = GetZip64TestSettings();
}

void QvZipAddFiles::OpenFiles() {
  // Forgets the temporary name of an earlier change, so that a failure before the new output
  // exists gives the failure path no stale name to remove.
  archive_.SetTempFileName(QvLib::FidString());
  const std::string path = Utf8(archive_.ArchiveName());
  const bool hasMembers = archive_.GetNumberOfFiles() > 0;
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  // The archive (or, for a new one, its folder) must be writable; nothing is created for the test.
  bool writable = exists ? ::access(path.c_str(), W_OK) == 0 : ::access(FolderOf(path).c_str(), W_OK) == 0;
  if (!writable) {
    Post(exists ? 426 : 427, QvLib::kQvLevelFatal, archive_.ArchiveName().c_str());
    throw QvLib::QvFatalError(7);
  }
  if (exists) {
    // The rewrite puts a new file in the archive's place, so the permission bits are kept here and
    // set again after the commit. The mask drops the file type bits.
    savedMode_ = st.st_mode & 07777;
    haveSavedMode_ = true;
    if (hasMembers && static_cast<int>(options_->ArchiveDateOption()) == 2)
      oldArchiveTime_ = static_cast<long>(st.st_mtime), haveOldTime_ = true;
  }
  // The old archive is opened twice: input_ serves the copy items, and inputFd_ serves the
  // positioned reads of ReadMemberData, which leave the position of input_ alone.
  if (hasMembers) {
    input_.SetFilename(archive_.ArchiveName());
    inputFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd_ < 0 || !input_.Open(L"rb")) {
      Post(430, QvLib::kQvLevelFatal, archive_.ArchiveName().c_str());
      throw QvLib::QvFatalError(229);
    }
  }
  if (newSpanned_) throw QvLib::QvFatalError(252);
  target_ = newName_ ? options_->NewArchiveName() : archive_.ArchiveName();
  if (split_) {
    // A new split archive is written under its own name; its parts are renamed as they fill.
    auto out = std::make_shared<QvSpanOutput>(&archive_);
    archive_.SetTempFileName(target_);
    out->OpenSpanned(target_, 2, false, false, true, splitPartSize_);
    output_ = out;
    outputName_ = target_;
  } else {
    rewrite_ = std::make_unique<QvZipRewrite>(&archive_, target_, tempFolder_);
    try {
      QvSpanOutput& out = rewrite_->Begin();
      // The items share the output the rewrite owns.
      output_ = std::shared_ptr<QvSpanOutput>(std::shared_ptr<void>(), &out);
    } catch (const QvLib::QvError& e) {
      // 232 gets a message naming the place that could not be written. The error itself goes on in
      // either case.
      if (e.GetID() == 232) {
        std::wstring where = newName_ ? target_.c_str() : (tempFolder_.HasValue() ? tempFolder_.c_str() : L"");
        QvLib::QvMsg m(431, QvLib::kLibraryArchive);
        m.AddStringParameter(where.c_str());
        archive_.ProcessMessage(QvLib::kQvLevelFatal, m);
      }
      throw;
    }
    outputName_ = rewrite_->TempFileName();
    archive_.SetTempFileName(outputName_);
  }
  if (archive_.changeOutputHook) archive_.changeOutputHook(*output_);
  archive_.ChangeStage(1);
}

// The list is a snapshot of pointers in archive order. Deleting or adding entries outdates it, so
// WriteTheCentralDirectory asks for a new one.
std::vector<QvZipEntry*> QvZipAddFiles::Members() const {
  std::vector<QvZipEntry*> v;
  v.reserve(static_cast<size_t>(archive_.GetNumberOfFiles()));
  for (long long i = 0; i < archive_.GetNumberOfFiles(); ++i) v.push_back(archive_.Entry(i));
  return v;
}

void QvZipAddFiles::AddFiles(const std::vector<QvFoundFile>& files, std::vector<QvLib::FidString>* moved) {
  int64_t total = 0;
  // A negative size counts as 0, so it cannot lower the progress total.
  for (const QvFoundFile& f : files) total += std::max<int64_t>(f.size, 0);
  std::vector<QvZipEntry*> members = Members();
  duplicates_ = std::make_unique<QvZipDuplicateRefs>(
      [this](const QvZipEntry& m, int64_t offset, void* buf, size_t n) { return ReadMemberData(m, offset, buf, n); });
  duplicates_->aborted = [this] { return archive_.AbortByUser(); };
  if (archive_.HasDuplicateReferences()) {
    std::vector<bool> process(members.size());
    for (size_t i = 0; i < members.size(); ++i) process[i] = members[i]->processMark || members[i]->deleteMark;
    // Fills takeovers_ with pairs of a member and the older one whose data it takes over; ZipCopy
    // looks its entry up there.
    duplicates_->HandleAnyFileReferences(members, process, &takeovers_);
  }
  for (QvZipEntry* e : members) {
    if (e->processMark) {
      // A replaced member counts with the size of its new source, a member of a delete with
      // nothing. A copied one counts with its compressed size below.
      if (type_ != kQvChangeDelete) total += e->newSize;
      continue;
    }
    total += e->compressedSize;
    if (type_ != kQvChangeDelete && QvZipFile::ZipMethod(*e) != kZipMethodReference) {
      duplicates_->Register(e);
      // Tells ReadMemberData that this member's data lies in the old archive; a member without the
      // mark is read from the new output.
      e->dupFinderMark = true;
    }
  }
  totalBytes_ = total;
  // Leaves the last percent for the central directory: 990 bytes of work make a total of 1000, so
  // the finished members stand at 99.
  progress_.SetTotalBytes(total * 100 / 99);
  progress_.ResetToZero();

  if (newSpanned_ || split_) {
    try {
      // In the Zip format a split archive begins with the signature that data descriptors also
      // use. It has to be written before the first member, as the member offsets count from the
      // start of the output.
      ZipPutSig(*output_, kZipSigDescriptor);
    } catch (const QvLib::QvError& e) {
      QvLib::QvMsg m(434, QvLib::kLibraryArchive);
      m.AddInt(e.GetID());
      m.AddStringParameter(outputName_.c_str());
      archive_.ProcessMessage(QvLib::kQvLevelFatal, m);
      throw;
    }
  }
  // Says whether an item may go back in the output to complete a header. Parts of a split or
  // spanned archive rule that out, and forced extended headers ask for data descriptors instead.
  seekable_ = !(zip64_.forceExtendedLocalHeaders || output_->IsSpanned() || output_->IsSplit());

  const unsigned cpus = QvLib::QvUsableCpus();
  int pipes = MaxPipes(cpus);
  // The engine setting replaces it when it makes sense.
  const int setting = QvLib::QvGetPrivateProfileInt(L"Quova", L"MaxPipes", pipes, nullptr);
  // Values from 1 to 99 replace the computed number; 0 or 100 leave it as it is.
  if (setting >= 1 && setting <= 99) pipes = setting;
  // Set before the threads start, because AddMoveToTrashItem reads it as members finish.
  collectMoved_ = moved != nullptr;
  copyPool_ = std::make_unique<QvItemPool<QvCopyItem>>();
  addPool_ = std::make_unique<QvItemPool<QvAddItem>>();
  // At most `pipes` add pipes run at once, but more members are in flight, so that the small members
  // behind a large one finish compressing and wait with their bytes instead of stopping the queue.
  permits_ = std::make_unique<QvPipePermits>(pipes);
  for (int i = 0; i < pipes; ++i) copyPool_->AddTo(new QvCopyItem(archive_, progress_, *copyPool_, this));
  // Add items are made only when something is compressed: a delete never needs one.
  if (type_ != kQvChangeDelete) {
    for (int i = 0; i < pipes * kAddItemsPerPipe; ++i) {
      auto* item = new QvAddItem(&archive_, progress_, outputName_, nullptr, addPool_.get(), this);
      item->SetPipePermits(permits_.get());
      // A large member's coders share the cores the process may use, not all the machine has.
      item->SetProcessorCount(static_cast<int>(cpus));
      addPool_->AddTo(item);
    }
  }
  poolGroup_ = std::make_unique<PoolGroup>(*this);
  sequence_ = std::make_unique<QvThreadSequence>();
  // The group is set before the threads start, so that a stage failing early can already reach the
  // pools and permits.
  sequence_->SetPoolGroup(poolGroup_.get());
  sequence_->StartThreads();

  // An error of this thread is kept instead of thrown at once: the stage threads still use the
  // items, the output and the entries, and must be stopped first.
  QvLib::QvErrorInfo own;
  try {
    // The order of these calls is the order of the members in the new archive: existing ones
    // first, then the new ones, then the item that ends the sequence.
    UpdateMarkedFiles(moved);
    AddFoundFiles(files);
    QueueTerminalItem();
  } catch (const std::bad_alloc&) {
    own = QvLib::QvErrorInfo(4, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    own = QvLib::QvErrorInfo(e);
  }
  if (own.id != 0 || own.level != QvLib::kQvLevelNone) {
    // A stage may be waiting for a permit or an item that will not come any more. Without these
    // calls the wait for the threads below could hang.
    permits_->Cancel(true);
    sequence_->SetError(true);
    copyPool_->SetError(true);
    addPool_->SetError(true);
  }
  sequence_->WaitForThreadsToStop();
  if (sequence_->FailedItems().Size() > 0) {
    sequence_->FailedItems().SetError(false);
    QvWorkItem* failed = sequence_->FailedItems().Front();
    if (failed != nullptr) {
      try {
        // After an abort (8) the queued messages are not shown. An error raised while showing them
        // is dropped, since the failure of the item itself is thrown below.
        if (failed->ErrorInfo().id != 8) failed->QvWorkItem::ProcessMessageQueue();
      } catch (const QvLib::QvError&) {
      }
      // 266 here means that a pool had no item to give because something else had failed, so the
      // error of the failed item is the one worth reporting and replaces it.
      if (own.id == 0 || own.id == 266) own = failed->ErrorInfo();
    }
  }
  if (own.level >= 11) own.ThrowException();

  // The threads have stopped, so the members and the output now belong to the calling thread
  // alone.
  archive_.PercentComplete(99);
  WriteTheCentralDirectory();
  CleanupFileAttributes();
  // The sources to remove are handed out after the new archive has been closed and put in place. A
  // failure before that leaves the caller's list untouched.
  CleanupFilesToTrash(moved);
  archive_.PercentComplete(100);
}

// True for a member whose old record can be copied byte for byte, header included. A touch time, a
// new name or a Zip64 record would change the header, a split output may need to break the record,
// and a member that takes over other data has to be written by itself.
bool QvZipAddFiles::Runnable(const QvZipEntry& e) const {
  if (touch_.IsSet() || split_ || newSpanned_ || !e.local || e.zip64 || e.descriptor64 || e.versionChanged ||
      e.nameChanged || e.partNumber != 0 || e.compressedSize < 0 || e.compressedSize > QvCopyItem::kDirectLimit ||
      QvZipFile::ZipMethod(e) == kZipMethodReference)
    return false;
  for (const auto& t : takeovers_)
    if (t.first == &e) return false;
  return true;
}

void QvZipAddFiles::FlushRun() {
  if (run_.empty()) return;
  std::vector<QvZipEntry*> run;
  // Emptied before anything below can throw, so a failed run is not queued a second time.
  run.swap(run_);
  runBytes_ = 0;
  QvCopyItem* item = copyPool_->GetFrom();
  if (item == nullptr) {
    sequence_->SetError(true);
    addPool_->SetError(true);
    throw QvLib::QvSevereError(266);
  }
  item->Reset();
  item->SetContext(run.front(), touch_, zip64_, options_->DuplicateReferences(), &input_, output_);
  // The first member came in with SetContext; the others follow in the order in which they lie in
  // the old archive.
  for (size_t i = 1; i < run.size(); ++i) item->AddToRun(run[i]);
  sequence_->EnqueueForSequence(item);
  // GetFrom leaves the item at the front of its pool, and it is taken out after it has been
  // queued. An exception before that point keeps it in the pool.
  copyPool_->RemoveFront();
}

bool QvZipAddFiles::ReadMemberData(const QvZipEntry& m, int64_t offset, void* buf, size_t n) {
  // Repeats short reads and reads broken by a signal until the count is complete. The end of the
  // file gives false, so a partly filled buffer is not taken for data.
  auto readAt = [](int fd, void* to, size_t count, int64_t at) {
    size_t done = 0;
    while (done < count) {
      ssize_t r = ::pread(fd, static_cast<char*>(to) + done, count - done, at + static_cast<int64_t>(done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      done += static_cast<size_t>(r);
    }
    return true;
  };
  int fd = inputFd_;
  if (!m.dupFinderMark) {
    // The data of a split output may lie in several files, so members already written there cannot
    // be read back.
    if (split_ || newSpanned_) return false;
    // Opened at the first need and kept for later calls. It has its own descriptor, so the
    // position of the output being written does not move.
    if (outputFd_ < 0) outputFd_ = ::open(Utf8(outputName_).c_str(), O_RDONLY | O_CLOEXEC);
    fd = outputFd_;
  }
  if (fd < 0 || m.localHeaderOffset < 0 || offset < 0) return false;
  // The data starts after the local header as it stands in that file.
  uint8_t header[kZipLocalHeaderSize];
  if (!readAt(fd, header, sizeof header, m.localHeaderOffset)) return false;
  if (header[0] != 'P' || header[1] != 'K' || header[2] != 3 || header[3] != 4) return false;
  // Bytes 26 and 27 hold the name length and 28 and 29 the extra length, low byte first. A header
  // at 1000 with a name of 9 and an extra field of 28 puts the data at 1000 + 30 + 9 + 28 = 1067.
  const int64_t start = m.localHeaderOffset + kZipLocalHeaderSize + (header[26] | (header[27] << 8)) +
                        (header[28] | (header[29] << 8));
  return readAt(fd, buf, n, start + offset);
}

void QvZipAddFiles::ZipCopy(QvZipEntry& entry) {
  if (Runnable(entry)) {
    const int64_t size = QvCopyItem::OldRecordEnd(entry) - entry.localHeaderOffset;
    // A member joins when its record starts exactly where the last one ends, such as 5000 and
    // 5000; a gap left by a deleted member starts a new run. A run holds up to 4096 members, and a
    // member joins while the total stays within 16777216 bytes.
    const bool joins = !run_.empty() && QvCopyItem::OldRecordEnd(*run_.back()) == entry.localHeaderOffset &&
                       run_.size() < 4096 && runBytes_ + size <= (16 << 20);
    if (!joins) FlushRun();
    run_.push_back(&entry);
    runBytes_ += size;
    return;
  }
  // The waiting run holds earlier members, so it is queued first; otherwise the order of the
  // archive would change.
  FlushRun();
  QvCopyItem* item = copyPool_->GetFrom();
  if (item == nullptr) {
    sequence_->SetError(true);
    addPool_->SetError(true);
    throw QvLib::QvSevereError(266);
  }
  // -1 stands for the member's own data; a pair in takeovers_ replaces it with the place of the
  // other member's data.
  int64_t takeover = -1;
  for (const auto& [heir, old] : takeovers_) {
    if (heir == &entry && old->local) {
      // The start of the old member's data in the old archive: the fixed header, the name and the
      // extra field are skipped.
      takeover = old->localHeaderOffset + kZipLocalHeaderSize + old->local->nameLength + old->local->extraLength;
      break;
    }
  }
  item->Reset();
  item->SetContext(&entry, touch_, zip64_, options_->DuplicateReferences(), &input_, output_, takeover);
  sequence_->EnqueueForSequence(item);
  copyPool_->RemoveFront();
}

void QvZipAddFiles::ZipUp(QvZipEntry& entry, bool keepMethod, uint32_t method, bool replacement) {
  // Collected copies come before this member, so they are queued first.
  FlushRun();
  compressed_ = true;
  QvAddItem* item = addPool_->GetFrom();
  if (item == nullptr) {
    sequence_->SetError(true);
    copyPool_->SetError(true);
    throw QvLib::QvSevereError(266);
  }
  item->SetOutput(output_);
  item->SetContext(&entry, zip64_, *options_, newSpanned_, split_, replacement, seekable_, keepMethod,
                   static_cast<int>(method));
  // Opens the source and picks the method; a source that cannot be read (15) leaves the item in the pool.
  item->Preliminary();
  sequence_->EnqueueForSequence(item);
  addPool_->RemoveFront();
}

void QvZipAddFiles::QueueTerminalItem() {
  FlushRun();
  QvCopyItem* item = copyPool_->GetFrom();
  if (item == nullptr) {
    sequence_->SetError(true);
    throw QvLib::QvSevereError(266);
  }
  item->Reset();
  // A copy item carries the end mark, because a delete makes no add items.
  item->SetTerminal(true);
  sequence_->EnqueueForSequence(item);
  copyPool_->RemoveFront();
}

void QvZipAddFiles::EditComment(QvZipEntry& e) {
  QvLib::QvString comment = e.Comment();
  // A refusal from the comment dialog counts as an abort and ends the whole change with 8.
  if (!archive_.EditFileComment(e.name, comment)) throw QvLib::QvFatalError(8);
  if (!(comment == e.Comment())) {
    e.SetComment(comment);
    // Set after a real difference alone. An unchanged comment leaves the member as it was.
    e.commentChanged = true;
  }
}

void QvZipAddFiles::UpdateMarkedFiles(std::vector<QvLib::FidString>*) {
  bool anyDeleted = false;
  const long long n = archive_.GetNumberOfFiles();
  for (long long i = 0; i < n; ++i) {
    QvZipEntry& e = *archive_.Entry(i);
    // Asked at members 0, 256, 512 and so on, which keeps the cost low in large archives.
    if (i % 256 == 0 && archive_.AbortByUser()) throw QvLib::QvFatalError(8);
    if (e.processMark) {
      if (type_ == kQvChangeDelete) {
        // In a delete the process mark means removal. It becomes a delete mark here, which the
        // second loop and the removal of entries go by.
        e.deleteMark = true;
        anyDeleted = true;
        continue;
      }
      if (!archive_.PreAddNotification(e.externalPath)) throw QvLib::QvFatalError(8);
      if (options_->EditComment()) EditComment(e);
      const uint32_t method = QvZipFile::ZipMethod(e);
      // Copies of both extra lists, taken before ZipUp works on the entry. They are put back if
      // the new source turns out to be unreadable.
      std::unique_ptr<QvExtraList> central = e.centralExtra ? std::make_unique<QvExtraList>(*e.centralExtra) : nullptr;
      std::unique_ptr<QvExtraList> local = e.localExtra ? std::make_unique<QvExtraList>(*e.localExtra) : nullptr;
      try {
        ZipUp(e, options_->UseOriginalCompressionMethod(), method, true);
      } catch (const QvLib::QvError& err) {
        // 15 means that the source could not be read, and the change goes on with the old version.
        // Other errors end it.
        if (err.GetID() != 15) {
          Post(437, QvLib::kQvLevelWarning, e.externalPath.c_str());
          throw;
        }
        // The new file cannot be read: the old version stays where it was.
        e.centralExtra = std::move(central);
        e.localExtra = std::move(local);
        Post(438, QvLib::kQvLevelWarning, e.externalPath.c_str());
        Post(439, QvLib::kQvLevelWarning, e.name.c_str());
        ZipCopy(e);
        e.processMark = false;
      }
      continue;
    }
    if (e.deleteMark) {
      anyDeleted = true;
      continue;
    }
    ZipCopy(e);
  }
  if (!anyDeleted) return;
  // Runs after the kept members have been handed on, so the reports of deleted names follow in one
  // block.
  for (long long i = 0; i < n; ++i) {
    QvZipEntry& e = *archive_.Entry(i);
    if (!e.deleteMark) continue;
    archive_.SetStatusText(kQvStatusLine, QvLib::QvMsg(436, QvLib::kLibraryArchive, FileNameAndExt(e.name).c_str()));
    std::wstring stored = e.name.c_str();
    // The log gets the stored path, cut to 1024 characters; the status line above shows the last
    // part of the name.
    if (stored.size() > 1024) stored.resize(1024);
    archive_.SetStatusText(kQvStatusLog, QvLib::QvMsg(436, QvLib::kLibraryArchive, stored.c_str()));
  }
  // The sequence keeps pointers to entries that stay; only the deleted ones go.
  archive_.DeleteFlaggedZipEntries();
}

void QvZipAddFiles::AddFoundFiles(const std::vector<QvFoundFile>& files) {
  if (files.empty()) return;
  archive_.ResizeForNewFiles(static_cast<long long>(files.size()));
  for (const QvFoundFile& f : files) {
    // A folder path of 1024 characters or more is left out with a warning, and the other files go
    // on.
    if (EndsWithSlash(f.externalPath) && f.externalPath.Length() >= 1024) {
      Post(421, QvLib::kQvLevelWarning, f.externalPath.c_str());
      continue;
    }
    auto entry = std::make_unique<QvZipEntry>();
    entry->externalPath = f.externalPath;
    entry->name = f.storedName;
    entry->nameChanged = true;
    entry->processMark = true;
    // Version 2.0 with MS-DOS as the host: the external attributes are then read as DOS
    // attributes, in which 0x08 marks a volume label.
    SetVersionMadeBy(entry->central.versionMadeBy, 20);
    QvArcLib::SetHostMadeBy(entry->central.versionMadeBy, kZipHostMsDos);
    if (f.volumeLabel) entry->central.externalAttributes |= 0x08;
    if (!archive_.PreAddNotification(f.externalPath)) throw QvLib::QvFatalError(8);
    if (options_->EditComment()) EditComment(*entry);
    try {
      ZipUp(*entry, false, 256, false);
    } catch (const QvLib::QvError& e) {
      // An abort can surface as some other error while the source is being prepared, so the abort
      // is asked for first and reported as 8.
      if (archive_.AbortByUser()) throw QvLib::QvFatalError(8);
      // The unreadable file is skipped. Its entry has not been added to the archive and is freed
      // with this round of the loop.
      if (e.GetID() == 15) {
        Post(438, QvLib::kQvLevelWarning, f.externalPath.c_str());
        continue;
      }
      Post(437, QvLib::kQvLevelWarning, f.externalPath.c_str());
      throw;
    }
    // The queued item already holds a plain pointer to the entry. Moving the unique_ptr keeps the
    // address, so that pointer stays good.
    archive_.AddNewZipEntry(std::move(entry));
  }
}

void QvZipAddFiles::WriteTheCentralDirectory() {
  archive_.ChangeStage(3);
  // Read again here, since entries have been deleted and added after AddFiles took its list.
  std::vector<QvZipEntry*> members = Members();
  archive_.SetStatusText(kQvStatusLine, QvLib::QvMsg(451, QvLib::kLibraryArchive));
  // The raw bytes are taken over, so the archive comment is not converted on its way. A new
  // archive starts with an empty one.
  std::string comment = archive_.ArchiveExisted() ? archive_.EndOfCDir().rawComment : std::string();
  written_ = std::make_unique<QvZipEndSummary>();
  QvZipEndSummary& sum = *written_;
  sum = ZipWriteTheCentralAndEndHeaders(*output_, members, touch_.IsSet() ? &touch_ : nullptr, zip64_,
                                                        comment, type_ == kQvChangeDelete,
                                                        [this] { return archive_.AbortByUser(); });
  {
    QvLib::QvMsg m(454, QvLib::kLibraryArchive);
    m.AddUnsignedInt64(sum.totalUncompressed);
    m.AddUnsignedInt64(sum.totalCompressed);
    m.AddInt(ZipPercent(sum.totalUncompressed, sum.totalCompressed));
    archive_.ProcessMessage(QvLib::kQvLevelNone, m);
  }
  // The old archive is closed after the commit. A rename over an open file is allowed here, and
  // the descriptors keep reading the old data.
  CloseNewZipFile();
  input_.Close();
  if (inputFd_ >= 0) {
    ::close(inputFd_);
    inputFd_ = -1;
  }
  if (outputFd_ >= 0) {
    ::close(outputFd_);
    outputFd_ = -1;
  }
  archive_.PercentComplete(100);
  if (newName_) {
    archive_.SetArchiveName(target_);
    Post(543, QvLib::kQvLevelNone, target_.c_str());
  } else if (newSpanned_ || split_) {
    Post(453, QvLib::kQvLevelNone, archive_.ArchiveName().c_str());
  }
  // Has to follow the commit, as the file under this name is a new one. An archive written under a
  // new name does not take over the old mode.
  if (haveSavedMode_ && !newName_) ::chmod(Utf8(archive_.ArchiveName()).c_str(), savedMode_);
  archive_.ChangeStage(5);
}

void QvZipAddFiles::CloseNewZipFile() {
  if (split_) {
    if (!output_ || !output_->IsOpen()) return;
    if (output_->CloseSpanned(nullptr, true) != 0) {
      Post(433, QvLib::kQvLevelFatal, outputName_.c_str());
      throw QvLib::QvFatalError(13);
    }
    // Tells the destructor that the parts are complete; without it they would be removed as
    // leftovers of a failed change.
    splitClosed_ = true;
    return;
  }
  // Without a temporary file there is nothing to commit.
  if (!rewrite_ || rewrite_->TempFileName().Length() == 0) return;
  // A write error noticed earlier or by the flush raises 13 before the commit, so a cut-off file
  // does not replace the old archive.
  try {
    // Commit closes the output (13 on failure) and renames it over the archive.
    if (output_->Failed() || !output_->FlushSpanned(kSpanData)) throw QvLib::QvFatalError(13);
    archive_.ChangeStage(4);
    rewrite_->Commit();
  } catch (const QvLib::QvError& e) {
    if (e.GetID() == 13) Post(433, QvLib::kQvLevelFatal, outputName_.c_str());
    // Wherever the new file now is, the failure path removes it.
    archive_.SetTempFileName(rewrite_->TempFileName());
    throw;
  }
  // The temporary file now bears the final name, so there is nothing left for the failure path to
  // remove.
  archive_.SetTempFileName(QvLib::FidString());
}

void QvZipAddFiles::CleanupFileAttributes() {
  if (type_ == kQvChangeDelete || !options_->ResetArchiveAttr()) return;
  // The archive attribute has no meaning on this file system; nothing to clear.
}

void QvZipAddFiles::CleanupFilesToTrash(std::vector<QvLib::FidString>* moved) {
  if (moved == nullptr) return;
  for (long long i = 0; i < archive_.GetNumberOfFiles(); ++i) {
    QvZipEntry& e = *archive_.Entry(i);
    // AddMoveToTrashItem clears this mark when it records a source, so a member handled there is
    // not listed a second time.
    if (!e.sourceRemovalMark) continue;
    if (type_ == kQvChangeUpdate || type_ == kQvChangeFreshen) archived_.push_back(e.externalPath);
    e.sourceRemovalMark = false;
  }
  moved->insert(moved->end(), archived_.begin(), archived_.end());
}

void QvZipAddFiles::AddMoveToTrashItem(QvZipEntry& entry) {
  // The clean-up stage hands back every finished member; only a move keeps their sources.
  if (!collectMoved_ || (!entry.processMark && !entry.sourceRemovalMark)) return;
  archived_.push_back(entry.externalPath);
  entry.sourceRemovalMark = false;
}

QvZipEntry* QvZipAddFiles::DuplicateFileExists(QvZipEntry& fresh, QvLib::QvUUID& uuidOut) {
  // Before AddFiles has made the finder there is nothing to compare with, and the answer is that
  // no duplicate exists.
  return duplicates_ ? duplicates_->DuplicateFileExists(fresh, uuidOut) : nullptr;
}

bool QvZipAddFiles::UuidIsAlreadyUsed(const QvLib::QvUUID& id) {
  return duplicates_ ? duplicates_->UuidIsAlreadyUsed(id) : false;
}

void QvZipAddFiles::UpdateZipFileTimestamp() {
  const int option = static_cast<int>(options_->ArchiveDateOption());
  long when = 0;
  bool have = false;
  // Option 2 puts back the time that OpenFiles saved. An archive that had no members has none
  // saved and keeps its new time.
  if (option == 2) {
    when = oldArchiveTime_;
    have = haveOldTime_;
  } else if (option == 1) {
    QvLib::QvTimeStamp t;
    if (touch_.IsSet()) {
      t = touch_;
    } else {
      for (long long i = 0; i < archive_.GetNumberOfFiles(); ++i) {
        const QvZipEntry& e = *archive_.Entry(i);
        if (e.IsDirectory()) continue;
        QvLib::QvTimeStamp m = e.FileTime();
        // Keeps the newest time of the members that are not folders: files of 10:00 and 12:30 and
        // a folder of 15:00 give 12:30.
        if (m.IsSet() && (!t.IsSet() || t.GetInstant() < m.GetInstant())) t = m;
      }
    }
    if (!t.IsSet()) {
      Post(484, QvLib::kQvLevelWarning);
    } else {
      // Member times are local times.
      t.ConvertToUtcTime();
      when = static_cast<long>(t);
      have = true;
    }
  }
  // No time was asked for or none was found, so the file keeps the time of its writing.
  if (!have) return;
  struct timespec times[2];
  times[0].tv_sec = 0;
  // Leaves the access time as it is; the seconds of that entry are then ignored.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(when);
  times[1].tv_nsec = 0;
  ::utimensat(AT_FDCWD, Utf8(archive_.ArchiveName()).c_str(), times, 0);
}

}  // namespace QvArcLib

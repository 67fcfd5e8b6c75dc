// Loading a Zip archive: opening the file, finding the end records, reading (or skipping) every
// central-directory record into the member vector, the name and duplicate-reference maps, and the
// readers of local headers that later operations use.
//
// A count in the end records is never trusted for allocation: the vector grows with the records
// actually read, so a directory that claims billions of entries fails at the end of the file (code 18)
// after reading what is there.
//
// Bytes in front of the Zip data (a self-extractor's program, a launcher script, padding) leave every
// offset short by their count when the offsets were counted from the start of the Zip data. The load
// then adds that count to the directory's offset and to each member's local-header offset in the
// same part, and the archive is read-only, so that no change writes offsets the stub does not expect.
// An archive without members is read-only when anything lies in front of its directory.
#include <algorithm>
#include <new>

#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"

namespace QvArcLib {

namespace {
const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipLoad";
constexpr int kScratchSize = 65535;
constexpr int kDirectoryReaderSize = 1 << 20;
}  // namespace

bool QvZipFile::Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) {
  err = QvLib::QvErrorInfo();
  bool stepsDone = false;
  try {
    OpenZipfileForReading();
    ProcessZipFileCentralDirectory(first, last);
    stepsDone = true;
    CheckForOrphanedFileReferences();
  } catch (const QvLib::QvError& e) {
    err = e;
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(kQvArcOutOfMemory, QvLib::kQvLevelFatal);
  } catch (...) {
    err = QvLib::QvErrorInfo(kQvArcUnknownError, QvLib::kQvLevelFatal);
  }
  (void)stepsDone;
  try {
    ProcessMessageQueues();
  } catch (...) {
  }
  if (err.level > QvLib::kQvLevelWarning) {
    Unload();
    CloseSpannedInputFile();
    return false;
  }
  loaded_ = true;
  return true;
}

void QvZipFile::Unload() {
  entries_.clear();
  ClearAssociatedMaps();
  partiallyLoaded_ = true;
  loaded_ = false;
  encryptedFilesLoaded_ = false;
  loadedTimeStamp_.Unset();
}

bool QvZipFile::OpenSpannedInputFile() {
  if (!spanInput_) spanInput_ = std::make_shared<QvSpanInput>(*this);
  spanInput_->Close();
  if (!spanInput_->Open(ArchiveName(), QvLib::kQvOpenBinary, QvLib::kQvShareDenyNone)) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(370, QvLib::kLibraryArchive, ArchiveName().c_str()));
    return false;
  }
  return true;
}

void QvZipFile::CloseSpannedInputFile() {
  if (spanInput_) spanInput_->Close();
  if (readBuffer_) readBuffer_->Reset();
}

bool QvZipFile::OpenMembersForReading(int readerSize) {
  if (!OpenSpannedInputFile()) return false;
  const long long last = newEndOfCDir_.found ? newEndOfCDir_.thisDisk : endOfCDir_.thisDisk;
  spanInput_->SetDiskInfo(last, last);
  CreateReadBuf(readerSize);
  return true;
}

void QvZipFile::CreateReadBuf(int size) {
  // The archive keeps one span input, so the last buffer serves again when it has the size asked
  // for: emptied, without a new megabyte to allocate and clear.
  if (readBuffer_ && readBuffer_->Size() == std::max(size, 64)) {
    readBuffer_->Reset();
    return;
  }
  readBuffer_.reset();
  readBuffer_ = std::make_unique<QvReadBuffer>(*this, spanInput_, size);
}

void QvZipFile::OpenZipfileForReading() {
  endOfCDir_.Reset();
  newEndOfCDir_.Reset();
  newEndLocator_.Reset();
  bytesInFront_ = 0;
  namesChanged_ = false;
  if (!QvLib::getFileInfo(ArchiveName(), &archiveFileInfo_, QvLib::kFIDates, true)) {
    ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(387, QvLib::kLibraryArchive, ArchiveName().c_str()));
    throw QvLib::QvWarning(kQvArcMissingOrEmpty);
  }
  if ((archiveFileInfo_.mode & 0xF000) == 0x4000) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(367, QvLib::kLibraryArchive, ArchiveName().c_str()));
    throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  }
  archiveFileSize_ = archiveFileInfo_.size;
  if (archiveFileSize_ == 0) {
    ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(368, QvLib::kLibraryArchive, ArchiveName().c_str()));
    Unload();
    loadedTimeStamp_ = archiveFileInfo_.lastWrite;
    partiallyLoaded_ = false;
    endOfCDir_.SetPsuedoEndCDir();
    throw QvLib::QvWarning(kQvArcMissingOrEmpty);
  }
  if (!OpenSpannedInputFile()) throw QvLib::QvFatalError(kQvArcCannotOpenForInput);
  if (!endOfCDir_.ProcessEndCDir(*spanInput_)) {
    spanInput_->Close();
    if (archiveFileInfo_.mode & 0100)
      ProcessMessage(QvLib::kQvLevelNone, QvLib::QvMsg(369, QvLib::kLibraryArchive, ArchiveName().c_str()));
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(327, QvLib::kLibraryArchive, ArchiveName().c_str()));
    throw QvLib::QvFatalError(200);
  }
  if (!newEndLocator_.ProcessNewEndCDirLocator(endOfCDir_, *spanInput_)) return;
  if (!newEndOfCDir_.ProcessNewEndCDir(newEndLocator_, endOfCDir_, *spanInput_)) {
    spanInput_->Close();
    throw QvLib::QvFatalError(200);
  }
}

void QvZipFile::ProcessZipFileCentralDirectory(long long first, long long last) {
  if (!spanInput_ || !spanInput_->IsOpen()) {
    _qvarclib_assert(kUnit, __LINE__);
    throw QvLib::QvFatalError(200);
  }
  if (first < 0 && last < 0) {
    Unload();
    CloseSpannedInputFile();
    return;
  }
  FindBytesInFront();
  CreateReadBuf(kDirectoryReaderSize);
  if (!readBuffer_->LSEEK_SPANNED(endOfCDir_.startDisk, endOfCDir_.cdOffset)) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(371, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(kQvArcSeekFailed);
  }
  std::vector<char> scratch(kScratchSize);
  Unload();
  loadedTimeStamp_ = archiveFileInfo_.lastWrite;
  const uint64_t n = endOfCDir_.totalEntries;
  QvZipRejectIf(n > 0xFFFFFFFFu, 204);
  // Every central record takes at least 46 bytes of the directory.
  const size_t expected = static_cast<size_t>(std::min<uint64_t>({n, endOfCDir_.size / 46 + 1, archiveFileSize_ / 46 + 1}));
  entries_.reserve(expected);
  partiallyLoaded_ = false;
  const long long lo = first > 0 ? first : 0;
  const long long hi = last == -1 ? static_cast<long long>(n) - 1 : last;
  for (long long i = 0; i < static_cast<long long>(n); ++i) {
    if (i >= lo && i <= hi) {
      entries_.push_back(ReadCentralRecord(i, scratch.data()));
      UpdateAssociatedMaps(i);
      if (entries_.back()->IsEncrypted()) encryptedFilesLoaded_ = true;
    } else {
      SkipCentralRecord(i, scratch.data());
      entries_.push_back(nullptr);
      partiallyLoaded_ = true;
    }
  }
  uint8_t sig[4];
  if (readBuffer_->ReadBuffer(sig, 4) < 4) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(375, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(kQvArcReadPastEnd);
  }
  if (QvZipLoad32(sig) == kZipSigCentral) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(372, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(204);
  }
  spanInput_->Close();
  readBuffer_->Reset();
}

// The directory ends where the end records start: the Zip64 end record when there is one (also one
// that the end record, having no saturated value, does not ask for), else the end record. When the end
// records put its end earlier, the difference is the count of bytes in front. It is taken only when
// the first central record is not at the offset the end records give and is at that offset shifted,
// in the part that holds the end records; a Zip64 end record found past its locator's offset must
// have been shifted by the same count.
void QvZipFile::FindBytesInFront() {
  bytesInFront_ = 0;
  const long long zip64Shift = newEndOfCDir_.found ? newEndOfCDir_.shift : 0;
  const long long part = spanInput_->IsMultiPart() ? static_cast<long long>(endOfCDir_.startDisk) : -1;
  auto sigAt = [&](long long at, uint32_t sig) {
    uint8_t b[4];
    return at >= 0 && spanInput_->Seek(part, at, QvLib::kQvSeekBegin) == at &&
           spanInput_->Read(reinterpret_cast<char*>(b), 4, 0) == 4 && QvZipLoad32(b) == sig;
  };
  long long shift = 0;
  const bool samePart = endOfCDir_.startDisk == endOfCDir_.thisDisk &&
                        (!newEndOfCDir_.found || newEndOfCDir_.location.part == endOfCDir_.thisDisk);
  const uint64_t offset = endOfCDir_.cdOffset, size = endOfCDir_.size;
  if (endOfCDir_.totalEntries > 0 && samePart && offset < (1ULL << 62) && size < (1ULL << 62)) {
    const long long claimedEnd = static_cast<long long>(offset + size);
    long long ends[2] = {endOfCDir_.offset, -1};
    const long long unasked = endOfCDir_.offset - kZipLocatorSize - kZipZip64EndFixed;
    if (newEndOfCDir_.found)
      ends[0] = newEndOfCDir_.location.offset;
    else if (sigAt(endOfCDir_.offset - kZipLocatorSize, kZipSigZip64Locator) && sigAt(unasked, kZipSigZip64End))
      ends[1] = unasked;
    for (long long recordsAt : ends) {
      if (recordsAt <= claimedEnd) continue;
      const long long candidate = recordsAt - claimedEnd;
      if (sigAt(static_cast<long long>(offset), kZipSigCentral)) break;
      if (sigAt(static_cast<long long>(offset) + candidate, kZipSigCentral)) {
        shift = candidate;
        break;
      }
    }
  }
  if (endOfCDir_.totalEntries == 0 && samePart && !spanInput_->IsMultiPart() && offset < (1ULL << 62) &&
      size < (1ULL << 62)) {
    // No member to check an offset against: every byte before the (empty) directory belongs to
    // something else, a stub, whichever way its offset was counted. A rewrite would drop them, so the
    // archive is read-only as any other with bytes in front.
    const long long recordsAt = newEndOfCDir_.found ? newEndOfCDir_.location.offset : endOfCDir_.offset;
    const long long front = recordsAt - static_cast<long long>(size);
    if (front <= 0) return;
    const long long claimedEnd = static_cast<long long>(offset + size);
    if (recordsAt > claimedEnd) {
      bytesInFront_ = recordsAt - claimedEnd;
      bytesInFrontPart_ = endOfCDir_.startDisk;
      endOfCDir_.cdOffset += static_cast<uint64_t>(bytesInFront_);
    }
    forcedReadOnly_ = true;
    ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(692, QvLib::kLibraryArchive, front, nullptr));
    return;
  }
  if (zip64Shift != 0 && shift != zip64Shift && endOfCDir_.totalEntries > 0) {
    spanInput_->Close();
    throw QvLib::QvFatalError(200);
  }
  if (shift == 0) return;
  bytesInFront_ = shift;
  bytesInFrontPart_ = endOfCDir_.startDisk;
  endOfCDir_.cdOffset += static_cast<uint64_t>(shift);
  forcedReadOnly_ = true;
  ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(692, QvLib::kLibraryArchive, shift, nullptr));
}

void QvZipFile::HandleProcessCDirError(long long i, int code) {
  switch (code) {
    case kQvArcReadPastEnd:
      ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(375, QvLib::kLibraryArchive));
      break;
    case 200:
      if (i == 0)
        ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(373, QvLib::kLibraryArchive));
      else
        ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(374, QvLib::kLibraryArchive, static_cast<long long>(i + 1), nullptr));
      break;
    case 203:
      ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(376, QvLib::kLibraryArchive, static_cast<long long>(i + 1), nullptr));
      break;
    default:
      break;
  }
  throw QvLib::QvFatalError(code);
}

bool QvZipFile::SpannedRecordRetryNeeded() {
  if (!readBuffer_->CheckForSpannedRecord()) return false;
  if (!readBuffer_->ResetBufferToNewDiskette()) {
    ProcessMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(375, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(kQvArcReadPastEnd);
  }
  return true;
}

bool QvZipFile::GetFixedCDirInfo(long long i, QvZipEntry& entry) {
  entry.central.location.part = static_cast<uint32_t>(std::max<long long>(readBuffer_->GetReadBufferDisk(), 0));
  entry.central.location.offset = readBuffer_->GetReadBufferPointer();
  uint8_t buf[4 + kZipCentralFixedSize];
  if (readBuffer_->ReadBuffer(buf, 4) < 4) HandleProcessCDirError(i, kQvArcReadPastEnd);
  if (SpannedRecordRetryNeeded()) return false;
  if (QvZipLoad32(buf) != kZipSigCentral) HandleProcessCDirError(i, 200);
  if (readBuffer_->ReadBuffer(buf + 4, kZipCentralFixedSize) < kZipCentralFixedSize)
    HandleProcessCDirError(i, kQvArcReadPastEnd);
  if (SpannedRecordRetryNeeded()) return false;
  if (entry.ProcessCentralHeaderFromBuffer(buf + 4, kZipCentralFixedSize) != kZipCentralFixedSize)
    HandleProcessCDirError(i, 203);
  return true;
}

std::unique_ptr<QvZipEntry> QvZipFile::ReadCentralRecord(long long i, char* scratch) {
  auto entry = std::make_unique<QvZipEntry>();
  for (;;) {
    readBuffer_->SetupSpanCheck();
    if (GetFixedCDirInfo(i, *entry)) break;
    *entry = QvZipEntry();
  }
  const int nameLength = entry->central.nameLength;
  if (nameLength == 0) HandleProcessCDirError(i, 203);
  if (readBuffer_->ReadBuffer(scratch, nameLength) < nameLength) HandleProcessCDirError(i, kQvArcReadPastEnd);
  if (entry->ProcessFileidFromBuffer(scratch, nameLength, kZipHdrCentral, this) == 0) HandleProcessCDirError(i, 203);
  const int extraLength = entry->central.extraLength;
  if (extraLength > 0) {
    if (readBuffer_->ReadBuffer(scratch, extraLength) < extraLength) HandleProcessCDirError(i, kQvArcReadPastEnd);
    if (entry->ProcessExtraDataFromBuffer(scratch, extraLength, kZipHdrCentral) != extraLength)
      HandleProcessCDirError(i, 203);
  }
  const int commentLength = entry->central.commentLength;
  if (commentLength > 0) {
    if (readBuffer_->ReadBuffer(scratch, commentLength) < commentLength) HandleProcessCDirError(i, kQvArcReadPastEnd);
    entry->ProcessCommentFromBuffer(scratch, commentLength, this);
  }
  entry->ApplyCentralExtraFields();
  if (bytesInFront_ > 0 && entry->partNumber == bytesInFrontPart_ && entry->localHeaderOffset >= 0 &&
      entry->localHeaderOffset <= INT64_MAX - bytesInFront_)
    entry->localHeaderOffset += bytesInFront_;
  entry->complete = true;
  return entry;
}

void QvZipFile::SkipCentralRecord(long long i, char*) {
  QvZipEntry scratchEntry;
  for (;;) {
    readBuffer_->SetupSpanCheck();
    if (GetFixedCDirInfo(i, scratchEntry)) break;
    scratchEntry = QvZipEntry();
  }
  if (scratchEntry.central.nameLength == 0) HandleProcessCDirError(i, 200);
  const int64_t rest = static_cast<int64_t>(scratchEntry.central.nameLength) + scratchEntry.central.extraLength +
                       scratchEntry.central.commentLength;
  if (readBuffer_->ReadBuffer(nullptr, rest) < rest) HandleProcessCDirError(i, kQvArcReadPastEnd);
}

// --- maps ---

void QvZipFile::UpdateAssociatedMaps(long long index) {
  QvZipRejectIf(index < 0 || index > 0xFFFFFFFFLL, 204);
  QvZipEntry* e = entries_[static_cast<size_t>(index)].get();
  if (!e) return;
  const auto i = static_cast<uint32_t>(index);
  IndexName(i);
  if (e->uuidMismatch) {
    ProcessMessage(QvLib::kQvLevelWarning, QvLib::QvMsg(2200, QvLib::kLibraryArchive, e->name.c_str()));
    e->RemoveUuidExtraData();
    forcedReadOnly_ = true;
    return;
  }
  if (e->uuid.IsNil()) return;
  if (ZipMethod(*e) == kZipMethodReference)
    referenceIndex_.emplace(e->uuid, i);
  else
    referentIndex_.emplace(e->uuid, i);
}

void QvZipFile::IndexName(uint32_t index) {
  if (!nameIndexBuilt_) return;
  nameIndex_.Insert(entries_[index]->name, index,
                    [&](uint32_t j) -> const QvLib::FidString& { return entries_[j]->name; });
}

void QvZipFile::ClearAssociatedMaps() {
  nameIndex_.Clear();
  nameIndexBuilt_ = false;
  referentIndex_.clear();
  referenceIndex_.clear();
}

void QvZipFile::RebuildAssociatedMaps() {
  ClearAssociatedMaps();
  for (size_t i = 0; i < entries_.size(); ++i) UpdateAssociatedMaps(static_cast<long long>(i));
}

// A new member is already queued for compression, and its worker may set its reference id at any time:
// only its name is read here. The id maps are rebuilt once the change is written.
void QvZipFile::AddNewZipEntry(std::unique_ptr<QvZipEntry> entry) {
  QvZipRejectIf(entries_.size() >= 0xFFFFFFFFull, 204);
  entries_.push_back(std::move(entry));
  IndexName(static_cast<uint32_t>(entries_.size() - 1));
}

void QvZipFile::ResizeForNewFiles(long long count) {
  if (count <= 0) return;
  QvZipRejectIf(static_cast<unsigned long long>(count) + entries_.size() > 0xFFFFFFFFull, 227);
  entries_.reserve(entries_.size() + static_cast<size_t>(count));
}

void QvZipFile::DeleteFlaggedZipEntries() {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e && e->deleteMark; }),
                 entries_.end());
  RebuildAssociatedMaps();
}

void QvZipFile::CheckForOrphanedFileReferences() {
  if (referentIndex_.empty() && referenceIndex_.empty()) return;
  for (const auto& [uuid, index] : referenceIndex_) {
    if (referentIndex_.count(uuid)) continue;
    ProcessMessage(QvLib::kQvLevelWarning,
                   QvLib::QvMsg(2201, QvLib::kLibraryArchive, entries_[index]->name.c_str()));
    forcedReadOnly_ = true;
  }
}

// --- local headers ---

// Room for the largest name or extra area (16-bit lengths), one per thread: a header pass reads
// thousands of them without an allocation each.
char* QvZipFile::LocalHeaderScratch() {
  thread_local std::unique_ptr<char[]> scratch;
  if (!scratch) scratch = std::make_unique<char[]>(kScratchSize);
  return scratch.get();
}

void QvZipFile::HandleProcessLDirError(const QvZipEntry& entry, int code) {
  int id = code == 206 ? 384 : code == kQvArcReadPastEnd ? 385 : 386;
  ProcessMessage(QvLib::kQvLevelSevere, QvLib::QvMsg(id, QvLib::kLibraryArchive, entry.name.c_str()));
  throw QvLib::QvSevereError(code);
}

void QvZipFile::ReadFixedLocalHeader(QvZipEntry& entry) {
  uint8_t buf[4 + kZipLocalFixedSize];
  if (readBuffer_->ReadBuffer(buf, 4) < 4) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (QvZipLoad32(buf) != kZipSigLocal) HandleProcessLDirError(entry, 206);
  if (readBuffer_->ReadBuffer(buf + 4, kZipLocalFixedSize) < kZipLocalFixedSize)
    HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (entry.ProcessLocalHeaderFromBuffer(buf + 4, kZipLocalFixedSize) != kZipLocalFixedSize)
    HandleProcessLDirError(entry, 205);
  entry.SaveZipFileLocation(kZipLocLocal, entry.partNumber, entry.localHeaderOffset);
}

int QvZipFile::ReadLocalHeaderFilename(QvZipEntry& entry) {
  const int n = entry.local ? entry.local->nameLength : 0;
  if (n == 0) HandleProcessLDirError(entry, 205);
  char* buf = LocalHeaderScratch();
  if (readBuffer_->ReadBuffer(buf, n) < n) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  int got = entry.ProcessFileidFromBuffer(buf, n, kZipHdrLocal, this);
  if (got == 0) HandleProcessLDirError(entry, 205);
  return got;
}

void QvZipFile::ReadLocalHeaderExtraData(QvZipEntry& entry) {
  const int n = entry.local ? entry.local->extraLength : 0;
  if (n == 0) return;
  char* buf = LocalHeaderScratch();
  if (readBuffer_->ReadBuffer(buf, n) < n) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (entry.ProcessExtraDataFromBuffer(buf, n, kZipHdrLocal) != n) HandleProcessLDirError(entry, 205);
}

bool QvZipFile::ReadLocalHeaderSha1Hash(QvZipEntry& entry) {
  if (ZipMethod(entry) != kZipMethodReference) return false;
  uint8_t buf[20];
  if (readBuffer_->ReadBuffer(buf, 20) < 20) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  entry.digest = QvLib::QvDigestValue();
  entry.digest.type = QvLib::kQvDigestSha1;
  std::copy(buf, buf + 20, entry.digest.value);
  return true;
}

void QvZipFile::ReadExtendedLocalHeader(QvZipEntry& entry) {
  const long long part = readBuffer_->GetReadBufferDisk();
  const long long offset = readBuffer_->GetReadBufferPointer();
  uint8_t buf[4 + kZipZip64DescriptorSize];
  if (readBuffer_->ReadBuffer(buf, 4) < 4) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (QvZipLoad32(buf) != kZipSigDescriptor) HandleProcessLDirError(entry, 205);
  const int n = entry.zip64 ? kZipZip64DescriptorSize : kZipDescriptorSize;
  if (readBuffer_->ReadBuffer(buf + 4, n) < n) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (entry.ProcessExtLocalHeaderFromBuffer(buf + 4, n) != n) HandleProcessLDirError(entry, 205);
  entry.SaveZipFileLocation(entry.zip64 ? kZipLocZip64Descriptor : kZipLocDescriptor,
                            static_cast<uint32_t>(std::max(part, 0LL)), offset);
}

void QvZipFile::ProcessExtendedLocalHeader(int length, QvZipEntry& entry) {
  uint8_t buf[kZipZip64DescriptorSize];
  if (length != kZipDescriptorSize && length != kZipZip64DescriptorSize) HandleProcessLDirError(entry, 205);
  if (readBuffer_->ReadBuffer(buf, length) < length) HandleProcessLDirError(entry, kQvArcReadPastEnd);
  if (entry.ProcessExtLocalHeaderFromBuffer(buf, length) != length) HandleProcessLDirError(entry, 205);
}

void QvZipFile::SkipOverNextLDirEntry(bool allowEmptyName) {
  QvZipEntry scratch;
  ReadFixedLocalHeader(scratch);
  if (scratch.local->nameLength == 0 && !allowEmptyName) HandleProcessLDirError(scratch, 205);
  const int64_t rest = static_cast<int64_t>(scratch.local->nameLength) + scratch.local->extraLength;
  if (readBuffer_->ReadBuffer(nullptr, rest) < rest) HandleProcessLDirError(scratch, kQvArcReadPastEnd);
}

long long QvZipFile::SkipOverCompressedFile(QvZipEntry& entry) {
  return readBuffer_->ReadBuffer(nullptr, entry.compressedSize);
}

}  // namespace QvArcLib

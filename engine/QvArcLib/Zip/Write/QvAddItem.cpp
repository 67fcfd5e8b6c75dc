// QvAddItem: the stages of adding one member; see the header.
#include "QvArcLib/Zip/Write/QvAddItem.h"

#include <sys/stat.h>
#include <unistd.h>


#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Write/QvAddCallbacks.h"
#include "QvArcLib/Zip/Write/QvAddPipe.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvValidatePipe.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Write/QvZipMethodChoice.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvUsableCpus.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvRandomData.h"

namespace QvArcLib {

namespace {

// Length of the authentication code that ends an AES member. It counts towards the compressed size
// but is not member data: a stored 100-byte source with an 18-byte encryption header gives 100 +
// 18 + 10 = 128.
constexpr int kAesMacSize = 10;

// A trailing slash would make lstat follow a link to a folder instead of describing the link. A
// lone "/" is kept, so the root does not become an empty path.
std::string StripSlash(std::string p) {
  while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
  return p;
}

// The method's level floor: Deflate below level 1 is stored, the others get level 1.
void LevelFloor(int& method, int& level) {
  // Methods not named below keep their level even when it is under 1.
  if (level >= 1) return;
  if (method == kZipMethodDeflate || method == kZipMethodDeflate64) {
    method = kZipMethodStored;
    level = 0;
  } else if (method == kZipMethodBzip2 || method == kZipMethodLzma || method == kZipMethodZstd ||
             method == kZipMethodXz || method == kZipMethodPpmd) {
    level = 1;
  }
}

// The Zip header holds this version in tenths, so 46 means 4.6. PrimeThePipe raises a 10 to 20
// when the member is encrypted.
uint8_t VersionForMethod(int method) {
  switch (method) {
    case 0: return 10;
    case 9: return 21;
    case 12: return 46;
    case 14: return 63;
    default: return 20;
  }
}

}  // namespace

// Without an archive no pipe is created, which is why other methods test pipe_ before using it.
QvAddItem::QvAddItem(QvZipFile* archive, QvLib::QvThreadedProgress& progress, const QvLib::FidString& outputName,
                     std::vector<QvLib::FidString>* movedSources, QvItemPool<QvAddItem>* pool, QvAddItemOwner* owner)
    : QvWorkItem(archive),
      progress_(progress),
      pool_(pool),
      owner_(owner),
      outputName_(outputName),
      processors_(static_cast<int>(QvLib::QvUsableCpus())),
      movedSources_(movedSources) {
  if (archive != nullptr) pipe_ = std::make_unique<QvAddPipe>(*archive, progress);
}

void QvAddItem::SetPipePermits(QvPipePermits* permits) {
  if (pipe_) pipe_->SetPermits(permits);
}

// The pipe reads from source_, so it has to stop before the file is closed.
QvAddItem::~QvAddItem() {
  if (pipe_) pipe_->TerminatePipe();
  source_.Close();
}

// Readies a pooled item for one member. The reset must come first, since it also clears the fields
// assigned here. The entry and options are kept as pointers and must outlive the item's stages; a
// method of 256 means none was given.
void QvAddItem::SetContext(QvZipEntry* entry, const QvZip64Settings& zip64, const QvArcAddOptions& options,
                           bool newSpanned, bool split, bool replacement, bool seekable, bool keepMethod, int method) {
  Reset();
  entry_ = entry;
  zip64_ = zip64;
  options_ = &options;
  newSpanned_ = newSpanned;
  split_ = split;
  replacement_ = replacement;
  seekable_ = seekable;
  keepMethod_ = keepMethod;
  givenMethod_ = method;
  duplicateRefs_ = options.DuplicateReferences();
}

void QvAddItem::Reset() {
  QvWorkItem::Reset();
  if (pipe_) pipe_->TerminatePipe();
  source_.Close();
  // 256 marks a method not chosen yet.
  method_ = 256;
  level_ = 0;
  xzFilter_ = QvPipeLib::QvXzFltOpt();
  isFolder_ = isLink_ = false;
  attributes_ = 0;
  // A negative size means it has not been read, and SourceChanged then reports no change.
  sourceSize_ = -2;
  modified_ = accessed_ = changed_ = QvLib::QvTimeStamp();
  unixTimes_[0] = unixTimes_[1] = unixTimes_[2] = 0;
  posBefore_ = posAfter_ = -1;
  compressorBits_ = 0;
  bytesRead_ = bytesWritten_ = 0;
  crc_ = 0;
  encHeaderSize_ = 0;
  // 0xFFFF means the pipe has supplied no attributes; LetThePipeFlow then leaves the entry's value
  // alone.
  internalAttributes_ = 0xFFFF;
  crcKnown_ = false;
  precomputedCrc_ = 0;
  encHeader_.clear();
  newSpanned_ = split_ = replacement_ = false;
  seekable_ = true;
  duplicateRefs_ = false;
  digest_ = QvLib::QvDigestValue();
  skipStatusLine_ = false;
  rerun_ = false;
  ae2_ = false;
  encOption_ = kQvEncOptNone;
  encMethod_ = kZipEncUnknown;
  openedShared_ = false;
  keepMethod_ = false;
  givenMethod_ = 256;
  pipeBuilt_ = false;
  localAes_ = centralAes_ = nullptr;
  writeState_ = QvZipWriteState();
}

void QvAddItem::Queue(int id, QvLib::QvErrorLevel level, const std::wstring& p1) {
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  if (!p1.empty()) m.AddStringParameter(p1.c_str());
  AddToMessageQueue(m, level);
}

std::wstring QvAddItem::SourcePath() const {
  if (entry_ == nullptr) return std::wstring();
  return QvLib::FidString(StripSlash(entry_->externalPath.Utf8()).c_str()).ToWstring();
}

// Compares the bytes the pipe read with the size taken in Preliminary. For a size of 100, reading
// 120 is a change, and so is reading 80 at end of file. Reading 80 without end of file, with the
// file still 100 long, is not, so the coder's own error gets reported.
bool QvAddItem::SourceChanged() {
  if (isLink_ || sourceSize_ < 0) return false;
  if (bytesRead_ > sourceSize_) return true;
  // Fewer bytes: a shrunk file, not a pipe that stopped early for another reason.
  return bytesRead_ < sourceSize_ && source_.IsOpen() && (source_.IsEOF() || source_.GetSize() != sourceSize_);
}

// StartCorkedPipe passes this answer to the pipe and LetThePipeFlow uses it for the final check,
// so both treat a changed size alike.
bool QvAddItem::SizeChangeTolerated() const {
  // Only where the local header is rewritten from the counts and no CRC was taken beforehand.
  return openedShared_ && Rewritable() && !crcKnown_;
}

void QvAddItem::QueueSizeChange(QvLib::QvErrorLevel level) {
  QvLib::QvMsg m(448, QvLib::kLibraryArchive);
  m.AddStringParameter(SourcePath().c_str());
  m.AddInt64(sourceSize_);
  m.AddInt64(bytesRead_);
  AddToMessageQueue(m, level);
}

// Tells whether the local header can be counted on to be rewritten after the data. In a new
// spanned or split output the data may end on a later part, so the answer is false, although
// LetThePipeFlow still rewrites when both ends share a part.
bool QvAddItem::Rewritable() const { return !newSpanned_ && !split_ && !zip64_.forceExtendedLocalHeaders; }

// Depends on isFolder_, so the answer holds only after Preliminary has run.
bool QvAddItem::Encrypting() const {
  return options_ != nullptr && ZipEncryptingFile(!options_->EncryptionPassword().IsEmpty(), isFolder_);
}

// ---- Preliminary (the orchestrator's thread) ----

void QvAddItem::Preliminary() {
  if (entry_ == nullptr || options_ == nullptr) QvLib::QvAssertFailed(L"QvAddItem", __LINE__);
  const std::string stored = entry_->name.Utf8();
  isFolder_ = !stored.empty() && (stored.back() == '/' || stored.back() == '\\');

  const std::string path = StripSlash(entry_->externalPath.Utf8());
  struct stat st;
  // lstat describes a link itself, so its size is the length of its target text.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) throw QvLib::QvSevereError(15);
  isLink_ = S_ISLNK(st.st_mode);
  if (S_ISDIR(st.st_mode)) isFolder_ = true;
  // The Unix mode goes in the upper 16 bits and the DOS folder bit in the lower: mode 0755 on a
  // folder gives 0x41ED0010.
  attributes_ = (static_cast<uint32_t>(st.st_mode) << 16) | (S_ISDIR(st.st_mode) ? 0x10u : 0u);
  sourceSize_ = isFolder_ ? 0 : static_cast<int64_t>(st.st_size);
  if (sourceSize_ < 0) throw QvLib::QvSevereError(15);
  unixTimes_[0] = static_cast<long>(st.st_mtime);
  unixTimes_[1] = static_cast<long>(st.st_atime);
  unixTimes_[2] = static_cast<long>(st.st_ctime);
  try {
    // A time outside the calendar is held inside it; the DOS form has its own clamp.
    modified_ = QvLib::QvTimeStamp(QvLib::QvUnixTimeInCalendar(unixTimes_[0]));
    // The DOS time of the headers is local time; the extended field keeps the Unix times.
    modified_.ConvertToLocalTime();
    accessed_ = QvLib::QvTimeStamp(QvLib::QvUnixTimeInCalendar(unixTimes_[1]));
    changed_ = QvLib::QvTimeStamp(QvLib::QvUnixTimeInCalendar(unixTimes_[2]));
  } catch (const QvLib::QvTimeStampError&) {
    // Not reached for times the calendar holds; the entry's clamp handles the modification time.
  }

  source_.SetFilename(QvLib::FidString(path.c_str()));
  if (isFolder_) {
    method_ = kZipMethodStored;
    sourceSize_ = 0;
    return;
  }
  // Opening a link would open its target, so links stay closed and their text is read with
  // readlink.
  if (!isLink_) OpenAndCheckForSharingIssues();

  // An empty file has nothing to compress; storing it also spares it a pipe unless it is
  // encrypted.
  if (sourceSize_ == 0) {
    method_ = kZipMethodStored;
    level_ = 0;
  } else if (keepMethod_ && givenMethod_ != 256) {
    // The level is still the user's and may not suit the kept method; Prepare corrects it with
    // LevelFloor.
    method_ = givenMethod_;
    level_ = options_->CompressionLevel();
  } else {
    QvZipMethodChoice c =
        DetermineCompressionMethodToUse(options_->CompressionMethod(), options_->CompressionLevel(), path, true);
    method_ = c.method;
    level_ = c.level;
    xzFilter_ = c.xzFilter;
  }
}

// Tries first to keep writers out while the file is read. If that fails, the file is opened shared
// with three warnings, and openedShared_ later lets a size change pass where the header can be
// corrected. A locked file, or one that opens neither way, ends in error 15.
void QvAddItem::OpenAndCheckForSharingIssues() {
  if (source_.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyWrite)) return;
  if (source_.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyNone)) {
    if (source_.IsFileLocked()) {
      source_.Close();
      throw QvLib::QvSevereError(15);
    }
    Queue(443, QvLib::kQvLevelWarning);
    Queue(444, QvLib::kQvLevelWarning);
    Queue(445, QvLib::kQvLevelWarning, SourcePath());
    openedShared_ = true;
    return;
  }
  throw QvLib::QvSevereError(15);
}

// ---- Prepare (prepare stage) ----

void QvAddItem::QueueFallback(int method) {
  // Replaces a recompression method that refused the data with a general one at level 9. The
  // headers still name the old method until PrimeThePipe runs.
  const std::wstring name = entry_->name.ToWstring();
  if (method == kZipMethodMp3) {
    method_ = kZipMethodBzip2;
    Queue(591, QvLib::kQvLevelNone, name);
  } else if (method == kZipMethodJpeg) {
    method_ = kZipMethodDeflate64;
    Queue(590, QvLib::kQvLevelNone, name);
  } else {
    method_ = kZipMethodBzip2;
    Queue(589, QvLib::kQvLevelNone, name);
  }
  level_ = 9;
}

// These methods accept only data of their own kind, so a refusal leads to another method instead
// of a failed member.
bool QvAddItem::FallBackFromRecompression() {
  return method_ == kZipMethodMp3 || method_ == kZipMethodJpeg || method_ == kZipMethodWavPack;
}

// The flags are cleared as well as the position, since SourceChanged reads the end-of-file state
// and must not see that of an earlier pass.
void QvAddItem::Rewind() {
  if (isLink_) return;
  source_.ClearFlags();
  if (source_.Seek(0, QvLib::kQvSeekBegin) != 0) throw QvLib::QvSevereError(11);
}

void QvAddItem::Prepare() {
  try {
    if (keepMethod_) LevelFloor(method_, level_);
    // Where the output cannot be cut back, a recompressed member is tried before it is written.
    if (sourceSize_ > 0 && FallBackFromRecompression() && !seekable_) {
      // The trial run costs an extra read of the source, but finds a refusal while nothing has
      // been written.
      QvValidatePipe validate(*archive_);
      validate.Build(method_, source_, sourceSize_);
      try {
        validate.Run();
        Rewind();
      } catch (const QvLib::QvError& failure) {
        Rewind();
        // Only 7015 and 7016 mean that the coder cannot take this data; other errors go to the
        // general handler.
        if (failure.GetID() != 7015 && failure.GetID() != 7016) ProcessQvPipeLibError(failure, output_.get());
        QueueFallback(method_);
      }
    }

    // The flags start from zero before the name and comment are adjusted. A rerun calls only
    // PrimeThePipe, so what this block sets must survive LetThePipeFlow's undo.
    entry_->central.flags = 0;
    if (entry_->local) entry_->local->flags = 0;
    ZipComputeMadeBy(*entry_);
    ZipAdjustFilename(*entry_, options_->StoreUnicodeFilenames());
    ZipAdjustFileComment(*entry_, options_->StoreUnicodeFilenames());
    SetZipEntryTimeStamps();
    PrimeThePipe();
  } catch (const QvLib::QvError& e) {
    if (pipe_) pipe_->TerminatePipe();
    Queue(437, QvLib::kQvLevelWarning, SourcePath());
    throw;
  }
}

void QvAddItem::SetZipEntryTimeStamps() {
  // A time outside the DOS range (before 1980, after 2107) is clamped with a warning, never a failure.
  entry_->SetFileTime(modified_.IsSet() ? modified_ : QvLib::QvTimeStamp(1980, 1, 1, 12, 0, 0, 0), archive_);
  if (!options_->StoreExtendedTimes()) return;
  // 0x5455: flags (modification, access, change), then the Unix times; the central copy only the first.
  auto put = [](std::string& b, long t) {
    // Writes the low 32 bits with the lowest byte first: 0x12345678 becomes 78 56 34 12.
    uint32_t v = static_cast<uint32_t>(t);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Both copies start with flags 7, naming three times. The local one is 1 + 3 × 4 = 13 bytes, the
  // central one 1 + 4 = 5.
  std::string local(1, '\x07'), central(1, '\x07');
  for (long t : unixTimes_) put(local, t);
  put(central, unixTimes_[0]);
  entry_->AddLocalExtraField(std::make_unique<QvExtraGeneric>(
                                 kZipExtraExtendedTime, reinterpret_cast<const uint8_t*>(local.data()),
                                 static_cast<uint16_t>(local.size())),
                             true);
  auto field = std::make_unique<QvExtraGeneric>(kZipExtraExtendedTime, reinterpret_cast<const uint8_t*>(central.data()),
                                                static_cast<uint16_t>(central.size()));
  // The member's times are what a load of the written archive reads from the central copy.
  entry_->extTimes.reset();
  // This has to run before the next line, which moves the field into the entry.
  field->CentralHeaderProcessing(*entry_);
  entry_->AddCentralExtraField(std::move(field), true);
}

uint32_t QvAddItem::SourceCrc() {
  uint32_t crc = 0;
  if (isLink_) {
    // The spare byte lets a target that has grown change the CRC instead of being cut at the old
    // length.
    std::vector<char> text(static_cast<size_t>(sourceSize_ > 0 ? sourceSize_ : 0) + 1);
    ssize_t n = ::readlink(StripSlash(entry_->externalPath.Utf8()).c_str(), text.data(), text.size());
    if (n < 0) throw QvLib::QvSevereError(12);
    return QvLib::QvCrc32Update(0, text.data(), static_cast<size_t>(n));
  }
  std::vector<char> block(1 << 20);
  for (;;) {
    uint32_t n = source_.Read(block.data(), static_cast<unsigned long>(block.size()));
    if (n == 0) break;
    crc = QvLib::QvCrc32Update(crc, block.data(), n);
  }
  // A read of 0 bytes ends the loop at end of file and on failure alike, so the error state is
  // checked afterwards.
  if (source_.IsError()) throw QvLib::QvSevereError(12);
  // The pipe reads the same open file next and must start at its beginning.
  Rewind();
  return crc;
}

// Sets the header fields and encryption for the chosen method, then starts the pipe. Prepare calls
// it once and Process again before a rerun, so it must leave nothing from an earlier attempt.
void QvAddItem::PrimeThePipe() {
  QvZipEntry& e = *entry_;
  // A member already turned into a reference has its final method and sizes; priming it again
  // would overwrite them.
  if (e.central.method == kZipMethodReference && !e.uuid.IsNil()) return;

  e.SetVersionNeeded(VersionForMethod(method_));
  e.central.crc32 = 0;
  // A replaced member's encryption is not the new data's: the cipher chosen below sets its own.
  e.aes.reset();
  e.pkware.reset();
  e.unsupportedEncryption.reset();
  encOption_ = options_->EncryptionMethodOption();
  const bool encrypting = Encrypting();
  ae2_ = encrypting && IsAes() &&
         ZipUseAE2(static_cast<QvEncryptionMethodOption>(encOption_), sourceSize_, method_, false);

  crcKnown_ = false;
  // Where the local header may stay as first written, the CRC has to be known now. AE-2 members
  // are left out because they carry 0 instead.
  if (!Rewritable() && !isFolder_ && !(encrypting && ae2_)) {
    precomputedCrc_ = SourceCrc();
    crcKnown_ = true;
  }
  // Set as a starting point; LetThePipeFlow clears it where the rewritten header holds the final
  // values.
  e.SetGpfExtendedLocalHeader(true);
  if (encrypting) {
    // Zip 2.0 encryption puts a check byte from the CRC into its header, before any data is
    // encrypted. This costs a full extra read of the source.
    if (encOption_ == kQvEncOptZip20 && Rewritable() && !crcKnown_) {
      precomputedCrc_ = SourceCrc();
      crcKnown_ = true;
    }
    e.SetGpfEncrypted(true);
    if (e.VersionNeeded() < 20) e.SetVersionNeeded(20);
  }
  e.central.method = static_cast<uint16_t>(method_);
  if (crcKnown_) e.central.crc32 = precomputedCrc_;

  encMethod_ = ConvertToEncryptionMethod(static_cast<QvEncryptionMethodOption>(encOption_));
  encHeaderSize_ = 0;
  if (encrypting && IsAes()) {
    QvPipeLib::QvRandomData random;
    if (!random.IsAvailable()) {
      Queue(446, QvLib::kQvLevelFatal);
      Queue(447, QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(235);
    }
    encHeaderSize_ =
        static_cast<uint32_t>(pipe_->CreateStrongEncryptionHeader(*this, encMethod_, options_->EncryptionPassword()));
    const uint16_t bits = encMethod_ == kZipEncAes128 ? 128 : 256;
    // The local and central lists each own their field, so two are made. The plain pointers are
    // kept so that LetThePipeFlow can remove or correct them.
    auto local = ZipCreateStrongEncryptionExtraField(method_, ae2_ ? 2 : 1, bits);
    auto central = ZipCreateStrongEncryptionExtraField(method_, ae2_ ? 2 : 1, bits);
    localAes_ = local.get();
    centralAes_ = central.get();
    e.AddLocalExtraField(std::move(local), true);
    e.AddCentralExtraField(std::move(central), true);
    // The header's method field now only says AES; the real method is in the extra fields and in
    // e.aes.
    e.central.method = kZipMethodAes;
    e.aes = std::make_shared<QvAesEncryption>();
    e.aes->keyBits = bits;
    e.aes->ae2 = ae2_;
    e.aes->method = static_cast<uint32_t>(method_);
  } else if (encrypting && encOption_ == kQvEncOptZip20) {
    // Without a CRC in the local header the check byte is the high byte of the time the header
    // carries (the touch time, when one replaces the member's).
    uint16_t dosTime = e.central.dosTime;
    const QvLib::QvTimeStamp touch = options_->TouchTime();
    if (touch.IsSet() && e.DosDateTime() != 0) {
      try {
        dosTime = static_cast<QvLib::DOSTIMESTAMP>(touch).GetTime();
      } catch (const QvLib::QvTimeStampError&) {
      }
    }
    // The check byte is the top byte of this value: a time of 0x6A3C gives 0x6A3C0000 and so 0x6A.
    const uint32_t check = Rewritable() ? precomputedCrc_ : static_cast<uint32_t>(dosTime) << 16;
    encHeaderSize_ = static_cast<uint32_t>(
        pipe_->CreateStandardEncryptionHeader(*this, options_->EncryptionPassword(), check));
  } else if (encrypting) {
    // Strong encryption and 192-bit AES are not written here.
    pipe_->CreateStrongEncryptionHeader(*this, encMethod_, options_->EncryptionPassword());
  }

  // A stored member's size is known now (with its cipher's header and code), which fixes the Zip64
  // form of its local header.
  e.compressedSize = method_ == kZipMethodStored && sourceSize_ > 0
                         ? sourceSize_ + encHeaderSize_ + (encrypting && IsAes() ? kAesMacSize : 0)
                         : 0;
  e.central.internalAttributes = 0;
  e.uncompressedSize = sourceSize_ < 1 ? 0 : sourceSize_;
  e.central.externalAttributes = attributes_;
  // Clearing hidden, read-only and system touches only those DOS bits; the Unix mode (and with it
  // the file type of a link or folder) stays.
  if (options_->ClearHRSAttr()) e.central.externalAttributes &= ~0x07u;
  if (encrypting) {
    // LetThePipeFlow writes these bytes between the local header and the pipe's output.
    if (!pipe_->GetEncryptionHeaderData(encHeader_)) throw QvLib::QvFatalError(235);
  } else {
    encHeader_.clear();
  }
  StartCorkedPipe();
}

// Starts the pipe ahead of the member's turn. Its output is held back until LetThePipeFlow uncorks
// it, so several members can be compressed at once while their data reaches the archive in order.
void QvAddItem::StartCorkedPipe() {
  pipeBuilt_ = false;
  if (entry_->central.method == kZipMethodReference && !entry_->uuid.IsNil()) return;
  // An empty file needs a pipe only when encrypted, because cipher output is written even then.
  // With pipeBuilt_ false, LetThePipeFlow writes a member without data.
  if (isFolder_ || (sourceSize_ <= 0 && !Encrypting())) return;
  compressorBits_ = 0;
  const int encryption = Encrypting() ? (IsAes() ? encMethod_ : QvAddPipe::kEncTraditional) : QvAddPipe::kEncNone;
  pipe_->Build(method_, encryption, level_, duplicateRefs_, false, processors_, xzFilter_, compressorBits_, source_,
               isLink_, sourceSize_, *output_);
  // A source others may write to can change under the coder; its header is written from what was read.
  pipe_->AcceptSizeChange(SizeChangeTolerated());
  // A run started again by the process stage must not wait for the pipes queued behind it.
  pipe_->Run(!rerun_);
  pipeBuilt_ = true;
}

// ---- Process (process stage) ----

void QvAddItem::WriteStatusLine() {
  // Set when a member becomes a reference, so writing it a second time does not announce it twice.
  // It suppresses one line only.
  if (skipStatusLine_) {
    skipStatusLine_ = false;
    return;
  }
  if (archive_ == nullptr) return;
  std::wstring name = entry_->name.ToWstring();
  std::wstring trimmed = name;
  while (!trimmed.empty() && (trimmed.back() == L'/' || trimmed.back() == L'\\')) trimmed.pop_back();
  // The status line shows the last name part and the log the full name: "docs/img/" gives "img",
  // "docs/a.txt" gives "a.txt".
  const size_t slash = trimmed.find_last_of(L"/\\");
  const std::wstring last = slash == std::wstring::npos ? trimmed : trimmed.substr(slash + 1);
  const int id = replacement_ ? 435 : 441;
  ZipAddStatusText(*archive_, false, QvLib::QvMsg(id, QvLib::kLibraryArchive, last.c_str()));
  ZipAddStatusText(*archive_, true, QvLib::QvMsg(id, QvLib::kLibraryArchive, name.c_str()));
}

// Runs one attempt. When again comes back true the output has been cut back and the item primed
// anew, and the caller has to call Process once more.
void QvAddItem::Process(bool& again) {
  try {
    LetThePipeFlow(again);
    if (again) {
      rerun_ = true;
      PrimeThePipe();
    }
  } catch (const QvLib::QvError& e) {
    // A pipe that never got its turn stops without touching the output.
    if (pipe_) pipe_->TerminatePipe();
    // Error 8 is passed on without the message that the file could not be added.
    if (e.GetID() != 8) Queue(437, QvLib::kQvLevelFatal, SourcePath());
    throw;
  }
}

// Writes the local header, lets the pipe send its data, then either completes the header or undoes
// the attempt. An undo happens when a recompression method refuses the data, when compression made
// it larger, or when it duplicates an earlier member.
void QvAddItem::LetThePipeFlow(bool& again) {
  QvZipEntry& e = *entry_;
  QvSpanOutput& out = *output_;
  const QvZipSigs sigs;
  const QvLib::QvTimeStamp touch = options_->TouchTime();
  const QvLib::QvTimeStamp* touchTime = touch.IsSet() ? &touch : nullptr;
  const bool reference = e.central.method == kZipMethodReference && !e.uuid.IsNil();

  writeState_ = QvZipWriteState();
  // The buffered bytes count too: with 4096 in the file and 120 waiting, the member starts at
  // 4216. An undo cuts back to this point.
  posBefore_ = out.FileOffset() + static_cast<int64_t>(out.Buffered());
  ZipPutLocal(e, writeState_, out, touchTime, zip64_, sigs.localHeader);
  posAfter_ = e.localHeaderOffset + ZipLocalHeaderSize(e);
  const uint32_t headerPart = e.partNumber;

  if (!encHeader_.empty() && !out.WriteSpanned(encHeader_.data(), encHeader_.size(), kSpanData)) {
    Queue(433, QvLib::kQvLevelFatal, QvLib::FidString(out.Path().c_str()).ToWstring());
    throw QvLib::QvFatalError(13);
  }

  // WaitFor may change this copy to stored when the coder decided so; method_ keeps what the
  // header was written with.
  int method = method_;
  bytesRead_ = bytesWritten_ = 0;
  crc_ = 0;
  if (reference) {
    ZipPutSHA1(e, out);
  } else if (!pipeBuilt_) {
    e.compressedSize = 0;
  } else {
    // The header and encryption header must be in the output before the pipe is allowed to write
    // behind them.
    pipe_->Uncork();
    try {
      pipe_->WaitFor(digest_, method, internalAttributes_, bytesRead_, bytesWritten_, crc_);
    } catch (const QvLib::QvError& failure) {
      pipeBuilt_ = false;
      const int code = failure.GetID();
      const bool recompression = code == 7015 || code == 7016;
      // The error is swallowed here: the fallback method is set and control runs on to the undo
      // block below.
      if (recompression && FallBackFromRecompression() && seekable_) {
        QueueFallback(method_);
        again = true;
      } else if (SourceChanged()) {
        // A coder that checks the size it was given fails when the file changed under it: that is
        // the size check's failure, not the coder's.
        QueueSizeChange(QvLib::kQvLevelFatal);
        throw QvLib::QvFatalError(12);
      } else if (recompression) {
        Queue(480, QvLib::kQvLevelSevere, SourcePath());
        throw QvLib::QvSevereError(244);
      } else {
        ProcessQvPipeLibError(failure, &out);
      }
    }
    pipeBuilt_ = false;
  }

  if (!again && duplicateRefs_ && !reference) e.digest = digest_;
  // The authentication code is left out so that encryption alone does not look like growth: 1000
  // bytes read and 1010 written with AES is no expansion.
  const int64_t dataSize = bytesWritten_ - (IsAes() && Encrypting() ? kAesMacSize : 0);

  // Stores data that compression enlarged. Requiring a first run means the stored attempt cannot
  // ask for another.
  if (!again && !rerun_ && seekable_ && !reference && bytesRead_ > 0 && bytesRead_ < dataSize &&
      options_->CompressionMethod() == kQvCompBest) {
    method_ = kZipMethodStored;
    level_ = 0;
    Queue(487, QvLib::kQvLevelNone, e.name.ToWstring());
    again = true;
  }

  bool madeReference = false;
  if (!again && duplicateRefs_ && !reference && !rerun_ && seekable_ && owner_ != nullptr && bytesRead_ > 0) {
    // The owner's comparison reads the CRC and sizes from the entry, so they are filled in before
    // the lookup.
    if (!(IsAes() && Encrypting() && ae2_)) e.central.crc32 = crc_;
    e.compressedSize = bytesWritten_ + encHeaderSize_;
    e.uncompressedSize = bytesRead_;
    // The comparison reads this member's data back from the file.
    if (!out.FlushSpanned(kSpanData)) {
      Queue(433, QvLib::kQvLevelFatal, QvLib::FidString(out.Path().c_str()).ToWstring());
      throw QvLib::QvFatalError(13);
    }
    QvLib::QvUUID uuid;
    QvZipEntry* referent = owner_->DuplicateFileExists(e, uuid);
    if (referent != nullptr) {
      // The first duplicate gives the referent a new, unused UUID; later ones reuse it, so all of
      // them point to the same member.
      if (referent->uuid.IsNil()) {
        do {
          uuid.New();
        } while (owner_->UuidIsAlreadyUsed(uuid));
        referent->AddUuidExtraData(uuid);
      } else {
        uuid = referent->uuid;
      }
      e.central.method = kZipMethodReference;
      // A reference's only data is a SHA-1 digest, which is 20 bytes long.
      e.compressedSize = 20;
      if (!zip64_.forceExtendedLocalHeaders) e.SetGpfExtendedLocalHeader(false);
      e.AddUuidExtraData(uuid);
      madeReference = true;
      again = true;
      skipStatusLine_ = true;
    }
  }

  // Undoes the attempt: source to its start, output back to posBefore_, AES fields removed.
  // Without the removal the next attempt would leave fields describing the old cipher data.
  if (again) {
    Rewind();
    if (!out.TruncateSpanned(posBefore_, kSpanData)) throw QvLib::QvFatalError(13);
    e.RemoveLocalExtraField(localAes_);
    e.RemoveCentralExtraField(centralAes_);
    localAes_ = centralAes_ = nullptr;
    posAfter_ = -1;
    // A reference leaves early because the CRC, size and flags just set belong in its header.
    if (madeReference) return;
    e.aes.reset();
    // Only the UTF-8 flag is kept, since the name was encoded in Prepare and is not adjusted
    // again.
    e.central.flags &= kZipFlagUtf8;
    if (e.local) e.local->flags = e.central.flags;
    compressorBits_ = 0;
    e.compressedSize = e.uncompressedSize = 0;
    e.central.internalAttributes = 0;
    e.central.crc32 = 0;
    if (pipe_) pipe_->UndoProgress();
    return;
  }

  // Finish the member.
  if (!isLink_ && source_.IsOpen() && source_.IsError()) throw QvLib::QvSevereError(12);
  if (!out.FlushSpanned(kSpanData)) {
    Queue(433, QvLib::kQvLevelFatal, QvLib::FidString(out.Path().c_str()).ToWstring());
    throw QvLib::QvFatalError(13);
  }
  // Offsets start anew in each part, so this comparison only makes sense for a single-file output.
  if (!newSpanned_ && !split_ && out.FileOffset() < e.localHeaderOffset) throw QvLib::QvFatalError(231);
  // An encrypted empty file counts as having data, because its pipe has run.
  const bool hadData = !reference && !isFolder_ && (sourceSize_ > 0 || Encrypting());
  if (hadData && SourceChanged()) {
    // Only a source that had to be opened without a lock may go on, and only where the header is
    // rewritten from what was read.
    if (SizeChangeTolerated()) {
      QueueSizeChange(QvLib::kQvLevelWarning);
    } else {
      QueueSizeChange(QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(12);
    }
  }
  // A CRC taken before the data was read must be the data's CRC.
  if (hadData && crcKnown_ && precomputedCrc_ != crc_) throw QvLib::QvFatalError(12);

  // The header of a reference was complete when written, so nothing is rewritten; its header and
  // digest must lie on one part.
  if (reference) {
    if (Encrypting() || e.partNumber != headerPart) QvLib::QvAssertFailed(L"QvAddItem", __LINE__);
    return;
  }

  const bool encrypted = Encrypting();
  e.central.crc32 = (encrypted && IsAes() && ae2_) ? 0 : (hadData ? crc_ : 0);
  // bytesWritten_ includes the AES authentication code but not the encryption header, which was
  // written separately.
  e.compressedSize = hadData ? bytesWritten_ + encHeaderSize_ : 0;
  e.uncompressedSize = hadData ? bytesRead_ : 0;
  if (internalAttributes_ != 0xFFFF && hadData) e.central.internalAttributes = internalAttributes_;

  if (!zip64_.forceExtendedLocalHeaders && out.GetSpannedDisketteNumber() == e.partNumber) {
    // The distance from the header's end to the file's end must equal the counted size: from 150
    // to 1150 is right for 1000 bytes. A mismatch would put the next member where readers do not
    // expect it.
    const int64_t since = out.FileOffset() - posAfter_;
    if (since != e.compressedSize) {
      QvLib::QvMsg m(450, QvLib::kLibraryArchive);
      m.AddInt64(e.compressedSize);
      m.AddInt64(since);
      AddToMessageQueue(m, QvLib::kQvLevelFatal);
      throw QvLib::QvFatalError(236);
    }
    // The coder stored the data itself, so the headers must name method 0: in the extra fields for
    // AES, otherwise in the method field.
    if (method != method_ && method == kZipMethodStored) {
      if (IsAes() && encrypted) {
        if (auto* f = dynamic_cast<QvExtraAesCrypt*>(const_cast<QvExtraType*>(localAes_))) f->method = 0;
        if (auto* f = dynamic_cast<QvExtraAesCrypt*>(const_cast<QvExtraType*>(centralAes_))) f->method = 0;
        if (e.aes) e.aes->method = 0;
      } else {
        e.central.method = 0;
      }
      e.SetVersionNeeded(encrypted ? 20 : 10);
    }
    // Flag bits 1 and 2 carry the coder's settings and are known only after it has run.
    e.central.flags = static_cast<uint16_t>(e.central.flags | (compressorBits_ & 0x0006));
    // An encrypted member in a split output keeps the flag, because its Zip 2.0 check byte was
    // made from the time and readers use this flag to choose the time over the CRC. The extended
    // header is then written below.
    if (!encrypted || (!newSpanned_ && !split_)) e.SetGpfExtendedLocalHeader(false);
    ZipRewriteLocalAfterData(e, writeState_, out, touchTime, zip64_, sigs.localHeader);
    if ((newSpanned_ || split_) && encrypted) ZipPutExtended(e, out, sigs.extLocalHeader);
  } else {
    // The local header already names the method: data a coder chose to store cannot follow it.
    if (method != method_) throw QvLib::QvFatalError(236);
    // The header is on an earlier part or must stay as it is, so the CRC and sizes follow the data
    // instead.
    ZipPutExtended(e, out, sigs.extLocalHeader);
  }
}

// ---- CleanUp (clean-up stage) ----

void QvAddItem::CleanUp() {
  // A pipe still running (its member never reached the process stage) must not read a closed file.
  if (pipe_) pipe_->TerminatePipe();
  source_.Close();
  // The owner gets the entry only after the source is closed, so the file is no longer held open
  // by this item.
  if (owner_ != nullptr && entry_ != nullptr) owner_->AddMoveToTrashItem(*entry_);
}

}  // namespace QvArcLib

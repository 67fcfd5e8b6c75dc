// The Zip archive class: queries, member details, comments, name lookup, callback forwarding, message
// queue draining, method conversions and the Zip error texts.
#include "QvArcLib/Zip/Load/QvZipFile.h"

#include <cwctype>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvArcLib/Zip/Load/QvZipSupportInfo.h"
#include "QvLib/QvFileAttributes.h"

namespace QvArcLib {

namespace {
const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipFile";

// Zip error code -> message id.
int ZipMessageId(int code) {
  if (code >= 200 && code <= 245) return 410 + code;
  if (code >= 247 && code <= 255) return 409 + code;
  if (code >= 262 && code <= 265) return 410 + code;
  switch (code) {
    case 270: return 2208;
    case 271: return 2209;
    case 272: return 2212;
    default: return -1;
  }
}
}  // namespace

QvZipFile::QvZipFile(const QvLib::FidString& archiveName)
    : QvArchive(archiveName),
      endOfCDir_(this),
      newEndOfCDir_(this),
      newEndLocator_(this),
      supportInfo_(std::make_shared<QvZipSupportInfo>()) {}

QvZipFile::~QvZipFile() {
  entries_.clear();
  ClearAssociatedMaps();
}

int QvZipFile::GetNumberOfParts() const {
  if (!loaded_) return 0;
  uint32_t disk = newEndOfCDir_.found ? newEndOfCDir_.thisDisk : endOfCDir_.thisDisk;
  return static_cast<int>(disk + 1);
}

QvZipEntry* QvZipFile::Entry(long long index) const {
  if (index < 0 || index >= GetNumberOfFiles()) return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

void QvZipFile::BuildNameIndex() const {
  nameIndex_.Clear();
  nameIndex_.Reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i])
      nameIndex_.Insert(entries_[i]->name, static_cast<uint32_t>(i),
                        [&](uint32_t j) -> const QvLib::FidString& { return entries_[j]->name; });
  nameIndexBuilt_ = true;
}

long long QvZipFile::NameToIndex(const QvLib::FidString& name, QvLib::QvErrorInfo& err) {
  if (!nameIndexBuilt_) BuildNameIndex();
  long long found = nameIndex_.Find(name, [&](uint32_t i) -> const QvLib::FidString& { return entries_[i]->name; });
  if (found < 0) {
    err = QvLib::QvErrorInfo(kQvArcNameNotFound, QvLib::kQvLevelSevere);
    return -1;
  }
  err = QvLib::QvErrorInfo();
  return found;
}

const QvZipEntry* QvZipFile::LoadedEntry(long long index, QvLib::QvErrorInfo& err) const {
  if (!loaded_) {
    err = QvLib::QvErrorInfo(kQvArcNotLoaded, QvLib::kQvLevelFatal);
    return nullptr;
  }
  if (index < 0 || index >= GetNumberOfFiles()) {
    err = QvLib::QvErrorInfo(kQvArcFileNotInArchive, QvLib::kQvLevelFatal);
    return nullptr;
  }
  const QvZipEntry* e = entries_[static_cast<size_t>(index)].get();
  if (!e) err = QvLib::QvErrorInfo(kQvArcFileNotLoaded, QvLib::kQvLevelFatal);
  return e;
}

bool QvZipFile::GetFileInArchive(long long index, QvFileDetails& details, QvLib::QvErrorInfo& err) {
  const QvZipEntry* e = LoadedEntry(index, err);
  if (!e) return false;
  return QvArcRunOperation(err, [&] {
    FillDetails(*e, details);
    err = QvLib::QvErrorInfo();
    return true;
  });
}

ZipCompressionMethod QvZipFile::ZipMethod(const QvZipEntry& e) {
  uint32_t m = (e.IsEncrypted() && e.aes) ? e.aes->method : e.central.method;
  if (m == kZipMethodAes) return e.aes ? e.aes->method : 1u << 16;  // no AES record: "other"
  return m;
}

void QvZipFile::FillDetails(const QvZipEntry& e, QvFileDetails& d) const {
  // A record the caller reuses must not keep optional fields of an earlier member; the others are all set below.
  if (d.HasCreationTimeStamp() || d.HasReferenceCount() || d.HasReferentIndex()) d.Reset();
  d.SetFilename(e.name);
  if (e.extTimes && e.extTimes->modification.IsSet()) {
    d.SetTimeStamp(e.extTimes->modification);
    if (e.extTimes->creation.IsSet()) d.SetCreationTimeStamp(e.extTimes->creation);
  } else {
    d.SetTimeStamp(e.FileTime());
  }
  d.SetOffset(static_cast<unsigned long long>(e.localHeaderOffset));
  long long overhead = 30 + e.central.nameLength + e.central.extraLength;
  if (e.central.flags & kZipFlagDescriptor) overhead += e.zip64 ? 24 : 16;
  d.SetOverhead(overhead);
  d.SetUncompressedSize(e.uncompressedSize);
  d.SetCompressedSize(e.compressedSize);
  QvLib::QvFileAttributes a;
  a.SetArchive(e.IsArchive());
  a.SetDirectory(e.IsDirectory());
  a.SetHidden(e.IsHidden());
  a.SetSystem(e.IsSystem());
  a.SetReadOnly(e.IsReadOnly());
  a.SetSymlink(e.IsSymlink());
  d.SetFileAttributes(a);
  ZipCompressionMethod zm = ZipMethod(e);
  d.SetCompressionMethod(zm > 0xFFFF ? kQvMethodOther : ConvertToArchiveMethod(zm));
  QvEncryptionMethod enc;
  if (e.IsEncrypted() && e.aes)
    enc = e.aes->keyBits == 128 ? kQvEncryptionAes128 : e.aes->keyBits == 192 ? kQvEncryptionAes192 : kQvEncryptionAes256;
  else if ((e.central.flags & (kZipFlagEncrypted | kZipFlagStrong)) == (kZipFlagEncrypted | kZipFlagStrong) &&
           e.centralExtra && e.centralExtra->Find(kZipExtraStrongEncryption))
    enc = kQvEncryptionPkwareStrong;
  else if (e.IsEncrypted())
    enc = kQvEncryptionZip20;
  else
    enc = e.unsupportedEncryption ? kQvEncryptionUnknown : kQvEncryptionNone;
  d.SetEncryptionMethod(enc);
  d.SetCrc32(e.central.crc32);
  d.SetComment(e.Comment());
  if (!e.uuid.IsNil()) {
    if (ZipMethod(e) == kZipMethodReference) {
      auto it = referentIndex_.find(e.uuid);
      if (it != referentIndex_.end()) d.SetReferentIndex(it->second);
    } else {
      long long count = static_cast<long long>(referenceIndex_.count(e.uuid));
      if (count > 0) d.SetReferenceCount(count);
    }
  }
  d.volumeLabel = e.IsVolumeLabel();
  d.SetHostMadeBy(static_cast<QvHostMadeBy>(e.HostMadeBy()));
  d.SetVersionMadeBy(e.VersionMadeBy());
  d.SetHostNeeded(static_cast<QvHostMadeBy>(e.HostNeeded()));
  d.SetVersionNeeded(e.VersionNeeded());
  d.SetInternalAttributes(static_cast<QvInternalAttributes>(e.central.internalAttributes));
}

bool QvZipFile::GetArchiveComment(QvLib::QvString& comment, QvLib::QvErrorInfo& err) const {
  if (!loaded_) {
    err = QvLib::QvErrorInfo(kQvArcNotLoaded, QvLib::kQvLevelFatal);
    return false;
  }
  comment = endOfCDir_.comment;
  err = QvLib::QvErrorInfo();
  return true;
}

bool QvZipFile::GetFileComment(long long index, QvLib::QvString& comment, QvLib::QvErrorInfo& err) const {
  const QvZipEntry* e = LoadedEntry(index, err);
  if (!e) return false;
  comment = e->Comment();
  err = QvLib::QvErrorInfo();
  return true;
}

bool QvZipFile::GetErrorMessage(const QvLib::QvErrorInfo& err, QvLib::QvMsg& message) const {
  message.id = -1;
  int id = ZipMessageId(err.id);
  if (err.id == kQvArcMissingOrEmpty) id = 118;
  if (err.id == kQvArcNameNotFound) id = 131;
  if (id < 0) return QvArchive::GetErrorMessage(err, message);
  message.id = id;
  message.library = QvLib::kLibraryArchive;
  return true;
}

long long QvZipFile::TotalCompressedSize() const {
  long long n = 0;
  for (const auto& e : entries_)
    if (e) n += e->compressedSize;
  return n;
}

long long QvZipFile::TotalUncompressedSize() const {
  long long n = 0;
  for (const auto& e : entries_)
    if (e) n += e->uncompressedSize;
  return n;
}

bool QvZipFile::IsUpToDate() const {
  if (!loadedTimeStamp_.IsSet() || !ArchiveName().HasValue()) return false;
  QvLib::_fileinfo_QvTimeStamp info;
  if (!QvLib::getFileInfo(ArchiveName(), &info, QvLib::kFIDates, true)) return false;
  return info.lastWrite.IsSet() && info.lastWrite.GetInstant() == loadedTimeStamp_.GetInstant();
}

void QvZipFile::UpdateLoadedTimeStamp() {
  QvLib::_fileinfo_QvTimeStamp info;
  if (QvLib::getFileInfo(ArchiveName(), &info, QvLib::kFIDates, true))
    loadedTimeStamp_ = info.lastWrite;
  else
    loadedTimeStamp_.Unset();
}

// --- callback forwarding ---

int QvZipFile::MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg& caption, QvMsgBoxOption kind) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->MsgBox(message, caption, kind) : kQvIdCancel;
}

bool QvZipFile::ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& message) {
  bool ok = true;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (QvArcCallback* cb = Callbacks()) ok = cb->ProcessMessage(level, message);
  }
  if (!ok) throw QvLib::QvFatalError(kQvArcInterrupted);
  return true;
}

bool QvZipFile::AbortByUser() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->AbortByUser() : false;
}

void QvZipFile::PercentComplete(int percent) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (QvArcCallback* cb = Callbacks()) cb->PercentComplete(percent);
}

void QvZipFile::SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& message) {
  // Extraction and test workers call this from several threads: the kept line and the callback are
  // both under the callback mutex.
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (option == kQvStatusLine) statusText_ = message;
  if (QvArcCallback* cb = Callbacks()) cb->SetStatusText(option, message);
}

void QvZipFile::SaveStatusText() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  savedStatusText_ = statusText_;
}

void QvZipFile::RestoreStatusText() {
  QvLib::QvMsg saved;
  {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    saved = savedStatusText_;
  }
  SetStatusText(kQvStatusLine, saved);
}

bool QvZipFile::ExtractLocationPrompt(const QvLib::FidString& archive, QvLib::FidString& folder, int part,
                                      QvLib::FidList& names, int& flag) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ExtractLocationPrompt(archive, folder, part, names, flag) : false;
}

int QvZipFile::IncorrectPassword(const QvLib::FidString& member, QvLib::QvString& password,
                                 QvPasswordPromptOption option) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->IncorrectPassword(member, password, option) : 0;
}

void QvZipFile::QvCorrectPassword(const QvLib::FidString& member, QvLib::QvString& password) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (QvArcCallback* cb = Callbacks()) cb->QvCorrectPassword(member, password);
}

int QvZipFile::DiskChange(int part, const QvLib::FidString& location, const QvLib::QvMsg& prompt) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->DiskChange(part, location, prompt) : 2;
}

int QvZipFile::DiskOne(const QvLib::QvMsg& prompt) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->DiskOne(prompt) : 2;
}

bool QvZipFile::AddNewLocationPrompt(int part, const QvLib::FidString& failedFolder, int bytesNeeded, bool again, QvLib::FidString& newFolder) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->AddNewLocationPrompt(part, failedFolder, bytesNeeded, again, newFolder) : false;
}

bool QvZipFile::DualMeterCommand(QvDualMeterCommand command, unsigned long long value) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->DualMeterCommand(command, value) : true;
}

int QvZipFile::DenyWrite(const QvLib::FidString& file) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->DenyWrite(file) : 5;
}

void QvZipFile::MeterSwap(QvMeterOption option) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  if (QvArcCallback* cb = Callbacks()) cb->MeterSwap(option);
}

bool QvZipFile::CFlagOutput(const wchar_t* member, const char* data, int length) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->CFlagOutput(member, data, length) : true;
}

int QvZipFile::AttributePrompt(const QvLib::FidString& target) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->AttributePrompt(target) : 4;
}

int QvZipFile::DotDotPrompt(const QvLib::FidString& target) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->DotDotPrompt(target) : 4;
}

int QvZipFile::ReplacePrompt(const QvOverwriteInfo& info) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ReplacePrompt(info) : 5;
}

int QvZipFile::ReplaceOrRenamePrompt(const QvOverwriteInfo& info, QvLib::FidString& newName) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ReplaceOrRenamePrompt(info, newName) : 5;
}

bool QvZipFile::UseReplaceOrRenamePrompt() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->UseReplaceOrRenamePrompt() : false;
}

bool QvZipFile::FileList(QvLib::FidList& names) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->FileList(names) : true;
}

bool QvZipFile::PreAddNotification(const QvLib::FidString& file) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->PreAddNotification(file) : true;
}

bool QvZipFile::PostExtractNotification(const QvLib::FidString& file) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->PostExtractNotification(file) : true;
}

bool QvZipFile::EditFileComment(const QvLib::FidString& member, QvLib::QvString& comment) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->EditFileComment(member, comment) : true;
}

int QvZipFile::ExtractInMemoryOpen(const QvLib::FidString& member) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ExtractInMemoryOpen(member) : 1;
}

int QvZipFile::ExtractInMemoryClose() {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ExtractInMemoryClose() : 1;
}

int QvZipFile::ExtractInMemoryWrite(const char* data, unsigned int length) {
  std::lock_guard<std::mutex> lock(callbackMutex_);
  QvArcCallback* cb = Callbacks();
  return cb ? cb->ExtractInMemoryWrite(data, length) : 1;
}

void QvZipFile::ProcessMessageQueue(QvLib::QvThreadedMsgQueue& queue) {
  QvLib::QvMsg m;
  QvLib::QvErrorLevel level;
  while (queue.GetFromQueue(m, level)) {
    bool ok = true;
    {
      std::lock_guard<std::mutex> lock(callbackMutex_);
      if (QvArcCallback* cb = Callbacks()) ok = cb->ProcessMessage(level, m);
    }
    if (!ok) _qvarclib_assert(kUnit, __LINE__);
  }
}

void QvZipFile::ProcessMessageQueues() {
  ProcessMessageQueue(noteQueue_);
  ProcessMessageQueue(errorQueue_);
}

void QvZipFile::PurgeMessageQueues() {
  noteQueue_.MakeEmpty();
  errorQueue_.MakeEmpty();
}

// --- conversions ---

QvCompressionMethod QvZipFile::ConvertToArchiveMethod(ZipCompressionMethod m) {
  switch (m) {
    case 0: return kQvMethodStored;
    case 1: return kQvMethodShrunk;
    case 2: return kQvMethodReduced1;
    case 3: return kQvMethodReduced2;
    case 4: return kQvMethodReduced3;
    case 5: return kQvMethodReduced4;
    case 6: return kQvMethodImploded;
    case 7: return kQvMethodTokenized;
    case 8: return kQvMethodDeflate;
    case 9: return kQvMethodDeflate64;
    case 10: return kQvMethodDclImploded;
    case 12: return kQvMethodBzip2;
    case 14: return kQvMethodLzma;
    case 92: return kQvMethodDuplicateReference;
    case 93: return kQvMethodZstd;
    case 94: return kQvMethodMp3;
    case 95: return kQvMethodXz;
    case 96: return kQvMethodJpeg;
    case 97: return kQvMethodWavPack;
    case 98: return kQvMethodPpmd;
    default: return kQvMethodOther;
  }
}

ZipCompressionMethod QvZipFile::ConvertToZipMethod(QvCompressionMethod m) {
  static const uint32_t kZip[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 92, 93, 94, 95, 96, 97, 98};
  for (uint32_t z : kZip)
    if (ConvertToArchiveMethod(z) == m) return z;
  return 256;
}

ZipEncryptionMethod QvZipFile::ConvertToZipMethod(QvEncryptionMethod m) {
  return (m >= 2 && m <= 7) ? static_cast<ZipEncryptionMethod>(m - 2) : kZipEncUnknown;
}

QvEncryptionMethod QvZipFile::ConvertToArchiveMethod(ZipEncryptionMethod m) {
  return (m >= 0 && m <= 5) ? static_cast<QvEncryptionMethod>(m + 2) : kQvEncryptionUnknown;
}

QvArchive* QvCreateZipArchive(const QvLib::FidString& archiveName) { return new QvZipFile(archiveName); }

void QvRegisterZipFormat() { QvRegisterArchiveFormat(kQvArcTypeZip, &QvCreateZipArchive); }

}  // namespace QvArcLib

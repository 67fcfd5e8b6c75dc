// The Zip member entry: reading its headers into decoded values, its attribute and time answers, and
// the comparison of a local header with the central one.
#include "QvArcLib/Zip/Records/QvZipEntry.h"

#include <algorithm>

#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Records/QvZipNames.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {
// Holds one Zip member as two views: the raw header records (central, local, descriptors) and the
// decoded values taken from them, such as name, sizes and offset. A reader first processes the
// fixed part of a header and then its name, extra data and comment, because the fixed part
// supplies the lengths and flags that the later steps check against. The CheckXxx methods then
// compare local with central and throw on a conflict. The setters change the records and keep the
// extra lengths in step with the extra lists.
const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipEntry";

// Gives the copied entry an object of its own, so a change to one entry does not show in the
// other; null stays null.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}
template <class T>
std::shared_ptr<T> CopyOf(const std::shared_ptr<T>& p) {
  return p ? std::make_shared<T>(*p) : nullptr;
}

// The name goes in last, after the values the caller has added, so parameter order in the message
// depends on it. The message is posted before the throw, and a null host only loses the message.
[[noreturn]] void Mismatch(QvZipHost* host, QvLib::QvMsg& m, const QvZipEntry& e, int code) {
  m.AddStringParameter(e.name.c_str());
  if (host) host->PostZipMessage(QvLib::kQvLevelSevere, m);
  throw QvLib::QvSevereError(code);
}
}  // namespace

QvZipEntry::QvZipEntry(const QvZipEntry& o)
    : central(o.central),
      local(CopyOf(o.local)),
      descriptor(CopyOf(o.descriptor)),
      descriptor64(CopyOf(o.descriptor64)),
      name(o.name),
      nameChanged(o.nameChanged),
      commentChanged(o.commentChanged),
      centralExtra(CopyOf(o.centralExtra)),
      localExtra(CopyOf(o.localExtra)),
      compressedSize(o.compressedSize),
      uncompressedSize(o.uncompressedSize),
      partNumber(o.partNumber),
      localHeaderOffset(o.localHeaderOffset),
      uuid(o.uuid),
      digest(o.digest),
      uuidMismatch(o.uuidMismatch),
      localName(o.localName),
      unsupportedEncryption(CopyOf(o.unsupportedEncryption)),
      extTimes(CopyOf(o.extTimes)),
      aes(CopyOf(o.aes)),
      pkware(CopyOf(o.pkware)),
      zip64(o.zip64),
      deleteMark(o.deleteMark),
      complete(o.complete),
      processMark(o.processMark),
      sourceRemovalMark(o.sourceRemovalMark),
      dupFinderMark(o.dupFinderMark),
      externalPath(o.externalPath),
      newSize(o.newSize),
      comment_(o.comment_ ? std::make_unique<QvLib::QvString>(*o.comment_) : nullptr) {}

// The static empty string lets the method return a reference even when there is no comment;
// SetComment stores an empty text as no comment at all.
const QvLib::QvString& QvZipEntry::Comment() const {
  static const QvLib::QvString kEmpty(L"");
  return comment_ ? *comment_ : kEmpty;
}

void QvZipEntry::SetComment(const QvLib::QvString& text) {
  if (text.IsEmpty())
    comment_.reset();
  else
    comment_ = std::make_unique<QvLib::QvString>(text);
}

QvZipEntry& QvZipEntry::operator=(const QvZipEntry& o) {
  if (this != &o) {
    QvZipEntry copy(o);
    std::swap(*this, copy);
  }
  return *this;
}

// On 0 the decoded values keep their old contents. On success they start as the fixed header's
// fields, so this must run before ApplyCentralExtraFields, whose fields receive the entry and may
// adjust it.
int QvZipEntry::ProcessCentralHeaderFromBuffer(const uint8_t* bytes, int length) {
  int n = central.ProcessFixedCentralHeaderFromBuffer(bytes, length);
  if (n == 0) return 0;
  compressedSize = central.compressedSize;
  uncompressedSize = central.uncompressedSize;
  partNumber = central.diskNumberStart;
  localHeaderOffset = central.localHeaderOffset;
  return n;
}

int QvZipEntry::ProcessLocalHeaderFromBuffer(const uint8_t* bytes, int length) {
  if (!local) local = std::make_unique<QvLocalHdr>();
  return local->ProcessFixedLocalHeaderFromBuffer(bytes, length);
}

int QvZipEntry::ProcessExtLocalHeaderFromBuffer(const uint8_t* bytes, int length) {
  // The length alone selects the plain or the Zip64 descriptor, so the caller must already know
  // which form the member has.
  if (length == kZipDescriptorSize) {
    if (!descriptor) descriptor = std::make_unique<QvExtLocalHdr>();
    return descriptor->ProcessExtLocalHeaderFromBuffer(bytes, length);
  }
  if (length != kZipZip64DescriptorSize) QvLib::QvAssertFailed(kUnit, __LINE__);
  if (!descriptor64) descriptor64 = std::make_unique<QvZip64ExtLocalHdr>();
  return descriptor64->ProcessZip64ExtLocalHeaderFromBuffer(bytes, length);
}

int QvZipEntry::ProcessFileidFromBuffer(const char* bytes, int length, ZipHdrID header, QvZipHost* host) {
  if (header == kZipHdrLocal && !local) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return 0;
  }
  uint16_t expected = header == kZipHdrCentral ? central.nameLength : local->nameLength;
  uint16_t flags = header == kZipHdrCentral ? central.flags : local->flags;
  // The fixed header must have been read first, since its name length is the one accepted here. An
  // empty name also returns 0 and leaves the decoded name as it was.
  if (bytes == nullptr || length <= 0 || length != expected) return 0;
  // The record keeps the bytes after the NUL treatment; the name is decoded from them. Unix hosts
  // write their names in the local encoding, which is UTF-8 here: the UTF-8 rule covers them.
  const std::string& raw = header == kZipHdrCentral ? central.name : local->name;
  // raw is a reference into the record, so it shows the new bytes only after this call has stored
  // them.
  if (header == kZipHdrCentral)
    central.ProcessFileidFromBuffer(bytes, length);
  else
    local->ProcessFileidFromBuffer(bytes, length);
  // Only the local name takes this shortcut. A central name must become wide text in any case, for
  // ZipCheckFileName and for name. The byte 0x61 passes the test, while 0xC3 sends the whole name
  // to the decoder.
  if (header == kZipHdrLocal &&
      std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // ASCII is its own UTF-8 in either decoding.
    localName.assign(raw);
    return static_cast<int>(raw.size());
  }
  // One buffer per thread keeps its capacity from one name to the next and needs no lock.
  thread_local std::wstring decoded;
  ZipDecodeTextInto(raw.data(), raw.size(), (flags & kZipFlagUtf8) != 0, decoded);
  if (header == kZipHdrCentral) {
    ZipCheckFileName(decoded, host);
    // Into the name's own body: the decoded text holds no NUL (the record's bytes had them replaced).
    name = decoded.c_str();
  } else {
    localName = QvLib::FidString(decoded.c_str(), static_cast<unsigned long>(decoded.size())).Utf8();
  }
  return static_cast<int>(raw.size());
}

int QvZipEntry::ProcessExtraDataFromBuffer(const char* bytes, int length, ZipHdrID header) {
  if (header == kZipHdrLocal && !local) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return 0;
  }
  uint16_t expected = header == kZipHdrCentral ? central.extraLength : local->extraLength;
  // A negative length cannot equal the unsigned 16-bit field, so it ends here too. A return of 0
  // means either a wrong length or an empty extra field.
  if (length != expected) return 0;
  std::unique_ptr<QvExtraList> list;
  if (length > 0) list = std::make_unique<QvExtraList>(reinterpret_cast<const uint8_t*>(bytes), length);
  if (header == kZipHdrCentral) {
    if (length > 0) central.ProcessExtraDataFromBuffer(bytes, length);
    // With length 0 the list is null, and this drops the fields of an earlier read.
    centralExtra = std::move(list);
  } else {
    if (length > 0) local->ProcessExtraDataFromBuffer(bytes, length);
    localExtra = std::move(list);
  }
  return length;
}

int QvZipEntry::ProcessCommentFromBuffer(const char* bytes, int length, QvZipHost*) {
  if (length == 0) {
    comment_.reset();
    central.comment.clear();
    central.commentLength = 0;
    return 0;
  }
  // The central record must be read first, because it supplies commentLength and the UTF-8 flag
  // used for decoding.
  if (bytes == nullptr || length != central.commentLength) return 0;
  int n = central.ProcessCommentFromBuffer(bytes, length);
  // Decodes the bytes the record has stored, not the caller's buffer, so the text and the record
  // agree.
  SetComment(QvLib::QvString(
      ZipDecodeText(central.comment.data(), central.comment.size(), (central.flags & kZipFlagUtf8) != 0).c_str()));
  return n;
}

void QvZipEntry::ApplyCentralExtraFields() {
  if (!centralExtra) return;
  for (size_t i = 0; i < centralExtra->Count(); ++i) centralExtra->At(i)->CentralHeaderProcessing(*this);
}

// Returns false when the chosen record does not exist, so the local header or descriptor must be
// read before its place can be saved. The central record is part of the entry and is there from
// the start.
bool QvZipEntry::SaveZipFileLocation(QvZipLocSave which, uint32_t part, int64_t offset) {
  QvZipFileLocation* loc = nullptr;
  switch (which) {
    case kZipLocCentral: loc = &central.location; break;
    case kZipLocLocal: loc = local ? &local->location : nullptr; break;
    case kZipLocDescriptor: loc = descriptor ? &descriptor->location : nullptr; break;
    case kZipLocZip64Descriptor: loc = descriptor64 ? &descriptor64->location : nullptr; break;
  }
  if (!loc) return false;
  loc->part = part;
  loc->offset = offset;
  return true;
}

// For an AES member the header's method field only marks the encryption; the compression method
// comes from the AES extra field. Code that picks a decoder or judges the method needs this value
// rather than central.method.
uint32_t QvZipEntry::EffectiveMethod() const {
  if (IsEncrypted() && aes) return aes->method;
  return central.method;
}

bool QvZipEntry::IsVolumeLabel() const {
  int h = HostMadeBy();
  // Bit 0x08 marks a label only in DOS-style attributes, so it counts for these hosts alone: the
  // value 0x08 from host 3 is not a label.
  return (central.externalAttributes & 0x08) != 0 && (h == 0 || h == 5 || h == 6 || h == 11);
}

bool QvZipEntry::IsDirectory() const {
  const wchar_t last = name.LastWChar();
  // The test for an empty name comes first in effect: a name without characters is never taken as
  // a directory name.
  const bool slashName = !name.IsEmpty() && (last == L'/' || last == L'\\');
  uint32_t a = central.externalAttributes;
  switch (HostMadeBy()) {
    case 0:
    case 6:
    case 11:
    case 14:
      // The DOS directory bit decides. A trailing slash is believed only when the member has no
      // data, so "a/" with 10 bytes and no bit is a file.
      return (a & 0x10) != 0 || (uncompressedSize == 0 && slashName);
    case 3:
    case 7:
      // The Unix mode sits in the upper 16 bits, with the file type in its top four. 0x41ED0000
      // gives 4, a directory; 0x81A40000 gives 8, a regular file.
      return (a >> 28) == 0x4 || (uncompressedSize == 0 && slashName);
    case 1:
      // This host keeps the type in bits 26 and 27: 0x08000000 shifted by 26 gives 2, a directory.
      // The name is not consulted.
      return ((a >> 26) & 0x3) == 0x2;
    default:
      return slashName;
  }
}

bool QvZipEntry::IsTimeStampValid() const { return QvLib::DOSTIMESTAMP(central.dosDate, central.dosTime).IsValid(); }

QvLib::QvTimeStamp QvZipEntry::FileTime() const {
  QvLib::QvTimeStamp t;
  if (IsTimeStampValid()) {
    t = QvLib::QvTimeStamp(central.dosDate, central.dosTime);
    if (t.IsSet()) return t;
  }
  // Reached when the DOS stamp is invalid or converts to an unset time; the caller gets a time,
  // not an error.
  t.SetFromLocalTime();
  return t;
}

// The sum covers the record's raw bytes, not the decoded name, so the way the text is decoded has
// no effect on it.
uint32_t QvZipEntry::Crc32ForName(ZipHdrID header) const {
  if (header == kZipHdrLocal) {
    if (!local) {
      QvLib::QvAssertFailed(kUnit, __LINE__);
      return 0;
    }
    return QvLib::QvCrc32Update(0, local->name.data(), local->name.size());
  }
  return QvLib::QvCrc32Update(0, central.name.data(), central.name.size());
}

uint32_t QvZipEntry::Crc32ForComment() const {
  return QvLib::QvCrc32Update(0, central.comment.data(), central.comment.size());
}

// Ties the UUID to the member's method, time and CRC. Change any of these afterwards and the sum
// stored in the extra field no longer matches, so set them before adding the UUID.
uint32_t QvZipEntry::GetUUIDCrc(const QvLib::QvUUID& id) const {
  return ZipComputeUuidCrc(id, EffectiveMethod(), DosDateTime(), central.crc32);
}

void QvZipEntry::RemoveUuidExtraData() {
  if (centralExtra) {
    centralExtra->Delete(kZipExtraFileReference);
    // extraLength must follow each change of the list, because it states how many extra bytes the
    // header has.
    central.extraLength = centralExtra->SizeOfExtraBuffer();
  }
  uuid.SetNil();
}

// Throws at the first conflict, so later ones go unreported. The extra fields come first, because
// each may reject the local header by itself through LocalHeaderProcessing.
void QvZipEntry::CheckLocalHeaderForInconsistencies(QvZipHost* host, bool skipCompressedSize) {
  if (!local) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    throw QvLib::QvSevereError(205);
  }
  if (localExtra) {
    for (size_t i = 0; i < localExtra->Count(); ++i) {
      QvLib::QvMsg m;
      QvLib::QvErrorInfo err;
      if (!localExtra->At(i)->LocalHeaderProcessing(*this, m, err)) {
        if (host) host->PostZipMessage(QvLib::kQvLevelSevere, m);
        throw QvLib::QvSevereError(err.id);
      }
    }
  }
  // With the descriptor flag set, the CRC and sizes follow the data and the local header need not
  // hold them, so they are compared only when it is clear.
  if ((central.flags & kZipFlagDescriptor) == 0) {
    if (local->crc32 != central.crc32) {
      QvLib::QvMsg m(388, QvLib::kLibraryArchive);
      m.AddUnsignedIntWithFormat(local->crc32, L"%X");
      m.AddUnsignedIntWithFormat(central.crc32, L"%X");
      Mismatch(host, m, *this, 207);
    }
    int64_t lc = local->compressedSize, lu = local->uncompressedSize;
    if (zip64 && localExtra) {
      // The local Zip64 field counts only if it has both values, uncompressed first. A size is
      // replaced only where the header holds 0xFFFFFFFF: with that marker and a first value of
      // 5000000000, lu becomes 5000000000. A plain 32-bit size stays as it is.
      if (auto* z = dynamic_cast<QvExtraZip64*>(localExtra->Find(kZipExtraZip64)); z && z->GetNumberOfValues() == 2) {
        if (local->uncompressedSize == 0xFFFFFFFFu) lu = static_cast<int64_t>(z->GetValue(0));
        if (local->compressedSize == 0xFFFFFFFFu) lc = static_cast<int64_t>(z->GetValue(1));
      }
    }
    // skipCompressedSize lets a caller leave out this one comparison; the uncompressed size is
    // still checked.
    if (!skipCompressedSize && lc != compressedSize) {
      QvLib::QvMsg m(390, QvLib::kLibraryArchive);
      m.AddInt64(lc);
      m.AddInt64(compressedSize);
      Mismatch(host, m, *this, 209);
    }
    if (lu != uncompressedSize) {
      QvLib::QvMsg m(391, QvLib::kLibraryArchive);
      m.AddInt64(lu);
      m.AddInt64(uncompressedSize);
      Mismatch(host, m, *this, 210);
    }
  }
  if (local->method == central.method) {
    // The mask keeps bits 0 to 6 and bit 11. Flags 0x0008 and 0x0000 conflict, while 0x0080 and
    // 0x0000 pass here and are only noted later by NoteZipFileOddities.
    if ((local->flags & 0x087F) != (central.flags & 0x087F)) {
      QvLib::QvMsg m(392, QvLib::kLibraryArchive);
      m.AddUnsignedIntWithFormat(local->flags, L"%04X");
      m.AddUnsignedIntWithFormat(central.flags, L"%04X");
      Mismatch(host, m, *this, 211);
    }
  } else {
    QvLib::QvMsg m(389, QvLib::kLibraryArchive);
    m.AddUnsignedInt(local->method);
    m.AddUnsignedInt(central.method);
    Mismatch(host, m, *this, 208);
  }
}

void QvZipEntry::CheckFileHeadersForInconsistencies(QvZipHost* host) {
  CheckLocalHeaderForInconsistencies(host, false);
  const uint8_t lv = ZipVersionOf(local->versionNeeded), cv = ZipVersionOf(central.versionNeeded);
  // Versions up to 20 may differ: 10 against 20 passes, while 20 against 45 is an error unless the
  // method is 9.
  if (lv != cv && (lv > 20 || cv > 20) && EffectiveMethod() != 9) {
    QvLib::QvMsg m(394, QvLib::kLibraryArchive);
    if (host) m.AddStringParameter(host->ZipArchiveName().c_str());
    if (host) host->PostZipMessage(QvLib::kQvLevelSevere, m);
    throw QvLib::QvSevereError(224);
  }
  // The raw fields are compared, so even two invalid stamps conflict if they differ. The message
  // shows times only when both are valid; otherwise it shows both as hex numbers.
  if (local->dosTime != central.dosTime || local->dosDate != central.dosDate) {
    QvLib::QvMsg m(395, QvLib::kLibraryArchive);
    QvLib::DOSTIMESTAMP l(local->dosDate, local->dosTime), c(central.dosDate, central.dosTime);
    if (l.IsValid() && c.IsValid()) {
      m.AddTimeStamp(QvLib::QvTimeStamp(l), 0, 0, 0);
      m.AddTimeStamp(QvLib::QvTimeStamp(c), 0, 0, 0);
    } else {
      m.AddUnsignedIntWithFormat(static_cast<unsigned>(static_cast<unsigned long>(l)), L"%X hex");
      m.AddUnsignedIntWithFormat(static_cast<unsigned>(static_cast<unsigned long>(c)), L"%X hex");
    }
    if (host) host->PostZipMessage(QvLib::kQvLevelSevere, m);
    throw QvLib::QvSevereError(225);
  }
  // Reached only when no check has thrown, so the notes concern members that are otherwise
  // accepted.
  NoteZipFileOddities(host);
}

// Posts notes at level none and never rejects the member. Several notes may be posted for one
// entry; without a host there is nobody to tell, so nothing is examined.
void QvZipEntry::NoteZipFileOddities(QvZipHost* host) const {
  if (!host) return;
  auto known = [](uint8_t v) { return v == 10 || v == 11 || v == 20 || v == 21 || v == 45 || v == 46 || v == 63; };
  auto note = [&](QvLib::QvMsg m) {
    // Callers add their own values first; the member's name is the last parameter of each note.
    m.AddStringParameter(name.c_str());
    host->PostZipMessage(QvLib::kQvLevelNone, m);
  };
  const int host0 = HostMadeBy();
  if (!known(VersionMadeBy()) && host0 != 0 && host0 != 2 && host0 != 3 && host0 != 6) {
    QvLib::QvMsg m(396, QvLib::kLibraryArchive);
    // Versions are stored as ten times the major number plus the minor: 45 is shown as 4 and 5.
    m.AddInt(VersionMadeBy() / 10), m.AddInt(VersionMadeBy() % 10), m.AddInt(host0);
    note(m);
  }
  if (!known(VersionNeeded())) {
    QvLib::QvMsg m(397, QvLib::kLibraryArchive);
    m.AddInt(VersionNeeded() / 10), m.AddInt(VersionNeeded() % 10), m.AddInt(HostNeeded());
    note(m);
  }
  if (local && local->flags != central.flags) {
    QvLib::QvMsg m(398, QvLib::kLibraryArchive);
    m.AddUnsignedIntWithFormat(local->flags, L"%04x"), m.AddUnsignedIntWithFormat(central.flags, L"%04x");
    note(m);
  } else if (central.flags & 0x0780) {
    // Posted only if the local flags agree or there is no local header, so a member gets note 398
    // or 399 but not both. The mask covers bits 7 to 10.
    QvLib::QvMsg m(399, QvLib::kLibraryArchive);
    m.AddUnsignedIntWithFormat(central.flags, L"%04x");
    note(m);
  }
  const uint32_t method = EffectiveMethod();
  // Method 12 passes, while 13 gets a note. An AES member is judged by its inner method.
  if (!(method <= 9 || method == 12 || method == 14 || (method >= 92 && method <= 98))) {
    QvLib::QvMsg m(400, QvLib::kLibraryArchive);
    m.AddUnsignedInt(method);
    note(m);
  }
  if (partNumber != 0) {
    QvLib::QvMsg m(401, QvLib::kLibraryArchive);
    m.AddUnsignedInt(partNumber);
    note(m);
  }
  if (central.internalAttributes > 1) {
    QvLib::QvMsg m(402, QvLib::kLibraryArchive);
    m.AddUnsignedIntWithFormat(central.internalAttributes, L"%04x");
    note(m);
  }
  // Except for hosts 2 and 3, attributes are expected to fit in the low byte: 0x20 passes and
  // 0x0120 is noted.
  if (host0 != 2 && host0 != 3 && central.externalAttributes > 255) {
    QvLib::QvMsg m(403, QvLib::kLibraryArchive);
    m.AddUnsignedIntWithFormat(central.externalAttributes, L"%08x");
    note(m);
  }
}

void QvZipEntry::SetFlag(uint16_t bit, bool on, bool alsoCentral) {
  // Other bits are kept: clearing 0x0008 in 0x0808 leaves 0x0800. The cast is needed because ~bit
  // is an int.
  auto apply = [&](uint16_t& f) { f = static_cast<uint16_t>(on ? (f | bit) : (f & ~bit)); };
  if (alsoCentral) apply(central.flags);
  // Without a local header only the central flags can change, and then only if alsoCentral is set.
  if (local) apply(local->flags);
}

void QvZipEntry::AddCentralExtraField(std::unique_ptr<QvExtraType> field, bool replace) {
  if (!centralExtra) centralExtra = std::make_unique<QvExtraList>();
  // The old field is looked up before Add, since a later search by id could find the new one. The
  // id must also be read before field is moved away.
  QvExtraType* old = replace ? centralExtra->Find(field->headerId) : nullptr;
  centralExtra->Add(std::move(field));
  // Find yields one field, so one old field is replaced. With replace false, fields with the same
  // id stand side by side.
  if (old) centralExtra->Remove(old);
  central.extraLength = centralExtra->SizeOfExtraBuffer();
}

void QvZipEntry::AddLocalExtraField(std::unique_ptr<QvExtraType> field, bool replace) {
  if (!localExtra) localExtra = std::make_unique<QvExtraList>();
  QvExtraType* old = replace ? localExtra->Find(field->headerId) : nullptr;
  localExtra->Add(std::move(field));
  if (old) localExtra->Remove(old);
  // The local list can exist without a local header; then there is no length to update.
  if (local) local->extraLength = localExtra->SizeOfExtraBuffer();
}

void QvZipEntry::RemoveCentralExtraField(const QvExtraType* field) {
  // The field is identified by its address, so the pointer must come from this list. Null or a
  // missing list changes nothing.
  if (!field || !centralExtra) return;
  centralExtra->Remove(field);
  central.extraLength = centralExtra->SizeOfExtraBuffer();
}

void QvZipEntry::RemoveLocalExtraField(const QvExtraType* field) {
  if (!field || !localExtra) return;
  localExtra->Remove(field);
  if (local) local->extraLength = localExtra->SizeOfExtraBuffer();
}

void QvZipEntry::UnsetExtendedTimeStamps() {
  if (centralExtra) {
    centralExtra->Delete(kZipExtraNtfs);
    central.extraLength = centralExtra->SizeOfExtraBuffer();
  }
  // The decoded times go even when there is no extra list, so they cannot outlive the field they
  // came from.
  extTimes.reset();
}

void QvZipEntry::AddUuidExtraData(const QvLib::QvUUID& id) {
  // Adds without looking for an earlier UUID field; use ReplaceUuidExtraData when the member may
  // already have one.
  AddCentralExtraField(std::make_unique<QvExtraFileReference>(id, GetUUIDCrc(id)), false);
  uuid = id;
}

void QvZipEntry::ReplaceUuidExtraData(const QvLib::QvUUID& id) {
  AddCentralExtraField(std::make_unique<QvExtraFileReference>(id, GetUUIDCrc(id)), true);
  uuid = id;
}

// Writes the central date and time only. CheckFileHeadersForInconsistencies compares them with the
// local ones, so a local header read earlier will conflict if its stamp differs.
void QvZipEntry::SetFileTime(const QvLib::QvTimeStamp& stamp, QvZipHost* host) {
  QvLib::DOSTIMESTAMP dos;
  try {
    dos = static_cast<QvLib::DOSTIMESTAMP>(stamp);
  } catch (const QvLib::TimeStampOutOfBounds&) {
    // Without a host to warn, the caller gets the exception and the header keeps its old stamp.
    if (!host) throw;
    const QvLib::QvTimeStamp latest(2099, 12, 31, 23, 59, 0, 0);
    const bool late = stamp.GetYear() > 2099;
    // The time moves to the nearer end: a stamp from 1975 becomes noon on 1 January 1980, and one
    // from 2200 becomes 23:59 on 31 December 2099. The warning carries the stamp that was asked
    // for.
    dos = static_cast<QvLib::DOSTIMESTAMP>(late ? latest : QvLib::QvTimeStamp(1980, 1, 1, 12, 0, 0, 0));
    QvLib::QvMsg m(496, QvLib::kLibraryArchive);
    m.AddTimeStamp(stamp, 0, 0, 0);
    host->PostZipMessage(QvLib::kQvLevelWarning, m);
  }
  central.dosDate = dos.GetDate();
  central.dosTime = dos.GetTime();
}

// Drops what was read from the local header and descriptors, while the central record and its
// decoded values stay. Methods that need local, such as CheckLocalHeaderForInconsistencies,
// require it to be read again.
void QvZipEntry::PurgeLocalHeaderInfo() {
  local.reset();
  descriptor.reset();
  descriptor64.reset();
  localName.clear();
  localExtra.reset();
}

}  // namespace QvArcLib

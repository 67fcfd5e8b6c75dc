// Parsing, applying and writing of the Zip extra fields. The area parser walks the fields with a
// bounded cursor: a field is built only from the bytes its header claims, and a claim beyond the area
// ends the walk.
#include "QvArcLib/Zip/Records/QvZipExtra.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Records/QvZipNames.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvLocalZone.h"
#include "QvLib/QvTimeStamp.h"

namespace QvArcLib {

namespace {

constexpr uint16_t kVendorAE = 0x4541;  // "AE" as stored

// Stores the low byte first whatever the byte order of the machine, so 0x4541 becomes 0x41, 0x45.
// Put16, Put32 and Put64 answer the position after the value, which lets the writers chain them;
// none of them checks room, so the caller must have done so.
uint8_t* Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8);
  return p + 2;
}
uint8_t* Put32(uint8_t* p, uint32_t v) {
  Put16(p, static_cast<uint16_t>(v));
  return Put16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint8_t* Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  return Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// Writes id and size; null when the header or the data do not fit.
uint8_t* PutHeader(const QvExtraType& f, uint8_t* out, size_t capacity) {
  if (capacity < 4) return nullptr;
  Put16(out, f.headerId);
  Put16(out + 2, f.dataSize);
  // Id and size are already in the buffer when this test fails, so after a null result the caller
  // must treat the bytes at out as unusable. The first test keeps this subtraction from wrapping
  // below zero.
  if (capacity - 4 < f.dataSize) return nullptr;
  return out + 4;
}

// The constructors copy what they need from data and refuse a field by throwing; SetFromBuffer
// catches that and drops the field or keeps it as a generic one. The 0x5455 time stamp has no
// class here and takes the default branch.
std::unique_ptr<QvExtraType> MakeField(uint16_t id, const uint8_t* data, uint16_t size) {
  switch (id) {
    case kZipExtraZip64: return std::make_unique<QvExtraZip64>(data, size);
    case kZipExtraNtfs: return std::make_unique<QvExtraWin32Attr>(data, size);
    case kZipExtraStrongEncryption: return std::make_unique<QvExtraPKCrypt>(data, size);
    case kZipExtraUnicodeComment: return std::make_unique<QvExtraUnicodeComment>(data, size);
    case kZipExtraUnicodePath: return std::make_unique<QvExtraUnicodeFilename>(data, size);
    case kZipExtraAes: return std::make_unique<QvExtraAesCrypt>(data, size);
    case kZipExtraFileReference: return std::make_unique<QvExtraFileReference>(data, size);
    default: return std::make_unique<QvExtraGeneric>(id, data, size);
  }
}

// FILETIME (UTC) to a local time stamp. false: the time is not valid. Out of range: the current time.
// The members of one archive often share their times: the last conversion of each thread is kept,
// with the TZ it was made under, and a repeat of the same instant under the same TZ takes it again.
struct LastConversion {
  bool valid = false;
  uint64_t ticks = 0;
  QvLib::QvTimeStamp local;
  bool tzSet = false;
  std::string tz;
};

bool SameZone(const LastConversion& last) {
  const char* tz = std::getenv("TZ");
  // An unset TZ and an empty one count as different zones: both leave tz empty, and only tzSet
  // tells them apart.
  return tz == nullptr ? !last.tzSet : last.tzSet && last.tz == tz;
}

bool LocalFromFileTime(uint64_t ticks, QvLib::QvTimeStamp& out) {
  // One record per thread, so no lock is needed and threads cannot see each other's half-written
  // values.
  thread_local LastConversion last;
  if (last.valid && last.ticks == ticks && SameZone(last)) {
    out = last.local;
    return true;
  }
  try {
    _FILETIME ft{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    QvLib::QvTimeStamp t(ft, QvLib::kRoundNone);
    if (!t.IsSet()) return false;
    // As ConvertToLocalTime, with the zone's offset taken from the per-hour cache.
    t.CheckBoundaries(QvLib::kTimeLimitZone);
    const char* tz = std::getenv("TZ");
    // The offset is turned from seconds into microseconds: a zone one hour ahead gives 3600 *
    // 1000000 = 3600000000.
    const long long shift = QvLib::QvLocalOffsetAt(static_cast<long>(t)) * 1000000;
    out = QvLib::QvTimeStamp::FromMicroseconds(t.GetMicroseconds() + shift);
    // The record is filled only after the whole conversion has succeeded. The fallback to the
    // current time below is not kept, so a later call with the same ticks takes the clock again.
    last.valid = true;
    last.ticks = ticks;
    last.local = out;
    last.tzSet = tz != nullptr;
    last.tz = tz != nullptr ? tz : "";
    return true;
  } catch (const QvLib::TimeStampOutOfBounds&) {
    out.SetFromLocalTime();
    return true;
  } catch (const QvLib::QvTimeStampError&) {
    return false;
  }
}

}  // namespace

// --- 0x0001 Zip64 ---

QvExtraZip64::QvExtraZip64(const uint8_t* data, uint16_t size) : QvExtraType(kZipExtraZip64, size) {
  // 28 is the largest form: three 8-byte values and a 4-byte part number. The limit also keeps
  // count_ at 3 or less, the size of values_. Other sizes drop the field.
  if (size % 4 != 0 || size > 28) throw QvBadExtraData{size};
  QvZipBytes r(data, size, 203);
  count_ = size / 8;
  for (int i = 0; i < count_; ++i) values_[i] = r.U64();
  // With a multiple of 4, the rest after the 8-byte values is 0 or 4. A size of 20 gives two
  // values and a part number, 16 gives two values alone, and 4 gives only a part number.
  if (r.Left() == 4) {
    part_ = r.U32();
    hasPart_ = true;
  }
}

// An index outside 0 to 2 answers 0, and one at or beyond count_ answers whatever the slot holds,
// so callers ask GetNumberOfValues to tell a stored zero from an absent value.
uint64_t QvExtraZip64::GetValue(int i) const { return (i >= 0 && i < 3) ? values_[i] : 0; }
void QvExtraZip64::SetValue(int i, uint64_t v) {
  if (i >= 0 && i < 3) values_[i] = v;
}
void QvExtraZip64::SetNumberOfValues(int n) {
  n = std::clamp(n, 0, 3);
  count_ = n;
  // dataSize must follow the contents, because WriteToBuffer refuses a field whose size disagrees.
  // Two values with a part number give 8 * 2 + 4 = 20.
  dataSize = static_cast<uint16_t>(8 * n + (hasPart_ ? 4 : 0));
}
void QvExtraZip64::SetPartNumber(uint32_t p) {
  part_ = p;
  hasPart_ = true;
  // count_ is -1 in a default-built field until a count is set; the max turns that into no values,
  // so the size becomes 4 and not -4.
  dataSize = static_cast<uint16_t>(8 * std::max(count_, 0) + 4);
}

void QvExtraZip64::CentralHeaderProcessing(QvZipEntry& e) {
  int next = 0;
  int64_t* targets[3] = {&e.uncompressedSize, &e.compressedSize, &e.localHeaderOffset};
  for (int64_t* t : targets) {
    if (next >= count_) break;
    // The field stores only the values whose 32-bit header field is filled with ones, in this
    // fixed order, so a value is used up only on such a target. With sizes of 1000 and an offset
    // of 0xFFFFFFFF, values_[0] goes to the offset. The entry must therefore hold the plain header
    // values before this runs.
    if (static_cast<uint64_t>(*t) == 0xFFFFFFFFu) *t = static_cast<int64_t>(values_[next++]);
  }
  if (hasPart_) e.partNumber = part_;
  e.zip64 = true;
}

bool QvExtraZip64::LocalHeaderProcessing(QvZipEntry& e, QvLib::QvMsg&, QvLib::QvErrorInfo&) {
  // The local field only marks the member as Zip64; its values are not compared with the central
  // ones.
  e.zip64 = true;
  return true;
}

uint8_t* QvExtraZip64::WriteToBuffer(uint8_t* out, size_t capacity) const {
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  size_t need = 8 * static_cast<size_t>(std::max(count_, 0)) + (hasPart_ ? 4 : 0);
  // PutHeader has checked the room for dataSize bytes only. Requiring the real length to equal it
  // keeps the unchecked Put calls below inside the buffer.
  if (need != dataSize) return nullptr;
  for (int i = 0; i < count_; ++i) p = Put64(p, values_[i]);
  if (hasPart_) p = Put32(p, part_);
  return p;
}

// --- 0x000A NTFS times ---

QvExtraWin32Attr::QvExtraWin32Attr(const uint8_t* data, uint16_t size) : QvExtraType(kZipExtraNtfs, size) {
  // 32 bytes are 8 skipped bytes and three 8-byte times. A shorter field is kept as a generic one,
  // so its bytes survive a rewrite.
  if (size < 32) throw QvGenericExtraData{};
  QvZipBytes r(data, size, 203);
  r.Skip(8);
  modification = r.U64();
  access = r.U64();
  creation = r.U64();
  // Whatever follows the three times is kept unread and written back behind them; a field of 40
  // bytes leaves 8 here.
  further.assign(reinterpret_cast<const char*>(r.Take(r.Left())), size - 32u);
}

// The arguments come as creation, access, modification, while the stored order is modification,
// access, creation. All three have the same type, so the compiler does not notice a swap.
QvExtraWin32Attr::QvExtraWin32Attr(uint64_t c, uint64_t a, uint64_t m)
    : QvExtraType(kZipExtraNtfs, 32), creation(c), access(a), modification(m) {}

void QvExtraWin32Attr::CentralHeaderProcessing(QvZipEntry& e) {
  QvLib::QvTimeStamp a, m, c;
  // All three times must convert or the member gets none of them. The result replaces times set by
  // an earlier 0x5455 field, and a later 0x5455 field gives way to it, so valid NTFS times win in
  // either list order.
  if (!LocalFromFileTime(access, a) || !LocalFromFileTime(modification, m) || !LocalFromFileTime(creation, c)) {
    e.extTimes.reset();
    return;
  }
  auto t = std::make_shared<QvExtTimeStamps>();
  t->modification = m, t->creation = c, t->access = a;
  e.extTimes = std::move(t);
}

uint8_t* QvExtraWin32Attr::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (dataSize != 32 + further.size()) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  // These 8 bytes are the ones the parser skips: four zero bytes, tag 1, and the length 24 of the
  // three times. They are written fresh and not taken from the field that was read.
  p = Put32(p, 0);
  p = Put16(p, 1);
  p = Put16(p, 24);
  p = Put64(p, modification);
  p = Put64(p, access);
  p = Put64(p, creation);
  std::copy(further.begin(), further.end(), p);
  return p + further.size();
}

// --- 0x0017 strong encryption ---

QvExtraPKCrypt::QvExtraPKCrypt(const uint8_t* data, uint16_t size) : QvExtraType(kZipExtraStrongEncryption, size) {
  // Too short for the four fixed words drops the field, while a format other than 2 keeps it as a
  // generic one. The length test has to come first, since the format is read from those bytes.
  if (size < 8) throw QvBadExtraData{size};
  QvZipBytes r(data, size, 203);
  format = r.U16();
  if (format != 2) throw QvGenericExtraData{};
  algorithm = r.U16();
  bitLength = r.U16();
  flags = r.U16();
  certificate.assign(reinterpret_cast<const char*>(r.Take(r.Left())), size - 8u);
}

void QvExtraPKCrypt::CentralHeaderProcessing(QvZipEntry& e) {
  // Both bits must be set; a member with only one of them gets no record.
  if ((e.central.flags & (kZipFlagEncrypted | kZipFlagStrong)) != (kZipFlagEncrypted | kZipFlagStrong)) return;
  auto p = std::make_shared<QvPkwareEncryption>();
  p->algorithm = algorithm, p->bitLength = bitLength, p->flags = flags;
  e.pkware = std::move(p);
}

uint8_t* QvExtraPKCrypt::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (dataSize != 8 + certificate.size()) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  p = Put16(p, format);
  p = Put16(p, algorithm);
  p = Put16(p, bitLength);
  p = Put16(p, flags);
  std::copy(certificate.begin(), certificate.end(), p);
  return p + certificate.size();
}

// --- 0x6375 / 0x7075 Unicode texts ---

QvExtraUnicodeText::QvExtraUnicodeText(uint16_t id, const uint8_t* data, uint16_t size) : QvExtraType(id, size) {
  // One version byte, a 4-byte check and at least one byte of text make 6. Shorter fields and
  // versions other than 1 stay generic, and so are never applied as text.
  if (size < 6) throw QvGenericExtraData{};
  QvZipBytes r(data, size, 203);
  if (r.U8() != 1) throw QvGenericExtraData{};
  check = r.U32();
  utf8.assign(reinterpret_cast<const char*>(r.Take(r.Left())), size - 5u);
}

uint8_t* QvExtraUnicodeText::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (dataSize != utf8.size() + 5) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  *p++ = 1;
  p = Put32(p, check);
  std::copy(utf8.begin(), utf8.end(), p);
  return p + utf8.size();
}

void QvExtraUnicodeComment::CentralHeaderProcessing(QvZipEntry& e) {
  // The check ties the text to the header's own comment. If a program changed the comment but left
  // this field alone, the values differ and the header's comment stays in force.
  if (e.Crc32ForComment() != check) return;
  e.SetComment(QvLib::QvString(ZipDecodeText(utf8.data(), utf8.size(), true).c_str()));
  e.commentChanged = true;
}

void QvExtraUnicodeFilename::CentralHeaderProcessing(QvZipEntry& e) {
  if (e.Crc32ForName(kZipHdrCentral) != check) return;
  std::wstring n = ZipDecodeText(utf8.data(), utf8.size(), true);
  ZipCheckFileName(n, nullptr);
  // The test comes after the name check, so a text that ends up empty does not replace the name
  // from the header.
  if (n.empty()) return;
  e.name = QvLib::FidString(n);
  e.nameChanged = true;
}

// --- 0x9901 AES ---

QvExtraAesCrypt::QvExtraAesCrypt(const uint8_t* data, uint16_t size) : QvExtraCrypt(kZipExtraAes, size) {
  if (size < 4) throw QvBadExtraData{size};
  QvZipBytes r(data, size, 203);
  vendorVersion = r.U16();
  vendorId = r.U16();
  // This test comes before the exact size test on purpose: another version or vendor is kept as a
  // generic field, from which the unsupported-encryption record is made, while a known one with a
  // wrong size or strength is dropped.
  if ((vendorVersion != 1 && vendorVersion != 2) || vendorId != kVendorAE) throw QvGenericExtraData{};
  if (size != 7) throw QvBadExtraData{size};
  uint8_t strength = r.U8();
  if (strength < 1 || strength > 3) throw QvBadExtraData{size};
  // Strengths 1, 2 and 3 give 128, 192 and 256 bits; WriteToBuffer maps them back.
  keyBits = static_cast<uint16_t>(64 + 64 * strength);
  method = r.U16();
}

QvExtraAesCrypt::QvExtraAesCrypt(uint16_t version, uint16_t bits, uint16_t m)
    : QvExtraCrypt(kZipExtraAes, 7), vendorVersion(version), vendorId(kVendorAE), keyBits(bits), method(m) {}

void QvExtraAesCrypt::CentralHeaderProcessing(QvZipEntry& e) {
  if (!e.IsEncrypted() || e.EffectiveMethod() != kZipMethodAes) return;
  auto a = std::make_shared<QvAesEncryption>();
  a->keyBits = keyBits, a->ae2 = vendorVersion == 2, a->method = method;
  e.aes = std::move(a);
}

bool QvExtraAesCrypt::LocalHeaderProcessing(QvZipEntry& e, QvLib::QvMsg& message, QvLib::QvErrorInfo& error) {
  // The local field is measured against the record made from the central one, so central fields
  // must be applied first. A member without that record fails too. message and error are filled
  // only on failure.
  if (e.aes && e.aes->keyBits == keyBits && e.aes->ae2 == (vendorVersion == 2) && e.aes->method == method) return true;
  message = QvLib::QvMsg(478, QvLib::kLibraryArchive);
  error = QvLib::QvErrorInfo(243, QvLib::kQvLevelSevere);
  return false;
}

uint8_t* QvExtraAesCrypt::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (capacity >= 4 && capacity < 11) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p || dataSize != 7) return nullptr;
  uint8_t strength = keyBits == 128 ? 1 : keyBits == 192 ? 2 : keyBits == 256 ? 3 : 0;
  // SetKeySize accepts any number, so a size without a strength code is refused here. The header
  // is already in the buffer by then.
  if (strength == 0) return nullptr;
  p = Put16(p, vendorVersion);
  p = Put16(p, vendorId);
  *p++ = strength;
  return Put16(p, method);
}

// --- 0x9903 duplicate-file reference ---

void ZipUuidToBytes(const QvLib::QvUUID& uuid, uint8_t out[16]) {
  const auto& u = uuid.Get();
  // The three numeric parts are stored low byte first and Data4 as it stands:
  // 00112233-4455-6677-8899-... becomes 33 22 11 00 55 44 77 66 88 99 and so on. ZipUuidFromBytes
  // must mirror this exactly.
  Put32(out, u.Data1);
  Put16(out + 4, u.Data2);
  Put16(out + 6, u.Data3);
  std::copy(u.Data4, u.Data4 + 8, out + 8);
}

QvLib::QvUUID ZipUuidFromBytes(const uint8_t in[16]) {
  QvLib::QvUUID::UUID u{};
  u.Data1 = QvZipLoad32(in);
  u.Data2 = QvZipLoad16(in + 4);
  u.Data3 = QvZipLoad16(in + 6);
  std::copy(in + 8, in + 16, u.Data4);
  return QvLib::QvUUID(u);
}

uint32_t ZipComputeUuidCrc(const QvLib::QvUUID& uuid, uint32_t method, uint32_t dosDateTime, uint32_t crc32) {
  // Three 4-byte numbers and the 16 UUID bytes make 28. The order is part of the check value: a
  // change here would make references in existing archives fail their comparison.
  uint8_t b[28];
  Put32(b, method);
  Put32(b + 4, dosDateTime);
  Put32(b + 8, crc32);
  ZipUuidToBytes(uuid, b + 12);
  return QvLib::QvCrc32Update(0, b, sizeof b);
}

QvExtraFileReference::QvExtraFileReference(const uint8_t* data, uint16_t size)
    : QvExtraType(kZipExtraFileReference, size) {
  if (size != 20) throw QvGenericExtraData{};
  QvZipBytes r(data, size, 203);
  check = r.U32();
  uuid = ZipUuidFromBytes(r.Take(16));
}

QvExtraFileReference::QvExtraFileReference(const QvLib::QvUUID& id, uint32_t c)
    : QvExtraType(kZipExtraFileReference, 20), uuid(id), check(c) {}

void QvExtraFileReference::CentralHeaderProcessing(QvZipEntry& e) {
  // The UUID is taken over only when the check fits this member. Otherwise the entry's uuid keeps
  // its former value and only the mismatch mark is set.
  if (e.GetUUIDCrc(uuid) == check) {
    e.uuid = uuid;
    e.uuidMismatch = false;
  } else {
    e.uuidMismatch = true;
  }
}

uint8_t* QvExtraFileReference::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (capacity < 24 || dataSize != 20) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  p = Put32(p, check);
  ZipUuidToBytes(uuid, p);
  return p + 16;
}

// --- generic ---

QvExtraGeneric::QvExtraGeneric(uint16_t id, const uint8_t* data, uint16_t size)
    : QvExtraType(id, size), data_(reinterpret_cast<const char*>(data), size) {}

// 0x5455 extended time stamp: a flags byte (bit 0 modification, bit 1 access, bit 2 creation time
// present) and then the present times as signed 32-bit Unix times (UTC), as far as the field holds
// them (unsigned for a member dated after 2037); a central header usually holds only the modification time. NTFS times, when the member has
// them, are finer and stay.
namespace {
void ApplyUnixExtendedTime(const std::string& data, QvZipEntry& e) {
  // The least useful field is a flags byte and one 4-byte time. Times already present come from an
  // NTFS field or an earlier time stamp and are not replaced.
  if (e.extTimes || data.size() < 5) return;
  QvZipBytes r(reinterpret_cast<const uint8_t*>(data.data()), data.size(), 203);
  const uint8_t flags = r.U8();
  if ((flags & 1) == 0) return;
  QvLib::QvTimeStamp stamps[3];
  for (int i = 0; i < 3; ++i) {
    // An absent time takes no bytes. With flags 5 the creation time is therefore read directly
    // after the modification time.
    if ((flags & (1 << i)) == 0) continue;
    // The flags may announce more times than the field holds. The loop then stops, and the times
    // not reached stay default-built.
    if (r.Left() < 4) break;
    // Writers store times after 2038 as the low 32 bits: a "negative" time of a member whose DOS date
    // lies after 2037 is read unsigned, as unzip reads it.
    const uint32_t raw = r.U32();
    // The top seven bits of the DOS date count years from 1980, so 58 means 2038 and counts as
    // late. A raw 0x80000000 is then read as 2147483648 seconds, in January 2038, and not as a
    // time in 1901.
    const bool late = ((e.central.dosDate >> 9) & 0x7F) + 1980 > 2037;
    const int64_t seconds = raw > 0x7FFFFFFFu && late ? static_cast<int64_t>(raw) : static_cast<int32_t>(raw);
    // FILETIME counts steps of 100 nanoseconds from 1601, so Unix second 0 becomes
    // 116444736000000000. The sum is signed first, which lets times before 1970 come out right.
    const uint64_t ticks = static_cast<uint64_t>(seconds * 10000000 + 116444736000000000LL);
    if (!LocalFromFileTime(ticks, stamps[i])) return;  // not a valid time: the DOS time stays
  }
  auto t = std::make_shared<QvExtTimeStamps>();
  t->modification = stamps[0], t->access = stamps[1], t->creation = stamps[2];
  e.extTimes = std::move(t);
}
}  // namespace

void QvExtraGeneric::CentralHeaderProcessing(QvZipEntry& e) {
  if (headerId == kZipExtraExtendedTime) {
    ApplyUnixExtendedTime(data_, e);
    return;
  }
  // A parsed 0x9901 field reaches this class only when the AES class did not know its version or
  // vendor. The length test guards the reads below: bytes 0 and 1 are the version, 2 and 3 the
  // vendor letters.
  if (headerId != kZipExtraAes || !e.IsEncrypted() || e.EffectiveMethod() != kZipMethodAes || data_.size() < 4) return;
  auto u = std::make_shared<QvUnknownEncryption>();
  u->c1 = static_cast<uint8_t>(data_[2]);
  u->c2 = static_cast<uint8_t>(data_[3]);
  u->version = QvZipLoad16(reinterpret_cast<const uint8_t*>(data_.data()));
  e.unsupportedEncryption = std::move(u);
}

uint8_t* QvExtraGeneric::WriteToBuffer(uint8_t* out, size_t capacity) const {
  if (dataSize != data_.size()) return nullptr;
  uint8_t* p = PutHeader(*this, out, capacity);
  if (!p) return nullptr;
  std::copy(data_.begin(), data_.end(), p);
  return p + data_.size();
}

// --- the list ---

void QvExtraList::SetFromBuffer(const uint8_t* bytes, size_t length) {
  // Empty input leaves the present fields as they are; it does not clear the list.
  if (bytes == nullptr || length == 0) return;
  std::vector<std::unique_ptr<QvExtraType>> fresh;
  QvZipBytes r(bytes, std::min<size_t>(length, 0xFFFF), 203);
  {
    // At most one field per four bytes: count them first so the list is allocated once.
    QvZipBytes c = r;
    // The count uses the same end tests as the parse below. It is an upper limit, since fields
    // that are dropped later are counted too.
    size_t count = 0;
    while (c.Has(4)) {
      c.U16();
      const uint16_t size = c.U16();
      if (!c.Has(size)) break;
      c.Take(size);
      ++count;
    }
    fresh.reserve(count);
  }
  while (r.Has(4)) {
    uint16_t id = r.U16();
    uint16_t size = r.U16();
    if (!r.Has(size)) break;  // a claim beyond the area ends the parse
    const uint8_t* data = r.Take(size);
    // The cursor has already passed this field's data, so a refused field does not disturb the
    // next one. A bad field vanishes here; one in an unhandled form is stored again as raw bytes
    // under the same id.
    try {
      fresh.push_back(MakeField(id, data, size));
    } catch (const QvBadExtraData&) {
    } catch (const QvGenericExtraData&) {
      fresh.push_back(std::make_unique<QvExtraGeneric>(id, data, size));
    }
  }
  // The old fields are replaced only after the whole walk, so an exception that leaves the loop
  // keeps the list as it was.
  fields_.swap(fresh);
}

QvExtraList::QvExtraList(const QvExtraList& other) { *this = other; }

QvExtraList& QvExtraList::operator=(const QvExtraList& other) {
  if (this == &other) return *this;
  // Fields are copied by writing them out and parsing them again, which gives each list its own
  // objects. The 4 spare bytes keep the buffer from being empty when the other list is.
  std::vector<uint8_t> buf(static_cast<size_t>(other.SizeOfExtraBuffer()) + 4);
  // Needed before parsing, because SetFromBuffer ignores zero length and the old fields would
  // otherwise outlive the assignment of an empty list. If a field cannot be written, this list
  // stays empty.
  fields_.clear();
  if (other.WriteToBuffer(buf.data(), buf.size())) SetFromBuffer(buf.data(), other.SizeOfExtraBuffer());
  return *this;
}

bool QvExtraList::WriteToBuffer(uint8_t* out, size_t capacity) const {
  uint8_t* p = out;
  for (const auto& f : fields_) {
    // Each field gets only the room that is left. After a false result the buffer may hold the
    // fields written so far.
    uint8_t* next = f->WriteToBuffer(p, capacity - static_cast<size_t>(p - out));
    if (!next) return false;
    p = next;
  }
  return true;
}

uint16_t QvExtraList::SizeOfExtraBuffer() const {
  uint32_t n = 0;
  for (const auto& f : fields_) n += f->dataSize + 4u;
  return static_cast<uint16_t>(n);
}

void QvExtraList::Remove(const QvExtraType* field) {
  // Compares addresses, not ids, so among several fields of one id exactly the given one goes.
  // Erasing destroys the field, and the caller's pointer is dead afterwards; an unknown pointer
  // changes nothing.
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f.get() == field; });
  if (it != fields_.end()) fields_.erase(it);
}

// Answers the first field of the id, or null. The list still owns it, so the pointer lasts only
// until that field is removed or the list is refilled.
QvExtraType* QvExtraList::Find(uint16_t id) const {
  for (const auto& f : fields_)
    if (f->headerId == id) return f.get();
  return nullptr;
}

// Removes every field of this id, where Find sees only the first.
void QvExtraList::Delete(uint16_t id) {
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [&](const auto& f) { return f->headerId == id; }),
                fields_.end());
}

void QvExtraList::PurgeUnwantedExtraData(uint16_t& newSize) {
  // An empty list returns without touching newSize, so the caller must have set it beforehand.
  // Otherwise only Zip64 fields stay, and newSize becomes 0 when there were none.
  if (fields_.empty()) return;
  fields_.erase(std::remove_if(fields_.begin(), fields_.end(),
                               [](const auto& f) { return f->headerId != kZipExtraZip64; }),
                fields_.end());
  newSize = SizeOfExtraBuffer();
}

}  // namespace QvArcLib

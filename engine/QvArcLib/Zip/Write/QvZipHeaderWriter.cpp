// Member header writers. Every record goes out as one unit: the data before it is flushed, its fields
// collect in the output's buffer and the record is flushed whole, so a record never straddles two parts
// of a split archive. Central headers of an archive in one file are the exception: they collect in the
// buffer and go out in large blocks. The Zip64 decisions compare with >= against the limits throughout.
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

namespace {

[[noreturn]] void WriteFailed() { throw QvLib::QvFatalError(13); }
// Code 236 marks a broken internal assumption, such as a length too large for its 16-bit field or
// a rewritten header of another size, as opposed to output that failed.
[[noreturn]] void ProgramError() { throw QvLib::QvFatalError(236); }

void Check(bool ok) {
  if (!ok) WriteFailed();
}

// An end record with the longest comment fits in this much buffer.
constexpr size_t kEndRecordRoom = 22 + 0xFFFF;

// Only the low byte is the version. The high byte, which holds the host in versionMadeBy,
// survives: 0x0314 with version 45 becomes 0x032D.
void SetVersionByte(uint16_t& word, uint8_t v) { word = static_cast<uint16_t>((word & 0xFF00) | v); }

uint16_t ListSize(const std::unique_ptr<QvExtraList>& list) { return list ? list->SizeOfExtraBuffer() : 0; }

// Keeps the optional local mirror in step with the central fields and the local extra list.
// WriteLocalRecord does not read the mirror, so a missing one changes nothing in the output.
void SyncLocalRecord(QvZipEntry& e) {
  if (!e.local) return;
  e.local->versionNeeded = e.central.versionNeeded;
  e.local->flags = e.central.flags;
  e.local->extraLength = ListSize(e.localExtra);
}

// Builds one version byte, four little-endian CRC bytes and then the text. The field length has 16
// bits, so text beyond 65530 bytes is refused.
std::unique_ptr<QvExtraType> UnicodeField(uint16_t id, const std::string& utf8, uint32_t check) {
  if (utf8.size() + 5 > 0xFFFF) ProgramError();
  std::vector<uint8_t> b(5 + utf8.size());
  b[0] = 1;
  for (int i = 0; i < 4; ++i) b[1 + i] = static_cast<uint8_t>(check >> (8 * i));
  std::copy(utf8.begin(), utf8.end(), b.begin() + 5);
  uint16_t n = static_cast<uint16_t>(b.size());
  if (id == kZipExtraUnicodePath) return std::make_unique<QvExtraUnicodeFilename>(b.data(), n);
  return std::make_unique<QvExtraUnicodeComment>(b.data(), n);
}

// A NUL byte counts too, so a string with an embedded one also qualifies for a Unicode field. An
// empty string answers false.
bool HasNonAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c == 0 || c > 127) return true;
  return false;
}

// Finds or creates the field and hands back a pointer the list owns, so the caller must not delete
// it or use it after the list drops the field.
QvExtraZip64* EnsureZip64Field(std::unique_ptr<QvExtraList>& list) {
  if (!list) list = std::make_unique<QvExtraList>();
  QvExtraType* f = list->Find(kZipExtraZip64);
  auto* z = dynamic_cast<QvExtraZip64*>(f);
  if (!z) {
    // An entry with the Zip64 id but another class cannot take values, so it is replaced rather
    // than left beside a second field with the same id.
    if (f) list->Delete(kZipExtraZip64);
    auto field = std::make_unique<QvExtraZip64>();
    // The raw pointer is taken before the move, because ownership passes to the list while the
    // caller goes on filling the field.
    z = field.get();
    list->Add(std::move(field));
  }
  return z;
}

// A member whose DOS date and time are both zero keeps them, even when touch is set.
void DosStamp(const QvZipEntry& e, const QvLib::QvTimeStamp* touch, uint16_t& date, uint16_t& time) {
  if (touch && touch->IsSet() && e.DosDateTime() != 0) {
    QvLib::DOSTIMESTAMP d = *touch;
    date = d.GetDate();
    time = d.GetTime();
    return;
  }
  date = e.central.dosDate;
  time = e.central.dosTime;
}

// The bytes are stored low first whatever the host's order, and the returned position is where the
// next field starts, so calls chain in record order.
uint8_t* Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  return p + 2;
}

uint8_t* Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  return p + 4;
}

uint8_t* PutBytes(uint8_t* p, const void* bytes, size_t n) {
  // An empty source may have a null pointer, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(p, bytes, n);
  return p + n;
}

// Exactly length bytes of the list at p; bytes past the list's own are zero.
uint8_t* PutList(uint8_t* p, const std::unique_ptr<QvExtraList>& list, uint16_t length) {
  if (length == 0) return p;
  const size_t own = list ? list->SizeOfExtraBuffer() : 0;
  // A missing list counts as zero bytes, so the whole range is zeroed. A list of 12 bytes with
  // length 20 gets 8 zero bytes after it.
  if (own <= length) {
    if (list && !list->WriteToBuffer(p, length)) ProgramError();
    std::memset(p + own, 0, length - own);
  } else {
    // A list longer than length is written whole to a temporary and cut, so the output never runs
    // past the space reserved for the record.
    std::vector<uint8_t> b(own);
    if (!list->WriteToBuffer(b.data(), b.size())) ProgramError();
    std::memcpy(p, b.data(), length);
  }
  return p + length;
}

// The local record's bytes; ffff puts 0xFFFFFFFF in both size fields.
void WriteLocalRecord(QvZipEntry& e, QvSpanOutput& out, const QvLib::QvTimeStamp* touch, uint32_t sig, bool ffff) {
  // These checks come before the reservation, so a record that cannot be expressed throws without
  // leaving a partial header in the buffer.
  if (!ffff && (static_cast<uint64_t>(e.compressedSize) > 0xFFFFFFFFull ||
                static_cast<uint64_t>(e.uncompressedSize) > 0xFFFFFFFFull))
    ProgramError();
  if (e.central.name.size() > 0xFFFF) ProgramError();
  uint16_t extraLength = ListSize(e.localExtra);
  uint16_t date, time;
  DosStamp(e, touch, date, time);
  const size_t nameLength = e.central.name.size();
  // The reservation must equal the bytes put below. A 5-byte name with a 20-byte Zip64 field takes
  // 30 + 5 + 20 = 55.
  uint8_t* p = out.ReserveSpanned(kZipLocalHeaderSize + nameLength + extraLength);
  if (!p) WriteFailed();
  p = Put32(p, sig);
  p = Put16(p, e.central.versionNeeded);
  p = Put16(p, e.central.flags);
  p = Put16(p, e.central.method);
  p = Put16(p, time);
  p = Put16(p, date);
  p = Put32(p, e.central.crc32);
  p = Put32(p, ffff ? 0xFFFFFFFFu : static_cast<uint32_t>(e.compressedSize));
  p = Put32(p, ffff ? 0xFFFFFFFFu : static_cast<uint32_t>(e.uncompressedSize));
  p = Put16(p, static_cast<uint16_t>(nameLength));
  p = Put16(p, extraLength);
  p = PutBytes(p, e.central.name.data(), nameLength);
  PutList(p, e.localExtra, extraLength);
  SyncLocalRecord(e);
  Check(out.FlushSpanned(kSpanRecord));
}

}  // namespace

// Works from the current name and local extra list, not from the bytes written. Changing either
// after the header went out makes the backward seeks of the rewrites miss its start.
int64_t ZipLocalHeaderSize(const QvZipEntry& e) {
  return kZipLocalHeaderSize + static_cast<int64_t>(e.central.name.size()) + ListSize(e.localExtra);
}

// Run this before ZipAdjustFilename and ZipAdjustFileComment: both read the UTF-8 flag decided
// here, and the former takes its CRC over the name stored here.
void ZipComputeMadeBy(QvZipEntry& e) {
  QvLib::FidString n = e.name;
  std::string utf8 = n.Utf8();
  for (char& c : utf8)
    if (c == '\\') c = '/';
  e.central.SetFilename(utf8.c_str());
  e.central.nameLength = static_cast<uint16_t>(e.central.name.size());
  // The 20 is a starting value. ZipUpdateVersionInfo later replaces the low byte and leaves the
  // host.
  e.central.versionMadeBy = static_cast<uint16_t>((kZipHostUnix << 8) | 20);
  bool high = false;
  for (unsigned char c : utf8) high |= c >= 0x80;
  if (high)
    e.central.flags |= kZipFlagUtf8;
  else
    e.central.flags &= static_cast<uint16_t>(~kZipFlagUtf8);
  if (e.local) e.local->flags = e.central.flags;
}

// Old fields are removed first, so repeated calls do not pile up duplicates. Call it before the
// first local header is written: it can change the local extra length, and
// ZipRewriteLocalAfterData throws on a header of another size.
void ZipAdjustFilename(QvZipEntry& e, bool add) {
  if (e.centralExtra) e.centralExtra->Delete(kZipExtraUnicodePath);
  if (e.localExtra) e.localExtra->Delete(kZipExtraUnicodePath);
  std::string utf8 = e.name.Utf8();
  if (add && !(e.central.flags & kZipFlagUtf8) && HasNonAscii(utf8)) {
    // The CRC covers the name as stored in the header, not the text in the field, so a reader can
    // tell whether the field still belongs to that name.
    uint32_t check = QvLib::QvCrc32Update(0, e.central.name.data(), e.central.name.size());
    if (!e.centralExtra) e.centralExtra = std::make_unique<QvExtraList>();
    if (!e.localExtra) e.localExtra = std::make_unique<QvExtraList>();
    e.centralExtra->Add(UnicodeField(kZipExtraUnicodePath, utf8, check));
    e.localExtra->Add(UnicodeField(kZipExtraUnicodePath, utf8, check));
  }
  e.central.extraLength = ListSize(e.centralExtra);
  SyncLocalRecord(e);
}

// The comment is stored in the central header alone, so the local extra list stays untouched.
void ZipAdjustFileComment(QvZipEntry& e, bool add) {
  if (e.centralExtra) e.centralExtra->Delete(kZipExtraUnicodeComment);
  std::string text = e.Comment().Utf8();
  // Both narrow renditions are UTF-8 on this platform.
  e.central.comment = text;
  // With the UTF-8 flag set the plain comment is already declared as UTF-8, and a second copy
  // would add nothing.
  if (!text.empty() && add && !(e.central.flags & kZipFlagUtf8) && HasNonAscii(text)) {
    if (!e.centralExtra) e.centralExtra = std::make_unique<QvExtraList>();
    uint32_t check = QvLib::QvCrc32Update(0, e.central.comment.data(), e.central.comment.size());
    e.centralExtra->Add(UnicodeField(kZipExtraUnicodeComment, text, check));
  }
  if (e.central.comment.size() > 0xFFFF) ProgramError();
  e.central.commentLength = static_cast<uint16_t>(e.central.comment.size());
  e.central.extraLength = ListSize(e.centralExtra);
}

// Picks the versions by the first matching case, so the order matters. At the default limits a
// method 8 member of 5 GiB gets 45 for both, while a method 12 member of that size gets 46,
// already above what Zip64 needs.
void ZipUpdateVersionInfo(QvZipEntry& e, const QvZip64Settings& s, UVI_Action action) {
  if (action == kUviKeepAbove63 && e.VersionNeeded() > 63) return;
  uint32_t method = e.EffectiveMethod();
  uint8_t made = 20, needed = 20;
  if (method == 12) {
    made = needed = 46;
  } else if (method == 14) {
    made = needed = 63;
  } else if (static_cast<uint64_t>(e.localHeaderOffset) >= s.maxOffset || e.partNumber >= s.maxParts ||
             static_cast<uint64_t>(e.uncompressedSize) >= s.maxFileSize ||
             static_cast<uint64_t>(e.compressedSize) >= s.maxFileSize || s.forceZip64Format) {
    made = needed = 45;
  } else if (e.central.flags & kZipFlagPatch) {
    made = needed = 27;
  } else if (method == 0) {
    // Only the needed version drops to 10 for unencrypted method 0; the made-by version stays 20.
    needed = (e.central.flags & kZipFlagEncrypted) ? 20 : 10;
  } else if (method == 9) {
    made = needed = 21;
  } else if (method == 10) {
    made = needed = 25;
  }
  SetVersionByte(e.central.versionMadeBy, made);
  SetVersionByte(e.central.versionNeeded, needed);
  SyncLocalRecord(e);
}

// A zero compressed size with a method other than 0 is taken as not known yet, so the input size
// is held against the expansion limit instead. Once the compressed size is known, both sizes are
// compared with the file size limit.
bool ZipSizesNeedZip64(const QvZipEntry& e, const QvZip64Settings& s) {
  uint64_t u = static_cast<uint64_t>(e.uncompressedSize), c = static_cast<uint64_t>(e.compressedSize);
  uint32_t method = e.EffectiveMethod();
  if ((c != 0 || method == 0) && (u >= s.maxFileSize || c >= s.maxFileSize)) return true;
  // Compressed data may come out larger than its input.
  return c == 0 && method != 0 && u > s.ExpansionLimit();
}

// Once written, the field stays required even if the final sizes turn out small, because the
// header must keep its length for the rewrite after the data.
bool ZipNeedLocalZip64Tag(const QvZipEntry& e, const QvZipWriteState& st, const QvZip64Settings& s) {
  return st.localZip64 == kLocalZip64Used || ZipSizesNeedZip64(e, s);
}

// A large offset or part number makes the member Zip64 without calling for a local field, since
// the local header stores neither.
bool ZipUseZip64Format(const QvZipEntry& e, const QvZipWriteState& st, const QvZip64Settings& s) {
  return static_cast<uint64_t>(e.localHeaderOffset) >= s.maxOffset || e.partNumber >= s.maxParts ||
         ZipNeedLocalZip64Tag(e, st, s);
}

namespace {
bool FitsClassic(const QvZipEntry& e, const QvZip64Settings& s, uint64_t position) {
  return position < s.maxOffset && static_cast<uint64_t>(e.compressedSize) < s.maxFileSize &&
         static_cast<uint64_t>(e.uncompressedSize) < s.maxFileSize;
}
// Bytes still in the buffer count as written: offset 1000 with 50 buffered gives 1050.
uint64_t OutputPosition(const QvSpanOutput& out) {
  return static_cast<uint64_t>(out.FileOffset()) + out.Buffered();
}
}  // namespace

// Judges the place where output stands now, not the member's recorded header offset. A member
// already marked zip64 needs no second change.
bool ZipNeedToAddZip64Extensions(const QvZipEntry& e, const QvZip64Settings& s, const QvSpanOutput& out) {
  if (e.zip64) return false;
  return !FitsClassic(e, s, OutputPosition(out));
}

bool ZipCanDropZip64Extensions(const QvZipEntry& e, const QvZip64Settings& s, const QvSpanOutput& out) {
  // Versions up to 46 may drop the extensions; a method that needs 63 keeps them.
  return e.zip64 && FitsClassic(e, s, OutputPosition(out)) && e.VersionNeeded() < 47;
}

// Raises the version and sets the mark but adds no extra field; the two update functions below
// build those. Versions above 44, such as 46 or 63, are not lowered.
void ZipAddZip64Extensions(QvZipEntry& e) {
  if (e.VersionNeeded() <= 44) {
    SetVersionByte(e.central.versionNeeded, 45);
    SetVersionByte(e.central.versionMadeBy, 45);
    SyncLocalRecord(e);
  }
  e.zip64 = true;
}

void ZipDropZip64Extensions(QvZipEntry& e, const QvZip64Settings& s) {
  if (e.centralExtra) e.centralExtra->Delete(kZipExtraZip64);
  if (e.localExtra) e.localExtra->Delete(kZipExtraZip64);
  e.central.extraLength = ListSize(e.centralExtra);
  // Only 45 can stem from Zip64 itself, so other versions stay. The sync that follows is still
  // needed for them, because the local extra list may have shrunk.
  if (e.VersionNeeded() == 45) ZipUpdateVersionInfo(e, s, kUviKeepAbove63);
  SyncLocalRecord(e);
  e.zip64 = false;
}

// Settles once whether the local header has a Zip64 field and holds to it. An undecided member
// with small sizes becomes NotUsed, though its zip64 mark stays set for a large offset or a forced
// format. A member already at Used skips the size test and just gets its values refreshed.
void ZipUpdateZip64LocalHeaderInfo(QvZipEntry& e, QvZipWriteState& st, const QvZip64Settings& s) {
  e.zip64 = true;
  ZipUpdateVersionInfo(e, s, kUviKeepAbove63);
  if (st.localZip64 != kLocalZip64Used) {
    if (!ZipSizesNeedZip64(e, s)) {
      st.localZip64 = kLocalZip64NotUsed;
      if (e.localExtra) e.localExtra->Delete(kZipExtraZip64);
      SyncLocalRecord(e);
      return;
    }
    // A header written without the field cannot grow one in place.
    if (st.localZip64 == kLocalZip64NotUsed) ProgramError();
    st.localZip64 = kLocalZip64Used;
  }
  QvExtraZip64* z = EnsureZip64Field(e.localExtra);
  z->UnsetPartNumber();
  // Both sizes go in, uncompressed first, even if just one is large. The field therefore has the
  // same length before and after the data, and the rewrite fits in place.
  z->SetNumberOfValues(2);
  z->SetValue(0, static_cast<uint64_t>(e.uncompressedSize));
  z->SetValue(1, static_cast<uint64_t>(e.compressedSize));
  SyncLocalRecord(e);
}

uint16_t ZipUpdateZip64CentralHeaderInfo(QvZipEntry& e, const QvZip64Settings& s) {
  // Most members need no Zip64 field: drop any old one without building a new one first.
  if (!s.forceZip64Format && static_cast<uint64_t>(e.uncompressedSize) < s.maxFileSize &&
      static_cast<uint64_t>(e.compressedSize) < s.maxFileSize &&
      static_cast<uint64_t>(e.localHeaderOffset) < s.maxOffset && e.partNumber < s.maxParts) {
    if (!e.centralExtra)
      e.centralExtra = std::make_unique<QvExtraList>();
    else if (e.centralExtra->Find(kZipExtraZip64))
      e.centralExtra->Delete(kZipExtraZip64);
    e.central.extraLength = ListSize(e.centralExtra);
    return e.central.extraLength;
  }
  // Holds only the values whose classic field is at its limit, in the fixed order uncompressed,
  // compressed, offset, part. With default limits, sizes of 5 GiB and 1 GiB at a low offset give n
  // = 1 and just the 5 GiB value. Under a forced format n may be 0, and the field stays without
  // values.
  QvExtraZip64* z = EnsureZip64Field(e.centralExtra);
  z->UnsetPartNumber();
  int n = 0;
  uint64_t values[3];
  if (static_cast<uint64_t>(e.uncompressedSize) >= s.maxFileSize) values[n++] = static_cast<uint64_t>(e.uncompressedSize);
  if (static_cast<uint64_t>(e.compressedSize) >= s.maxFileSize) values[n++] = static_cast<uint64_t>(e.compressedSize);
  if (static_cast<uint64_t>(e.localHeaderOffset) >= s.maxOffset) values[n++] = static_cast<uint64_t>(e.localHeaderOffset);
  z->SetNumberOfValues(n);
  for (int i = 0; i < n; ++i) z->SetValue(i, values[i]);
  bool part = e.partNumber >= s.maxParts;
  if (part) z->SetPartNumber(e.partNumber);
  if (!s.forceZip64Format && n == 0 && !part) e.centralExtra->Delete(kZipExtraZip64);
  e.central.extraLength = ListSize(e.centralExtra);
  return e.central.extraLength;
}

void ZipPutLocal(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                 const QvZip64Settings& s, uint32_t signature) {
  // Flushing first puts the file offset at the place where the header is about to start; buffered
  // data would make the recorded offset too low.
  Check(out.FlushSpanned(kSpanData));
  // This position is provisional, good enough to choose the format. ZipRewriteIfNeeded takes it
  // again after the record is out, when the part may have changed.
  if (out.IsCounting()) {
    e.partNumber = out.GetSpannedDisketteNumber();
    e.localHeaderOffset = out.FileOffset();
  }
  if (e.zip64 || ZipUseZip64Format(e, st, s) || s.forceZip64Format) {
    ZipPutLocalZip64(e, st, out, touch, s, signature);
    return;
  }
  ZipUpdateVersionInfo(e, s, kUviKeepAbove63);
  WriteLocalRecord(e, out, touch, signature, false);
  ZipRewriteIfNeeded(e, st, out, touch, s, signature);
}

void ZipPutLocalZip64(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                      const QvZip64Settings& s, uint32_t signature) {
  Check(out.FlushSpanned(kSpanData));
  ZipUpdateZip64LocalHeaderInfo(e, st, s);
  // The classic size fields are filled with ones only when the local field really carries the
  // sizes. When ZipSizesNeedZip64 adds the field on the expansion estimate alone, the version can
  // stay at 20, and the real sizes then stand in the classic fields as well.
  bool ffff = e.VersionNeeded() > 44 && st.localZip64 == kLocalZip64Used;
  WriteLocalRecord(e, out, touch, signature, ffff);
  ZipRewriteIfNeeded(e, st, out, touch, s, signature);
}

// Derives the header's true start by stepping back from its end: a 55-byte header ending at 1055
// began at 1000. If that start or the part turns out beyond the classic limits, the header is
// written over in Zip64 form.
void ZipRewriteIfNeeded(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out, const QvLib::QvTimeStamp* touch,
                        const QvZip64Settings& s, uint32_t signature) {
  if (!out.IsCounting()) return;
  int64_t size = ZipLocalHeaderSize(e);
  e.partNumber = out.GetSpannedDisketteNumber();
  e.localHeaderOffset = out.FileOffset() - size;
  // Ends the mutual calls: ZipPutLocalZip64 sets zip64 before it comes back here, so there is at
  // most one rewrite.
  if (e.zip64) return;
  if (static_cast<uint64_t>(e.localHeaderOffset) >= s.maxOffset || e.partNumber >= s.maxParts) {
    Check(out.SeekSpanned(-size, SEEK_CUR));
    // The seek moves the file and this moves the output's own count. Both must step back together,
    // or the offset derived after the rewrite would be wrong.
    out.SetFileOffset(e.localHeaderOffset);
    ZipPutLocalZip64(e, st, out, touch, s, signature);
  }
}

void ZipRewriteLocalAfterData(QvZipEntry& e, QvZipWriteState& st, QvSpanOutput& out,
                              const QvLib::QvTimeStamp* touch, const QvZip64Settings& s, uint32_t signature) {
  Check(out.FlushSpanned(kSpanData));
  // The seek below works within the current part, so a member whose header lies in an earlier part
  // cannot be rewritten here.
  if (out.GetSpannedDisketteNumber() != e.partNumber) ProgramError();
  int64_t end = out.FileOffset();
  int64_t fileEnd = out.TellSpanned();
  int64_t at = e.localHeaderOffset;
  int64_t size = ZipLocalHeaderSize(e);
  // The counted offset and the real file position may differ, so only the distance is carried
  // over: with end 5000, header at 1000 and file position 5100, the seek goes to 1100.
  Check(fileEnd >= 0 && out.SeekSpanned(fileEnd - (end - at), SEEK_SET));
  out.SetFileOffset(at);
  if (e.zip64 || ZipUseZip64Format(e, st, s) || s.forceZip64Format)
    ZipPutLocalZip64(e, st, out, touch, s, signature);
  else
    ZipPutLocal(e, st, out, touch, s, signature);
  // A header of another length would overwrite the data or leave a gap. This also catches a member
  // first written in classic form whose final sizes now call for the Zip64 field.
  if (ZipLocalHeaderSize(e) != size || e.localHeaderOffset != at) ProgramError();
  Check(out.SeekSpanned(fileEnd, SEEK_SET));
  out.SetFileOffset(end);
}

// Here the compressed size comes first, the reverse of the Zip64 field. The zip64 mark, which an
// offset alone can set, chooses 8-byte sizes, for 24 bytes in place of 16.
void ZipPutExtended(const QvZipEntry& e, QvSpanOutput& out, uint32_t signature) {
  Check(out.FlushSpanned(kSpanData));
  Check(out.WriteUInt32ToSpanned(signature, kSpanRecord));
  Check(out.WriteUInt32ToSpanned(e.central.crc32, kSpanRecord));
  if (e.zip64) {
    Check(out.WriteInt64ToSpanned(static_cast<uint64_t>(e.compressedSize), kSpanRecord));
    Check(out.WriteInt64ToSpanned(static_cast<uint64_t>(e.uncompressedSize), kSpanRecord));
  } else {
    Check(out.WriteUInt32ToSpanned(static_cast<uint32_t>(e.compressedSize), kSpanRecord));
    Check(out.WriteUInt32ToSpanned(static_cast<uint32_t>(e.uncompressedSize), kSpanRecord));
  }
  Check(out.FlushSpanned(kSpanRecord));
}

void ZipPutCentral(QvZipEntry& e, QvSpanOutput& out, const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
                   uint32_t signature) {
  // Must run before recordSize is computed, because it changes the central extra length.
  ZipUpdateZip64CentralHeaderInfo(e, s);
  // Split output writes each record as a unit so that none straddles two parts. A single file has no
  // parts: the records collect in the output's buffer and go out in large blocks, with room kept for
  // the next record and the end record that follows the last one.
  const bool whole = !out.IsSplit();
  const size_t recordSize = kZipCentralHeaderSize + e.central.name.size() + e.central.extraLength +
                            e.central.comment.size();
  // The room kept for the end record is 22 + 65535 = 65557 bytes, so a single file flushes while
  // that much would still fit after this record.
  if (!whole || out.Buffered() + recordSize + kEndRecordRoom > static_cast<size_t>(QvSpanOutput::kBufferSize))
    Check(out.FlushSpanned(kSpanData));
  uint16_t date, time;
  DosStamp(e, touch, date, time);
  // Unlike the local header, the central one stores the replaced time in the member itself, so it
  // stays there after the write.
  e.central.dosDate = date;
  e.central.dosTime = time;
  auto& c = e.central;
  // These tests must match those in ZipUpdateZip64CentralHeaderInfo. Otherwise a reader would meet
  // a field of all ones without its value, or a value that no classic field announces.
  c.compressedSize = static_cast<uint64_t>(e.compressedSize) >= s.maxFileSize ? 0xFFFFFFFFu
                                                                              : static_cast<uint32_t>(e.compressedSize);
  c.uncompressedSize = static_cast<uint64_t>(e.uncompressedSize) >= s.maxFileSize
                           ? 0xFFFFFFFFu
                           : static_cast<uint32_t>(e.uncompressedSize);
  c.diskNumberStart = e.partNumber >= s.maxParts ? 0xFFFF : static_cast<uint16_t>(e.partNumber);
  c.localHeaderOffset = static_cast<uint64_t>(e.localHeaderOffset) >= s.maxOffset
                            ? 0xFFFFFFFFu
                            : static_cast<uint32_t>(e.localHeaderOffset);
  if (c.name.size() > 0xFFFF || c.comment.size() > 0xFFFF) ProgramError();
  c.nameLength = static_cast<uint16_t>(c.name.size());
  c.commentLength = static_cast<uint16_t>(c.comment.size());
  // The whole record is built in place in the output's buffer.
  uint8_t* p = out.ReserveSpanned(recordSize);
  if (!p) WriteFailed();
  p = Put32(p, signature);
  p = Put16(p, c.versionMadeBy);
  p = Put16(p, c.versionNeeded);
  p = Put16(p, c.flags);
  p = Put16(p, c.method);
  p = Put16(p, c.dosTime);
  p = Put16(p, c.dosDate);
  p = Put32(p, c.crc32);
  p = Put32(p, c.compressedSize);
  p = Put32(p, c.uncompressedSize);
  p = Put16(p, c.nameLength);
  p = Put16(p, c.extraLength);
  p = Put16(p, c.commentLength);
  p = Put16(p, c.diskNumberStart);
  p = Put16(p, c.internalAttributes);
  p = Put32(p, c.externalAttributes);
  p = Put32(p, c.localHeaderOffset);
  p = PutBytes(p, c.name.data(), c.name.size());
  // Passing the stored extraLength keeps the bytes written equal to recordSize, which was computed
  // from the same number.
  p = PutList(p, e.centralExtra, c.extraLength);
  PutBytes(p, c.comment.data(), c.comment.size());
  if (!whole) Check(out.FlushSpanned(kSpanRecord));
}

// The raw 20 digest bytes go out as data, with no signature or length before them, and are flushed
// at once.
void ZipPutSHA1(const QvZipEntry& e, QvSpanOutput& out) {
  Check(out.WriteSpanned(e.digest.value, 20, kSpanData));
  Check(out.FlushSpanned(kSpanData));
}

// Earlier data is flushed first so that the four signature bytes form a record of their own.
void ZipPutSig(QvSpanOutput& out, uint32_t signature) {
  Check(out.FlushSpanned(kSpanData));
  Check(out.WriteUInt32ToSpanned(signature, kSpanRecord));
  Check(out.FlushSpanned(kSpanRecord));
}

}  // namespace QvArcLib

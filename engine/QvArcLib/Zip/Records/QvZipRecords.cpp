// Parsers and setters of the fixed Zip member records. Every parser reads through QvZipBytes, which
// checks each take against the span it was given, and answers 0 without changing anything when the
// caller's bytes are too few.
#include "QvArcLib/Zip/Records/QvZipRecords.h"

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

namespace {
const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipRecords";

// A copy of the bytes with the NUL treatment; the stored length is the treated length.
void TreatedCopy(std::string& s, const char* bytes, int length, int substitute) {
  // All length bytes are copied, also those after an embedded NUL; the treatment then edits the
  // copy in place and leaves the caller's bytes alone.
  s.assign(bytes, static_cast<size_t>(length));
  int n = SubstituteEmbeddedNuls(s.data(), length, substitute);
  s.resize(static_cast<size_t>(n));
}

}  // namespace

// The trailing run is cut first, so only NULs before the last real byte get the substitute: with
// '_', the six bytes a,0,b,0,0,0 become "a_b" and 3 is answered. Text that is all NULs gives 0,
// and a null text gives length back as it came.
int SubstituteEmbeddedNuls(char* text, int length, int substitute) {
  if (text == nullptr) return length;
  int end = length;
  while (end > 0 && text[end - 1] == '\0') --end;
  for (int i = 0; i < end; ++i)
    if (text[i] == '\0') text[i] = static_cast<char>(substitute);
  return end;
}

// The order of the takes is the stored layout, as each one moves the reader on. Together they use
// 26 bytes: five 16-bit fields, three 32-bit fields and two 16-bit lengths.
void QvZipHdrFields::ReadSharedFields(QvZipBytes& r) {
  versionNeeded = r.U16();
  flags = r.U16();
  method = r.U16();
  dosTime = r.U16();
  dosDate = r.U16();
  crc32 = r.U32();
  compressedSize = r.U32();
  uncompressedSize = r.U32();
  nameLength = r.U16();
  extraLength = r.U16();
}

// Copies all of length, even beyond nameLength, and leaves nameLength as it was, so the calling
// record type decides which length it keeps.
bool QvZipHdrFields::TakeName(const char* bytes, int length) {
  if (bytes == nullptr || length < nameLength) return false;
  TreatedCopy(name, bytes, length, '_');
  return true;
}

// A length above the stored one is accepted and becomes the new extraLength. An accepted empty
// area also answers 0, the same as a refusal.
int QvZipHdrFields::ProcessExtraDataFromBuffer(const char* bytes, int length) {
  if (bytes == nullptr || length < extraLength || length > 0xFFFF) return 0;
  extra.assign(bytes, static_cast<size_t>(length));
  extraLength = static_cast<uint16_t>(length);
  return length;
}

// A null or empty name is refused just like one over 65535 bytes; the old name and its length then
// stay.
void QvZipHdrFields::SetFilename(const char* text) {
  size_t n = text ? std::char_traits<char>::length(text) : 0;
  if (n == 0 || n > 0xFFFF) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return;
  }
  name.assign(text, n);
  nameLength = static_cast<uint16_t>(n);
}

// Null bytes or a length of 0 or less clear the area; extraLength follows the stored bytes in both
// cases.
void QvZipHdrFields::SetExtraData(const char* bytes, int length) {
  if (length > 0xFFFF) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return;
  }
  if (bytes == nullptr || length <= 0) {
    extra.clear();
    extraLength = 0;
    return;
  }
  extra.assign(bytes, static_cast<size_t>(length));
  extraLength = static_cast<uint16_t>(length);
}

// The length is checked before the reader is made, because a reader that runs short throws instead
// of answering 0. The takes add up to 2 bytes, the 26 shared ones and 14 more, which is 42.
int QvCentralHdr::ProcessFixedCentralHeaderFromBuffer(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length < kZipCentralFixedSize) return 0;
  QvZipBytes r(bytes, kZipCentralFixedSize, 203);
  versionMadeBy = r.U16();
  ReadSharedFields(r);
  commentLength = r.U16();
  diskNumberStart = r.U16();
  internalAttributes = r.U16();
  externalAttributes = r.U32();
  localHeaderOffset = r.U32();
  return kZipCentralFixedSize;
}

// nameLength becomes the treated length, and that is also the answer: "ab" followed by three NULs
// gives 2, not 5.
int QvCentralHdr::ProcessFileidFromBuffer(const char* bytes, int length) {
  if (!TakeName(bytes, length)) return 0;
  nameLength = static_cast<uint16_t>(name.size());
  return nameLength;
}

int QvCentralHdr::ProcessCommentFromBuffer(const char* bytes, int length) {
  if (bytes == nullptr || length < commentLength) return 0;
  TreatedCopy(comment, bytes, length, ' ');
  commentLength = static_cast<uint16_t>(comment.size());
  return commentLength;
}

// Unlike a file name, a comment may be empty: null or "" clears it.
void QvCentralHdr::SetComment(const char* text) {
  size_t n = text ? std::char_traits<char>::length(text) : 0;
  if (n > 0xFFFF) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return;
  }
  comment.assign(text ? text : "", n);
  commentLength = static_cast<uint16_t>(n);
}

int QvLocalHdr::ProcessFixedLocalHeaderFromBuffer(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length < kZipLocalFixedSize) return 0;
  QvZipBytes r(bytes, kZipLocalFixedSize, 205);
  ReadSharedFields(r);
  return kZipLocalFixedSize;
}

int QvLocalHdr::ProcessFileidFromBuffer(const char* bytes, int length) {
  if (!TakeName(bytes, length)) return 0;
  // nameLength stays the stored field: with the extra length it locates the member's data, also when
  // the name ended in NUL bytes that the kept copy drops.
  return static_cast<int>(name.size());
}

int QvExtLocalHdr::ProcessExtLocalHeaderFromBuffer(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length < kZipDescriptorSize) return 0;
  QvZipBytes r(bytes, kZipDescriptorSize, 205);
  crc32 = r.U32();
  compressedSize = r.U32();
  uncompressedSize = r.U32();
  return kZipDescriptorSize;
}

// Differs from the short form only in its 64-bit sizes (4 + 8 + 8 bytes). Nothing here tells the
// two forms apart, so the caller has to know which one it holds.
int QvZip64ExtLocalHdr::ProcessZip64ExtLocalHeaderFromBuffer(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length < kZipZip64DescriptorSize) return 0;
  QvZipBytes r(bytes, kZipZip64DescriptorSize, 205);
  crc32 = r.U32();
  compressedSize = r.U64();
  uncompressedSize = r.U64();
  return kZipZip64DescriptorSize;
}

}  // namespace QvArcLib

// Finding and reading the end records. The window search and the record parsers read through the
// bounded reader; the span input is asked only to seek and read.
#include "QvArcLib/Zip/Load/QvZipEndRecords.h"

#include <algorithm>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Records/QvZipNames.h"
#include "QvArcLib/Zip/Records/QvZipRecords.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {
const wchar_t kUnit[] = L"src/QvArcLib/ZipFile/QvZipEndRecords";

void Post(QvZipHost* host, QvLib::QvErrorLevel level, const QvLib::QvMsg& m) {
  if (host) host->PostZipMessage(level, m);
}

QvLib::QvMsg WithName(int id, QvZipHost* host) {
  return host ? QvLib::QvMsg(id, QvLib::kLibraryArchive, host->ZipArchiveName().c_str())
              : QvLib::QvMsg(id, QvLib::kLibraryArchive);
}

// Reads exactly n bytes at offset of the current part; false on any shortfall.
bool ReadAt(QvSpanInput& in, long long part, long long offset, uint8_t* out, int n) {
  if (offset < 0 || in.Seek(part, offset, QvLib::kQvSeekBegin) != offset) return false;
  // A plain read of the current part: records of the end are never split across parts.
  return in.Read(reinterpret_cast<char*>(out), n, 0) == n;
}
}  // namespace

long ZipFindEndRecordSignature(const uint8_t* window, size_t n) {
  if (window == nullptr || n < static_cast<size_t>(kZipEndRecordSize)) return -1;
  for (long i = static_cast<long>(n) - kZipEndRecordSize; i >= 0; --i)
    if (window[i] == 'P' && QvZipLoad32(window + i) == kZipSigEnd) return i;
  return -1;
}

QvEndOfCDir::QvEndOfCDir(QvZipHost* o) : owner(o) {}

void QvEndOfCDir::Reset() { *this = QvEndOfCDir(owner); }

bool QvEndOfCDir::ProcessEndCDir(QvSpanInput& input) {
  for (;;) {
    long long window = std::min<long long>(input.CurrentPartSize(), kZipEndSearchWindow);
    if (FindAndProcessECDir(input, window)) {
      found = true;
      return true;
    }
    if (!input.PromptForLastDiskette()) return false;
  }
}

bool QvEndOfCDir::FindAndProcessECDir(QvSpanInput& input, long long window) {
  if (!input.IsOpen() || window > kZipEndSearchWindow || window < 0) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return false;
  }
  std::vector<uint8_t> buf(static_cast<size_t>(window));
  long long readPos = input.CurrentPartSize() - window;
  if (input.Seek(-1, readPos, QvLib::kQvSeekBegin) != readPos) return false;
  int got = input.Read(reinterpret_cast<char*>(buf.data()), static_cast<int>(window), 0);
  if (got < 0) {
    Post(owner, QvLib::kQvLevelFatal, WithName(328, owner));
    throw QvLib::QvFatalError(12);
  }
  if (got != window) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return false;
  }
  return ParseWindow(buf.data(), buf.size(), readPos, &input);
}

bool QvEndOfCDir::ParseWindow(const uint8_t* window, size_t n, long long readPos, QvSpanInput* input) {
  long pos = ZipFindEndRecordSignature(window, n);
  if (pos < 0) return false;
  QvZipBytes r(window + pos + 4, n - static_cast<size_t>(pos) - 4, 200);
  storedThisDisk = r.U16();
  storedStartDisk = r.U16();
  storedEntriesThisDisk = r.U16();
  storedTotalEntries = r.U16();
  storedSize = r.U32();
  storedOffset = r.U32();
  commentLength = r.U16();
  offset = readPos + pos;
  location.part = storedThisDisk;
  location.offset = offset;
  storedStartDisk = std::min(storedStartDisk, storedThisDisk);
  thisDisk = storedThisDisk, startDisk = storedStartDisk;
  entriesThisDisk = storedEntriesThisDisk, totalEntries = storedTotalEntries;
  size = storedSize, cdOffset = storedOffset;
  if (input) input->SetDiskInfo(thisDisk, thisDisk);
  zip64Applied = false;
  if (commentLength > r.Left()) {
    Post(owner, QvLib::kQvLevelNone, QvLib::QvMsg(494, QvLib::kLibraryArchive));
    commentLength = static_cast<uint16_t>(r.Left());
  }
  comment.MakeEmpty();
  rawComment.clear();
  if (commentLength > 0) {
    const char* c = reinterpret_cast<const char*>(r.Take(commentLength));
    SaveAsOriginalComment(c, commentLength);
    comment = ProcessCommentFromBuffer(c, commentLength);
  }
  if (r.Has(4)) {
    uint32_t next = QvZipLoad32(r.Cursor());
    if (next == kZipSigCentral || next == kZipSigDigital || next == kZipSigLocal || next == kZipSigEnd ||
        next == kZipSigDescriptor || next == kZipSigZip64End) {
      Post(owner, QvLib::kQvLevelFatal, WithName(327, owner));
      throw QvLib::QvFatalError(200);
    }
  }
  return true;
}

QvLib::QvString QvEndOfCDir::ProcessCommentFromBuffer(const char* bytes, int length) {
  std::string s(bytes, static_cast<size_t>(length));
  int n = SubstituteEmbeddedNuls(s.data(), length, ' ');
  return QvLib::QvString(ZipDecodeText(s.data(), static_cast<size_t>(n), false).c_str());
}

void QvEndOfCDir::SetPsuedoEndCDir() {
  Reset();
  found = true;
}

bool QvEndOfCDir::AnySaturated() const {
  return thisDisk == 0xFFFF || startDisk == 0xFFFF || entriesThisDisk == 0xFFFF || totalEntries == 0xFFFF ||
         size == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu;
}

void QvEndOfCDir::UpdateWithZip64Values(const QvNewEndOfCDirLocator& loc, const QvNewEndOfCDir& z) {
  if (thisDisk == 0xFFFF) thisDisk = loc.totalParts > 0 ? loc.totalParts - 1 : 0;
  if (startDisk == 0xFFFF) startDisk = z.startDisk;
  if (entriesThisDisk == 0xFFFF) entriesThisDisk = z.entriesThisDisk;
  if (totalEntries == 0xFFFF) totalEntries = z.totalEntries;
  if (size == 0xFFFFFFFFu) size = z.size;
  if (cdOffset == 0xFFFFFFFFu) cdOffset = z.cdOffset;
  zip64Applied = true;
}

void QvEndOfCDir::SaveCurrentValuesAsOriginals() {
  storedThisDisk = static_cast<uint16_t>(thisDisk);
  storedStartDisk = static_cast<uint16_t>(startDisk);
  storedEntriesThisDisk = static_cast<uint16_t>(entriesThisDisk);
  storedTotalEntries = static_cast<uint16_t>(totalEntries);
  storedSize = static_cast<uint32_t>(size);
  storedOffset = static_cast<uint32_t>(cdOffset);
}

void QvEndOfCDir::SaveAsOriginalComment(const char* bytes, int length) {
  if (length > 0xFFFF) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return;
  }
  if (bytes == nullptr || length <= 0) {
    rawComment.clear();
    commentLength = 0;
    return;
  }
  rawComment.assign(bytes, static_cast<size_t>(length));
  commentLength = static_cast<uint16_t>(length);
}

void QvNewEndOfCDirLocator::Parse(const uint8_t* bytes16) {
  QvZipBytes r(bytes16, 16, 200);
  zip64EndPart = r.U32();
  zip64EndOffset = r.U64();
  totalParts = r.U32();
}

bool QvNewEndOfCDirLocator::ProcessNewEndCDirLocator(QvEndOfCDir& end, QvSpanInput& input) {
  if (end.offset < kZipLocatorSize || !end.AnySaturated()) return false;
  offset = end.offset - kZipLocatorSize;
  uint8_t b[kZipLocatorSize];
  if (!ReadAt(input, -1, offset, b, kZipLocatorSize) || QvZipLoad32(b) != kZipSigZip64Locator) return false;
  Parse(b + 4);
  if (end.thisDisk == 0xFFFF) {
    long long last = totalParts > 0 ? static_cast<long long>(totalParts) - 1 : 0;
    input.SetDiskInfo(last, last);
  }
  location.part = totalParts > 0 ? totalParts - 1 : 0;
  location.offset = offset;
  found = true;
  return true;
}

void QvNewEndOfCDir::Parse(const uint8_t* bytes44) {
  QvZipBytes r(bytes44, 44, 200);
  versionMadeBy = r.U16();
  versionNeeded = r.U16();
  thisDisk = r.U32();
  startDisk = r.U32();
  entriesThisDisk = r.U64();
  totalEntries = r.U64();
  size = r.U64();
  cdOffset = r.U64();
  uint8_t v = static_cast<uint8_t>(versionNeeded & 0xFF);
  if (v == 62) {
    if (owner) owner->PostZipMessage(QvLib::kQvLevelFatal, QvLib::QvMsg(476, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(201);
  }
  if (v >= 63) {
    QvLib::QvMsg m(477, QvLib::kLibraryArchive);
    m.AddUnsignedInt(v);
    if (owner) owner->PostZipMessage(QvLib::kQvLevelFatal, m);
    throw QvLib::QvFatalError(202);
  }
}

bool QvNewEndOfCDir::ProcessNewEndCDir(const QvNewEndOfCDirLocator& loc, QvEndOfCDir& end, QvSpanInput& input) {
  if (!input.IsOpen() || !loc.found) {
    QvLib::QvAssertFailed(kUnit, __LINE__);
    return false;
  }
  if (loc.zip64EndOffset > static_cast<uint64_t>(INT64_MAX) - kZipZip64EndFixed) return false;
  uint8_t b[kZipZip64EndFixed];
  long long part = input.IsMultiPart() ? static_cast<long long>(loc.zip64EndPart) : -1;
  long long at = static_cast<long long>(loc.zip64EndOffset);
  auto readRecord = [&](long long offset) {
    return ReadAt(input, part, offset, b, kZipZip64EndFixed) && QvZipLoad32(b) == kZipSigZip64End;
  };
  shift = 0;
  if (!readRecord(at)) {
    // Bytes in front of the Zip data leave the locator's offset short: the record of fixed size that
    // ends at the locator, in the locator's own part, is the one it names.
    const long long before = loc.offset - kZipZip64EndFixed;
    if (loc.zip64EndPart != loc.location.part || before <= at || !readRecord(before) ||
        QvZipLoad64(b + 4) != kZipZip64EndFixed - 12)
      return false;
    shift = before - at;
    at = before;
  }
  recordSize = QvZipLoad64(b + 4);
  if (recordSize < 44) return false;
  Parse(b + 12);
  if (thisDisk != loc.zip64EndPart) return false;
  end.UpdateWithZip64Values(loc, *this);
  location.part = loc.zip64EndPart;
  location.offset = at;
  found = true;
  return true;
}

}  // namespace QvArcLib

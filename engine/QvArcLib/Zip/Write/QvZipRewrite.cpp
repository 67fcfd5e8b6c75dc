// Temporary names, the central directory and end records, and the replacement of the old archive.
// Replacement is rename(2) within the archive's folder: the old archive stays in place, whole, until
// the kernel swaps the name over to the new file.
#include "QvArcLib/Zip/Write/QvZipRewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "QvArcLib/Core/ShrReplaceFile.h"
#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "QvLib/QvFileIO.h"
#include "QvLib/QvMsg.h"
#include "QvLib/QvPlatform.h"

namespace QvArcLib {

namespace {

// Carries out the rewrite of an archive: it reserves a temporary file, copies old members into it,
// writes the central directory and end records, and renames it over the archive. QvZipRewrite owns
// the temporary and the output. Begin must come first, members and end records are written next,
// and Commit closes and replaces; any other way out deletes the temporary. ZipCopy records each
// raw-copied member's new position in its entry, so it must run before the central headers are
// written. Failures are thrown as numbered errors, and the replacement step also posts messages
// when a host is present.
void Post(QvZipHost* host, int id, QvLib::QvErrorLevel level, const std::string& a) {
  if (!host) return;
  QvLib::QvMsg m(id, QvLib::kLibraryArchive);
  m.AddStringParameter(QvLib::FidString(a.c_str()).c_str());
  host->PostZipMessage(level, m);
}

[[noreturn]] void WriteFailed() { throw QvLib::QvFatalError(13); }

// Wraps each output call that reports success as a bool, so a failed write ends the operation with
// code 13 at once.
void Check(bool ok) {
  if (!ok) WriteFailed();
}

}  // namespace

QvLib::FidString ZipTempName(const QvLib::FidString& archive, const QvLib::FidString& folder) {
  // An empty folder means the archive's own, where the final rename needs no copy. Trailing
  // slashes are removed, but a lone "/" is kept.
  std::string dir = folder.Length() ? std::string(folder.Utf8()) : ShrFolderOf(archive.Utf8());
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  QvLib::FidString templ((dir + "/_ZXXXXXX").c_str());
  if (QvLib::QvMkTemp(templ) != 0) return QvLib::FidString(QvLib::NullFidString());
  return templ;
}

// The result is negative when part is larger than total, and 0 when total is 0.
int ZipPercent(uint64_t total, uint64_t part) {
  // Large values are scaled by 256 with rounding, which keeps the later product with 200 smaller.
  // Both are scaled alike, so the ratio holds.
  if (total >= (1u << 24)) {
    total = (total + 128) / 256;
    part = (part + 128) / 256;
  }
  if (total == 0) return 0;
  int64_t t = static_cast<int64_t>(total), p = static_cast<int64_t>(part);
  // Works in half percents, then rounds: total 200 and part 99 give 200 * 101 / 200 = 101, and
  // (101 + 1) / 2 = 51 for a saving of 50.5.
  return static_cast<int>(((200 * (t - p)) / t + 1) / 2);
}

// Members are written in vector order, and the sums gathered on the way fill the end records. The
// caller can tell from written whether an end record was produced.
QvZipEndSummary ZipWriteTheCentralAndEndHeaders(QvSpanOutput& out, std::vector<QvZipEntry*>& members,
                                                const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
                                                const std::string& comment, bool isDelete,
                                                const std::function<bool()>& abort) {
  QvZipEndSummary sum;
  // Pending member data must be out first, or the part number and offset taken next would not be
  // where the directory starts.
  Check(out.FlushSpanned(kSpanData));
  sum.cdStartDisk = out.GetSpannedDisketteNumber();
  sum.cdOffset = static_cast<uint64_t>(out.FileOffset());
  bool started = false;
  // The last part is known only after all headers are written, so each header's part is kept and
  // counted afterwards.
  std::vector<uint32_t> headerDisks;
  headerDisks.reserve(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    // i counts from 0, so the first question comes at i = 249.
    if ((i + 1) % 250 == 0 && abort && abort()) throw QvLib::QvFatalError(8);
    uint32_t before = out.GetSpannedDisketteNumber();
    ZipPutCentral(*members[i], out, touch, s, kZipSigCentral);
    QvZipEntry& e = *members[i];
    uint64_t size = static_cast<uint64_t>(kZipCentralHeaderSize) + e.central.name.size() + e.central.extraLength +
                    e.central.comment.size();
    // A central directory that begins a new part begins at its offset 0.
    if (!started && out.GetSpannedDisketteNumber() != before) {
      sum.cdStartDisk = out.GetSpannedDisketteNumber();
      // The offset now lies just past the first header, so taking off its size gives its start.
      sum.cdOffset = static_cast<uint64_t>(out.FileOffset()) - size;
    }
    started = true;
    headerDisks.push_back(out.GetSpannedDisketteNumber());
    sum.cdSize += size;
    sum.totalCompressed += static_cast<uint64_t>(e.compressedSize);
    sum.totalUncompressed += static_cast<uint64_t>(e.uncompressedSize);
  }
  sum.entries = members.size();
  sum.lastDisk = out.GetSpannedDisketteNumber();
  // Central headers (not local headers) that lie on the last part.
  for (uint32_t disk : headerDisks)
    if (disk == sum.lastDisk) ++sum.entriesOnLastDisk;
  // The end record holds the comment's length in 16 bits, so 65535 bytes is the most it can take.
  // The central headers are already written here; the throw leaves an output that must be
  // discarded.
  if (comment.size() > 0xFFFF) throw QvLib::QvFatalError(236);
  if (members.empty() && comment.empty() && !isDelete) return sum;

  const uint64_t maxFiles = s.maxFiles, maxParts = s.maxParts;
  // The tests use >= because a field holding the limit itself is the mark that sends a reader to
  // the Zip64 record.
  sum.zip64 = s.forceZip64Format || sum.entries >= maxFiles || sum.entriesOnLastDisk >= maxFiles ||
              sum.cdSize >= s.maxOffset || sum.cdOffset >= s.maxOffset || sum.cdStartDisk >= maxParts ||
              sum.lastDisk >= maxParts;
  if (sum.zip64) {
    Check(out.FlushSpanned(kSpanData));
    uint32_t z64Disk = out.GetSpannedDisketteNumber();
    // Zip64 end record and locator form one unit so the locator stays beside the end record.
    Check(out.WriteUInt32ToSpanned(kZipSigZip64End, kSpanRecord));
    uint64_t z64Offset = static_cast<uint64_t>(out.FileOffset());
    // The bytes that follow this field: two of 2, two of 4 and four of 8 make 44. With the
    // signature and this field the record is 56 bytes, the number subtracted below; a change to
    // the fields must change both.
    Check(out.WriteInt64ToSpanned(44, kSpanRecord));
    Check(out.WriteUInt16ToSpanned((kZipHostUnix << 8) | 45, kSpanRecord));
    Check(out.WriteUInt16ToSpanned(45, kSpanRecord));
    Check(out.WriteUInt32ToSpanned(sum.lastDisk, kSpanRecord));
    Check(out.WriteUInt32ToSpanned(sum.cdStartDisk, kSpanRecord));
    Check(out.WriteInt64ToSpanned(sum.entriesOnLastDisk, kSpanRecord));
    Check(out.WriteInt64ToSpanned(sum.entries, kSpanRecord));
    Check(out.WriteInt64ToSpanned(sum.cdSize, kSpanRecord));
    Check(out.WriteInt64ToSpanned(sum.cdOffset, kSpanRecord));
    Check(out.FlushSpanned(kSpanRecord));
    // The flush may have moved the whole record to a new part, where it starts at 0. Otherwise it
    // ends at the current offset: 10056 - 56 = 10000.
    if (out.GetSpannedDisketteNumber() != z64Disk) {
      z64Disk = out.GetSpannedDisketteNumber();
      z64Offset = 0;
    } else {
      z64Offset = static_cast<uint64_t>(out.FileOffset()) - 56;
    }
    Check(out.WriteUInt32ToSpanned(kZipSigZip64Locator, kSpanRecord));
    Check(out.WriteUInt32ToSpanned(z64Disk, kSpanRecord));
    Check(out.WriteInt64ToSpanned(z64Offset, kSpanRecord));
    // Parts are numbered from 0, so the count is the last number plus 1.
    Check(out.WriteUInt32ToSpanned(out.GetSpannedDisketteNumber() + 1, kSpanRecord));
    Check(out.FlushSpanned(kSpanRecord));
  }
  // Writes the all-ones mark when a value reaches the setting's limit or no longer fits below the
  // mark: 70000 entries become 0xFFFF instead of wrapping to 4464. sat32 does the same for the
  // directory's size and offset.
  auto sat16 = [&](uint64_t v, uint64_t limit) -> uint16_t {
    return v >= limit || v >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(v);
  };
  auto sat32 = [&](uint64_t v, uint64_t limit) -> uint32_t {
    return v >= limit || v >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  };
  Check(out.WriteUInt32ToSpanned(kZipSigEnd, kSpanRecord));
  Check(out.WriteUInt16ToSpanned(sat16(sum.lastDisk, maxParts), kSpanRecord));
  Check(out.WriteUInt16ToSpanned(sat16(sum.cdStartDisk, maxParts), kSpanRecord));
  Check(out.WriteUInt16ToSpanned(sat16(sum.entriesOnLastDisk, maxFiles), kSpanRecord));
  Check(out.WriteUInt16ToSpanned(sat16(sum.entries, maxFiles), kSpanRecord));
  Check(out.WriteUInt32ToSpanned(sat32(sum.cdSize, s.maxOffset), kSpanRecord));
  Check(out.WriteUInt32ToSpanned(sat32(sum.cdOffset, s.maxOffset), kSpanRecord));
  // The cast loses nothing, because longer comments were refused above.
  Check(out.WriteUInt16ToSpanned(static_cast<uint16_t>(comment.size()), kSpanRecord));
  Check(out.WriteSpanned(comment.data(), comment.size(), kSpanRecord));
  Check(out.FlushSpanned(kSpanRecord));
  sum.written = true;
  return sum;
}

// The compressed data is copied as it is on both paths; they differ in whether the local header
// and descriptor are built from the entry or taken from the old file. The entry is updated, so it
// describes the new archive afterwards.
void ZipCopy(QvZipEntry& e, QvZipWriteState& st, const QvLib::QvTimeStamp* touch, const QvZip64Settings& s,
             QvLib::QvFileIO& input, QvSpanOutput& out, int64_t oldOffset, int64_t oldHeaderSize, bool rewriteLocal) {
  if (oldHeaderSize < 0) oldHeaderSize = ZipLocalHeaderSize(e);
  // A local header is its fixed part plus two lengths of at most 65535 each. The check also bounds
  // the buffer allocated for the header below.
  if (oldHeaderSize < kZipLocalHeaderSize || oldHeaderSize > kZipLocalHeaderSize + 2 * 65535 || oldOffset < 0 ||
      e.compressedSize < 0)
    throw QvLib::QvFatalError(12);
  bool hasTouch = touch && touch->IsSet();
  // Both questions are asked before the entry is changed by either answer.
  bool dropZip64 = ZipCanDropZip64Extensions(e, s, out);
  bool addZip64 = ZipNeedToAddZip64Extensions(e, s, out);
  bool rewrite = hasTouch || dropZip64 || addZip64 || rewriteLocal || e.nameChanged;
  bool descriptor = (e.central.flags & kZipFlagDescriptor) != 0;
  if (rewrite) {
    // Skips the old header, so the copy below starts at the member's data.
    if (input.Seek(oldOffset + oldHeaderSize, QvLib::kQvSeekBegin) != oldOffset + oldHeaderSize)
      throw QvLib::QvFatalError(12);
    // The entry must be changed before ZipPutLocal builds the header from it.
    if (dropZip64) ZipDropZip64Extensions(e, s);
    if (addZip64) ZipAddZip64Extensions(e);
    ZipPutLocal(e, st, out, touch, s, kZipSigLocal);
    int rc = out.CopyToSpanned(input, e.compressedSize, kSpanData);
    if (rc) throw QvLib::QvFatalError(rc);
    // The descriptor is written from the entry too; the old one is left unread.
    if (descriptor) ZipPutExtended(e, out, kZipSigDescriptor);
    return;
  }
  if (input.Seek(oldOffset, QvLib::kQvSeekBegin) != oldOffset) throw QvLib::QvFatalError(12);
  // The old local header, as one record, so a split never cuts it.
  std::string header(static_cast<size_t>(oldHeaderSize), '\0');
  if (input.Read(header.data(), header.size()) != header.size()) throw QvLib::QvFatalError(12);
  // Checked before anything is written, so a wrong offset ends with code 25 and not with a damaged
  // member.
  if (header.compare(0, 4, "PK\x03\x04") != 0) throw QvLib::QvFatalError(25);
  Check(out.FlushSpanned(kSpanData));
  Check(out.WriteSpanned(header.data(), header.size(), kSpanRecord));
  Check(out.FlushSpanned(kSpanRecord));
  // Taken after the flush, because the header may have gone to a new part. The offset is the end
  // of the header less its size, and the central header needs both values.
  e.partNumber = out.GetSpannedDisketteNumber();
  e.localHeaderOffset = out.FileOffset() - oldHeaderSize;
  int rc = out.CopyToSpanned(input, e.compressedSize, kSpanData);
  if (rc) throw QvLib::QvFatalError(rc);
  if (descriptor) {
    // 16 bytes, or 24 for a Zip64 descriptor; some writers leave out the signature.
    size_t want = e.zip64 && e.VersionNeeded() > 44 ? 24 : 16;
    std::string d(24, '\0');
    if (input.Read(d.data(), 4) != 4) throw QvLib::QvFatalError(12);
    // The first 4 bytes are either the signature or already the CRC. Without a signature 16
    // becomes 12 and 24 becomes 20, and the remainder is read behind these 4 bytes.
    if (d.compare(0, 4, "PK\x07\x08") != 0) want -= 4;
    if (input.Read(d.data() + 4, static_cast<unsigned long>(want - 4)) != want - 4) throw QvLib::QvFatalError(12);
    Check(out.WriteSpanned(d.data(), want, kSpanRecord));
    Check(out.FlushSpanned(kSpanRecord));
  }
}

// The choice between QvFatalError and QvSevereError is part of the mapping, since callers can
// catch the two types apart.
void ProcessQvPipeLibError(const QvLib::QvError& error, const QvSpanOutput* out) {
  switch (error.GetID()) {
    case 7001:
      throw QvLib::QvFatalError(4);
    case 7002:
      throw QvLib::QvFatalError(8);
    case 7003:
    case 7030:
      throw QvLib::QvFatalError(236);
    case 7004:
    case 7005:
      throw QvLib::QvFatalError(239);
    case 7006:
      throw QvLib::QvSevereError(18);
    case 7007:
      throw QvLib::QvSevereError(12);
    case 7008:
    case 7009:
      // out may be null, in which case a write failure gives 13.
      throw QvLib::QvFatalError(out && out->LastError() == 39 ? 24 : 13);
    case 7011:
      throw QvLib::QvSevereError(237);
    case 7012:
    case 7013:
      throw QvLib::QvSevereError(238);
    case 7020:
      throw QvLib::QvFatalError(240);
    default:
      break;
  }
  error.ThrowException();
  throw QvLib::QvFatalError(error.GetID());  // not reached
}

// ShrReplaceOldFile updates now when the new archive moves to another name; from keeps the
// original for comparison.
void ZipReplaceOldFile(QvZipHost* host, const QvLib::FidString& archive, QvLib::FidString& newFile) {
  const std::string target = archive.Utf8();
  const std::string from = newFile.Utf8();
  std::string now = from;
  const int rc = ShrReplaceOldFile(target, now, [&](bool existed) {
    Post(host, existed ? 458 : 459, QvLib::kQvLevelNone, target);
  });
  if (rc == kShrReplaced) {
    newFile = archive;
    return;
  }
  // Set before either throw below, so the caller can find and delete the file under its current
  // name.
  if (now != from) newFile = QvLib::FidString(now.c_str());
  if (rc == kShrReplaceRenameFailed) {
    // The old archive is still in place and whole.
    Post(host, 457, QvLib::kQvLevelFatal, now);
    throw QvLib::QvFatalError(10);
  }
  Post(host, 456, QvLib::kQvLevelFatal, from);
  throw QvLib::QvFatalError(233);
}

QvZipRewrite::QvZipRewrite(QvZipHost* host, const QvLib::FidString& archive, const QvLib::FidString& tempFolder)
    : host_(host), archive_(archive), folder_(tempFolder) {}

QvZipRewrite::~QvZipRewrite() {
  if (!committed_) Abandon();
}

// Call it once per object: a second call would overwrite temp_ and lose track of the first file.
// The name is stored before the output is opened, so a failed open still leaves the destructor
// something to delete.
QvSpanOutput& QvZipRewrite::Begin() {
  Fault(kStageTempName);
  temp_ = ZipTempName(archive_, folder_);
  if (!temp_.HasValue() || temp_.Length() == 0) {
    temp_ = QvLib::FidString();
    throw QvLib::QvFatalError(232);
  }
  Fault(kStageOpen);
  out_ = std::make_unique<QvSpanOutput>(host_);
  out_->OpenSpanned(temp_, 2, false, false, false, 0);
  return *out_;
}

// Nothing may be written after this call. If a step throws, committed_ stays false and the
// destructor removes the temporary.
void QvZipRewrite::Commit() {
  Fault(kStageClose);
  if (!out_) throw QvLib::QvFatalError(236);
  // An earlier write error is caught here, before the close, so an incomplete archive does not
  // reach the replacement.
  Check(!out_->Failed() && out_->FlushSpanned(kSpanData));
  // An archive that takes an old one's place is on the disk before it does, so a crash of the system
  // cannot leave neither; a new archive replaces nothing and is left to the system's writeback.
  struct stat old {};
  const bool replacing = ::stat(std::string(archive_.Utf8()).c_str(), &old) == 0;
  if (out_->CloseSpanned(nullptr, replacing) != 0) WriteFailed();
  Fault(kStageReplace);
  // A copy, because ZipReplaceOldFile changes the name it is given.
  QvLib::FidString file = temp_;
  try {
    ZipReplaceOldFile(host_, archive_, file);
  } catch (...) {
    temp_ = file;  // wherever the new archive now is: the clean-up removes it
    throw;
  }
  // From here the file is the archive itself; the flag and the cleared name keep the destructor
  // from deleting it.
  committed_ = true;
  temp_ = QvLib::FidString();
}

// Closes before deleting. Calling it again, or after a successful Commit, deletes nothing, because
// temp_ is empty by then.
void QvZipRewrite::Abandon() {
  if (out_) out_->CloseSpanned(nullptr, false);
  if (temp_.HasValue() && temp_.Length() != 0) ::unlink(std::string(temp_.Utf8()).c_str());
  temp_ = QvLib::FidString();
  committed_ = true;
}

}  // namespace QvArcLib

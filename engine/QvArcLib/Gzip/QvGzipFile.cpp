// Gzip header and trailer handling and the member loop of QvGzipFile.
#include "QvArcLib/Gzip/QvGzipFile.h"

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"
#include "QvLib/QvSafeNames.h"
#include "QvPipeLib/LinkNodes/Check/QvCrcCalculator.h"
#include "QvPipeLib/LinkNodes/Check/QvProgressTracker.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflate.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvFileIn.h"
#include "QvPipeLib/TargetNodes/QvFileOut.h"

namespace QvArcLib {

namespace {
// Longest stored name in characters. 2048 are accepted and the next one raises 1204, so a header
// without a closing zero cannot make the string grow up to the end of the file.
constexpr int kMaxStoredName = 2048;
}

QvGzipFile::QvGzipFile(const QvLib::FidString& archiveName)
    : QvSingleMemberFile(archiveName, QvSingleMemberRules{1100, false, false}) {
  support_ = std::make_shared<QvGzipSupportInfo>();
}

QvGzipFile::~QvGzipFile() { Unload(); }

// Translates error codes of the pipe into those of this format, with 0 for a code that has no
// counterpart. The table is written out because no fixed offset fits: 7004 becomes 1206, but 7003
// becomes 1208.
int QvGzipFile::BandCode(int pipeCode) const {
  switch (pipeCode) {
    case 7004: return 1206;
    case 7005: return 1207;
    case 7003: return 1208;
    case 7006: return 1209;
    case 7007: return 1210;
    case 7008: return 1211;
    case 7009: return 1212;
    case 7010: return 1213;
    case 7015: return 1214;
    case 7016: return 1215;
    default: return 0;
  }
}

// Derives the member name from the archive name and returns true when the result has an extension
// of its own. notes.txt.gz gives notes.txt and true, notes.gz gives notes and false. An unrelated
// extension leaves the name as it is.
bool QvGzipFile::ZExtension(const QvLib::FidString& archiveName, QvLib::FidString& built) const {
  std::wstring stem, ext;
  bool hasExt;
  QvSplitArchiveName(archiveName, stem, ext, hasExt);
  // Must be tested before the general three-letter rule below, which would turn x.tgz into x.t
  // instead of x.tar.
  if (hasExt && QvEqualNoCase(ext, L"tgz")) {
    built = QvLib::FidString(stem + L".tar");
    return true;
  }
  if (hasExt && QvEqualNoCase(ext, L"gz")) {
    built = QvLib::FidString(stem);
    return stem.find(L'.') != std::wstring::npos;
  }
  // The first letter is the original extension: x.cgz becomes x.c.
  if (hasExt && ext.size() == 3 && QvEqualNoCase(ext.substr(1), L"gz")) {
    built = QvLib::FidString(stem + L"." + ext.substr(0, 1));
    return true;
  }
  built = QvLib::FidString(hasExt ? stem + L"." + ext : stem);
  return false;
}

// Does not return: whatever the user answers, an exception follows, and the answer only selects
// its code. Callers can go on after the call as if the read had succeeded.
void QvGzipFile::HandleArchiveReadError() {
  bool goOn = ProcessMessage(QvLib::kQvLevelFatal, NameMsg(1104));
  throw QvLib::QvFatalError(goOn ? kQvArcReadFailed : kQvArcInterrupted);
}

void QvGzipFile::ReadByte(QvLib::QvFileIO& io, uint8_t& b) {
  int c = io.GetChar();
  if (c < 0) HandleArchiveReadError();
  b = static_cast<uint8_t>(c);
}

// Checks the two signature bytes and steps back over them, because ProcessFileHeaderInfo reads
// them again.
void QvGzipFile::ReadHeader(QvLib::QvFileIO& io) {
  uint8_t m[2];
  if (!QvReadExact(io, m, 2) || m[0] != 0x1F || (m[1] != 0x8B && m[1] != 0x9E))
    throw QvLib::QvSevereError(kQvArcBadArchive);
  io.Seek(-2, QvLib::kQvSeekCurrent);
}

// Reads one member header from the current position and returns its length in bytes, signature
// included. Decode adds that length to its own position, so every byte consumed must be counted.
// With details null the fields are just checked and skipped, as for later members.
long long QvGzipFile::ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                            QvFileDetails* details) {
  uint8_t m[2];
  if (!QvReadExact(io, m, 2) || m[0] != 0x1F || (m[1] != 0x8B && m[1] != 0x9E))
    throw QvLib::QvSevereError(kQvArcBadArchive);
  uint8_t method, flags;
  ReadByte(io, method);
  if (method != 8) {
    FatalErrorMessage(QvLib::QvMsg(1106, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(1200);
  }
  ReadByte(io, flags);
  if (flags & 0x20) {
    FatalErrorMessage(QvLib::QvMsg(1105, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(1201);
  }
  if (flags & 0x02) {
    FatalErrorMessage(QvLib::QvMsg(1107, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(1202);
  }
  // The order of the tests decides the code: flags 0x60 are reported as 1201, because 0x20 is
  // tested first. What remains here is bit 6 or 7.
  if (flags >= 0x40) {
    FatalErrorMessage(QvLib::QvMsg(1108, QvLib::kLibraryArchive));
    throw QvLib::QvFatalError(1203);
  }
  uint8_t t[4];
  for (uint8_t& b : t) ReadByte(io, b);
  // Low byte first: 80 51 01 00 gives 0x00015180, or 86400 seconds, one day after the start of
  // 1970. The casts come before the shifts because a high byte of 0x80 or more shifted by 24 would
  // not fit an int.
  int32_t mtime = static_cast<int32_t>(static_cast<uint32_t>(t[0]) | static_cast<uint32_t>(t[1]) << 8 |
                                       static_cast<uint32_t>(t[2]) << 16 | static_cast<uint32_t>(t[3]) << 24);
  QvLib::QvTimeStamp stamp;
  // Zero means that no time was stored. The archive's own last write time then takes over, and
  // failing that the first day of 1970, so the member gets a time in any case.
  if (mtime != 0) {
    try {
      stamp = QvLib::QvTimeStamp(static_cast<long>(mtime), QvLib::kRoundToDosSeconds);
      // The header holds UTC; member times are local like every other time stamp of the engine.
      if (!stamp.IsSet() || !stamp.ConvertToLocalTime()) stamp.Unset();
    } catch (...) {
      stamp.Unset();
    }
  }
  if (!stamp.IsSet()) stamp = info.lastWrite;
  if (!stamp.IsSet()) stamp = QvLib::QvTimeStamp(1970, 1, 1, 0, 0, 0, 0);
  // Skips the last two bytes of the fixed part, which is 2 + 1 + 1 + 4 + 2 = 10 bytes long.
  if (io.Seek(2, QvLib::kQvSeekCurrent) < 0) HandleArchiveReadError();
  long long length = 10;
  if (flags & 0x04) {
    uint8_t n[2];
    ReadByte(io, n[0]);
    ReadByte(io, n[1]);
    // The size of the extra field is also low byte first, so 05 01 means 261 bytes. The two size
    // bytes themselves bring the length to 12.
    unsigned extra = n[0] | (n[1] << 8);
    length = 12;
    if (extra > 0) {
      if (io.Seek(extra, QvLib::kQvSeekCurrent) < 0) HandleArchiveReadError();
      length += extra;
    }
  }
  std::wstring stored;
  if (flags & 0x08) {
    // Counts the closing zero in advance, since the loop leaves before ++length when it meets it:
    // a.txt adds 6. The comment loop further down counts its zero inside the loop.
    length += 1;
    for (;;) {
      uint8_t b;
      ReadByte(io, b);
      if (b == 0) break;
      // RFC 1952: the stored name is ISO-8859-1, whose bytes are the first 256 code points.
      stored.push_back(static_cast<wchar_t>(b));
      ++length;
      if (stored.size() > static_cast<size_t>(kMaxStoredName)) {
        FatalErrorMessage(QvLib::QvMsg(1109, QvLib::kLibraryArchive));
        throw QvLib::QvFatalError(1204);
      }
    }
  }
  // A missing or empty stored name falls back to the one derived for the member.
  QvLib::FidString name = stored.empty() ? MemberName() : QvLib::FidString(stored);
  if (flags & 0x10) {
    for (;;) {
      uint8_t b;
      ReadByte(io, b);
      ++length;
      if (b == 0) break;
    }
  }
  if (details != nullptr) {
    details->Reset();
    name.ConvertToUnixStyle();
    QvLib::QvMakeFileidSecure(name);
    details->SetFilename(name);
    details->SetCompressedSize(static_cast<long long>(info.size) - length);
    details->SetTimeStamp(stamp);
    details->SetFileAttributes(QvLib::QvFileAttributes());
    details->SetCompressionMethod(kQvMethodDeflate);
  }
  return length;
}

long long QvGzipFile::ProcessFileFooterInfo(QvLib::QvFileIO& io, uint32_t crc) {
  uint8_t t[8];
  for (int i = 0; i < 4; ++i) ReadByte(io, t[i]);
  uint32_t stored = static_cast<uint32_t>(t[0]) | static_cast<uint32_t>(t[1]) << 8 |
                    static_cast<uint32_t>(t[2]) << 16 | static_cast<uint32_t>(t[3]) << 24;
  // Compared before the last four bytes are read, so a wrong checksum is reported as 1205 even if
  // the file ends right here.
  if (stored != crc) throw QvLib::QvSevereError(1205);
  for (int i = 4; i < 8; ++i) ReadByte(io, t[i]);
  return 8;
}

// Sends one member from the source through inflate and checksum to the target. The checksum node
// comes after inflate because the trailer's CRC covers the unpacked data. The three nodes are kept
// between members and must be reset for each one, while source, target and pipe are new on every
// call.
long long QvGzipFile::RunMember(QvLib::QvFileIO& in, QvLib::QvFileIO& out, bool first) {
  if (!tracker_) tracker_ = std::make_unique<QvPipeLib::QvProgressTracker>(progress_, queue1_, queue2_);
  if (!inflate_) inflate_ = std::make_unique<QvPipeLib::QvInflate>(QvPipeLib::kDeflate, queue1_, queue2_);
  if (!crc_) crc_ = std::make_unique<QvPipeLib::QvCrcCalculator>(queue1_, queue2_);
  QvPipeLib::QvFileIn source(in, queue1_, queue2_);
  QvPipeLib::QvFileOut target(out, queue1_, queue2_);
  QvPipeLib::QvPipe pipe(queue1_, queue2_, source);
  if (first) {
    tracker_->Reset();
    pipe.AddNode(*tracker_);
  }
  inflate_->Reset(QvPipeLib::kDeflate);
  pipe.AddNode(*inflate_);
  crc_->ResetCrc();
  pipe.AddNode(*crc_);
  pipe.SetTargetNode(target);
  RunPipe(pipe);
  // The compressed bytes that inflate used tell Decode where the trailer starts. The read position
  // of the file cannot, because the source may have read further ahead.
  return static_cast<long long>(inflate_->BytesIn());
}

// Expects the file to stand at hdr, where the compressed data begins. With hdr 10 and 100 bytes of
// data, end is 110 and pos after the trailer 118. If size is 118 the loop stops, otherwise another
// header of 10 bytes would put the next start at 128.
void QvGzipFile::Decode(QvLib::QvFileIO& in, QvLib::QvFileIO& out, long long hdr, long long size) {
  long long start = hdr;
  bool first = true;
  for (;;) {
    long long end = start + RunMember(in, out, first);
    first = false;
    // Goes back to the end of the compressed data, undoing any reading ahead, so that the next
    // eight bytes are the trailer.
    if (in.Seek(end, QvLib::kQvSeekBegin) < 0) HandleArchiveReadError();
    long long pos = end + ProcessFileFooterInfo(in, crc_->GetCrc());
    if (pos < size) {
      try {
        pos += ProcessFileHeaderInfo(in, QvLib::_fileinfo_QvTimeStamp(), nullptr);
      } catch (...) {
        // Bytes after a complete member that do not form a usable header end the loop without an
        // error, because pos equal to size meets the break below.
        pos = size;
      }
    }
    UpdateProgressInfo(pos);
    if (pos >= size) break;
    start = pos;
  }
}

// The new object is not kept here, so whoever asked for it has to delete it.
QvArchive* QvCreateGzipArchive(const QvLib::FidString& archiveName) { return new QvGzipFile(archiveName); }

void QvRegisterGzipFormat() { QvRegisterArchiveFormat(kQvArcTypeGzip, &QvCreateGzipArchive); }

}  // namespace QvArcLib

// The xz magic check, the size walk over the stream indexes, the padding skip and registration.
#include "QvArcLib/Xz/QvXzFile.h"

#include <cstring>

#include "QvArcLib/Core/QvArcFormatRegistry.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"
#include "QvLib/QvCrc32.h"

namespace QvArcLib {

namespace {
const wchar_t* const kExts[] = {L"xz", nullptr};
const uint8_t kMagic[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr long long kMaxPadding = 65536;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Crc(const uint8_t* p, size_t n) { return QvLib::QvCrc32Update(0, p, n); }

// One multibyte integer from at most 9 bytes of buf; answers the bytes used (0: none or malformed).
size_t UnpackInt(const uint8_t* buf, size_t len, uint64_t& value) {
  value = 0;
  size_t limit = len < 9 ? len : 9;
  for (size_t i = 0; i < limit; ++i) {
    value |= static_cast<uint64_t>(buf[i] & 0x7F) << (7 * i);
    if ((buf[i] & 0x80) == 0) {
      if (i > 0 && buf[i] == 0) return 0;
      return i + 1;
    }
  }
  return 0;
}
}  // namespace

QvXzFile::QvXzFile(const QvLib::FidString& archiveName)
    : QvStreamFile(archiveName, QvSingleMemberRules{2000, false, false}, 2101, kExts, L"txz", nullptr, true,
                   kQvMethodLzma2) {
  support_ = std::make_shared<QvXzSupportInfo>();
}

QvXzFile::~QvXzFile() { Unload(); }

void QvXzFile::ReadHeader(QvLib::QvFileIO& io) {
  uint8_t m[6];
  if (!QvReadExact(io, m, 6) || std::memcmp(m, kMagic, 6) != 0) throw QvLib::QvSevereError(kQvArcBadArchive);
  io.Seek(-6, QvLib::kQvSeekCurrent);
}

// The magic is checked where the member's details are read, so a load that skips the member reads
// nothing of the file.
long long QvXzFile::ProcessFileHeaderInfo(QvLib::QvFileIO& io, const QvLib::_fileinfo_QvTimeStamp& info,
                                          QvFileDetails* details) {
  ReadHeader(io);
  return QvStreamFile::ProcessFileHeaderInfo(io, info, details);
}

QvPipeLib::QvLinkNode& QvXzFile::Decoder() {
  if (!decoder_) decoder_ = std::make_unique<QvPipeLib::QvXzDecoder>(queue1_, queue2_);
  decoder_->Reset();
  decoder_->SetSingleStream(true);
  return *decoder_;
}

long long QvXzFile::AfterStream(QvLib::QvFileIO& io) {
  long long zeros = 0;
  int c;
  for (;;) {
    c = io.GetChar();
    if (c != 0) break;
    if (++zeros > kMaxPadding) throw QvLib::QvSevereError(2110);
  }
  if (zeros % 4 != 0) throw QvLib::QvSevereError(2109);
  // What follows the padding is decoded as the next stream: bytes that do not begin one (too few for
  // a stream header included) are an invalid structure, as a bad header is.
  if (c >= 0) {
    uint8_t m[6] = {static_cast<uint8_t>(c)};
    if (!QvReadExact(io, m + 1, 5) || std::memcmp(m, kMagic, 6) != 0) throw QvLib::QvSevereError(2109);
  }
  return zeros;
}

void QvXzFile::ExtraDetails(QvLib::QvFileIO& io, QvFileDetails& details) {
  long long size = 0;
  if (GetUncompressedSize(io, size)) details.SetUncompressedSize(size);
}

bool QvXzFile::GetUncompressedSize(QvLib::QvFileIO& io, long long& total) {
  long long end = io.Seek(0, QvLib::kQvSeekEnd);
  bool found = false;
  uint64_t sum = 0;
  while (end > 0) {
    // Stream padding before this point.
    long long zeros = 0;
    uint8_t b = 0;
    while (end > 0) {
      if (io.Seek(end - 1, QvLib::kQvSeekBegin) < 0 || !QvReadExact(io, &b, 1)) goto done;
      if (b != 0) break;
      --end;
      if (++zeros > kMaxPadding) goto done;
    }
    if (zeros % 4 != 0 || end < 24) goto done;
    uint8_t footer[12];
    if (io.Seek(end - 12, QvLib::kQvSeekBegin) < 0 || !QvReadExact(io, footer, 12)) goto done;
    if (footer[10] != 'Y' || footer[11] != 'Z' || Crc(footer + 4, 6) != Le32(footer)) goto done;
    long long indexSize = 4 * (static_cast<long long>(Le32(footer + 4)) + 1);
    long long indexStart = end - 12 - indexSize;
    if (indexStart < 12) goto done;
    std::vector<uint8_t> index(static_cast<size_t>(indexSize));
    if (io.Seek(indexStart, QvLib::kQvSeekBegin) < 0 || !QvReadExact(io, index.data(), index.size())) goto done;
    if (index[0] != 0) goto done;
    size_t at = 1;
    uint64_t count = 0;
    size_t used = UnpackInt(index.data() + at, index.size() - at, count);
    // Each record takes at least two bytes of the index, whose last four are its CRC-32.
    if (used == 0 || count > (index.size() - 4 - used - 1) / 2) goto done;
    at += used;
    uint64_t blocks = 0, unpacked = 0;
    for (uint64_t i = 0; i < count; ++i) {
      // A record that cannot be read ends the walk over the records with the totals reached.
      uint64_t unpadded = 0, size = 0;
      used = UnpackInt(index.data() + at, index.size() - at, unpadded);
      if (used == 0) break;
      const size_t first = used;
      used = UnpackInt(index.data() + at + first, index.size() - at - first, size);
      if (used == 0) break;
      at += first + used;
      blocks += (unpadded + 3) & ~uint64_t{3};
      unpacked += size;
      if (blocks > static_cast<uint64_t>(indexStart) || unpacked > (uint64_t{1} << 62)) goto done;
    }
    long long header = indexStart - static_cast<long long>(blocks) - 12;
    if (header < 0) goto done;
    uint8_t sh[12];
    if (io.Seek(header, QvLib::kQvSeekBegin) < 0 || !QvReadExact(io, sh, 12)) goto done;
    if (std::memcmp(sh, kMagic, 6) != 0 || Crc(sh + 6, 2) != Le32(sh + 8)) goto done;
    if (std::memcmp(sh + 6, footer + 8, 2) != 0) goto done;
    sum += unpacked;
    if (sum > (uint64_t{1} << 62)) goto done;
    end = header;
    if (end == 0) found = true;
  }
done:
  io.Seek(0, QvLib::kQvSeekBegin);
  io.ClearFlags();
  if (found) total = static_cast<long long>(sum);
  return found;
}

QvArchive* QvCreateXzArchive(const QvLib::FidString& archiveName) { return new QvXzFile(archiveName); }

void QvRegisterXzFormat() { QvRegisterArchiveFormat(kQvArcTypeXz, &QvCreateXzArchive); }

}  // namespace QvArcLib

// Sparse extent headers and grain tables.
#include "QvArcLib/VDisk/QvVmdkExtent.h"

#include <algorithm>
#include <cstring>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvArcLib/VDisk/QvVdBytes.h"
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvLib/QvFileIO.h"

namespace VDiskLib {

namespace {

// Turns the sparse header of a VMDK extent into byte geometry, then loads the grain directory and
// its tables, so that a disk offset resolves to a grain entry without another file read. The order
// is fixed: ReadFileHeader parses, ReadGrainDirectories passes the geometry to the table and picks
// the directory copy to load, and only then does EntryAt have anything to answer from. Sizes come
// from the file, so they are checked before they are used to allocate. Failures are thrown, never
// returned.
constexpr uint64_t kMax54 = (uint64_t{1} << 54) - 1;
constexpr uint64_t kMaxEntries = 4194304;

// 0 stays 0, 1 to 512 give 512, and 513 gives 1024.
uint64_t RoundToSector(uint64_t n) { return (n + 511) / 512 * 512; }

// A short read is a failure, so callers never go on with a half-filled buffer. The range checks
// come first because the casts below would otherwise change the values.
void ReadExact(QvLib::QvFileIO& file, uint64_t offset, void* out, uint64_t n) {
  QvVDiskFailIf(offset > static_cast<uint64_t>(INT64_MAX) || n > UINT32_MAX, kVdReadFailed);
  QvVDiskFailIf(ReadFromFileOffset(file, static_cast<int64_t>(offset), out, static_cast<uint32_t>(n)) !=
                    static_cast<int64_t>(n),
                kVdReadFailed);
}

}  // namespace

// Four bytes are enough to tell the two sparse kinds. A text descriptor is recognised only when
// its signature line lies in the first 512 bytes.
VmdkFileType QvVmdkFileTypeOf(const uint8_t* b, size_t n) {
  if (n >= 4 && std::memcmp(b, "KDMV", 4) == 0) return kVmdkFileHosted;
  if (n >= 4 && std::memcmp(b, "COWD", 4) == 0) return kVmdkFileEsx;
  std::string_view text(reinterpret_cast<const char*>(b), std::min<size_t>(n, 512));
  return QvDescriptorFile::CheckSignature(text) ? kVmdkFileDescriptor : kVmdkFileNone;
}

void QvSparseHeader::Parse(const uint8_t* bytes, size_t n) {
  QvVdBytes b(bytes, n);
  *this = QvSparseHeader();
  uint64_t grains = 0;
  if (b.Equals(0, "KDMV", 4)) {
    b.At(0, 512);
    kind = kVmdkFileHosted;
    version = b.Le32(4);
    flags = b.Le32(8);
    const uint64_t cap = b.Le64(12);
    const uint64_t gs = b.Le64(20);
    const uint64_t desc_at = b.Le64(28);
    const uint64_t desc_len = b.Le64(36);
    uint64_t gte = b.Le32(44);
    const uint64_t rgd = b.Le64(48);
    const uint64_t gd = b.Le64(56);
    compression = b.Le16(77);
    // 2^54 - 1 sectors times 512 stays below 2^63, so the byte values computed below neither wrap
    // nor exceed a signed file offset.
    QvVDiskFailIf(cap > kMax54, kVdUnsupported);
    // A power of two shares no bit with the number below it: 128 & 127 is 0, while 96 & 95 is 64
    // and is refused.
    QvVDiskFailIf(gs < 16 || (gs & (gs - 1)) != 0, kVdCorrupt);
    QvVDiskFailIf(gs > 32768, kVdUnsupported);
    QvVDiskFailIf(desc_at > kMax54 || (desc_at != 0 && desc_len > 128), kVdUnsupported);
    QvVDiskFailIf(rgd > kMax54, kVdUnsupported);
    // An all-ones directory sector is a marker for "at the end of the file", allowed only with
    // compression 1.
    QvVDiskFailIf(gd > kMax54 && !(gd == UINT64_MAX && compression == 1), kVdUnsupported);
    // These newline, space and carriage return bytes change when a file is copied with line-end
    // conversion, which would have damaged the grains too.
    QvVDiskFailIf(!b.Equals(73, "\x0A\x20\x0D\x0A", 4), kVdCorrupt);
    QvVDiskFailIf(compression > 1, kVdUnsupported);
    grains = (cap + gs - 1) / gs;
    // An extent smaller than one full table gets a shorter table: 1000 sectors in grains of 128
    // are 8 grains, so 512 entries become 8.
    if (cap < gs * gte) {
      QvVDiskFailIf(grains > 0xFFFFFFFFu, kVdCorrupt);
      gte = grains;
    }
    // Also catches a zero capacity, and keeps the division below from dividing by zero.
    QvVDiskFailIf(gte == 0, kVdCorrupt);
    QvVDiskFailIf(gte > kMaxEntries, kVdUnsupported);
    // Rounds up: 782 grains in tables of 512 entries need 2 directory entries.
    const uint64_t gde = (grains + gte - 1) / gte;
    QvVDiskFailIf(gde > kMaxEntries, kVdUnsupported);
    capacity = cap * 512;
    grain = gs * 512;
    descriptor_offset = desc_at * 512;
    descriptor_size = desc_len * 512;
    gt_entries = static_cast<uint32_t>(gte);
    gd_entries = static_cast<uint32_t>(gde);
    rgd_offset = rgd * 512;
    // The marker is kept as it is, since DirectoryAtEnd compares against it.
    gd_offset = gd == UINT64_MAX ? UINT64_MAX : gd * 512;
  } else if (b.Equals(0, "COWD", 4)) {
    b.At(0, 2048);
    kind = kVmdkFileEsx;
    version = b.Le32(4);
    flags = b.Le32(8);
    const uint64_t cap = b.Le32(12);
    const uint64_t gs = b.Le32(16);
    const uint64_t gd = b.Le32(20);
    const uint64_t header_gde = b.Le32(24);
    QvVDiskFailIf(gs < 1 || gs > 32768, kVdCorrupt);
    grains = (cap + gs - 1) / gs;
    // No table size is read from this header: a table has 4096 entries, or one per grain in a
    // smaller extent.
    const uint64_t gte = grains < 4096 ? grains : 4096;
    QvVDiskFailIf(gte == 0, kVdCorrupt);
    // The header may name fewer tables than the capacity needs; the readable size then ends where
    // they end.
    const uint64_t gde = std::min(header_gde, (grains + gte - 1) / gte);
    QvVDiskFailIf(gde > kMaxEntries, kVdUnsupported);
    capacity = cap * 512;
    grain = gs * 512;
    gt_entries = static_cast<uint32_t>(gte);
    gd_entries = static_cast<uint32_t>(gde);
    gd_offset = gd * 512;
  } else {
    QvVDiskFail(kVdUnsupported);
  }
  gt_bytes = RoundToSector(uint64_t(gt_entries) * 4);
  gd_bytes = RoundToSector(uint64_t(gd_entries) * 4);
}

void QvGrainTable::Reset(const QvSparseHeader& h) {
  gt_entries_ = h.gt_entries;
  gd_entries_ = h.gd_entries;
  grain_ = h.grain;
  capacity_ = h.capacity;
  compressed_ = h.Compressed();
  index_.clear();
  flat_.clear();
}

// Goes over the directory twice: first to count the tables and check their size against the file,
// then to read them.
uint64_t QvGrainTable::ReadGrainDirectory(QvLib::QvFileIO& file, uint64_t file_length, uint64_t offset) {
  index_.clear();
  flat_.clear();
  const uint64_t dir_bytes = uint64_t(gd_entries_) * 4;
  QvVDiskFailIf(dir_bytes > file_length, kVdCorrupt);
  std::vector<uint8_t> dir(dir_bytes);
  if (!dir.empty()) ReadExact(file, offset, dir.data(), dir.size());
  QvVdBytes d(dir);
  const uint64_t table_span = uint64_t(gt_entries_) * grain_;
  // The directory entries that cover the capacity, and the bytes of the tables they name.
  uint64_t covered = 0, tables = 0;
  uint32_t used = 0;
  for (; used < gd_entries_ && covered < capacity_; ++used) {
    // An empty entry still covers its span, it only needs no table. With a capacity of 51,200,000
    // bytes and a span of 33,554,432, the second entry adds the remaining 17,645,568.
    if (d.Le32(4 * used) != 0) ++tables;
    covered += std::min(capacity_ - covered, table_span);
  }
  const uint64_t table_bytes = uint64_t(gt_entries_) * 4;
  // Dividing the file length avoids forming the product of both counts; the test for tables > 0
  // guards the division.
  QvVDiskFailIf(tables > 0 && table_bytes > file_length / tables, kVdCorrupt);
  flat_.reserve(tables * gt_entries_);
  std::vector<uint8_t> raw(table_bytes);
  for (uint32_t i = 0; i < used; ++i) {
    const uint32_t at = d.Le32(4 * i);
    if (at == 0) {
      index_.push_back(-1);
      continue;
    }
    index_.push_back(static_cast<int64_t>(flat_.size()));
    ReadExact(file, uint64_t(at) * 512, raw.data(), raw.size());
    QvVdBytes t(raw);
    for (uint32_t k = 0; k < gt_entries_; ++k) flat_.push_back(t.Le32(4 * k));
  }
  return covered;
}

// With 64 KiB grains and 512 entries per table, offset 40,000,000 is grain 610, which is entry 98
// of table 1.
uint32_t QvGrainTable::EntryAt(uint64_t offset) const {
  const uint64_t g = offset / grain_;
  const uint64_t t = g / gt_entries_;
  if (t >= index_.size() || index_[t] < 0) return 0;
  return flat_[static_cast<size_t>(index_[t]) + g % gt_entries_];
}

// Asks for the longer header's 2048 bytes but accepts fewer, as a footer copy 1024 bytes before
// the end has no more behind it. Parse gets the count really read.
void QvExtentFile::ReadFileHeader(uint64_t at) {
  uint8_t raw[2048];
  std::memset(raw, 0, sizeof raw);
  QvVDiskFailIf(at > static_cast<uint64_t>(INT64_MAX), kVdReadFailed);
  const int64_t got = ReadFromFileOffset(*file, static_cast<int64_t>(at), raw, sizeof raw);
  QvVDiskFailIf(got < 4, kVdReadFailed);
  header.Parse(raw, static_cast<size_t>(got));
}

uint64_t QvExtentFile::ReadGrainDirectories() {
  table.Reset(header);
  uint64_t gd = header.gd_offset;
  if (header.kind == kVmdkFileHosted && (header.flags & 0x2) != 0) {
    QvVDiskFailIf(header.rgd_offset == 0, kVdCorrupt);
    if (gd != 0 && gd != UINT64_MAX) {
      // The primary copy only has to be readable; the redundant one is used.
      std::vector<uint8_t> primary(uint64_t(header.gd_entries) * 4);
      QvVDiskFailIf(primary.size() > file_length, kVdCorrupt);
      if (!primary.empty()) ReadExact(*file, gd, primary.data(), primary.size());
    }
    gd = header.rgd_offset;
  } else {
    QvVDiskFailIf(gd == 0, kVdCorrupt);
    // The marker is still here only if the header was not replaced by its footer copy.
    QvVDiskFailIf(gd == UINT64_MAX, kVdUnsupported);
  }
  readable = table.ReadGrainDirectory(*file, file_length, gd);
  return readable;
}

}  // namespace VDiskLib

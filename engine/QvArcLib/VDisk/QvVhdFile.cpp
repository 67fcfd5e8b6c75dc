// VHD footer, header and table parsing, and the sector reads of fixed and sparse images.
#include "QvArcLib/VDisk/QvVhdFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QvArcLib/VDisk/QvVdBytes.h"
#include "QvLib/FidString.h"

namespace VDiskLib {

namespace {

// Turns a path into an open disk in two steps: CreateVhdFile checks the footer and picks the
// class, then Open opens the file again and prepares what reads need. For a differencing image
// Open repeats both steps on the parent, so a chain opens recursively from the child down. A
// sparse read splits its range by block and by runs of equal bitmap bits, taking each run from
// this file, the parent or zeros. Parsing and opening report failure by throwing, sector reads by
// returning -1. The bitmap in bitmap_ is shared state: GetBlockBitmap must succeed before
// SectorIsInBitmap is asked.
constexpr uint32_t kSector = 512;
constexpr uint32_t kUnallocated = 0xFFFFFFFFu;

void OpenShared(QvLib::QvFileIO& file, const std::string& path) {
  file.Close();
  QvVDiskFailIf(!file.SetFilename(QvLib::FidString(path.c_str())), kVdOpenFailed);
  QvVDiskFailIf(!file.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyWrite), kVdOpenFailed);
}

// True only when all n bytes arrived; a short read counts as a failure. Offsets come from 64-bit
// fields of the image, so one above INT64_MAX is refused before the cast could make it negative.
bool ReadExact(QvLib::QvFileIO& file, uint64_t offset, void* out, uint32_t n) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  return ReadFromFileOffset(file, static_cast<int64_t>(offset), out, n) == static_cast<int64_t>(n);
}

// Maps the codes of a parent's creation and opening to the child's.
[[noreturn]] void RethrowForParent(const QvLib::QvError& e) {
  if (e.GetID() == kVdOpenFailed) QvVDiskFail(kVdParentOpen);
  if (e.GetID() == kVdReadFailed) QvVDiskFail(kVdParentRead);
  // Other codes pass through unchanged; the call after this one keeps the function from returning,
  // as [[noreturn]] demands.
  e.ThrowException();
  QvVDiskFail(e.GetID());
}

}  // namespace

// The skipped 4 bytes are the stored checksum itself, which cannot be part of its own sum. The sum
// wraps modulo 2^32: a byte sum of 0x1234 gives 0xFFFFEDCB.
uint32_t QvVhdChecksum(const uint8_t* bytes, size_t n, size_t skip) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    if (i < skip || i >= skip + 4) sum += bytes[i];
  return ~sum;
}

void QvVhdFooter::Parse(const uint8_t* bytes, size_t n) {
  QvVdBytes b(bytes, n);
  // Makes the length check for the whole footer up front, so the checksum below can read 512 bytes
  // from the raw pointer.
  b.At(0, 512);
  data_offset = b.Be64(16);
  time_stamp = b.Be32(24);
  original_size = b.Be64(40);
  current_size = b.Be64(48);
  disk_type = b.Be32(60);
  checksum = b.Be32(64);
  std::memcpy(unique_id.data(), b.At(68, 16), 16);
  QvVDiskFailIf(!b.Equals(0, "conectix", 8), kVdCorrupt);
  QvVDiskFailIf(QvVhdChecksum(bytes, 512, 64) != checksum, kVdCorrupt);
}

void QvVhdHeader::Parse(const uint8_t* bytes, size_t n) {
  QvVdBytes b(bytes, n);
  b.At(0, 1024);
  table_offset = b.Be64(16);
  max_table_entries = b.Be32(28);
  block_size = b.Be32(32);
  checksum = b.Be32(36);
  std::memcpy(parent_id.data(), b.At(40, 16), 16);
  parent_time_stamp = b.Be32(56);
  parent_name.clear();
  for (size_t i = 0; i < 256; ++i) {
    // Each unit is stored high byte first: 0x00 0x41 becomes 0x0041. A name that fills all 256
    // units needs no terminating zero.
    const char16_t u = static_cast<char16_t>((b.U8(64 + 2 * i) << 8) | b.U8(65 + 2 * i));
    if (u == 0) break;
    parent_name.push_back(u);
  }
  QvVDiskFailIf(!b.Equals(0, "cxsparse", 8), kVdCorrupt);
  QvVDiskFailIf(QvVhdChecksum(bytes, 1024, 36) != checksum, kVdCorrupt);
}

bool QvVhdFile::IsParent(const std::array<uint8_t, 16>& id, uint32_t time_stamp) const {
  return id == footer_.unique_id && time_stamp == footer_.time_stamp;
}

void QvVhdFile::OpenFile() {
  // Starts from below_ on each opening, so opening again does not build on the chain of an earlier
  // one. OpenParent later hands the extended chain to the parent.
  chain_ = below_;
  chain_.Enter(path_);
  OpenShared(file_, path_);
}

// Fills footer with the raw last 512 bytes and checks the cookie but not the checksum, which is
// left to QvVhdFooter::Parse in CreateVhdFile.
uint32_t GetVhdFileType(const std::string& path, std::array<uint8_t, 512>& footer) {
  QvLib::QvFileIO file;
  OpenShared(file, path);
  const long long size = file.GetSize();
  QvVDiskFailIf(size < 512 || !ReadExact(file, static_cast<uint64_t>(size) - 512, footer.data(), 512),
                kVdVhdTooShort);
  QvVDiskFailIf(std::memcmp(footer.data(), "conectix", 8) != 0, kVdCorrupt);
  const uint32_t type = QvVdBytes(footer.data(), footer.size()).Be32(60);
  if (type == kVhdDynamic || type == kVhdDifferencing) {
    std::array<uint8_t, 512> head;
    // 2048 bytes is the sum of the 512-byte head copy, a 1024-byte header and the 512-byte footer.
    QvVDiskFailIf(size < 2048 || !ReadExact(file, 0, head.data(), 512), kVdVhdHeadShort);
    QvVDiskFailIf(head != footer, kVdCorrupt);
  }
  return type;
}

std::unique_ptr<QvVhdFile> CreateVhdFile(const std::string& path) {
  std::array<uint8_t, 512> bytes;
  const uint32_t type = GetVhdFileType(path, bytes);
  QvVhdFooter footer;
  footer.Parse(bytes.data(), bytes.size());
  if (type == kVhdFixed) return std::make_unique<QvFixedVHD>(path, footer);
  if (type == kVhdDynamic || type == kVhdDifferencing) return std::make_unique<QvDynamicVHD>(path, footer);
  QvVDiskFail(kVdCorrupt);
}

void QvFixedVHD::Open() {
  OpenFile();
  const long long size = file_.GetSize();
  QvVDiskFailIf(size < 512, kVdVhdTooShort);
  // Leaves the footer out of the data, so sector reads are clamped before they could return it as
  // disk content.
  data_size_ = size - 512;
}

// Returns the number of whole sectors read, clamped to the disk: with 20 sectors, a request for 18
// to 30 reads 2. Starting past the end gives 0, bad arguments or a buffer too small for the
// clamped range give -1.
int64_t QvFixedVHD::ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) {
  if (first < 0 || last < first || buffer == nullptr) return -1;
  const int64_t end = std::min(last, data_size_ / kSector - 1);
  if (first > end) return 0;
  const uint64_t bytes = static_cast<uint64_t>(end - first + 1) * kSector;
  if (size < bytes || bytes > UINT32_MAX) return -1;
  const int64_t got = ReadFromFileOffset(file_, first * kSector, buffer, static_cast<uint32_t>(bytes));
  return got < 0 ? -1 : got / kSector;
}

// Gives the descriptor and byte offset where the sectors lie, and how many follow on from there;
// fd and offset are set only when the result is not 0. The descriptor still belongs to file_, so
// the caller must not close it.
uint64_t QvFixedVHD::LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
  const int64_t end = data_size_ / kSector;
  if (first < 0 || first >= end || file_.GetStream() == nullptr) return 0;
  fd = ::fileno(file_.GetStream());
  offset = uint64_t(first) * kSector;
  return std::min<uint64_t>(count, uint64_t(end - first));
}

void QvDynamicVHD::Open() {
  OpenFile();
  const long long file_size = file_.GetSize();
  uint8_t raw[1024];
  QvVDiskFailIf(!ReadExact(file_, footer_.data_offset, raw, sizeof raw), kVdReadFailed);
  header_.Parse(raw, sizeof raw);

  // Must come before the divisions below: a smaller block would make sectors_per_block_ zero.
  QvVDiskFailIf(header_.block_size < kSector, kVdCorrupt);
  sectors_per_block_ = header_.block_size / kSector;
  const uint64_t cur = footer_.current_size;
  QvVDiskFailIf(cur == 0 || header_.max_table_entries == 0, kVdCorrupt);
  // Writers round the block count either way; the table must also fit in the file.
  const uint64_t down = cur / header_.block_size;
  // A disk of 5 MiB with 2 MiB blocks may have 2 or 3 entries. With 2, the last 1 MiB has no
  // entry, and ReadSectors answers -1 there.
  const uint64_t up = (cur + header_.block_size - 1) / header_.block_size;
  const uint64_t entries = header_.max_table_entries;
  QvVDiskFailIf(entries != down && entries != up, kVdCorrupt);
  QvVDiskFailIf(file_size < 0 || header_.table_offset > static_cast<uint64_t>(file_size) ||
                    entries * 4 > static_cast<uint64_t>(file_size) - header_.table_offset,
                kVdCorrupt);
  // One bitmap sector holds 512 * 8 = 4096 bits, so a 2 MiB block of 4096 sectors needs 1 and a
  // block of 4097 sectors would need 2.
  bitmap_sectors_ = (sectors_per_block_ + 4095) / 4096;
  bitmap_.assign(static_cast<size_t>(bitmap_sectors_) * kSector, 0);
  // Drops the bitmaps of an earlier opening, which may not match the file now.
  bitmap_block_ = -1;
  bitmaps_.clear();

  std::vector<uint8_t> table(entries * 4);
  QvVDiskFailIf(!ReadExact(file_, header_.table_offset, table.data(), static_cast<uint32_t>(table.size())),
                kVdReadFailed);
  bat_.resize(entries);
  for (size_t i = 0; i < entries; ++i)
    bat_[i] = (uint32_t(table[4 * i]) << 24) | (uint32_t(table[4 * i + 1]) << 16) |
              (uint32_t(table[4 * i + 2]) << 8) | table[4 * i + 3];

  // Comes last, since the parent's path needs the parsed header and its chain needs the one
  // OpenFile built.
  if (footer_.disk_type == kVhdDifferencing) OpenParent();
}

std::string QvDynamicVHD::GetParentFileid() const {
  QvLib::FidString name(header_.parent_name.c_str(), static_cast<unsigned long>(header_.parent_name.size()));
  return QvVdBeside(QvVdFolderOf(path_), name.Utf8());
}

void QvDynamicVHD::OpenParent() {
  QvVDiskFailIf(header_.parent_name.empty(), kVdCorrupt);
  const std::string path = GetParentFileid();
  QvVDiskFailIf(!QvVdIsRegularFile(path), kVdParentOpen);
  std::unique_ptr<QvVhdFile> parent;
  try {
    parent = CreateVhdFile(path);
    // Has to precede Open, which copies the chain when it starts.
    parent->SetChain(chain_);
    parent->Open();
  } catch (const QvLib::QvError& e) {
    RethrowForParent(e);
  }
  // parent_ is set only after the identity matches, so a mismatched image never serves reads.
  QvVDiskFailIf(!parent->IsParent(header_.parent_id, header_.parent_time_stamp), kVdParentMismatch);
  parent_ = std::move(parent);
}

// Makes bitmap_ the bitmap of block, from the current one, the kept ones or the file at sector
// entry. After a failed read bitmap_ may be half overwritten, so bitmap_block_ becomes -1 to keep
// it from being taken as valid.
bool QvDynamicVHD::GetBlockBitmap(int64_t block, uint32_t entry) {
  if (bitmap_block_ == block) return true;
  if (auto it = bitmaps_.find(block); it != bitmaps_.end()) {
    bitmap_ = it->second;
    bitmap_block_ = block;
    return true;
  }
  if (!ReadExact(file_, uint64_t(entry) * kSector, bitmap_.data(), static_cast<uint32_t>(bitmap_.size()))) {
    bitmap_block_ = -1;
    return false;
  }
  bitmap_block_ = block;
  // Drops the whole store at 1 MiB, which is 2048 bitmaps of 512 bytes, and does so before
  // inserting, so the newest one stays.
  if (bitmaps_.size() * bitmap_.size() >= (1u << 20)) bitmaps_.clear();
  bitmaps_.emplace(block, bitmap_);
  return true;
}

// Sector 10 is bit 5 of byte 1, mask 0x20.
bool QvDynamicVHD::SectorIsInBitmap(uint32_t j) const { return (bitmap_[j / 8] >> (7 - j % 8)) & 1; }

bool QvDynamicVHD::FromBelow(int64_t s, uint32_t n, uint8_t* out) {
  if (!parent_) {
    std::memset(out, 0, size_t(n) * kSector);
    return true;
  }
  // A parent that delivers fewer than n sectors, for instance because it is smaller, counts as a
  // failure.
  return parent_->ReadSectors(s, s + n - 1, out, uint64_t(n) * kSector) == n;
}

// Counts the stored sectors from first on, within one block and one run. A result of 0 also covers
// blocks not stored, sectors held by the parent and a failed bitmap read, so the caller must fall
// back to ReadSectors.
uint64_t QvDynamicVHD::LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
  const int64_t end = static_cast<int64_t>(footer_.current_size / kSector);
  if (first < 0 || first >= end || count == 0 || file_.GetStream() == nullptr) return 0;
  const uint64_t block = static_cast<uint64_t>(first) / sectors_per_block_;
  const uint32_t j = static_cast<uint32_t>(static_cast<uint64_t>(first) % sectors_per_block_);
  if (block >= bat_.size() || bat_[block] == kUnallocated) return 0;
  if (!GetBlockBitmap(static_cast<int64_t>(block), bat_[block])) return 0;
  count = std::min<uint64_t>({count, uint64_t(sectors_per_block_ - j), uint64_t(end - first)});
  uint64_t n = 0;
  while (n < count && SectorIsInBitmap(j + uint32_t(n))) ++n;
  if (n == 0) return 0;
  fd = ::fileno(file_.GetStream());
  // The entry points at the bitmap, which the data follows: entry 4, 1 bitmap sector and j = 10
  // give sector 15, byte 7680.
  offset = (uint64_t(bat_[block]) + bitmap_sectors_ + j) * kSector;
  return n;
}

// Returns the full clamped count or -1, never a part; after -1 the buffer may already hold some
// sectors.
int64_t QvDynamicVHD::ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) {
  if (first < 0 || last < first || buffer == nullptr) return -1;
  const int64_t end = std::min<int64_t>(last, static_cast<int64_t>(footer_.current_size / kSector) - 1);
  if (first > end) return 0;
  const uint64_t count = static_cast<uint64_t>(end - first + 1);
  // Keeps the byte count within 32 bits, so the casts and run * kSector below cannot overflow.
  if (count > UINT32_MAX / kSector || size < count * kSector) return -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (int64_t s = first; s <= end;) {
    const uint64_t block = static_cast<uint64_t>(s) / sectors_per_block_;
    uint32_t j = static_cast<uint32_t>(static_cast<uint64_t>(s) % sectors_per_block_);
    if (block >= bat_.size()) return -1;
    const uint32_t in_block = static_cast<uint32_t>(std::min<int64_t>(sectors_per_block_ - j, end - s + 1));
    const uint32_t e = bat_[block];
    if (e == kUnallocated) {
      if (!FromBelow(s, in_block, out)) return -1;
    } else {
      if (!GetBlockBitmap(static_cast<int64_t>(block), e)) return -1;
      // Runs of sectors that are all stored here or all not.
      for (uint32_t done = 0; done < in_block;) {
        const bool here = SectorIsInBitmap(j + done);
        uint32_t run = 1;
        while (done + run < in_block && SectorIsInBitmap(j + done + run) == here) ++run;
        uint8_t* at = out + size_t(done) * kSector;
        if (here) {
          const uint64_t offset = (uint64_t(e) + bitmap_sectors_ + j + done) * kSector;
          if (!ReadExact(file_, offset, at, run * kSector)) return -1;
        } else if (!FromBelow(s + done, run, at)) {
          return -1;
        }
        done += run;
      }
    }
    s += in_block;
    out += size_t(in_block) * kSector;
  }
  return static_cast<int64_t>(count);
}

}  // namespace VDiskLib

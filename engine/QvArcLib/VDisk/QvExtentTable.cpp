// Extent lookup, grain loading and the grain cache.
#include "QvArcLib/VDisk/QvExtentTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QvArcLib/VDisk/QvAdler32.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvArcLib/VDisk/QvVdBytes.h"
#include "QvArcLib/VDisk/QvVdChain.h"
#include "QvLib/FidString.h"

namespace VDiskLib {

namespace {

// Turns a position in a VMDK image into bytes. Reset makes the extent slots,
// SetExtentByExtentDescriptor fills them starting with index 0, and Layout fixes starts_ once the
// extents' readable sizes are set; PieceAt depends on those starts. The piece it returns goes to
// Copy, which reads the file directly or through GetGrain and its cache, or to Locate, which gives
// the place in the file instead of the bytes. lru_ and where_ describe the same grains and must
// change together.
bool KindFits(VmdkExtentKind kind, VmdkDiskType t, bool& sparse) {
  switch (kind) {
    case kExtentFlat:
      sparse = false;
      return t == kVmdkMonolithicFlat || t == kVmdk2GbFlat;
    case kExtentSparse:
      sparse = true;
      return t == kVmdkMonolithicSparse || t == kVmdk2GbSparse || t == kVmdkStreamOptimized;
    case kExtentVmfs:
      sparse = false;
      return t == kVmdkVmfs || t == kVmdkVmfsPreallocated || t == kVmdkVmfsEagerZeroedThick;
    case kExtentVmfsSparse:
      sparse = true;
      return t == kVmdkVmfsThin || t == kVmdkVmfsSparse;
    default:
      return false;
  }
}

// Both limits are checked before the casts: a larger offset would turn negative and a larger count
// would lose its high bits. A short read counts as a failure, so callers never see a partly filled
// buffer as good data.
void ReadExact(QvLib::QvFileIO& file, uint64_t offset, void* out, uint64_t n) {
  QvVDiskFailIf(offset > static_cast<uint64_t>(INT64_MAX) || n > UINT32_MAX, kVdReadFailed);
  QvVDiskFailIf(ReadFromFileOffset(file, static_cast<int64_t>(offset), out, static_cast<uint32_t>(n)) !=
                    static_cast<int64_t>(n),
                kVdReadFailed);
}

}  // namespace

// The old state is dropped before the type is checked, so a refused type leaves an empty table. A
// count of 0 returns before type_ and image_path_ are recorded. grains_read_ keeps counting across
// resets.
void QvExtentTable::Reset(const std::string& image_path, VmdkDiskType type, size_t count) {
  FreeGrainCache();
  extents_.clear();
  files_.clear();
  starts_.clear();
  grain_ = 65536;
  capacity_ = 64;
  first_kind_ = kExtentNone;
  sparse_ = false;
  if (count == 0) return;
  QvVDiskFailIf(type == kVmdkCustom || type == kVmdkFullDevice || type == kVmdkPartitionedDevice ||
                    type == kVmdkVmfsRdm || type == kVmdkVmfsRdmp || type == kVmdkVmfsRaw ||
                    type > kVmdkStreamOptimized,
                kVdUnsupported);
  for (size_t i = 0; i < count; ++i) {
    files_.push_back(std::make_unique<QvLib::QvFileIO>());
    extents_.push_back(std::make_unique<QvExtentFile>());
    // The extent borrows this pointer; files_ owns the file and must live as long as the extent.
    extents_.back()->file = files_.back().get();
  }
  type_ = type;
  image_path_ = image_path;
}

// Index 0 has to be set first: it fixes the kind that the later extents must repeat. The readable
// size is not set here, yet Layout needs it.
void QvExtentTable::SetExtentByExtentDescriptor(const QvExtentDescriptor& d, size_t index) {
  QvVDiskFailIf(index >= extents_.size(), kVdCorrupt);
  bool sparse = false;
  QvVDiskFailIf(!KindFits(d.kind, type_, sparse), kVdUnsupported);
  if (index == 0) {
    first_kind_ = d.kind;
    sparse_ = sparse;
  } else {
    QvVDiskFailIf(d.kind != first_kind_, kVdCorrupt);
  }
  // Grain positions are computed as entry * 512 from the start of the file, with no extent offset
  // added, so a sparse extent must begin at 0.
  QvVDiskFailIf(sparse && d.offset != 0, kVdUnsupported);
  // For these two types the extent lies in the image itself, so the file name in the descriptor is
  // ignored. Other types look for d.file beside the image.
  const bool self = type_ == kVmdkMonolithicSparse || type_ == kVmdkStreamOptimized;
  const std::string path = self ? image_path_ : QvVdBeside(QvVdFolderOf(image_path_), d.file);
  QvExtentFile& e = *extents_[index];
  QvLib::QvFileIO& f = *files_[index];
  QvVDiskFailIf(!QvVdIsRegularFile(path) || !f.SetFilename(QvLib::FidString(path.c_str())) ||
                    !f.Open(QvLib::kQvOpenBinary, QvLib::kQvShareDenyWrite),
                kVdOpenFailed);
  const long long len = f.GetSize();
  QvVDiskFailIf(len < 0, kVdReadFailed);
  e.file_length = static_cast<uint64_t>(len);
  e.offset = d.offset;
  e.size = d.size;
}

void QvExtentTable::SetGrainSize(uint64_t bytes) {
  QvVDiskFailIf(bytes == 0, kVdCorrupt);
  FreeGrainCache();
  grain_ = bytes;
  // 65536-byte grains give 64 slots; 8 MiB grains would give 0, raised to 1. GetGrain relies on at
  // least one slot, because it takes the front of lru_ as soon as the size reaches the capacity.
  capacity_ = std::max<size_t>(1, static_cast<size_t>(kCacheBytes / bytes));
}

// Readable sizes of 300 and 200 give starts 0 and 300 and a total of 500. The sum is checked
// before each addition, so the starts cannot wrap and stay sorted for PieceAt's binary search.
uint64_t QvExtentTable::Layout() {
  starts_.clear();
  uint64_t at = 0;
  for (const auto& e : extents_) {
    starts_.push_back(at);
    QvVDiskFailIf(e->readable > UINT64_MAX - at, kVdCorrupt);
    at += e->readable;
  }
  return at;
}

QvExtentPiece QvExtentTable::PieceAt(uint64_t p) const {
  // Finds the first start beyond p, then steps back one. With starts 0 and 300, p = 300 gives
  // extent 1 at offset 0. Before Layout the list is empty and the check below fails.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), p);
  QvVDiskFailIf(it == starts_.begin(), kVdReadFailed);
  QvExtentPiece piece;
  piece.extent = static_cast<size_t>(it - starts_.begin()) - 1;
  const QvExtentFile& e = *extents_[piece.extent];
  piece.in_extent = p - starts_[piece.extent];
  QvVDiskFailIf(piece.in_extent >= e.readable, kVdReadFailed);
  if (!sparse_) {
    piece.state = QvExtentPiece::kFlat;
    piece.length = e.readable - piece.in_extent;
    return piece;
  }
  const uint64_t grain = e.table.Grain();
  const uint64_t r = piece.in_extent % grain;
  // A sparse piece stops at its grain's end: with 65536-byte grains, offset 70000 has r = 4464 and
  // length 61072. Longer reads need another PieceAt for the next grain.
  piece.length = std::min(grain - r, e.readable - piece.in_extent);
  piece.entry = e.table.EntryAt(piece.in_extent);
  piece.state = piece.entry == 0 ? QvExtentPiece::kUnallocated
                : piece.entry == 1 ? QvExtentPiece::kZeroed
                                   : QvExtentPiece::kStored;
  return piece;
}

// The reference points into lru_ and lasts only until that grain is evicted or the cache is freed,
// so use it before loading another grain.
const QvGrainData& QvExtentTable::GetGrain(const QvExtentPiece& piece) {
  QvExtentFile& e = *extents_[piece.extent];
  const uint64_t grain = e.table.Grain();
  const uint64_t start = piece.in_extent - piece.in_extent % grain;
  const Key key{piece.extent, start};
  auto found = where_.find(key);
  if (found != where_.end()) {
    // splice moves the node to the recent end without invalidating the iterator held in where_.
    lru_.splice(lru_.end(), lru_, found->second);
    return found->second->second;
  }
  // The last grain of a capacity that is no multiple of the grain holds only the rest.
  const uint64_t length = std::min(grain, e.readable - start);
  QvGrainData data;
  if (lru_.size() >= capacity_) {
    // The oldest grain's bytes are reused for this one.
    where_.erase(lru_.front().first);
    data.bytes.swap(lru_.front().second.bytes);
    lru_.pop_front();
  }
  data.bytes.resize(grain);
  uint64_t made = length;
  // The entry is a sector number, widened before the multiplication so that offsets beyond 4 GiB
  // survive.
  const uint64_t at = uint64_t(piece.entry) * 512;
  if (!e.table.Compressed()) {
    ReadExact(*e.file, at, data.bytes.data(), length);
  } else {
    // Twelve marker bytes and the two-byte zlib header are read together. The marker's size counts
    // that header, hence the size - 2 below.
    uint8_t marker[14];
    ReadExact(*e.file, at, marker, sizeof marker);
    QvVdBytes m(marker, sizeof marker);
    const uint32_t size = m.Le32(8);
    QvVDiskFailIf(size == 0, kVdCorrupt);
    // The marker names the grain it holds (its sector in the extent, or in the disk): a table entry
    // that leads to another grain's data is damage.
    const uint64_t lba = m.Le64(0);
    // For a grain at 65536 in an extent that starts at 1 MiB, both 128 and 2176 are accepted.
    QvVDiskFailIf(lba != start / 512 && lba != (starts_[piece.extent] + start) / 512, kVdCorrupt);
    const uint8_t cmf = marker[12], flg = marker[13];
    // The zlib header must name Deflate, pass its modulo-31 check and ask for no preset
    // dictionary: 0x78 0x9C gives 30876 = 31 * 996.
    QvVDiskFailIf(size < 2 || (cmf & 0x0F) != 8 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0, kVdGrain);
    QvVDiskFailIf(at + 14 > e.file_length || size - 2 > e.file_length - at - 14, kVdGrain);
    // The pipe reads on from the stream's position.
    QvVDiskFailIf(e.file->Seek(static_cast<long long>(at + 14), QvLib::kQvSeekBegin) < 0, kVdReadFailed);
    made = pipe_(*e.file, size - 2, data.bytes.data(), grain);
    // The last grain may be stored whole or cut to the extent's end; other lengths are refused.
    QvVDiskFailIf(made != grain && made != length, kVdGrain);
    // The stream's Adler-32 follows its Deflate data, inside the size the marker gives.
    const uint64_t deflated = pipe_.StreamBytes();
    QvVDiskFailIf(deflated > size - 2 || size - 2 - deflated < 4, kVdCorrupt);
    uint8_t sum[4];
    ReadExact(*e.file, at + 14 + deflated, sum, sizeof sum);
    QvVDiskFailIf(QvVdBytes(sum, sizeof sum).Be32(0) != QvAdler32(data.bytes.data(), size_t(made)), kVdCorrupt);
  }
  // A reused buffer still holds the evicted grain's bytes, so the tail must be cleared. This comes
  // after the checksum, which covers only the bytes produced.
  if (made < grain) std::memset(data.bytes.data() + made, 0, grain - made);
  ++grains_read_;
  // The grain enters the cache only after its checks have passed, so a damaged one is never served
  // from it later.
  lru_.emplace_back(key, std::move(data));
  where_[key] = std::prev(lru_.end());
  return lru_.back().second;
}

// length must not exceed piece.length: the copy stays within one grain or flat extent.
void QvExtentTable::Copy(const QvExtentPiece& piece, uint8_t* out, uint64_t length) {
  switch (piece.state) {
    case QvExtentPiece::kFlat: {
      const QvExtentFile& e = *extents_[piece.extent];
      ReadExact(*e.file, e.offset + piece.in_extent, out, length);
      return;
    }
    case QvExtentPiece::kZeroed:
    case QvExtentPiece::kUnallocated:
      std::memset(out, 0, length);
      return;
    case QvExtentPiece::kStored: {
      const QvExtentFile& e = *extents_[piece.extent];
      const uint64_t grain = e.table.Grain();
      const uint64_t r = piece.in_extent % grain;
      if (!e.table.Compressed() && length > kSmallRead &&
          where_.find(Key{piece.extent, piece.in_extent - r}) == where_.end()) {
        // A stored grain read in place, as long as the whole grain lies in the file.
        const uint64_t at = uint64_t(piece.entry) * 512;
        const uint64_t whole = std::min(grain, e.readable - (piece.in_extent - r));
        // The whole grain must fit in the file even if the requested part does, matching the
        // cached path, which reads the grain whole.
        QvVDiskFailIf(at > e.file_length || whole > e.file_length - at, kVdReadFailed);
        ReadExact(*e.file, at + r, out, length);
        return;
      }
      const QvGrainData& g = GetGrain(piece);
      std::memcpy(out, g.bytes.data() + r, length);
      return;
    }
  }
}

// On 0, fd and offset are left unset and the bytes have to come from Copy. The descriptor still
// belongs to the extent's file, so the caller must not close it.
uint64_t QvExtentTable::Locate(const QvExtentPiece& piece, int& fd, uint64_t& offset) const {
  const QvExtentFile& e = *extents_[piece.extent];
  if (e.file == nullptr || e.file->GetStream() == nullptr) return 0;
  if (piece.state == QvExtentPiece::kFlat) {
    offset = e.offset + piece.in_extent;
  } else if (piece.state == QvExtentPiece::kStored && !e.table.Compressed()) {
    const uint64_t grain = e.table.Grain();
    const uint64_t r = piece.in_extent % grain;
    const uint64_t at = uint64_t(piece.entry) * 512;
    const uint64_t whole = std::min(grain, e.readable - (piece.in_extent - r));
    if (at > e.file_length || whole > e.file_length - at) return 0;
    offset = at + r;
  } else {
    return 0;
  }
  fd = ::fileno(e.file->GetStream());
  return piece.length;
}

void QvExtentTable::FreeGrainCache() {
  // where_ holds iterators into lru_, so it is emptied first.
  where_.clear();
  lru_.clear();
}

}  // namespace VDiskLib

// The extents of one VMDK image laid end to end, and the cache of the grains read from them.
//
// Extents follow each other from position 0, each as long as its readable size. A position in a
// sparse extent falls in a grain that is unallocated (read from the parent or zeros), zeroed, or
// stored. Compressed grains, and uncompressed ones read in small pieces (records, index blocks), are
// read whole (compressed ones inflated by the grain pipe) and kept in a least-recently-used cache of at
// most 4 MiB (at least one grain); larger reads of an uncompressed grain that is not cached go straight
// from the file into the caller's buffer. Flat extents are read in place.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvArcLib/VDisk/QvVmdkExtent.h"
#include "QvArcLib/VDisk/QvVmdkDecompress.h"
#include "QvLib/QvFileIO.h"

namespace VDiskLib {

struct QvGrainData {
  std::vector<uint8_t> bytes;
};

// Where a position lies.
struct QvExtentPiece {
  enum State { kFlat, kUnallocated, kZeroed, kStored };
  State state = kUnallocated;
  size_t extent = 0;
  uint64_t in_extent = 0;  // offset of the position inside the extent
  uint64_t length = 0;     // bytes up to the end of the grain (sparse) or extent (flat)
  uint32_t entry = 0;      // grain table entry (stored grains)
};

class QvExtentTable {
 public:
  static constexpr uint64_t kCacheBytes = 0x400000;
  // Reads of an uncompressed grain up to this many bytes go through the cache.
  static constexpr uint64_t kSmallRead = 4096;

  QvExtentTable() = default;
  QvExtentTable(const QvExtentTable&) = delete;
  QvExtentTable& operator=(const QvExtentTable&) = delete;

  // Drops every extent and grain, then checks the disk type (6) and makes count extent slots.
  void Reset(const std::string& image_path, VmdkDiskType type, size_t count);
  // Checks the line against the disk type and opens the extent's file (9, 14).
  void SetExtentByExtentDescriptor(const QvExtentDescriptor& d, size_t index);
  QvExtentFile& Extent(size_t i) { return *extents_[i]; }
  size_t Count() const { return extents_.size(); }
  bool Sparse() const { return sparse_; }
  void SetGrainSize(uint64_t bytes);
  uint64_t GrainSize() const { return grain_; }
  size_t CacheCapacity() const { return capacity_; }
  // Fixes the extents' starts once their readable sizes are known: the total size.
  uint64_t Layout();
  // The piece at a position below the total size (14 when no extent holds it).
  QvExtentPiece PieceAt(uint64_t position) const;
  // Copies length bytes of a piece, starting at its position, into out.
  void Copy(const QvExtentPiece& piece, uint8_t* out, uint64_t length);
  // Where a flat piece or a stored uncompressed grain's piece lies in its file: the descriptor, the
  // byte offset of its position and its length; 0 for other pieces (and a grain the file cuts short).
  uint64_t Locate(const QvExtentPiece& piece, int& fd, uint64_t& offset) const;
  void FreeGrainCache();
  // Grains read from the files so far (cache misses).
  uint64_t GrainsRead() const { return grains_read_; }

 private:
  const QvGrainData& GetGrain(const QvExtentPiece& piece);

  QvVmdkDecompress pipe_;
  VmdkDiskType type_ = kVmdkNone;
  uint64_t grain_ = 65536;
  size_t capacity_ = 64;
  VmdkExtentKind first_kind_ = kExtentNone;
  bool sparse_ = false;
  std::string image_path_;
  std::vector<std::unique_ptr<QvLib::QvFileIO>> files_;
  std::vector<std::unique_ptr<QvExtentFile>> extents_;
  std::vector<uint64_t> starts_;
  using Key = std::pair<size_t, uint64_t>;
  std::list<std::pair<Key, QvGrainData>> lru_;  // least recently used first
  std::map<Key, std::list<std::pair<Key, QvGrainData>>::iterator> where_;
  uint64_t grains_read_ = 0;
};

}  // namespace VDiskLib

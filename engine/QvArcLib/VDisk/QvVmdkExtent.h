// One extent file of a VMDK image: its sparse header and grain tables.
//
// A hosted sparse extent ("KDMV") and an ESX sparse extent ("COWD") both map grains through a grain
// directory of grain-table sector numbers and grain tables of grain sector numbers (0 not stored, 1
// zeroed, else the grain's sector). The geometry comes from the header: grain and table counts round
// up, so a capacity that is no multiple of the grain leaves a short last grain. All tables are read at
// open into one flat vector, but only after checking that the directory and the tables it names fit
// in the extent file, so no header makes the reader allocate more than the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QvLib {
class QvFileIO;
}

namespace VDiskLib {

enum VmdkFileType : int { kVmdkFileNone = 0, kVmdkFileDescriptor = 2, kVmdkFileHosted = 3, kVmdkFileEsx = 4 };

// The sparse header of an extent, in bytes where the file keeps sectors.
struct QvSparseHeader {
  VmdkFileType kind = kVmdkFileNone;
  uint32_t version = 0;
  uint32_t flags = 0;
  uint64_t capacity = 0;   // bytes
  uint64_t grain = 0;      // bytes
  uint64_t descriptor_offset = 0;  // bytes
  uint64_t descriptor_size = 0;    // bytes
  uint32_t gt_entries = 0;
  uint64_t gt_bytes = 0;
  uint32_t gd_entries = 0;
  uint64_t gd_bytes = 0;
  uint64_t gd_offset = 0;   // bytes; UINT64_MAX: the directory is at the end (footer copy)
  uint64_t rgd_offset = 0;  // bytes
  uint16_t compression = 0;
  bool Compressed() const { return kind == kVmdkFileHosted && (flags & 0x10000) != 0; }
  bool DirectoryAtEnd() const { return gd_offset == UINT64_MAX; }
  // Parses a "KDMV" (512 bytes) or "COWD" (2048 bytes) header: 6 for an unknown magic or a value out
  // of the supported range, 8 for an inconsistent one, 1 when short.
  void Parse(const uint8_t* bytes, size_t n);
};

class QvGrainTable {
 public:
  void Reset(const QvSparseHeader& h);
  // Reads the directory at offset and the tables it names: the bytes covered (the capacity, or less
  // when the directory covers less). 8 when they would not fit in file_length, 14 on a failed read.
  uint64_t ReadGrainDirectory(QvLib::QvFileIO& file, uint64_t file_length, uint64_t offset);
  // The table entry of the grain at a byte offset of the extent (0 when no table covers it).
  uint32_t EntryAt(uint64_t offset) const;
  uint64_t Grain() const { return grain_; }
  bool Compressed() const { return compressed_; }

 private:
  uint32_t gt_entries_ = 0;
  uint32_t gd_entries_ = 0;
  uint64_t grain_ = 0;
  uint64_t capacity_ = 0;
  bool compressed_ = false;
  std::vector<int64_t> index_;  // per directory entry: its first entry in flat_, or -1
  std::vector<uint32_t> flat_;
};

class QvExtentFile {
 public:
  // Reads the sparse header at a byte offset of the file.
  void ReadFileHeader(uint64_t at);
  // Loads the grain directory: the readable size.
  uint64_t ReadGrainDirectories();

  QvLib::QvFileIO* file = nullptr;
  uint64_t file_length = 0;
  uint64_t offset = 0;    // from the descriptor line
  uint64_t size = 0;      // from the descriptor line
  uint64_t readable = 0;  // once the directory is read (sparse) or from the line and the file (flat)
  QvSparseHeader header;
  QvGrainTable table;
};

// The kind of a file from its first bytes.
VmdkFileType QvVmdkFileTypeOf(const uint8_t* bytes, size_t n);

}  // namespace VDiskLib

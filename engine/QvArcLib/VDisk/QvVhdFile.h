// VHD images as virtual disks of 512-byte sectors: fixed, dynamic and differencing.
//
// Every image ends with a 512-byte big-endian footer ("conectix", checksummed); a fixed image is the
// raw disk before it. Dynamic and differencing images start with a copy of the footer and keep a
// header ("cxsparse") and a block allocation table: one 32-bit sector number per block, all ones for
// a block that is not stored. A stored block begins with its sector bitmap (one bit a sector, most
// significant first; ceil(sectors / 4096) sectors long) and its sectors follow. A differencing image
// reads the sectors its bitmap does not hold from its parent, named in UTF-16BE in the header and
// looked up beside the child; the parent must carry the unique id and time stamp the child records.
// The table count may be the disk size over the block size rounded either way (writers differ); the
// table must lie inside the file. Reads gather runs of sectors with one state into one file read;
// the bitmaps of recent blocks are kept.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvArcLib/VDisk/QvVdChain.h"
#include "QvLib/QvFileIO.h"

namespace VDiskLib {

constexpr uint32_t kVhdFixed = 2;
constexpr uint32_t kVhdDynamic = 3;
constexpr uint32_t kVhdDifferencing = 4;

struct QvVhdFooter {
  uint64_t data_offset = 0;
  uint32_t time_stamp = 0;
  uint64_t original_size = 0;
  uint64_t current_size = 0;
  uint32_t disk_type = 0;
  uint32_t checksum = 0;
  std::array<uint8_t, 16> unique_id{};
  // Parses 512 bytes of n; 1 when short, 8 on a bad cookie or checksum.
  void Parse(const uint8_t* bytes, size_t n);
};

struct QvVhdHeader {
  uint64_t table_offset = 0;
  uint32_t max_table_entries = 0;
  uint32_t block_size = 0;
  uint32_t checksum = 0;
  std::array<uint8_t, 16> parent_id{};
  uint32_t parent_time_stamp = 0;
  std::u16string parent_name;  // up to its first zero unit
  void Parse(const uint8_t* bytes, size_t n);
};

// The ones' complement of the byte sum, the 4 bytes at skip counted as zero.
uint32_t QvVhdChecksum(const uint8_t* bytes, size_t n, size_t skip);

class QvVhdFile : public QvVirtualDisk {
 public:
  uint32_t SectorSize() const override { return 512; }
  // Whether this image is the one a child names by unique id and time stamp.
  bool IsParent(const std::array<uint8_t, 16>& id, uint32_t time_stamp) const;
  const QvVhdFooter& Footer() const { return footer_; }
  // The images below the child that opens this one as its parent.
  void SetChain(const QvVdChain& chain) { below_ = chain; }

 protected:
  QvVhdFile(std::string path, const QvVhdFooter& footer) : path_(std::move(path)), footer_(footer) {}
  void OpenFile();
  std::string path_;
  QvVhdFooter footer_;
  QvLib::QvFileIO file_;
  QvVdChain below_;  // the children, as handed in
  QvVdChain chain_;  // they and this image, once open
};

class QvFixedVHD : public QvVhdFile {
 public:
  QvFixedVHD(std::string path, const QvVhdFooter& footer) : QvVhdFile(std::move(path), footer) {}
  void Open() override;
  bool Close() override { return file_.Close(); }
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override;
  uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) override;

 private:
  int64_t data_size_ = 0;
};

class QvDynamicVHD : public QvVhdFile {
 public:
  QvDynamicVHD(std::string path, const QvVhdFooter& footer) : QvVhdFile(std::move(path), footer) {}
  void Open() override;
  bool Close() override { return file_.Close(); }
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override;
  // Sectors of one block that its bitmap holds here.
  uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) override;
  // The parent's path: the header's name beside this image.
  std::string GetParentFileid() const;

 private:
  void OpenParent();
  bool GetBlockBitmap(int64_t block, uint32_t entry);
  bool SectorIsInBitmap(uint32_t sector) const;
  // Sectors s..s+n-1 from the parent, or zeros without one.
  bool FromBelow(int64_t s, uint32_t n, uint8_t* out);

  QvVhdHeader header_;
  uint32_t sectors_per_block_ = 0;
  uint32_t bitmap_sectors_ = 0;
  std::vector<uint32_t> bat_;
  std::vector<uint8_t> bitmap_;
  int64_t bitmap_block_ = -1;
  // Bitmaps read before, up to about 1 MiB of them: reads of a file's record and of its data
  // alternate between blocks.
  std::unordered_map<int64_t, std::vector<uint8_t>> bitmaps_;
  std::unique_ptr<QvVirtualDisk> parent_;
};

// Opens the file and checks its footer (and the head copy of a sparse image): the disk type.
uint32_t GetVhdFileType(const std::string& path, std::array<uint8_t, 512>& footer);
// A VHD disk, not yet opened; error 8 for a type other than fixed, dynamic or differencing.
std::unique_ptr<QvVhdFile> CreateVhdFile(const std::string& path);

}  // namespace VDiskLib

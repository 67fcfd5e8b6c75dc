// The master boot record of a virtual disk as the partition layer: sector and cluster access to one
// partition, the first entry of the table that is not empty.
//
// Sector 0 must read whole and end in 0x55 0xAA, and at least one of its four 16-byte entries must be
// non-empty, else error 5. Reads are checked against the entry's sector count, so a file system on top
// can never read outside its partition.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace VDiskLib {

struct QvPartitionEntry {
  bool active = false;
  int32_t start_head = 0, start_sector = 0, start_cylinder = 0;
  int32_t end_head = 0, end_sector = 0, end_cylinder = 0;
  int32_t ntfs = 0;  // 1 when the type byte is 7
  uint32_t first_lba = 0;
  uint32_t sector_count = 0;
};

// The non-empty entries of a sector, in table order; false without the signature or without one entry.
bool ParsePartitionTable(const uint8_t* sector, size_t n, std::vector<QvPartitionEntry>& table);

class QvMBR : public QvPartition {
 public:
  explicit QvMBR(std::shared_ptr<QvVirtualDisk> disk) : disk_(std::move(disk)) {}
  void Open() override;
  void Close() override;
  int64_t ReadClusters(int64_t first, int64_t last, void* buffer, uint64_t size) override;
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override;
  uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) override;
  int TypeOfPartition() const override;
  bool IsActive() const override;
  uint32_t SectorSize() const override { return disk_->SectorSize(); }
  uint64_t SectorCount() const override;
  void ResetToBeginning() override { current_ = table_.empty() ? -1 : 0; }
  bool NextPartition() override;
  // The partition's first sector.
  bool GetBPB(std::vector<uint8_t>& buffer);
  const QvPartitionEntry* Current() const;

 private:
  std::shared_ptr<QvVirtualDisk> disk_;
  std::vector<QvPartitionEntry> table_;
  int32_t current_ = -1;
};

}  // namespace VDiskLib

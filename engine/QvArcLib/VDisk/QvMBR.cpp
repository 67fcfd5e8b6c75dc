// MBR parsing and the bounded partition reads.
#include "QvArcLib/VDisk/QvMBR.h"

#include <algorithm>

#include "QvArcLib/VDisk/QvVdBytes.h"

namespace VDiskLib {

// Reads the four primary partition slots from sector 0 and confines later reads to one chosen
// partition. Open fills table_ and selects its first entry, and NextPartition moves on from there.
// The read and locate methods take partition-relative positions, check them against the current
// entry, then add first_lba before calling disk_.
bool ParsePartitionTable(const uint8_t* sector, size_t n, std::vector<QvPartitionEntry>& table) {
  table.clear();
  if (n < 512 || sector[510] != 0x55 || sector[511] != 0xAA) return false;
  QvVdBytes b(sector, n);
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = b.At(446 + 16 * i, 16);
    // Empty slots are skipped, so a table index is not a slot number: slots 0 and 2 become entries
    // 0 and 1.
    if (std::all_of(e, e + 16, [](uint8_t v) { return v == 0; })) continue;
    QvPartitionEntry p;
    p.active = (e[0] & 0x80) != 0;
    p.start_head = e[1];
    p.start_sector = e[2] & 0x3F;
    // The top two bits of the sector byte extend the cylinder: 0xC1 and 0xFF give sector 1,
    // cylinder 1023.
    p.start_cylinder = e[3] + 256 * (e[2] >> 6);
    p.ntfs = e[4] == 7 ? 1 : 0;
    p.end_head = e[5];
    p.end_sector = e[6] & 0x3F;
    p.end_cylinder = e[7] + 256 * (e[6] >> 6);
    p.first_lba = b.Le32(446 + 16 * i + 8);
    p.sector_count = b.Le32(446 + 16 * i + 12);
    table.push_back(p);
  }
  return !table.empty();
}

void QvMBR::Open() {
  disk_->Open();
  const uint32_t ss = disk_->SectorSize();
  QvVDiskFailIf(ss < 512, kVdNoPartition);
  std::vector<uint8_t> sector(ss);
  // A sector 0 that does not read whole is never parsed.
  QvVDiskFailIf(disk_->ReadSectors(0, 0, sector.data(), sector.size()) != 1, kVdNoPartition);
  if (!ParsePartitionTable(sector.data(), sector.size(), table_)) {
    table_.clear();
    current_ = -1;
    QvVDiskFail(kVdNoPartition);
  }
  current_ = 0;
}

// Drops only the partition state; disk_ is not closed here.
void QvMBR::Close() {
  table_.clear();
  current_ = -1;
}

// The pointer leads into table_ and is invalid after the next Open or Close.
const QvPartitionEntry* QvMBR::Current() const {
  if (current_ < 0 || static_cast<size_t>(current_) >= table_.size()) return nullptr;
  return &table_[static_cast<size_t>(current_)];
}

uint64_t QvMBR::SectorCount() const {
  const QvPartitionEntry* e = Current();
  return e ? e->sector_count : 0;
}

int QvMBR::TypeOfPartition() const {
  const QvPartitionEntry* e = Current();
  return e ? e->ntfs : 0;
}

bool QvMBR::IsActive() const {
  const QvPartitionEntry* e = Current();
  return e && e->active;
}

// On the last entry this returns false and keeps the selection.
bool QvMBR::NextPartition() {
  if (current_ < 0 || static_cast<size_t>(current_) + 1 >= table_.size()) return false;
  ++current_;
  return true;
}

// Both ends are inclusive: sectors 0 to 7 of a partition at 2048 become disk sectors 2048 to 2055.
// The 2^32 limit also keeps the size product within 64 bits.
int64_t QvMBR::ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) {
  const QvPartitionEntry* e = Current();
  constexpr int64_t k4G = int64_t{1} << 32;
  if (e == nullptr || buffer == nullptr || last < first || first < 0 || last >= k4G) return -1;
  if (static_cast<uint64_t>(last) >= e->sector_count) return -1;
  if (size < uint64_t(SectorSize()) * uint64_t(last - first + 1)) return -1;
  return disk_->ReadSectors(first + e->first_lba, last + e->first_lba, buffer, size);
}

uint64_t QvMBR::LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
  const QvPartitionEntry* e = Current();
  if (e == nullptr || first < 0 || uint64_t(first) >= e->sector_count) return 0;
  // An overlong count is shortened to the partition's end, whereas ReadSectors refuses such a
  // range.
  count = std::min<uint64_t>(count, e->sector_count - uint64_t(first));
  return disk_->LocateSectors(first + e->first_lba, count, fd, offset);
}

int64_t QvMBR::ReadClusters(int64_t first, int64_t last, void* buffer, uint64_t size) {
  const QvPartitionEntry* e = Current();
  constexpr int64_t k4G = int64_t{1} << 32;
  if (last < first || first < 0 || last >= k4G || buffer == nullptr || e == nullptr) return -1;
  const int64_t cluster = ClusterSize();
  if (cluster <= 0 || uint64_t(last - first + 1) * uint64_t(cluster) > size) return -1;
  const int64_t per = cluster / SectorSize();
  // A cluster smaller than a sector gives 0, which would divide by zero below.
  if (per == 0) return -1;
  // With 8 sectors per cluster, clusters 2 to 3 cover sectors 16 to 31.
  const int64_t first_sector = first * per;
  const int64_t end = (last + 1) * per;  // one past the last sector
  if (end > k4G || end - 1 >= int64_t(e->sector_count)) return -1;
  const int64_t got = disk_->ReadSectors(first_sector + e->first_lba, end - 1 + e->first_lba, buffer, size);
  // Only whole clusters count: 15 sectors read at 8 per cluster return 1.
  return got < 0 ? -1 : got / per;
}

// The buffer is resized and zeroed first, so its old contents are lost even on failure.
bool QvMBR::GetBPB(std::vector<uint8_t>& buffer) {
  const QvPartitionEntry* e = Current();
  buffer.assign(SectorSize(), 0);
  if (e == nullptr || buffer.size() < 512) return false;
  return disk_->ReadSectors(e->first_lba, e->first_lba, buffer.data(), buffer.size()) == 1;
}

}  // namespace VDiskLib

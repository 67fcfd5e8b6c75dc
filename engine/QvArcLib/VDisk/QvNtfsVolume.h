// An NTFS volume (3.0 or later) read from a partition: the boot-sector geometry, MFT file records with
// their update-sequence fix-up, the attributes of a record, run lists, and the streams they describe.
//
// Everything read from the volume is outside input. The geometry must be one NTFS writes (512-byte
// sectors as the disk has, a power-of-two cluster of at most 128 sectors, records and index blocks of
// 512 bytes to 64 KiB), else error 4. Record and attribute parsing never throws: an offset or length
// that leaves its record, an attribute shorter than its header or a run list that runs off its
// attribute ends the walk or marks the attribute unusable. A stream is the unnamed (or named) $DATA of
// a file, its extents joined by starting VCN (from the base record and, through the base record's
// $ATTRIBUTE_LIST, from extension records; an entry shorter than an entry's header ends the list); a
// gap or overlap between extents makes it unreadable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace NtfsLib {

constexpr uint32_t kAttrStdInfo = 0x10;
constexpr uint32_t kAttrList = 0x20;
constexpr uint32_t kAttrFileName = 0x30;
constexpr uint32_t kAttrVolumeInfo = 0x70;
constexpr uint32_t kAttrData = 0x80;
constexpr uint32_t kAttrIndexRoot = 0x90;
constexpr uint32_t kAttrIndexAlloc = 0xA0;

// One run: count clusters from vcn, at lcn (-1: sparse).
struct QvRun {
  int64_t vcn = 0;
  uint64_t count = 0;
  int64_t lcn = -1;
};

// Decodes a run list starting at first_vcn: false when it is malformed (runs off its bytes, a length
// of 0, a negative or overflowing LCN or VCN).
bool QvDecodeRunList(const uint8_t* p, size_t n, int64_t first_vcn, std::vector<QvRun>& runs);

struct QvAttr {
  uint32_t type = 0;
  std::u16string name;
  uint16_t flags = 0;  // 0x0001 compressed, 0x4000 encrypted, 0x8000 sparse
  bool resident = true;
  std::vector<uint8_t> value;  // resident
  int64_t start_vcn = 0, last_vcn = -1;
  uint16_t compression_unit = 0;
  uint64_t allocated = 0, data_size = 0, initialized = 0;
  std::vector<QvRun> runs;
  bool runs_ok = true;
};

struct QvRecord {
  uint64_t number = UINT64_MAX;
  uint16_t flags = 0;  // 0x1 in use, 0x2 directory
  std::vector<QvAttr> attrs;
  const QvAttr* Find(uint32_t type, const std::u16string* name = nullptr) const;
};

// A stream ready for reading: resident bytes, or the joined runs of its extents.
struct QvStream {
  bool resident = true;
  std::vector<uint8_t> value;
  std::vector<QvRun> runs;
  uint64_t data_size = 0, initialized = 0, allocated = 0;
  uint16_t flags = 0;
  uint16_t compression_unit = 0;
  bool usable = false;
};

// The update-sequence fix-up of a record or index block of size bytes in sectors of sector bytes.
bool QvFixUpBlock(uint8_t* block, size_t size, uint32_t sector);
// Parses one record's bytes (fixed up here) into its attributes of the given types (all when empty);
// false when it is not a FILE record or fails its fix-up.
bool QvParseRecordBuffer(std::vector<uint8_t>& bytes, uint32_t sector, QvRecord& out, const std::vector<uint32_t>& types);

class QvNtfsVolume {
 public:
  // Reads and checks the boot sector and $Volume, and loads $MFT's stream: errors 3, 4, 6.
  explicit QvNtfsVolume(VDiskLib::QvPartition& partition);

  uint32_t SectorSize() const { return sector_; }
  uint32_t ClusterSize() const { return cluster_; }
  uint32_t RecordSize() const { return record_; }
  uint32_t IndexBlockSize() const { return index_block_; }
  uint16_t Version() const { return version_; }

  // Parses record n with the attributes of the given types (all when types is empty): false when it
  // cannot be read, is not a FILE record or fails its fix-up.
  bool ParseRecord(uint64_t n, QvRecord& out, const std::vector<uint32_t>& types = {});
  // The stream of one attribute type and name of a base record, extents from extension records
  // included; not usable when there is none or its extents do not join.
  QvStream LoadStream(const QvRecord& base, uint32_t type, const std::u16string& name);
  // Reads n bytes at offset of a stream: false unless all n were read (past the data size fails;
  // past the initialized size reads zeros). With room above n, out holds room bytes, and the bytes
  // after the first n may be overwritten (whole clusters are then read in place).
  bool ReadStream(const QvStream& s, uint64_t offset, void* out, uint64_t n, uint64_t room = 0);
  // Where bytes from offset of a stream lie as they are in one image file (see
  // QvVirtualDisk::LocateSectors): how many of up to n, 0 for resident, sparse or uninitialized bytes.
  uint64_t LocateStream(const QvStream& s, uint64_t offset, uint64_t n, int& fd, uint64_t& at);
  // How many of up to n bytes from offset of a stream read as zeros without reading the volume
  // (sparse runs, bytes past the initialized size): 0 when the byte at offset is stored.
  uint64_t HoleLength(const QvStream& s, uint64_t offset, uint64_t n) const;
  // Applies the update-sequence fix-up to a record or index block of size bytes.
  bool FixUp(uint8_t* block, size_t size) const;

 private:
  bool ReadRecordBytes(uint64_t n, std::vector<uint8_t>& buf);
  bool ReadClusters(int64_t lcn, uint64_t count, uint8_t* out);

  VDiskLib::QvPartition& partition_;
  uint32_t sector_ = 512;
  uint32_t cluster_ = 0;
  uint32_t record_ = 0;
  uint32_t index_block_ = 0;
  uint64_t mft_lcn_ = 0;
  uint16_t version_ = 0;
  QvStream mft_;
  uint64_t contiguous_ = 16;
  std::vector<uint8_t> tail_;  // one cluster, for reads that start or end inside a cluster
  // One block of the records of $MFT's first run, as read (not fixed up).
  static constexpr uint64_t kRecordBlock = 65536;
  std::vector<uint8_t> block_;
  uint64_t block_first_ = UINT64_MAX;
};

}  // namespace NtfsLib

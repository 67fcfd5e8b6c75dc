// VMDK images as virtual disks of 512-byte sectors.
//
// Open reads the descriptor (a text file, or embedded in a hosted sparse extent), opens every extent
// file it lists, reads their sparse headers and grain directories (a stream-optimized image whose
// directory is at the end is read through the footer copy of its header), and opens the parent the
// descriptor names beside the image, checking its CID. Reads walk the extents piece by piece: stored
// grains and flat extents give their bytes, zeroed grains zeros, unallocated grains the parent's bytes
// at the same position or zeros. Failures throw the layer's codes; any failure in Open closes all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QvArcLib/VDisk/QvExtentTable.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "QvArcLib/VDisk/QvVdChain.h"
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvLib/QvFileIO.h"

namespace VDiskLib {

class QvVmdkFile : public QvVirtualDisk {
 public:
  explicit QvVmdkFile(std::string path) : path_(std::move(path)) {}
  ~QvVmdkFile() override;
  void Open() override;
  bool Close() override;
  // Throws 14 for a bad request instead of answering -1.
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override;
  // Sectors of a flat extent, or of one stored uncompressed grain.
  uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) override;
  uint32_t SectorSize() const override { return 512; }

  uint64_t TotalSize() const { return total_; }
  const QvDescriptorFile& Descriptor() const { return descriptor_; }
  const QvExtentTable& Extents() const { return extents_; }
  void SetChain(const QvVdChain& chain) { below_ = chain; }

 private:
  void OpenImage();
  void OpenParent();
  // Bytes read from the current position (cut at the total size).
  uint64_t InternalReadBuffer(uint8_t* out, uint64_t n);

  std::string path_;
  QvLib::QvFileIO file_;
  QvDescriptorFile descriptor_;
  QvExtentTable extents_;
  std::unique_ptr<QvVmdkFile> parent_;
  uint64_t total_ = 0;
  uint64_t position_ = 0;
  QvVdChain below_;
  QvVdChain chain_;
};

}  // namespace VDiskLib

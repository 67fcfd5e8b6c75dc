// The four layers of a disk image and the entry record that passes between them.
//
// A virtual disk gives numbered 512-byte sectors of a whole image (VHD, VMDK); a partition gives the
// sectors and clusters of one partition of it (MBR); a file system gives folders and file readers over
// a partition or over a plain folder; folders hand out entries and file readers bytes. Sector and
// cluster ranges are inclusive and 64-bit; reads answer the whole units read (fewer at the end of the
// image) or -1, and callers treat any count other than the one asked for as a failure. Objects returned
// by factories and by the file-system getters belong to the caller. One stack is used by one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "QvLib/FidString.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvTimeStamp.h"

namespace QvLib {
class QvFileIO;
}

namespace VDiskLib {

// The answer of QvVFileIO::SendTo for bytes that are not in an image file as they are.
constexpr int64_t kVdNotInPlace = -2;

class QvVirtualDisk {
 public:
  virtual ~QvVirtualDisk() = default;
  // Opens the image files; throws the layer's code on failure.
  virtual void Open() = 0;
  virtual bool Close() = 0;
  // Sectors first..last into buffer (size bytes): the sectors read, or -1.
  virtual int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) = 0;
  virtual uint32_t SectorSize() const = 0;
  // Where sectors from first lie as they are in one image file: that file's descriptor and the byte
  // offset of sector first, and how many of up to count sectors follow it there. 0 when sector first
  // is not stored as it reads (unallocated, zeroed, compressed, in a parent, past the end).
  virtual uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
    (void)first, (void)count, (void)fd, (void)offset;
    return 0;
  }
};

class QvPartition {
 public:
  virtual ~QvPartition() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // Clusters (of ClusterSize bytes) relative to the partition: the clusters read, or -1.
  virtual int64_t ReadClusters(int64_t first, int64_t last, void* buffer, uint64_t size) = 0;
  // Sectors relative to the partition start: the sectors read, or -1.
  virtual int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) = 0;
  // The disk's LocateSectors for sectors relative to the partition, never past its end.
  virtual uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) {
    (void)first, (void)count, (void)fd, (void)offset;
    return 0;
  }
  virtual int TypeOfPartition() const = 0;
  virtual bool IsActive() const = 0;
  virtual uint32_t SectorSize() const = 0;
  // The sector count of the current partition.
  virtual uint64_t SectorCount() const = 0;
  virtual void ResetToBeginning() = 0;
  virtual bool NextPartition() = 0;
  // Set by the file system once it knows its geometry; 0 until then.
  void SetClusterSize(int32_t bytes) { cluster_size_ = bytes; }
  int32_t ClusterSize() const { return cluster_size_; }

 private:
  int32_t cluster_size_ = 0;
};

// One entry of a folder. For NTFS the path runs from the volume root; for a plain folder it is the
// host path, and relative holds the path below the folder that was opened.
struct QvVFileInfo {
  QvLib::FidString name{L""};
  QvLib::FidString path{L""};
  QvLib::FidString relative{L""};
  QvLib::QvTimeStamp modified;
  QvLib::QvTimeStamp created;
  QvLib::QvTimeStamp accessed;
  QvLib::QvFileAttributes attributes;
  int64_t size = -1;
  int64_t packed_size = -1;
  bool compressed = false;
  bool encrypted = false;
  bool link = false;
  uint64_t record = UINT64_MAX;  // NTFS: the file record the listing found (none: looked up by path)
  // NTFS: the stored UTC FILETIMEs of modified and accessed (0: none), so a target's times are set
  // without a round trip through local time.
  uint64_t modified_utc = 0;
  uint64_t accessed_utc = 0;
};

class QvVFileFolder {
 public:
  virtual ~QvVFileFolder() = default;
  // The next entry; false after the last (entry untouched).
  virtual bool GetNext(QvVFileInfo& entry) = 0;
  virtual void ResetToBeginning() = 0;
};

class QvVFileIO {
 public:
  virtual ~QvVFileIO() = default;
  virtual QvLib::FidString QueryFilename() const = 0;
  virtual bool Open() = 0;
  virtual bool Close() = 0;
  // Bytes read: 0 at the end of the data, -1 on failure.
  virtual int64_t Read(void* buffer, uint32_t length) = 0;
  // Copies up to length of the next bytes straight from the image file to the descriptor out, when
  // they lie there as they are: the bytes copied, 0 at the end of the data, -1 on failure, or
  // kVdNotInPlace when the next bytes must go through Read.
  virtual int64_t SendTo(int out, uint32_t length) {
    (void)out, (void)length;
    return kVdNotInPlace;
  }
  // Passes over up to length of the next bytes when they are known to be zeros without reading
  // anything (a hole of the file, such as a sparse run): the bytes passed over, 0 when the next byte
  // is stored (or at the end of the data).
  virtual uint64_t SkipHole(uint64_t length) {
    (void)length;
    return 0;
  }
};

class QvFileSystem {
 public:
  virtual ~QvFileSystem() = default;
  // The root folder. A layer that cannot read a folder's listing (an NTFS index) throws its code
  // rather than answer an empty folder.
  virtual std::unique_ptr<QvVFileFolder> GetRootFolder() = 0;
  // A folder by its path relative to the root; null when there is none (an unreadable listing throws,
  // as for the root).
  virtual std::unique_ptr<QvVFileFolder> GetFileFolder(const QvLib::FidString& relative) = 0;
  virtual std::unique_ptr<QvVFileIO> GetFileIO(const QvVFileInfo& entry) = 0;
};

// Reads up to length bytes at offset of the open file (a positioned read: the stream does not move):
// the bytes read, fewer at the end of the file, or -1 when nothing could be read.
int64_t ReadFromFileOffset(QvLib::QvFileIO& file, int64_t offset, void* buffer, uint32_t length);

}  // namespace VDiskLib

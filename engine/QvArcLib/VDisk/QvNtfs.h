// An NTFS volume of a disk image as a file system: folders listed from their $I30 index in index order,
// and readers of a file's unnamed $DATA (plain, or compressed in units of 16 clusters).
//
// Folders are reached from the root record by looking each component up in the index (the names
// compared without letter case, a name written exactly as asked preferred: POSIX names may differ in
// case only); a large folder's $INDEX_ROOT may lie in an extension record. A listing is the in-order
// walk of the index B-tree. A folder whose index cannot be read whole (no $INDEX_ROOT of file names,
// a block that cannot be read or fails its checks, entries that run off their node, a sub-node that
// leads to a block already visited or deeper than any sound tree) is corrupt: it is not listed at
// all but fails with error 8, so a damaged index neither loops nor lists a folder short. Listed are
// names of records 16 and up, once per long name (DOS aliases left out), with the times, attributes
// and sizes of the directory's copy of $FILE_NAME; a NUL in a name reads as "_". A folder record is
// entered under one path only (the first one asked for), so entries that lead back to an ancestor or
// to a folder listed elsewhere cannot make a walk repeat itself. Encrypted files get no reader.
#pragma once

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/VDisk/QvLocalTimes.h"
#include "QvArcLib/VDisk/QvNtfsVolume.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace VDiskLib {

// One named index entry.
struct QvNtfsEntry {
  uint64_t record = 0;
  std::u16string name;
  uint8_t name_space = 0;
  std::vector<uint8_t> key;  // the $FILE_NAME value
};

// Walks one node of an index (the entries from p to end) in order, each entry's sub-node before it;
// block reads the INDX block of a VCN. False when the index is corrupt (the walk stops there): a
// block that cannot be read (false from block, no "INDX", a failed fix-up, a first entry outside it),
// an entry length below an entry's header or past the node, a node whose entries end before the one
// flagged as its last, a sub-node that leads to a block already visited, a tree deeper than 64
// levels. A node without any entry is empty, not corrupt.
bool QvWalkIndexNode(const uint8_t* p, const uint8_t* end,
                     const std::function<bool(uint64_t vcn, std::vector<uint8_t>& block)>& block,
                     std::vector<uint64_t>& visited, int depth, std::vector<QvNtfsEntry>& out);

class QvNtfs : public QvFileSystem {
 public:
  // Opens partition and volume (their codes) and the root record (error 3 when it does not parse).
  explicit QvNtfs(const std::string& image);
  // Over a partition that is already open (tests, fuzzing).
  explicit QvNtfs(std::unique_ptr<QvPartition> partition);
  ~QvNtfs() override;
  // Error 8 when the folder's index (or its record) cannot be read.
  std::unique_ptr<QvVFileFolder> GetRootFolder() override;
  // Null when the path names no folder, or a folder already listed under another path; error 8
  // when a folder on the way or the folder's own index cannot be read.
  std::unique_ptr<QvVFileFolder> GetFileFolder(const QvLib::FidString& relative) override;
  std::unique_ptr<QvVFileIO> GetFileIO(const QvVFileInfo& entry) override;

  NtfsLib::QvNtfsVolume& Volume() { return *volume_; }
  // Every named entry of a folder record's index, in index order; false when the index is corrupt.
  bool IndexEntries(const NtfsLib::QvRecord& folder, std::vector<QvNtfsEntry>& out);
  // The entry of a name (the exact name, else one in any letter case), false when there is none.
  bool FindEntry(const NtfsLib::QvRecord& folder, const std::u16string& name, QvNtfsEntry& out);

 private:
  void Init();
  bool ParseFolder(uint64_t record, NtfsLib::QvRecord& out);
  // The entry of a name among a folder's entries (moved out), as FindEntry chooses it.
  static bool PickEntry(std::vector<QvNtfsEntry>& entries, const std::u16string& name, QvNtfsEntry& out);
  // The folder record of a relative path ("" the root): false when a component names no folder,
  // error 8 when a folder on the way cannot be read.
  bool Resolve(const std::string& relative, NtfsLib::QvRecord& out);
  std::unique_ptr<QvVFileFolder> MakeFolder(const NtfsLib::QvRecord& record, const std::string& path);
  // The reader of a file record (null when it does not parse or is marked encrypted).
  std::unique_ptr<QvVFileIO> OpenRecord(uint64_t record, const QvVFileInfo& entry);
  // True when the folder record may be listed under this path: the first path it is asked for
  // (upper-cased, one leading separator dropped) is the only one.
  bool FirstPathOf(uint64_t record, const std::string& path);

  std::unique_ptr<QvPartition> partition_;
  std::unique_ptr<NtfsLib::QvNtfsVolume> volume_;
  NtfsLib::QvRecord root_;
  // The folder files were last opened from, with its entries by upper-cased name: an extraction
  // opens the files of one folder after another.
  bool cached_ = false;
  std::string cached_folder_;
  std::vector<std::pair<std::u16string, QvNtfsEntry>> cached_entries_;
  // The path each folder record was first listed under.
  std::map<uint64_t, std::u16string> folder_paths_;
  // The record of each folder path listed or resolved so far ('/'-joined components): a walk resolves
  // a folder without looking its name up in every index above it.
  std::unordered_map<std::string, uint64_t> folder_records_;
  QvLocalTimes times_;
};

class QvNtfsFolder : public QvVFileFolder {
 public:
  explicit QvNtfsFolder(std::vector<QvVFileInfo> entries) : entries_(std::move(entries)) {}
  bool GetNext(QvVFileInfo& entry) override;
  void ResetToBeginning() override { next_ = 0; }

 private:
  std::vector<QvVFileInfo> entries_;
  size_t next_ = 0;
};

class QvNtfsFileIO : public QvVFileIO {
 public:
  QvNtfsFileIO(NtfsLib::QvNtfsVolume& volume, QvVFileInfo info, NtfsLib::QvRecord record);
  QvLib::FidString QueryFilename() const override { return info_.path; }
  // Finds the unnamed $DATA and joins its extents: false when there is none or it cannot be read.
  bool Open() override;
  bool Close() override;
  int64_t Read(void* buffer, uint32_t length) override;
  // Plain streams only (not compressed, not resident).
  int64_t SendTo(int out, uint32_t length) override;
  // Sparse runs and bytes past the initialized size; in a compressed stream, whole units without a
  // cluster (once the unit before is read out).
  uint64_t SkipHole(uint64_t length) override;

 private:
  bool NextUnit();
  // The clusters of a compression unit that lie on the volume.
  uint64_t RealClusters(uint64_t unit) const;

  NtfsLib::QvNtfsVolume& volume_;
  QvVFileInfo info_;
  NtfsLib::QvRecord record_;
  NtfsLib::QvStream stream_;
  bool open_ = false;
  bool compressed_ = false;
  uint64_t position_ = 0;
  // Compressed reading: the current unit's bytes and how far they are handed out.
  std::vector<uint8_t> unit_, input_;
  uint64_t unit_index_ = 0;
  size_t unit_at_ = 0, unit_len_ = 0;
};

// The entry record of one index entry (false when it is filtered out: no name, a system record, a DOS
// alias).
bool QvNtfsEntryToFileInfo(const QvNtfsEntry& e, QvVFileInfo& info, QvLocalTimes& times);

}  // namespace VDiskLib

// QvVDiskFile: the read-only archive class of disk images (VHD and VMDK holding an MBR-partitioned NTFS
// volume) and of plain folders. The members are the file system's entries, depth first with each folder
// before its contents, named by their path relative to the root; nothing is ever written to the image.
//
// The load keeps each listed entry beside its member record, and extraction goes through those in order
// instead of walking the file system again (a file opens by the record its listing found). Every
// member, folders included, goes through the shared
// parent-reference check and folder creation before anything is made, so no name (an NTFS ".." among
// them) writes outside the target. Encrypted NTFS files and links in a plain folder are skipped with a
// line and a final warning; any failed read of a member deletes its target and fails with 2203. A
// folder whose listing cannot be read fails the load with a message naming it (code 25), so no
// listing or extraction passes with that folder's members missing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/ReadOnly/QvReadOnlyArchive.h"
#include "QvArcLib/ReadOnly/QvReadOnlySupportInfo.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace QvArcLib {

class ShrFileOSI;

class QvVDiskFileSupportInfo : public QvReadOnlySupportInfo {};

class QvVDiskFile : public QvReadOnlyArchive {
 public:
  explicit QvVDiskFile(const QvLib::FidString& archiveName);
  ~QvVDiskFile() override;
  QvArcType GetArchiveType() const override { return kQvArcTypeVDisk; }
  bool Load(long long first, long long last, const QvLib::QvString* password, QvLib::QvErrorInfo& err) override;
  void Unload() override;
  bool ExtractFiles(const QvArcExtractOptions& options, QvLib::QvErrorInfo& err) override;
  // A member record from an entry.
  static void PopulateDetails(const QvLib::FidString& path, const VDiskLib::QvVFileInfo& entry, QvFileDetails& d);

 protected:
  int BandCode(int) const override { return 0; }
  int OwnMessageId(int code) const override;

 private:
  // What extraction needs of a listed entry, kept per member: a file opens by its record (NTFS) or by
  // its path (plain folders, the only ones that keep one).
  struct Found {
    uint64_t record = UINT64_MAX;
    std::unique_ptr<QvLib::FidString> path;
    QvLib::QvTimeStamp modified, created, accessed;
    uint64_t modified_utc = 0, accessed_utc = 0;
    QvLib::QvFileAttributes attributes;
    int64_t size = -1, packed_size = -1;
    bool compressed = false, encrypted = false, link = false;
    static Found Of(const VDiskLib::QvVFileInfo& entry);
    VDiskLib::QvVFileInfo Entry() const;
  };

  bool CreateFileSystem(QvLib::QvErrorInfo& err);
  long long RecursiveLoad(long long first, long long last, long long index, const std::string& parent,
                          VDiskLib::QvVFileFolder& folder, int depth);
  void ExtractFile(const QvArcExtractOptions& options, ShrFileOSI& osi, const QvFileDetails& details,
                   const Found& entry, QvLib::QvErrorInfo& err);
  void CopyTheFile(const QvLib::FidString& target, const Found& entry, int fd);
  void ProgressStep(uint64_t bytes);
  // A folder whose listing cannot be read ends the load: its message, then the damaged-archive code.
  [[noreturn]] void FolderUnreadable(const QvLib::QvMsg& message);

  std::shared_ptr<VDiskLib::QvFileSystem> fs_;
  // The entry of each loaded member, by member index (an empty one for a slot left out of the load).
  std::vector<Found> found_;
  uint64_t done_ = 0;
  uint64_t total_ = 0;
  std::vector<char> copy_buffer_;  // made once: members are copied through it one after another
  // The folder of the last target whose folders were prepared in this extraction.
  bool prepared_ = false;
  std::wstring prepared_folder_;
};

// The file system of a path: null when it cannot be examined, a plain-folder one for a folder, else the
// NTFS volume of the image (the layers' codes when it does not open).
std::unique_ptr<VDiskLib::QvFileSystem> QvCreateFileSystem(const std::string& path);

// Registers the class for archive type 11 and its message rows.
void QvRegisterVDiskFormat();

}  // namespace QvArcLib

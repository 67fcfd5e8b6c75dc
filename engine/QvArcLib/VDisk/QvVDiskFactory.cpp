// Disk and partition factories.
#include "QvArcLib/VDisk/QvVDiskFactory.h"

#include <sys/stat.h>

#include "QvArcLib/VDisk/QvMBR.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVhdFile.h"
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"

namespace VDiskLib {

// In "/a.b/disk" the last dot comes before the last slash, so it belongs to a folder and is not
// taken as the start of an extension.
std::unique_ptr<QvVirtualDisk> QvCreateVirtualDisk(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  const std::string ext =
      (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? "" : path.substr(dot + 1);
  if (QvStrParser::Compare(ext, "vhd") == 0) return CreateVhdFile(path);
  if (QvStrParser::Compare(ext, "vmdk") == 0) return std::make_unique<QvVmdkFile>(path);
  QvVDiskFail(kVdUnsupported);
}

// The stat comes first, so a missing path reports 7 before a disk is built. Ownership of the disk
// passes to the partition, and Open runs before the return: if it throws, both are released and
// the caller never holds an unopened partition.
std::unique_ptr<QvPartition> QvCreatePartition(const std::string& path) {
  struct stat st;
  QvVDiskFailIf(::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode), kVdNotAFile);
  std::shared_ptr<QvVirtualDisk> disk = QvCreateVirtualDisk(path);
  auto partition = std::make_unique<QvMBR>(std::move(disk));
  partition->Open();
  return partition;
}

}  // namespace VDiskLib

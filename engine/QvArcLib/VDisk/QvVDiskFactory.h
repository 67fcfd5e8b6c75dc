// The factories that build the bottom of a disk-image stack for an image path: the virtual disk by the
// path's extension, and the opened partition over it.
#pragma once

#include <memory>
#include <string>

#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace VDiskLib {

// A VHD or VMDK disk by the extension (any letter case), not yet opened; error 6 for any other.
std::unique_ptr<QvVirtualDisk> QvCreateVirtualDisk(const std::string& path);
// The opened partition of the image: 7 when the path is missing or a folder, else the disk's and the
// partition table's codes.
std::unique_ptr<QvPartition> QvCreatePartition(const std::string& path);

}  // namespace VDiskLib

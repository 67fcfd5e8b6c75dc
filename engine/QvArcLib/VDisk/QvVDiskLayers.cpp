// The one helper the layers share for positioned reads of an open image file.
#include "QvArcLib/VDisk/QvVDiskLayers.h"

#include "QvLib/QvFileIO.h"

namespace VDiskLib {

int64_t ReadFromFileOffset(QvLib::QvFileIO& file, int64_t offset, void* buffer, uint32_t length) {
  if (offset < 0 || file.Seek(offset, QvLib::kQvSeekBegin) < 0) return -1;
  file.ClearFlags();
  const uint32_t got = file.Read(static_cast<char*>(buffer), length);
  if (got == 0 && file.IsError()) return -1;
  return got;
}

}  // namespace VDiskLib

// The one helper the layers share for positioned reads of an open image file.
//
// Reads go to the file's descriptor with pread: the stream's position and buffer are left alone, so a
// reader that goes on from the stream's position (the grain pipe) seeks first.
#include "QvArcLib/VDisk/QvVDiskLayers.h"

#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "QvLib/QvFileIO.h"

namespace VDiskLib {

int64_t ReadFromFileOffset(QvLib::QvFileIO& file, int64_t offset, void* buffer, uint32_t length) {
  FILE* stream = file.GetStream();
  if (offset < 0 || stream == nullptr) return -1;
  const int fd = ::fileno(stream);
  if (fd < 0) return -1;
  char* out = static_cast<char*>(buffer);
  uint32_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, out + got, length - got, static_cast<off_t>(offset) + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return got == 0 ? -1 : got;
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return got;
}

}  // namespace VDiskLib

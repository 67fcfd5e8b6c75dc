// A scratch file per fuzzing process: each input is written to it so that the Zip reader reads it
// exactly as it reads an archive on disk.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline const std::string& ZipFuzzPath() {
  static const std::string path = [] {
    char t[] = "/tmp/qvzipfuzzXXXXXX";
    int fd = mkstemp(t);
    if (fd >= 0) close(fd);
    return std::string(t) + "";
  }();
  return path;
}

inline void ZipFuzzWrite(const uint8_t* data, size_t size) {
  FILE* f = fopen(ZipFuzzPath().c_str(), "wb");
  if (!f) abort();
  if (size) fwrite(data, 1, size, f);
  fclose(f);
}

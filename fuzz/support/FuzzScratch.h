// Scratch files for the fuzz targets that need a real path: one private folder per process, made once
// under the temporary directory, and each input written to a named file in it (the name's extension
// picks the format where a target probes by name).
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace qvfuzz {

inline const std::string& ScratchFolder() {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "qvfuzz-XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) __builtin_trap();
    return t;
  }();
  return dir;
}

// Writes the input to ScratchFolder()/name and answers that path.
inline std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
  const std::string path = ScratchFolder() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

}  // namespace qvfuzz

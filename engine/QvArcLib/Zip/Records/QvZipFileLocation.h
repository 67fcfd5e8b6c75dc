// QvZipFileLocation: where a Zip record lies, as a zero-based part number and an offset within that
// part (a single-file archive is part 0).
#pragma once

#include <cstdint>
#include <utility>

namespace QvArcLib {

// Which record of a member a location names.
enum QvZipLocSave : int { kZipLocCentral = 0, kZipLocLocal = 1, kZipLocDescriptor = 2, kZipLocZip64Descriptor = 3 };

struct QvZipFileLocation {
  uint32_t part = 0;
  int64_t offset = 0;

  void Reset() { part = 0, offset = 0; }
  void Swap(QvZipFileLocation& o) {
    std::swap(part, o.part);
    std::swap(offset, o.offset);
  }
};

}  // namespace QvArcLib

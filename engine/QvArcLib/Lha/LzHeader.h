// One LHA member header in memory, whatever its level on disk, and the method identifiers.
//
// Names are kept as the UTF-8 bytes the header holds, with '/' separators; file names on this system are
// byte strings, so they are compared byte for byte and never through a case-folding string class.
#pragma once

#include <cstdint>
#include <string>

namespace QvArcLib {

struct LzHeader {
  std::string name;         // member path; for a link, the link's own name
  std::string link_target;  // target of a symbolic link, empty otherwise
  uint64_t header_size = 0;
  int32_t size_field_width = 0;
  char method[5] = {0, 0, 0, 0, 0};
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  uint8_t attribute = 0;
  uint8_t level = 0;
  uint32_t crc = 0;
  bool has_crc = false;
  uint32_t header_crc = 0;
  uint8_t os_id = 0;
  uint8_t os_minor = 0;
  uint64_t creation_time = 0, last_write_time = 0, last_access_time = 0;  // Windows times, 0 when absent
  int32_t mtime = 0;                                                      // seconds since 1970, UTC
  uint16_t unix_mode = 0;
  bool has_unix_mode = false;  // the header carried a Unix mode (else unix_mode is the default)
  uint32_t code_page = 0;      // Windows code page of the names (record 0x46), 0 when absent
  bool name_decoded = false;   // name is UTF-8 already (from UTF-16 records), not stored bytes
  uint16_t uid = 0, gid = 0;
  std::string user_name, group_name;
};

// Method identifiers in index order: "-lh0-" .. "-lh7-", "-lzs-", "-lz5-", "-lz4-", "-lhd-".
inline constexpr int kLhaMethodCount = 12;
extern const char* const kLhaMethods[kLhaMethodCount];
// The index of a 5-byte identifier, or -1.
int LhaMethodToIndex(const char* method);

inline constexpr uint16_t kLhaTypeMask = 0xF000;
inline constexpr uint16_t kLhaTypeLink = 0xA000;
inline constexpr uint16_t kLhaTypeDir = 0x4000;
inline constexpr uint16_t kLhaTypeFile = 0x8000;

}  // namespace QvArcLib

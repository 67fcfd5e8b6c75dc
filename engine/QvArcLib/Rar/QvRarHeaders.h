// A reader of RAR 4 and RAR 5 block headers (no decompression): the archive's flags and, for each file
// header, the details the decompressing library does not expose (packed size, CRC, method, host,
// version, encryption, split flags). Every length, offset and count goes through one bounded cursor;
// damaged headers end the walk with an error code, never a read outside the buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QvArcLib {

// Archive flags in the numbering the archive class reads.
enum : uint32_t {
  kRarArcVolume = 0x01,
  kRarArcComment = 0x02,
  kRarArcLock = 0x04,
  kRarArcSolid = 0x08,
  kRarArcNewNumbering = 0x10,
  kRarArcEncryptedHeaders = 0x80,
  kRarArcFirstVolume = 0x100,
};

// File header flags in the numbering the archive class reads.
enum : uint32_t {
  kRarFileSplitBefore = 0x01,
  kRarFileSplitAfter = 0x02,
  kRarFileEncrypted = 0x04,
  kRarFileSolid = 0x10,
  kRarFileDirectory = 0x20,
};

enum QvRarHostOs : uint32_t { kRarHostMsDos = 0, kRarHostOs2 = 1, kRarHostWin32 = 2, kRarHostUnix = 3 };

struct QvRarFileHeader {
  std::string name;  // UTF-8, with "/" between components
  uint32_t flags = 0;
  uint64_t packSize = 0;
  uint64_t unpSize = 0;
  bool unpSizeKnown = true;
  uint32_t hostOs = 0;
  uint32_t fileCrc = 0;
  bool crcPresent = false;
  uint32_t dosTime = 0;                 // RAR 4
  std::optional<int64_t> unixTime;      // RAR 5 (seconds since 1970)
  uint32_t unpVer = 0;                  // 15..29 for RAR 4, 50 for RAR 5
  uint32_t method = 0x30;               // '0' stored .. '5' best
  uint32_t dictBits = 0;                // RAR 5: the dictionary is 128 KiB << dictBits
  uint32_t fileAttr = 0;
  bool symlink = false;
  uint64_t dataOffset = 0;              // where the packed data starts in the volume
};

struct QvRarVolumeInfo {
  int format = 0;  // 4 or 5; 0 when no signature was found
  uint64_t sfxSize = 0;
  uint32_t arcFlags = 0;
  bool moreVolumes = false;  // the end-of-archive block says another volume follows
  bool endSeen = false;
  std::optional<uint32_t> volumeNumber;  // RAR 5 stores it in the main header (first volume: absent)
  std::vector<QvRarFileHeader> files;
  int error = 0;  // 0, or a library result (12 bad data, 13 bad archive, 14 unknown format, 15 open)
};

// Library result codes (those of the decompressing library's interface).
enum : int {
  kErarSuccess = 0,
  kErarEndArchive = 10,
  kErarNoMemory = 11,
  kErarBadData = 12,
  kErarBadArchive = 13,
  kErarUnknownFormat = 14,
  kErarEOpen = 15,
  kErarECreate = 16,
  kErarEClose = 17,
  kErarERead = 18,
  kErarEWrite = 19,
  kErarMissingPassword = 22,
  // Our own: the build's library cannot decrypt RAR; the archive or member is encrypted.
  kErarEncryptionUnsupported = 120,
};

// Parses the headers of one volume held in memory (the whole file, or at least its headers).
QvRarVolumeInfo QvRarParseVolume(const uint8_t* data, size_t size);
// Reads and parses a volume file; a file that cannot be read gives error 15. Packed data is skipped by
// seeking, so only headers are read.
QvRarVolumeInfo QvRarReadVolume(const std::string& path);

}  // namespace QvArcLib

// QvZip64Settings: the limits a Zip write works against. The limits are the largest values the
// classic (non-Zip64) fields may hold; a size, offset, part number or member count that reaches its
// limit needs Zip64 records. Tests shrink the limits to exercise the Zip64 paths with small files.
#pragma once

#include <cstdint>

namespace QvArcLib {

struct QvZip64Settings {
  bool forceExtendedLocalHeaders = false;  // every new member gets a data descriptor
  bool forceZip64Format = false;           // Zip64 extensions even when not needed
  int expansionThreshold = 7;              // percent by which compressed data may outgrow its input
  uint64_t maxFileSize = 0xFFFFFFFFull;
  uint64_t maxOffset = 0xFFFFFFFFull;
  uint32_t maxFiles = 0xFFFF;
  uint32_t maxParts = 0xFFFF;

  // The uncompressed size above which a member whose compressed size is not known yet is prepared
  // for Zip64: the maximum less the expansion allowance (3994319585 with the defaults).
  uint64_t ExpansionLimit() const {
    int t = expansionThreshold <= 0 ? 7 : expansionThreshold;
    return maxFileSize - maxFileSize * static_cast<uint64_t>(t) / 100;
  }
};

// The settings of section "Zip64"; the settings lookup answers its defaults on this platform.
QvZip64Settings GetZip64TestSettings();

}  // namespace QvArcLib

// The compression method, level, xz filter and encryption of one new member: the option-to-method
// tables, the rule that stores archive-type files at low Deflate levels, the best method for each file
// type keyed by extension, and the AES format choice (AE-1 or AE-2). The choice depends on the file's
// name only; its contents are not read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvArcLib/Zip/Records/QvZipMethodIds.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"

namespace QvArcLib {

class QvExtraAesCrypt;

ZipCompressionMethod ConvertToZipMethod(QvCompressionMethodOption option);
ZipEncryptionMethod ConvertToEncryptionMethod(QvEncryptionMethodOption option);

// Whether the path's extension is one of the ";"-separated list (any case), for Deflate and Deflate64
// at level 4 or less; method is then stored.
bool ZipIsSpecialSuffix(const std::string& path, const char* list, int& method, int& level);
// The table's method and parameter for the extension (no dot; empty: no extension), adjusted for the
// options' level.
void ZipDetermineBestCompressionMethod(int optionsLevel, const std::string& extension, int& method, int& level);
// True when the extension is an executable's: the x86 branch filter.
bool ZipDetermineXzFilterOption(const std::string& extension, QvPipeLib::QvXzFltOpt& filter);

struct QvZipMethodChoice {
  int method = kZipMethodDeflate;
  int level = 6;
  QvPipeLib::QvXzFltOpt xzFilter;
};

// Method, level and xz filter of one member from the options' method option and level and the file's
// path. hasData: a file with contents (folders and empty files never take the best-method table).
QvZipMethodChoice DetermineCompressionMethodToUse(QvCompressionMethodOption option, int optionsLevel,
                                                  const std::string& path, bool hasData);

inline bool ZipEncryptingFile(bool hasPassword, bool isFolder) { return hasPassword && !isFolder; }
bool ZipUseAE2(QvEncryptionMethodOption option, int64_t size, int method, bool forceAE2);
// A new AES extra field: vendor version 2 for AE-2, 1 for AE-1; the member's real method inside.
std::unique_ptr<QvExtraAesCrypt> ZipCreateStrongEncryptionExtraField(int method, uint16_t vendorVersion,
                                                                     uint16_t keyBits);

// The extension of a path's last name without its dot; empty without one.
std::string ZipExtensionOf(const std::string& path);

}  // namespace QvArcLib

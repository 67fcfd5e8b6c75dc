// The method tables and the per-member choice. The best-method table is sorted by extension in
// case-insensitive order and searched by binary search with the same comparison.
#include "QvArcLib/Zip/Write/QvZipMethodChoice.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "QvArcLib/Zip/Records/QvZipExtra.h"

namespace QvArcLib {

namespace {

// Chooses how one new member is packed: compression method, level, xz filter and AES details.
// DetermineCompressionMethodToUse drives the choice: it turns the option into a method, may switch
// archive-type files to stored, adjusts levels below 1, and only then resolves the best-for-type
// method through the table. Method and level travel as in-out references, so each step sees what
// the step before it left. The extension from ZipExtensionOf is the sole key for the table, the
// stored list and the filter list. No state is kept between calls, and the tables are constant.
struct MethodRow {
  // Without the dot. Rows must stay unique and in strcasecmp order, because FindRow's binary
  // search would silently miss a row that is out of place.
  const char* extension;
  // The raw method number, compared as it stands with the kZipMethod constants.
  uint16_t method;
  // Becomes the member's level when the row is used, whatever level the options asked for.
  uint16_t parameter;
};

// clang-format off
const MethodRow kMateMethodTable[] = {
    {"1", 98, 9},
    {"AAC", 12, 9},
    {"AC3", 98, 9},
    {"ADB", 98, 9},
    {"ADS", 98, 9},
    {"AM", 98, 9},
    {"APK", 95, 5},
    {"ARW", 14, 10},
    {"ASM", 98, 9},
    {"AVI", 93, 9},
    {"BASH", 98, 9},
    {"BAT", 98, 9},
    {"BIN", 95, 5},
    {"BMP", 98, 10},
    {"BZ", 93, 9},
    {"BZ2", 93, 9},
    {"C", 98, 9},
    {"C++", 98, 9},
    {"CAB", 93, 9},
    {"CDI", 95, 5},
    {"CFG", 98, 9},
    {"CGI", 98, 9},
    {"CHARSET", 98, 9},
    {"CHM", 93, 9},
    {"CIF", 14, 5},
    {"CMD", 98, 9},
    {"CNT", 98, 9},
    {"CPL", 95, 5},
    {"CPP", 98, 9},
    {"CR2", 14, 11},
    {"CS", 98, 9},
    {"CSS", 98, 9},
    {"CSV", 98, 9},
    {"D", 98, 9},
    {"DAT", 98, 11},
    {"DCX", 98, 10},
    {"DDMG", 14, 5},
    {"DEVHELP", 98, 9},
    {"DFM", 98, 9},
    {"DIB", 98, 10},
    {"DJVU", 0, 0},
    {"DLL", 95, 16},
    {"DMF", 98, 9},
    {"DNG", 12, 9},
    {"DOCM", 95, 6},
    {"DOCX", 95, 6},
    {"DOTM", 95, 6},
    {"DOTX", 95, 6},
    {"DRV", 95, 5},
    {"DSP", 98, 9},
    {"DSW", 98, 9},
    {"DTD", 98, 9},
    {"DVD", 95, 5},
    {"EAR", 93, 9},
    {"EFI", 95, 5},
    {"EML", 98, 9},
    {"EPUB", 95, 12},
    {"EXE", 95, 5},
    {"EXIF", 96, 9},
    {"EXR", 93, 9},
    {"FLAC", 93, 9},
    {"FLC", 98, 9},
    {"FLI", 98, 9},
    {"FLV", 93, 9},
    {"FRM", 98, 9},
    {"GADGET", 95, 6},
    {"GBR", 98, 9},
    {"GIF", 14, 5},
    {"GMO", 95, 6},
    {"GPD", 98, 9},
    {"GZ", 93, 9},
    {"H", 98, 9},
    {"HPP", 98, 9},
    {"HQX", 95, 6},
    {"HTM", 98, 9},
    {"HTML", 98, 9},
    {"IMA", 95, 5},
    {"IMG", 95, 5},
    {"IMZ", 93, 9},
    {"IN", 98, 9},
    {"INC", 98, 9},
    {"INFO", 98, 9},
    {"INI", 98, 9},
    {"IPP", 98, 9},
    {"ISO", 95, 5},
    {"J2C", 93, 9},
    {"J2K", 93, 9},
    {"JAR", 95, 13},
    {"JAVA", 98, 9},
    {"JFIF", 96, 9},
    {"JP2", 93, 9},
    {"JPC", 93, 9},
    {"JPE", 96, 9},
    {"JPEG", 96, 9},
    {"JPG", 96, 9},
    {"JS", 98, 9},
    {"JXR", 93, 9},
    {"LFM", 98, 9},
    {"LIT", 93, 9},
    {"LNG", 98, 9},
    {"LOG", 98, 9},
    {"LPI", 98, 9},
    {"LPL", 0, 0},
    {"LPR", 98, 9},
    {"LRS", 98, 9},
    {"M3U", 0, 0},
    {"M4", 98, 9},
    {"M4A", 93, 9},
    {"M4P", 93, 9},
    {"MAK", 98, 9},
    {"MAN", 98, 9},
    {"MDS", 95, 5},
    {"MKV", 93, 9},
    {"MO3", 98, 9},
    {"MOV", 93, 9},
    {"MP3", 94, 9},
    {"MP4", 93, 9},
    {"MSC", 98, 9},
    {"MSG", 98, 9},
    {"MSI", 14, 9},
    {"MTS", 14, 10},
    {"NEF", 12, 9},
    {"NRG", 95, 5},
    {"NRI", 98, 9},
    {"OCX", 95, 5},
    {"ODP", 95, 6},
    {"ODS", 95, 6},
    {"ODT", 95, 6},
    {"OGG", 0, 0},
    {"ORF", 14, 14},
    {"OTP", 95, 6},
    {"PAS", 98, 11},
    {"PCD", 98, 9},
    {"PCT", 98, 9},
    {"PCX", 98, 10},
    {"PDF", 98, 9},
    {"PDI", 95, 5},
    {"PGM", 98, 10},
    {"PGP", 93, 9},
    {"PHP", 98, 9},
    {"PL", 98, 9},
    {"PNG", 95, 13},
    {"PNM", 98, 10},
    {"PO", 98, 9},
    {"POTM", 95, 6},
    {"POTX", 95, 6},
    {"PP", 98, 9},
    {"PPM", 98, 10},
    {"PPTM", 95, 6},
    {"PPTX", 95, 6},
    {"PRE-1-2", 98, 9},
    {"PRE-2-0", 98, 9},
    {"PRL", 98, 9},
    {"PSD", 98, 1},
    {"PSPIMAGE", 98, 9},
    {"PWK", 0, 0},
    {"PY", 98, 9},
    {"RAF", 12, 9},
    {"RAS", 98, 10},
    {"RAW", 98, 10},
    {"RC", 98, 9},
    {"RDB", 98, 9},
    {"REG", 98, 5},
    {"RGB", 98, 10},
    {"RLE", 98, 10},
    {"RUN", 14, 9},
    {"RW2", 14, 10},
    {"S", 98, 9},
    {"SCM", 98, 9},
    {"SCR", 95, 5},
    {"SED", 98, 9},
    {"SET", 98, 9},
    {"SGML", 98, 9},
    {"SH", 98, 9},
    {"SHTML", 98, 9},
    {"SQL", 98, 9},
    {"SRC", 98, 9},
    {"SRW", 95, 13},
    {"STC", 95, 6},
    {"STI", 95, 6},
    {"STW", 95, 6},
    {"SWF", 0, 0},
    {"SXC", 95, 6},
    {"SXI", 95, 6},
    {"SXW", 95, 6},
    {"SYS", 95, 5},
    {"TAZ", 93, 9},
    {"TBZ", 93, 9},
    {"TBZ2", 93, 9},
    {"TEX", 98, 9},
    {"TGA", 98, 10},
    {"TGZ", 93, 9},
    {"TIF", 98, 10},
    {"TIFF", 98, 10},
    {"TXT", 98, 11},
    {"UOF", 95, 6},
    {"UOP", 95, 6},
    {"UOS", 95, 6},
    {"UOT", 95, 6},
    {"VBS", 98, 9},
    {"VCPROJ", 98, 9},
    {"WAV", 97, 9},
    {"WAVE", 97, 9},
    {"WDP", 93, 9},
    {"WPG", 93, 9},
    {"WRI", 98, 9},
    {"WV", 93, 9},
    {"X3F", 14, 15},
    {"XCD", 98, 6},
    {"XCU", 98, 6},
    {"XHP", 98, 6},
    {"XLSB", 95, 6},
    {"XLSM", 95, 6},
    {"XLSX", 95, 6},
    {"XLTM", 95, 6},
    {"XLTS", 95, 6},
    {"XML", 98, 12},
    {"XPS", 98, 9},
    {"XRNS", 95, 6},
    {"XSL", 98, 6},
    {"Y", 98, 9},
    {"ZIP", 95, 16},
    {"ZIPX", 93, 9},
};
// clang-format on

const char* const kXzFilterExtensions[] = {"CPL", "DLL", "DRV", "EFI", "EXE", "OCX", "SCR", "SYS"};

// Returns a pointer into the static table, so the caller owns nothing, or null when the extension
// has no row.
const MethodRow* FindRow(const std::string& extension) {
  // The longest extension in the table has 8 characters, so the limit of 15 turns away no row; a
  // longer row would need a higher limit.
  if (extension.empty() || extension.size() > 15) return nullptr;
  const MethodRow* begin = std::begin(kMateMethodTable);
  const MethodRow* end = std::end(kMateMethodTable);
  // The comparison must order rows exactly as the table is sorted, including the folding of case.
  const MethodRow* at = std::lower_bound(begin, end, extension, [](const MethodRow& r, const std::string& e) {
    return ::strcasecmp(r.extension, e.c_str()) < 0;
  });
  // lower_bound gives the first row not below the key, which need not match: "foo" lands on FRM,
  // and the equality test turns that into null.
  return at != end && ::strcasecmp(at->extension, extension.c_str()) == 0 ? at : nullptr;
}

}  // namespace

// Cuts at the last slash or backslash first, so a dot in a folder name is not taken for an
// extension: "dir.d/README" gives an empty string. "a.tar.gz" gives "gz". A name whose only dot
// comes first, such as ".profile", has no extension, and a name ending in a dot gives an empty
// one.
std::string ZipExtensionOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  return name.substr(dot + 1);
}

// The option's numeric value is the index, so the order of the entries must follow the option
// enum. Values 0 and 4 both give Deflate, 7 gives Lzma, and 13 or a negative value gives
// kZipMethodInvalid.
ZipCompressionMethod ConvertToZipMethod(QvCompressionMethodOption option) {
  static const ZipCompressionMethod kTable[] = {
      kZipMethodDeflate, kZipMethodBestForType, kZipMethodStored, kZipMethodBzip2, kZipMethodDeflate,
      kZipMethodDeflate64, kZipMethodJpeg, kZipMethodLzma, kZipMethodPpmd, kZipMethodWavPack,
      kZipMethodXz, kZipMethodMp3, kZipMethodZstd};
  int i = static_cast<int>(option);
  return i >= 0 && i < static_cast<int>(std::size(kTable)) ? kTable[i] : kZipMethodInvalid;
}

// Switches on the plain number; a value without a case gives kZipEncUnknown, which the caller has
// to handle.
ZipEncryptionMethod ConvertToEncryptionMethod(QvEncryptionMethodOption option) {
  switch (static_cast<int>(option)) {
    case 0:
      return kZipEncTraditional;
    case 3:
      return kZipEncAes128;
    case 5:
      return kZipEncAes256;
    default:
      return kZipEncUnknown;
  }
}

// On a match only method is changed; level is read but keeps its value. A null list counts as
// empty.
bool ZipIsSpecialSuffix(const std::string& path, const char* list, int& method, int& level) {
  if ((method != kZipMethodDeflate && method != kZipMethodDeflate64) || level > 4) return false;
  std::string ext = ZipExtensionOf(path);
  if (ext.empty()) return false;
  std::string entries = list ? list : "";
  size_t start = 0;
  // With "Z;zip" the passes start at 0 and 2, and the next start, 6, lies past the size 5 and ends
  // the loop. Empty entries between or after separators are skipped.
  while (start <= entries.size()) {
    size_t end = entries.find(';', start);
    if (end == std::string::npos) end = entries.size();
    std::string entry = entries.substr(start, end - start);
    if (!entry.empty() && ::strcasecmp(entry.c_str(), ext.c_str()) == 0) {
      method = kZipMethodStored;
      return true;
    }
    start = end + 1;
  }
  return false;
}

// A name without an extension gets Ppmd with 9, an extension without a row gets Lzma with 6.
void ZipDetermineBestCompressionMethod(int optionsLevel, const std::string& extension, int& method, int& level) {
  int m, p;
  if (extension.empty()) {
    m = kZipMethodPpmd, p = 9;
  } else if (const MethodRow* row = FindRow(extension)) {
    m = row->method, p = row->parameter;
  } else {
    m = kZipMethodLzma, p = 6;
  }
  // Low options' levels trade the table's method for another one, while the row's parameter stays
  // as it was. The three replacements are not themselves tested for, so at most one swap happens.
  // Level 0 means no swap at all.
  if (optionsLevel != 0) {
    if (m == kZipMethodZstd && optionsLevel <= 3) m = kZipMethodDeflate64;
    if (m == kZipMethodMp3 && optionsLevel <= 2) m = kZipMethodBzip2;
    if (m == kZipMethodXz && optionsLevel <= 1) m = kZipMethodLzma;
  }
  method = m;
  level = p;
}

bool ZipDetermineXzFilterOption(const std::string& extension, QvPipeLib::QvXzFltOpt& filter) {
  // Reset first, so a false return leaves a default filter and nothing from an earlier member.
  filter = QvPipeLib::QvXzFltOpt();
  for (const char* e : kXzFilterExtensions) {
    if (!extension.empty() && ::strcasecmp(e, extension.c_str()) == 0) {
      filter.id = QvPipeLib::kQvXzFltX86;
      filter.option = 0;
      return true;
    }
  }
  return false;
}

// The order of the steps matters, because each one tests the method the previous one left.
QvZipMethodChoice DetermineCompressionMethodToUse(QvCompressionMethodOption option, int optionsLevel,
                                                  const std::string& path, bool hasData) {
  QvZipMethodChoice c;
  c.method = ConvertToZipMethod(option);
  c.level = optionsLevel;
  // The result is not needed, since a match has already set c.method. With Deflate at level 3
  // "a.zip" becomes stored; at level 9 it stays Deflate.
  ZipIsSpecialSuffix(path, "Z;zip;zipx;zoo;arc;lzh;arj", c.method, c.level);
  // Level 0 means stored for the Deflate methods, while the listed others are raised to level 1.
  // Best-for-type is in neither group, so its options' level reaches the table step unchanged.
  if (c.level < 1) {
    if (c.method == kZipMethodDeflate || c.method == kZipMethodDeflate64) {
      c.method = kZipMethodStored;
    } else if (c.method == kZipMethodBzip2 || c.method == kZipMethodLzma || c.method == kZipMethodZstd ||
               c.method == kZipMethodXz || c.method == kZipMethodPpmd) {
      c.level = 1;
    }
  }
  // Comes after the level adjustment, so the row's own level is final and is not raised or
  // replaced.
  if (c.method == kZipMethodBestForType) {
    if (!hasData) {
      c.method = kZipMethodStored;
    } else {
      ZipDetermineBestCompressionMethod(optionsLevel, ZipExtensionOf(path), c.method, c.level);
    }
  }
  // Tested last because xz can come from the option or from the table; for other methods the
  // filter stays at its default.
  if (c.method == kZipMethodXz) ZipDetermineXzFilterOption(ZipExtensionOf(path), c.xzFilter);
  return c;
}

// True selects AE-2. Options other than 3, 4 and 5 return false even when forceAE2 is set. Without
// force or Bzip2, a size of 19 gives true and 20 gives false.
bool ZipUseAE2(QvEncryptionMethodOption option, int64_t size, int method, bool forceAE2) {
  int o = static_cast<int>(option);
  if (o != 3 && o != 4 && o != 5) return false;
  return forceAE2 || method == kZipMethodBzip2 || size < 20;
}

// The caller owns the new field. The method is narrowed to 16 bits, and the vendor version is
// taken as given, so it must agree with what ZipUseAE2 decided.
std::unique_ptr<QvExtraAesCrypt> ZipCreateStrongEncryptionExtraField(int method, uint16_t vendorVersion,
                                                                     uint16_t keyBits) {
  return std::make_unique<QvExtraAesCrypt>(vendorVersion, keyBits, static_cast<uint16_t>(method));
}

}  // namespace QvArcLib

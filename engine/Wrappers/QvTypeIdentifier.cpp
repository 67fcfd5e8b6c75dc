// Extension table first (the identifiers the archive factory's conformance table names), content
// examination second.
#include "Wrappers/QvTypeIdentifier.h"

#include <sys/stat.h>

#include <cctype>
#include <map>

#include "QvArcLib/Core/QvArchiveFactory.h"
#include "Wrappers/QvConversion.h"

namespace QvWrappers {

// Maps a path to an identifier by looking up its lower-cased extension in a fixed table and, on a
// miss, by asking the engine's factory and translating its answer through a second table. The stat
// call comes first, so a missing file gives nullopt whatever its extension. A table hit ends the
// search before the content is examined, so a text file named x.zip is still reported as a Zip
// archive.
std::optional<std::string> QvTypeIdentifierOfFile(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  static const std::map<std::string, const char*> byExtension = {
      {"lha", "public.archive.lha"},        {"lzh", "public.archive.lha"},
      {"dmg", "com.apple.disk-image"},      {"7z", "org.7-zip.7-zip-archive"},
      {"rar", "com.rarlab.rar-archive"},    {"zip", "com.pkware.zip-archive"},
      {"zipx", "com.quova.zipx-archive"},   {"gz", "org.gnu.gnu-zip-archive"},
      {"tgz", "org.gnu.gnu-zip-archive"},   {"tar", "public.tar-archive"},
      {"z", "public.z-archive"},            {"taz", "public.z-archive"},
      {"bz2", "public.bzip2-archive"},      {"bz", "public.bzip2-archive"},
      {"tbz", "public.bzip2-archive"},      {"tbz2", "public.bzip2-archive"},
      {"xz", "org.tukaani.xz-archive"},     {"txz", "org.tukaani.tar-xz-archive"},
      {"vhd", "dyn.ah62d4rv4ge81q4de"},     {"vmdk", "dyn.ah62d4rv4ge81q5perq"},
  };
  std::string ext = PathExtension(path);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  // "LZH" becomes "lzh" and so finds "public.archive.lha".
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (auto it = byExtension.find(ext); it != byExtension.end()) return std::string(it->second);
  // Directories and devices are not handed to the classifier. The check follows the table, so a
  // known extension has been answered by now even for them.
  if (!S_ISREG(st.st_mode)) return std::nullopt;

  static const std::map<QvArcLib::QvArcType, const char*> byContent = {
      {QvArcLib::kQvArcTypeLha, "public.archive.lha"},   {QvArcLib::kQvArcType7z, "org.7-zip.7-zip-archive"},
      {QvArcLib::kQvArcTypeRar, "com.rarlab.rar-archive"}, {QvArcLib::kQvArcTypeZip, "com.pkware.zip-archive"},
      {QvArcLib::kQvArcTypeGzip, "org.gnu.gnu-zip-archive"}, {QvArcLib::kQvArcTypeTar, "public.tar-archive"},
      {QvArcLib::kQvArcTypeZ, "public.z-archive"},         {QvArcLib::kQvArcTypeBzip2, "public.bzip2-archive"},
      {QvArcLib::kQvArcTypeXz, "org.tukaani.xz-archive"},
  };
  // An exception from the classifier is treated as an unknown type, as is a type that has no row
  // in byContent.
  try {
    QvArcLib::QvArchiveFactory factory;
    QvArcLib::QvArcType type = factory.DetermineArchiveType(FidStringOf(path), true);
    if (auto it = byContent.find(type); it != byContent.end()) return std::string(it->second);
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace QvWrappers

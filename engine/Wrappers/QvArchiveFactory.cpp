// The archive factory of the object interface: type detection through the type identifier and its
// conformance table, and creation of the archive object through the engine's factory. Nothing here
// throws: every failure gives null.
#include "qvengine/QvArchiveFactory.h"

#include <mutex>
#include <vector>

#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArchiveFactory.h"
#include "QvArcLib/7z/Qv7zModule.h"
#include "Wrappers/QvConversion.h"
#include "Wrappers/QvEngineArchive.h"
#include "Wrappers/QvEngineFormats.h"
#include "Wrappers/QvTypeIdentifier.h"

namespace {

// Points QV_ENGINE_BIN_PATH at the engine's own folder (where the build places the 7z module under
// "Versions/Current/"), unless the environment already names one.
void InitializeOnce() {
  // Runs on every call, outside the once flag, so the registration has to tolerate being repeated.
  QvWrappers::QvRegisterEngineFormats();
  static std::once_flag once;
  // Concurrent first callers wait here until the path is set. If the call throws, the flag stays
  // unset and the next caller tries again.
  std::call_once(once, [] { QvArcLib::QvSetEngineBinPathToEngineFolder(); });
}

// Several identifiers may stand for one type name. The strings are literals, so the raw pointers
// stay valid.
struct Conformance {
  std::vector<const char*> identifiers;
  const char* type;
};

const std::vector<Conformance>& ConformanceTable() {
  static const std::vector<Conformance> table = {
      {{"public.archive.lha"}, "lha"},
      {{"com.apple.disk-image"}, "dmg"},
      {{"org.7-zip.7-zip-archive"}, "7z"},
      {{"com.rarlab.rar-archive"}, "rar"},
      {{"com.pkware.zip-archive"}, "zip"},
      {{"com.quova.zipx-archive"}, "zipx"},
      {{"org.gnu.gnu-zip-archive"}, "gzip"},
      {{"public.tar-archive"}, "tar"},
      {{"public.z-archive", "dyn.ah62d4rv4ge81k8u", "dyn.ah62d4rv4ge81k2p4"}, "z"},
      {{"public.bzip2-archive"}, "bzip2"},
      {{"dyn.ah62d4rv4ge81u8u", "dyn.ah62d4rv4ge81k8d4", "org.tukaani.xz-archive", "org.tukaani.tar-xz-archive"}, "xz"},
      {{"dyn.ah62d4rv4ge81q4de", "dyn.ah62d4rv4ge81q5perq"}, "vdisk"},
  };
  return table;
}

// The match is exact and case-sensitive. "zip" and "zipx" share one engine type, while "dmg" has
// none: detection can report it, but archiveWithName then returns null.
QvArcLib::QvArcType TypeOfString(const std::string& s) {
  if (s == "lha") return QvArcLib::kQvArcTypeLha;
  if (s == "7z") return QvArcLib::kQvArcType7z;
  if (s == "rar") return QvArcLib::kQvArcTypeRar;
  if (s == "zip" || s == "zipx") return QvArcLib::kQvArcTypeZip;
  if (s == "gzip") return QvArcLib::kQvArcTypeGzip;
  if (s == "tar") return QvArcLib::kQvArcTypeTar;
  if (s == "z") return QvArcLib::kQvArcTypeZ;
  if (s == "bzip2") return QvArcLib::kQvArcTypeBzip2;
  if (s == "xz") return QvArcLib::kQvArcTypeXz;
  if (s == "vdisk") return QvArcLib::kQvArcTypeVDisk;
  return QvArcLib::kQvArcTypeNone;
}

}  // namespace

std::optional<std::string> QvArchiveFactory::detectArchiveTypeAtPath(const std::string& path) {
  InitializeOnce();
  try {
    std::optional<std::string> identifier = QvWrappers::QvTypeIdentifierOfFile(path);
    if (!identifier) return std::nullopt;
    // Identifiers are compared as whole strings and the first matching row wins, so
    // "org.tukaani.tar-xz-archive" gives "xz".
    for (const Conformance& row : ConformanceTable())
      for (const char* id : row.identifiers)
        if (*identifier == id) return std::string(row.type);
  } catch (...) {
  }
  // An identifier missing from the table and a caught exception both end here, so callers cannot
  // tell them apart.
  return std::nullopt;
}

std::unique_ptr<QvArchive> QvArchiveFactory::archiveWithName(const std::optional<std::string>& name,
                                                             const std::optional<std::string>& type) {
  InitializeOnce();
  try {
    std::optional<std::string> typeString = type;
    // A type given by the caller wins and the file is not examined. An unknown type is not
    // replaced by detection; it fails at the kQvArcTypeNone check below.
    if (!typeString && name) typeString = detectArchiveTypeAtPath(*name);
    if (!typeString) return nullptr;
    QvArcLib::QvArcType arcType = TypeOfString(*typeString);
    if (arcType == QvArcLib::kQvArcTypeNone) return nullptr;
    QvArcLib::QvArchiveFactory factory;
    // The name may be absent when a type was given; FidStringOf then passes a null FidString to
    // the engine.
    std::unique_ptr<QvArcLib::QvArchive> core(factory.CreateInstance(arcType, QvWrappers::FidStringOf(name)));
    if (!core) return nullptr;
    // Ownership of the engine archive moves into the wrapper, which the caller then owns.
    return std::make_unique<QvEngineArchive>(std::move(core));
  } catch (...) {
    return nullptr;
  }
}

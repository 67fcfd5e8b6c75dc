// QvArchiveFactory: finds the archive type of a file and makes the archive object for it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "qvengine/QvArchive.h"
#include "qvengine/QvExport.h"

class QV_EXPORT QvArchiveFactory {
 public:
  QvArchiveFactory() = delete;

  // The type string of an existing file ("zip", "zipx", "7z", "rar", "lha", "dmg", "gzip", "tar", "z",
  // "bzip2", "xz", "vdisk"), from its name's extension or, failing that, its content; nullopt when the
  // file does not exist or is of no known type.
  static std::optional<std::string> detectArchiveTypeAtPath(const std::string& path);

  // A new archive object for the file name (it need not exist yet) of the given type string, compared
  // exactly (nullopt: detected from the file). Null for "dmg", any other string, or a type the engine
  // has no class for.
  static std::unique_ptr<QvArchive> archiveWithName(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& type);
};

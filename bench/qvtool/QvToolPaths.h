// How qvtool add hands a path named on its command line to the engine. A folder is given as its path
// followed by "/*" with recursion, a file as its path alone, so the engine's walk never goes looking
// for the same name in other folders; a wildcard reaches the engine only when the user wrote one.
// Stored names start with the path as the user spelled it, relative to the working folder.
#pragma once

#include <string>

struct QvToolInclude {
  std::string path;    // absolute path or pattern for the engine
  std::string folder;  // the archive folder the stored names start with ("" for none)
  bool recurse = false;
};

// The include for one named path. Leading "/" and "../" steps of the given path are left out of the
// stored names, so no member name climbs out of the folder it is extracted to.
QvToolInclude QvIncludeOfNamedPath(const std::string& given);

// The stored-name prefix is built from the given path's own components after lexical normalisation
// ("./docs/" and "docs" are one name); whether it is a folder is asked of the path itself, not of a
// link's target, so a link is stored as a link.
#include "QvToolPaths.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// "docs/p.txt" -> "docs"; "p.txt" -> "".
std::string FolderPart(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace

QvToolInclude QvIncludeOfNamedPath(const std::string& given) {
  fs::path rel = fs::path(given).lexically_normal();
  std::string name;
  bool leading = true;
  for (const fs::path& part : rel.relative_path()) {
    const std::string p = part.string();
    if (p.empty() || p == ".") continue;
    if (p == ".." && leading) continue;
    leading = false;
    if (!name.empty()) name += '/';
    name += p;
  }

  std::error_code ec;
  std::string full = fs::absolute(given, ec).lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();

  QvToolInclude inc;
  if (given.find_first_of("*?") != std::string::npos) {
    inc.path = full;
    inc.folder = FolderPart(name);
    inc.recurse = true;
  } else if (fs::symlink_status(full, ec).type() == fs::file_type::directory) {
    inc.path = full + (full.back() == '/' ? "*" : "/*");
    inc.folder = name;
    inc.recurse = true;
  } else {
    inc.path = full;
    inc.folder = FolderPart(name);
  }
  return inc;
}

// A fresh temporary folder per test, removed with everything in it afterwards, with small helpers to
// make files and to answer the output of a python3 one-liner as an oracle (reading files back and
// running commands come from the shared test files).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/QvTestFiles.h"

namespace qvtest {

class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qvfs-XXXXXX";
    if (char* made = mkdtemp(templ.data())) root_ = made;
  }
  ~TempTree() {
    std::error_code ec;
    // Give back write permission that a test took away, so that removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_symlink(ec)) chmod(it->path().c_str(), it->is_directory(ec) ? 0700 : 0600);
    }
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }

  std::string Write(const std::string& rel, const std::string& content) const {
    std::string p = Path(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string Mkdir(const std::string& rel) const {
    std::string p = Path(rel);
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::string root_;
};

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A shell command's standard output, trailing newlines dropped.
inline std::string Output(const std::string& cmd) {
  std::string out = Capture(cmd);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Quotes a text for the shell.
inline std::string Sh(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace qvtest

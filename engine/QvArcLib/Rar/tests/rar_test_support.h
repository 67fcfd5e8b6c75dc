// Helpers of the RAR tests: the shared sample archives (read in place), temporary folders and running
// the peer tool.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvrartest {

namespace fs = std::filesystem;

inline fs::path Samples() {
  const char* shared = std::getenv("QV_SHARED_DIR");
  return fs::path(shared != nullptr ? shared : QV_SHARED_DIR) / "fixtures" / "libarchive" / "rar";
}

inline fs::path Sample(const std::string& name) { return Samples() / name; }

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "qvrarXXXXXX").string();
    path = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Capture(const std::string& cmd) {
  std::string out;
  FILE* f = ::popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  ::pclose(f);
  return out;
}

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace qvrartest

#define QV_REQUIRE_SAMPLES()                                                               \
  do {                                                                                     \
    if (!std::filesystem::is_directory(qvrartest::Samples()))                              \
      GTEST_SKIP() << "RAR samples not found in " << qvrartest::Samples();                 \
  } while (0)

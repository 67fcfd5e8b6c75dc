// File helpers of the tests: a fresh temporary folder that is removed with everything in it (even
// folders a test made read-only), peer tools run through the shell (output dropped or captured), and
// whole files read and written as strings or byte vectors.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

namespace qvtest {

// The shared fixtures beside the checkout (QV_SHARED_DIR/fixtures/SUB). A clone made elsewhere has
// none; the tests that read them skip through QV_SKIP_WITHOUT_FIXTURES.
inline std::string SharedFixtures(const std::string& sub) {
  const char* shared = std::getenv("QV_SHARED_DIR");
#ifdef QV_SHARED_DIR
  if (shared == nullptr) shared = QV_SHARED_DIR;
#endif
  return std::string(shared != nullptr ? shared : "") + "/fixtures/" + sub;
}

#define QV_SKIP_WITHOUT_FIXTURES(dir)          \
  if (!std::filesystem::is_directory(dir))     \
  GTEST_SKIP() << "no shared fixtures at " << (dir)

class TempDir {
 public:
  explicit TempDir(const char* prefix = "qvtest-") {
    std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    path_ = mkdtemp(t.data()) ? t : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
      std::filesystem::remove_all(path_, ec);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The same, its path held as a std::filesystem::path (tests that build paths with its operator/).
struct TempPath {
  explicit TempPath(const char* prefix = "qvtest-") : made(prefix), path(made.path()) {}
  TempDir made;
  std::filesystem::path path;
};

// Whether a program is on PATH.
inline bool Have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }
// Runs a shell command line with its output dropped; the exit status of its last command.
inline int Run(const std::string& cmd) { return std::system(("{ " + cmd + " ; } >/dev/null 2>&1").c_str()); }

// Runs a shell command line; its standard output (and its exit status in *status).
inline std::string Capture(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const int rc = pclose(f);
  if (status != nullptr) *status = rc;
  return out;
}

// The whole file as a std::string or a vector of bytes; empty when it cannot be read.
template <class Buf = std::string>
Buf ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return Buf(s.begin(), s.end());
}
// Writes the bytes, making the parent folders first.
inline void WriteAll(const std::string& path, std::string_view data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}
inline void WriteAll(const std::string& path, std::span<const uint8_t> data) {
  WriteAll(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace qvtest

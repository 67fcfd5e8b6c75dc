// Helpers of the RAR tests: the shared sample archives (read in place), and over the shared file
// helpers a temporary folder as a filesystem path, whole files and the peer tool's output.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/QvTestFiles.h"

namespace qvrartest {

namespace fs = std::filesystem;

inline fs::path Samples() {
  const char* shared = std::getenv("QV_SHARED_DIR");
  return fs::path(shared != nullptr ? shared : QV_SHARED_DIR) / "fixtures" / "libarchive" / "rar";
}

inline fs::path Sample(const std::string& name) { return Samples() / name; }

struct TempDir : qvtest::TempPath {
  TempDir() : TempPath("qvrar-") {}
};

inline std::string Slurp(const fs::path& p) { return qvtest::ReadAll(p.string()); }
inline std::string Capture(const std::string& cmd) { return qvtest::Capture(cmd); }

inline std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

}  // namespace qvrartest

#define QV_REQUIRE_SAMPLES()                                                               \
  do {                                                                                     \
    if (!std::filesystem::is_directory(qvrartest::Samples()))                              \
      GTEST_SKIP() << "RAR samples not found in " << qvrartest::Samples();                 \
  } while (0)

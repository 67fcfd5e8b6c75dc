// Helpers of the 7z tests: a fresh temporary folder as a filesystem path (removed with its contents),
// whole files read back, and the 7z tool run through the shell with quoted paths.
#pragma once

#include <filesystem>
#include <string>

#include "testsupport/QvTestFiles.h"

namespace sevenztest {

struct TempDir : qvtest::TempPath {
  TempDir() : TempPath("qv7z-") {}
};

inline std::string Slurp(const std::filesystem::path& p) { return qvtest::ReadAll(p.string()); }
// The command's exit status, its output dropped.
inline int Shell(const std::string& cmd) { return qvtest::Run(cmd); }
inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }
inline bool Have7z() { return qvtest::Have("7z"); }

}  // namespace sevenztest

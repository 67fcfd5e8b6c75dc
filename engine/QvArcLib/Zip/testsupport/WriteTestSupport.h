// Shared pieces of the Zip writer tests: a fresh temporary folder, running peer tools, reading files,
// and a member entry for stored data built the way an add fills one in.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "QvArcLib/Zip/Records/QvZipEntry.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvLib/QvCrc32.h"

namespace zipw {

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; its exit status, with the standard output (and error) in out.
inline int Sh(const std::string& cmd, std::string* out = nullptr) {
  std::string text;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (out) *out = text;
  return rc;
}

inline bool Have(const char* tool) { return Sh(std::string("command -v ") + tool + " >/dev/null") == 0; }

class TempDir {
 public:
  explicit TempDir(const std::string& base = std::filesystem::temp_directory_path().string()) {
    std::string t = base + "/qvzipwXXXXXX";
    char* made = mkdtemp(t.data());
    path_ = made ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  bool Ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// A stored member of data named name, as an add prepares it before its local header.
inline void PrepareStored(QvArcLib::QvZipEntry& e, const std::string& name, const std::string& data) {
  e.name = QvLib::FidString(name.c_str());
  QvArcLib::ZipComputeMadeBy(e);
  e.central.method = 0;
  e.central.dosDate = static_cast<uint16_t>(((2024 - 1980) << 9) | (5 << 5) | 17);
  e.central.dosTime = static_cast<uint16_t>((13 << 11) | (45 << 5) | 10);
  e.central.crc32 = QvLib::QvCrc32Update(0, data.data(), data.size());
  e.central.externalAttributes = (0100644u << 16);
  e.uncompressedSize = e.compressedSize = static_cast<int64_t>(data.size());
}

inline uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
inline uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16); }

}  // namespace zipw

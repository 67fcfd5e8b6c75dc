// Small helpers of the cipher tests: a private temporary folder, running a peer tool, files and hex.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace QvCryptoTest {

struct TempDir {
  std::string path;
  TempDir() {
    char t[] = "/tmp/qvcryptoXXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// Runs a shell command; answers its standard output (and its exit status in *status).
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  int rc = pclose(f);
  if (status != nullptr) *status = rc;
  return out;
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const unsigned char* p, size_t n) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& v) {
  WriteFile(path, v.data(), v.size());
}

inline std::vector<unsigned char> Pattern(size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  unsigned x = seed | 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x >> 7);
  }
  return v;
}

inline std::vector<unsigned char> FromHex(const std::string& h) {
  std::vector<unsigned char> v;
  for (size_t i = 0; i + 1 < h.size(); i += 2) v.push_back(static_cast<unsigned char>(std::stoi(h.substr(i, 2), nullptr, 16)));
  return v;
}

inline std::string Hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

inline std::string Hex(const std::vector<unsigned char>& v) { return Hex(v.data(), v.size()); }

inline std::string ZipMemberScript() {
  return std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/AESCrypt/tests/zip_member.py";
}

}  // namespace QvCryptoTest

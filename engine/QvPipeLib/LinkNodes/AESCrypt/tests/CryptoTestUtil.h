// Small helpers of the cipher tests over the shared file helpers: a private temporary folder, running a
// peer tool, files, sample data and hex.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "testsupport/QvTestFiles.h"

namespace QvCryptoTest {

struct TempDir {
  qvtest::TempDir made{"qvcrypto-"};
  std::string path{made.path()};
  std::string operator/(const std::string& name) const { return made / name; }
};

// Runs a shell command; answers its standard output (and its exit status in *status).
inline std::string RunCommand(const std::string& cmd, int* status = nullptr) {
  return qvtest::Capture(cmd, status);
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  return qvtest::ReadAll<std::vector<unsigned char>>(path);
}

inline void WriteFile(const std::string& path, const unsigned char* p, size_t n) {
  qvtest::WriteAll(path, std::span<const uint8_t>(p, n));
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

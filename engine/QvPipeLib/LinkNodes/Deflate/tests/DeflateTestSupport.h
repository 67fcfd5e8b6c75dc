// Helpers of the Deflate tests: a private temporary folder, running python3 or a peer tool, reading
// and writing files, test data of a few kinds, and encoding a buffer in memory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"

namespace QvDeflateTest {

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "qvdeflateXXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    path_ = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
inline void WriteFile(const std::string& p, const std::vector<uint8_t>& d) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
}
inline int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }
inline bool HaveTool(const std::string& tool) { return Shell("command -v " + tool + " >/dev/null 2>&1") == 0; }
// Runs a python3 script held in a string, in the given folder.
inline int Python(const TempDir& dir, const std::string& script) {
  std::string p = dir / "script.py";
  std::ofstream(p) << script;
  return Shell("cd '" + dir.path().string() + "' && python3 '" + p + "'");
}

// Text-like data with repeats at many distances, so every length and distance code gets used.
inline std::vector<uint8_t> MixedData(size_t n, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "archive ", "member ", "{ x = 1; }",
                                "0123456789", "QUOVA ", "zz", "\t\t", "the quick brown fox "};
  std::vector<uint8_t> d;
  d.reserve(n);
  while (d.size() < n) {
    uint32_t r = rng() % 100;
    if (r < 55) {
      const char* w = words[rng() % 12];
      while (*w && d.size() < n) d.push_back(static_cast<uint8_t>(*w++));
    } else if (r < 80 && d.size() > 10) {
      size_t dist = 1 + rng() % std::min<size_t>(d.size(), (rng() & 1) ? 300 : 70000);
      size_t len = 3 + rng() % 300;
      for (size_t i = 0; i < len && d.size() < n; ++i) d.push_back(d[d.size() - dist]);
    } else {
      d.push_back(static_cast<uint8_t>(rng()));
    }
  }
  return d;
}
inline std::vector<uint8_t> RandomData(size_t n, uint32_t seed = 7) {
  std::mt19937_64 rng(seed);
  std::vector<uint8_t> d(n);
  for (auto& b : d) b = static_cast<uint8_t>(rng());
  return d;
}

// The encoder's source over a buffer and its sink into one.
struct MemSource : QvPipeLib::QvDeflateSource {
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  explicit MemSource(const std::vector<uint8_t>& v) : d(v) {}
  size_t Read(uint8_t* b, size_t n) override {
    n = std::min(n, d.size() - pos);
    if (n) std::memcpy(b, d.data() + pos, n);
    pos += n;
    return n;
  }
};

struct MemSink : QvPipeLib::QvDeflateSink {
  std::vector<uint8_t> out;
  void Write(const uint8_t* p, size_t n, unsigned) override { out.insert(out.end(), p, p + n); }
};

// One finished stream of in from the encoder as it is configured.
inline std::vector<uint8_t> EncodeWith(QvPipeLib::QvDeflateEncoder& enc, const std::vector<uint8_t>& in) {
  MemSource src(in);
  MemSink sink;
  enc.Encode(src, sink, true);
  return sink.out;
}

}  // namespace QvDeflateTest

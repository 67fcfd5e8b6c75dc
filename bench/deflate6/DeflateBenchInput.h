// What the Deflate benches feed the encoder: the paths of a list file, a whole file read into memory, and
// a source that hands the encoder those bytes as it asks for them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"

namespace deflatebench {

// The list file's paths, one a line (blank lines skipped); false when it cannot be read.
inline bool ReadList(const char* listFile, std::vector<std::string>& paths) {
  FILE* l = fopen(listFile, "r");
  if (!l) return false;
  char line[8192];
  while (fgets(line, sizeof line, l)) {
    size_t n = strlen(line);
    while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    if (n) paths.push_back(line);
  }
  fclose(l);
  return true;
}

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> ReadFile(const std::string& p) {
  std::vector<uint8_t> d;
  FILE* f = fopen(p.c_str(), "rb");
  if (!f) return d;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  d.resize(n > 0 ? static_cast<size_t>(n) : 0);
  if (fread(d.data(), 1, d.size(), f) != d.size()) d.clear();
  fclose(f);
  return d;
}

struct Mem : QvPipeLib::QvDeflateSource {
  const uint8_t* p;
  size_t n;
  Mem(const uint8_t* d, size_t k) : p(d), n(k) {}
  size_t Read(uint8_t* b, size_t k) override {
    k = k < n ? k : n;
    std::memcpy(b, p, k);
    p += k;
    n -= k;
    return k;
  }
};

}  // namespace deflatebench

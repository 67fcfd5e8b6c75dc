// Test helpers; see QvCodecTestKit.h.
#include "QvCodecTestKit.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace QvCodecTest {

// Gives the codec tests their surroundings: a private directory that lives as long as its object,
// shell commands, whole-file reading and writing, and input data of several kinds. File helpers
// throw on failure, while Shell reports through its return value.
TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qvcodec.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkdtemp needs a terminated, writable buffer because it replaces the X characters in place; the
  // final name is read back from it.
  buf.push_back(0);
  if (mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  // A shell that couldn't be started or was ended by a signal gives -1, which can't be confused
  // with an exit status of 0 to 255.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool HaveTool(const std::string& name) { return Shell("command -v " + Quote(name) + " >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

Bytes ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// Builds compressible text from randomly chosen words. The generator's sequence is fixed by the
// standard, so equal size and seed give equal bytes; the last word is cut to meet the size
// exactly.
Bytes TextData(size_t size, uint32_t seed) {
  static const char* words[] = {"archive ", "member ", "stream ", "block ", "filter ", "the ", "of ",
                                "dictionary ", "Quova ", "compress ", "\n", "0123 ", "data, "};
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    const char* w = words[rng() % (sizeof words / sizeof words[0])];
    for (const char* p = w; *p != 0 && out.size() < size; ++p) out.push_back(static_cast<uint8_t>(*p));
  }
  return out;
}

Bytes RandomData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Repeats the first of these programs that exists until the size is reached, so the content
// depends on the machine and tests can't rely on particular bytes.
Bytes CodeData(size_t size) {
  Bytes code;
  for (const char* p : {"/usr/bin/bash", "/bin/sh", "/usr/bin/env"}) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) {
      code = ReadFile(p);
      break;
    }
  }
  // The fallback also covers an empty file; with no bytes to copy, the loop below would never end.
  if (code.empty()) code = RandomData(4096);
  Bytes out;
  out.reserve(size);
  while (out.size() < size) {
    // With 4096 source bytes and a size of 10000, the rounds copy 4096, 4096 and 1808.
    size_t n = std::min(code.size(), size - out.size());
    out.insert(out.end(), code.begin(), code.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

}  // namespace QvCodecTest

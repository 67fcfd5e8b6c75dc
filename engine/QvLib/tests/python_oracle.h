// Runs python3 as the oracle of a test: the script's standard output, split into lines.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace QvTest {

// The script goes to python3 through a temporary file, so its quotes and line breaks never meet
// the shell. A failure to make the file or open the pipe gives an empty list, and the exit status
// is not looked at; callers therefore check the number of lines first.
inline std::vector<std::string> RunPython(const std::string& script) {
  char path[] = "/tmp/qv_oracle_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return {};
  (void)!write(fd, script.data(), script.size());
  close(fd);
  std::string cmd = std::string("python3 ") + path;
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  if (p != nullptr) {
    std::string line;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
      for (size_t i = 0; i < n; ++i) {
        if (buf[i] == '\n') {
          lines.push_back(line);
          line.clear();
        } else {
          line.push_back(buf[i]);
        }
      }
    }
    // An unterminated last line still counts, while a final newline adds no empty line.
    if (!line.empty()) lines.push_back(line);
    pclose(p);
  }
  unlink(path);
  return lines;
}

// A leftover odd digit is ignored, and a pair that starts with no hex digit makes stoi throw.
inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Empty parts are kept, so fields stay at their index: "a  b" gives "a", "" and "b", and an empty
// string gives one empty part.
inline std::vector<std::string> Split(const std::string& s, char sep = ' ') {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

}  // namespace QvTest

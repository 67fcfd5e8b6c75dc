// Shared pieces of the Zip reader tests: a fresh temporary folder per test, running peer tools and the
// fixture script, reading python's infolist, and a callback that records the messages it is given.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"

namespace zipt {

// Runs command-line tools and the python fixture script and turns their output into values a test
// can compare with what the Zip reader reports. Infolist chains the helpers: Quote protects the
// paths, Sh runs python3 on Script(), and the tab-separated output becomes PyInfo records. Loaded
// ties an archive object to a RecordingCallback, so a test calls Load and then looks at err and at
// the recorded ids. The source folder comes from the environment when QV_SOURCE_DIR is set there,
// otherwise from the macro of the same name.
inline std::string SourceDir() {
  const char* s = getenv("QV_SOURCE_DIR");
  return s ? s : QV_SOURCE_DIR;
}

inline std::string Script() { return SourceDir() + "/engine/QvArcLib/Zip/testsupport/zipfixtures.py"; }

// Makes one shell word of any text: inside single quotes only the quote itself is special, so it
// is written as close, escaped quote, reopen. it's becomes 'it'\''s', and an empty string becomes
// '' and still counts as an argument.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs a shell command; answers its standard output. Fails the test on a non-zero status.
inline std::string Sh(const std::string& cmd, bool mustSucceed = true) {
  std::string out;
  // Error output is dropped so that callers parse standard output alone. The redirection is
  // appended as text, so in a command like "a; b" it covers only b.
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // This is a wait status, not the plain exit code: exit 1 shows up as 256. Only zero is tested.
  int rc = pclose(p);
  if (mustSucceed) {
    EXPECT_EQ(rc, 0) << cmd;
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "qvzipXXXXXX").string();
    // mkdtemp fills in the X's inside t and returns a pointer into it, so t has to be writable and
    // the name is copied out before t goes away.
    path_ = mkdtemp(t.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

struct PyInfo {
  std::string name;
  long long size = 0, csize = 0;
  unsigned long crc = 0;
  int time[6] = {};
  int method = 0;
  unsigned long attr = 0;
  int system = 0, flags = 0;
  bool dir = false;
};

inline std::vector<PyInfo> Infolist(const std::string& zip) {
  std::vector<PyInfo> v;
  std::istringstream in(Sh("python3 " + Quote(Script()) + " infolist " + Quote(zip)));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    std::string part;
    while (std::getline(ls, part, '\t')) f.push_back(part);
    // Only lines of exactly ten fields count. A tab inside a name gives eleven, and an empty last
    // field gives nine because getline yields nothing after a final tab; both are skipped
    // silently.
    if (f.size() != 10) continue;
    PyInfo i;
    i.name = f[0];
    i.size = std::stoll(f[1]);
    i.csize = std::stoll(f[2]);
    i.crc = std::stoul(f[3]);
    sscanf(f[4].c_str(), "%d-%d-%d-%d-%d-%d", &i.time[0], &i.time[1], &i.time[2], &i.time[3], &i.time[4], &i.time[5]);
    i.method = std::stoi(f[5]);
    i.attr = std::stoul(f[6]);
    i.system = std::stoi(f[7]);
    i.flags = std::stoi(f[8]);
    i.dir = f[9] == "1";
    v.push_back(i);
  }
  return v;
}

class RecordingCallback : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& m) override {
    ids.push_back(m.id);
    levels.push_back(level);
    return true;
  }
  // Notes which part was asked for and declines, leaving the output arguments as they came.
  bool ExtractLocationPrompt(const QvLib::FidString&, QvLib::FidString&, int part, QvLib::FidList&, int&) override {
    prompted.push_back(part);
    return false;
  }
  bool Saw(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  std::vector<int> ids;
  std::vector<QvLib::QvErrorLevel> levels;
  std::vector<int> prompted;
};

// An archive object with a recording callback.
struct Loaded {
  explicit Loaded(const std::string& path) : zip(QvLib::FidString(path.c_str())) { zip.SetCallbacks(&cb); }
  bool Load(long long first = 0, long long last = -1) { return zip.Load(first, last, nullptr, err); }
  // Declared before zip, so it is destroyed after it; zip holds a pointer to this callback.
  RecordingCallback cb;
  QvArcLib::QvZipFile zip;
  QvLib::QvErrorInfo err;
};

inline std::string Utf8(const QvLib::FidString& s) { return s.Utf8(); }

inline void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so the file is flushed and closed before the function returns.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace zipt

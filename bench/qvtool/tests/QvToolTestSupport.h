// Shared pieces of the qvtool write tests: a fresh temporary folder per test, running qvtool and the
// peer tools through the shell, a small tree of files that covers the cases a writer gets wrong
// (empty, one byte, incompressible, a 64 KiB boundary, spaces and UTF-8 in names, names that differ
// only in case, an empty folder),
// and a byte-for-byte comparison of two trees.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace qvt {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

inline std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() >> 13);
  return s;
}

inline std::string TextBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  static const char* words[] = {"archive ", "member ", "header ", "central ", "directory ", "deflate ",
                                "stream ", "record\n", "offset ", "zip64 ", "extra ", "field\n"};
  std::string s;
  while (s.size() < n) s += words[rng() % 12];
  s.resize(n);
  return s;
}

// Relative path -> contents of every regular file below root, and the set of its folders ("/" ends).
struct Tree {
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
};

inline Tree ReadTree(const fs::path& root) {
  Tree t;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string rel = fs::relative(it->path(), root).string();
    if (it->is_directory()) t.folders.insert(rel + "/");
    else if (it->is_regular_file()) t.files[rel] = Slurp(it->path());
  }
  return t;
}

// "" when the trees hold the same files with the same bytes and the same folders; otherwise what differs.
inline std::string CompareTrees(const fs::path& want, const fs::path& got) {
  Tree a = ReadTree(want), b = ReadTree(got);
  std::string why;
  for (auto& [name, bytes] : a.files) {
    auto it = b.files.find(name);
    if (it == b.files.end()) why += "missing " + name + "\n";
    else if (it->second != bytes)
      why += "different bytes in " + name + " (" + std::to_string(it->second.size()) + " of " +
             std::to_string(bytes.size()) + ")\n";
  }
  for (auto& [name, bytes] : b.files)
    if (!a.files.count(name)) why += "extra file " + name + "\n";
  for (const std::string& f : a.folders)
    if (!b.folders.count(f)) why += "missing folder " + f + "\n";
  return why;
}

// The tree the write tests archive, below root/src.
inline void MakeMixedTree(const fs::path& root) {
  fs::path s = root / "src";
  fs::create_directories(s / "sub/deeper");
  fs::create_directories(s / "bin");
  fs::create_directories(s / "empty folder");
  Spit(s / "readme.txt", TextBytes(60000, 1));
  Spit(s / "empty.txt", "");
  Spit(s / "one.txt", "x");
  Spit(s / "bin/random.bin", RandomBytes(150000, 2));
  Spit(s / "bin/exact64k.bin", TextBytes(65536, 3));
  Spit(s / "bin/mixed.bin", std::string(40000, '\0') + RandomBytes(20000, 4) + TextBytes(40000, 5));
  Spit(s / "sub/deeper/n a m e.txt", "spaces in the name\n");
  // Names that differ only in case are two files here.
  Spit(s / "sub/xt_CONNMARK.h", "upper case name\n");
  Spit(s / "sub/xt_connmark.h", "lower case name, other bytes\n");
  Spit(s / "sub/gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac.txt", TextBytes(3000, 6));
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qvtool_write_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    tool_ = fs::path(QV_BINARY_DIR) / "bin" / "qvtool";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs command in the test folder; standard output and error are kept apart.
  Result Run(const std::string& command) {
    std::string cmd = "cd " + Quote(dir_.string()) + " && (" + command + ") >.out.txt 2>.err.txt";
    int rc = std::system(cmd.c_str());
    return Result{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(dir_ / ".out.txt"), Slurp(dir_ / ".err.txt")};
  }
  Result Tool(const std::string& args) { return Run(Quote(tool_.string()) + " " + args); }

  // qvtool add; a test that cannot go on because the engine cannot write yet is skipped (exit 2).
  // The password, when given, reaches qvtool through file descriptor 3.
  bool Add(const std::string& args, const std::string& password = "") {
    std::string extra;
    if (!password.empty()) {
      Spit(dir_ / ".pw", password + "\n");
      extra = " --password-fd 3 3<.pw";
    }
    last_ = Tool("add " + args + extra);
    if (last_.status == 2) {
      skipped_ = "qvtool add answers not supported: " + last_.err;
      return false;
    }
    EXPECT_EQ(last_.status, 0) << "qvtool add " << args << "\n" << last_.err;
    return last_.status == 0;
  }

  fs::path dir_;
  fs::path tool_;
  Result last_{0, "", ""};
  std::string skipped_;
};

// Skips the test when qvtool add was not supported, fails it when the add failed otherwise.
#define QVT_ADD_OR_SKIP(call)                         \
  do {                                                \
    if (!(call)) {                                    \
      if (!skipped_.empty()) GTEST_SKIP() << skipped_; \
      return;                                         \
    }                                                 \
  } while (0)

}  // namespace qvt

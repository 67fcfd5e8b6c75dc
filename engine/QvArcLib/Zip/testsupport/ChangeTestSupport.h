// Shared pieces of the archive-change tests: a callback that records messages and can abort, trees
// of files on disk, peer archives made by zip and python, and comparisons of two archives' members
// and data through python's zipfile.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "WriteTestSupport.h"

namespace zipc {

using zipw::Quote;
using zipw::Sh;

class Callback : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& m) override {
    ids.push_back(m.id);
    levels.push_back(level);
    return true;
  }
  bool AbortByUser() override {
    // Abort once the change has asked this many times.
    const int n = asked.fetch_add(1);
    return abortAfter >= 0 && n >= abortAfter;
  }
  bool Saw(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
  std::vector<int> ids;
  std::vector<QvLib::QvErrorLevel> levels;
  int abortAfter = -1;
  std::atomic<int> asked{0};
};

struct Archive {
  explicit Archive(const std::string& path) : zip(QvLib::FidString(path.c_str())) { zip.SetCallbacks(&cb); }
  bool Load() { return zip.Load(0, -1, nullptr, err); }
  Callback cb;
  QvArcLib::QvZipFile zip;
  QvLib::QvErrorInfo err;
};

inline QvArcLib::QvArcFilespec Spec(const std::string& path, bool recurse = false, int storeOption = 0,
                                    const std::string& base = "") {
  QvArcLib::QvArcFilespec s;
  s.fullPath = QvLib::FidString(path.c_str());
  s.basePath = QvLib::FidString(base.c_str());
  s.storePathOption = QvArcLib::QvStorePathOption(storeOption);
  s.recurse = recurse;
  return s;
}

inline void Touch(const std::string& path, const std::string& text) {
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  zipw::WriteAll(path, text);
}

// A small tree: text, binary, an empty file, a dot-file and nested folders.
inline void MakeTree(const std::string& root) {
  Touch(root + "/a.txt", std::string(3000, 'a') + "\n");
  Touch(root + "/b.bin", zipw::RandomBytes(70000, 3));
  Touch(root + "/empty", "");
  Touch(root + "/.hidden", "dot file\n");
  Touch(root + "/sub/c.txt", "see\n");
  Touch(root + "/sub/deep/d.txt", std::string(100000, 'd'));
  Touch(root + "/sub/deep/e.bin", zipw::RandomBytes(5000, 4));
}

// Every member name, and whether the data of each matches, as python reads the two archives.
inline std::string Compare(const std::string& a, const std::string& b) {
  std::string out;
  int rc = Sh("python3 -c " +
                  Quote("import sys,zipfile\n"
                        "x=zipfile.ZipFile(sys.argv[1]); y=zipfile.ZipFile(sys.argv[2])\n"
                        "assert y.testzip() is None, 'testzip'\n"
                        "xn=sorted(x.namelist()); yn=sorted(y.namelist())\n"
                        "assert xn==yn, (xn, yn)\n"
                        "for n in xn: assert x.read(n)==y.read(n), n\n"
                        "print('same')\n") +
                  " " + Quote(a) + " " + Quote(b),
              &out);
  return rc == 0 ? std::string("same") : out;
}

inline std::vector<std::string> Names(const std::string& zip) {
  std::string out;
  Sh("python3 -c " + Quote("import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist(): print(n)") + " " +
         Quote(zip),
     &out);
  std::vector<std::string> v;
  size_t at = 0;
  while (at < out.size()) {
    size_t nl = out.find('\n', at);
    if (nl == std::string::npos) nl = out.size();
    if (nl > at) v.push_back(out.substr(at, nl - at));
    at = nl + 1;
  }
  return v;
}

// unzip -t and 7z t both pass.
inline void ExpectPeersAccept(const std::string& zip) {
  std::string out;
  EXPECT_EQ(Sh("unzip -tq " + Quote(zip), &out), 0) << out;
  if (zipw::Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
  }
}

inline std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

inline QvArcLib::QvArcDeleteOptions DeleteOptions(QvArcLib::QvZipFile& zip, const std::vector<std::string>& names) {
  QvArcLib::QvArcDeleteOptions o(zip.SupportInfo());
  for (const std::string& n : names) o.AddIncludeFilespec(Spec(n));
  return o;
}

}  // namespace zipc

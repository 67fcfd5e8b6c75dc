// Helpers of the LHA archive class tests: a recording callback that also keeps the status lines, trees
// of files with modes, times and a link, and extraction and test runs through the class.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvArcLib/ReadOnly/tests/QvReadOnlyTestKit.h"
#include "QvLib/QvMsg.h"

namespace lhatest {

class StatusCallback : public qvtest::RecordingCallback {
 public:
  // Each line as "ID text", the text rendered from the message table.
  void SetStatusText(QvArcLib::QvStatusWindowOption option, const QvLib::QvMsg& text) override {
    std::string line = std::to_string(text.id) + " " + std::string(text.Render().Utf8());
    (option == QvArcLib::kQvStatusLog ? log : status).push_back(line);
  }
  bool AbortByUser() override { return abort || (abortAfter >= 0 && ++asked > abortAfter); }
  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  bool LoggedId(int id) const {
    for (const auto& l : log)
      if (l.rfind(std::to_string(id) + " ", 0) == 0) return true;
    return false;
  }
  int CountId(int id) const {
    int n = 0;
    for (const auto& l : log) n += l.rfind(std::to_string(id) + " ", 0) == 0;
    return n;
  }
  std::vector<std::string> status, log;
  int abortAfter = -1;  // answer "abort" once asked this many times
  int asked = 0;
};

inline void SetMTime(const std::string& path, time_t t) {
  struct timespec ts[2] = {{t, 0}, {t, 0}};
  utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// What a folder holds: for each path below it, its kind, permission bits, time and contents or link
// target.
struct Entry {
  char kind;  // 'f', 'd', 'l'
  unsigned mode;
  long long mtime;
  std::string body;
  bool operator==(const Entry&) const = default;
};
inline void Walk(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  DIR* d = ::opendir((rel.empty() ? root : root + "/" + rel).c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string r = rel.empty() ? n : rel + "/" + n;
    out.push_back(r);
    struct stat st {};
    if (::lstat((root + "/" + r).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Walk(root, r, out);
  }
  ::closedir(d);
}
// Every path below a folder, relative, links included and never followed.
inline std::vector<std::string> Paths(const std::string& root) {
  std::vector<std::string> out;
  Walk(root, "", out);
  std::sort(out.begin(), out.end());
  return out;
}
inline std::map<std::string, Entry> Snapshot(const std::string& root, bool folderTimes = false) {
  std::map<std::string, Entry> out;
  for (const std::string& rel : Paths(root)) {
    const std::string p = root + "/" + rel;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) continue;
    Entry e{'f', static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_mtime), {}};
    if (S_ISDIR(st.st_mode)) {
      e.kind = 'd';
      if (!folderTimes) e.mtime = 0;
    } else if (S_ISLNK(st.st_mode)) {
      e.kind = 'l';
      char buf[4096];
      ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
      e.body.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
      e.mode = 0;
    } else {
      e.body = qvtest::ReadAll(p);
    }
    out[rel] = e;
  }
  return out;
}

inline QvArcLib::QvArcExtractOptions ExtractOptions(QvArcLib::QvArchive& a, const std::string& dest) {
  QvArcLib::QvArcExtractOptions opt(a.SupportInfo());
  opt.SetProcessAllFiles(true);
  opt.SetOverwriteAll(true);
  opt.SetExtractTo(QvLib::FidString(dest.c_str()));
  return opt;
}

inline bool Test(QvArcLib::QvArchive& a, QvLib::QvErrorInfo& err, int kind = 1) {
  QvArcLib::QvArcTestOptions opt(a.SupportInfo());
  opt.SetTestOption(QvArcLib::QvTestOption(kind));
  return a.TestFiles(opt, err);
}

}  // namespace lhatest

// Helpers of the LHA archive tests: an archive subclass that records what the library reported, and
// list, extract and add runs over LhArchive.
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "QvArcLib/Lha/LhArchive.h"
#include "QvArcLib/Lha/LhaLib.h"
#include "testsupport/QvTestFiles.h"

namespace lhatest {

class RecordingArchive : public QvArcLib::LhArchive {
 public:
  using LhArchive::LhArchive;
  struct Report {
    int level, code;
    std::string a1;
  };
  std::vector<Report> reports;
  std::vector<std::string> trash, started;
  bool refuse_trash = false;
  void MessageLog(QvArcLib::LhErrorLevel level, QvArcLib::LhError code, const std::string&, const std::string& a1,
                  const std::string&) override {
    reports.push_back({level, code, a1});
  }
  bool StartIndicator(const std::string& name, uint64_t, const char* verb) override {
    started.push_back(std::string(verb) + " " + name);
    return true;
  }
  bool MoveToRecycle(const std::string& name, bool) override {
    if (refuse_trash) return false;
    trash.push_back(name);
    return true;
  }
  bool Reported(int code) const {
    for (const auto& r : reports)
      if (r.code == code) return true;
    return false;
  }
};

// Every header of an archive.
inline std::vector<QvArcLib::LhHeader> List(const std::string& archive) {
  QvArcLib::LhArchive a(archive);
  a.OpenArchive();
  std::vector<QvArcLib::LhHeader> out;
  QvArcLib::LhHeader h;
  while (a.ReadHeader(h)) {
    out.push_back(h);
    a.SkipMember(h);
  }
  return out;
}

// Extracts every member under dir; the bytes of each regular member by name.
inline std::map<std::string, std::string> ExtractAll(const std::string& archive, const std::string& dir,
                                                     std::vector<int>* failures = nullptr) {
  QvArcLib::LhArchive a(archive);
  a.OpenArchive();
  a.SetExtractRoot(dir);
  std::map<std::string, std::string> out;
  QvArcLib::LhHeader h;
  while (a.ReadHeader(h)) {
    const std::string path = dir + "/" + h.name;
    try {
      a.ExtractMember(h, path, 0);
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) out[h.name] = qvtest::ReadAll(path);
    } catch (QvArcLib::LhError e) {
      if (failures) failures->push_back(e);
    }
  }
  return out;
}

// Adds paths (each searched, recursed, kept relative to strip) to archive with method and flags.
inline void Add(QvArcLib::LhArchive& a, const std::vector<std::string>& specs, int strip, int method,
                uint32_t op = QvArcLib::kLhAddNew | QvArcLib::kLhAddReplace, uint32_t list_flags = 0x1F,
                const std::string& temp = {}) {
  a.UpdateArchive(temp);
  QvArcLib::LhList list(a, list_flags);
  for (const auto& s : specs) list.Add(&s, strip, 0);
  list.Add(nullptr, 0, 0);
  a.AddFiles(list, op, static_cast<QvArcLib::LhCompMethod>(method));
  a.CloseArchive(false);
}

}  // namespace lhatest

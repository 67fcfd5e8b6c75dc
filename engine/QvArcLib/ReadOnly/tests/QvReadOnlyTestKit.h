// Helpers of the read-only format tests: on top of the shared file helpers (temporary folder, peer
// tools, whole files), sample data, file times and trees, and a callback that records messages and
// answers prompts as told.
#pragma once
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvArchive.h"
#include "testsupport/QvTestFiles.h"

namespace qvtest {

inline std::string Pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>("abcdefgh ij\nklmnop"[(x >> 16) % 18]);
  }
  return s;
}
inline long long MTime(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtime) : -1;
}
inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
// Every path below a folder, relative, sorted.
inline std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
       it.increment(ec))
    out.push_back(std::filesystem::relative(it->path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

class RecordingCallback : public QvArcLib::QvArcCallback {
 public:
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& msg) override {
    ids.push_back(msg.id);
    levels.push_back(level);
    return goOn;
  }
  bool AbortByUser() override { return abort; }
  bool FilenamePrompt(const QvLib::FidString&, QvLib::FidString& use) override {
    ++prompts;
    if (!promptAnswer.empty()) use = QvLib::FidString(promptAnswer.c_str());
    return promptGoOn;
  }
  int DotDotPrompt(const QvLib::FidString&) override { return dotDotAnswer; }
  int ReplacePrompt(const QvArcLib::QvOverwriteInfo&) override { return QvArcLib::kQvPromptYes; }
  int MsgBox(const QvLib::QvMsg& message, const QvLib::QvMsg&, QvArcLib::QvMsgBoxOption) override {
    boxes.push_back(message.id);
    return boxAnswer;
  }
  bool Saw(int id) const { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

  std::vector<int> ids;
  std::vector<QvLib::QvErrorLevel> levels;
  std::vector<int> boxes;
  int boxAnswer = QvArcLib::kQvIdNo;  // the answer of every message box (No: drop a partial file)
  bool goOn = true;
  bool abort = false;
  bool promptGoOn = true;
  std::string promptAnswer;
  int prompts = 0;
  int dotDotAnswer = QvArcLib::kQvPromptNo;
};

// Extracts everything (or the named members) into dest.
inline bool ExtractAll(QvArcLib::QvArchive& arc, const std::string& dest, QvLib::QvErrorInfo& err,
                       bool crlf = false, const std::vector<std::string>& only = {}) {
  QvArcLib::QvArcExtractOptions opt(arc.SupportInfo());
  if (only.empty()) opt.SetProcessAllFiles(true);
  for (const auto& n : only) opt.AddIncludeFile(QvArcLib::QvExtractFile(QvLib::FidString(n.c_str()), 0));
  opt.SetOverwriteAll(true);
  opt.SetExtractTo(QvLib::FidString(dest.c_str()));
  if (crlf) opt.SetCrLfConversion(true);
  return arc.ExtractFiles(opt, err);
}

inline std::string Utf8(const QvLib::FidString& s) { return std::string(s.Utf8()); }

}  // namespace qvtest

// Shared pieces of the tests that run the Zip archive's extract, test and password-check entry points
// through their option objects: a callback that records every message (id, level, rendered text) and
// status line in order, the names of a file-list hook and the password prompts, and a loaded archive.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "WriteTestSupport.h"

namespace zipr {

using zipw::Quote;

class Callback : public QvArcLib::QvArcCallback {
 public:
  struct Line {
    int id;
    int level;       // -1 for a status line
    std::string text;
  };
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& m) override {
    std::lock_guard<std::mutex> l(mutex_);
    lines.push_back({m.id, level, m.RenderWithoutResources().Utf8()});
    return true;
  }
  void SetStatusText(QvArcLib::QvStatusWindowOption option, const QvLib::QvMsg& m) override {
    std::lock_guard<std::mutex> l(mutex_);
    if (option == QvArcLib::kQvStatusLog) lines.push_back({m.id, -1, m.RenderWithoutResources().Utf8()});
  }
  int MsgBox(const QvLib::QvMsg&, const QvLib::QvMsg&, QvArcLib::QvMsgBoxOption) override { return QvArcLib::kQvIdYes; }
  bool FileList(QvLib::FidList& names) override {
    QvLib::FidString n;
    names.ResetToBeginning();
    while (names.Next(n)) listed.push_back(n.Utf8());
    return acceptList;
  }
  int IncorrectPassword(const QvLib::FidString&, QvLib::QvString& password, QvArcLib::QvPasswordPromptOption) override {
    std::lock_guard<std::mutex> l(mutex_);
    ++prompts;
    if (offered.empty()) return 0;
    password = QvLib::QvString(offered.c_str());
    return 1;
  }
  int ReplacePrompt(const QvArcLib::QvOverwriteInfo&) override { return 0; }

  bool Saw(int id) const { return Index(id) >= 0; }
  // Position of the first message or status line with the id; -1 when there is none.
  int Index(int id) const {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].id == id) return static_cast<int>(i);
    return -1;
  }
  int Count(int id) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [id](const Line& l) { return l.id == id; }));
  }
  std::string TextOf(int id) const {
    const int i = Index(id);
    return i < 0 ? std::string() : lines[static_cast<size_t>(i)].text;
  }
  // The ids of the summary messages (507 to 517) in order.
  std::vector<int> Summary() const {
    std::vector<int> v;
    for (const Line& l : lines)
      if (l.level >= 0 && l.id >= 507 && l.id <= 517) v.push_back(l.id);
    return v;
  }

  std::vector<Line> lines;
  std::vector<std::string> listed;
  bool acceptList = true;
  std::string offered;  // what the password prompt answers; empty to refuse
  int prompts = 0;

 private:
  std::mutex mutex_;
};

struct Loaded {
  explicit Loaded(const std::string& path) : zip(QvLib::FidString(path.c_str())) {
    zip.SetCallbacks(&cb);
    loaded = zip.Load(0, -1, nullptr, err);
  }
  Callback cb;
  QvArcLib::QvZipFile zip;
  QvLib::QvErrorInfo err;
  bool loaded = false;
};

// Runs python3 code with the arguments; the code sees them as sys.argv[1:].
inline void Python(const std::string& code, const std::vector<std::string>& args) {
  std::string cmd = "python3 -c " + Quote(code);
  for (const std::string& a : args) cmd += " " + Quote(a);
  std::string out;
  ASSERT_EQ(zipw::Sh(cmd, &out), 0) << out;
}

}  // namespace zipr

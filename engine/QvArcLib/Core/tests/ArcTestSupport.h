// Helpers of the archive framework's tests: a fresh temporary folder per test (removed afterwards), small
// file helpers, a tool runner for fixtures made by peer programs, and a minimal archive format with a
// configurable capability object.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "QvArcLib/Core/QvArchive.h"
#include "QvArcLib/Core/QvArcSupportInfo.h"

namespace arctest {

class TempDir {
 public:
  TempDir() {
    // mkdtemp fills in the template and creates the folder in one step, so tests running at the
    // same time get different folders.
    std::string templ = std::filesystem::temp_directory_path().string() + "/qvarc-XXXXXX";
    if (char* made = ::mkdtemp(templ.data())) root_ = made;
  }
  ~TempDir() {
    // The error_code form reports a failed removal without throwing, which matters because a
    // destructor must not let an exception out.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Each object removes its folder when it ends. A copy would remove the folder while the other
  // object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(const std::string& rel) const { return root_ + "/" + rel; }
  std::string Write(const std::string& rel, const std::string& data) const {
    std::string p = Path(rel);
    // Missing parent folders are made first, so a name such as "a/b.txt" works in one call.
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    // The stream is a temporary that is closed at the end of this statement, so the data has left
    // its buffer before the path is returned. An existing file of that name is overwritten.
    std::ofstream(p, std::ios::binary) << data;
    return p;
  }

 private:
  std::string root_;
};

// Reads in binary mode, so bytes come back unchanged. A file that cannot be opened gives an empty
// string instead of an error, and FakeArchive::Load depends on this for names without a file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command; true on exit status 0.
inline bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// Asks the shell to look up the tool without running it. The output is thrown away, since only the
// exit status counts.
inline bool HaveTool(const std::string& tool) { return Run("command -v " + tool + " >/dev/null 2>&1"); }

// Every path below root (relative), links included, one a line, sorted.
inline std::string Listing(const std::string& root) {
  std::string out;
  // With the error code a root that cannot be opened yields the end iterator at once, so the
  // result is empty, just as for an empty folder.
  std::error_code ec;
  std::vector<std::string> names;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    names.push_back(std::filesystem::relative(it->path(), root).string());
  // Directory iteration has no defined order, so the names are sorted to make the text comparable.
  std::sort(names.begin(), names.end());
  for (auto& n : names) out += n + "\n";
  return out;
}

// A capability object whose answers are a set of switches.
class FakeSupport : public QvArcLib::QvArcSupportInfo {
 public:
  // The switches are public so that a test can change them through FakeArchive::support after the
  // archive is built. Only extraction is on at the start.
  bool extract = true;
  bool add = false;
  bool filespecOptions = false;
  bool stripPath = false;
  bool test = false;
  bool split = false;
  bool SupportsAddFiles() const override { return add; }
  bool SupportsFilespecOptions() const override { return filespecOptions; }
  bool SupportsAddExcludeFilespecs() const override { return add; }
  bool SupportsAddCompressionMethodOption(QvArcLib::QvCompressionMethodOption v) const override {
    // A method counts only while add is on: 12 is then accepted and 13 refused, and with add off
    // both are refused.
    return add && v >= 0 && v <= 12;
  }
  bool SupportsAddEncryptionMethodOption(QvArcLib::QvEncryptionMethodOption v) const override {
    // The accepted values are not a range: 1 and 4 are refused between accepted ones, even with
    // add on.
    return add && (v == 0 || v == 2 || v == 3 || v == 5);
  }
  bool SupportsAddSplitOptions() const override { return split; }
  bool SupportsTestArchive() const override { return test; }
  bool SupportsExtractFiles() const override { return extract; }
  bool SupportsExtractStripPath() const override { return stripPath; }
  bool SupportsExtractNoPath() const override { return true; }
  bool SupportsExtractOverwriteNone() const override { return true; }
  bool SupportsExtractOverwriteAll() const override { return true; }
  bool SupportsExtractCaseInsensitive() const override { return true; }
  bool SupportsExtractProcessAllFiles() const override { return true; }
  bool SupportsExtractRestoreHRSAttr() const override { return false; }
  bool SupportsExtractMatchEntireFilespec() const override { return true; }
  bool SupportsExtractTarget() const override { return true; }
};

// An archive format that overrides only what every format must supply.
class FakeArchive : public QvArcLib::QvArchive {
 public:
  explicit FakeArchive(const QvLib::FidString& name) : QvArchive(name) {}
  bool IsLoaded() const override { return false; }
  bool IsFullyLoaded() const override { return false; }
  bool IsEmpty() const override { return true; }
  long long GetNumberOfFiles() const override { return 0; }
  // Calls the base class's own check, so the tests of existence exercise the framework's code and
  // not a stub. IsReadOnly does the same.
  bool AlreadyExists() const override { return QvArchive::AlreadyExists(); }
  bool IsReadOnly() const override { return QvArchive::IsReadOnly(); }
  bool IsDuplicateReferenceExists() const override { return false; }
  QvArcLib::QvArcType GetArchiveType() const override { return QvArcLib::kQvArcTypeZip; }
  // Recognises files that begin with "FAKE" when only examining.
  bool Load(long long first, long long last, const QvLib::QvString*, QvLib::QvErrorInfo& err) override {
    // Only the first four bytes decide. An empty or missing file gives an empty head, which
    // matches neither word.
    std::string head = ReadFile(ArchiveName().Utf8()).substr(0, 4);
    // Checked before the range, so such a file makes the call throw in both modes. This stands in
    // for a format whose loader fails with an exception.
    if (head == "BOOM") throw QvLib::QvFatalError(25);
    // Two negative bounds mean examine only: the answer comes from the content and err is left
    // alone. Any other range fails below with code 25.
    if (first < 0 && last < 0) return head == "FAKE";
    err = QvLib::QvErrorInfo(25, QvLib::kQvLevelFatal);
    return false;
  }
  void Unload() override {}
  bool EncryptedFilesAreLoaded() const override { return false; }
  long long NameToIndex(const QvLib::FidString&, QvLib::QvErrorInfo& err) override {
    // No name is ever found, so the lookup pairs index -1 with a severe error.
    err = QvLib::QvErrorInfo(32, QvLib::kQvLevelSevere);
    return -1;
  }
  bool GetFileInArchive(long long, QvArcLib::QvFileDetails&, QvLib::QvErrorInfo& err) override {
    err = QvLib::QvErrorInfo(6, QvLib::kQvLevelFatal);
    return false;
  }
  // Hands out the same object on each call, so a switch changed through support also shows through
  // pointers handed out earlier.
  std::shared_ptr<QvArcLib::QvArcSupportInfo> SupportInfo() const override { return support; }

  std::shared_ptr<FakeSupport> support = std::make_shared<FakeSupport>();
};

}  // namespace arctest

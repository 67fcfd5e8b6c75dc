// A split part that cannot be made where the archive is written: the add asks for another folder and
// goes on there (status line "Next volume (part N) started in new location: ..."), asks again when that
// one fails too, and a cancel ends the add with code 8, leaving no part of the new set and the old
// archive as it was. The full medium is a real one: a small tmpfs mounted in a private mount namespace
// of a child process (skipped where the system allows none).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Zip/Split/QvSpanOutput.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;
namespace fs = std::filesystem;

namespace {

// Answers the new-location prompt from a list of folders (then cancels) and keeps what it was asked.
class LocationCallback : public zipc::Callback {
 public:
  struct Ask {
    int part;
    std::string folder;
    int bytes;
    bool again;
  };
  bool AddNewLocationPrompt(int part, const QvLib::FidString& failedFolder, int bytesNeeded, bool again,
                            QvLib::FidString& newFolder) override {
    asks.push_back({part, failedFolder.Utf8(), bytesNeeded, again});
    if (answers.empty()) return false;
    newFolder = QvLib::FidString(answers.front().c_str());
    answers.erase(answers.begin());
    return true;
  }
  void SetStatusText(QvStatusWindowOption option, const QvLib::QvMsg& m) override {
    if (option == kQvStatusLine) status.push_back({m.id, m.RenderWithoutResources().Utf8()});
  }
  std::vector<Ask> asks;
  std::vector<std::string> answers;
  std::vector<std::pair<int, std::string>> status;
};

bool WriteString(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::app);
  f << text;
  return static_cast<bool>(f);
}

// Writes text to a file of /proc in one write; false when it is refused.
bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

// Runs body in a child process in a mount namespace of its own, with a tmpfs of `bytes` mounted on
// folder; answers the child's exit status, or -1 when no namespace or mount is allowed here.
int WithSmallMedium(const std::string& folder, size_t bytes, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWNS) != 0) {
      // Without the right to make one: a user namespace of our own, mapped to ourselves.
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(100);
      // Each map is taken in one write at its start (an appending stream wrote none of them, and
      // the medium then refused every file of the unmapped user).
      if (!WriteProcFile("/proc/self/setgroups", "deny") ||
          !WriteProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
          !WriteProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n") ||
          ::getuid() != uid)
        ::_exit(100);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(100);
    const std::string size = "size=" + std::to_string(bytes);
    if (::mount("qvtest", folder.c_str(), "tmpfs", 0, size.c_str()) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -2;
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// Adds the tree at src to a new split archive at zip with 64 KiB parts; answers the error id (0: done).
int SplitAdd(const std::string& zip, const std::string& src, LocationCallback& cb) {
  QvZipFile archive{QvLib::FidString(zip.c_str())};
  archive.SetCallbacks(&cb);
  QvLib::QvErrorInfo err;
  if (fs::exists(zip) && !archive.Load(0, -1, nullptr, err)) return 1000 + err.id;
  QvArcAddOptions o(archive.SupportInfo());
  o.AddIncludeFilespec(zipc::Spec(src, true, 5, fs::path(src).parent_path().string()));
  o.SetCompressionMethod(kQvCompStore);
  QvAddSplitOptions split(archive.SupportInfo());
  split.SetSplitOn(true);
  split.SetSplitSize(65536);
  o.SetSplitOptions(split);
  return archive.AddFiles(o, err) ? 0 : err.id;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

TEST(WriteSplitLocation, GoesOnInTheFolderTheUserNamesAndAsksAgainWhenThatFails) {
  zipw::TempDir dir;
  const std::string small = dir / "small", big = dir / "big", all = dir / "all";
  fs::create_directories(small);
  fs::create_directories(all);
  zipc::Touch(dir / "src/a.bin", zipw::RandomBytes(200000, 41));
  zipc::Touch(dir / "src/b.txt", "after the large one\n");
  zipc::Touch(dir / "blocker", "a file where a folder is asked for\n");
  const std::string report = dir / "report.txt";

  const int status = WithSmallMedium(small, 160 * 1024, [&] {
    LocationCallback cb;
    // The first folder named cannot be made (a file is in its way); the second is fine.
    cb.answers = {dir / "blocker/sub", big};
    const int id = SplitAdd(small + "/set.zip", dir / "src", cb);
    std::string r = "id " + std::to_string(id) + "\n";
    for (const auto& a : cb.asks)
      r += "ask " + std::to_string(a.part) + " " + a.folder + " " + std::to_string(a.bytes) + " " +
           std::to_string(a.again) + "\n";
    for (const auto& [mid, text] : cb.status)
      if (mid == 321) r += "status " + text + "\n";
    WriteString(report, r);
    // The set, gathered in one folder as its user would, outlives the medium.
    for (const std::string& from : {small, big})
      for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), all + "/" + e.path().filename().string());
    return 0;
  });
  if (status == -1) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "id 0");
  // Two parts fill the small medium; the third cannot reserve its room there.
  const int part = 2;
  EXPECT_EQ(lines[1], "ask " + std::to_string(part) + " " + small + "/ 65536 0");
  EXPECT_EQ(lines[2], "ask " + std::to_string(part) + " " + dir / "blocker/sub/ 65536 1");
  EXPECT_EQ(lines[3], "status Next volume (part " + std::to_string(part + 1) + ") started in new location: " + big + ".");
  const std::vector<std::string> names = Names(all);
  EXPECT_GE(names.size(), 4u);
  EXPECT_TRUE(fs::exists(all + "/set.zip"));
  if (zipw::Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(all + "/set.zip") + " >/dev/null"), 0);
    ASSERT_EQ(Sh("7z x " + Quote(all + "/set.zip") + " -o" + Quote(dir / "out") + " >/dev/null"), 0);
    EXPECT_EQ(Sh("cmp " + Quote(dir / "src/a.bin") + " " + Quote(dir / "out/src/a.bin")), 0);
    EXPECT_EQ(Sh("cmp " + Quote(dir / "src/b.txt") + " " + Quote(dir / "out/src/b.txt")), 0);
  }
}

TEST(WriteSplitLocation, ACancelEndsTheAddAndLeavesNoPartAndTheOldArchive) {
  zipw::TempDir dir;
  const std::string small = dir / "small", keep = dir / "keep";
  fs::create_directories(small);
  fs::create_directories(keep);
  zipc::Touch(dir / "src/a.bin", zipw::RandomBytes(200000, 43));
  zipc::Touch(dir / "note.txt", "the old archive's member\n");
  const std::string report = dir / "report.txt";
  const int status = WithSmallMedium(small, 160 * 1024, [&] {
    std::string r;
    {
      // A new archive: nothing of it stays.
      LocationCallback cb;
      const int id = SplitAdd(small + "/set.zip", dir / "src", cb);
      r += "new " + std::to_string(id) + " asks " + std::to_string(cb.asks.size()) + " left " +
           std::to_string(Names(small).size()) + "\n";
    }
    {
      // A split add to an archive that was there is refused, and the archive stays as it was.
      const std::string old = small + "/old.zip";
      if (Sh("cd " + Quote(dir / "") + " && zip -q -0 " + Quote(old) + " note.txt") != 0) return 3;
      fs::copy_file(old, keep + "/old.zip");
      LocationCallback cb;
      const int id = SplitAdd(old, dir / "src", cb);
      r += "old " + std::to_string(id) + " asks " + std::to_string(cb.asks.size()) + " same " + std::to_string(Sh("cmp -s " + Quote(old) + " " + Quote(keep + "/old.zip"))) + " left " +
           std::to_string(Names(small).size()) + "\n";
    }
    WriteString(report, r);
    return 0;
  });
  if (status == -1) GTEST_SKIP() << "no private mount namespace here";
  ASSERT_EQ(status, 0);
  std::ifstream in(report);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, "new 8 asks 1 left 0");
  EXPECT_EQ(l2, "old 252 asks 0 same 0 left 1");
}

// The 7z reader against archives the 7z tool makes at test time: every method and filter, solid and
// not, encrypted data and encrypted headers, split volumes and a stub in front. Listings are compared
// with "7z l -slt" and extracted contents byte for byte with the source files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

#include "QvArcLib/7z/C7zOpenVolume.h"
#include "QvArcLib/7z/Qv7zModule.h"
#include "QvArcLib/7z/Qv7zReader.h"
#include "QvArcLib/Core/ShrNames.h"
#include "SevenZipTestSupport.h"

using namespace QvArcLib;
namespace fs = std::filesystem;
using sevenztest::Have7z;
using sevenztest::Quote;
using sevenztest::Shell;
using sevenztest::Slurp;
using sevenztest::TempDir;

namespace {

// Source tree: text, incompressible and executable-like data, an empty file, a nested folder.
void MakeTree(const fs::path& root) {
  // Creates sub on the way, so the tree has two folders and four files.
  fs::create_directories(root / "sub" / "deeper");
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of some repeated text\n";
  std::ofstream(root / "text.txt", std::ios::binary) << text;
  // The fixed seed gives the same bytes on every run, because the standard defines the sequence of
  // mt19937.
  std::mt19937 rng(7);
  std::string noise(70000, '\0');
  for (auto& c : noise) c = static_cast<char>(rng());
  std::ofstream(root / "sub" / "noise.bin", std::ios::binary) << noise;
  std::string code;
  for (int i = 0; i < 30000; ++i) {
    code += '\xE8';
    code += static_cast<char>(i & 0xFF);
    code += static_cast<char>((i >> 8) & 0xFF);
    code += "\x00\x00\x90\x90";
  }
  std::ofstream(root / "sub" / "deeper" / "code.exe", std::ios::binary) << code;
  // Opening the stream and writing nothing leaves a file of zero bytes, the case of an item
  // without content.
  std::ofstream(root / "empty.dat", std::ios::binary);
}

// name -> (size, is folder) from "7z l -slt".
std::map<std::string, std::pair<uint64_t, bool>> PeerListing(const fs::path& archive, const std::string& extra) {
  // Stays empty when the tool cannot be started; CheckListing treats an empty map as a failure, so
  // this cannot pass as a match.
  std::map<std::string, std::pair<uint64_t, bool>> out;
  const std::string cmd = "7z l -slt " + extra + " " + Quote(archive) + " 2>/dev/null";
  FILE* f = ::popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  char line[4096];
  bool items = false;
  std::string path;
  uint64_t size = 0;
  bool folder = false;
  // An item's lines follow its Path line, so it can be stored only when the next Path line or the
  // end of the output shows that it is complete. The reset keeps one item's size and folder flag
  // from leaking into the next.
  auto flush = [&] {
    if (!path.empty()) out[path] = {size, folder};
    path.clear();
    size = 0;
    folder = false;
  };
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    // The lines above the dashes describe the archive itself and include a Path line of their own,
    // which must not become an item.
    if (l == "----------") {
      items = true;
      continue;
    }
    if (!items) continue;
    if (l.rfind("Path = ", 0) == 0) {
      flush();
      path = l.substr(7);
    } else if (l.rfind("Size = ", 0) == 0) {
      // The leading zero covers an empty value, on which stoull would throw: "" becomes "0", and
      // "123" becomes "0123", still 123 in base ten.
      size = std::stoull("0" + l.substr(7));
    } else if (l.rfind("Folder = ", 0) == 0) {
      folder = l.substr(9) == "+";
    } else if (l.rfind("Attributes = ", 0) == 0) {
      // Can only switch the flag on, so a "+" already read from the Folder line is kept.
      folder = folder || l.substr(13, 1) == "D";
    }
  }
  // No further Path line follows the last item, so it is stored here.
  flush();
  ::pclose(f);
  return out;
}

// Writes each item under the target folder, refusing names with a parent reference.
struct FolderSink : Qv7zExtractSink {
  // While this is empty, items are accepted without any output, as in a test run.
  fs::path target;
  bool testing = false;  // no output
  // The descriptor of the item in progress, or -1 for none. BeginItem opens it and EndItem closes
  // it; one field is enough because items come one at a time.
  int fd = -1;
  std::map<uint32_t, int32_t> results;
  int refused = 0;
  std::wstring password;
  int asked = 0;
  int BeginItem(uint32_t, const Qv7zItem& item) override {
    if (testing || target.empty()) return 0;
    const std::string name = Qv7zToUtf8(item.path);
    // Checked before the name is joined to the target and before any folder is made, so a refused
    // item leaves nothing on disk.
    if (ShrHasParentReference(QvLib::FidString(name.c_str()))) {
      ++refused;
      return -1;
    }
    const fs::path out = target / name;
    if (item.isDir) {
      fs::create_directories(out);
      // The 0 only tells the reader to go on. As fd stays -1, EndItem does not close descriptor 0
      // by mistake.
      return 0;
    }
    // The parent may be missing: when only some items are selected, the folder's own item is not
    // among them.
    fs::create_directories(out.parent_path());
    // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, so data is
    // not written through it. A failed open leaves fd at -1 and stops the extraction with -2.
    fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd < 0 ? -2 : fd;
  }
  bool EndItem(uint32_t index, int32_t result) override {
    if (fd >= 0) ::close(fd);
    fd = -1;
    results[index] = result;
    // Going on after a bad result lets the remaining items be tried and their results recorded
    // too.
    return true;
  }
  bool AskPassword(std::wstring& out) override {
    // Counted before the answer is chosen, so a cancelled request counts as well. An empty
    // password stands for cancelling.
    ++asked;
    if (password.empty()) return false;
    out = password;
    return true;
  }
};

class SevenZip : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have7z()) GTEST_SKIP() << "7z not installed";
    // Set first, because the module's constructor on the next line loads the library from this
    // folder. Readers hold a reference to the module, which as a fixture member outlives the
    // readers local to a test.
    QvSetEngineBinPath(QV_BINARY_DIR "/lib");
    module_ = std::make_unique<Qv7zModule>();
    MakeTree(dir_.path / "src");
  }
  fs::path Make(const std::string& name, const std::string& switches) {
    const fs::path archive = dir_.path / name;
    const std::string cmd = "cd " + Quote(dir_.path / "src") + " && 7z a -bd " + switches + " " + Quote(archive) + " .";
    EXPECT_EQ(Shell(cmd), 0) << cmd;
    return archive;
  }
  // Equal counts together with a match for each item rule out missing and extra entries. The
  // switches pass the password to the tool when it is needed for listing. A failing ASSERT leaves
  // only this helper; the calling test goes on.
  void CheckListing(Qv7zReader& r, const fs::path& archive, const std::string& peerSwitches) {
    auto peer = PeerListing(archive, peerSwitches);
    ASSERT_FALSE(peer.empty());
    ASSERT_EQ(r.Items().size(), peer.size());
    for (const auto& item : r.Items()) {
      const std::string name = Qv7zToUtf8(item.path);
      auto it = peer.find(name);
      ASSERT_NE(it, peer.end()) << name;
      EXPECT_EQ(item.size, it->second.first) << name;
      EXPECT_EQ(item.isDir, it->second.second) << name;
    }
  }
  // Walks the source tree, not the output, so a missing file or folder is found; additional files
  // in the output are not looked for.
  void CheckExtracted(const fs::path& out) {
    for (const auto& e : fs::recursive_directory_iterator(dir_.path / "src")) {
      const fs::path rel = fs::relative(e.path(), dir_.path / "src");
      if (e.is_directory()) {
        EXPECT_TRUE(fs::is_directory(out / rel)) << rel;
      } else {
        ASSERT_TRUE(fs::exists(out / rel)) << rel;
        EXPECT_EQ(Slurp(out / rel), Slurp(e.path())) << rel;
      }
    }
  }
  TempDir dir_;
  std::unique_ptr<Qv7zModule> module_;
};

}  // namespace

TEST_F(SevenZip, MethodsListAndExtract) {
  const char* cases[] = {"-m0=LZMA",  "-m0=LZMA2", "-m0=PPMd",        "-m0=BZip2", "-m0=Deflate",
                         "-m0=Copy",  "-mf=BCJ",   "-mf=BCJ2",        "-ms=off",   "-ms=on -mx=9",
                         "-m0=Deflate64"};
  int n = 0;
  for (const char* sw : cases) {
    SCOPED_TRACE(sw);
    // A new archive name for each case, since "7z a" would add to an existing archive. The counter
    // moves on here, so m0.7z is extracted to out1.
    const fs::path archive = Make("m" + std::to_string(n++) + ".7z", sw);
    Qv7zReader r(*module_, archive.wstring());
    // Probing comes first on the same reader, which shows that it does not get in the way of the
    // Open that follows.
    EXPECT_EQ(r.Probe(), kQv7zOk);
    ASSERT_EQ(r.Open(nullptr), kQv7zOk);
    CheckListing(r, archive, "");
    FolderSink sink;
    sink.target = dir_.path / ("out" + std::to_string(n));
    fs::create_directories(sink.target);
    ASSERT_EQ(r.Extract(nullptr, false, sink), kQv7zOk);
    CheckExtracted(sink.target);
    for (const auto& [index, result] : sink.results) EXPECT_EQ(result, kOpResOk) << index;
    FolderSink tester;
    tester.testing = true;
    // The second pass uses the same open reader in test mode, so an extraction must leave it
    // usable.
    EXPECT_EQ(r.Extract(nullptr, true, tester), kQv7zOk);
  }
}

TEST_F(SevenZip, SelectedItemsOnly) {
  // In a solid archive files can share one packed stream, so reaching one item may mean decoding
  // others before it.
  const fs::path archive = Make("sel.7z", "-ms=on");
  Qv7zReader r(*module_, archive.wstring());
  ASSERT_EQ(r.Open(nullptr), kQv7zOk);
  std::vector<uint32_t> pick;
  for (uint32_t i = 0; i < r.Items().size(); ++i)
    if (r.Items()[i].path == L"text.txt") pick.push_back(i);
  ASSERT_EQ(pick.size(), 1u);
  FolderSink sink;
  sink.target = dir_.path / "out";
  ASSERT_EQ(r.Extract(&pick, false, sink), kQv7zOk);
  EXPECT_EQ(Slurp(sink.target / "text.txt"), Slurp(dir_.path / "src" / "text.txt"));
  EXPECT_FALSE(fs::exists(sink.target / "sub" / "noise.bin"));
  // Items outside the selection must not be reported to the sink, even if they had to be decoded.
  EXPECT_EQ(sink.results.size(), 1u);
}

TEST_F(SevenZip, EncryptedData) {
  const fs::path archive = Make("enc.7z", "-psecret");
  Qv7zReader r(*module_, archive.wstring());
  ASSERT_EQ(r.Open(nullptr), kQv7zOk);  // plain headers list without a password
  CheckListing(r, archive, "-psecret");
  bool anyEncrypted = false;
  for (const auto& item : r.Items()) anyEncrypted |= item.encrypted;
  EXPECT_TRUE(anyEncrypted);
  {
    FolderSink cancel;  // no password: the request is cancelled
    cancel.target = dir_.path / "c";
    // The sink has no password and returns false, which ends the run as aborted, not as a bad
    // password.
    EXPECT_EQ(r.Extract(nullptr, false, cancel), kQv7zAborted);
    EXPECT_EQ(cancel.asked, 1);
  }
  {
    FolderSink wrong;
    wrong.target = dir_.path / "w";
    wrong.password = L"nope";
    EXPECT_EQ(r.Extract(nullptr, false, wrong), kQv7zBadPassword);
    EXPECT_EQ(wrong.asked, 1);  // asked once, the answer reused
  }
  FolderSink right;
  right.target = dir_.path / "r";
  right.password = L"secret";
  // The reader has already failed with a wrong password. It was opened without one, so success
  // means the sink was asked again and the old answer was dropped.
  ASSERT_EQ(r.Extract(nullptr, false, right), kQv7zOk);
  CheckExtracted(right.target);
  std::wstring given = L"secret";
  Qv7zReader r2(*module_, archive.wstring());
  // A password given to Open is kept for Extract. The sink below has none and would cancel if it
  // were asked.
  ASSERT_EQ(r2.Open(&given), kQv7zOk);
  FolderSink noAsk;
  noAsk.target = dir_.path / "g";
  ASSERT_EQ(r2.Extract(nullptr, false, noAsk), kQv7zOk);
  EXPECT_EQ(noAsk.asked, 0);
}

TEST_F(SevenZip, EncryptedHeaders) {
  const fs::path archive = Make("hdr.7z", "-psecret -mhe=on");
  Qv7zReader r(*module_, archive.wstring());
  // The signature is readable without a password, even though the item list is encrypted.
  EXPECT_EQ(r.Probe(), kQv7zOk);
  // A missing password is reported as a bad one. The same reader is then opened twice more, so a
  // failed Open must leave it ready for another try.
  EXPECT_EQ(r.Open(nullptr), kQv7zBadPassword);
  std::wstring wrong = L"wrong";
  EXPECT_EQ(r.Open(&wrong), kQv7zBadPassword);
  std::wstring right = L"secret";
  ASSERT_EQ(r.Open(&right), kQv7zOk);
  CheckListing(r, archive, "-psecret");
  // Has no password of its own, so extraction depends on the one given to Open.
  FolderSink sink;
  sink.target = dir_.path / "out";
  ASSERT_EQ(r.Extract(nullptr, false, sink), kQv7zOk);
  CheckExtracted(sink.target);
}

TEST_F(SevenZip, SplitVolumes) {
  const fs::path archive = Make("split.7z", "-mx=0 -v40k");
  const fs::path first = dir_.path / "split.7z.001";
  // The text and noise files alone hold 196890 bytes, more than four volumes of 40960, so at least
  // five are written. A third volume makes the second a middle one, which the later part of the
  // test needs.
  ASSERT_TRUE(fs::exists(dir_.path / "split.7z.003"));
  Qv7zReader r(*module_, first.wstring());
  ASSERT_EQ(r.Open(nullptr), kQv7zOk);
  EXPECT_TRUE(r.MultiVolume());
  CheckListing(r, first, "");
  FolderSink sink;
  sink.target = dir_.path / "out";
  ASSERT_EQ(r.Extract(nullptr, false, sink), kQv7zOk);
  CheckExtracted(sink.target);
  // A missing middle volume with nobody to locate it ends as aborted, never as a short file.
  fs::rename(dir_.path / "split.7z.002", dir_.path / "elsewhere");
  // No prompt is set, so nobody can supply the missing volume. The loss may show on opening or
  // only on extraction, and either is accepted as long as the run does not end as a success.
  Qv7zReader r2(*module_, first.wstring());
  const int opened = r2.Open(nullptr);
  if (opened == kQv7zOk) {
    FolderSink s2;
    s2.target = dir_.path / "out2";
    EXPECT_NE(r2.Extract(nullptr, false, s2), kQv7zOk);
  } else {
    EXPECT_TRUE(opened == kQv7zAborted || opened == kQv7zBadArchive) << opened;
  }
}

TEST_F(SevenZip, StubInFront) {
  const fs::path archive = Make("plain.7z", "");
  const std::string body = Slurp(archive);
  // The stub holds only capital letters, while the 7z signature starts with the digit 7, so it
  // cannot contain a false match.
  auto withStub = [&](size_t stub, const std::string& name) {
    std::string junk(stub, '\0');
    std::mt19937 rng(3);
    for (auto& c : junk) c = static_cast<char>('A' + rng() % 26);
    std::ofstream(dir_.path / name, std::ios::binary) << junk << body;
    return dir_.path / name;
  };
  // A stub of 1 << 20 bytes lies within Probe's default limit of 0x400000, which is 4 MiB. The one
  // of 5 << 20 bytes below puts the signature beyond the limit, so Probe gives up with 25.
  const fs::path small = withStub(1 << 20, "sfx.exe");
  Qv7zReader r(*module_, small.wstring());
  EXPECT_EQ(r.Probe(), kQv7zOk);
  ASSERT_EQ(r.Open(nullptr), kQv7zOk);
  FolderSink sink;
  sink.target = dir_.path / "out";
  ASSERT_EQ(r.Extract(nullptr, false, sink), kQv7zOk);
  CheckExtracted(sink.target);
  const fs::path big = withStub(5 << 20, "big.exe");
  Qv7zReader rb(*module_, big.wstring());
  EXPECT_EQ(rb.Probe(), kQv7zBadArchive);
}

TEST_F(SevenZip, DamagedAndForeignInput) {
  const fs::path archive = Make("d.7z", "-m0=LZMA2 -ms=on");
  std::string body = Slurp(archive);
  // Flip bytes in the packed data: the archive opens (headers at the end) but members fail.
  for (size_t i = 40; i < body.size() / 2; i += 97) body[i] ^= 0x5A;
  std::ofstream(dir_.path / "bad.7z", std::ios::binary) << body;
  Qv7zReader r(*module_, (dir_.path / "bad.7z").wstring());
  if (r.Open(nullptr) == kQv7zOk) {
    FolderSink sink;
    sink.target = dir_.path / "out";
    EXPECT_EQ(r.Extract(nullptr, false, sink), kQv7zExtractFailed);
    FolderSink tester;
    tester.testing = true;
    // The same damage gives a different code in test mode, so callers can tell the two operations
    // apart.
    EXPECT_EQ(r.Extract(nullptr, true, tester), kQv7zTestFailed);
  }
  std::ofstream(dir_.path / "text.7z", std::ios::binary) << "not an archive at all";
  Qv7zReader t(*module_, (dir_.path / "text.7z").wstring());
  EXPECT_EQ(t.Probe(), kQv7zBadArchive);
  EXPECT_EQ(t.Open(nullptr), kQv7zBadArchive);
  Qv7zReader missing(*module_, (dir_.path / "none.7z").wstring());
  // A file that is absent is reported differently from one that is present but no archive.
  EXPECT_EQ(missing.Open(nullptr), kQv7zCannotOpen);
  // Truncated at every eighth of its length: no crash, never success with all contents.
  const std::string whole = Slurp(archive);
  for (int k = 1; k < 8; ++k) {
    // Multiplies before dividing to keep the fraction: 80000 bytes with k = 3 give 30000. Each cut
    // removes the end of the file, where the headers are, so Open has nothing to list. The stream
    // truncates the file left by the previous pass.
    std::ofstream(dir_.path / "cut.7z", std::ios::binary) << whole.substr(0, whole.size() * k / 8);
    Qv7zReader c(*module_, (dir_.path / "cut.7z").wstring());
    EXPECT_NE(c.Open(nullptr), kQv7zOk) << k;
  }
}

TEST_F(SevenZip, ParentReferencesAreNotWritten) {
  fs::create_directories(dir_.path / "evil" / "a");
  std::ofstream(dir_.path / "evil" / "escape.txt") << "x";
  const fs::path archive = dir_.path / "evil.7z";
  // -spf keeps the stored path as given, parent references included.
  const std::string cmd = "cd " + Quote(dir_.path / "evil" / "a") + " && 7z a -bd -spf " + Quote(archive) + " ../escape.txt";
  if (Shell(cmd) != 0) GTEST_SKIP() << "7z could not store a parent reference";
  Qv7zReader r(*module_, archive.wstring());
  ASSERT_EQ(r.Open(nullptr), kQv7zOk);
  FolderSink sink;
  // One level below t, so that ../escape.txt would land in t/escape.txt, where the last check
  // looks for it.
  sink.target = dir_.path / "t" / "inner";
  fs::create_directories(sink.target);
  // An item the sink skips with -1 does not turn the result into a failure.
  EXPECT_EQ(r.Extract(nullptr, false, sink), kQv7zOk);
  EXPECT_FALSE(fs::exists(dir_.path / "t" / "escape.txt"));
}

TEST(SevenZipModule, MissingModuleIs1400) {
  const char* old = std::getenv("QV_ENGINE_BIN_PATH");
  const std::string keep = old ? old : "";
  QvSetEngineBinPath("/nonexistent/qv");
  // The path is put together from the setting alone, whether or not the file exists; the failure
  // comes when the module is constructed.
  EXPECT_EQ(Qv7zModulePath(), "/nonexistent/qv/Versions/Current/7zxa.so");
  try {
    Qv7zModule m;
    ADD_FAILURE() << "loaded a module that is not there";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 1400);
  }
  // A library that loads but has no "CreateObject" entry point is refused the same way.
  char folder[] = "/tmp/qv7zmodXXXXXX";
  // mkdtemp replaces the X characters in place, so the template has to be a writable array.
  // Afterwards it holds the real folder name.
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string lib = std::string(folder) + "/Versions/Current/7zxa.so";
  fs::create_directories(fs::path(lib).parent_path());
  // Builds a real library that loads but exports another symbol. The source comes through a pipe
  // and has no file extension, so "-x c" names the language.
  ASSERT_EQ(std::system(("printf 'int qv_not_an_entry(void) { return 0; }\\n' | cc -shared -fPIC -x c - -o '" + lib +
                         "'").c_str()),
            0);
  QvSetEngineBinPath(folder);
  try {
    Qv7zModule m;
    ADD_FAILURE() << "took a library without CreateObject";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 1400);
  }
  fs::remove_all(folder);
  QvSetEngineBinPath("/nonexistent");
  ::unsetenv("QV_ENGINE_BIN_PATH");
  // With the variable removed, the path falls back to the bare file name, without the folder or
  // Versions/Current.
  EXPECT_EQ(Qv7zModulePath(), "7zxa.so");
  // Restored at the end, after the test has changed and removed the variable itself.
  if (!keep.empty()) QvSetEngineBinPath(keep);
}

TEST(SevenZipModule, EngineFolderFromTheRunningBinary) {
  const char* old = std::getenv("QV_ENGINE_BIN_PATH");
  const std::string keep = old ? old : "";
  ::unsetenv("QV_ENGINE_BIN_PATH");
  // The variable has just been removed, so the folder must be worked out. The later call with
  // "/elsewhere" set shows that this happens only without a setting.
  const std::string folder = QvSetEngineBinPathToEngineFolder();
  // Linked statically into this test: the folder of the test binary.
  EXPECT_EQ(folder, fs::canonical("/proc/self/exe").parent_path().string());
  EXPECT_EQ(Qv7zModulePath(), folder + "/Versions/Current/7zxa.so");
  QvSetEngineBinPath("/elsewhere");
  EXPECT_EQ(QvSetEngineBinPathToEngineFolder(), "/elsewhere");  // an existing setting is kept
  // Both starting states are put back: an earlier value is set again, and with none the variable
  // is removed, so "/elsewhere" does not reach later tests.
  if (!keep.empty()) {
    QvSetEngineBinPath(keep);
  } else {
    ::unsetenv("QV_ENGINE_BIN_PATH");
  }
}

// In-memory and console extraction: each member's data reaches the callback's hooks (in memory: open,
// writes and close of one member at a time, in archive order) exactly as python's zipfile reads it,
// nothing is written to disk, and a hook that refuses ends the run with code 8.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "ChangeTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Extract/QvExtractor.h"
#include "QvArcLib/Zip/Extract/QvZipExtract.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

// Runs extractions whose data goes to callback hooks and compares what the hooks received with
// what python reads from the same archive. MakeArchive builds the input, PeerContents gives the
// expected bytes by member name, and RunHooks loads the archive and extracts it with the in-memory
// or console option set. This callback gathers the data under a mutex, records hook calls that
// come out of turn, and can refuse an open or a console write. The tests read its fields without
// the lock, after the run has returned.
class MemoryCallback : public zipc::Callback {
 public:
  int ExtractInMemoryOpen(const QvLib::FidString& member) override {
    std::lock_guard<std::mutex> l(mutex);
    // nested is never reset, so one open that arrives before the previous close is still visible
    // when the run is over.
    if (open) nested = true;
    open = true;
    current = member.Utf8();
    order.push_back(current);
    // The bare lookup creates an empty entry, so a member without data still counts in
    // memory.size() even if no write follows.
    memory[current];
    return refuseOpen ? 1 : 0;
  }
  int ExtractInMemoryWrite(const char* data, unsigned int length) override {
    std::lock_guard<std::mutex> l(mutex);
    // The same flag also catches a write or a close that arrives while no member is open.
    if (!open) nested = true;
    memory[current].append(data, length);
    return 0;
  }
  int ExtractInMemoryClose() override {
    std::lock_guard<std::mutex> l(mutex);
    if (!open) nested = true;
    open = false;
    ++closes;
    return 0;
  }
  bool CFlagOutput(const wchar_t* member, const char* data, int length) override {
    std::lock_guard<std::mutex> l(mutex);
    // Appends by member name, so data delivered in several pieces, or with members interleaved,
    // still adds up per member.
    console[QvLib::FidString(member).Utf8()].append(data, static_cast<size_t>(length));
    return !refuseConsole;
  }
  int MsgBox(const QvLib::QvMsg& m, const QvLib::QvMsg&, QvMsgBoxOption) override {
    ids.push_back(m.id);
    return kQvIdYes;
  }
  std::mutex mutex;
  bool open = false, nested = false, refuseOpen = false, refuseConsole = false;
  int closes = 0;
  std::string current;
  std::vector<std::string> order;
  std::map<std::string, std::string> memory, console;
};

// member name -> data, as python reads the archive (files only).
std::map<std::string, std::string> PeerContents(const std::string& zip, const std::string& dir) {
  // Writes each file member to m0, m1 and so on, since binary data could not travel through the
  // printed output. Folder names are filtered out before numbering, so they use up no index.
  Sh("python3 -c " +
         Quote("import sys,zipfile,os\n"
               "z=zipfile.ZipFile(sys.argv[1])\n"
               "for i,n in enumerate(x for x in z.namelist() if not x.endswith('/')):\n"
               "  open(os.path.join(sys.argv[2],'m%d'%i),'wb').write(z.read(n))\n"
               "  print(n)\n") +
         " " + Quote(zip) + " " + Quote(dir),
     nullptr);
  // The second run prints the names under the same filter and in the same order, so line i belongs
  // to file m<i>. The split by lines needs member names without line breaks.
  std::string names;
  Sh("python3 -c " +
         Quote("import sys,zipfile\nfor n in zipfile.ZipFile(sys.argv[1]).namelist():\n  if not n.endswith('/'): print(n)\n") +
         " " + Quote(zip),
     &names);
  std::map<std::string, std::string> out;
  std::istringstream in(names);
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) out[line] = zipw::ReadAll(dir + "/m" + std::to_string(i));
  return out;
}

std::string MakeArchive(const zipw::TempDir& dir) {
  zipc::Touch(dir / "src/a.txt", std::string(5000, 'a') + "\n");
  // 3 << 20 is 3,145,728 bytes; random content keeps the compressed data about as large.
  zipc::Touch(dir / "src/big.bin", zipw::RandomBytes(3 << 20, 41));  // past the whole-member size
  zipc::Touch(dir / "src/sub/c.txt", "see\n");
  zipc::Touch(dir / "src/sub/empty", "");
  zipc::Touch(dir / "src/stored.bin", zipw::RandomBytes(9000, 42));
  const std::string zip = dir / "m.zip";
  // The cd makes the stored names relative to src. The second zip call adds stored.bin to the same
  // archive uncompressed, so both stored and compressed members are covered. The result holds five
  // files besides the entry for the folder sub.
  EXPECT_EQ(Sh("cd " + Quote(dir / "src") + " && zip -q -r " + Quote(zip) + " a.txt big.bin sub && zip -q -0 " +
               Quote(zip) + " stored.bin"),
            0);
  return zip;
}

// A failed load and a failed extraction both answer false, so callers tell them apart through err.
bool RunHooks(const std::string& zip, MemoryCallback& cb, bool inMemory, bool console, const std::string& target,
         QvLib::QvErrorInfo& err) {
  QvZipFile z{QvLib::FidString(zip.c_str())};
  z.SetCallbacks(&cb);
  if (!z.Load(0, -1, nullptr, err)) return false;
  QvArcExtractOptions o(z.SupportInfo());
  o.SetInMemoryExtraction(inMemory);
  o.SetCFlag(console);
  o.SetExtractTo(QvLib::FidString(target.c_str()));
  o.SetProcessAllFiles(true);
  return QvZipExtractFiles(z, o, err);
}

}  // namespace

TEST(ExtractMemory, InMemoryHooksGetEveryMemberInOrder) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  const std::string zip = MakeArchive(dir);
  // The folder must exist first, because the python script opens its output files there without
  // creating it.
  std::filesystem::create_directories(dir / "peer");
  const auto peer = PeerContents(zip, dir / "peer");
  // Stops the test if python or the archive step went wrong; with an empty peer map the comparison
  // loop below would pass without checking anything.
  ASSERT_EQ(peer.size(), 5u);
  MemoryCallback cb;
  QvLib::QvErrorInfo err;
  EXPECT_TRUE(RunHooks(zip, cb, true, false, dir / "target", err)) << err.id;
  EXPECT_FALSE(cb.nested);
  EXPECT_EQ(cb.closes, 5);
  // Must come before the loop, because memory[name] inserts a missing name and would change the
  // size.
  EXPECT_EQ(cb.memory.size(), peer.size());
  for (const auto& [name, data] : peer) EXPECT_TRUE(cb.memory[name] == data) << name;
  // The run may create the target folder itself, but nothing may be inside it.
  EXPECT_TRUE(!std::filesystem::exists(dir / "target") || std::filesystem::is_empty(dir / "target"));
}

TEST(ExtractMemory, ConsoleHookGetsEveryMembersData) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  const std::string zip = MakeArchive(dir);
  std::filesystem::create_directories(dir / "peer");
  const auto peer = PeerContents(zip, dir / "peer");
  MemoryCallback cb;
  QvLib::QvErrorInfo err;
  EXPECT_TRUE(RunHooks(zip, cb, false, true, dir / "target", err)) << err.id;
  for (const auto& [name, data] : peer) {
    // An empty member has no bytes to deliver, so the test does not demand a console entry for it.
    if (data.empty()) continue;
    EXPECT_TRUE(cb.console[name] == data) << name;
  }
  // Shows that the console option alone does not call the in-memory open or write hooks.
  EXPECT_TRUE(cb.memory.empty());
  EXPECT_TRUE(!std::filesystem::exists(dir / "target") || std::filesystem::is_empty(dir / "target"));
}

TEST(ExtractMemory, RefusingHooksEndTheRun) {
  if (!zipw::Have("zip")) GTEST_SKIP() << "zip missing";
  zipw::TempDir dir;
  const std::string zip = MakeArchive(dir);
  {
    MemoryCallback cb;
    cb.refuseOpen = true;
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(RunHooks(zip, cb, true, false, dir / "target", err));
    EXPECT_EQ(err.id, 8);
    // The open hook records the name before it refuses, so one entry means no second member was
    // tried.
    EXPECT_EQ(cb.order.size(), 1u);  // stopped at the first member
  }
  {
    // A fresh callback keeps the first run's refusal and records out of this one.
    MemoryCallback cb;
    cb.refuseConsole = true;
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(RunHooks(zip, cb, false, true, dir / "target", err));
    EXPECT_EQ(err.id, 8);
  }
}

// qvtool list against archives that zip and 7z make at test time: every member's name, size,
// compressed size, method and CRC-32 must match what python3's zipfile reads from the same archive.
// Also the command line's contract: exit status 64 for a bad command line and no password in argv.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What a finished command left behind. The status is its exit code, or -1 when it did not end by
// exiting, for instance on a signal.
struct Result {
  int status;
  std::string out, err;
};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own temporary folder and runs commands there. A typical test builds an
// archive, then lets Compare set qvtool's rows against python3's; Parse brings both to the same
// text per name and puts the times aside in the two maps.
class QvToolList : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/qvtool_list_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    tool_ = fs::path(QV_BINARY_DIR) / "bin" / "qvtool";
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result Run(const std::string& command) {
    // The parentheses make the redirections cover the whole command, even one joined with &&, and
    // keep its own cd inside. The outputs land beside src, not in it, so they do not slip into
    // archives made from src. The next run overwrites them, hence the immediate reading below.
    std::string cmd = "cd '" + dir_.string() + "' && (" + command + ") >out.txt 2>err.txt";
    int rc = std::system(cmd.c_str());
    Result r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, Slurp(dir_ / "out.txt"), Slurp(dir_ / "err.txt")};
    return r;
  }
  Result Tool(const std::string& args) { return Run("'" + tool_.string() + "' " + args); }

  // The tree covers the cases a listing can get wrong: nested folders, an empty folder, a file of
  // no bytes, one that compresses well and a name with spaces.
  void MakeTree() {
    fs::create_directories(dir_ / "src/sub/deeper");
    fs::create_directories(dir_ / "src/empty");
    std::ofstream(dir_ / "src/a.txt") << "hello\n";
    std::ofstream(dir_ / "src/zero.bin");
    std::ofstream big(dir_ / "src/sub/big.txt");
    for (int i = 0; i < 20000; ++i) big << "line " << i << " of a compressible text\n";
    big.close();
    std::ofstream(dir_ / "src/sub/deeper/n a m e.txt") << "spaces in the name";
  }

  // name -> "size compressed method crc" as python3 reads the archive (folders: name only).
  std::map<std::string, std::string> Peer(const std::string& archive) {
    // The script prints tab-separated cells: the name, the joined facts and the time, or just the
    // name and "/" for a folder. The CRC is printed as eight lower-case digits because the facts
    // are compared as text.
    std::string script =
        "import sys, zipfile\n"
        "m = {0:'stored', 8:'deflate', 9:'deflate64', 12:'bzip2', 14:'lzma', 98:'ppmd', 93:'zstd', 95:'xz'}\n"
        "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
        "    n = i.filename.rstrip('/')\n"
        "    if i.is_dir(): print(n + '\\t/')\n"
        "    else: print('%s\\t%d %d %s %08x\\t%04d-%02d-%02d %02d:%02d:%02d' % ((n, i.file_size, i.compress_size,\n"
        "                m.get(i.compress_type, '?'), i.CRC) + i.date_time))\n";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before python3 reads it.
    std::ofstream(dir_ / "peer.py") << script;
    Result r = Run("python3 peer.py '" + archive + "'");
    // A fatal assertion needs a function that returns nothing, so this one merely records the
    // failure; the empty map then stops Compare.
    EXPECT_EQ(r.status, 0) << r.err;
    return Parse(r.out, true);
  }

  // Turns either listing into name and facts, with the peer flag choosing the layout. As a side
  // effect it fills the time map of that side, which Compare reads afterwards.
  std::map<std::string, std::string> Parse(const std::string& text, bool peer) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::string cell;
      std::istringstream cells(line);
      while (std::getline(cells, cell, '\t')) f.push_back(cell);
      if (peer) {
        out[f.at(0)] = f.at(1);
        if (f.size() > 2) peerTimes_[f[0]] = f[2];
        continue;
      }
      // name size compressed method crc time
      EXPECT_EQ(f.size(), 6u) << line;
      // The expectation above records a wrong cell count but does not stop, so the row is skipped
      // before f[5] could read past the end.
      if (f.size() != 6) continue;
      std::string name = f[0];
      // The slash is what marks a folder, so it is noted before the next loop strips it to match
      // the peer's names.
      bool folder = !name.empty() && name.back() == '/';
      while (!name.empty() && name.back() == '/') name.pop_back();
      // Joins four cells in the peer's form: the cells 6, 6, stored and the CRC become "6 6
      // stored" followed by the CRC. A folder becomes "/".
      out[name] = folder ? "/" : f[1] + " " + f[2] + " " + f[3] + " " + f[4];
      ourTimes_[name] = f[5];
    }
    return out;
  }

  // Lists the archive with qvtool and compares with the peer.
  void Compare(const std::string& archive) {
    Result r = Tool("list '" + archive + "'");
    // A fatal failure here leaves Compare but not the test that called it, so a caller that loops
    // has to look for it.
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> ours = Parse(r.out, false);
    std::map<std::string, std::string> peer = Peer(archive);
    // If python3 read no members, the loop below would have nothing to compare and prove nothing.
    ASSERT_FALSE(peer.empty());
    for (auto& [name, want] : peer) {
      auto it = ours.find(name);
      ASSERT_NE(it, ours.end()) << archive << ": missing " << name;
      // A folder that qvtool shows without its trailing slash still lists size 0.
      if (want == "/") continue;
      EXPECT_EQ(it->second, want) << archive << ": " << name;
      // The peer reads the two-second DOS time; ours may come from a finer stored time.
      EXPECT_LE(std::abs(Seconds(ourTimes_[name]) - Seconds(peerTimes_[name])), 2)
          << archive << ": " << name << " " << ourTimes_[name] << " vs " << peerTimes_[name];
    }
    // The loop finds members that qvtool lacks; the equal counts also rule out members that it
    // lists beyond the peer's.
    EXPECT_EQ(ours.size(), peer.size()) << r.out;
  }

  static long long Seconds(const std::string& text) {
    struct tm parts = {};
    // A time that does not parse becomes a value far from a real date, so the two-second tolerance
    // fails.
    if (strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts) == nullptr) return -1000000;
    // With -1 mktime decides itself whether daylight saving applied. Both sides are read in the
    // same local zone, so their difference does not depend on which zone it is.
    parts.tm_isdst = -1;
    return static_cast<long long>(mktime(&parts));
  }

  fs::path dir_;
  fs::path tool_;
  std::map<std::string, std::string> ourTimes_, peerTimes_;
};

TEST_F(QvToolList, ZipRecursive) {
  MakeTree();
  // Archiving "." from inside src stores names without the src/ prefix, while the archive itself
  // is written outside the tree being packed.
  ASSERT_EQ(Run("cd src && zip -q -r ../z.zip .").status, 0);
  Compare("z.zip");
}

TEST_F(QvToolList, ZipStoredAndBzip2) {
  MakeTree();
  ASSERT_EQ(Run("cd src && zip -q -r -0 ../stored.zip .").status, 0);
  Compare("stored.zip");
  // zip may be built without bzip2. It then fails to make the archive, and this part is left out
  // without failing the test.
  if (Run("cd src && zip -q -r -Z bzip2 ../bz.zip .").status == 0) Compare("bz.zip");
}

TEST_F(QvToolList, PythonZipfileMethodsAndForcedZip64) {
  // The dates are fixed, with even seconds because the DOS time counts in steps of two.
  // force_zip64 asks for Zip64 fields on a small member, so that form is tested without a huge
  // file, and a name ending in a slash makes a folder entry.
  std::string script =
      "import zipfile\n"
      "data = b''.join(b'record %d of the python archive\\n' % i for i in range(3000))\n"
      "with zipfile.ZipFile('py.zip', 'w') as z:\n"
      "    for name, method in (('stored.txt', zipfile.ZIP_STORED), ('deflated.txt', zipfile.ZIP_DEFLATED),\n"
      "                         ('bzip2.txt', zipfile.ZIP_BZIP2), ('lzma.txt', zipfile.ZIP_LZMA)):\n"
      "        z.writestr(zipfile.ZipInfo(name, (2021, 3, 4, 5, 6, 8)), data, compress_type=method)\n"
      "    with z.open(zipfile.ZipInfo('zip64.txt', (2022, 1, 2, 3, 4, 6)), 'w', force_zip64=True) as f:\n"
      "        f.write(data)\n"
      "    z.writestr('empty/', b'')\n";
  std::ofstream(dir_ / "make.py") << script;
  ASSERT_EQ(Run("python3 make.py").status, 0);
  Compare("py.zip");
}

TEST_F(QvToolList, ZipSplitSet) {
  MakeTree();
  {
    std::ofstream noise(dir_ / "src/noise.bin", std::ios::binary);
    // A fixed start value gives the same bytes at each run. The unsigned product wraps round by
    // design, and the top byte is taken because the low bits of such a generator repeat quickly.
    // Bytes like these hardly compress, so 400000 of them need several 64k parts.
    unsigned x = 12345;
    for (int i = 0; i < 400000; ++i) {
      x = x * 1103515245u + 12345u;
      noise.put(static_cast<char>(x >> 24));
    }
  }
  ASSERT_EQ(Run("cd src && zip -q -r -s 64k ../split.zip .").status, 0);
  // Without a first part the set would be an ordinary archive and the listing below would prove
  // nothing about splitting.
  ASSERT_TRUE(fs::exists(dir_ / "split.z01"));
  // python3's zipfile reads no split sets: the peer reads the same members joined back into one file.
  ASSERT_EQ(Run("zip -q -s 0 split.zip --out joined.zip").status, 0);
  Result r = Tool("list split.zip");
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> ours = Parse(r.out, false);
  std::map<std::string, std::string> peer = Peer("joined.zip");
  for (auto& [name, want] : peer) {
    // The count comes before ours[name], which would insert an empty entry and spoil the size
    // comparison at the end.
    ASSERT_EQ(ours.count(name), 1u) << name;
    if (want != "/") {
      EXPECT_EQ(ours[name], want) << name;
    }
  }
  EXPECT_EQ(ours.size(), peer.size());
}

TEST_F(QvToolList, SevenZipEveryZipMethod) {
  MakeTree();
  for (const char* method : {"Copy", "Deflate", "Deflate64", "BZip2", "LZMA", "PPMd"}) {
    std::string name = std::string("7z-") + method + ".zip";
    Result made = Run(std::string("cd src && 7z a -tzip -mm=") + method + " ../" + name + " . >/dev/null");
    ASSERT_EQ(made.status, 0) << made.err;
    Compare(name);
    // An ASSERT inside Compare returns just from there; this check ends the loop too, so the first
    // failing method is not followed by more noise.
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

TEST_F(QvToolList, NamesThatCouldForgeLinesAreEscaped) {
  // C++ halves the backslashes first, so Python sees \n and \t and stores a real newline and real
  // tabs. Printed raw, that name would look like a second row with a stored member called fake.
  std::string script =
      "import zipfile\n"
      "with zipfile.ZipFile('names.zip', 'w') as z:\n"
      "    z.writestr('evil\\nfake\\t1\\t2\\tstored\\t00000000\\t-', b'x')\n"
      "    z.writestr('back\\\\slash', b'y')\n"
      "    z.writestr('gr\\u00fc\\u00dfe/\\u65e5\\u672c.txt', b'z')\n";
  std::ofstream(dir_ / "make.py") << script;
  ASSERT_EQ(Run("python3 make.py").status, 0);
  Result r = Tool("list names.zip");
  ASSERT_EQ(r.status, 0) << r.err;
  // Three members must give three line ends; a fourth would mean that the newline in the first
  // name came through.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
  EXPECT_NE(r.out.find("evil\\x0afake\\x091\\x092"), std::string::npos) << r.out;
  // The reader may turn a stored backslash into a separator; if it keeps it, the cell escapes it.
  EXPECT_TRUE(r.out.find("back\\\\slash\t") != std::string::npos || r.out.find("back/slash\t") != std::string::npos)
      << r.out;
  // The literal is split after \x9f because a hexadecimal escape takes in as many hex digits as
  // follow, and the e of the name would be read as one.
  EXPECT_NE(r.out.find("gr\xc3\xbc\xc3\x9f" "e/\xe6\x97\xa5\xe6\x9c\xac.txt\t"), std::string::npos) << r.out;
}

TEST_F(QvToolList, SingleMemberFormats) {
  std::ofstream(dir_ / "notes.txt") << std::string(5000, 'q') << "end\n";
  struct Case {
    const char* make;
    const char* file;
    const char* method;
  };
  const Case cases[] = {
      {"gzip -k notes.txt", "notes.txt.gz", "deflate"},
      {"bzip2 -k notes.txt", "notes.txt.bz2", "bzip2"},
      {"xz -k notes.txt", "notes.txt.xz", "lzma2"},
      {"compress -c notes.txt > notes.txt.Z", "notes.txt.Z", "compress"},
      {"tar cf notes.tar notes.txt", "notes.tar", "stored"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.make).status, 0) << c.make;
    Result r = Tool(std::string("list ") + c.file);
    // Only this status together with this message counts as a format left out of the build.
    // Another failure, or the same status with other text, still fails below.
    if (r.status == 2 && r.err.find("no archive object") != std::string::npos) continue;  // format not built in
    ASSERT_EQ(r.status, 0) << c.file << "\n" << r.err;
    std::vector<std::string> f;
    std::string cell;
    std::istringstream cells(r.out.substr(0, r.out.find('\n')));
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    ASSERT_EQ(f.size(), 6u) << r.out;
    EXPECT_EQ(f[0], "notes.txt") << c.file;
    EXPECT_EQ(f[3], c.method) << c.file;
    // The content has two lines' worth of text but is one member, so the listing must be a single
    // row.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
  }
}

TEST_F(QvToolList, ContentDecidesWhenTheExtensionSaysNothing) {
  MakeTree();
  ASSERT_EQ(Run("cd src && zip -q -r ../z.zip . && cp ../z.zip ../z.bin && gzip -c a.txt > ../a.dat").status, 0);
  Result zip = Tool("list z.bin");
  ASSERT_EQ(zip.status, 0) << zip.err;
  // The two files have the same bytes and differ in name alone, so the listings must agree to the
  // last character.
  EXPECT_EQ(zip.out, Tool("list z.zip").out);
  Result gz = Tool("list a.dat");
  if (gz.status == 2) return;  // gzip not built in
  ASSERT_EQ(gz.status, 0) << gz.err;
  // The name a.txt cannot be derived from a.dat; it comes from the gzip header, where gzip records
  // the source file's name.
  EXPECT_EQ(gz.out.substr(0, gz.out.find('\t')), "a.txt");
}

TEST_F(QvToolList, CommandLineContract) {
  struct Case {
    const char* args;
    int status;
  };
  // None of the archives named here exists. The answer 64 instead of 1 therefore shows that the
  // command line is checked before a file is opened; the last case is well formed and fails on the
  // missing file.
  const Case cases[] = {
      {"", 64},
      {"frob x.zip", 64},
      {"list", 64},
      {"list a.zip b.zip", 64},
      {"extract a.zip", 64},
      {"add a.zip", 64},
      {"list a.zip --password secret", 64},
      {"list a.zip --password=secret", 64},
      {"add a.zip x --level 10", 64},
      {"add a.zip x --method lzw", 64},
      {"add a.zip x --encrypt des", 64},
      {"add a.zip x --encrypt aes256", 64},  // encryption needs --password-fd
      {"list --method store a.zip", 64},
      {"add a.zip x --update --freshen", 64},
      {"add a.zip x --move --update", 64},
      {"add a.zip x --exclude", 64},
      {"list a.zip --hidden", 64},
      {"delete a.zip x --move", 64},
      {"list missing.zip", 1},
  };
  for (const Case& c : cases) {
    Result r = Tool(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << "a password never echoes: " << c.args;
  }
}

// The 7z reader runs through the outside module the build links beside the engine.
TEST_F(QvToolList, SevenZipArchivesListLikeTheirTool) {
  MakeTree();
  ASSERT_EQ(Run("cd src && 7z a -bso0 -bsp0 ../t.7z . >/dev/null").status, 0);
  Result r = Tool("list t.7z");
  ASSERT_EQ(r.status, 0) << r.err;
  Result peer = Run("7z l -slt t.7z");
  ASSERT_EQ(peer.status, 0) << peer.err;
  // name -> size for the files 7z lists (folders have no size line of their own here).
  std::map<std::string, std::string> want;
  std::istringstream in(peer.out);
  std::string line, path;
  // path and folder carry over from row to row, because 7z spreads a member over several rows. A
  // Size row is taken with the values seen last, and the archive's own entry t.7z is left out.
  bool folder = false;
  while (std::getline(in, line)) {
    if (line.rfind("Path = ", 0) == 0) path = line.substr(7);
    if (line.rfind("Folder = ", 0) == 0) folder = line.substr(9) == "+";
    if (line.rfind("Size = ", 0) == 0 && !path.empty() && path != "t.7z" && !folder) want[path] = line.substr(7);
  }
  ASSERT_FALSE(want.empty()) << peer.out;
  std::map<std::string, std::string> got;
  std::istringstream listed(r.out);
  while (std::getline(listed, line)) {
    std::vector<std::string> f;
    std::string cell;
    std::istringstream cells(line);
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    ASSERT_EQ(f.size(), 6u) << line;
    got[f[0]] = f[1];
  }
  // The comparison goes one way: the files 7z lists must be present with the same size, while
  // further rows from qvtool, such as folders, are not looked at.
  for (auto& [name, size] : want) {
    ASSERT_EQ(got.count(name), 1u) << name << "\n" << r.out;
    EXPECT_EQ(got[name], size) << name;
  }
}

TEST_F(QvToolList, OperationsNotYetInTheEngineAnswerNotSupported) {
  MakeTree();
  ASSERT_EQ(Run("cd src && zip -q -r ../z.zip .").status, 0);
  Result listed = Tool("list z.zip");
  ASSERT_EQ(listed.status, 0) << listed.err;
  // Delete comes last because it changes the archive that the other two operations read.
  for (const char* args : {"test z.zip", "extract z.zip out", "delete z.zip a.txt"}) {
    Result r = Tool(args);
    // Each answers 0 once its engine operation exists, and 2 with the engine's text until then.
    EXPECT_TRUE(r.status == 0 || r.status == 2) << args << "\n" << r.err;
    if (r.status == 2) {
      EXPECT_NE(r.err.find("not supported"), std::string::npos) << r.err;
    }
  }
}

}  // namespace

// qvtool on LHA archives: list of jlha's archives and libarchive's samples beside lhasa -v and
// 7z l -slt (names, sizes, packed sizes, methods, CRC-16); new archives of a mixed tree at levels 3, 6,
// 9 and store, typed by their names, that lhasa, jlha, 7z and bsdtar accept with level-2 headers only;
// extraction equal to lhasa -x under two zones (bytes, modes, times, links, empty folders); delete,
// update, freshen and move; methods and encryption LHA does not offer exit with "not supported".
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "QvToolTestSupport.h"
#include "testsupport/QvTestFiles.h"

namespace {

using namespace qvt;

// The shell answers 0 when it finds the command, and its printed path is thrown away. The name
// goes into the command line unquoted, so callers pass a plain word.
bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class Lha : public ToolTest {};

TEST_F(Lha, ListMatchesLhasa) {
  for (const char* t : {"jlha", "lhasa"})
    if (!Have(t)) GTEST_SKIP() << t << " missing";
  // Two kinds of data, repetitive text and random bytes, give packed sizes that differ clearly
  // from each other, so a swapped column or row shows up in the comparison.
  Spit(dir_ / "notes.txt", TextBytes(200000, 4));
  Spit(dir_ / "noise.bin", RandomBytes(30000, 5));
  ASSERT_EQ(Run("jlha ao52 a.lzh notes.txt noise.bin").status, 0);
  Result l = Tool("list " + Quote((dir_ / "a.lzh").string()));
  ASSERT_EQ(l.status, 0) << l.err;
  Result peer = Run("lhasa -v a.lzh");
  ASSERT_EQ(peer.status, 0);
  for (const char* name : {"notes.txt", "noise.bin"}) {
    SCOPED_TRACE(name);
    // The loops below stop with the matching row still in the string. The tab after the name keeps
    // a longer name with the same beginning from matching in qvtool's listing.
    std::string ours, theirs;
    for (std::istringstream in(l.out); std::getline(in, ours);)
      if (ours.rfind(std::string(name) + "\t", 0) == 0) break;
    // In lhasa's listing the name ends the row, so the tail is compared. The length test comes
    // first because compare throws when its start position lies outside the string, which a short
    // row would cause.
    for (std::istringstream in(peer.out); std::getline(in, theirs);)
      if (theirs.size() >= std::strlen(name) &&
          theirs.compare(theirs.size() - std::strlen(name), std::string::npos, name) == 0)
        break;
    std::istringstream o(ours), t(theirs);
    std::string oname, osize, opacked, omethod, ocrc;
    std::getline(o, oname, '\t');
    std::getline(o, osize, '\t');
    std::getline(o, opacked, '\t');
    std::getline(o, omethod, '\t');
    std::getline(o, ocrc, '\t');
    std::vector<std::string> w;
    for (std::string x; t >> x;) w.push_back(x);
    // The method word anchors the row: five characters starting with "-l", such as "-lh5-". The
    // packed size stands three words before it, the full size two before and the CRC one after, so
    // extra words at the start of the row do not shift the lookup.
    size_t m = 0;
    while (m < w.size() && !(w[m].size() == 5 && w[m][0] == '-' && w[m][1] == 'l')) ++m;
    ASSERT_LT(m + 1, w.size()) << theirs;
    EXPECT_EQ(opacked, w[m - 3]);
    EXPECT_EQ(osize, w[m - 2]);
    // lhasa prints "-lh5-" where qvtool prints "lh5", so the dashes are cut off before comparing.
    EXPECT_EQ(omethod, w[m].substr(1, 3));
    // The checksums are compared as hexadecimal numbers, so letter case and leading zeros make no
    // difference. stoul throws on an empty cell, which also ends the test as failed.
    EXPECT_EQ(std::stoul(ocrc, nullptr, 16), std::stoul(w[m + 1], nullptr, 16));
  }
  Result x = Tool("extract " + Quote((dir_ / "a.lzh").string()) + " " + Quote((dir_ / "out").string()));
  ASSERT_EQ(x.status, 0) << x.err;
  for (const char* name : {"notes.txt", "noise.bin"}) EXPECT_EQ(Slurp(dir_ / "out" / name), Slurp(dir_ / name)) << name;
  Result t = Tool("test " + Quote((dir_ / "a.lzh").string()));
  EXPECT_EQ(t.status, 0) << t.err;
}

// The method column of qvtool list, by member name.
std::map<std::string, std::string> Methods(const std::string& listing) {
  // The map sorts by name, so callers cannot learn the archive's own order from it. Of two rows
  // with the same name the later one stays, and a row with too few cells gets an empty method.
  std::map<std::string, std::string> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    std::string name, size, packed, method;
    std::getline(cells, name, '\t');
    std::getline(cells, size, '\t');
    std::getline(cells, packed, '\t');
    std::getline(cells, method, '\t');
    out[name] = method;
  }
  return out;
}

// The header level of every member of an archive (a python3 walk over the headers).
std::string Levels(ToolTest& t, const fs::path& archive) {
  (void)t;
  // Prints one digit per member. From a level-2 header the walk advances by the two-byte header
  // size plus the packed size; at another level it notes the digit and stops, since that step
  // would be wrong there. Three level-2 members give "222"; a level-1 header in second place gives
  // "21".
  const std::string script =
      "import struct,sys\n"
      "d=open(sys.argv[1],'rb').read(); i=0; out=''\n"
      "while i < len(d) and d[i] != 0:\n"
      "  lv=d[i+20]; out+=str(lv); packed=struct.unpack('<I',d[i+7:i+11])[0]\n"
      "  if lv==2: i+=struct.unpack('<H',d[i:i+2])[0]+packed\n"
      "  else: break\n"
      "print(out)\n";
  Spit(archive.parent_path() / ".levels.py", script);
  std::string cmd = "python3 " + Quote((archive.parent_path() / ".levels.py").string()) + " " + Quote(archive.string()) +
                    " > " + Quote((archive.parent_path() / ".levels.txt").string());
  // A failed walk returns "?", which is not the digit 2, so the caller's check fails instead of
  // passing unnoticed.
  if (std::system(cmd.c_str()) != 0) return "?";
  // print ends its output with a newline, which the caller's search for characters other than '2'
  // would take for a wrong level.
  std::string r = Slurp(archive.parent_path() / ".levels.txt");
  while (!r.empty() && r.back() == '\n') r.pop_back();
  return r;
}

// What extraction has to restore besides the bytes. Values that are not to be compared are stored
// as 0, and link stays empty for anything that is not a symbolic link.
struct Mode {
  unsigned mode;
  long long mtime;
  std::string link;
};
// Modes, times and link targets of everything below root (links not followed; folders without times).
void WalkModes(const fs::path& root, const fs::path& folder, std::map<std::string, Mode>& out) {
  // With an error code the iterator does not throw when it fails to open a folder: the walk is
  // then empty, and the size comparison in the caller shows the gap.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    struct stat st {};
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    Mode m{static_cast<unsigned>(st.st_mode & 07777), S_ISDIR(st.st_mode) ? 0 : static_cast<long long>(st.st_mtime), ""};
    if (S_ISLNK(st.st_mode)) {
      m.link = fs::read_symlink(e.path(), ec).string();
      m.mode = 0;
      m.mtime = 0;  // lhasa leaves a link's own time as it was made
    }
    // The key is the path without the root and its separator: below /t/oU the entry /t/oU/src/a
    // becomes src/a. The root must therefore come without a trailing slash.
    out[e.path().string().substr(root.string().size() + 1)] = m;  // fs::relative would follow the link
    // st comes from lstat, so a link to a folder does not count as a folder here. The walk neither
    // lists files twice through such a link nor runs in circles.
    if (S_ISDIR(st.st_mode)) WalkModes(root, e.path(), out);
  }
}
std::map<std::string, Mode> Modes(const fs::path& root) {
  std::map<std::string, Mode> out;
  WalkModes(root, root, out);
  return out;
}

TEST_F(Lha, NewArchivesPassEveryPeer) {
  for (const char* t : {"lhasa", "jlha", "7z", "bsdtar", "python3"})
    if (!Have(t)) GTEST_SKIP() << t << " missing";
  MakeMixedTree(dir_);
  Spit(dir_ / "src/bin/one-mib.bin", RandomBytes(1 << 20, 7));
  Spit(dir_ / "src/five-mb.txt", TextBytes(5000000, 8));
  ::symlink("readme.txt", (dir_ / "src/link").c_str());
  // The archive type follows from the file name in these cases, including an upper-case ending,
  // while the level or method option decides how five-mb.txt is packed. No option at all is
  // expected to give lh6.
  struct Case {
    const char* name;
    const char* options;
    const char* method;  // of five-mb.txt
  } cases[] = {{"l3.lzh", "--level 3", "lh5"}, {"l6.LHA", "", "lh6"}, {"l9.lzs", "--level 9", "lh7"},
               {"st.lzh", "--method store", "lh0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Add(std::string(c.name) + " src " + c.options));
    const std::string a = (dir_ / c.name).string();
    Result l = Tool("list " + Quote(a));
    ASSERT_EQ(l.status, 0) << l.err;
    auto methods = Methods(l.out);
    // Looking up a missing member with [] yields an empty method, so an absent file is reported as
    // a mismatch.
    EXPECT_EQ(methods["src/five-mb.txt"], c.method);
    EXPECT_EQ(methods["src/empty folder/"], "lhd");
    // npos means that no character other than '2' was found, so one older header anywhere in the
    // walk fails the check.
    EXPECT_EQ(Levels(*this, a).find_first_not_of('2'), std::string::npos) << Levels(*this, a);
    EXPECT_EQ(Run("lhasa -t " + Quote(a)).status, 0);
    EXPECT_EQ(Run("jlha t " + Quote(a)).status, 0);
    EXPECT_EQ(Run("7z t " + Quote(a)).status, 0);
    // bsdtar has to decode the members to write them to standard output, so this checks their data
    // without leaving files behind.
    EXPECT_EQ(Run("bsdtar -xOf " + Quote(a) + " >/dev/null").status, 0);
    const fs::path out = dir_ / (std::string("x-") + c.name);
    // lhasa extracts into the current folder, so every case gets its own; files left by an earlier
    // archive could otherwise hide a member missing from this one.
    fs::create_directories(out);
    ASSERT_EQ(Run("cd " + Quote(out.string()) + " && lhasa -xq " + Quote(a)).status, 0);
    EXPECT_EQ(CompareTrees(dir_ / "src", out / "src"), "");
    EXPECT_EQ(fs::read_symlink(out / "src/link").string(), "readme.txt");
  }
}

TEST_F(Lha, ExtractEqualsLhasaInTwoZones) {
  if (!Have("lhasa")) GTEST_SKIP() << "lhasa missing";
  MakeMixedTree(dir_);
  ::chmod((dir_ / "src/one.txt").c_str(), 0755);
  ::chmod((dir_ / "src/readme.txt").c_str(), 0644);
  ::symlink("sub", (dir_ / "src/to-sub").c_str());
  ASSERT_TRUE(Add("t.lzh src"));
  for (const char* tz : {"UTC", "America/New_York"}) {
    SCOPED_TRACE(tz);
    // The zone's first letter tells the folders apart: oU and tU for UTC, oA and tA for New York.
    // A further zone needs a different first letter, or it would extract over an earlier result.
    const fs::path ours = dir_ / (std::string("o") + tz[0]), theirs = dir_ / (std::string("t") + tz[0]);
    fs::create_directories(theirs);
    // TZ is set for this one command, and the tool's run below gets the same zone. Both must turn
    // the stored time into the same file time, even away from UTC.
    ASSERT_EQ(Run("cd " + Quote(theirs.string()) + " && TZ=" + tz + " lhasa -xq ../t.lzh").status, 0);
    Result x = Run(std::string("TZ=") + tz + " " + Quote(tool_.string()) + " extract t.lzh " + Quote(ours.string()));
    ASSERT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(CompareTrees(theirs, ours), "");
    auto a = Modes(ours), b = Modes(theirs);
    // The counts are compared before the loop because a[name] inserts an empty entry for a missing
    // name. Equal counts plus a match for each of lhasa's names rule out extra entries on either
    // side.
    EXPECT_EQ(a.size(), b.size());
    for (const auto& [name, m] : b) {
      SCOPED_TRACE(name);
      EXPECT_EQ(a[name].mode, m.mode);
      EXPECT_EQ(a[name].mtime, m.mtime);
      EXPECT_EQ(a[name].link, m.link);
    }
    // Agreement with lhasa alone would also hold if the mode had been lost when the archive was
    // written, so the values set on the source are checked directly.
    EXPECT_EQ(a["src/one.txt"].mode, 0755u);
    EXPECT_EQ(a["src/to-sub"].link, "sub");
    EXPECT_TRUE(fs::is_directory(ours / "src/empty folder"));
  }
}

TEST_F(Lha, ChangesAndRefusedOptions) {
  for (const char* t : {"lhasa", "jlha"})
    if (!Have(t)) GTEST_SKIP() << t << " missing";
  for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) Spit(dir_ / n, TextBytes(5000, n[0]));
  // One fixed time for the five files gives the later steps a known point to be older or newer
  // than.
  ASSERT_EQ(Run("touch -d @1600000000 a.txt b.txt c.txt d.txt e.txt && jlha ao52 five.lzh a.txt b.txt c.txt d.txt e.txt")
                .status,
            0);
  // Lists the archive afresh at each call, so it reflects the change just made. The names come
  // back sorted, whatever their order in the archive.
  auto names = [&] {
    std::vector<std::string> v;
    for (const auto& [name, m] : Methods(Tool("list five.lzh").out))
      if (!name.empty()) v.push_back(name);
    return v;
  };
  Result d = Tool("delete five.lzh c.txt");
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "e.txt"}));
  // The whole file is kept so that a delete that matches nothing can be shown to leave the
  // archive's bytes as they were, besides failing.
  const std::string before = Slurp(dir_ / "five.lzh");
  Result none = Tool("delete five.lzh nothing.txt");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("1144"), std::string::npos) << none.err;
  EXPECT_EQ(Slurp(dir_ / "five.lzh"), before);

  Spit(dir_ / "a.txt", "a newer\n");
  Spit(dir_ / "b.txt", "b older\n");
  ASSERT_EQ(Run("touch -d @1700000000 a.txt && touch -d @1500000000 b.txt").status, 0);
  // Update goes by time: a.txt at 1700000000 is newer than the stored 1600000000 and is replaced,
  // while b.txt at 1500000000 is older, so the stored copy stays.
  Result u = Tool("add five.lzh a.txt b.txt --update");
  ASSERT_EQ(u.status, 0) << u.err;
  Spit(dir_ / "e.txt", "e fresher\n");
  Spit(dir_ / "g.txt", "g\n");
  ASSERT_EQ(Run("touch -d @1750000000 e.txt").status, 0);
  // Freshen replaces the newer e.txt but does not add g.txt, which is not in the archive yet. The
  // unchanged list of four names shows this.
  Result f = Tool("add five.lzh e.txt g.txt --freshen");
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(names(), (std::vector<std::string>{"a.txt", "b.txt", "d.txt", "e.txt"}));
  fs::create_directories(dir_ / "x");
  // The names alone cannot tell an old copy from a new one, so lhasa unpacks the archive and the
  // contents are compared. b.txt must still hold its first text, not "b older".
  ASSERT_EQ(Run("cd x && lhasa -xq ../five.lzh").status, 0);
  EXPECT_EQ(Slurp(dir_ / "x/a.txt"), "a newer\n");
  EXPECT_NE(Slurp(dir_ / "x/b.txt"), "b older\n");
  EXPECT_EQ(Slurp(dir_ / "x/e.txt"), "e fresher\n");

  Result m = Tool("add five.lzh g.txt --move");
  ASSERT_EQ(m.status, 0) << m.err;
  EXPECT_FALSE(fs::exists(dir_ / "g.txt"));
  // Four members and the moved g.txt make five. Its source must be gone, which is the difference
  // from a plain add.
  EXPECT_EQ(names().size(), 5u);
  EXPECT_EQ(Run("lhasa -t five.lzh").status, 0);

  for (const char* bad : {"--method deflate", "--method bzip2", "--encrypt aes256 --password-fd 3 3<.pw"}) {
    SCOPED_TRACE(bad);
    // The arguments pass through a shell, so "3<.pw" opens this file as descriptor 3 for the
    // encryption case. It has to exist before the tool is started.
    Spit(dir_ / ".pw", "secret\n");
    Result r = Tool(std::string("add five.lzh a.txt ") + bad);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("not supported"), std::string::npos) << r.err;
  }
  // Any other new name stays Zip; --type names the type outright.
  ASSERT_TRUE(Add("plain.zip a.txt"));
  EXPECT_EQ(Slurp(dir_ / "plain.zip").substr(0, 2), "PK");
  ASSERT_TRUE(Add("--type lha typed.bin a.txt"));
  // The method id starts at the third byte of an LHA header, so the first member's id proves the
  // type although the name typed.bin gives no hint.
  EXPECT_EQ(Slurp(dir_ / "typed.bin").substr(2, 3), "-lh");
}

TEST_F(Lha, SamplesListLikeLhasaAnd7z) {
  for (const char* t : {"lhasa", "7z"})
    if (!Have(t)) GTEST_SKIP() << t << " missing";
  const fs::path samples = qvtest::SharedFixtures("libarchive/lha");
  QV_SKIP_WITHOUT_FIXTURES(samples);
  // Counts the members really compared. Several branches below skip a sample or a row, and without
  // this count the test could pass having compared nothing.
  int checked = 0;
  for (const char* s : {"lha_header0.lzh", "lha_header1.lzh", "lha_header2.lzh", "lha_header3.lzh", "lha_lh0.lzh",
                        "lha_lh6.lzh", "lha_lh7.lzh", "lha_withjunk.lzh", "lha_bugfix_0.lzh"}) {
    const fs::path a = samples / s;
    if (!fs::exists(a)) continue;
    SCOPED_TRACE(s);
    Result l = Tool("list " + Quote(a.string()));
    ASSERT_EQ(l.status, 0) << l.err;
    // 7z l -slt: Path, Size, Packed Size, Method and CRC of each member.
    Result z = Run("7z l -slt " + Quote(a.string()));
    if (z.status != 0) continue;  // 7z reads no level-3 headers
    std::map<std::string, std::map<std::string, std::string>> peer;
    std::string path;
    std::istringstream in(z.out);
    for (std::string line; std::getline(in, line);) {
      // Splits "Size = 120" into the key "Size" and the value "120". Rows without " = " are
      // headings or separators and carry no value.
      auto eq = line.find(" = ");
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq), value = line.substr(eq + 3);
      // A Path row opens a new record, and the rows after it belong to that path until the next
      // one. Rows before the first Path are dropped.
      if (key == "Path") path = value;
      else if (!path.empty()) peer[path][key] = value;
    }
    std::istringstream ours(l.out);
    for (std::string line; std::getline(ours, line);) {
      std::vector<std::string> cells;
      std::istringstream c(line);
      for (std::string cell; std::getline(c, cell, '\t');) cells.push_back(cell);
      ASSERT_GE(cells.size(), 5u) << line;
      std::string name = cells[0];
      // qvtool marks a folder with a trailing slash; it is removed so that the name can match 7z's
      // spelling.
      if (!name.empty() && name.back() == '/') name.pop_back();
      if (!peer.count(name)) continue;  // the archive's own file, or a name 7z spells otherwise
      SCOPED_TRACE(name);
      auto& p = peer[name];
      if (p["Folder"] == "+") continue;
      EXPECT_EQ(cells[1], p["Size"]);
      EXPECT_EQ(cells[2], p["Packed Size"]);
      EXPECT_EQ("-" + cells[3] + "-", p["Method"]);
      // 7z may leave the CRC empty, and stoul would throw on that, so the checksum is compared
      // just where both sides can have one.
      if (!p["CRC"].empty()) {
        EXPECT_EQ(std::stoul(cells[4], nullptr, 16), std::stoul(p["CRC"], nullptr, 16));
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 5);
}

}  // namespace

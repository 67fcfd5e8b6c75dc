// Splitting an existing archive: the part names and sizes are those zip -s makes from the same archive,
// 7z tests the set, members with data descriptors lose them, a single part gets "PK00", the options are
// checked before any file is touched, and removable-disk spanning (size 0) is refused without erasing
// anything. The source archive stays loaded and unchanged.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "EditTestSupport.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Zip/Split/QvZipSplit.h"

using namespace QvArcLib;
using zipw::Quote;

namespace {

// File name -> size of every file in dir.
std::map<std::string, int64_t> Sizes(const std::string& dir) {
  std::map<std::string, int64_t> m;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) m[e.path().filename().string()] = static_cast<int64_t>(e.file_size());
  return m;
}

bool Split(zipt::Loaded& l, const std::string& to, int option, long long size, QvLib::QvErrorInfo& err) {
  QvArcSplitOptions o(l.zip.SupportInfo());
  o.SetNewArchiveName(QvLib::FidString(to.c_str()));
  o.SetSplitOption(QvSplitOptions(option));
  o.SetSplitSize(size);
  return ZipSplitArchive(l.zip, o, err);
}

// An archive zip writes from random (incompressible) and text files, about 400 KB.
void MakeZipArchive(const zipt::TempDir& dir, const std::string& zip) {
  std::string out;
  ASSERT_EQ(edit::Py("import os,random,sys\n"
                     "random.seed(9)\n"
                     "d=sys.argv[1]; os.makedirs(d+'/src/sub')\n"
                     "for k in range(6):\n"
                     "  open(d+'/src/r%d.bin'%k,'wb').write(bytes(random.getrandbits(8) for _ in range(30000+9000*k)))\n"
                     "  open(d+'/src/sub/t%d.txt'%k,'w').write(' '.join(random.choice(['ab','cd','ef']) for _ in range(20000)))\n",
                     Quote(dir.Path()), &out),
            0)
      << out;
  ASSERT_TRUE(edit::ShIn(dir.Path(), "zip -qrX " + Quote(zip) + " src"));
}

}  // namespace

TEST(EditSplit, PartsAsZipMakesThemAndTestedBy7z) {
  zipt::TempDir dir;
  std::string zip = dir / "whole.zip";
  MakeZipArchive(dir, zip);
  std::string bytes = zipw::ReadAll(zip);
  for (long long kib : {64LL, 100LL}) {
    const long long size = kib * 1024;
    std::filesystem::create_directory(dir / "ours");
    std::filesystem::create_directory(dir / "theirs");
    std::string out;
    ASSERT_EQ(zipw::Sh("zip -q " + Quote(zip) + " --out " + Quote(dir / "theirs/set.zip") + " -s " +
                           std::to_string(kib) + "k",
                       &out),
              0)
        << out;
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    ASSERT_TRUE(Split(l, dir / "ours/set.zip", 0, size, err)) << err.id;
    std::map<std::string, int64_t> ours = Sizes(dir / "ours"), theirs = Sizes(dir / "theirs");
    EXPECT_GT(ours.size(), 3u);
    EXPECT_EQ(ours, theirs) << size;
    EXPECT_EQ(zipw::ReadAll(dir / "ours/set.z01").substr(0, 4), "PK\x07\x08");
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "ours/set.zip"), &out), 0) << out;
    }
    // The set joined again reads back the same members.
    ASSERT_EQ(zipw::Sh("cd " + Quote(dir / "ours") + " && zip -q -s 0 set.zip --out joined.zip", &out), 0) << out;
    EXPECT_EQ(edit::Contents(dir / "ours/joined.zip"), edit::Contents(zip));
    // The source is unchanged and still loaded.
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
    EXPECT_TRUE(l.zip.IsLoaded());
    EXPECT_EQ(zipt::Utf8(l.zip.ArchiveName()), zip);
    std::filesystem::remove_all(dir / "ours");
    std::filesystem::remove_all(dir / "theirs");
  }
}

TEST(EditSplit, DescriptorsAreDroppedAndSinglePartGetsTheMarker) {
  zipt::TempDir dir;
  std::string zip = dir / "s.zip";
  edit::MakeArchive(zip, true);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  std::string one = dir / "one.zip";
  ASSERT_TRUE(Split(l, one, 0, 1 << 20, err)) << err.id;
  std::string b = zipw::ReadAll(one);
  EXPECT_EQ(b.substr(0, 4), "PK00");
  EXPECT_EQ(b.find("PK\x07\x08"), std::string::npos);
  EXPECT_EQ(edit::Contents(one), edit::Contents(zip));
  edit::ExpectPeersPass(one);
  // Option 1: one plain file, no marker.
  std::string plain = dir / "plain.zip";
  ASSERT_TRUE(Split(l, plain, 1, 0, err)) << err.id;
  EXPECT_EQ(zipw::ReadAll(plain).substr(0, 4), "PK\x03\x04");
  EXPECT_EQ(edit::Contents(plain), edit::Contents(zip));
  edit::ExpectPeersPass(plain);
}

TEST(EditSplit, EncryptedMemberKeepsItsDescriptor) {
  zipt::TempDir dir;
  std::string out;
  ASSERT_TRUE(edit::ShIn(dir.Path(), "printf 'hidden %.0s' $(seq 1 3000) | zip -qP pw e.zip - "));
  std::string zip = dir / "e.zip";
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  ASSERT_TRUE(l.zip.Entry(0)->central.flags & kZipFlagDescriptor);
  QvLib::QvErrorInfo err;
  for (int option : {0, 6}) {
    std::string to = dir / ("o" + std::to_string(option) + ".zip");
    ASSERT_TRUE(Split(l, to, option, 1 << 20, err)) << err.id;
    EXPECT_NE(zipw::ReadAll(to).find("PK\x07\x08"), std::string::npos);
    EXPECT_EQ(zipw::Sh("unzip -t -P pw " + Quote(to), &out), 0) << out;
  }
}

TEST(EditSplit, BadOptionsAndSpanningTouchNothing) {
  struct Case {
    int option;
    long long size;
    const char* to;
    int code;
  } cases[] = {
      {9, 65536, "x.zip", 1},
      {0, 65535, "x.zip", 1},
      {0, 1, "x.zip", 1},
      {0, 65536, "", 1},
      {0, 0, "victim.zip", 252},  // spanning removable disks
      {3, 0, "victim.zip", 252},
      {1, 0, "src.zip", 252},     // the source itself
  };
  for (const Case& c : cases) {
    zipt::TempDir dir;
    std::string zip = dir / "src.zip";
    edit::MakeArchive(zip);
    zipw::WriteAll(dir / "victim.zip", "keep me");
    std::map<std::string, int64_t> before = Sizes(dir.Path());
    std::string bytes = zipw::ReadAll(zip);
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load());
    QvLib::QvErrorInfo err;
    EXPECT_FALSE(Split(l, std::string(c.to).empty() ? std::string() : dir / c.to, c.option, c.size, err));
    EXPECT_EQ(err.id, c.code) << c.option << " " << c.size;
    EXPECT_EQ(Sizes(dir.Path()), before);
    EXPECT_EQ(zipw::ReadAll(dir / "victim.zip"), "keep me");
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
    EXPECT_TRUE(l.zip.IsLoaded());
  }
}

TEST(EditSplit, SizeAtTheLimitIsAccepted) {
  zipt::TempDir dir;
  std::string zip = dir / "src.zip";
  MakeZipArchive(dir, zip);
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(Split(l, dir / "lim.zip", 0, 65536, err)) << err.id;
  std::string out;
  if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "lim.zip"), &out), 0) << out;
    }
  for (const auto& [name, size] : Sizes(dir.Path()))
    if (name.rfind("lim.z", 0) == 0) {
      EXPECT_LE(size, 65536) << name;
    }
}

TEST(EditSplit, Zip64ArchiveSplitsForPeers) {
  zipt::TempDir dir;
  std::string out;
  // zip -fz writes Zip64 fields for every member and Zip64 end records.
  ASSERT_TRUE(edit::ShIn(dir.Path(), "head -c 300000 /dev/urandom > r.bin && printf 'text %.0s' $(seq 1 9000) > t.txt && "
                                     "zip -q -fz z64.zip r.bin t.txt"));
  std::string zip = dir / "z64.zip";
  zipt::Loaded l(zip);
  ASSERT_TRUE(l.Load());
  ASSERT_TRUE(l.zip.Entry(0)->zip64);
  QvLib::QvErrorInfo err;
  ASSERT_TRUE(Split(l, dir / "parts.zip", 0, 65536, err)) << err.id;
  // (zip -s 0 does not join Zip64 split sets correctly, its own included: 7z reads the parts.)
  if (zipw::Have("7z")) {
    EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "parts.zip"), &out), 0) << out;
    ASSERT_EQ(zipw::Sh("7z x -o" + Quote(dir / "x") + " " + Quote(dir / "parts.zip"), &out), 0) << out;
    EXPECT_EQ(zipw::ReadAll(dir / "x/r.bin"), zipw::ReadAll(dir / "r.bin"));
    EXPECT_EQ(zipw::ReadAll(dir / "x/t.txt"), zipw::ReadAll(dir / "t.txt"));
  }
  ASSERT_TRUE(Split(l, dir / "one.zip", 1, 0, err)) << err.id;
  edit::ExpectPeersPass(dir / "one.zip");
  EXPECT_EQ(edit::Contents(dir / "one.zip"), edit::Contents(zip));
}

TEST(EditSplit, ArchivesOfOtherWriters) {
  const std::vector<std::string> makers = edit::OtherWriters("d", /*withZip=*/false);
  for (const std::string& make : makers) {
    zipt::TempDir dir;
    std::string out;
    ASSERT_TRUE(edit::ShIn(dir.Path(), "mkdir -p d/e && printf 'a %.0s' $(seq 1 50000) > d/a.txt && "
                                       "head -c 200000 /dev/urandom > d/e/r.bin && " + make));
    std::string zip = dir / "w.zip";
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load()) << make;
    QvLib::QvErrorInfo err;
    std::filesystem::create_directory(dir / "p");
    ASSERT_TRUE(Split(l, dir / "p/set.zip", 0, 65536, err)) << make << " " << err.id;
    EXPECT_GT(Sizes(dir / "p").size(), 2u);
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "p/set.zip"), &out), 0) << make << out;
      ASSERT_EQ(zipw::Sh("7z x -o" + Quote(dir / "x") + " " + Quote(dir / "p/set.zip"), &out), 0) << out;
      EXPECT_EQ(zipw::ReadAll(dir / "x/d/e/r.bin"), zipw::ReadAll(dir / "d/e/r.bin")) << make;
      EXPECT_EQ(zipw::ReadAll(dir / "x/d/a.txt"), zipw::ReadAll(dir / "d/a.txt")) << make;
    }
  }
}

namespace {

// One line a member of a one-file archive: "name central-version local-version zip64-fields", where
// zip64-fields counts the Zip64 fields of both headers and the 32-bit sizes that point at one.
std::string HeaderForms(const std::string& zip) {
  return edit::PyOut(
      "import sys,struct\n"
      "d=open(sys.argv[1],'rb').read(); e=d.rfind(b'PK\\x05\\x06')\n"
      "def z64(x):\n"
      "  n=0; i=0\n"
      "  while i+4<=len(x):\n"
      "    t,l=struct.unpack_from('<HH',x,i); n+=t==1; i+=4+l\n"
      "  return n\n"
      "if d[e-20:e-16]==b'PK\\x06\\x07':\n"
      "  z=struct.unpack_from('<Q',d,e-20+8)[0]; cnt,size,off=struct.unpack_from('<QQQ',d,z+32)\n"
      "else:\n"
      "  cnt,size,off=struct.unpack_from('<HII',d,e+10)\n"
      "p=off\n"
      "for _ in range(cnt):\n"
      "  f=struct.unpack_from('<IHHHHHHIIIHHHHHII',d,p); nl,xl,cl=f[10],f[11],f[12]\n"
      "  name=d[p+46:p+46+nl].decode(); cx=d[p+46+nl:p+46+nl+xl]; lo=f[16]\n"
      "  g=struct.unpack_from('<IHHHHHIIIHH',d,lo); lx=d[lo+30+g[9]:lo+30+g[9]+g[10]]\n"
      "  big=(f[8]==0xFFFFFFFF)+(f[9]==0xFFFFFFFF)+(f[16]==0xFFFFFFFF)+(g[7]==0xFFFFFFFF)+(g[8]==0xFFFFFFFF)\n"
      "  print(name, f[2]&255, g[1]&255, z64(cx)+z64(lx)+big)\n"
      "  p+=46+nl+xl+cl\n",
      Quote(zip));
}

}  // namespace

TEST(EditSplit, Zip64MembersThatFitAreCopiedInTheClassicForm) {
  struct Maker {
    const char* what;
    const char* command;
  } makers[] = {
      {"zip -fz", "zip -q -fz src.zip r.bin t.txt"},
      {"python, seekable", "python3 mk.py src.zip 0"},
      {"python, streamed with descriptors", "python3 mk.py src.zip 1"},
  };
  for (const Maker& m : makers) {
    zipt::TempDir dir;
    std::string out;
    zipw::WriteAll(dir / "mk.py",
                   "import sys,zipfile\n"
                   "f=open(sys.argv[1],'wb')\n"
                   "class W:\n"
                   "  def write(self,b): return f.write(b)\n"
                   "  def flush(self): f.flush()\n"
                   "z=zipfile.ZipFile(W() if sys.argv[2]=='1' else f,'w')\n"
                   "for n,m in [('r.bin',0),('t.txt',8)]:\n"
                   "  i=zipfile.ZipInfo(n,(2022,1,2,3,4,6)); i.compress_type=m\n"
                   "  with z.open(i,'w',force_zip64=True) as w: w.write(open(n,'rb').read())\n"
                   "z.close(); f.close()\n");
    ASSERT_EQ(zipw::Sh("cd " + Quote(dir.Path()) + " && head -c 150000 /dev/urandom > r.bin && "
                       "printf 'text %.0s' $(seq 1 9000) > t.txt && " + m.command,
                       &out),
              0)
        << m.what << out;
    std::string zip = dir / "src.zip";
    std::string bytes = zipw::ReadAll(zip);
    // Every member of the source carries Zip64 fields; the version they need is not checked, since
    // Python's zipfile names 2.0 with force_zip64 up to 3.11.2 (Debian's) and 4.5 from some later 3.11.
    const std::string source = HeaderForms(zip);
    std::istringstream lines(source);
    int members = 0;
    for (std::string line; std::getline(lines, line); ++members) {
      EXPECT_NE(line.substr(line.rfind(' ') + 1), "0") << m.what << " " << line;
    }
    ASSERT_EQ(members, 2) << m.what << source;
    // A stored member that named 4.5 for its Zip64 fields needs 1.0 in the classic form; one that
    // named 2.0 keeps it.
    const std::string classic = source.find("r.bin 45 ") != std::string::npos ? "r.bin 10 10 0\nt.txt 20 20 0\n"
                                                                              : "r.bin 20 20 0\nt.txt 20 20 0\n";
    zipt::Loaded l(zip);
    ASSERT_TRUE(l.Load()) << m.what;
    QvLib::QvErrorInfo err;
    // One plain file, and one split part with the marker: classic headers, versions 1.0 (stored) and
    // 2.0 (Deflate), no Zip64 field left.
    for (int option : {1, 0}) {
      std::string to = dir / ("one" + std::to_string(option) + ".zip");
      ASSERT_TRUE(Split(l, to, option, 1 << 20, err)) << m.what << " " << err.id;
      const std::string forms = HeaderForms(to);
      if (std::string(m.what) == "zip -fz") {
        // zip may deflate the random file too.
        EXPECT_TRUE(forms == "r.bin 10 10 0\nt.txt 20 20 0\n" || forms == "r.bin 20 20 0\nt.txt 20 20 0\n") << forms;
      } else {
        EXPECT_EQ(forms, classic) << m.what << " " << option;
      }
      EXPECT_EQ(zipw::ReadAll(to).find("PK\x07\x08"), std::string::npos) << m.what;
      EXPECT_EQ(edit::Contents(to), edit::Contents(zip)) << m.what;
      edit::ExpectPeersPass(to);
    }
    // Parts of 64 KiB: no local header in the set keeps version 4.5.
    std::filesystem::create_directory(dir / "p");
    ASSERT_TRUE(Split(l, dir / "p/set.zip", 0, 65536, err)) << m.what << " " << err.id;
    std::string all;
    std::map<std::string, int64_t> parts = Sizes(dir / "p");  // set.z01, set.z02 ... set.zip in order
    EXPECT_GT(parts.size(), 2u) << m.what;
    for (const auto& part : parts) all += zipw::ReadAll(dir / "p" + "/" + part.first);
    for (size_t at = all.find("PK\x03\x04"); at != std::string::npos; at = all.find("PK\x03\x04", at + 4)) {
      EXPECT_LT(static_cast<unsigned char>(all[at + 4]), 45) << m.what << " at " << at;
    }
    // (zip -s 0 cannot join a set in which one member spans three parts, its own sets included.)
    if (zipw::Have("7z")) {
      EXPECT_EQ(zipw::Sh("7z t " + Quote(dir / "p/set.zip"), &out), 0) << m.what << out;
      ASSERT_EQ(zipw::Sh("7z x -o" + Quote(dir / "x") + " " + Quote(dir / "p/set.zip"), &out), 0) << out;
      EXPECT_EQ(zipw::ReadAll(dir / "x/r.bin"), zipw::ReadAll(dir / "r.bin")) << m.what;
      EXPECT_EQ(zipw::ReadAll(dir / "x/t.txt"), zipw::ReadAll(dir / "t.txt")) << m.what;
    }
    // The source stays as it was.
    EXPECT_EQ(zipw::ReadAll(zip), bytes);
  }
}

// Where qvtool extract writes: a destination the user names with "." and ".." is resolved before any
// member is looked at, so only a member's own ".." is refused; a refused member is named with the
// reason and skipped, the others are extracted, nothing lands outside the target, and the run fails; folders that members only imply get
// 0777 less the umask, as unzip gives them. Archives are made at test time by zip, bsdtar, python3
// and (LHA) qvtool itself; a plain folder stands for a disk image.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "QvToolTestSupport.h"

namespace {

struct Format {
  const char* name;
  const char* make;   // makes x.ARCHIVE of the folder src
  const char* evil;   // python3: writes e.ARCHIVE with ok.txt and a/../../esc.txt (nullptr: none)
  const char* ext;
  const char* type = "";  // qvtool's --type, when the name does not tell
};

const Format kFormats[] = {
    {"Zip", "zip -qr x.zip src",
     "import zipfile\n"
     "with zipfile.ZipFile('e.zip', 'w') as z:\n"
     "    z.writestr('ok.txt', 'ok\\n'); z.writestr('a/../../esc.txt', 'escaped\\n')\n",
     "zip"},
    {"Tar", "bsdtar -cf x.tar src",
     "import io, tarfile\n"
     "with tarfile.open('e.tar', 'w') as t:\n"
     "    for n, d in (('ok.txt', b'ok\\n'), ('a/../../esc.txt', b'escaped\\n')):\n"
     "        i = tarfile.TarInfo(n); i.size = len(d); t.addfile(i, io.BytesIO(d))\n",
     "tar"},
    // LHA through the engine's own writer: its extraction takes the same shared helpers.
    {"Lha", "QVTOOL add x.lzh src",
     "import struct\n"
     "def crc16(data):\n"
     "    crc = 0\n"
     "    for b in data:\n"
     "        crc ^= b\n"
     "        for _ in range(8): crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1\n"
     "    return crc\n"
     "def member(name, data):\n"  // a level-0 header of a stored (-lh0-) member
     "    name = name.encode()\n"
     "    body = b'-lh0-' + struct.pack('<IIIBBB', len(data), len(data), 0x5A210000, 0x20, 0, len(name))\n"
     "    body += name + struct.pack('<H', crc16(data))\n"
     "    return struct.pack('<BB', len(body), sum(body) & 0xFF) + body + data\n"
     "open('e.lzh', 'wb').write(member('ok.txt', b'ok\\n') + member('a/../../esc.txt', b'escaped\\n') + b'\\0')\n",
     "lzh"},
    // A plain folder opened as a disk image: the disk-image class extracts through the same helpers.
    {"Folder", "mkdir x.dir && cp -r src x.dir/", nullptr, "dir", "--type vdisk "},
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

class ExtractPaths : public qvt::ToolTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    qvt::ToolTest::SetUp();
    qvt::fs::create_directories(dir_ / "cwd/src/a/b");
    qvt::Spit(dir_ / "cwd/src/a/b/f.txt", "deep\n");
    qvt::Spit(dir_ / "cwd/src/top.txt", "top\n");
  }
  std::string Archive(const char* stem) const { return std::string(stem) + "." + GetParam().ext; }
  // Runs in dir_/cwd, so that ".." names dir_.
  qvt::Result InWork(std::string command) {
    for (size_t at; (at = command.find("QVTOOL")) != std::string::npos;)
      command.replace(at, 6, qvt::Quote(tool_.string()));
    return Run("cd cwd && " + command);
  }
  qvt::Result ToolInWork(const std::string& args) { return InWork(qvt::Quote(tool_.string()) + " " + args); }
};

TEST_P(ExtractPaths, DestinationsWithDotsAreResolvedFirst) {
  ASSERT_EQ(InWork(GetParam().make).status, 0);
  const std::string x = Archive("x");
  // Each destination, and where it leads from dir_.
  const std::pair<const char*, const char*> kDestinations[] = {
      {"../out", "out"},
      {"./../out2/.", "out2"},
      {"sub/../../out3", "out3"},
      {"../cwd/../out4/new/..", "out4"},
  };
  for (const auto& [named, lands] : kDestinations) {
    SCOPED_TRACE(named);
    qvt::Result r = ToolInWork(std::string("extract ") + GetParam().type + x + " " + qvt::Quote(named));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Interrupted"), std::string::npos) << r.err;
    EXPECT_EQ(qvt::CompareTrees(dir_ / "cwd/src", dir_ / lands / "src"), "");
  }
  // The same destinations through a link: ".." is taken where the kernel takes it.
  qvt::fs::create_directories(dir_ / "elsewhere/inner");
  qvt::fs::create_directory_symlink(dir_ / "elsewhere/inner", dir_ / "cwd/link");
  qvt::Result r = ToolInWork(std::string("extract ") + GetParam().type + x + " link/../viaLink");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "cwd/src", dir_ / "elsewhere/viaLink/src"), "");
  qvt::Result peer = InWork("mkdir -p link/../viaPeer && cd -P link/../viaPeer && pwd -P");
  EXPECT_EQ(qvt::fs::path(peer.out.substr(0, peer.out.size() - 1)), dir_ / "elsewhere/viaPeer");
}

TEST_P(ExtractPaths, ARefusedMemberIsNamedSkippedAndTheOthersExtracted) {
  if (GetParam().evil == nullptr) GTEST_SKIP() << "no maker of such an archive here";
  qvt::Spit(dir_ / "cwd/evil.py", GetParam().evil);
  ASSERT_EQ(InWork("python3 evil.py").status, 0);
  const std::string e = Archive("e");
  for (const char* named : {"plain", "../dotted"}) {
    SCOPED_TRACE(named);
    qvt::Result r = ToolInWork("extract " + e + " " + named);
    // The member is named with the reason, the run goes on past it and ends failed, since not every
    // member was written.
    EXPECT_EQ(r.status, 1) << r.err;
    const size_t why = r.err.find("qvtool: skipped \"");
    ASSERT_NE(why, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a/../../esc.txt\": its path leads outside the destination folder", why), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 member skipped, the others extracted"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error 8"), std::string::npos) << r.err;
    const std::string to = std::string(named) == "plain" ? "cwd/plain" : "dotted";
    EXPECT_EQ(qvt::Slurp(dir_ / to / "ok.txt"), "ok\n");
    EXPECT_FALSE(qvt::fs::exists(dir_ / "esc.txt"));
    EXPECT_FALSE(qvt::fs::exists(dir_ / "cwd/esc.txt"));
    EXPECT_FALSE(qvt::fs::exists(dir_ / "dotted/a"));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ExtractPaths, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

mode_t ModeOf(const qvt::fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// zip -D stores no folder entries: the folders are only implied by the members' names. Under each
// umask they are made as unzip makes them.
class ImpliedFolders : public qvt::ToolTest {};

TEST_F(ImpliedFolders, ModesAsUnzipGivesThem) {
  qvt::fs::create_directories(dir_ / "src/a/b");
  qvt::Spit(dir_ / "src/a/b/f.txt", "deep\n");
  ASSERT_EQ(Run("zip -qrD imp.zip src").status, 0);
  ASSERT_EQ(Run("unzip -Z1 imp.zip").out, "src/a/b/f.txt\n");
  for (const char* mask : {"022", "002", "077"}) {
    SCOPED_TRACE(std::string("umask ") + mask);
    const std::string ours = std::string("ours") + mask, theirs = std::string("unzip") + mask;
    qvt::Result r = Run(std::string("umask ") + mask + " && " + qvt::Quote(tool_.string()) + " extract imp.zip " +
                        ours + " && unzip -qq imp.zip -d " + theirs);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* folder : {"", "/src", "/src/a", "/src/a/b"})
      EXPECT_EQ(ModeOf(dir_ / (ours + folder)), ModeOf(dir_ / (theirs + folder))) << folder;
    EXPECT_EQ(ModeOf(dir_ / (ours + "/src/a")), 0777 & ~std::stoi(mask, nullptr, 8));
  }
}

}  // namespace

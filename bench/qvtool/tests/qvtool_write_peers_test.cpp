// Archives that qvtool add writes, read by the peer tools: for every method and cipher a peer knows,
// unzip -t, 7z t, python3's zipfile testzip and bsdtar pass, and each peer extracts a tree identical to
// the source, byte for byte. The member headers must name the method that was asked for, so a silent
// fallback to another method fails too. A peer that truly lacks a method is skipped with the reason.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>

#include "QvToolTestSupport.h"

namespace {

using qvt::fs::path;

enum class Peer { kUnzip, k7z, kPython, kBsdtar };

struct MethodCase {
  const char* name;      // test name part
  const char* args;      // qvtool add options
  const char* password;  // "" for none
  int method;            // the Zip method the text member must carry (the real one for AES)
  int aesStrength;       // 0 none, 1 AES-128, 3 AES-256
  // Why each peer cannot read the case; nullptr when it can.
  const char* noUnzip;
  const char* noPython;
  const char* noBsdtar;
};

const char kUnzipOnlyClassic[] = "unzip 6.00 reads only stored, Deflate, Deflate64, bzip2 and traditional encryption";
const char kPythonMethods[] = "python3's zipfile reads only stored, Deflate, bzip2 and LZMA, and no AES";
const char kBsdtarNoDeflate64[] = "libarchive's Zip reader has no Deflate64";
const char kBsdtarNoAesBzip2[] =
    "libarchive 3.6 fails on bzip2 inside AES (7-Zip's own AES bzip2 archives fail there too)";

const MethodCase kCases[] = {
    {"Stored", "--method store", "", 0, 0, nullptr, nullptr, nullptr},
    {"Deflate", "--method deflate --level 6", "", 8, 0, nullptr, nullptr, nullptr},
    {"DeflateLevel9", "--method deflate --level 9", "", 8, 0, nullptr, nullptr, nullptr},
    {"Deflate64", "--method deflate64", "", 9, 0, nullptr, kPythonMethods, kBsdtarNoDeflate64},
    {"Bzip2", "--method bzip2", "", 12, 0, nullptr, nullptr, nullptr},
    {"Lzma", "--method lzma", "", 14, 0, kUnzipOnlyClassic, nullptr, nullptr},
    {"Ppmd", "--method ppmd", "", 98, 0, kUnzipOnlyClassic, kPythonMethods, nullptr},
    {"Xz", "--method xz", "", 95, 0, kUnzipOnlyClassic, kPythonMethods, nullptr},
    {"Zstd", "--method zstd --level 3", "", 93, 0, kUnzipOnlyClassic, kPythonMethods, nullptr},
    {"Traditional", "--method deflate --encrypt zip20", "pass word", 8, 0, nullptr, nullptr, nullptr},
    {"Aes128", "--method deflate --encrypt aes128", "s3cret-128", 8, 1, kUnzipOnlyClassic, kPythonMethods,
     nullptr},
    {"Aes256", "--method deflate --encrypt aes256", "s3cret-256", 8, 3, kUnzipOnlyClassic, kPythonMethods,
     nullptr},
    {"Aes256Bzip2", "--method bzip2 --encrypt aes256", "other pass", 12, 3, kUnzipOnlyClassic, kPythonMethods,
     kBsdtarNoAesBzip2},
};

// name, method, flags and, for AES, strength and real method of every member, as python3 reads the headers.
const char kHeaders[] =
    "import sys, struct, zipfile\n"
    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
    "    m, s, x = i.compress_type, 0, i.extra\n"
    "    while len(x) >= 4:\n"
    "        h, n = struct.unpack('<HH', x[:4])\n"
    "        if h == 0x9901 and n >= 7: s, m = x[8], struct.unpack('<H', x[9:11])[0]\n"
    "        x = x[4 + n:]\n"
    "    print('%s\\t%d\\t%d\\t%d\\t%d' % (i.filename, i.compress_type, i.flag_bits, s, m))\n";

const char kPythonPeer[] =
    "import sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "if len(sys.argv) > 3: z.setpassword(sys.argv[3].encode())\n"
    "bad = z.testzip()\n"
    "if bad is not None: sys.exit('testzip: bad member ' + bad)\n"
    "z.extractall(sys.argv[2])\n";

std::string PeerName(Peer p) {
  switch (p) {
    case Peer::kUnzip: return "Unzip";
    case Peer::k7z: return "SevenZip";
    case Peer::kPython: return "Python";
    case Peer::kBsdtar: return "Bsdtar";
  }
  return "?";
}

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Peer p, std::ostream* os) { *os << PeerName(p); }

class WritePeers : public qvt::ToolTest, public ::testing::WithParamInterface<std::tuple<MethodCase, Peer>> {};

TEST_P(WritePeers, TestsAndExtractsIdentically) {
  const MethodCase& c = std::get<0>(GetParam());
  const Peer peer = std::get<1>(GetParam());
  const char* lacks = peer == Peer::kUnzip    ? c.noUnzip
                      : peer == Peer::kPython ? c.noPython
                      : peer == Peer::kBsdtar ? c.noBsdtar
                                              : nullptr;
  if (lacks) GTEST_SKIP() << lacks;

  qvt::MakeMixedTree(dir_ / "in");
  QVT_ADD_OR_SKIP(Add("out.zip in/src " + std::string(c.args), c.password));

  // The headers carry the method and cipher asked for.
  qvt::Spit(dir_ / "headers.py", kHeaders);
  qvt::Result h = Run("python3 headers.py out.zip");
  ASSERT_EQ(h.status, 0) << h.err;
  const std::string pw = c.password;
  std::string want = "in/src/readme.txt\t" + std::to_string(c.aesStrength ? 99 : c.method) + "\t";
  size_t at = h.out.find(want);
  ASSERT_NE(at, std::string::npos) << "want " << want << " in\n" << h.out;
  std::string line = h.out.substr(at, h.out.find('\n', at) - at);
  int method = 0, flags = 0, strength = 0, real = 0;
  ASSERT_EQ(std::sscanf(line.c_str() + line.find('\t'), "\t%d\t%d\t%d\t%d", &method, &flags, &strength, &real), 4);
  EXPECT_EQ(flags & 1, pw.empty() ? 0 : 1) << line;
  EXPECT_EQ(strength, c.aesStrength) << line;
  EXPECT_EQ(real, c.method) << line;

  const std::string q = qvt::Quote(pw);
  qvt::Result t{0, "", ""}, x{0, "", ""};
  switch (peer) {
    case Peer::kUnzip:
      t = Run("unzip -tqq " + (pw.empty() ? "" : "-P " + q + " ") + "out.zip");
      x = Run("unzip -qq " + (pw.empty() ? "" : "-P " + q + " ") + "out.zip -d x");
      break;
    case Peer::k7z:
      t = Run("7z t -bso0 -bsp0 " + (pw.empty() ? "" : "-p" + q + " ") + "out.zip </dev/null");
      x = Run("7z x -y -bso0 -bsp0 -ox " + (pw.empty() ? "" : "-p" + q + " ") + "out.zip </dev/null");
      break;
    case Peer::kPython:
      qvt::Spit(dir_ / "peer.py", kPythonPeer);
      x = Run("python3 peer.py out.zip x" + (pw.empty() ? "" : " " + q));
      break;
    case Peer::kBsdtar:
      qvt::fs::create_directories(dir_ / "x");
      x = Run("bsdtar " + (pw.empty() ? "" : "--passphrase " + q + " ") + "-xf out.zip -C x");
      break;
  }
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  ASSERT_EQ(x.status, 0) << x.out << x.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "x/in"), "");
}

INSTANTIATE_TEST_SUITE_P(Methods, WritePeers,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Peer::kUnzip, Peer::k7z, Peer::kPython,
                                                              Peer::kBsdtar)),
                         [](const ::testing::TestParamInfo<std::tuple<MethodCase, Peer>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  PeerName(std::get<1>(info.param));
                         });

class WriteTool : public qvt::ToolTest {};

// A wrong password is refused by the peers: the archive really is encrypted with the one given.
TEST_F(WriteTool, EncryptedMembersRefuseAWrongPassword) {
  qvt::MakeMixedTree(dir_ / "in");
  QVT_ADD_OR_SKIP(Add("aes.zip in/src --method deflate --encrypt aes256", "right one"));
  QVT_ADD_OR_SKIP(Add("zc.zip in/src --method deflate --encrypt zip20", "right one"));
  for (const char* a : {"aes.zip", "zc.zip"}) {
    EXPECT_NE(Run(std::string("7z t -bso0 -bsp0 -pwrong ") + a + " </dev/null").status, 0) << a;
    EXPECT_EQ(Run(std::string("7z t -bso0 -bsp0 '-pright one' ") + a + " </dev/null").status, 0) << a;
  }
  EXPECT_NE(Run("unzip -tqq -P wrong zc.zip").status, 0);
  // The password never reaches the command line or the archive in the clear.
  EXPECT_EQ(qvt::Slurp(dir_ / "aes.zip").find("right one"), std::string::npos);
  EXPECT_EQ(qvt::Slurp(dir_ / "zc.zip").find("right one"), std::string::npos);
}

// What qvtool adds, qvtool reads back: test passes and extraction gives the same tree.
TEST_F(WriteTool, OwnTestAndExtractReadWhatAddWrote) {
  qvt::MakeMixedTree(dir_ / "in");
  QVT_ADD_OR_SKIP(Add("own.zip in/src --method deflate"));
  qvt::Result t = Tool("test own.zip");
  EXPECT_EQ(t.status, 0) << t.err;
  qvt::Result x = Tool("extract own.zip x");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "x/in"), "");
}

// WavPack (method 97) has no peer that reads it inside a Zip archive: qvtool reads it back itself. A
// file that is no WAV audio falls back to bzip2 (method 12).
TEST_F(WriteTool, WavPackRoundTripAndFallback) {
  const char make[] =
      "import wave, math, struct\n"
      "with wave.open('in/src/tone.wav', 'wb') as f:\n"
      "    f.setnchannels(2); f.setsampwidth(2); f.setframerate(44100)\n"
      "    f.writeframes(b''.join(struct.pack('<hh', int(8000 * math.sin(i / 20.0)), int(6000 * math.sin(i / 33.0)))\n"
      "                           for i in range(44100)))\n";
  qvt::fs::create_directories(dir_ / "in/src");
  qvt::Spit(dir_ / "make.py", make);
  ASSERT_EQ(Run("python3 make.py").status, 0);
  qvt::Spit(dir_ / "in/src/notes.txt", qvt::TextBytes(5000, 9));
  QVT_ADD_OR_SKIP(Add("wv.zip in/src --method wavpack"));
  qvt::Spit(dir_ / "headers.py", kHeaders);
  qvt::Result h = Run("python3 headers.py wv.zip");
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_NE(h.out.find("in/src/tone.wav\t97\t"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("in/src/notes.txt\t12\t"), std::string::npos) << h.out;
  EXPECT_LT(qvt::fs::file_size(dir_ / "wv.zip"), qvt::fs::file_size(dir_ / "in/src/tone.wav"));
  qvt::Result t = Tool("test wv.zip");
  EXPECT_EQ(t.status, 0) << t.err;
  qvt::Result x = Tool("extract wv.zip x");
  ASSERT_EQ(x.status, 0) << x.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "x/in"), "");
}

// --exclude: a name pattern anywhere, a file by its path, a folder by its path (everything below it).
TEST_F(WriteTool, ExcludesByNameByPathAndByFolder) {
  qvt::MakeMixedTree(dir_ / "in");
  QVT_ADD_OR_SKIP(
      Add("x.zip in/src --method store --exclude '*.bin' --exclude in/src/one.txt --exclude in/src/sub/deeper"));
  qvt::Spit(dir_ / "headers.py", kHeaders);
  qvt::Result h = Run("python3 headers.py x.zip");
  ASSERT_EQ(h.status, 0) << h.err;
  EXPECT_EQ(h.out.find(".bin\t"), std::string::npos) << h.out;
  EXPECT_EQ(h.out.find("src/one.txt\t"), std::string::npos) << h.out;
  EXPECT_EQ(h.out.find("n a m e.txt\t"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("src/readme.txt\t"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("src/sub/xt_connmark.h\t"), std::string::npos) << h.out;
}

// --move removes exactly the archived files and the folders that became empty; a hidden file (not
// archived without --hidden) and an excluded one stay, and so do their folders.
TEST_F(WriteTool, MoveRemovesOnlyWhatWasArchived) {
  qvt::fs::create_directories(dir_ / "src/a/b");
  qvt::fs::create_directories(dir_ / "src/c");
  qvt::Spit(dir_ / "src/a/b/one.txt", "one\n");
  qvt::Spit(dir_ / "src/c/two.txt", "two\n");
  qvt::Spit(dir_ / "src/c/.hidden", "hidden\n");
  qvt::Spit(dir_ / "src/keep.log", "excluded\n");
  last_ = Tool("add m.zip src --method deflate --move --exclude '*.log'");
  if (last_.status == 2) GTEST_SKIP() << "qvtool add answers not supported: " << last_.err;
  // The archive is complete whatever the removal answered.
  qvt::Result x = Run("unzip -qq m.zip -d x");
  ASSERT_EQ(x.status, 0) << x.err << last_.err;
  EXPECT_EQ(qvt::Slurp(dir_ / "x/src/a/b/one.txt"), "one\n");
  EXPECT_EQ(qvt::Slurp(dir_ / "x/src/c/two.txt"), "two\n");
  EXPECT_FALSE(qvt::fs::exists(dir_ / "x/src/c/.hidden"));
  EXPECT_FALSE(qvt::fs::exists(dir_ / "x/src/keep.log"));
  EXPECT_FALSE(qvt::fs::exists(dir_ / "src/a/b/one.txt"));
  EXPECT_FALSE(qvt::fs::exists(dir_ / "src/c/two.txt"));
  EXPECT_FALSE(qvt::fs::exists(dir_ / "src/a")) << "folders that became empty go";
  EXPECT_EQ(qvt::Slurp(dir_ / "src/c/.hidden"), "hidden\n");
  EXPECT_EQ(qvt::Slurp(dir_ / "src/keep.log"), "excluded\n");
}

}  // namespace

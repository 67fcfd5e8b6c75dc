// MP3 (Zip method 94) and JPEG (method 96) members that qvtool add writes: the method each file gets
// under --method best, jpeg and mp3 and at the levels where the choice changes, files the recompressors
// refuse falling back to Deflate64 or bzip2, and the peers' view of the result: zipinfo and 7z name the
// methods, python3 reads the types and each file's CRC-32, unzip -t and 7z t call only the recompressed
// members unsupported. qvtool test passes and qvtool extract gives the files back byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "QvToolTestSupport.h"

namespace {

using qvt::Quote;
using qvt::Spit;

// Per member: its Zip method and whether the stored CRC-32 is the file's.
const char kTypes[] =
    "import sys, zipfile, zlib\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "for i in z.infolist():\n"
    "    if i.is_dir(): continue\n"
    "    crc = zlib.crc32(open(sys.argv[2] + '/' + i.filename, 'rb').read())\n"
    "    print('%s %d %s' % (i.filename, i.compress_type, 'crc-ok' if crc == i.CRC else 'crc-bad'))\n";

// Photos and songs from the peers' encoders, a text file and a binary one.
class RecompressTest : public qvt::ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    qvt::fs::create_directories(dir_ / "in/pics");
    const std::string make =
        "import random, wave, struct, math\n"
        "random.seed(7)\n"
        "w, h = 200, 150\n"
        "px = bytes((x * 3 + y * 5 + random.randint(0, 40)) & 255 for y in range(h) for x in range(w) for c in range(3))\n"
        "open('img.ppm', 'wb').write(b'P6 %d %d 255\\n' % (w, h) + px)\n"
        "f = wave.open('s.wav', 'wb'); f.setnchannels(2); f.setsampwidth(2); f.setframerate(44100)\n"
        "f.writeframes(b''.join(struct.pack('<hh', int(8000 * math.sin(i * 0.05)),"
        " int(3000 * math.sin(i * 0.013) + random.randint(-500, 500))) for i in range(44100 * 2)))\n";
    Spit(dir_ / "make.py", make);
    const qvt::Result r = Run(
        "python3 make.py && cjpeg -quality 85 img.ppm > in/pics/photo.JPG && "
        "cjpeg -quality 70 -progressive img.ppm > in/pics/prog.jpeg && "
        "lame --quiet -b 128 s.wav in/song.mp3 && lame --quiet -m m -V 4 s.wav in/mono.mp3 && rm img.ppm s.wav make.py");
    ASSERT_EQ(r.status, 0) << r.err;
    Spit(dir_ / "in/notes.txt", qvt::TextBytes(20000, 3));
    Spit(dir_ / "in/blob.bin", qvt::RandomBytes(30000, 4));
  }

  // name -> "method crc-ok|crc-bad" for every file of the archive.
  std::map<std::string, std::string> Types(const std::string& zip) {
    // Not "types.py": the script's folder comes first on Python's module path, and zipfile imports the
    // standard types module (Debian's python3 then failed on a circular import).
    Spit(dir_ / "member_types.py", kTypes);
    const qvt::Result r = Run("python3 member_types.py " + Quote(zip) + " .");
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> out;
    std::istringstream lines(r.out);
    std::string name, method, crc;
    while (lines >> name >> method >> crc) out[name] = method + " " + crc;
    return out;
  }

  // qvtool test passes and qvtool extract gives the source tree back.
  void RoundTrip(const std::string& zip) {
    const qvt::Result t = Tool("test " + zip);
    EXPECT_EQ(t.status, 0) << t.out << t.err;
    const qvt::Result x = Tool("extract " + zip + " out_" + zip);
    ASSERT_EQ(x.status, 0) << x.out << x.err;
    EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / ("out_" + zip) / "in"), "");
  }
};

struct ChoiceCase {
  const char* name;
  const char* args;
  // Zip method of in/pics/photo.JPG, in/pics/prog.jpeg, in/song.mp3, in/mono.mp3, in/notes.txt (0: any).
  int photo, prog, song, mono, text;
};

const ChoiceCase kChoices[] = {
    // Progressive JPEG files are refused: they fall back to Deflate64.
    {"BestLevel0", "--method best --level 0", 96, 9, 94, 94, 0},
    {"BestLevel6", "--method best", 96, 9, 94, 94, 0},
    {"BestLevel2", "--method best --level 2", 96, 9, 12, 12, 0},
    // Forced: what the recompressor refuses (the other kind, text) takes the method's fallback.
    {"Jpeg", "--method jpeg", 96, 9, 9, 9, 9},
    {"Mp3", "--method mp3", 12, 12, 94, 94, 12},
};

class RecompressChoiceTest : public RecompressTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(RecompressChoiceTest, MethodsPeersAndRoundTrip) {
  const ChoiceCase& c = GetParam();
  QVT_ADD_OR_SKIP(Add("a.zip in " + std::string(c.args)));
  const std::map<std::string, int> want = {{"in/pics/photo.JPG", c.photo}, {"in/pics/prog.jpeg", c.prog},
                                           {"in/song.mp3", c.song},         {"in/mono.mp3", c.mono},
                                           {"in/notes.txt", c.text}};
  const auto types = Types("a.zip");
  int recompressed = 0;
  for (const auto& [name, method] : want) {
    ASSERT_TRUE(types.count(name)) << name;
    if (method != 0) {
      EXPECT_EQ(types.at(name), std::to_string(method) + " crc-ok") << name;
    } else {
      EXPECT_NE(types.at(name).find("crc-ok"), std::string::npos) << name;
    }
    if (method == 94 || method == 96) ++recompressed;
  }
  RoundTrip("a.zip");

  const qvt::Result zi = Run("zipinfo a.zip");
  const qvt::Result sl = Run("7z l -slt a.zip");
  EXPECT_EQ(zi.out.find("u096") != std::string::npos, c.photo == 96) << zi.out;
  EXPECT_EQ(zi.out.find("u094") != std::string::npos, c.song == 94) << zi.out;
  EXPECT_EQ(sl.out.find("Method = Jpeg") != std::string::npos, c.photo == 96) << sl.out;
  EXPECT_EQ(sl.out.find("Method = MP3") != std::string::npos, c.song == 94) << sl.out;

  // The peers pass every other member and call ours unsupported.
  const qvt::Result ut = Run("unzip -t a.zip");
  for (const auto& [name, method] : want) {
    if (method == 0) continue;  // the best method for text may be one unzip lacks
    const bool ours = method == 94 || method == 96;
    const std::string skip = "skipping: " + name;
    EXPECT_EQ(ut.out.find(skip) != std::string::npos, ours) << ut.out;
    if (!ours) {
      EXPECT_NE(ut.out.find("testing: " + name), std::string::npos) << ut.out;
    }
  }
  const qvt::Result st = Run("7z t a.zip");
  size_t unsupported = 0;
  for (size_t at = st.out.find("Unsupported Method"); at != std::string::npos;
       at = st.out.find("Unsupported Method", at + 1))
    ++unsupported;
  for (size_t at = st.err.find("Unsupported Method"); at != std::string::npos;
       at = st.err.find("Unsupported Method", at + 1))
    ++unsupported;
  EXPECT_EQ(unsupported, static_cast<size_t>(recompressed)) << st.out << st.err;
  EXPECT_EQ(st.out.find("CRC Failed"), std::string::npos) << st.out;
  EXPECT_EQ(st.out.find("Data Error"), std::string::npos) << st.out;
}

INSTANTIATE_TEST_SUITE_P(Options, RecompressChoiceTest, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// Files that look like photos and songs but are not: the recompressors refuse them and the members fall
// back, readable by the peers.
TEST_F(RecompressTest, RefusedFilesFallBackAndPeersExtractThem) {
  qvt::fs::remove_all(dir_ / "in");
  qvt::fs::create_directories(dir_ / "in");
  Spit(dir_ / "in/fake.jpg", "\xFF\xD8\xFF\xE0 not really a JPEG " + qvt::TextBytes(5000, 8));
  Spit(dir_ / "in/fake.mp3", "ID3 not an MP3 stream " + qvt::RandomBytes(5000, 9));
  Spit(dir_ / "in/truncated.jpg", std::string("\xFF\xD8", 2));
  QVT_ADD_OR_SKIP(Add("a.zip in --method best --level 0"));
  const auto types = Types("a.zip");
  EXPECT_EQ(types.at("in/fake.jpg"), "9 crc-ok");
  EXPECT_EQ(types.at("in/fake.mp3"), "12 crc-ok");
  // Two bytes grow under Deflate64: the best-method rule stores them instead.
  EXPECT_EQ(types.at("in/truncated.jpg"), "0 crc-ok");
  RoundTrip("a.zip");
  const qvt::Result u = Run("mkdir uz && cd uz && unzip -q ../a.zip");
  EXPECT_EQ(u.status, 0) << u.out << u.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "uz/in"), "");
  const qvt::Result s = Run("7z x -oz7 a.zip");
  EXPECT_EQ(s.status, 0) << s.out << s.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "z7/in"), "");
}

// AES-256 members of both methods come back with their password.
TEST_F(RecompressTest, Aes256MembersRoundTrip) {
  QVT_ADD_OR_SKIP(Add("a.zip in --method best --level 0 --encrypt aes256", "photo pass"));
  Spit(dir_ / ".pw", "photo pass\n");
  const qvt::Result t = Tool("test a.zip --password-fd 3 3<.pw");
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  const qvt::Result x = Tool("extract a.zip out --password-fd 3 3<.pw");
  ASSERT_EQ(x.status, 0) << x.out << x.err;
  EXPECT_EQ(qvt::CompareTrees(dir_ / "in", dir_ / "out/in"), "");
  const qvt::Result sl = Run("7z l -slt a.zip");
  EXPECT_NE(sl.out.find("AES-256"), std::string::npos) << sl.out;
}

}  // namespace

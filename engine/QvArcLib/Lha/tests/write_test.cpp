// What the library writes: headers of levels 0 to 2 and members of every method it encodes, read back
// by lhasa, jlha, 7z and bsdtar (each on the methods it reads) byte for byte; incompressible data is
// stored, and a header too large for its buffer is refused before anything is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "QvArcLib/Lha/tests/LhaTestCoder.h"

using QvArcLib::LhError;

namespace {

// Builds a small source tree, packs it with the library and checks that the result can be read
// back, first by the library itself and then by whichever external tools are installed. One tree
// is made per header level and shared by the methods tried at that level; its map of names to
// bytes is the reference for the comparisons. The empty directory and the link are not in that
// map, so they are checked by separate assertions. A second test needs no tree: it builds one
// oversized header by hand and checks the refusal.
struct Tree {
  qvtest::TempDir dir;
  std::string root;
  std::map<std::string, std::string> files;  // stored name -> bytes
  explicit Tree(bool long_name) : root(dir / "src") {
    std::mt19937 rng(5);
    std::string random(65536, '\0');
    for (auto& c : random) c = static_cast<char>(rng());
    std::string text;
    while (text.size() < 100000) text += "line of text number " + std::to_string(text.size()) + "\n";
    // The last name is split into two literals because a hex escape takes as many hex digits as
    // follow it: written in one piece, the "de" after \xb6 would be read as part of the escape.
    files = {{"empty", ""},
             {"one", "x"},
             {"random.bin", random},
             {"run300", std::string(300, 'r')},
             {"text.txt", text},
             {"d1/d2/nested.txt", text.substr(0, 5000)},
             {"\xc3\xbcnic\xc3\xb6"
              "de.txt",
              "utf-8 name"}};
    // Level 0 keeps its header length in a single byte, so the 231-character name is added for
    // levels 1 and 2 only.
    if (long_name) files[std::string(231, 'n')] = "long name";
    for (const auto& [name, bytes] : files) qvtest::WriteAll(root + "/" + name, bytes);
    std::filesystem::create_directories(root + "/emptydir");
    EXPECT_EQ(::symlink("text.txt", (root + "/link").c_str()), 0);
  }
};

// The level has to be set before Add, which writes the headers. The number passed after the
// pattern is the length of the root plus its slash: for a root "/tmp/x/src" it is 11, which turns
// "/tmp/x/src/one" into "one", the key used in the tree's map.
void MakeArchive(const std::string& archive, const Tree& t, int method, int level) {
  QvArcLib::LhArchive a(archive);
  a.Library().header_level = level;
  lhatest::Add(a, {t.root + "/*"}, static_cast<int>(t.root.size()) + 1, method);
}

std::string Peer(const std::string& cmd, int* rc) { return qvtest::Capture(cmd + " 2>/dev/null", rc); }

TEST(LhaWrite, PeersReadWhatWeWrite) {
  for (int level = 0; level <= 2; ++level) {
    Tree t(level > 0);
    for (int method : {0, 1, 5, 6, 7}) {
      SCOPED_TRACE("level " + std::to_string(level) + " method " + std::to_string(method));
      const std::string archive = t.dir / ("w" + std::to_string(level) + std::to_string(method) + ".lzh");
      MakeArchive(archive, t, method, level);
      // Our own reading.
      auto headers = lhatest::List(archive);
      std::map<std::string, QvArcLib::LhHeader> by_name;
      for (const auto& h : headers) {
        EXPECT_EQ(h.level, static_cast<uint32_t>(level));
        by_name[h.name] = h;
      }
      // Presence is asserted before the lookup because operator[] would insert a default header
      // for a missing name.
      ASSERT_TRUE(by_name.count("link"));
      EXPECT_EQ(by_name["link"].link_target, "text.txt");
      ASSERT_TRUE(by_name.count("emptydir/"));
      EXPECT_EQ(by_name["emptydir/"].method_index, 11);
      const auto& rnd = by_name["random.bin"];
      EXPECT_EQ(rnd.method_index, 0) << "incompressible data is stored";
      EXPECT_EQ(rnd.packed_size, rnd.unpacked_size);
      // With method 0 the text is stored as well, so the check that the requested method was
      // really used applies to the others.
      if (method != 0) {
        EXPECT_EQ(by_name["text.txt"].method_index, method);
      }
      EXPECT_EQ(by_name["one"].method_index, 0);
      auto back = lhatest::ExtractAll(archive, t.dir / ("x" + std::to_string(level) + std::to_string(method)));
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 100000 bytes; the
      // streamed name says which member differed.
      for (const auto& [name, bytes] : t.files) EXPECT_TRUE(back[name] == bytes) << name;

      int rc = 0;
      // A tool that is not installed is passed over without failing, so how much this loop proves
      // depends on the machine.
      if (qvtest::Have("lhasa")) {
        Peer("lhasa -t " + archive, &rc);
        EXPECT_EQ(rc, 0) << "lhasa -t";
        const std::string out = t.dir / ("l" + std::to_string(level) + std::to_string(method));
        std::filesystem::create_directories(out);
        // The exit status of this call is not asserted; the comparison of the extracted files
        // below decides.
        Peer("cd " + out + " && lhasa -xq " + archive, &rc);
        for (const auto& [name, bytes] : t.files)
          EXPECT_TRUE(qvtest::ReadAll(out + "/" + name) == bytes) << "lhasa " << name;
        std::error_code ec;
        EXPECT_EQ(std::filesystem::read_symlink(out + "/link", ec), "text.txt");
        EXPECT_TRUE(std::filesystem::is_directory(out + "/emptydir"));
      }
      if (qvtest::Have("jlha")) {
        std::string o = Peer("jlha t " + archive, &rc);
        EXPECT_EQ(rc, 0) << "jlha t: " << o;
      }
      if (qvtest::Have("7z") && method != 1) {
        Peer("7z t " + archive, &rc);
        EXPECT_EQ(rc, 0) << "7z t";
      }
      if (qvtest::Have("bsdtar") && method != 1) {
        for (const char* name : {"text.txt", "random.bin", "run300", "d1/d2/nested.txt"}) {
          std::string got = Peer("bsdtar -xOf " + archive + " " + name, &rc);
          EXPECT_EQ(rc, 0) << "bsdtar " << name;
          EXPECT_TRUE(got == t.files[name]) << "bsdtar " << name;
        }
      }
    }
  }
}

TEST(LhaWrite, HeaderThatWouldNotFitIsRefused) {
  qvtest::TempDir dir;
  for (int level : {1, 2}) {
    QvArcLib::LzHeader h;
    std::memcpy(h.method, "-lh5-", 5);
    h.level = static_cast<uint8_t>(level);
    h.unix_mode = 0x81A4;
    h.name = std::string(1000, 'n');
    h.user_name = std::string(2000, 'u');
    h.group_name = std::string(1500, 'g');
    lhatest::TestLha lha;
    // The three names alone come to 4500 bytes. A length of 0 is how header_length says that the
    // header does not fit.
    EXPECT_EQ(lha.header_length(h), 0u);
    QvArcLib::LhaFile out;
    ASSERT_TRUE(out.Open(dir / "h", QvArcLib::LhaFile::kCreate));
    EXPECT_THROW(lha.write_header(out, h), int);
    EXPECT_EQ(out.Size(), 0);
    // Without the group name 3000 bytes of names remain, and the same header fits again; the
    // length must exceed 3000 because the fixed fields come on top.
    h.group_name.clear();
    EXPECT_GT(lha.header_length(h), 3000u);
  }
}

}  // namespace

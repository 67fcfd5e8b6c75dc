// The walk over an archive's headers ends only at a real end mark, and a cut member never decodes past
// its data. Damaged copies of one three-member archive (a raised or impossible packed size, a zeroed
// header byte, a last member running past the end of the file, a file cut inside an -lh7- member) fail
// to list, test and extract with their code; the archive without its end mark, or with bytes after
// it, still lists as lhasa lists it. The decoder stops with a read error when the data it needs are
// not there and never writes more than the original size.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "QvArcLib/Lha/QvLhaFile.h"
#include "QvArcLib/Lha/tests/LhaClassTest.h"
#include "QvArcLib/Lha/tests/LhaTestArchive.h"
#include "QvArcLib/Lha/tests/LhaTestCoder.h"

using namespace QvArcLib;

namespace {

QvLib::FidString Fid(const std::string& s) { return QvLib::FidString(s.c_str()); }

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// Mends the header CRC of the level-2 header at p (our writer puts the CRC record first).
void MendCrc(std::string& s, size_t p) {
  const size_t total = static_cast<uint8_t>(s[p]) | (static_cast<uint8_t>(s[p + 1]) << 8);
  s[p + 27] = s[p + 28] = 0;
  lhatest::TestLha lha;
  const uint32_t crc = lha.calccrc(0, reinterpret_cast<const uint8_t*>(s.data() + p), total);
  s[p + 27] = static_cast<char>(crc);
  s[p + 28] = static_cast<char>(crc >> 8);
}

// Three members (a.txt, b.txt, c.txt) packed with -lh7- at level 2.
struct ThreeMembers {
  qvtest::TempDir dir;
  std::string archive = dir / "three.lzh";
  std::string bytes;
  std::vector<LhHeader> headers;
  std::vector<size_t> starts;
  ThreeMembers() {
    qvtest::WriteAll(dir / "src/a.txt", qvtest::Pattern(40000, 3));
    qvtest::WriteAll(dir / "src/b.txt", std::string(20000, 'b') + "end of b\n");
    qvtest::WriteAll(dir / "src/c.txt", "third member\n");
    {
      LhArchive a(archive);
      lhatest::Add(a, {dir / "src/a.txt", dir / "src/b.txt", dir / "src/c.txt"},
                   static_cast<int>((dir / "src/").size()), 7);
    }
    bytes = qvtest::ReadAll(archive);
    headers = lhatest::List(archive);
    size_t at = 0;
    for (const auto& h : headers) {
      starts.push_back(at);
      at += static_cast<size_t>(h.header_size + h.packed_size);
    }
  }
  size_t End() const { return starts.back() + static_cast<size_t>(headers.back().header_size + headers.back().packed_size); }
};

// The library code the walk ends with (0 when it reads every member), and the names read before.
int Walk(const std::string& archive, std::vector<std::string>* names = nullptr) {
  try {
    for (const auto& h : lhatest::List(archive))
      if (names) names->push_back(h.name);
  } catch (LhError e) {
    return e;
  }
  return 0;
}

TEST(LhaWalk, OnlyARealEndEndsTheWalk) {
  ThreeMembers t;
  ASSERT_EQ(t.headers.size(), 3u);
  ASSERT_EQ(t.bytes.size(), t.End() + 1);  // the end mark
  struct Case {
    const char* what;
    std::function<std::string(const ThreeMembers&)> make;
    int code;  // 0: lists all three members
  };
  const std::vector<Case> cases = {
      {"packed size FFFFFFFF",
       [](const ThreeMembers& t) {
         std::string s = t.bytes;
         Put32(s, t.starts[1] + 7, 0xFFFFFFFF);
         MendCrc(s, t.starts[1]);
         return s;
       },
       131},
      {"packed size raised by one",
       [](const ThreeMembers& t) {
         std::string s = t.bytes;
         Put32(s, t.starts[0] + 7, static_cast<uint32_t>(t.headers[0].packed_size + 1));
         MendCrc(s, t.starts[0]);
         return s;
       },
       -1},
      {"packed size raised onto a zero byte",
       [](const ThreeMembers& t) {
         std::string s = t.bytes;
         // Member 2's header holds zero bytes (its high size bytes); land on the first of them.
         const size_t zero = s.find('\0', t.starts[1] + 2);
         Put32(s, t.starts[0] + 7, static_cast<uint32_t>(t.headers[0].packed_size + zero - t.starts[1]));
         MendCrc(s, t.starts[0]);
         return s;
       },
       131},
      {"a zero byte where member 2 starts",
       [](const ThreeMembers& t) {
         std::string s = t.bytes;
         s[t.starts[1]] = 0;
         return s;
       },
       131},
      {"the last member runs past the end",
       [](const ThreeMembers& t) {
         std::string s = t.bytes.substr(0, t.End());
         Put32(s, t.starts[2] + 7, static_cast<uint32_t>(t.headers[2].packed_size + 5));
         MendCrc(s, t.starts[2]);
         return s;
       },
       131},
      {"cut inside member 1", [](const ThreeMembers& t) { return t.bytes.substr(0, t.starts[0] + 5000); }, 131},
      {"cut inside member 2's header", [](const ThreeMembers& t) { return t.bytes.substr(0, t.starts[1] + 10); }, 19},
      {"no end mark", [](const ThreeMembers& t) { return t.bytes.substr(0, t.End()); }, 0},
      {"bytes after the end mark", [](const ThreeMembers& t) { return t.bytes + "trailing bytes, no header"; }, 0},
      {"zero padding after the end mark", [](const ThreeMembers& t) { return t.bytes + std::string(127, '\0'); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = t.dir / "case.lzh";
    qvtest::WriteAll(path, c.make(t));
    std::vector<std::string> names;
    const int code = Walk(path, &names);
    if (c.code < 0)
      EXPECT_NE(code, 0);
    else
      EXPECT_EQ(code, c.code);
    if (code == 0) {
      EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
      if (qvtest::Have("lhasa")) {
        // lhasa lists the same members.
        const std::string listed = qvtest::Capture("lhasa l " + path);
        for (const char* n : {"a.txt", "b.txt", "c.txt"}) EXPECT_NE(listed.find(n), std::string::npos) << n;
      }
      continue;
    }
    // Through the archive class: load fails with the code; a test or an extraction of an archive
    // loaded before it was damaged fails with it too, never as success with members missing.
    const int expect = QvLhaFile::TranslateLhaErrorCodes(code);
    QvLib::QvErrorInfo err;
    {
      QvLhaFile file(Fid(path));
      EXPECT_FALSE(file.Load(0, -1, nullptr, err));
      EXPECT_EQ(err.id, expect);
    }
    const std::string damaged = qvtest::ReadAll(path);
    qvtest::WriteAll(path, t.bytes);
    QvLhaFile file(Fid(path));
    lhatest::StatusCallback cb;
    file.SetCallbacks(&cb);
    ASSERT_TRUE(file.Load(0, -1, nullptr, err));
    qvtest::WriteAll(path, damaged);
    EXPECT_FALSE(lhatest::Test(file, err));
    EXPECT_EQ(err.id, expect);
    const std::string out = t.dir / "out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    auto opt = lhatest::ExtractOptions(file, out);
    EXPECT_FALSE(file.ExtractFiles(opt, err));
    EXPECT_EQ(err.id, expect);
  }
}

// A -lh7- member cut inside its data: the bits it lacks are a read error, not zeros.
TEST(LhaWalk, CutMemberIsAReadErrorAndNothingPastTheSize) {
  qvtest::TempDir dir;
  // Text, then a long run of zeros: zeros decoded for the missing bytes would match its CRC.
  const std::string data = qvtest::Pattern(30000, 9) + std::string(70000, '\0');
  qvtest::WriteAll(dir / "in", data);
  lhatest::TestLha lha;
  lha.method_index = 7;
  LhaFile in, packed;
  ASSERT_TRUE(in.Open(dir / "in", LhaFile::kRead));
  ASSERT_TRUE(packed.Open(dir / "packed", LhaFile::kCreate));
  uint64_t unpacked = 0, size = 0;
  char method[5];
  lha.encode_lzhuf(in, packed, data.size(), unpacked, size, "in", method);
  ASSERT_TRUE(packed.Close());
  ASSERT_EQ(std::memcmp(method, "-lh7-", 5), 0);
  const std::string coded = qvtest::ReadAll(dir / "packed");
  ASSERT_EQ(coded.size(), size);

  struct Case {
    const char* what;
    size_t file_bytes;    // bytes of coded data in the file
    uint64_t packed;      // the packed size the decoder is given
    uint64_t original;    // the original size it is given
    bool fails;
  };
  const std::vector<Case> cases = {
      {"whole", coded.size(), coded.size(), data.size(), false},
      {"file cut, size kept", coded.size() - 4, coded.size(), data.size(), true},
      {"file cut in half", coded.size() / 2, coded.size(), data.size(), true},
      {"packed size short by four", coded.size(), coded.size() - 4, data.size(), true},
      {"packed size short by half", coded.size(), coded.size() / 2, data.size(), true},
      {"original size short by 3", coded.size(), coded.size(), data.size() - 3, false},
      {"original size short by 40001", coded.size(), coded.size(), data.size() - 40001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::WriteAll(dir / "cut", coded.substr(0, c.file_bytes));
    LhaFile src, out;
    ASSERT_TRUE(src.Open(dir / "cut", LhaFile::kRead));
    ASSERT_TRUE(out.Open(dir / "out", LhaFile::kCreate));
    uint64_t read = 0;
    int thrown = 0;
    uint32_t crc = 0;
    try {
      crc = lha.decode_lzhuf(src, &out, c.original, c.packed, "cut", 7, read);
    } catch (int e) {
      thrown = e;
    }
    ASSERT_TRUE(out.Close());
    const std::string got = qvtest::ReadAll(dir / "out");
    // Never more than the original size.
    EXPECT_LE(got.size(), c.original);
    if (c.fails) {
      EXPECT_EQ(thrown, 14);
    } else {
      EXPECT_EQ(thrown, 0);
      EXPECT_EQ(got, data.substr(0, c.original));
      if (c.original == data.size()) {
        EXPECT_EQ(crc, lha.calccrc(0, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
      }
    }
  }
}

}  // namespace

// Archives with bytes in front of the Zip data (a self-extractor's program, a launcher script,
// padding) whose offsets count from the start of the Zip data: zip's archives of every kind with stubs
// of 1, 89 and 1,024 bytes load as python reads them, with message 692 and read-only; zip -A's
// adjusted form loads without either. The repair scan counts the same bytes. Hostile forms (stubs
// with record look-alikes, shifts that lead nowhere, truncation) end with their codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Load/QvZipFile.h"
#include "QvArcLib/Zip/Repair/QvZipArchiveReport.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvArcLib/Zip/Repair/QvZipSpanScanSource.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipt::Quote;
using zipt::Sh;

namespace {

// name, local header offset, CRC-32 and sizes of every member, as python reads them.
const char kOffsets[] =
    "import sys, zipfile\n"
    "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
    "    print('%s\\t%d\\t%d\\t%d\\t%d' % (i.filename, i.header_offset, i.CRC, i.file_size, i.compress_size))\n";

// Records each message with its level and text.
struct TextCallback : QvArcCallback {
  bool ProcessMessage(QvLib::QvErrorLevel level, const QvLib::QvMsg& m) override {
    seen.push_back({m.id, level, std::string(m.Render().Utf8())});
    return true;
  }
  struct Seen {
    int id;
    QvLib::QvErrorLevel level;
    std::string text;
  };
  int Count(int id) const {
    int n = 0;
    for (const Seen& s : seen) n += s.id == id;
    return n;
  }
  std::string Text(int id) const {
    for (const Seen& s : seen)
      if (s.id == id) return s.text;
    return std::string();
  }
  std::vector<Seen> seen;
};

struct Stubbed {
  explicit Stubbed(const std::string& path) : zip(QvLib::FidString(path.c_str())) { zip.SetCallbacks(&cb); }
  bool Load() { return zip.Load(0, -1, nullptr, err); }
  TextCallback cb;
  QvZipFile zip;
  QvLib::QvErrorInfo err;
};

// A stub of n bytes: a launcher script padded with text, no record signature in it.
std::string Stub(size_t n) {
  std::string s = "#!/bin/sh\nexec unzip -o \"$0\" -d \"${TMPDIR:-/tmp}/unpacked\"\nexit 0\n";
  while (s.size() < n) s += "padding line of the stub\n";
  s.resize(n);
  return s;
}

// The tree the archives hold; without the incompressible file the whole archive is smaller than the
// largest stub.
void MakeTree(const zipt::TempDir& t, bool incompressible = true) {
  std::filesystem::create_directories(t / "tree/sub/deeper");
  std::filesystem::create_directories(t / "tree/empty");
  zipt::WriteFile(t / "tree/a.txt", std::string(5000, 'a') + "end\n");
  zipt::WriteFile(t / "tree/sub/b.bin", std::string("\x01\x02\x03", 3));
  zipt::WriteFile(t / "tree/sub/deeper/c.txt", "deeper\n");
  if (incompressible) Sh("head -c 20000 /dev/urandom > " + Quote(t / "tree/random.bin"));
}

// Reads every member's local header at its offset and checks the name against the central one.
void ReadLocalHeaders(QvZipFile& zip) {
  ASSERT_TRUE(zip.OpenMembersForReading(16384));
  for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
    QvZipEntry* e = zip.Entry(i);
    SCOPED_TRACE(zipt::Utf8(e->name));
    ASSERT_TRUE(zip.ReadBuf()->LSEEK_SPANNED(e->partNumber, static_cast<uint64_t>(e->localHeaderOffset)));
    zip.ReadFixedLocalHeader(*e);
    zip.ReadLocalHeaderFilename(*e);
    zip.ReadLocalHeaderExtraData(*e);
    EXPECT_EQ(e->localName, std::string(e->name.Utf8()));
  }
  zip.CloseSpannedInputFile();
}

std::string Members(QvZipFile& zip) {
  std::ostringstream out;
  for (long long i = 0; i < zip.GetNumberOfFiles(); ++i) {
    const QvZipEntry* e = zip.Entry(i);
    out << zipt::Utf8(e->name) << '\t' << e->localHeaderOffset << '\t' << e->central.crc32 << '\t'
        << e->uncompressedSize << '\t' << e->compressedSize << '\n';
  }
  return out.str();
}

const struct Kind {
  const char* name;
  const char* make;  // run in the test folder, makes k.zip of the tree
  bool adjustable;   // zip -A cannot adjust an archive with Zip64 end records
} kKinds[] = {
    {"stored", "zip -qr -0 k.zip tree", true},
    {"deflate", "zip -qr k.zip tree", true},
    {"descriptors", "zip -qr -fd k.zip tree", true},
    {"streamed", "zip -qr - tree > k.zip", true},
    {"zip64", "zip -qr -fz k.zip tree", false},
    // zip writes Zip64 end records for its standard input that the end record does not ask for.
    {"stdin", "zip -q k.zip - < tree/a.txt", false},
};

}  // namespace

TEST(ZipStub, ArchivesWithBytesInFrontLoadAsPythonReadsThem) {
  zipt::TempDir t;
  MakeTree(t);
  zipt::WriteFile(t / "offsets.py", kOffsets);
  for (const Kind& k : kKinds) {
    std::filesystem::remove(t / "k.zip");
    Sh("cd " + Quote(t.Path()) + " && " + k.make);
    const std::string plain = zipt::ReadFile(t / "k.zip");
    for (size_t n : {1, 89, 1024}) {
      SCOPED_TRACE(std::string(k.name) + " with " + std::to_string(n) + " bytes in front");
      zipt::WriteFile(t / "s.zip", Stub(n) + plain);
      Stubbed s(t / "s.zip");
      ASSERT_TRUE(s.Load()) << s.err.id;
      EXPECT_EQ(s.err.id, 0);
      EXPECT_EQ(Members(s.zip), Sh("python3 " + Quote(t / "offsets.py") + " " + Quote(t / "s.zip")));
      ASSERT_EQ(s.cb.Count(692), 1);
      EXPECT_EQ(s.cb.Text(692), "extra " + std::to_string(n) + " bytes at beginning of Zip file");
      EXPECT_EQ(s.cb.seen[0].level, QvLib::kQvLevelWarning);
      EXPECT_TRUE(s.zip.IsReadOnly());
      ReadLocalHeaders(s.zip);
      // The record report finds every member's local records.
      std::string report;
      for (long long i = 0; i < s.zip.GetNumberOfFiles(); ++i)
        EXPECT_TRUE(QvZipReportMember(s.zip, i, [&](const std::string& line) { report += line; })) << i;

      // The repair scan finds the first local header behind the same count.
      QvZipFileScanSource source;
      ASSERT_TRUE(source.Open(t / "s.zip"));
      QvZipScanner scanner(source);
      QvZipScanResult r = scanner.Scan();
      bool noted = false;
      for (const QvZipScanNote& note : r.notes)
        noted |= note.message == 692 && note.params == std::vector<std::string>{std::to_string(n)};
      EXPECT_TRUE(noted);
    }
    // zip -A counts the offsets from the start of the file: no shift, no message, not read-only.
    if (!k.adjustable) continue;
    zipt::WriteFile(t / "a.zip", Stub(89) + plain);
    Sh("cd " + Quote(t.Path()) + " && zip -qA a.zip");
    Stubbed a(t / "a.zip");
    ASSERT_TRUE(a.Load()) << k.name << " " << a.err.id;
    EXPECT_EQ(Members(a.zip), Sh("python3 " + Quote(t / "offsets.py") + " " + Quote(t / "a.zip"))) << k.name;
    EXPECT_EQ(a.cb.Count(692), 0) << k.name;
    EXPECT_FALSE(a.zip.IsReadOnly()) << k.name;
  }
}

// The stub sits in front of the last part of a split set, which holds the central directory: the
// members in that part and the directory are shifted, the members in earlier parts are not.
TEST(ZipStub, SplitSetWithBytesInFrontOfItsLastPart) {
  zipt::TempDir t;
  std::filesystem::create_directories(t / "src");
  Sh("head -c 150000 /dev/urandom > " + Quote(t / "src/big.bin"));
  for (int i = 0; i < 20; ++i) zipt::WriteFile(t / ("src/small" + std::to_string(i) + ".txt"), std::string(i * 9, 'y'));
  Sh("cd " + Quote(t.Path()) + " && zip -qr -s 64k set.zip src");
  Stubbed plain(t / "set.zip");
  ASSERT_TRUE(plain.Load()) << plain.err.id;
  const std::string want = Members(plain.zip);
  const uint32_t last = static_cast<uint32_t>(plain.zip.GetNumberOfParts() - 1);
  ASSERT_GT(last, 0u);
  ASSERT_EQ(plain.zip.EndOfCDir().startDisk, last);

  zipt::WriteFile(t / "set.zip", Stub(89) + zipt::ReadFile(t / "set.zip"));
  Stubbed s(t / "set.zip");
  ASSERT_TRUE(s.Load()) << s.err.id;
  EXPECT_EQ(s.cb.Count(692), 1);
  ASSERT_EQ(s.zip.GetNumberOfFiles(), plain.zip.GetNumberOfFiles());
  bool inLast = false;
  for (long long i = 0; i < s.zip.GetNumberOfFiles(); ++i) {
    const QvZipEntry* a = plain.zip.Entry(i);
    const QvZipEntry* b = s.zip.Entry(i);
    EXPECT_EQ(b->localHeaderOffset, a->localHeaderOffset + (a->partNumber == last ? 89 : 0)) << zipt::Utf8(a->name);
    inLast |= a->partNumber == last;
  }
  EXPECT_TRUE(inLast);
  ReadLocalHeaders(s.zip);
}

TEST(ZipStub, HostileFormsEndWithTheirCodes) {
  zipt::TempDir t;
  MakeTree(t, false);
  Sh("cd " + Quote(t.Path()) + " && zip -qr k.zip tree && zip -qr -fz z.zip tree");
  const std::string plain = zipt::ReadFile(t / "k.zip");
  const std::string zip64 = zipt::ReadFile(t / "z.zip");
  auto put32 = [](std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
  };
  auto get32 = [](const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + i]);
    return v;
  };
  const std::string stub = Stub(1024);
  const std::string s0 = stub + plain;
  const size_t end = s0.rfind(std::string("PK\x05\x06", 4));
  const uint32_t cdOffset = get32(s0, end + 16), cdSize = get32(s0, end + 12);
  ASSERT_LT(cdOffset + 46, stub.size()) << "the directory's unshifted offset lies inside the stub";

  struct Case {
    const char* what;
    std::string bytes;
    int code;  // 0: loads with the shift
  };
  std::vector<Case> cases;
  {
    // Look-alikes of the end record and the central header in the stub, away from the offsets.
    std::string s = stub;
    s.replace(100, 4, "PK\x05\x06", 4);
    s.replace(300, 4, "PK\x01\x02", 4);
    s.replace(stub.size() - 22, 22, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    cases.push_back({"record look-alikes in the stub", s + plain, 0});
  }
  {
    // A central-header look-alike exactly where the unshifted offset points: it is taken as the
    // directory, whose first record has no name.
    std::string s = stub;
    s.replace(cdOffset, 46, std::string("PK\x01\x02", 4) + std::string(42, '\0'));
    cases.push_back({"central look-alike at the unshifted offset", s + plain, 203});
  }
  {
    std::string s = s0;
    put32(s, end + 12, cdSize + 5000);  // the directory ends after the end record: no shift
    cases.push_back({"directory size past the end records", s, 200});
  }
  {
    std::string s = s0;
    put32(s, end + 12, cdSize - 10);  // the shifted offset lands inside the first central record
    cases.push_back({"shift into the first record", s, 200});
  }
  {
    std::string s = s0;
    put32(s, end + 16, 0xFFFFFF00u);  // far past the end of the file, no Zip64 records
    cases.push_back({"directory offset past the end of the file", s, 11});
  }
  cases.push_back({"cut inside the end record", s0.substr(0, end + 10), 200});
  cases.push_back({"cut inside the directory", s0.substr(0, end - cdSize + 30) + s0.substr(end), 200});
  cases.push_back({"cut inside the stub", s0.substr(0, 500), 200});
  {
    std::string s = stub + zip64;
    const size_t z = s.rfind(std::string("PK\x06\x06", 4));
    s[z] = 'Q';  // the Zip64 end record neither at the locator's offset nor before the locator
    cases.push_back({"Zip64 end record gone", s, 200});
  }
  {
    std::string s = stub + zip64;
    const size_t z = s.rfind(std::string("PK\x06\x06", 4));
    put32(s, z + 48, get32(s, z + 48) + 5);  // the directory's shift differs from the Zip64 record's
    cases.push_back({"Zip64 record and directory shifted apart", s, 200});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zipt::WriteFile(t / "bad.zip", c.bytes);
    Stubbed s(t / "bad.zip");
    if (c.code == 0) {
      ASSERT_TRUE(s.Load()) << s.err.id;
      EXPECT_EQ(s.cb.Text(692), "extra 1024 bytes at beginning of Zip file");
      ReadLocalHeaders(s.zip);
      continue;
    }
    EXPECT_FALSE(s.Load());
    EXPECT_EQ(s.err.id, c.code);
    EXPECT_EQ(s.err.level, QvLib::kQvLevelFatal);
    EXPECT_EQ(s.zip.GetNumberOfFiles(), 0);
    EXPECT_EQ(s.cb.Count(692), 0);
  }

  // A member whose shifted offset points past the end of the file loads and fails when it is read.
  {
    std::string s = s0;
    const size_t cd = end - cdSize;
    put32(s, cd + 42, static_cast<uint32_t>(s.size()));
    zipt::WriteFile(t / "bad.zip", s);
    Stubbed l(t / "bad.zip");
    ASSERT_TRUE(l.Load()) << l.err.id;
    ASSERT_TRUE(l.zip.OpenMembersForReading(16384));
    QvZipEntry* e = l.zip.Entry(0);
    if (l.zip.ReadBuf()->LSEEK_SPANNED(e->partNumber, static_cast<uint64_t>(e->localHeaderOffset))) {
      try {
        l.zip.ReadFixedLocalHeader(*e);
        ADD_FAILURE() << "a local header read past the end of the file";
      } catch (const QvLib::QvError& err) {
        EXPECT_EQ(err.GetID(), kQvArcReadPastEnd);
      }
    }
    l.zip.CloseSpannedInputFile();
  }
}

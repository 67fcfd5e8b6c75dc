// Damaged-archive scan: archives damaged by a python script (truncated, central directory removed,
// bytes overwritten in a member, garbage prefixed, streamed with data descriptors) give back at least as
// many good members as zip -FF recovers, each with the original's name and CRC-32; names, notes and
// sizes on the edge cases; hostile inputs full of signatures end with nothing found.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Records/QvZipCheck.h"
#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvArcLib/Zip/Repair/QvZipSpanScanSource.h"
#include "QvArcLib/Zip/Split/QvSpanInput.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipt::Quote;
using zipt::Sh;
using zipt::TempDir;

namespace {

std::string Fixtures() { return zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests/scanfixtures.py"; }

// The file is named after its kind, so one directory can hold several damaged archives side by
// side.
std::string MakeDamaged(const TempDir& dir, const std::string& kind) {
  std::string path = dir / (kind + ".zip");
  Sh("python3 " + Quote(Fixtures()) + " damaged " + kind + " " + Quote(path));
  return path;
}

// The scanner works through the source it is given, so the source is declared first and outlives
// it. The result is returned by value and can be used after both are gone.
QvZipScanResult ScanFile(const std::string& path) {
  QvZipFileScanSource source;
  EXPECT_TRUE(source.Open(path));
  QvZipScanner scanner(source);
  return scanner.Scan();
}

// Scans a string in memory, which lets a test build its input byte by byte. The bytes must stay
// unchanged until the scan returns.
QvZipScanResult ScanBytes(const std::string& bytes) {
  QvZipMemoryScanSource source(bytes.data(), bytes.size());
  QvZipScanner scanner(source);
  return scanner.Scan();
}

int ZipFFGood(const TempDir& dir, const std::string& damaged) {
  std::string fixed = dir / "ff.zip";
  Sh("yes | zip -FF " + Quote(damaged) + " --out " + Quote(fixed) + " >/dev/null", false);
  // std::stoi throws if the script prints no number, so a broken count fails the test and is not
  // taken for 0.
  return std::stoi(Sh("python3 " + Quote(Fixtures()) + " goodcount " + Quote(fixed)));
}

// The parameters must match in number, order and text, so a note with the right number about
// another member does not count.
bool HasNote(const QvZipScanResult& r, int message, const std::vector<std::string>& params) {
  for (const QvZipScanNote& n : r.notes)
    if (n.message == message && n.params == params) return true;
  return false;
}

// name -> CRC-32 of the undamaged members the script starts from.
std::map<std::string, uint32_t> Originals(const TempDir& dir) {
  std::string path = dir / "orig.zip";
  // The fixed seed makes the generated members the same on every run, so their CRCs can be
  // compared with those found in damaged archives that were made by separate calls of the script.
  std::string code =
      "import sys,random,zipfile;sys.path.insert(0," + Quote(zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests") +
      ");import scanfixtures as s;open(sys.argv[1],'wb').write(s.base(random.Random(9)));"
      "[print(i.filename,i.CRC) for i in zipfile.ZipFile(sys.argv[1]).infolist()]";
  std::string out = Sh("python3 -c " + Quote(code) + " " + Quote(path));
  std::map<std::string, uint32_t> m;
  std::istringstream in(out);
  std::string name;
  unsigned long crc;
  while (in >> name >> crc) m[name] = static_cast<uint32_t>(crc);
  return m;
}

}  // namespace

// Two limits apply to each kind: a fixed count of members the damage leaves intact, and whatever
// zip -FF recovers from the same file.
TEST(ZipScan, DamagedArchivesGiveBackAtLeastWhatZipFFRecovers) {
  TempDir dir;
  std::map<std::string, uint32_t> originals = Originals(dir);
  ASSERT_EQ(originals.size(), 20u);
  struct Case {
    const char* kind;
    size_t expectAtLeast;  // members the damage leaves intact
  } cases[] = {{"truncated", 14}, {"nocd", 20}, {"overwritten", 19}, {"prefixed", 20}, {"shortsize", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string path = MakeDamaged(dir, c.kind);
    QvZipScanResult r = ScanFile(path);
    size_t good = 0;
    for (const QvZipScanMember& m : r.members) {
      // Also guards the next statement, as operator[] on the map would quietly add a zero CRC for
      // a name it does not know.
      ASSERT_TRUE(originals.count(m.fixedName)) << m.fixedName;
      EXPECT_EQ(m.crc32, originals[m.fixedName]) << m.fixedName;
      // Every member found must have the right name and CRC, but only those whose data passed the
      // test count towards the limits.
      if (m.check == QvZipDataCheck::kPassed) ++good;
    }
    EXPECT_GE(good, c.expectAtLeast);
    EXPECT_GE(good, static_cast<size_t>(ZipFFGood(dir, path)));
  }
}

TEST(ZipScan, OverwrittenMemberIsSkippedByNameAndTheNextOneFound) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "overwritten"));
  std::set<std::string> names;
  for (const QvZipScanMember& m : r.members) names.insert(m.fixedName);
  // The member with overwritten data must not appear at all, and note 699 names it, so the loss is
  // reported. Finding m06.bin shows that the scan picks up again right after the damage.
  EXPECT_FALSE(names.count("m05.txt"));
  EXPECT_TRUE(names.count("m06.bin"));
  EXPECT_TRUE(HasNote(r, 699, {"m05.txt"}));
}

TEST(ZipScan, PrefixedGarbageIsNotedWithItsLength) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "prefixed"));
  // The 100 bytes in front appear both as the parameter of note 692 and as the offset of the first
  // header: offsets are counted from the start of the file, not from the first member.
  EXPECT_TRUE(HasNote(r, 692, {"100"}));
  ASSERT_EQ(r.members.size(), 20u);
  EXPECT_EQ(r.members[0].headerOffset, 100);
}

// A streamed header has no usable sizes or CRC, so the scan must find the end of the data and the
// descriptor itself, then complete the header from them.
TEST(ZipScan, StreamedMembersTakeTheirSizesFromTheDescriptor) {
  TempDir dir;
  std::string path = MakeDamaged(dir, "streamed");
  QvZipScanResult r = ScanFile(path);
  ASSERT_EQ(r.members.size(), 6u);
  for (size_t k = 0; k < r.members.size(); ++k) {
    const QvZipScanMember& m = r.members[k];
    EXPECT_EQ(m.fixedName, "s" + std::to_string(k) + ".txt");
    EXPECT_EQ(m.check, QvZipDataCheck::kPassed);
    EXPECT_TRUE(m.hadDescriptor);
    EXPECT_TRUE(m.descriptorFound);
    // Bit 3 is cleared because the header now carries its own sizes and CRC; the descriptor is
    // remembered only in hadDescriptor and descriptorFound.
    EXPECT_EQ(m.local.flags & 8, 0);
    // The text is 18 bytes repeated 50 + 40k times: 900 bytes for the first member, 4500 for the
    // sixth.
    EXPECT_EQ(m.uncompressedSize, 18u * (50 + 40 * k));
    EXPECT_EQ(m.local.crc32, m.crc32);
    EXPECT_EQ(m.local.compressedSize, m.compressedSize);
  }
  EXPECT_GE(r.members.size(), static_cast<size_t>(ZipFFGood(dir, path)));
  // Members follow one another exactly: no gap notes.
  for (const QvZipScanNote& n : r.notes) EXPECT_NE(n.message, 682);
}

TEST(ZipScan, ShortStoredSizeIsCorrectedFromTheDecodedData) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "shortsize"));
  ASSERT_GE(r.members.size(), 2u);
  const QvZipScanMember& m = r.members[1];
  EXPECT_EQ(m.fixedName, "m01.txt");
  // The fixture's header claims 7 bytes fewer than the data really has. If decoding ends after 120
  // bytes, note 687 must read 113 and then 120, the stored size first.
  std::string stored = std::to_string(m.compressedSize - 7);
  EXPECT_TRUE(HasNote(r, 687, {stored, std::to_string(m.compressedSize)}));
}

TEST(ZipScan, ZeroLengthNameGetsAMadeUpName) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "zeroname"));
  ASSERT_EQ(r.members.size(), 2u);
  EXPECT_EQ(r.members[0].fixedName, "!!file01.dat");
  // The made-up name goes into the header record as well as fixedName, so the two cannot disagree
  // when the member is written out.
  EXPECT_EQ(r.members[0].local.name, "!!file01.dat");
  EXPECT_EQ(r.members[1].fixedName, "second");
  // With no name to quote, note 677 refers to the member by its position; note 680 then gives the
  // name it received.
  EXPECT_TRUE(HasNote(r, 677, {"#1"}));
  EXPECT_TRUE(HasNote(r, 680, {"!!file01.dat"}));
}

TEST(ZipScan, NamesAreMadeSafe) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "badnames"));
  ASSERT_EQ(r.members.size(), 2u);
  EXPECT_EQ(r.members[0].fixedName, "abs/lead.txt");
  EXPECT_EQ(r.members[1].fixedName, "wild_card_.txt");
  // Backslashes become slashes and leading ones are removed. Control characters and <, >, | and
  // the quote each turn into an underscore. A name of slashes alone ends up empty. Without the
  // UTF-8 flag the byte 0xE9 is converted to the two bytes C3 A9; with it, those two bytes pass
  // through unchanged.
  struct {
    const char* in;
    bool utf8;
    const char* out;
  } table[] = {{"\\\\x\\y", false, "x/y"}, {"a\x01<b>|\"", false, "a__b___"}, {"//", false, ""},
               {"caf\xc3\xa9", true, "caf\xc3\xa9"}, {"caf\xe9", false, "caf\xc3\xa9"}};
  for (auto& t : table) EXPECT_EQ(QvZipScanner::SafeName(t.in, t.utf8), t.out) << t.in;
}

TEST(ZipScan, HeaderPlausibilityScores) {
  // version, method, time, date, compressed, uncompressed, name length -> points
  struct {
    // The first row, with 600 points, is the reference. The fourth differs from it only in time
    // and date: 0xFFFF means hour 31 and minute 63, and date 0 has month 0 and day 0, which costs
    // 100 points.
    uint16_t v, method, time, date;
    uint32_t c, u;
    uint16_t n;
    int points;
  } table[] = {
      {20, 8, 0x2000, 0x5021, 10, 100, 5, 600},
      {0x1500, 14, 0x2000, 0x5021, 10, 100, 5, 550},
      {0x1A00 | 64, 50, 0x2000, 0x5021, 10, 100, 5, 300},
      {20, 8, 0xFFFF, 0x0000, 10, 100, 5, 500},
      {20, 8, 0x2000, 0x5021, 1000, 100, 300, 550},
      {20, 8, 0x2000, 0x5021, 5000, 100, 40000, 400},
      {20, 0, 0x2000, 0x5021, 0xFFFFFFFF, 4, 5, 575},
      {20, 0, 0x2000, 0x5021, 50, 0xFFFFFF9Cu, 5, 575},  // u + 100 wraps to 0; u + 1000 to 900
  };
  for (auto& t : table)
    EXPECT_EQ(QvZipScanner::HeaderScore(t.v, t.method, t.time, t.date, t.c, t.u, t.n), t.points)
        << t.v << " " << t.method << " " << t.c << " " << t.n;
}

TEST(ZipScan, HostileInputsFindNothingAndEnd) {
  std::vector<std::string> inputs;
  std::string sigs;
  // 800,000 bytes made of nothing but signatures, so each fourth byte offers a new candidate
  // header.
  for (int i = 0; i < 200000; ++i) sigs += "PK\x03\x04";
  inputs.push_back(sigs);
  // Plausible stored headers, each claiming the rest of the file, packed back to back.
  std::string spam;
  for (int i = 0; i < 20000; ++i) {
    std::string h = "PK\x03\x04";
    // These are the 26 header bytes after the signature, so an index here is the header offset
    // minus 4: time 0x2000 at 6, date 0x5021 at 8, CRC at 10, the two sizes at 14 and 18, name
    // length at 22.
    uint8_t f[26] = {20, 0, 0, 0, 0, 0, 0, 0x20, 0x21, 0x50, 1, 2, 3, 4};
    uint32_t big = 0x00FFFFFF;
    // 0x00FFFFFF is about 16.7 million, while the whole input is 20,000 records of 31 bytes, or
    // 620,000 bytes, so no claimed size can fit.
    for (int k = 0; k < 4; ++k) f[14 + k] = static_cast<uint8_t>(big >> (8 * k)), f[18 + k] = f[14 + k];
    f[22] = 1;
    h.append(reinterpret_cast<const char*>(f), 26);
    h += "n";
    spam += h;
  }
  inputs.push_back(spam);
  // The same with Deflate and data descriptors: the descriptor search may not run past the budget.
  std::string spam8 = spam;
  for (size_t at = 0; at + 31 <= spam8.size(); at += 31) {
    spam8[at + 6] = 8;    // flag bit 3
    spam8[at + 8] = 8;    // method 8
    // Clears the sizes and both length fields, as a streamed header would have them; the name
    // length of 1 is then put back so that each record stays 31 bytes long.
    for (int k = 14; k < 26; ++k) spam8[at + 4 + k] = 0;
    spam8[at + 4 + 22] = 1;
  }
  inputs.push_back(spam8);
  // Headers whose names each run over thousands of later headers.
  std::string longNames = spam;
  // The two bytes give a name length of 0x7FFF, or 32,767 bytes, as much as 1057 whole records.
  for (size_t at = 0; at + 31 <= longNames.size(); at += 31) longNames[at + 26] = '\xff', longNames[at + 27] = 0x7f;
  inputs.push_back(longNames);
  // Three bytes are too short for a signature, and the input after it is empty: the scan must cope
  // with both without reading past the end.
  inputs.push_back(std::string("PK\x03"));
  inputs.push_back(std::string());
  for (const std::string& in : inputs) {
    QvZipScanResult r = ScanBytes(in);
    // That the loop gets here at all is half of the test, since work that grew with the square of
    // the input would not finish in useful time.
    EXPECT_TRUE(r.members.empty());
  }
}

TEST(ZipScan, ReadErrorEndsTheScanWithItsCode) {
  struct Failing : QvZipScanSource {
    long long Size() const override { return 1 << 20; }
    // Claims a size of 1 MiB but fails on any read. The scan must let the error through with its
    // code and not treat it as the end of the file.
    size_t ReadAt(long long, void*, size_t) override { throw QvLib::QvFatalError(12); }
  } source;
  QvZipScanner scanner(source);
  try {
    scanner.Scan();
    FAIL() << "no error";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 12);
  }
}

TEST(ZipScan, NoteSinkSeesNotesInOrderAndMayAbort) {
  TempDir dir;
  std::string path = MakeDamaged(dir, "prefixed");
  QvZipFileScanSource source;
  ASSERT_TRUE(source.Open(path));
  QvZipScanner scanner(source);
  std::vector<int> seen;
  // The sink is called during the scan, and an exception thrown from it ends the scan and reaches
  // the caller unchanged. That is the way to cancel.
  scanner.SetNoteSink([&](const QvZipScanNote& n) {
    seen.push_back(n.message);
    // Waits until more than three notes have come, so the abort happens in the middle of the scan
    // and the order of the first notes can still be checked.
    if (n.message == 685 && seen.size() > 3) throw QvLib::QvFatalError(8);
  });
  try {
    scanner.Scan();
    FAIL() << "no abort";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 8);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], 692);
  EXPECT_EQ(seen[1], 685);
}

// Scans the same file twice, directly and through an open span input. Garbage in front is used so
// that the headers do not start at 0 and a wrong base offset would show.
TEST(ZipScan, ThroughTheSpanInputFindsTheSameMembers) {
  TempDir dir;
  std::string path = MakeDamaged(dir, "prefixed");
  QvZipScanResult direct = ScanFile(path);
  QvZipNullHost host(QvLib::FidString(path.c_str()));
  QvSpanInput input(host);
  ASSERT_TRUE(input.Open(QvLib::FidString(path.c_str()), 0x8000, 0x40));
  QvZipSpanScanSource source(input);
  EXPECT_EQ(source.Size(), static_cast<long long>(zipt::ReadFile(path).size()));
  QvZipScanner scanner(source);
  QvZipScanResult spanned = scanner.Scan();
  ASSERT_EQ(spanned.members.size(), direct.members.size());
  for (size_t k = 0; k < direct.members.size(); ++k) {
    EXPECT_EQ(spanned.members[k].fixedName, direct.members[k].fixedName);
    EXPECT_EQ(spanned.members[k].headerOffset, direct.members[k].headerOffset);
    EXPECT_EQ(spanned.members[k].compressedSize, direct.members[k].compressedSize);
  }
}

TEST(ZipScan, UntestedMethodsAndEncryptedMembersKeepTheirStoredSizes) {
  TempDir dir;
  QvZipScanResult r = ScanFile(MakeDamaged(dir, "methods"));
  ASSERT_EQ(r.members.size(), 2u);
  EXPECT_EQ(r.members[0].fixedName, "b.bz2");
  // The scan does not test this method, but the member is kept with its stored sizes instead of
  // being dropped; the member after it is still found and passes.
  EXPECT_EQ(r.members[0].check, QvZipDataCheck::kUntested);
  EXPECT_EQ(r.members[1].check, QvZipDataCheck::kPassed);

  // Traditional encryption by zip -P: kept untested.
  zipt::WriteFile(dir / "p.txt", std::string(300, 'p'));
  Sh("cd " + Quote(dir.Path()) + " && zip -q -P secret enc.zip p.txt");
  std::string bytes = zipt::ReadFile(dir / "enc.zip");
  // The first central header marks the end of the members. Cutting there leaves the local header
  // and its data as the only source of information.
  size_t cd = bytes.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(cd, std::string::npos);
  bytes.resize(cd);  // central directory removed
  QvZipScanResult e = ScanBytes(bytes);
  ASSERT_EQ(e.members.size(), 1u);
  EXPECT_EQ(e.members[0].check, QvZipDataCheck::kUntested);
  // The encryption flag has to survive, otherwise the encrypted bytes would later be taken for
  // plain data.
  EXPECT_EQ(e.members[0].local.flags & 1, 1);

  QvZipScanResult a = ScanFile(MakeDamaged(dir, "aesmissing"));
  ASSERT_EQ(a.members.size(), 1u);
  // The encrypted enc.bin is dropped, with note 699 giving its name, and the scan goes on to the
  // member behind it.
  EXPECT_EQ(a.members[0].fixedName, "after.txt");
  EXPECT_TRUE(HasNote(a, 698, {""}));
  EXPECT_TRUE(HasNote(a, 699, {"enc.bin"}));
}

TEST(ZipScan, ACustomTesterDecidesAndCorrectsTheSize) {
  TempDir dir;
  std::string path = MakeDamaged(dir, "methods");
  QvZipFileScanSource source;
  ASSERT_TRUE(source.Open(path));
  QvZipScanner scanner(source);
  std::vector<long long> limits;
  // A tester from outside has the first word on each member. Returning kUntested hands the member
  // to the built-in test; any other answer stands. Here the method 12 member, which the built-in
  // test would have kept as untested, is declared bad and disappears from the result.
  scanner.SetDataTester([&](const QvZipScanMember& m, QvZipScanSource&, long long limit, uint64_t& used) {
    limits.push_back(limit);
    if (m.local.method != 12) return QvZipDataCheck::kUntested;  // the built-in test decides
    used = m.compressedSize;
    return QvZipDataCheck::kFailed;
  });
  QvZipScanResult r = scanner.Scan();
  ASSERT_EQ(r.members.size(), 1u);
  EXPECT_EQ(r.members[0].fixedName, "s.txt");
  // One call for each of the two members, including the one that was then rejected. The limit
  // passed for the first is the end of the file.
  ASSERT_EQ(limits.size(), 2u);
  EXPECT_EQ(limits[0], source.Size());
}

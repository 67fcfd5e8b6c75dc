// Record report: the report of a small python-made archive with fixed times matches the golden text
// line for line; the line formats of flags, attributes, hex dumps and unknown table values; damaged and
// hostile archives report what fits and never read past the end.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Repair/QvZipArchiveReport.h"
#include "QvArcLib/Zip/Repair/QvZipInfo.h"
#include "QvArcLib/Zip/Repair/QvZipScanner.h"
#include "QvLib/QvCrc32.h"
#include "ZipTestSupport.h"

using namespace QvArcLib;
using zipt::Quote;
using zipt::Sh;
using zipt::TempDir;

namespace {

// Base for both the fixture script and the stored golden text under data/.
std::string TestsDir() { return zipt::SourceDir() + "/engine/QvArcLib/Zip/Repair/tests"; }

// Collects the report in memory. The sink keeps a pointer to this object, so the object must stay
// alive and in place as long as anything may still write through the sink.
struct Lines {
  std::vector<std::string> lines;
  QvZipInfo::Sink Sink() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
  std::string Text() const {
    std::string t;
    // Every line gets a newline, the last one too, so searches in the text can include the line
    // end and match whole lines.
    for (const std::string& l : lines) t += l + "\n";
    return t;
  }
};

// Reports a file from disk by walking its records through a scan source, without loading it as an
// archive.
std::string ReportFile(const std::string& path, const std::string& name) {
  // Times are shown in local time, so the zone is fixed to keep the text the same on every
  // machine. tzset makes the C library take up the change, which then holds for the rest of the
  // process.
  setenv("TZ", "UTC", 1);
  tzset();
  QvZipFileScanSource source;
  EXPECT_TRUE(source.Open(path));
  struct stat st {};
  stat(path.c_str(), &st);
  Lines out;
  EXPECT_TRUE(QvZipReportArchive(source, name, st.st_mtime, out.Sink()));
  return out.Text();
}

}  // namespace

TEST(ZipReport, SmallArchiveMatchesTheGoldenText) {
  TempDir dir;
  std::string zip = dir / "fixture.zip";
  Sh("python3 " + Quote(TestsDir() + "/scanfixtures.py") + " report " + Quote(zip));
  std::string text = ReportFile(zip, "fixture.zip");
  std::string goldenPath = TestsDir() + "/data/report_golden.txt";
  // With the variable set, the golden text is replaced before it is read back, so that run
  // compares the report with itself. The new text has to be checked by eye before it is kept.
  if (getenv("QV_UPDATE_GOLDEN")) zipt::WriteFile(goldenPath, text);
  std::string golden = zipt::ReadFile(goldenPath);
  // Compare line by line so a failure names the first line that differs.
  std::istringstream a(text), b(golden);
  std::string la, lb;
  int n = 0;
  while (true) {
    // Both reads happen before either result is tested. If one text has 10 lines and the other 12,
    // the eleventh round gives false and true and is reported as a length difference; if both end
    // in the same round, the loop stops without a failure.
    bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
    ++n;
    if (!ga || !gb) {
      EXPECT_EQ(ga, gb) << "length differs at line " << n;
      break;
    }
    ASSERT_EQ(la, lb) << "line " << n;
  }
}

TEST(ZipReport, LineFormats) {
  Lines out;
  QvZipInfo info(out.Sink());
  // 0x0808 has bits 3 and 11 set, giving "yes" for the extended header and for UTF-8 names, while
  // the clear bit 0 still gets its own "not encrypted" line.
  info.PrintGPFlags(0x0808);
  EXPECT_EQ(out.lines.at(0), "    general purpose bit flag (0x0808) (bit 15..0):  0000.1000 0000.1000");
  EXPECT_EQ(out.lines.at(1), "      file security status  (bit 0):                not encrypted");
  EXPECT_EQ(out.lines.at(2), "      extended local header (bit 3):                yes");
  EXPECT_EQ(out.lines.at(3), "      UTF-8 names          (bit 11):                yes");
  // Exactly four lines: the other clear bits are not reported at all.
  ASSERT_EQ(out.lines.size(), 4u);

  out.lines.clear();
  // For Deflate, bits 1 and 2 of the flags give the sub-type: 0x0002 is maximum and 0x0004 is
  // fast. The last argument indents the label by two more columns, while the value stays in the
  // same column.
  info.PrintCompressionMethod(8, 0x0002, false);
  EXPECT_EQ(out.lines.at(0), "    compression method (08):                        deflated");
  EXPECT_EQ(out.lines.at(1), "      compression sub-type (deflation):             maximum");
  out.lines.clear();
  info.PrintCompressionMethod(8, 0x0004, true);
  EXPECT_EQ(out.lines.at(0), "      compression method (08):                      deflated");
  EXPECT_EQ(out.lines.at(1), "        compression sub-type (deflation):           fast");

  out.lines.clear();
  // Host 3 is Unix, where the upper 16 bits hold the file mode and the low byte the MS-DOS
  // attributes. A low byte of 0 is still reported, as "none".
  info.PrintExternalAttributes(3, 0100755u << 16);
  EXPECT_EQ(out.lines.at(0), "      Unix file attributes (100755 octal):          -rwxr-xr-x");
  EXPECT_EQ(out.lines.at(1), "      MS-DOS file attributes (0x00):                none");
  out.lines.clear();
  // The octal 4000 bit is set-user-ID and turns the owner's x into s. 0x31 is 0x01 + 0x10 + 0x20,
  // hence read-only, directory and archive.
  info.PrintExternalAttributes(3, (0104755u << 16) | 0x31);
  EXPECT_EQ(out.lines.at(0), "      Unix file attributes (104755 octal):          -rwsr-xr-x");
  EXPECT_EQ(out.lines.at(1), "      MS-DOS file attributes (0x31):                rdo dir arc");
  out.lines.clear();
  info.PrintExternalAttributes(0, 0x01);
  // A single attribute is written out in full, while several together use the short forms seen
  // above.
  EXPECT_EQ(out.lines.at(1), "      MS-DOS file attributes (0x01):                read-only");

  out.lines.clear();
  // 20 bytes make a heading and two rows, of 16 and 4 bytes. The short row is padded for the 12
  // missing bytes, with 3 columns each in the hex part (36 spaces) and 1 each in the text part, so
  // the text column stays aligned.
  info.PrintFileComment("0123456789abcdefWXYZ", 20);
  ASSERT_EQ(out.lines.size(), 3u);
  EXPECT_EQ(out.lines[1], "    30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66 0123456789abcdef  ");
  EXPECT_EQ(out.lines[2], "    57 58 59 5a " + std::string(36, ' ') + "WXYZ" + std::string(12, ' ') + "  ");

  EXPECT_EQ(QvZipInfo::CompressionMethodString(50), "unknown (50)");
  // The host is the high byte of the version-made-by value, hence the shifts. Unknown numbers are
  // shown in the text and not dropped.
  EXPECT_EQ(QvZipInfo::HostMadeByToString(30 << 8), "unknown (30)");
  EXPECT_EQ(QvZipInfo::HostMadeByToString(18 << 8), "Tandem NSK");
  std::string t;
  // The text is filled in even when the result is false, so a caller can print it without looking
  // at the result.
  EXPECT_FALSE(QvZipInfo::ExtraDataText(0x1234, t));
  EXPECT_EQ(t, "unknown");
  EXPECT_TRUE(QvZipInfo::ExtraDataText(0x7075, t));
  EXPECT_EQ(t, "Unicode Filename");
  // Date 0x5022 is year 40 after 1980, month 1, day 2. Time 0x1883 is hour 3, minute 4 and 3
  // two-second units, hence 03:04:06.
  EXPECT_EQ(QvZipInfo::TimeToString(0x5022, 0x1883), "2020-01-02 03:04:06");
}

// Builds a Unicode name field (0x7075) by hand: a version byte of 1, the CRC-32 of the header's
// name in little-endian order, then the UTF-8 name.
TEST(ZipReport, UnicodeNameShowsFilenameAndOriginal) {
  Lines out;
  QvZipInfo info(out.Sink());
  QvCentralHdr h;
  h.name = "old.txt";
  h.nameLength = 7;
  std::string u = "new\xc3\xa9.txt";
  // The CRC ties the field to the name in the header. With a different value the field would count
  // as stale and the plain name would be used.
  uint32_t crc = QvLib::QvCrc32Update(0, h.name.data(), h.name.size());
  std::string f;
  f += '\x01';
  for (int k = 0; k < 4; ++k) f += static_cast<char>(crc >> (8 * k));
  f += u;
  // Field id and size are both little-endian. The size is 1 + 4 + 9 = 14, which fits the low byte,
  // so the high byte is simply 0.
  h.extra = std::string("\x75\x70", 2) + static_cast<char>(f.size()) + '\0' + f;
  h.extraLength = static_cast<uint16_t>(h.extra.size());
  info.CentralHdrDetails(0, h);
  std::string text = out.Text();
  // The Unicode name takes the place of the header's name, which moves to "original"; the deeper
  // indented "filename" comes from the details of the extra field itself.
  EXPECT_NE(text.find("    filename: new\xc3\xa9.txt\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    original: old.txt\n"), std::string::npos);
  EXPECT_NE(text.find("      filename: new\xc3\xa9.txt\n"), std::string::npos);
}

TEST(ZipReport, DamagedArchivesReportWhatFits) {
  TempDir dir;
  std::string zip = dir / "fixture.zip";
  Sh("python3 " + Quote(TestsDir() + "/scanfixtures.py") + " report " + Quote(zip));
  std::string bytes = zipt::ReadFile(zip);
  // Every cut that keeps the end record; every single byte set to 0xFF.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    // Cutting from the front shifts all the records, so the offsets stored in the end record and
    // the central directory no longer point at them. These runs check no result: they only have to
    // finish without reading outside the buffer.
    std::string damaged = bytes.substr(cut);
    QvZipMemoryScanSource s(damaged.data(), damaged.size());
    Lines out;
    QvZipReportArchive(s, "x", 0, out.Sink());
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    damaged[at] = '\xff';
    QvZipMemoryScanSource s(damaged.data(), damaged.size());
    Lines out;
    // The report is the left operand, so it runs for every position. A changed byte before the
    // last 37 must not stop the report from succeeding; within them either result is accepted.
    EXPECT_TRUE(QvZipReportArchive(s, "x", 0, out.Sink()) || at >= bytes.size() - 22 - 15);
  }
  QvZipMemoryScanSource empty(nullptr, 0);
  Lines out;
  // An empty source has no end record: the result is false and not even a heading is written.
  EXPECT_FALSE(QvZipReportArchive(empty, "x", 0, out.Sink()));
  EXPECT_TRUE(out.lines.empty());
}

// There are two ways to a report, walking the records of a file and reading a loaded archive.
// Giving the end records first and then the members in index order must yield the walked text
// exactly.
TEST(ZipReport, LoadedArchiveReportsTheSameRecords) {
  TempDir dir;
  std::string zip = dir / "fixture.zip";
  Sh("python3 " + Quote(TestsDir() + "/scanfixtures.py") + " report " + Quote(zip));
  std::string walked = ReportFile(zip, "fixture.zip");
  zipt::Loaded loaded(zip);
  ASSERT_TRUE(loaded.Load());
  Lines out;
  QvZipReportEndRecords(loaded.zip, out.Sink());
  for (long long i = 0; i < loaded.zip.GetNumberOfFiles(); ++i) EXPECT_TRUE(QvZipReportMember(loaded.zip, i, out.Sink()));
  EXPECT_EQ(out.Text(), walked);
  // An index with no member behind it is refused with false.
  EXPECT_FALSE(QvZipReportMember(loaded.zip, 3, out.Sink()));
}

TEST(ZipReport, StreamedMembersReportTheirDescriptors) {
  TempDir dir;
  zipt::WriteFile(dir / "a.txt", std::string(900, 'a'));
  // Writing to a pipe, zip cannot go back to fill in the local header, so the CRC and sizes follow
  // the data in a descriptor.
  Sh("cd " + Quote(dir.Path()) + " && zip -q - a.txt | cat > s.zip");
  std::string text = ReportFile(dir / "s.zip", "s.zip");
  EXPECT_NE(text.find("  note: \"real\" crc and sizes are in the extended local header\n"), std::string::npos);
  size_t at = text.find("Extended local dir entry PK0708 (4+12): #1\n");
  ASSERT_NE(at, std::string::npos) << text;
  // The search starts at the descriptor's heading, so the size shown for the local or central
  // header earlier in the text cannot satisfy it.
  EXPECT_NE(text.find("    uncompressed size:                              900 bytes\n", at), std::string::npos);
}

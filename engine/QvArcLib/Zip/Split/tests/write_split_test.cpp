// Split output: part names and sizes, records kept whole, the single-part marker, leftovers of a longer
// earlier split, and removable-disk spanning refused without touching anything. 7z tests the sets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

// Any filesystem error gives -1, so a missing part fails a size check with a readable value and
// nothing is thrown.
int64_t SizeOf(const std::string& p) {
  std::error_code ec;
  auto n = std::filesystem::file_size(p, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

// A split archive of stored members through the span output.
std::vector<std::unique_ptr<QvZipEntry>> WriteSplit(const std::string& path,
                                                    const std::vector<std::pair<std::string, std::string>>& members,
                                                    int64_t partSize) {
  // The entries are returned because ZipPutLocal records each member's part number and header
  // offset in them, which the tests then read. Holding them by pointer keeps their addresses fixed
  // while the vector grows.
  std::vector<std::unique_ptr<QvZipEntry>> entries;
  QvZip64Settings s;
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString(path.c_str()), 2, false, false, true, partSize);
  // The signature takes the first four bytes of part one, so the first local header starts at
  // offset 4.
  ZipPutSig(out, kZipSigDescriptor);
  for (const auto& [name, data] : members) {
    auto e = std::make_unique<QvZipEntry>();
    zipw::PrepareStored(*e, name, data);
    QvZipWriteState st;
    ZipPutLocal(*e, st, out, nullptr, s, kZipSigLocal);
    // An EXPECT is used since gtest's ASSERT macros return without a value and cannot stand in
    // this function.
    EXPECT_TRUE(out.WriteSpanned(data.data(), data.size(), kSpanData));
    entries.push_back(std::move(e));
  }
  std::vector<QvZipEntry*> list;
  for (auto& e : entries) list.push_back(e.get());
  // The directory comes after the last member because it repeats the offsets and part numbers set
  // while the members were written.
  ZipWriteTheCentralAndEndHeaders(out, list, nullptr, s, "", false);
  // CloseSpanned returns the number of buffered bytes that never reached the file, so 0 means
  // nothing was lost.
  EXPECT_EQ(out.CloseSpanned(nullptr, false), 0);
  return entries;
}

}  // namespace

TEST(WriteSplit, PartNames) {
  struct Case {
    const char* archive;
    uint32_t part;
    const char* name;
  } cases[] = {{"/d/report.zip", 1, "/d/report.z01"},
               {"/d/report.zip", 12, "/d/report.z12"},
               {"/d/report.zip", 100, "/d/report.z100"},
               {"/d/report.zipx", 2, "/d/report.zx02"},
               {"/d/report.dat", 1, "/d/report.dat.z01"},
               {"/d/a.b/report", 3, "/d/a.b/report.z03"},
               {"/d/R.ZIP", 1, "/d/R.z01"}};
  // A name ending in .zip or .zipx, in either case, has its extension replaced; other names get
  // the part suffix appended. Numbers are padded to two digits and grow to three from part 100.
  for (const Case& c : cases) EXPECT_EQ(QvSpanOutput::PartName(c.archive, c.part), c.name) << c.archive;
}

TEST(WriteSplit, PartsCutAtTheSizeAndTestedBy7z) {
  zipw::TempDir dir;
  std::string zip = dir / "report.zip";
  // The signature, the 30-byte header and the 7-byte name take 41 bytes, so the data ends at
  // 250041. Two full parts leave 50041 bytes for the last one, where small.txt follows.
  std::string data = zipw::RandomBytes(250000, 7);
  auto entries = WriteSplit(zip, {{"big.bin", data}, {"small.txt", "tail"}}, 100000);
  // Member data fills the first parts exactly; the rest goes to the last part under the final name.
  EXPECT_EQ(SizeOf(dir / "report.z01"), 100000);
  EXPECT_EQ(SizeOf(dir / "report.z02"), 100000);
  // The third part carries the archive's own name, so no file with the number 03 may appear.
  EXPECT_FALSE(std::filesystem::exists(dir / "report.z03"));
  int64_t last = SizeOf(dir / "report.zip");
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 100000);  // no reserve padding is left behind
  EXPECT_EQ(zipw::Le32(zipw::ReadAll(dir / "report.z01"), 0), kZipSigDescriptor);
  EXPECT_EQ(entries[0]->partNumber, 0u);
  EXPECT_EQ(entries[0]->localHeaderOffset, 4);
  // Part numbers in entries count from zero: 2 is the third part, report.zip.
  EXPECT_EQ(entries[1]->partNumber, 2u);
  if (zipw::Have("7z")) {
    std::string out;
    EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && 7z t report.zip", &out), 0) << out;
    EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
    // Extracting into a subfolder keeps the result apart from the parts and allows a byte-for-byte
    // comparison with the source.
    EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && mkdir x && cd x && 7z x -y ../report.zip", &out), 0) << out;
    EXPECT_EQ(zipw::ReadAll(dir / "x/big.bin"), data);
  }
}

TEST(WriteSplit, RecordsMoveWholeToTheNextPart) {
  zipw::TempDir dir;
  std::string zip = dir / "r.zip";
  // The first member ends 10 bytes before the part size: the next local header (30 + 5 bytes) cannot
  // fit and starts the next part at offset 0.
  size_t first = 1000 - 4 - 30 - 5 - 10;
  // Here first is 951, so part one ends at 4 + 30 + 5 + 951 = 990 and only 10 bytes are left.
  auto entries = WriteSplit(zip, {{"a.bin", std::string(first, 'a')}, {"b.bin", std::string(3000, 'b')}}, 1000);
  EXPECT_EQ(SizeOf(dir / "r.z01"), 990);
  EXPECT_EQ(entries[1]->partNumber, 1u);
  // Header offsets are relative to the part that holds the header, not to the whole set.
  EXPECT_EQ(entries[1]->localHeaderOffset, 0);
  EXPECT_EQ(zipw::Le32(zipw::ReadAll(dir / "r.z02"), 0), kZipSigLocal);
  if (zipw::Have("7z")) {
    std::string out;
    EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && 7z t r.zip", &out), 0) << out;
  }
}

TEST(WriteSplit, SinglePartGetsTheMarker) {
  zipw::TempDir dir;
  std::string zip = dir / "one.zip";
  WriteSplit(zip, {{"x.txt", "tiny"}}, 100000);
  EXPECT_FALSE(std::filesystem::exists(dir / "one.z01"));
  std::string b = zipw::ReadAll(zip);
  // When everything fits one part, this marker stands where the split signature was written.
  EXPECT_EQ(b.substr(0, 4), "PK00");
  std::string out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
}

TEST(WriteSplit, LeftoversOfALongerSplitAreDeleted) {
  zipw::TempDir dir;
  // These files stand for an earlier split that had more parts than the new one will have.
  for (int i = 1; i <= 5; ++i) zipw::WriteAll(dir / ("old.z0" + std::to_string(i)), "stale");
  // The member needs 4 + 30 + 1 + 1500 = 1535 bytes, so the new set is old.z01 and old.zip. The
  // old first part must be overwritten and parts 2 to 5 removed.
  WriteSplit(dir / "old.zip", {{"d", zipw::RandomBytes(1500, 3)}}, 1000);
  EXPECT_TRUE(std::filesystem::exists(dir / "old.z01"));
  for (int i = 2; i <= 5; ++i) EXPECT_FALSE(std::filesystem::exists(dir / ("old.z0" + std::to_string(i)))) << i;
  EXPECT_NE(zipw::ReadAll(dir / "old.z01"), "stale");
}

TEST(WriteSplit, SpanningIsRefusedAndErasesNothing) {
  zipw::TempDir dir;
  zipw::WriteAll(dir / "keep.txt", "precious");
  QvSpanOutput out;
  // The exception is caught by hand because its number is checked, not just its type.
  try {
    out.OpenSpanned(QvLib::FidString((dir / "span.zip").c_str()), 2, true, false, false, 0);
    FAIL() << "spanning was accepted";
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 252);
  }
  // The refusal must come before the output is opened or a file is created.
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dir / "span.zip"));
  EXPECT_EQ(zipw::ReadAll(dir / "keep.txt"), "precious");
  // A split without a part size is refused the same way.
  EXPECT_THROW(out.OpenSpanned(QvLib::FidString((dir / "s.zip").c_str()), 2, false, false, true, 0), QvLib::QvError);
}

TEST(WriteSplit, TruncateAndCloseWithBufferedBytes) {
  zipw::TempDir dir;
  std::string path = dir / "t.bin";
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString(path.c_str()), 2, false, false, false, 0);
  ASSERT_TRUE(out.WriteSpanned("0123456789", 10, kSpanData));
  // After this flush ten bytes are in the file; the next six stay in the buffer.
  ASSERT_TRUE(out.FlushSpanned(kSpanData));
  ASSERT_TRUE(out.WriteSpanned("abcdef", 6, kSpanData));
  // Cutting back to the file offset drops the buffered bytes.
  EXPECT_TRUE(out.TruncateSpanned(10, kSpanData));
  EXPECT_EQ(out.Buffered(), 0u);
  // This cut goes below the file offset, so the file itself is shortened from 10 bytes to 4.
  EXPECT_TRUE(out.TruncateSpanned(4, kSpanData));
  EXPECT_EQ(out.FileOffset(), 4);
  // Truncating cannot extend the output: 50 lies beyond the 4 bytes present. The refusal leaves
  // the output usable for the next write.
  EXPECT_FALSE(out.TruncateSpanned(50, kSpanData));
  ASSERT_TRUE(out.WriteSpanned("XY", 2, kSpanData));
  // Closing does not flush. A caller that wants its last bytes kept must call FlushSpanned first;
  // here X and Y are dropped.
  EXPECT_EQ(out.CloseSpanned(nullptr, false), 2);  // never written
  EXPECT_EQ(zipw::ReadAll(path), "0123");
}

TEST(WriteSplit, FailedWriteIsReported) {
  zipw::TempDir dir;
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString((dir / "f.bin").c_str()), 2, false, false, false, 0);
  out.InjectWriteFailureAfter(5);
  // The write succeeds because the bytes only reach the buffer; the injected failure shows at the
  // flush.
  ASSERT_TRUE(out.WriteSpanned("0123456789", 10, kSpanData));
  EXPECT_FALSE(out.FlushSpanned(kSpanData));
  EXPECT_TRUE(out.Failed());
  EXPECT_EQ(out.LastError(), 39);
  QvZipEntry e;
  zipw::PrepareStored(e, "x", "");
  QvZipWriteState st;
  try {
    // The header writer turns the failed output into an exception, so callers need not test a
    // result after each header.
    ZipPutLocal(e, st, out, nullptr, QvZip64Settings(), kZipSigLocal);
    FAIL();
  } catch (const QvLib::QvError& err) {
    EXPECT_EQ(err.GetID(), 13);
  }
  out.CloseSpanned(nullptr, false);
}

TEST(WriteSplit, CentralDirectoryAcrossParts) {
  zipw::TempDir dir;
  std::vector<std::pair<std::string, std::string>> members;
  // Central headers take at least 46 bytes plus the name: 10 × 57 + 30 × 58 = 2310 bytes. That
  // exceeds one 2000-byte part, so the directory has to cross a boundary.
  for (int i = 0; i < 40; ++i) members.push_back({"member" + std::to_string(i) + ".txt", zipw::RandomBytes(100, i)});
  WriteSplit(dir / "many.zip", members, 2000);
  EXPECT_TRUE(std::filesystem::exists(dir / "many.z03"));
  // The folder holds nothing but the parts, so every file in it is checked against the limit.
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) EXPECT_LE(SizeOf(e.path().string()), 2000);
  if (zipw::Have("7z")) {
    std::string out;
    EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && 7z t many.zip", &out), 0) << out;
    EXPECT_NE(out.find("Files: 40"), std::string::npos) << out;
  }
}

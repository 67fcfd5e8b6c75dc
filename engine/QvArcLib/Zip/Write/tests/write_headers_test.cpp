// Member headers written by the writer, checked by the peers: stored archives assembled from our local
// headers, raw data, central headers and end records must pass python's zipfile, zipinfo, unzip and 7z;
// the Zip64 forms start exactly at the limits (shrunk through the settings so small files reach them).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QvArcLib/Zip/Split/QvSpanOutput.h"
#include "QvArcLib/Zip/Records/QvZipExtra.h"
#include "QvArcLib/Zip/Write/QvZipHeaderWriter.h"
#include "QvArcLib/Zip/Write/QvZipRewrite.h"
#include "QvArcLib/Zip/Records/QvZipSigs.h"
#include "QvLib/QvError.h"
#include "WriteTestSupport.h"

using namespace QvArcLib;
using zipw::Quote;
using zipw::Sh;

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

struct Written {
  std::vector<std::unique_ptr<QvZipEntry>> entries;
  QvZipEndSummary end;
};

// Writes the members stored, each local header before its data (with a data descriptor when asked).
Written WriteStored(const std::string& path, const Members& members, const QvZip64Settings& s, bool descriptor = false,
                    int64_t partSize = 0) {
  Written w;
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString(path.c_str()), 2, false, false, partSize > 0, partSize);
  if (partSize > 0) ZipPutSig(out, kZipSigDescriptor);
  for (const auto& [name, data] : members) {
    auto e = std::make_unique<QvZipEntry>();
    zipw::PrepareStored(*e, name, data);
    if (descriptor) e->central.flags |= kZipFlagDescriptor;
    QvZipWriteState st;
    ZipPutLocal(*e, st, out, nullptr, s, kZipSigLocal);
    EXPECT_TRUE(out.WriteSpanned(data.data(), data.size(), kSpanData));
    if (descriptor) ZipPutExtended(*e, out, kZipSigDescriptor);
    w.entries.push_back(std::move(e));
  }
  std::vector<QvZipEntry*> list;
  for (auto& e : w.entries) list.push_back(e.get());
  w.end = ZipWriteTheCentralAndEndHeaders(out, list, nullptr, s, "", false);
  EXPECT_EQ(out.CloseSpanned(nullptr, false), 0);
  return w;
}

// Python's view of every member: name, size, CRC and data check.
std::string PyCheck(const std::string& zip) {
  std::string out;
  int rc = Sh("python3 -c " +
                  Quote("import sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1])\n"
                        "assert z.testzip() is None\n"
                        "for i in z.infolist(): print(i.filename, i.file_size, i.compress_size, '%08x' % i.CRC, "
                        "len(z.read(i)))\n") +
                  " " + Quote(zip),
              &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

QvExtraZip64* CentralZip64(const QvZipEntry& e) {
  return e.centralExtra ? dynamic_cast<QvExtraZip64*>(e.centralExtra->Find(kZipExtraZip64)) : nullptr;
}

}  // namespace

TEST(WriteHeaders, StoredArchivePassesEveryPeer) {
  zipw::TempDir dir;
  std::string zip = dir / "stored.zip";
  Members m = {{"hello.txt", "Hello, world!\n"},
               {"sub/dir/data.bin", zipw::RandomBytes(70000, 1)},
               {"caf\xc3\xa9.txt", "name with a non-ASCII letter"},
               {"empty", ""}};
  Written w = WriteStored(zip, m, QvZip64Settings());
  std::string py = PyCheck(zip);
  EXPECT_NE(py.find("hello.txt 14 14"), std::string::npos) << py;
  EXPECT_NE(py.find("sub/dir/data.bin 70000 70000"), std::string::npos) << py;
  EXPECT_NE(py.find("caf\xc3\xa9.txt"), std::string::npos) << py;
  std::string out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
  EXPECT_EQ(Sh("zipinfo -v " + Quote(zip), &out), 0) << out;
  EXPECT_NE(out.find("minimum software version required to extract:   1.0"), std::string::npos) << out;
  if (zipw::Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
    EXPECT_NE(out.find("Everything is Ok"), std::string::npos) << out;
  }
  // Non-ASCII names carry the UTF-8 flag; ASCII names do not; no Zip64 anywhere.
  EXPECT_EQ(w.entries[2]->central.flags & kZipFlagUtf8, kZipFlagUtf8);
  EXPECT_EQ(w.entries[0]->central.flags & kZipFlagUtf8, 0);
  for (auto& e : w.entries) EXPECT_EQ(CentralZip64(*e), nullptr);
  EXPECT_FALSE(w.end.zip64);
  // Extracted data matches.
  EXPECT_EQ(Sh("cd " + Quote(dir.Path()) + " && mkdir x && cd x && unzip -q ../stored.zip"), 0);
  EXPECT_EQ(zipw::ReadAll(dir / "x/sub/dir/data.bin"), m[1].second);
}

TEST(WriteHeaders, DataDescriptorsPassPeers) {
  zipw::TempDir dir;
  std::string zip = dir / "desc.zip";
  Written w = WriteStored(zip, {{"a.txt", "alpha"}, {"b.txt", zipw::RandomBytes(5000, 2)}}, QvZip64Settings(), true);
  PyCheck(zip);
  std::string out;
  EXPECT_EQ(Sh("unzip -t " + Quote(zip), &out), 0) << out;
  if (zipw::Have("7z")) {
    EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
  }
  // The descriptor follows the data: signature, CRC, 32-bit sizes.
  std::string b = zipw::ReadAll(zip);
  size_t at = 30 + 5 + 5;
  EXPECT_EQ(zipw::Le32(b, at), kZipSigDescriptor);
  EXPECT_EQ(zipw::Le32(b, at + 4), w.entries[0]->central.crc32);
  EXPECT_EQ(zipw::Le32(b, at + 8), 5u);
}

// Sizes at exactly the limit take the Zip64 form; one below stay classic. Shrunk limits let small files
// reach them; the archive must stay readable by python with the real sizes.
TEST(WriteHeaders, Zip64SizeThresholdIsInclusive) {
  struct Case {
    size_t size;
    bool zip64;
  };
  for (Case c : {Case{99, false}, Case{100, true}, Case{101, true}}) {
    zipw::TempDir dir;
    std::string zip = dir / "t.zip";
    QvZip64Settings s;
    s.maxFileSize = 100;
    Written w = WriteStored(zip, {{"f", std::string(c.size, 'x')}}, s);
    QvZipEntry& e = *w.entries[0];
    EXPECT_EQ(e.zip64, c.zip64) << c.size;
    EXPECT_EQ(CentralZip64(e) != nullptr, c.zip64) << c.size;
    EXPECT_EQ(e.VersionNeeded(), c.zip64 ? 45 : 10) << c.size;
    EXPECT_EQ(e.central.uncompressedSize, c.zip64 ? 0xFFFFFFFFu : c.size) << c.size;
    std::string b = zipw::ReadAll(zip);
    // Local header: sizes saturated and a two-value local Zip64 field exactly when Zip64 is used.
    EXPECT_EQ(zipw::Le32(b, 18), c.zip64 ? 0xFFFFFFFFu : c.size);
    EXPECT_EQ(zipw::Le16(b, 28), c.zip64 ? 20 : 0);
    std::string py = PyCheck(zip);
    EXPECT_NE(py.find("f " + std::to_string(c.size) + " " + std::to_string(c.size)), std::string::npos) << py;
  }
}

TEST(WriteHeaders, Zip64OffsetAndCountThresholdsAreInclusive) {
  // The second member's local header starts at 30 + 1 + 50 = 81.
  for (uint64_t limit : {82ull, 81ull, 80ull}) {
    zipw::TempDir dir;
    std::string zip = dir / "o.zip";
    QvZip64Settings s;
    s.maxOffset = limit;
    Written w = WriteStored(zip, {{"a", std::string(50, 'a')}, {"b", "bee"}}, s);
    QvZipEntry& second = *w.entries[1];
    ASSERT_EQ(second.localHeaderOffset, 81);
    bool z = 81 >= limit;
    EXPECT_EQ(second.central.localHeaderOffset, z ? 0xFFFFFFFFu : 81u) << limit;
    EXPECT_EQ(CentralZip64(second) != nullptr, z) << limit;
    if (z) {
      EXPECT_EQ(second.VersionNeeded(), 45);
    }
    // The local header in Zip64 form without a local field: its sizes are small.
    std::string b = zipw::ReadAll(zip);
    EXPECT_EQ(zipw::Le16(b, 81 + 28), 0);
    PyCheck(zip);
  }
  for (uint32_t files : {3u, 4u}) {
    zipw::TempDir dir;
    std::string zip = dir / "n.zip";
    QvZip64Settings s;
    s.maxFiles = files;
    Written w = WriteStored(zip, {{"1", "1"}, {"2", "2"}, {"3", "3"}}, s);
    EXPECT_EQ(w.end.zip64, files == 3) << files;
    std::string py = PyCheck(zip);
    EXPECT_NE(py.find("3 1 1"), std::string::npos) << py;
    std::string out;
    if (zipw::Have("7z")) {
      EXPECT_EQ(Sh("7z t " + Quote(zip), &out), 0) << out;
    }
  }
}

TEST(WriteHeaders, RealLimitsAtExactMaximum) {
  // Fields saturate at the real maxima without real 4 GiB files: the decisions work on the entry.
  QvZip64Settings s;
  QvZipEntry e;
  zipw::PrepareStored(e, "big", "");
  QvZipWriteState st;
  e.uncompressedSize = e.compressedSize = 0xFFFFFFFEll;
  EXPECT_FALSE(ZipUseZip64Format(e, st, s));
  e.uncompressedSize = e.compressedSize = 0xFFFFFFFFll;
  EXPECT_TRUE(ZipUseZip64Format(e, st, s));
  e.uncompressedSize = e.compressedSize = 10;
  e.localHeaderOffset = 0xFFFFFFFFll;
  EXPECT_TRUE(ZipUseZip64Format(e, st, s));
  e.localHeaderOffset = 0;
  e.partNumber = 0xFFFF;
  EXPECT_TRUE(ZipUseZip64Format(e, st, s));
  e.partNumber = 0xFFFE;
  EXPECT_FALSE(ZipUseZip64Format(e, st, s));
  // The central field carries the part number from the limit on.
  e.partNumber = 0xFFFF;
  ZipUpdateZip64CentralHeaderInfo(e, s);
  ASSERT_NE(CentralZip64(e), nullptr);
  EXPECT_TRUE(CentralZip64(e)->HasPartNumber());
  e.partNumber = 3;
  ZipUpdateZip64CentralHeaderInfo(e, s);
  EXPECT_EQ(CentralZip64(e), nullptr);
  EXPECT_EQ(e.central.extraLength, 0);
}

// A compressing member whose compressed size is unknown and whose input is near the limit is prepared
// for Zip64 with a local field but keeps version 2.0; the header rewritten after the data keeps its
// length, and takes version 4.5 with saturated sizes when the data did grow past the limit.
TEST(WriteHeaders, ExpansionAllowanceAndRewriteAfterData) {
  QvZip64Settings s;
  s.maxFileSize = 1000;  // expansion limit 930
  EXPECT_EQ(s.ExpansionLimit(), 930u);
  EXPECT_EQ(QvZip64Settings().ExpansionLimit(), 3994319585ull);
  for (int64_t finalSize : {500, 1000}) {
    zipw::TempDir dir;
    std::string path = dir / "x.zip";
    QvSpanOutput out;
    out.OpenSpanned(QvLib::FidString(path.c_str()), 2, false, false, false, 0);
    QvZipEntry e;
    zipw::PrepareStored(e, "deflated", "");
    e.central.method = 8;
    e.uncompressedSize = 931;
    e.compressedSize = 0;
    QvZipWriteState st;
    ZipPutLocal(e, st, out, nullptr, s, kZipSigLocal);
    EXPECT_EQ(st.localZip64, kLocalZip64Used);
    EXPECT_EQ(e.VersionNeeded(), 20);
    int64_t headerSize = ZipLocalHeaderSize(e);
    EXPECT_EQ(headerSize, 30 + 8 + 20);
    std::string data(static_cast<size_t>(finalSize), 'd');
    ASSERT_TRUE(out.WriteSpanned(data.data(), data.size(), kSpanData));
    e.compressedSize = finalSize;
    ZipRewriteLocalAfterData(e, st, out, nullptr, s, kZipSigLocal);
    EXPECT_EQ(ZipLocalHeaderSize(e), headerSize);
    EXPECT_EQ(out.FileOffset(), headerSize + finalSize);
    ASSERT_EQ(out.CloseSpanned(nullptr, false), 0);
    std::string b = zipw::ReadAll(path);
    ASSERT_EQ(b.size(), static_cast<size_t>(headerSize + finalSize));
    bool grew = finalSize >= 1000;
    EXPECT_EQ(zipw::Le16(b, 4), grew ? 45 : 20);
    EXPECT_EQ(zipw::Le32(b, 18), grew ? 0xFFFFFFFFu : static_cast<uint32_t>(finalSize));
    EXPECT_EQ(zipw::Le16(b, 28), 20);  // the local field stays
  }
  // The same member stored is written classic: its size is known.
  QvZipEntry e;
  zipw::PrepareStored(e, "stored", std::string(931, 's'));
  QvZipWriteState st;
  EXPECT_FALSE(ZipUseZip64Format(e, st, s));
}

TEST(WriteHeaders, VersionsByMethod) {
  QvZip64Settings s;
  struct Case {
    uint16_t method, flags;
    uint8_t made, needed;
  } cases[] = {
      {0, 0, 20, 10},  {0, kZipFlagEncrypted, 20, 20}, {8, 0, 20, 20}, {9, 0, 21, 21}, {10, 0, 25, 25}, {12, 0, 46, 46},
      {14, 0, 63, 63}, {8, kZipFlagPatch, 27, 27}};
  for (const Case& c : cases) {
    QvZipEntry e;
    zipw::PrepareStored(e, "v", "");
    e.central.method = c.method;
    e.central.flags = c.flags;
    ZipUpdateVersionInfo(e, s, kUviRecompute);
    EXPECT_EQ(e.VersionMadeBy(), c.made) << c.method;
    EXPECT_EQ(e.VersionNeeded(), c.needed) << c.method;
    EXPECT_EQ(e.HostMadeBy(), kZipHostUnix);
  }
}

TEST(WriteHeaders, CopyDecisionsDropAndAddZip64) {
  zipw::TempDir dir;
  QvSpanOutput out;
  std::string path = dir / "c.zip";
  out.OpenSpanned(QvLib::FidString(path.c_str()), 2, false, false, false, 0);
  QvZip64Settings s;
  QvZipEntry e;
  zipw::PrepareStored(e, "small", "0123456789");
  ZipAddZip64Extensions(e);
  EXPECT_EQ(e.VersionNeeded(), 45);
  EXPECT_TRUE(ZipCanDropZip64Extensions(e, s, out));
  EXPECT_FALSE(ZipNeedToAddZip64Extensions(e, s, out));
  ZipDropZip64Extensions(e, s);
  EXPECT_FALSE(e.zip64);
  EXPECT_EQ(e.VersionNeeded(), 10);
  // Version 4.7 and above keeps its Zip64 extensions.
  ZipAddZip64Extensions(e);
  e.central.versionNeeded = 47;
  EXPECT_FALSE(ZipCanDropZip64Extensions(e, s, out));
  QvZipEntry big;
  zipw::PrepareStored(big, "big", "");
  big.uncompressedSize = big.compressedSize = 0xFFFFFFFFll;
  EXPECT_TRUE(ZipNeedToAddZip64Extensions(big, s, out));
  out.CloseSpanned(nullptr, false);
}

TEST(WriteHeaders, CommentAndUnicodeFields) {
  QvZipEntry e;
  zipw::PrepareStored(e, "plain.txt", "");
  e.SetComment(QvLib::QvString(L"caf\u00e9 comment"));
  ZipAdjustFilename(e, true);
  ZipAdjustFileComment(e, true);
  ASSERT_TRUE(e.centralExtra);
  auto* field = dynamic_cast<QvExtraUnicodeText*>(e.centralExtra->Find(kZipExtraUnicodeComment));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->check, QvLib::QvCrc32Update(0, e.central.comment.data(), e.central.comment.size()));
  EXPECT_EQ(e.centralExtra->Find(kZipExtraUnicodePath), nullptr);
  // A UTF-8-flagged name needs no Unicode path field.
  QvZipEntry u;
  zipw::PrepareStored(u, "caf\xc3\xa9", "");
  ZipAdjustFilename(u, true);
  EXPECT_TRUE(!u.centralExtra || u.centralExtra->Find(kZipExtraUnicodePath) == nullptr);
}

TEST(WriteHeaders, EmptyArchiveAndDeleteAll) {
  zipw::TempDir dir;
  for (bool del : {false, true}) {
    std::string zip = dir / (del ? "d.zip" : "e.zip");
    QvSpanOutput out;
    out.OpenSpanned(QvLib::FidString(zip.c_str()), 2, false, false, false, 0);
    std::vector<QvZipEntry*> none;
    QvZipEndSummary sum = ZipWriteTheCentralAndEndHeaders(out, none, nullptr, QvZip64Settings(), "", del);
    EXPECT_EQ(out.CloseSpanned(nullptr, false), 0);
    EXPECT_EQ(sum.written, del);
    EXPECT_EQ(zipw::ReadAll(zip).size(), del ? 22u : 0u);
    if (del) PyCheck(zip);
  }
}

TEST(WriteHeaders, PercentSaved) {
  EXPECT_EQ(ZipPercent(1000, 250), 75);
  EXPECT_EQ(ZipPercent(3, 2), 33);
  EXPECT_EQ(ZipPercent(0, 0), 0);
  EXPECT_EQ(ZipPercent(1u << 24, 1u << 23), 50);
}

TEST(WriteHeaders, PipelineFailuresBecomeZipErrors) {
  struct Case {
    int pipe, zip, level;
  } cases[] = {{7001, 4, 40},   {7002, 8, 40},   {7003, 236, 40}, {7030, 236, 40}, {7004, 239, 40},
               {7005, 239, 40}, {7006, 18, 30},  {7007, 12, 30},  {7008, 13, 40},  {7009, 13, 40},
               {7011, 237, 30}, {7012, 238, 30}, {7013, 238, 30}, {7020, 240, 40}, {55, 55, 30}};
  for (const Case& c : cases) {
    try {
      ProcessQvPipeLibError(QvLib::QvSevereError(c.pipe), nullptr);
    } catch (const QvLib::QvError& e) {
      EXPECT_EQ(e.GetID(), c.zip) << c.pipe;
      EXPECT_EQ(e.GetLevel(), c.level) << c.pipe;
    }
  }
  // A full medium turns a write failure into "not enough space".
  zipw::TempDir dir;
  QvSpanOutput out;
  out.OpenSpanned(QvLib::FidString((dir / "full.bin").c_str()), 2, false, false, false, 0);
  out.InjectWriteFailureAfter(0);
  ASSERT_TRUE(out.WriteSpanned("x", 1, kSpanData));
  EXPECT_FALSE(out.FlushSpanned(kSpanData));
  try {
    ProcessQvPipeLibError(QvLib::QvFatalError(7008), &out);
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 24);
  }
  out.CloseSpanned(nullptr, false);
}

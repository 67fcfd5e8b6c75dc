// VMDK descriptor grammar, extent lines, sparse headers, grain tables and the extent set, with their
// codes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "QvArcLib/VDisk/QvExtentTable.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvArcLib/VDisk/QvVmdkExtent.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"
#include "VdTestImages.h"

using namespace VDiskLib;

namespace {

// The code a call throws: 0 when it returns, -1 for the unknown failure of a non-numeric field.
int Code(const std::function<void()>& f) {
  try {
    return qvtest::ErrorId(f);
  } catch (const std::invalid_argument&) {
    // Kept apart from the library's codes so that a case can expect a field that is not a number,
    // such as version=one, in the same code column.
    return -1;
  }
}

// Builds the sections in the order the parser expects. With database false the text stops after
// the extents, which lets a case leave out the last section or put another one in its place.
std::string Descriptor(const std::string& header, const std::string& extents, bool database = true) {
  return "# Disk DescriptorFile\n" + header + "\n# Extent description\n" + extents + "\n" +
         (database ? "# The Disk Data Base\n#DDB\nddb.adapterType = \"ide\"\n" : "");
}

TEST(VDiskVmdkDescriptor, Grammar) {
  const std::string ext = "RW 2048 FLAT \"x-flat.vmdk\" 0\n";
  // 2147483648 is 2^31, one more than a signed 32-bit number holds, and 1ffffffff needs 33 bits.
  // The zero-byte case passes its length, 21 + 1 + 4 = 26, because a plain literal would be cut at
  // the zero. Its text then has a signature but no extents, hence the same code as the case
  // without an extent description.
  const struct { const char* what; std::string text; int code; } cases[] = {
      {"qemu's layout", Descriptor("version=1\nCID=fffffffe\nparentCID=ffffffff\ncreateType=\"monolithicFlat\"", ext), 0},
      {"a line that is no comment first", "junk\n" + Descriptor("version=1", ext), kVdReadFailed},
      {"no signature", "# just a comment\n", kVdReadFailed},
      {"empty", "", kVdReadFailed},
      {"no disk data base", Descriptor("version=1", ext, false), kVdCorrupt},
      {"no extent description", "# Disk DescriptorFile\nversion=1\n", kVdCorrupt},
      {"version too large", Descriptor("version=2147483648", ext), kVdUnsupported},
      {"CID too large", Descriptor("CID=1ffffffff", ext), kVdUnsupported},
      {"version not a number", Descriptor("version=one", ext), -1},
      {"change tracking section", Descriptor("version=1", ext + "# Change Tracking File\nchangeTrackPath=\"x.ctk\"\n"), 0},
      {"section after the extents is not the data base", Descriptor("version=1", ext + "# Something else\n", false), kVdUnsupported},
      {"zero byte ends the text", std::string("# Disk DescriptorFile\0junk", 26), kVdCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh object for each case, so nothing parsed from one text can make the next one pass.
    QvDescriptorFile d;
    EXPECT_EQ(Code([&] { d.ReadString(c.text); }), c.code);
  }
}

TEST(VDiskVmdkDescriptor, KeysLineEndsAndQuotes) {
  QvDescriptorFile d;
  // One text mixes CR LF, LF CR and bare LF, puts an empty line and another comment before the
  // signature, and varies the case of keys, values and section titles. It also has spaces around
  // an equals sign, a 0x prefix, and both kinds of quotes, one of them around a name with a space.
  d.ReadString("\r\n# comment\r\n# DISK DESCRIPTORFILE\r\nVERSION = 3\r\ncid=0x1A2b\n\rparentCID=00000007\n"
               "createtype='TWOGBMAXEXTENTSPARSE'\nparentFileNameHint=\"../far/away/p.vmdk\"\n\n"
               "# Extent Description\nrdonly 100 sparse 'a b.vmdk'\nNOACCESS 10 ZERO\n\n# the disk data base\n");
  EXPECT_EQ(d.version, 3u);
  EXPECT_EQ(d.cid, 0x1A2Bu);
  EXPECT_TRUE(d.has_parent);
  EXPECT_EQ(d.parent_cid, 7u);
  EXPECT_EQ(d.disk_type, kVmdk2GbSparse);
  // Only the last part of the path is kept; the folders in the hint are dropped, as they are for
  // extent names.
  EXPECT_EQ(d.parent_hint, "p.vmdk");
  ASSERT_EQ(d.extents.size(), 2u);
  EXPECT_EQ(d.extents[0].file, "a b.vmdk");
  EXPECT_EQ(d.extents[0].access, kAccessReadOnly);
  EXPECT_EQ(d.extents[1].kind, kExtentZero);
  EXPECT_TRUE(d.extents[1].file.empty());
  // An unknown type name gives kVmdkNone and does not throw, so refusing it is left to the caller.
  EXPECT_EQ(QvVmdkDiskTypeOf("nonsense"), kVmdkNone);
  EXPECT_EQ(QvVmdkDiskTypeOf("vmfsRawDeviceMap"), kVmdkVmfsRdm);
}

TEST(VDiskVmdkDescriptor, ExtentLines) {
  QvExtentDescriptor e;
  e.Read("RW 8192 SPARSE \"other/folder/x.vmdk\"");
  EXPECT_EQ(e.access, kAccessReadWrite);
  // Sizes and offsets are written in sectors and kept in bytes: 8192 * 512 is 4 MiB, and the
  // offset of 10 below becomes 5120. An offset left out counts as 0.
  EXPECT_EQ(e.size, 4u << 20);
  EXPECT_EQ(e.kind, kExtentSparse);
  EXPECT_EQ(e.file, "x.vmdk");
  EXPECT_EQ(e.offset, 0u);
  e.Read("RDONLY 100 FLAT \"f.bin\" 10");
  EXPECT_EQ(e.offset, 5120u);
  // 18014398509481984 is 2^54 sectors, which is 2^63 bytes and too large for a signed 64-bit
  // number; one sector less still fits. The same value as an offset is unsupported and not
  // corrupt, so its range is judged before it is compared with the size. An offset of 10 into 10
  // sectors leaves nothing to read and is refused.
  const struct { const char* line; int code; } cases[] = {
      {"NOACCESS 1 ZERO", 0},
      {"WRITE 1 FLAT \"f\"", kVdUnsupported},
      {"", kVdCorrupt},
      {"RW", kVdCorrupt},
      {"RW 1", kVdCorrupt},
      {"RW 1 WEIRD \"f\"", kVdCorrupt},
      {"RW 1 FLAT", kVdCorrupt},
      {"RW 1 FLAT \"\"", kVdCorrupt},
      {"RW 18014398509481984 FLAT \"f\"", kVdUnsupported},
      {"RW 18014398509481983 FLAT \"f\"", 0},
      {"RW 10 FLAT \"f\" 18014398509481984", kVdUnsupported},
      {"RW 10 FLAT \"f\" 10", kVdCorrupt},
      {"RW ten FLAT \"f\"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Code([&] { QvExtentDescriptor x; x.Read(c.line); }), c.code);
  }
}

// A hosted sparse header of qemu's shape: capacity and grain in sectors.
std::vector<uint8_t> Hosted(uint64_t capacity, uint64_t grain = 128, uint32_t gte = 512) {
  std::vector<uint8_t> h(512);
  // Writes the low n bytes of v with the least significant first, the reverse of the VHD records.
  // The vector starts zeroed, so fields not set here, such as the compression at 77, are 0.
  auto put = [&](size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  std::memcpy(h.data(), "KDMV", 4);
  put(4, 1, 4);
  put(8, 3, 4);
  put(12, capacity, 8);
  put(20, grain, 8);
  // The descriptor starts at sector 1 and takes 20 sectors, so the redundant directory can follow
  // at 21. The main directory is at 64.
  put(28, 1, 8);
  put(36, 20, 8);
  put(44, gte, 4);
  put(48, 21, 8);
  put(56, 64, 8);
  // These line-end bytes sit at odd offsets so that a copy made in text mode, which rewrites line
  // ends, shows up as a damaged header.
  std::memcpy(h.data() + 73, "\x0A\x20\x0D\x0A", 4);
  return h;
}

TEST(VDiskVmdkExtent, HostedHeaderChecks) {
  // Every case starts from the same valid header, so the code it gets comes from its own change.
  // The callback may also resize the vector, as the short case does.
  auto with = [](std::function<void(std::vector<uint8_t>&)> f) {
    auto h = Hosted(8192);
    f(h);
    return h;
  };
  auto put = [](std::vector<uint8_t>& h, size_t at, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) h[at + i] = uint8_t(v >> (8 * i));
  };
  // Grain 8 is too small, 48 is no power of two, and 65536 is valid in form but over the limit,
  // hence the different codes. The case of 4194305 table entries raises the capacity as well: 8192
  // sectors are only 64 grains, and the entry count is cut to the number of grains. With 2^40
  // sectors there are 2^33 grains and the count stays. 2^50 sectors over 128 * 512 need 2^34
  // directory entries.
  const struct { const char* what; std::vector<uint8_t> h; int code; } cases[] = {
      {"qemu's", Hosted(8192), 0},
      {"magic", with([](auto& h) { h[0] = 'X'; }), kVdUnsupported},
      {"capacity 2^54", with([&](auto& h) { put(h, 12, uint64_t{1} << 54, 8); }), kVdUnsupported},
      {"grain 8", with([&](auto& h) { put(h, 20, 8, 8); }), kVdCorrupt},
      {"grain 48", with([&](auto& h) { put(h, 20, 48, 8); }), kVdCorrupt},
      {"grain 65536", with([&](auto& h) { put(h, 20, 65536, 8); }), kVdUnsupported},
      {"descriptor of 129 sectors", with([&](auto& h) { put(h, 36, 129, 8); }), kVdUnsupported},
      {"descriptor offset 2^54", with([&](auto& h) { put(h, 28, uint64_t{1} << 54, 8); }), kVdUnsupported},
      {"redundant directory 2^54", with([&](auto& h) { put(h, 48, uint64_t{1} << 54, 8); }), kVdUnsupported},
      {"directory at the end without compression", with([&](auto& h) { put(h, 56, UINT64_MAX, 8); }), kVdUnsupported},
      {"directory at the end, compressed", with([&](auto& h) { put(h, 56, UINT64_MAX, 8); put(h, 77, 1, 2); }), 0},
      {"line-end bytes", with([](auto& h) { h[74] = 0x0A; }), kVdCorrupt},
      {"compression 2", with([&](auto& h) { put(h, 77, 2, 2); }), kVdUnsupported},
      {"no table entries", with([&](auto& h) { put(h, 44, 0, 4); }), kVdCorrupt},
      {"table entries above 4194304", with([&](auto& h) { put(h, 12, uint64_t{1} << 40, 8); put(h, 44, 4194305, 4); }), kVdUnsupported},
      {"directory entries above 4194304", with([&](auto& h) { put(h, 12, uint64_t{1} << 50, 8); }), kVdUnsupported},
      {"short", with([](auto& h) { h.resize(100); }), kVdShortRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Parse gets the vector's real size, so the 100-byte case is refused for its length and
    // nothing past its end is needed.
    EXPECT_EQ(Code([&] { QvSparseHeader s; s.Parse(c.h.data(), c.h.size()); }), c.code);
  }
}

TEST(VDiskVmdkExtent, GeometryRoundsUp) {
  // 1000 KiB of 64 KiB grains: 16 grains, the last one short; one table of 16 entries.
  auto h = Hosted(2000);
  QvSparseHeader s;
  s.Parse(h.data(), h.size());
  EXPECT_EQ(s.gt_entries, 16u);
  EXPECT_EQ(s.gd_entries, 1u);
  // 16 entries of 4 bytes are 64 bytes, rounded up to a whole sector.
  EXPECT_EQ(s.gt_bytes, 512u);
  // Three full tables cover 512 * 128 * 3 = 196608 sectors; the one sector more needs a fourth
  // directory entry.
  h = Hosted(uint64_t{512} * 128 * 3 + 1);
  // The same object parses a second header, so the entry count cut to 16 by the first one must not
  // carry over.
  s.Parse(h.data(), h.size());
  EXPECT_EQ(s.gt_entries, 512u);
  EXPECT_EQ(s.gd_entries, 4u);
  EXPECT_EQ(s.gt_bytes, 2048u);
}

// A sparse image of header, directory and tables in which every directory entry names the same table.
std::vector<uint8_t> EveryEntryOneTable(uint64_t capacity, uint64_t grain, uint32_t gte, size_t dir_entries) {
  auto h = Hosted(capacity, grain, gte);
  // Both directory copies at sector 1.
  for (size_t at : {48, 56})
    for (int i = 0; i < 8; ++i) h[at + i] = uint8_t(uint64_t{1} >> (8 * i));
  std::vector<uint8_t> f = h;
  // Directory and table share the bytes from sector 1 on, so the file needs room only for the
  // longer of the two. With 4096 entries each that is 512 + 16384 = 16896 bytes.
  f.resize(512 + std::max<size_t>(dir_entries, gte) * 4);
  // Setting the low byte is enough, as the entries are 32-bit little-endian and the rest is zero.
  for (size_t i = 0; i < dir_entries; ++i) f[512 + 4 * i] = 1;  // table at sector 1 (the directory)
  return f;
}

TEST(VDiskVmdkExtent, TablesMayNotOutgrowTheFile) {
  qvtest::TempDir t;
  // The first file is 16896 bytes but asks for 4096 * 4096 * 4 bytes of tables, 64 MiB. In the
  // second, 2^36 sectors make 2^32 grains and, at 1024 per table, 4194304 directory entries: just
  // within the header's limit, yet 16 MiB of directory in a 4608-byte file. The third shares one
  // table between two entries and passes, so sharing alone is no error.
  const struct { const char* what; std::vector<uint8_t> file; int code; } cases[] = {
      {"4096 tables of 4096 entries", EveryEntryOneTable(uint64_t{4096} * 4096 * 16, 16, 4096, 4096), kVdCorrupt},
      {"directory of 4194304 entries", EveryEntryOneTable(uint64_t{4194304} * 4194304 * 16 / 4096, 16, 4194304 / 4096, 64), kVdCorrupt},
      {"two tables of 16 entries", EveryEntryOneTable(32 * 16, 16, 16, 2), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::WriteAll(t / "e.vmdk", std::span<const uint8_t>(c.file));
    QvLib::QvFileIO f(QvLib::FidString((t / "e.vmdk").c_str()));
    ASSERT_TRUE(f.Open(QvLib::kQvOpenBinary, 0x40));
    QvExtentFile e;
    e.file = &f;
    e.file_length = c.file.size();
    // The header has to be read first, because the directory's place and the sizes of the tables
    // come from it.
    EXPECT_EQ(Code([&] { e.ReadFileHeader(0); e.ReadGrainDirectories(); }), c.code);
  }
}

TEST(VDiskVmdkExtent, CacheHoldsFourMiBOfGrains) {
  QvExtentTable t;
  // 4 MiB over 64 KiB is 64 grains, and over 1 MiB it is 4. An 8 MiB grain would give 0, so the
  // capacity is held at one grain or more. One table is used for all three, so SetGrainSize must
  // work the capacity out again each time.
  const struct { uint64_t grain; size_t capacity; } cases[] = {{65536, 64}, {1 << 20, 4}, {8 << 20, 1}};
  for (const auto& c : cases) {
    t.SetGrainSize(c.grain);
    EXPECT_EQ(t.CacheCapacity(), c.capacity);
  }
}

TEST(VDiskVmdkFile, ExtentSetChecks) {
  qvtest::TempDir t;
  // 1 MiB is exactly the 2048 sectors named in the extent line.
  qvtest::WriteAll(t / "x-flat.vmdk", std::string(1 << 20, 'a'));
  const std::string flat = "RW 2048 FLAT \"x-flat.vmdk\" 0\n";
  // Files a and b do not exist, yet two extents of a monolithicSparse are corrupt and not an open
  // failure, so the count is checked before any extent is opened. The parent named d.vmdk is the
  // very file each text is written to. With parentCID ffffffff the hint is ignored: p.vmdk is
  // missing there too, and the open still succeeds.
  const struct { const char* what; std::string text; int code; } cases[] = {
      {"monolithicFlat", Descriptor("createType=\"monolithicFlat\"", flat), 0},
      {"fullDevice", Descriptor("createType=\"fullDevice\"", flat), kVdUnsupported},
      {"no createType", Descriptor("version=1", flat), kVdUnsupported},
      {"custom", Descriptor("createType=custom", flat), kVdUnsupported},
      {"a raw extent", Descriptor("createType=monolithicFlat", "RW 2048 VMFSRAW \"x-flat.vmdk\"\n"), kVdUnsupported},
      {"a sparse extent under a flat type", Descriptor("createType=monolithicFlat", "RW 2048 SPARSE \"x-flat.vmdk\"\n"), kVdUnsupported},
      {"no extents", Descriptor("createType=monolithicFlat", ""), kVdCorrupt},
      {"two extents of a monolithicSparse", Descriptor("createType=monolithicSparse", "RW 8 SPARSE \"a\"\nRW 8 SPARSE \"b\"\n"), kVdCorrupt},
      {"missing extent file", Descriptor("createType=monolithicFlat", "RW 2048 FLAT \"none.vmdk\"\n"), kVdOpenFailed},
      {"not a sparse file", Descriptor("createType=twoGbMaxExtentSparse", "RW 2048 SPARSE \"x-flat.vmdk\"\n"), kVdUnsupported},
      {"parent CID without a hint", Descriptor("parentCID=12\ncreateType=monolithicFlat", flat), kVdParentMismatch},
      {"missing parent", Descriptor("parentCID=12\nparentFileNameHint=\"p.vmdk\"\ncreateType=monolithicFlat", flat), kVdParentOpen},
      {"parent is itself", Descriptor("parentCID=12\nparentFileNameHint=\"d.vmdk\"\ncreateType=monolithicFlat", flat), kVdParentMismatch},
      {"parentCID ffffffff", Descriptor("parentCID=ffffffff\nparentFileNameHint=\"p.vmdk\"\ncreateType=monolithicFlat", flat), 0},
      {"not a descriptor", std::string(600, 'z'), kVdCorrupt},
      {"a bare COWD", "COWD" + std::string(2044, '\0'), kVdCorrupt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The descriptor is overwritten for each case in the same folder, next to x-flat.vmdk, where
    // its extent names are looked up.
    qvtest::WriteAll(t / "d.vmdk", c.text);
    QvVmdkFile d(t / "d.vmdk");
    EXPECT_EQ(Code([&] { d.Open(); }), c.code);
  }
  // A flat extent shorter than its line reads as far as the file goes.
  qvtest::WriteAll(t / "d.vmdk", Descriptor("createType=monolithicFlat", "RW 4096 FLAT \"x-flat.vmdk\"\n"));
  QvVmdkFile d(t / "d.vmdk");
  d.Open();
  // The line promises 4096 sectors, or 2 MiB, but the total follows the 1 MiB that the file really
  // has.
  EXPECT_EQ(d.TotalSize(), 1u << 20);
  std::vector<uint8_t> buf(1024);
  // Sector 2047 is the last one stored, so a request for two sectors returns the count 1 and is
  // not treated as an error.
  EXPECT_EQ(d.ReadSectors(2047, 2048, buf.data(), buf.size()), 1);
  EXPECT_EQ(buf[0], 'a');
  // Three sectors need 1536 bytes and the buffer has 1024. Called directly on QvVmdkFile, a bad
  // request throws kVdReadFailed, where the VHD disks answer -1.
  EXPECT_EQ(Code([&] { d.ReadSectors(0, 2, buf.data(), buf.size()); }), kVdReadFailed);
  EXPECT_EQ(Code([&] { d.ReadSectors(-1, 0, buf.data(), buf.size()); }), kVdReadFailed);
}

}  // namespace

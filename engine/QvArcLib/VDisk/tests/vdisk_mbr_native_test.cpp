// The MBR partition layer over disks held in memory, and plain folders as file systems.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "QvArcLib/VDisk/QvMBR.h"
#include "QvArcLib/VDisk/QvNative.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVdWalk.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"
#include "VdTestImages.h"

using namespace VDiskLib;

namespace {

// Writes one 16-byte entry of the table at byte 446. Slot 1 starts at 462, and slot 3 ends at 510,
// right before the signature; slot must be 0 to 3, as nothing checks it.
void PutEntry(std::vector<uint8_t>& d, int slot, uint8_t status, uint8_t type, uint32_t lba, uint32_t count) {
  uint8_t* e = d.data() + 446 + 16 * slot;
  e[0] = status;
  e[1] = 1;
  e[2] = 0xC1;  // sector 1, cylinder bits 8 and 9 set
  e[3] = 2;
  e[4] = type;
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = uint8_t(lba >> (8 * i));
    e[12 + i] = uint8_t(count >> (8 * i));
  }
}

// A disk of sectors sectors whose sector n holds the byte n & 0xFF, with a table in sector 0.
std::vector<uint8_t> Disk(size_t sectors) {
  // Every sector is filled with its own number, so the first byte of a read tells which disk
  // sector it came from. The mark repeats after 256 sectors; the 64-sector disks used here stay
  // unambiguous.
  std::vector<uint8_t> d(sectors * 512);
  for (size_t s = 0; s < sectors; ++s) std::fill_n(d.begin() + s * 512, 512, uint8_t(s));
  std::fill_n(d.begin(), 512, 0);
  d[510] = 0x55;
  d[511] = 0xAA;
  return d;
}

// Takes the disk by value, since the layer gets its own copy and the caller's table stays usable.
// The result is 0 when Open raises no error.
int OpenCode(std::vector<uint8_t> d) {
  QvMBR mbr(std::make_shared<vdtest::MemDisk>(std::move(d)));
  return qvtest::ErrorId([&] { mbr.Open(); });
}

TEST(VDiskMbr, TablesAndTheirCodes) {
  auto good = Disk(64);
  PutEntry(good, 1, 0x00, 7, 8, 40);
  // Copied after the entry was written, so the missing signature is the only difference from the
  // good disk.
  auto unsigned_ = good;
  unsigned_[511] = 0;
  auto empty = Disk(64);
  const struct { const char* what; std::vector<uint8_t> disk; int code; } cases[] = {
      {"empty first entry, partition in the second", good, 0},
      {"no 0x55 0xAA", unsigned_, kVdNoPartition},
      {"four empty entries", empty, kVdNoPartition},
      {"sector 0 unreadable", {}, kVdNoPartition},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OpenCode(c.disk), c.code);
  }
  // Only this check depends on the fixtures; the cases above run without them.
  if (vdtest::Fixtures::Get().Ready()) {
    // A bare volume without a partition table.
    EXPECT_EQ(OpenCode(vdtest::Slurp(vdtest::Fx("a-part.img"))), kVdNoPartition);
  }
}

TEST(VDiskMbr, FirstNonEmptyEntryAndItsFields) {
  auto d = Disk(64);
  // Slots 0 and 2 stay empty, so both Open and NextPartition have to step over a gap.
  PutEntry(d, 1, 0x80, 0x83, 8, 40);
  PutEntry(d, 3, 0x00, 7, 50, 10);
  QvMBR mbr(std::make_shared<vdtest::MemDisk>(d));
  mbr.Open();
  const QvPartitionEntry* e = mbr.Current();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->first_lba, 8u);
  EXPECT_EQ(e->sector_count, 40u);
  EXPECT_EQ(e->start_sector, 1);
  // The top two bits of 0xC1 are cylinder bits 8 and 9 (3 * 256) and byte 3 adds 2, giving 770;
  // the low six bits are sector 1.
  EXPECT_EQ(e->start_cylinder, 2 + 256 * 3);
  EXPECT_TRUE(mbr.IsActive());
  EXPECT_EQ(mbr.TypeOfPartition(), 0);  // not NTFS, still the one used
  std::vector<uint8_t> bpb;
  ASSERT_TRUE(mbr.GetBPB(bpb));
  // The partition's first sector is disk sector 8, which is filled with 8.
  EXPECT_EQ(bpb[0], 8);
  ASSERT_TRUE(mbr.NextPartition());
  EXPECT_EQ(mbr.TypeOfPartition(), 1);
  EXPECT_FALSE(mbr.NextPartition());
  mbr.ResetToBeginning();
  EXPECT_EQ(mbr.Current()->first_lba, 8u);
}

TEST(VDiskMbr, ReadsStayInsideThePartition) {
  auto d = Disk(64);
  // The partition covers disk sectors 8 to 47, addressed from here on as 0 to 39.
  PutEntry(d, 0, 0x80, 7, 8, 40);
  QvMBR mbr(std::make_shared<vdtest::MemDisk>(d));
  mbr.Open();
  // Eight sectors, or exactly one cluster of the 4096 bytes set below.
  std::vector<uint8_t> buf(8 * 512);
  EXPECT_EQ(mbr.ReadSectors(0, 0, buf.data(), buf.size()), 1);
  EXPECT_EQ(buf[0], 8);
  EXPECT_EQ(mbr.ReadSectors(39, 39, buf.data(), buf.size()), 1);
  EXPECT_EQ(buf[0], 47);
  EXPECT_EQ(mbr.ReadSectors(39, 40, buf.data(), buf.size()), -1);
  EXPECT_EQ(mbr.ReadSectors(3, 2, buf.data(), buf.size()), -1);
  // The last sector is included in the range: 0 to 8 is nine sectors, 4608 bytes against a buffer
  // of 4096.
  EXPECT_EQ(mbr.ReadSectors(0, 8, buf.data(), buf.size()), -1);  // buffer too small
  EXPECT_EQ(mbr.ReadClusters(0, 0, buf.data(), buf.size()), -1);  // no cluster size yet
  mbr.SetClusterSize(4096);
  EXPECT_EQ(mbr.ReadClusters(4, 4, buf.data(), buf.size()), 1);  // sectors 32..39, the last ones
  EXPECT_EQ(buf[0], 40);
  EXPECT_EQ(mbr.ReadClusters(5, 5, buf.data(), buf.size()), -1);
  EXPECT_EQ(mbr.ReadClusters(0, 1, buf.data(), buf.size()), -1);  // buffer too small
  // 2^32 cut to 32 bits would be 0, a cluster that can be read, so the range check must work on
  // the full 64-bit number.
  EXPECT_EQ(mbr.ReadClusters(int64_t{1} << 32, int64_t{1} << 32, buf.data(), buf.size()), -1);
  mbr.Close();
  EXPECT_EQ(mbr.ReadSectors(0, 0, buf.data(), buf.size()), -1);
}

TEST(VDiskFactory, ExtensionsAndPaths) {
  qvtest::TempDir t;
  qvtest::WriteAll(t / "disk.img", std::string(4096, 'x'));
  qvtest::WriteAll(t / "disk.VHD", std::string(100, 'x'));
  EXPECT_EQ(qvtest::ErrorId([&] { QvCreateVirtualDisk(t / "disk.img"); }), kVdUnsupported);
  EXPECT_EQ(qvtest::ErrorId([&] { QvCreatePartition(t / "disk.img"); }), kVdUnsupported);
  // The upper-case extension is still taken as VHD: the error is about the 100 bytes, less than
  // the format's 512-byte footer.
  EXPECT_EQ(qvtest::ErrorId([&] { QvCreatePartition(t / "disk.VHD"); }), kVdVhdTooShort);
  EXPECT_EQ(qvtest::ErrorId([&] { QvCreatePartition(t / "none.vhd"); }), kVdNotAFile);
  std::filesystem::create_directory(t / "folder.vmdk");
  EXPECT_EQ(qvtest::ErrorId([&] { QvCreatePartition(t / "folder.vmdk"); }), kVdNotAFile);
  // No x.VmDk was written, so the class is chosen from the extension alone, in any case, before
  // the file is needed.
  EXPECT_NE(dynamic_cast<QvVmdkFile*>(QvCreateVirtualDisk(t / "x.VmDk").get()), nullptr);
}

TEST(VDiskNative, TreeIsListedDepthFirstAndLinksAreNotEntered) {
  qvtest::TempDir t;
  const std::string root = t / "tree";
  qvtest::WriteAll(root + "/a.txt", "alpha");
  qvtest::WriteAll(root + "/sub/b.txt", "beta");
  qvtest::WriteAll(root + "/sub/deeper/c.txt", "gamma");
  std::filesystem::create_directory(root + "/empty");
  // This link leads to sub itself; a walk that followed it would descend without end.
  ASSERT_EQ(symlink(".", (root + "/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink("../a.txt", (root + "/sub/link.txt").c_str()), 0);
  ASSERT_EQ(symlink("/etc/passwd", (root + "/outside").c_str()), 0);

  // The trailing slash must not show up doubled in the entries' paths, which are compared with
  // root + "/sub/b.txt" below.
  QvNative fs(root + "/");
  std::vector<std::string> seen;
  std::map<std::string, QvVFileInfo> entries;
  ASSERT_TRUE(QvWalkFileSystem(fs, [&](const QvVFileInfo& e, const QvLib::FidString& rel) {
    seen.push_back(rel.Utf8());
    entries[rel.Utf8()] = e;
    return true;
  }));
  // The order of names within a folder is left open, so the set is compared sorted and the nesting
  // is checked separately.
  std::vector<std::string> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"a.txt", "empty", "outside", "sub", "sub/b.txt", "sub/deeper",
                                              "sub/deeper/c.txt", "sub/link.txt", "sub/loop"}));
  // Each folder comes before its contents, and its contents follow it without a break.
  auto at = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
  EXPECT_LT(at("sub"), at("sub/b.txt"));
  EXPECT_LT(at("sub/deeper"), at("sub/deeper/c.txt"));
  // sub/deeper holds a single file, so that file has to be the very next entry.
  EXPECT_EQ(at("sub/deeper") + 1, at("sub/deeper/c.txt"));
  // operator[] makes a blank entry for a name the walk missed; the comparison of the sorted list
  // is what reports such a gap.
  EXPECT_TRUE(entries["sub"].attributes.Directory());
  EXPECT_TRUE(entries["sub/loop"].link);
  EXPECT_FALSE(entries["sub/loop"].attributes.Directory());
  EXPECT_EQ(std::string(entries["sub/b.txt"].path.Utf8()), root + "/sub/b.txt");
  EXPECT_EQ(std::string(entries["sub/b.txt"].relative.Utf8()), "sub/b.txt");
  EXPECT_EQ(std::string(entries["sub/b.txt"].name.Utf8()), "b.txt");
  EXPECT_EQ(entries["sub/b.txt"].size, 4);
  EXPECT_TRUE(entries["a.txt"].modified.IsSet());

  auto io = fs.GetFileIO(entries["sub/deeper/c.txt"]);
  ASSERT_TRUE(io && io->Open());
  char buf[16];
  EXPECT_EQ(io->Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "gamma");
  EXPECT_EQ(io->Read(buf, sizeof buf), 0);
  EXPECT_TRUE(io->Close());
  // A link is not read through.
  for (const char* l : {"sub/link.txt", "outside"}) {
    auto lio = fs.GetFileIO(entries[l]);
    // A link still gets a reader, and the refusal comes from Open. It holds for sub/link.txt too,
    // whose target lies inside the tree.
    ASSERT_TRUE(lio);
    EXPECT_FALSE(lio->Open()) << l;
  }
  // A backslash separates folders as well as a slash. A link to a folder, a path climbing above
  // the root and a plain file give no folder.
  EXPECT_TRUE(fs.GetFileFolder(QvLib::FidString("sub\\deeper")));
  EXPECT_FALSE(fs.GetFileFolder(QvLib::FidString("sub/loop")));
  EXPECT_FALSE(fs.GetFileFolder(QvLib::FidString("sub/../..")));
  EXPECT_FALSE(fs.GetFileFolder(QvLib::FidString("a.txt")));
  EXPECT_FALSE(QvNative(root + "/a.txt").GetRootFolder());
  EXPECT_FALSE(QvNative(t / "missing").GetRootFolder());
}

}  // namespace

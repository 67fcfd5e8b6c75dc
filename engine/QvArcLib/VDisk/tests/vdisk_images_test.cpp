// Images made by qemu-img (VHD fixed and dynamic, every VMDK subformat, in a size that is a multiple of
// 2 MiB and one that is no multiple of 64 KiB) read through the layers exactly as qemu-img reads them,
// and their partition as the partition image; plus the images qemu-img cannot make: differencing VHDs,
// 4 MiB VHD blocks, a VMDK child, a stream-optimized image with its directory at the end, an ESX sparse
// extent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "QvArcLib/VDisk/QvMBR.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVhdFile.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"
#include "VdTestImages.h"

using namespace VDiskLib;
using vdtest::Fx;

namespace {

const char* kImages[] = {
    "a-fixed.vhd", "a-dynamic.vhd", "b-fixed.vhd", "b-dynamic.vhd",
    "a-monolithicSparse/disk.vmdk", "a-monolithicFlat/disk.vmdk", "a-twoGbMaxExtentSparse/disk.vmdk",
    "a-twoGbMaxExtentFlat/disk.vmdk", "a-streamOptimized/disk.vmdk",
    "b-monolithicSparse/disk.vmdk", "b-monolithicFlat/disk.vmdk", "b-twoGbMaxExtentSparse/disk.vmdk",
    "b-twoGbMaxExtentFlat/disk.vmdk", "b-streamOptimized/disk.vmdk"};

TEST(VDiskImages, EveryFormReadsAsQemuReadsIt) {
  VD_NEED_FIXTURES();
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    const auto expect = vdtest::Slurp(Fx(std::string(name) + ".raw"));
    ASSERT_FALSE(expect.empty());
    // Requests that do not line up with blocks or grains as well as large ones.
    EXPECT_TRUE(vdtest::OpenAndRead(Fx(name), 2048) == expect);
    EXPECT_TRUE(vdtest::OpenAndRead(Fx(name), 77) == expect);
  }
}

// Requests of sizes that take turns, so that a grain or block read whole for a small request is read
// again by a large one and the other way round.
std::vector<uint8_t> ReadInTurns(VDiskLib::QvVirtualDisk& disk, const std::vector<int64_t>& chunks) {
  std::vector<uint8_t> all, buf;
  for (int64_t s = 0, turn = 0;; ++turn) {
    const int64_t chunk = chunks[size_t(turn) % chunks.size()];
    buf.resize(size_t(chunk) * 512);
    const int64_t got = disk.ReadSectors(s, s + chunk - 1, buf.data(), buf.size());
    if (got <= 0) break;
    all.insert(all.end(), buf.begin(), buf.begin() + got * 512);
    if (got < chunk) break;
    s += chunk;
  }
  return all;
}

TEST(VDiskImages, SmallAndLargeRequestsInTurnReadAsQemuReadsIt) {
  VD_NEED_FIXTURES();
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    const auto expect = vdtest::Slurp(Fx(std::string(name) + ".raw"));
    auto disk = QvCreateVirtualDisk(Fx(name));
    disk->Open();
    EXPECT_TRUE(ReadInTurns(*disk, {1, 300, 2, 7, 129, 8}) == expect);
  }
}

// A sparse image cut inside its last stored grain: requests that reach that grain fail, small ones
// (through the grain cache) and large ones (read in place) alike.
TEST(VDiskImages, SparseVmdkCutInsideAGrainFailsReadsOfThatGrain) {
  VD_NEED_FIXTURES();
  qvtest::TempDir t;
  const std::string cut = t / "disk.vmdk";
  std::filesystem::copy_file(Fx("a-monolithicSparse/disk.vmdk"), cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 1000);
  for (int64_t chunk : {2048, 128, 3, 1}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(qvtest::ErrorId([&] { vdtest::OpenAndRead(cut, chunk); }), kVdReadFailed);
  }
}

// Every run of sectors a disk says lies in one of its files as it is holds what reading those sectors
// gives; compressed images locate nothing, and a partition never locates past its end.
TEST(VDiskImages, LocatedSectorsHoldWhatReadingThemGives) {
  VD_NEED_FIXTURES();
  std::vector<std::string> names(std::begin(kImages), std::end(kImages));
  names.push_back("chain/child.vhd");
  names.push_back("vchain/c.vmdk");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(Fx(name)));
    auto disk = QvCreateVirtualDisk(Fx(name));
    disk->Open();
    const auto all = vdtest::ReadWhole(*disk);
    const int64_t sectors = int64_t(all.size() / 512);
    int64_t located = 0;
    for (int64_t s = 0; s < sectors; s += 97) {
      int fd = -1;
      uint64_t at = 0;
      const uint64_t n = disk->LocateSectors(s, 300, fd, at);
      ASSERT_LE(n, 300u);
      ASSERT_LE(int64_t(n), sectors - s);
      if (n == 0) continue;
      std::vector<uint8_t> got(n * 512);
      ASSERT_EQ(::pread(fd, got.data(), got.size(), off_t(at)), ssize_t(got.size())) << s;
      ASSERT_EQ(0, std::memcmp(got.data(), all.data() + s * 512, got.size())) << "sector " << s;
      located += int64_t(n);
    }
    if (name.find("streamOptimized") != std::string::npos) EXPECT_EQ(located, 0);
    else EXPECT_GT(located, 0);
    int fd = -1;
    uint64_t at = 0;
    EXPECT_EQ(disk->LocateSectors(sectors, 8, fd, at), 0u);
    EXPECT_EQ(disk->LocateSectors(-1, 8, fd, at), 0u);
  }
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    auto p = QvCreatePartition(Fx(name));
    const int64_t n = int64_t(p->SectorCount());
    int fd = -1;
    uint64_t at = 0;
    EXPECT_LE(p->LocateSectors(n - 2, 100, fd, at), 2u);
    EXPECT_EQ(p->LocateSectors(n, 100, fd, at), 0u);
  }
}

TEST(VDiskImages, PartitionReadsAsThePartitionImage) {
  VD_NEED_FIXTURES();
  for (const char* name : kImages) {
    SCOPED_TRACE(name);
    const char disk = name[0];
    const auto part = vdtest::Slurp(Fx(std::string(1, disk) + "-part.img"));
    auto p = QvCreatePartition(Fx(name));
    ASSERT_EQ(p->SectorCount(), part.size() / 512);
    EXPECT_EQ(p->TypeOfPartition(), 1);
    EXPECT_TRUE(p->IsActive());
    std::vector<uint8_t> got(part.size());
    const int64_t n = int64_t(part.size() / 512);
    ASSERT_EQ(p->ReadSectors(0, n - 1, got.data(), got.size()), n);
    EXPECT_TRUE(got == part);
    // Clusters of 4 KiB: the last whole cluster reads, one past it does not.
    p->SetClusterSize(4096);
    const int64_t clusters = n / 8;
    std::vector<uint8_t> c(4096);
    EXPECT_EQ(p->ReadClusters(clusters - 1, clusters - 1, c.data(), c.size()), 1);
    EXPECT_EQ(0, std::memcmp(c.data(), part.data() + (clusters - 1) * 4096, 4096));
    EXPECT_EQ(p->ReadClusters(clusters, clusters, c.data(), c.size()), -1);
  }
}

TEST(VDiskImages, ReadsPastTheEndAreShort) {
  VD_NEED_FIXTURES();
  for (const char* name : {"b-dynamic.vhd", "b-fixed.vhd", "b-streamOptimized/disk.vmdk", "b-monolithicFlat/disk.vmdk"}) {
    SCOPED_TRACE(name);
    auto disk = QvCreateVirtualDisk(Fx(name));
    disk->Open();
    const int64_t sectors = int64_t(vdtest::Slurp(Fx(std::string(name) + ".raw")).size() / 512);
    std::vector<uint8_t> buf(8 * 512);
    EXPECT_EQ(disk->ReadSectors(sectors - 3, sectors + 4, buf.data(), buf.size()), 3);
    EXPECT_EQ(disk->ReadSectors(sectors, sectors + 1, buf.data(), buf.size()), 0);
  }
}

TEST(VDiskImages, DifferencingVhdLaysItsBlockOverTheParent) {
  VD_NEED_FIXTURES();
  if (qvtest::Have("vhdiinfo")) {
    const std::string info = qvtest::Capture("vhdiinfo " + Fx("chain/child.vhd") + " 2>&1");
    EXPECT_NE(info.find("Differential"), std::string::npos) << info;
    EXPECT_NE(info.find("parent.vhd"), std::string::npos) << info;
  }
  const auto expect = vdtest::Slurp(Fx("chain/child.vhd.expect"));
  EXPECT_TRUE(vdtest::OpenAndRead(Fx("chain/child.vhd")) == expect);
  // The parent is found beside the child whatever the current folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_TRUE(vdtest::OpenAndRead(Fx("chain/child.vhd"), 300) == expect);
  ASSERT_EQ(chdir(Fx("chain").c_str()), 0);
  EXPECT_TRUE(vdtest::OpenAndRead("child.vhd") == expect);
  ASSERT_EQ(chdir(cwd), 0);
}

// Reads that hop between blocks in no order (as a file's record and its data do) see each block's own
// sector bitmap: the child's stored block, the parent's blocks below it, and blocks of a plain dynamic
// image.
TEST(VDiskImages, ReadsHoppingBetweenBlocksKeepEachBlocksBitmap) {
  VD_NEED_FIXTURES();
  for (const char* image : {"chain/child.vhd", "a-dynamic.vhd"}) {
    SCOPED_TRACE(image);
    const auto expect = vdtest::Slurp(Fx(image) + (std::string(image) == "chain/child.vhd" ? ".expect" : ".raw"));
    ASSERT_GT(expect.size(), 4u << 20);
    auto disk = VDiskLib::QvCreateVirtualDisk(Fx(image));
    disk->Open();
    const int64_t sectors = int64_t(expect.size() / 512);
    std::vector<uint8_t> buf(8 * 512);
    uint64_t x = 12345;
    for (int i = 0; i < 400; ++i) {
      x = x * 6364136223846793005ull + 1442695040888963407ull;
      const int64_t first = int64_t((x >> 20) % uint64_t(sectors - 8));
      const int64_t n = 1 + int64_t((x >> 8) % 8);
      ASSERT_EQ(disk->ReadSectors(first, first + n - 1, buf.data(), buf.size()), n);
      ASSERT_EQ(std::memcmp(buf.data(), expect.data() + first * 512, size_t(n) * 512), 0) << first << " " << n;
    }
  }
}

TEST(VDiskImages, BrokenVhdChainsFail) {
  VD_NEED_FIXTURES();
  const struct { const char* name; int code; } cases[] = {
      {"missing.vhd", kVdParentOpen},     {"folder.vhd", kVdParentOpen},
      {"wrongid.vhd", kVdParentMismatch}, {"wrongstamp.vhd", kVdParentMismatch},
      {"self.vhd", kVdParentMismatch},    {"cycle1.vhd", kVdParentMismatch},
      {"deep31.vhd", kVdParentMismatch},  {"deep32.vhd", kVdParentMismatch},
      {"deep30.vhd", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vdtest::OpenReadCode(Fx(std::string("chain/") + c.name)), c.code);
  }
}

TEST(VDiskImages, VhdOfFourMiBBlocksUsesTwoBitmapSectors) {
  VD_NEED_FIXTURES();
  EXPECT_TRUE(vdtest::OpenAndRead(Fx("big-blocks.vhd"), 1000) == vdtest::Slurp(Fx("a.raw")));
}

TEST(VDiskImages, VmdkChildReadsAsQemuReadsIt) {
  VD_NEED_FIXTURES();
  const auto expect = vdtest::Slurp(Fx("vchain/c.vmdk.raw"));
  const auto parent = vdtest::Slurp(Fx("a.raw"));
  const auto got = vdtest::OpenAndRead(Fx("vchain/c.vmdk"), 100);
  ASSERT_TRUE(got == expect);
  // Written bytes, zeroed grains over the parent's data, and the parent's data elsewhere.
  EXPECT_EQ(got[1 << 20], 0xab);
  EXPECT_EQ(std::count(got.begin() + 2293760, got.begin() + 2293760 + 131072, 0), 131072);
  EXPECT_LT(std::count(parent.begin() + 2293760, parent.begin() + 2293760 + 131072, 0), 1000);
  EXPECT_TRUE(std::equal(got.begin() + (3 << 20), got.end(), parent.begin() + (3 << 20)));
  EXPECT_EQ(vdtest::OpenReadCode(Fx("vchain/badcid.vmdk")), kVdParentMismatch);
}

TEST(VDiskImages, StreamOptimizedWithItsDirectoryAtTheEnd) {
  VD_NEED_FIXTURES();
  EXPECT_TRUE(vdtest::OpenAndRead(Fx("streamend/disk.vmdk")) ==
              vdtest::Slurp(Fx("b-streamOptimized/disk.vmdk.raw")));
}

TEST(VDiskImages, EsxSparseExtentUnderAVmfsSparseDescriptor) {
  VD_NEED_FIXTURES();
  QvVmdkFile disk(Fx("cowd/c.vmdk"));
  disk.Open();
  EXPECT_EQ(disk.TotalSize(), 1000u * 512);
  EXPECT_TRUE(vdtest::ReadWhole(disk, 7) == vdtest::Slurp(Fx("cowd/c.vmdk.expect")));
}

TEST(VDiskImages, GrainCacheKeepsGrainsItHasRead) {
  VD_NEED_FIXTURES();
  QvVmdkFile disk(Fx("a-streamOptimized/disk.vmdk"));
  disk.Open();
  EXPECT_EQ(disk.Extents().CacheCapacity(), 64u);
  std::vector<uint8_t> buf(512);
  // Sector 2048 is the partition's boot sector: a stored grain.
  ASSERT_EQ(disk.ReadSectors(2048, 2048, buf.data(), buf.size()), 1);
  const uint64_t once = disk.Extents().GrainsRead();
  ASSERT_EQ(disk.ReadSectors(2049, 2049, buf.data(), buf.size()), 1);
  EXPECT_EQ(disk.Extents().GrainsRead(), once);
}

}  // namespace

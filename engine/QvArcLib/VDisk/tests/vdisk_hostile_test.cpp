// Hostile images: mutated footers, headers, block and grain tables, descriptors, grain markers and
// partition tables end with one of the layers' codes (or the unknown failure of a non-numeric field),
// never a crash or a hang, read whole through the disk and through the partition.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "VdTestImages.h"

using namespace VDiskLib;

namespace {

int ReadAllCode(const std::string& path) {
  try {
    return qvtest::ErrorId([&] {
      vdtest::OpenAndRead(path);
      auto p = QvCreatePartition(path);
      std::vector<uint8_t> buf(64 * 512);
      for (uint64_t s = 0; s < p->SectorCount(); s += 64) {
        const int64_t last = std::min<int64_t>(int64_t(p->SectorCount()) - 1, int64_t(s) + 63);
        if (p->ReadSectors(int64_t(s), last, buf.data(), buf.size()) != last - int64_t(s) + 1) break;
      }
    });
  } catch (const std::invalid_argument&) {
    return -1;
  }
}

// Mutants of one file of an image (others of the image copied beside them as they are).
void Hostile(const std::string& folder, const std::string& image, const std::string& mutated, int seed) {
  VD_NEED_FIXTURES();
  qvtest::TempDir t;
  const std::string src = vdtest::Fx(folder.empty() ? mutated : folder + "/" + mutated);
  const std::string made = qvtest::Capture("python3 " + vdtest::Script() + " mutate " + src + " " + t / "m 60 " + std::to_string(seed) + " 2>&1; echo rc=$?");
  ASSERT_NE(made.find("rc=0"), std::string::npos) << made;
  if (!folder.empty())
    for (const auto& e : std::filesystem::directory_iterator(vdtest::Fx(folder)))
      if (e.is_regular_file()) std::filesystem::copy_file(e.path(), t / e.path().filename().string());
  const std::set<int> documented = {-1, 0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::map<int, int> seen;
  for (int i = 0; i < 60; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m/m%03d%s", i, std::filesystem::path(mutated).extension().c_str());
    std::string path = t / name;
    if (!folder.empty()) {  // in place of the original, beside the image's other files
      std::filesystem::copy_file(path, t / mutated, std::filesystem::copy_options::overwrite_existing);
      path = t / image;
    }
    const int code = ReadAllCode(path);
    EXPECT_TRUE(documented.count(code)) << name << " gave " << code;
    ++seen[code];
  }
  EXPECT_GT(seen.size(), 1u);  // the mutants reach more than one outcome
}

TEST(VDiskHostile, DynamicVhd) { Hostile("small", "dynamic.vhd", "dynamic.vhd", 1); }
TEST(VDiskHostile, FixedVhdAndItsPartitionTable) { Hostile("small", "fixed.vhd", "fixed.vhd", 2); }
TEST(VDiskHostile, MonolithicSparse) { Hostile("small/monolithicSparse", "disk.vmdk", "disk.vmdk", 3); }
TEST(VDiskHostile, StreamOptimized) { Hostile("small/streamOptimized", "disk.vmdk", "disk.vmdk", 4); }
TEST(VDiskHostile, Descriptor) { Hostile("small/twoGbMaxExtentSparse", "disk.vmdk", "disk.vmdk", 5); }
TEST(VDiskHostile, SparseExtentOfADescriptor) { Hostile("small/twoGbMaxExtentSparse", "disk.vmdk", "disk-s001.vmdk", 6); }
TEST(VDiskHostile, FlatExtentDescriptor) { Hostile("small/monolithicFlat", "disk.vmdk", "disk.vmdk", 7); }

}  // namespace

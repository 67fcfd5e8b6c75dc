// The grain pipe: compressed grains inflate on the pipe's threads into the grain buffer, and a grain
// whose stream is damaged, empty, short or too long, fails its Adler-32 or lies where the table names
// another grain fails with its code, also when read again.
#include <gtest/gtest.h>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"
#include "VdTestImages.h"

using namespace VDiskLib;

namespace {

TEST(VDiskGrainPipe, CompressedGrainsInflate) {
  VD_NEED_FIXTURES();
  for (const char* name : {"a-streamOptimized/disk.vmdk", "b-streamOptimized/disk.vmdk"}) {
    SCOPED_TRACE(name);
    QvVmdkFile disk(vdtest::Fx(name));
    disk.Open();
    EXPECT_TRUE(vdtest::ReadWhole(disk, 300) == vdtest::Slurp(vdtest::Fx(std::string(name) + ".raw")));
  }
}

TEST(VDiskGrainPipe, DamagedGrainsFail) {
  VD_NEED_FIXTURES();
  qvtest::TempDir t;
  const struct { const char* mode; int code; } cases[] = {
      {"damaged", kVdGrain}, {"zerosize", kVdCorrupt}, {"short", kVdGrain}, {"long", kVdGrain},
      // Inflating to the right size is not enough: the stream's checksum, and the grain its marker names.
      {"bitflip", kVdCorrupt}, {"swap", kVdCorrupt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string img = t / (std::string(c.mode) + ".vmdk");
    const std::string out = qvtest::Capture("python3 " + vdtest::Script() + " grainpatch " +
                                            vdtest::Fx("a-streamOptimized/disk.vmdk") + " " + img + " " + c.mode);
    const int64_t grain = std::atoll(out.c_str());
    QvVmdkFile disk(img);
    disk.Open();
    std::vector<uint8_t> buf(512);
    const int64_t sector = grain * 128;
    EXPECT_EQ(qvtest::ErrorId([&] { disk.ReadSectors(sector, sector, buf.data(), buf.size()); }), c.code);
    EXPECT_EQ(qvtest::ErrorId([&] { disk.ReadSectors(sector + 1, sector + 1, buf.data(), buf.size()); }), c.code);
    // The pipe goes on serving the other grains.
    EXPECT_EQ(disk.ReadSectors(sector + 128, sector + 128, buf.data(), buf.size()), 1);
  }
}

}  // namespace

// VHD footer, header and table checks and their codes, on patched copies of a qemu-img image.
#include <gtest/gtest.h>

#include <functional>

#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVhdFile.h"
#include "VdTestImages.h"

using namespace VDiskLib;

namespace {

// Stores v at b[at] to b[at + 3] with the most significant byte first, the order VHD records use:
// 0x00FFFFFF becomes 00 FF FF FF. Nothing checks the range, so at + 4 must not exceed b.size().
void Be32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void Be64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  Be32(b, at, uint32_t(v >> 32));
  Be32(b, at + 4, uint32_t(v));
}

// The dynamic image with both footer copies and the header checksummed again after a patch.
struct Dynamic {
  std::vector<uint8_t> b;
  // Worked out from the current size on each call, so it still finds the last 512 bytes after b
  // has been resized.
  size_t Foot() const { return b.size() - 512; }
  static constexpr size_t kHead = 512;
  // The order matters: the trailing footer gets its new checksum first and is then copied over the
  // front, so both copies agree to the byte. Anything patched into the front copy alone is lost
  // here. The last argument of QvVhdChecksum is the offset of the checksum field, the same place
  // the result is stored.
  void Fix() {
    Be32(b, Foot() + 64, QvVhdChecksum(b.data() + Foot(), 512, 64));
    std::copy(b.end() - 512, b.end(), b.begin());
    Be32(b, kHead + 36, QvVhdChecksum(b.data() + kHead, 1024, 36));
  }
};

int CodeOf(const std::vector<uint8_t>& bytes, const char* name = "t.vhd") {
  qvtest::TempDir t;
  qvtest::WriteAll(t / name, std::span<const uint8_t>(bytes));
  return vdtest::OpenReadCode(t / name);
}

TEST(VDiskVhd, FooterHeaderAndTableChecks) {
  VD_NEED_FIXTURES();
  const auto dyn = vdtest::Slurp(vdtest::Fx("a-dynamic.vhd"));
  const auto fixed = vdtest::Slurp(vdtest::Fx("b-fixed.vhd"));
  // The cases below index and slice at fixed offsets up to 1536 and take another 512 bytes from
  // the end, so a smaller image would send them out of range.
  ASSERT_GT(dyn.size(), 2048u);
  // Each call patches its own copy of dyn, so cases do not affect one another. Because Fix runs
  // after the patch, the checksums match again and the open has to judge the patched field itself.
  auto patched = [&](const std::function<void(Dynamic&)>& f) {
    Dynamic d{dyn};
    f(d);
    d.Fix();
    return d.b;
  };
  const uint64_t size = 8u << 20;
  // Cases about a checksum, a cookie or differing footer copies edit the raw bytes, because Fix
  // would repair the checksums and the front copy. XOR with 1 is sure to change the byte, whatever
  // the image holds there.
  const struct { const char* what; std::vector<uint8_t> bytes; int code; } cases[] = {
      {"as made", dyn, 0},
      {"511 bytes", std::vector<uint8_t>(fixed.end() - 511, fixed.end()), kVdVhdTooShort},
      {"fixed, footer checksum wrong",
       [&] { auto b = fixed; b[b.size() - 512 + 64] ^= 1; return b; }(), kVdCorrupt},
      {"fixed, footer cookie wrong", [&] { auto b = fixed; b[b.size() - 512] = 'C'; return b; }(), kVdCorrupt},
      {"dynamic, head copy differs", [&] { auto b = dyn; b[100] ^= 1; return b; }(), kVdCorrupt},
      {"dynamic, 1536 bytes",
       [&] {
         // Keeps the front footer copy and the first 512 bytes of the 1024-byte header, then puts
         // the footer straight after: 1024 + 512 = 1536 bytes.
         std::vector<uint8_t> b(dyn.begin(), dyn.begin() + 1024);
         b.insert(b.end(), dyn.end() - 512, dyn.end());
         return b;
       }(), kVdVhdHeadShort},
      {"disk type 5", patched([](Dynamic& d) { Be32(d.b, d.Foot() + 60, 5); }), kVdCorrupt},
      {"header past the file", patched([](Dynamic& d) { Be64(d.b, d.Foot() + 16, 1u << 30); }), kVdReadFailed},
      {"header cookie", [&] { auto b = dyn; b[512] = 'X'; return b; }(), kVdCorrupt},
      {"header checksum", [&] { auto b = dyn; b[512 + 36] ^= 1; return b; }(), kVdCorrupt},
      {"block size 256", patched([](Dynamic& d) { Be32(d.b, 512 + 32, 256); }), kVdCorrupt},
      {"three table entries for four blocks", patched([](Dynamic& d) { Be32(d.b, 512 + 28, 3); }), kVdCorrupt},
      {"five table entries for four blocks", patched([](Dynamic& d) { Be32(d.b, 512 + 28, 5); }), kVdCorrupt},
      {"no table entries", patched([](Dynamic& d) { Be32(d.b, 512 + 28, 0); }), kVdCorrupt},
      {"size 0", patched([](Dynamic& d) { Be64(d.b, d.Foot() + 48, 0); }), kVdCorrupt},
      // A count that matches a huge size but not the file: refused before anything is allocated.
      {"table beyond the file",
       patched([&](Dynamic& d) {
         // Size divided by the 2 MiB block gives exactly the count stored below, so the two agree.
         // The table would then need 0x3FFFFFFF * 4 bytes, almost 4 GiB. The uint64_t operand
         // keeps the product from wrapping at 32 bits.
         Be64(d.b, d.Foot() + 48, uint64_t{0x3FFFFFFF} * (2u << 20));
         Be32(d.b, 512 + 28, 0x3FFFFFFF);
       }), kVdCorrupt},
      {"table offset beyond the file", patched([](Dynamic& d) { Be64(d.b, 512 + 16, 1u << 30); }), kVdCorrupt},
      {"differencing without a parent name",
       patched([](Dynamic& d) { Be32(d.b, d.Foot() + 60, 4); }), kVdCorrupt},
      // Three and a half blocks: the count rounded up or down both open.
      {"partial last block, count rounded up",
       patched([&](Dynamic& d) { Be64(d.b, d.Foot() + 48, size - (1u << 20)); }), 0},
      {"partial last block, count rounded down",
       patched([&](Dynamic& d) {
         // 8 MiB less 1 MiB is 7 MiB, or 3.5 blocks of 2 MiB. The image already has the rounded-up
         // count of 4, so only this case has to store 3.
         Be64(d.b, d.Foot() + 48, size - (1u << 20));
         Be32(d.b, 512 + 28, 3);
       }), kVdReadFailed + 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The added 1000 is a marker within this table and not a library code: the image must open,
    // and the failure is expected from a read instead.
    if (c.code == kVdReadFailed + 1000) {
      // The sectors of the block without an entry do not read.
      qvtest::TempDir t;
      qvtest::WriteAll(t / "t.vhd", std::span<const uint8_t>(c.bytes));
      auto disk = CreateVhdFile(t / "t.vhd");
      disk->Open();
      std::vector<uint8_t> buf(512);
      // A 2 MiB block holds 4096 sectors, so 12287 is the last sector of the third block and 12288
      // the first of the fourth, which has no entry.
      EXPECT_EQ(disk->ReadSectors(3 * 4096 - 1, 3 * 4096 - 1, buf.data(), buf.size()), 1);
      EXPECT_EQ(disk->ReadSectors(3 * 4096, 3 * 4096, buf.data(), buf.size()), -1);
      continue;
    }
    EXPECT_EQ(CodeOf(c.bytes), c.code);
  }
}

TEST(VDiskVhd, BadReadRequestsAnswerMinusOne) {
  VD_NEED_FIXTURES();
  for (const char* name : {"a-dynamic.vhd", "a-fixed.vhd"}) {
    SCOPED_TRACE(name);
    auto disk = CreateVhdFile(vdtest::Fx(name));
    disk->Open();
    std::vector<uint8_t> buf(1024);
    EXPECT_EQ(disk->ReadSectors(0, 2, buf.data(), buf.size()), -1);   // buffer too small
    EXPECT_EQ(disk->ReadSectors(2, 1, buf.data(), buf.size()), -1);
    EXPECT_EQ(disk->ReadSectors(-1, 0, buf.data(), buf.size()), -1);
    // Both ends are inclusive, so the sector count is last - first + 1, which does not fit in
    // int64_t for this request. It must be refused without relying on that sum.
    EXPECT_EQ(disk->ReadSectors(0, INT64_MAX, buf.data(), buf.size()), -1);
    // Two sectors fill the 1024 bytes exactly, which shows that the refusals above come from the
    // ranges and not from the buffer or the disk.
    EXPECT_EQ(disk->ReadSectors(0, 1, buf.data(), buf.size()), 2);
  }
}

TEST(VDiskVhd, BlockStoredPastTheEndOfTheFileFailsItsRead) {
  VD_NEED_FIXTURES();
  Dynamic d{vdtest::Slurp(vdtest::Fx("a-dynamic.vhd"))};
  // The table follows the 512-byte footer copy and the 1024-byte header. It lies outside both
  // checksummed ranges, so Fix is not needed after this patch.
  Be32(d.b, 1536, 0x00FFFFFF);  // block 0 far past the end
  qvtest::TempDir t;
  qvtest::WriteAll(t / "t.vhd", std::span<const uint8_t>(d.b));
  auto disk = CreateVhdFile(t / "t.vhd");
  disk->Open();
  std::vector<uint8_t> buf(512);
  EXPECT_EQ(disk->ReadSectors(0, 0, buf.data(), buf.size()), -1);
  // Sector 4096 is the first of block 1. One bad table entry must neither stop the open nor spoil
  // reads of other blocks.
  EXPECT_EQ(disk->ReadSectors(4096, 4096, buf.data(), buf.size()), 1);
}

}  // namespace

// Hostile NTFS volumes: patched copies of an ntfscp-made volume whose names climb out of the target,
// whose geometry, records, run lists and index are damaged, and LZNT1 units with bad chunks. Nothing is
// written outside the target, every failure ends with its code, and nothing hangs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/VDisk/QvLznt1.h"
#include "QvArcLib/VDisk/QvMBR.h"
#include "QvArcLib/VDisk/QvNtfs.h"
#include "QvArcLib/VDisk/QvNtfsVolume.h"
#include "QvArcLib/VDisk/QvVDiskErrors.h"
#include "QvArcLib/VDisk/QvVDiskFile.h"
#include "QvArcLib/VDisk/QvVhdFile.h"
#include "VdTestImages.h"

using namespace QvArcLib;
using namespace VDiskLib;

namespace {

constexpr size_t kPart = 1 << 20;  // the partition's offset in the raw disk

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v, bool big = false) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// The raw disk as a fixed VHD file.
void WriteFixedVhd(const std::string& path, std::vector<uint8_t> raw) {
  std::vector<uint8_t> f(512);
  std::memcpy(f.data(), "conectix", 8);
  Put32(f, 8, 2, true);
  Put32(f, 12, 0x10000, true);
  std::fill(f.begin() + 16, f.begin() + 24, 0xFF);
  Put32(f, 44, uint32_t(uint64_t(raw.size()) >> 32), true);
  Put32(f, 52, uint32_t(uint64_t(raw.size()) >> 32), true);
  Put32(f, 48, uint32_t(raw.size()), true);
  Put32(f, 40, 0, true);
  Put32(f, 60, 2, true);
  Put32(f, 64, QvVhdChecksum(f.data(), 512, 64), true);
  raw.insert(raw.end(), f.begin(), f.end());
  qvtest::WriteAll(path, std::span<const uint8_t>(raw));
}

// Renames every $FILE_NAME of a name (index entries and records) to another of the same length.
void Rename(std::vector<uint8_t>& b, const std::u16string& from, const std::u16string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::vector<uint8_t> pat, rep;
  for (char16_t c : from) pat.insert(pat.end(), {uint8_t(c), uint8_t(c >> 8)});
  for (char16_t c : to) rep.insert(rep.end(), {uint8_t(c), uint8_t(c >> 8)});
  int done = 0;
  for (auto it = std::search(b.begin(), b.end(), pat.begin(), pat.end()); it != b.end();
       it = std::search(it + 1, b.end(), pat.begin(), pat.end())) {
    const size_t at = size_t(it - b.begin());
    if (at < 0x42 || b[at - 2] != from.size()) continue;
    std::copy(rep.begin(), rep.end(), it);
    ++done;
  }
  EXPECT_GE(done, 1);  // the index entry (a record copy may straddle a fixed-up sector end)
}

class Answering : public QvArcCallback {
 public:
  int DotDotPrompt(const QvLib::FidString&) override {
    ++asked;
    return kQvPromptNo;
  }
  int asked = 0;
};

TEST(VDiskNtfsHostile, NamesThatClimbWriteNothingOutsideTheTarget) {
  VD_NEED_FIXTURES();
  auto raw = vdtest::Slurp(vdtest::Fx("ntfs/c4096.img.raw"));
  ASSERT_FALSE(raw.empty());
  // small.txt → "../x", random.bin → "a\..\..\x", text.txt → "/../xy"
  Rename(raw, u"small.txt", u"..\\..\\x.y");
  Rename(raw, u"random.bin", u"a\\..\\..\\xy");
  Rename(raw, u"text.txt", u"/../../x");
  qvtest::TempDir t;
  WriteFixedVhd(t / "h.vhd", raw);
  QvVDiskFile f(QvLib::FidString((t / "h.vhd").c_str()));
  Answering cb;
  f.SetCallbacks(&cb);
  QvLib::QvErrorInfo e;
  ASSERT_TRUE(f.Load(0, -1, nullptr, e)) << e.id;
  const std::string out = t / "deep/er/out";
  std::filesystem::create_directories(out);
  QvArcExtractOptions o(f.SupportInfo());
  o.SetExtractTo(QvLib::FidString(out.c_str()));
  o.SetProcessAllFiles(true);
  f.ExtractFiles(o, e);
  // Only the target holds files; every climbing name was asked about and refused.
  size_t outside = 0;
  for (auto& p : std::filesystem::recursive_directory_iterator(t.path()))
    if (p.is_regular_file() && p.path().string().rfind(out, 0) != 0 && p.path().filename() != "h.vhd") ++outside;
  EXPECT_EQ(outside, 0u);
  EXPECT_GE(cb.asked, 2);  // the two names that keep their ".." (a leading "/" is dropped)
  EXPECT_TRUE(std::filesystem::exists(out + "/zeros.bin"));
}

// A volume over the raw disk in memory, after a patch of the partition's bytes.
int VolumeCode(const std::function<void(std::vector<uint8_t>&)>& patch, std::function<void(QvNtfs&)> use = nullptr) {
  auto raw = vdtest::Slurp(vdtest::Fx("ntfs/c4096.img.raw"));
  std::vector<uint8_t> part(raw.begin() + kPart, raw.end());
  patch(part);
  std::copy(part.begin(), part.end(), raw.begin() + kPart);
  return qvtest::ErrorId([&] {
    auto mbr = std::make_unique<QvMBR>(std::make_shared<vdtest::MemDisk>(raw));
    mbr->Open();
    QvNtfs fs(std::move(mbr));
    if (use) use(fs);
  });
}

TEST(VDiskNtfsHostile, GeometryChecks) {
  VD_NEED_FIXTURES();
  auto set = [](size_t at, std::vector<uint8_t> bytes) {
    return [at, bytes](std::vector<uint8_t>& p) { std::copy(bytes.begin(), bytes.end(), p.begin() + at); };
  };
  const struct { const char* what; std::function<void(std::vector<uint8_t>&)> patch; int code; } cases[] = {
      {"as made", [](std::vector<uint8_t>&) {}, 0},
      {"OEM id in lower case", set(3, {'n', 't', 'f', 's'}), kVdUnsupported},
      {"OEM id without its spaces", set(7, {'X'}), kVdUnsupported},
      {"4096-byte sectors", set(0x0B, {0x00, 0x10}), kVdBootSector},
      {"3 sectors per cluster", set(0x0D, {3}), kVdBootSector},
      {"0 sectors per cluster", set(0x0D, {0}), kVdBootSector},
      {"2 GiB records", set(0x40, {0xE1, 0, 0, 0}), kVdBootSector},
      {"records of 3 clusters", set(0x40, {3, 0, 0, 0}), kVdBootSector},
      {"256-byte index blocks", set(0x44, {0xF8, 0, 0, 0}), kVdBootSector},
      {"MFT far past the volume", set(0x30, {0, 0, 0, 0, 0, 0, 0, 0x40}), kVdBootSector},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VolumeCode(c.patch), c.code);
  }
}

// The offset of a file's record: the FILE record whose $FILE_NAME holds the name.
size_t RecordOf(const std::vector<uint8_t>& p, const std::u16string& name) {
  std::vector<uint8_t> pat;
  for (char16_t c : name) pat.insert(pat.end(), {uint8_t(c), uint8_t(c >> 8)});
  for (auto it = std::search(p.begin(), p.end(), pat.begin(), pat.end()); it != p.end();
       it = std::search(it + 1, p.end(), pat.begin(), pat.end())) {
    const size_t rec = size_t(it - p.begin()) / 1024 * 1024;
    if (std::memcmp(p.data() + rec, "FILE", 4) == 0) return rec;
  }
  ADD_FAILURE() << "no record";
  return 0;
}

size_t AttrOf(const std::vector<uint8_t>& p, size_t rec, uint32_t type) {
  size_t a = rec + (p[rec + 0x14] | (p[rec + 0x15] << 8));
  while (a < rec + 1024) {
    const uint32_t t = p[a] | (p[a + 1] << 8) | (p[a + 2] << 16) | (uint32_t(p[a + 3]) << 24);
    if (t == type) return a;
    const uint32_t len = p[a + 4] | (p[a + 5] << 8);
    if (t == 0xFFFFFFFF || len == 0) break;
    a += len;
  }
  ADD_FAILURE() << "no attribute";
  return 0;
}

// Reads a file of the root through the volume: the bytes read, -1 when a read fails, -2 without reader.
int64_t ReadRootFile(QvNtfs& fs, const char* name) {
  QvVFileInfo e;
  e.path = QvLib::FidString(name);
  e.name = e.path;
  auto io = fs.GetFileIO(e);
  if (!io || !io->Open()) return -2;
  std::vector<uint8_t> buf(1 << 16);
  int64_t total = 0;
  for (;;) {
    const int64_t n = io->Read(buf.data(), uint32_t(buf.size()));
    if (n < 0) return -1;
    if (n == 0) return total;
    total += n;
  }
}

TEST(VDiskNtfsHostile, DamagedRecordsAndRunListsFailTheirFile) {
  VD_NEED_FIXTURES();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, size_t rec, size_t data)> patch;
    int64_t expect;  // of reading random.bin
  };
  const Case cases[] = {
      {"as made", [](auto&, size_t, size_t) {}, 200001},
      {"update-sequence offset past the record", [](auto& p, size_t rec, size_t) { p[rec + 4] = 0xF0; p[rec + 5] = 0x0F; }, -2},
      {"sector end not the sequence number", [](auto& p, size_t rec, size_t) { p[rec + 510] ^= 0xFF; }, -2},
      {"attribute shorter than its header", [](auto& p, size_t, size_t a) { p[a + 4] = 0x10; p[a + 5] = 0; }, -2},
      {"attribute running past the record", [](auto& p, size_t, size_t a) { p[a + 5] = 0x40; }, -2},
      {"negative LCN", [](auto& p, size_t, size_t a) {
         const size_t rl = a + (p[a + 0x20] | (p[a + 0x21] << 8));
         const int lb = p[rl] & 15, ob = p[rl] >> 4;
         p[rl + lb + ob] |= 0x80;
       }, -2},
      {"run length near 2^63", [](auto& p, size_t, size_t a) {
         const size_t rl = a + (p[a + 0x20] | (p[a + 0x21] << 8));
         p[rl] = 0x18;
         for (int i = 1; i <= 8; ++i) p[rl + i] = 0xFF;
         p[rl + 8] = 0x7F;
       }, -2},
      {"data size beyond the runs", [](auto& p, size_t, size_t a) { p[a + 0x30 + 5] = 0x10; }, -2},
      {"initialized size beyond the runs", [](auto& p, size_t, size_t a) { p[a + 0x38 + 5] = 0x10; }, 200001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int64_t got = -3;
    const int code = VolumeCode(
        [&](std::vector<uint8_t>& p) {
          const size_t rec = RecordOf(p, u"random.bin");
          c.patch(p, rec, AttrOf(p, rec, 0x80));
        },
        [&](QvNtfs& fs) {
          got = ReadRootFile(fs, "random.bin");
          EXPECT_EQ(ReadRootFile(fs, "text.txt"), 308890);
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, c.expect);
  }
}

TEST(VDiskNtfsHostile, IndexEntryOfLengthZeroEndsTheWalk) {
  VD_NEED_FIXTURES();
  size_t listed = 99;
  const int code = VolumeCode(
      [](std::vector<uint8_t>& p) {
        // The root record: record 5 of the MFT.
        uint64_t lcn = 0;
        for (int i = 7; i >= 0; --i) lcn = (lcn << 8) | p[0x30 + i];
        const size_t root = size_t(lcn * 4096 + 5 * 1024);
        const size_t ir = AttrOf(p, root, 0x90);
        const size_t v = ir + (p[ir + 0x14] | (p[ir + 0x15] << 8));
        const size_t first = v + 0x10 + (p[v + 0x10] | (p[v + 0x11] << 8));
        // Every entry of the root from the first on: length 0.
        p[first + 8] = 0;
        p[first + 9] = 0;
      },
      [&](QvNtfs& fs) {
        auto root = fs.GetRootFolder();
        ASSERT_TRUE(root);
        QvVFileInfo e;
        listed = 0;
        while (root->GetNext(e)) ++listed;
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(listed, 0u);
}

// A record whose first attribute starts 8 bytes before its end (found by fuzzing: the walk read the
// attribute's flags past the record).
TEST(VDiskNtfsHostile, AttributeHeaderAtTheRecordsEnd) {
  for (size_t at : {size_t(1016), size_t(1020), size_t(1009), size_t(0x38)}) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> rec(1024, 0);
    std::memcpy(rec.data(), "FILE", 4);
    rec[4] = 0x30;  // update sequence at 0x30: number 1, two entries
    rec[0x30] = 1;
    rec[510] = rec[1022] = 1;
    rec[0x14] = uint8_t(at);
    rec[0x15] = uint8_t(at >> 8);
    if (at + 8 <= 1024) {
      rec[at] = 0x80;
      rec[at + 4] = 0x48;
    }
    NtfsLib::QvRecord r;
    EXPECT_TRUE(NtfsLib::QvParseRecordBuffer(rec, 512, r, {}));
    EXPECT_EQ(r.attrs.size(), at == 0x38 ? 1u : 0u);  // 0x38: a whole attribute, the control
  }
}

// LZNT1 chunks made by hand: literals only, a back-reference, and the damaged forms.
std::vector<uint8_t> Chunk(std::vector<uint8_t> data, bool compressed) {
  const uint16_t h = uint16_t((data.size() - 1) | 0x3000 | (compressed ? 0x8000 : 0));
  data.insert(data.begin(), {uint8_t(h), uint8_t(h >> 8)});
  return data;
}

TEST(VDiskNtfsHostile, Lznt1Chunks) {
  using NtfsLib::QvLznt1DecodeUnit;
  // "abcabcabc...": three literals, then a back-reference of displacement 3, length 9.
  const std::vector<uint8_t> ref = {0x08, 'a', 'b', 'c', uint8_t(((3 - 1) << 12) | (9 - 3)), uint8_t((((3 - 1) << 12) | (9 - 3)) >> 8)};
  std::vector<uint8_t> out(16 * 512);
  auto unit = Chunk(ref, true);
  ASSERT_TRUE(QvLznt1DecodeUnit(unit.data(), unit.size(), out.data(), out.size()));
  EXPECT_EQ(std::string(out.begin(), out.begin() + 12), "abcabcabcabc");
  EXPECT_EQ(out[12], 0);
  // Two chunks: the second starts at 4096 (the first is padded).
  auto two = Chunk({0x00, 'x', 'y'}, true);
  auto second = Chunk(std::vector<uint8_t>(4096, 'z'), false);
  two.insert(two.end(), second.begin(), second.end());
  std::vector<uint8_t> big(3 * 4096, 0xEE);
  ASSERT_TRUE(QvLznt1DecodeUnit(two.data(), two.size(), big.data(), big.size()));
  EXPECT_EQ(big[1], 'y');
  EXPECT_EQ(big[2], 0);
  EXPECT_EQ(big[4096], 'z');
  EXPECT_EQ(big[8191], 'z');
  EXPECT_EQ(big[8192], 0);  // the unit ended early: zeros
  // A single leftover byte ends the unit.
  auto odd = Chunk({0x00, 'q'}, true);
  odd.push_back(0x55);
  EXPECT_TRUE(QvLznt1DecodeUnit(odd.data(), odd.size(), out.data(), out.size()));
  const struct { const char* what; std::vector<uint8_t> unit; } bad[] = {
      {"back-reference before the chunk", Chunk({0x01, 0x05, 0x00}, true)},
      {"displacement past the output", Chunk({0x02, 'a', 0x05, 0x30}, true)},
      {"item cut off", Chunk({0x02, 'a', 0x05}, true)},
      {"signature 2", [] { auto c = Chunk({0x00, 'a'}, true); c[1] = uint8_t((c[1] & 0x8F) | 0x20); return c; }()},
      {"chunk past the data", [] { auto c = Chunk({0x00, 'a', 'b'}, true); c[0] = 0x40; return c; }()},
      {"output past 4096", Chunk({0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x02, 'a', 0xFF, 0x0F, 0x00}, true)},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(QvLznt1DecodeUnit(c.unit.data(), c.unit.size(), out.data(), out.size()));
  }
}

}  // namespace

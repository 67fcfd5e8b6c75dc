// Hostile NTFS volumes: patched copies of an ntfscp-made volume whose names climb out of the target,
// whose geometry, records, run lists and index are damaged, and LZNT1 units with bad chunks; patched
// copies of mounted volumes whose folders are renamed "..", "." or to names with "/" or NUL, whose
// folder entries lead back to their parent, whose index blocks form cycles and whose attribute list
// stops early. Nothing is written outside the target, every failure ends with its code, and nothing
// hangs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOptions.h"
#include "QvArcLib/Core/QvFileDetails.h"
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

// Refuses every climbing name; takes note of every message and answers it with "go on".
class Answering : public QvArcCallback {
 public:
  int DotDotPrompt(const QvLib::FidString&) override {
    ++asked;
    return kQvPromptNo;
  }
  bool ProcessMessage(QvLib::QvErrorLevel, const QvLib::QvMsg& m) override {
    messages.emplace_back(m.id, std::string(m.Render().Utf8()));
    return true;
  }
  int asked = 0;
  std::vector<std::pair<int, std::string>> messages;
};

// A disk image loaded with a callback that refuses every climbing name.
struct Opened {
  explicit Opened(const std::string& image) : f(QvLib::FidString(image.c_str())) {
    f.SetCallbacks(&cb);
    ok = f.Load(0, -1, nullptr, e);
  }
  Answering cb;
  QvVDiskFile f;
  QvLib::QvErrorInfo e;
  bool ok = false;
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
  Opened opened(t / "h.vhd");
  ASSERT_TRUE(opened.ok) << opened.e.id;
  QvVDiskFile& f = opened.f;
  QvLib::QvErrorInfo& e = opened.e;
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
  EXPECT_GE(opened.cb.asked, 2);  // the two names that keep their ".." (a leading "/" is dropped)
  EXPECT_TRUE(std::filesystem::exists(out + "/zeros.bin"));
}

// A volume over the raw disk in memory, after a patch of the partition's bytes.
int VolumeCode(const std::function<void(std::vector<uint8_t>&)>& patch, std::function<void(QvNtfs&)> use = nullptr,
               std::vector<uint8_t> raw = vdtest::Slurp(vdtest::Fx("ntfs/c4096.img.raw"))) {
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

// A partition that claims every sector number there is: the sectors held are read, all others are
// zeros.
class VastPartition final : public QvPartition {
 public:
  void Open() override {}
  void Close() override {}
  int64_t ReadClusters(int64_t, int64_t, void*, uint64_t) override { return -1; }
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override {
    if (first < 0 || last < first || uint64_t(last - first + 1) * 512 > size) return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int64_t s = first; s <= last; ++s, out += 512) {
      const auto it = sectors.find(s);
      if (it != sectors.end()) std::memcpy(out, it->second.data(), 512);
      else std::memset(out, 0, 512);
    }
    return last - first + 1;
  }
  int TypeOfPartition() const override { return 7; }
  bool IsActive() const override { return true; }
  uint32_t SectorSize() const override { return 512; }
  uint64_t SectorCount() const override { return UINT64_MAX; }
  void ResetToBeginning() override {}
  bool NextPartition() override { return false; }
  std::map<int64_t, std::vector<uint8_t>> sectors;
};

// An MFT two sectors short of the last sector number: the fourth record's sector number wraps round
// to sector 4, where a $Volume record (version 3.1) waits to be taken for it. Nothing is read from
// there: the record is unreadable and the volume refused.
TEST(VDiskNtfsHostile, AnMftWhoseRecordPlacesWrapRoundIsRefused) {
  VastPartition part;
  std::vector<uint8_t> boot(512, 0);
  std::memcpy(boot.data() + 3, "NTFS    ", 8);
  boot[0x0B] = 0x00, boot[0x0C] = 0x02;  // 512-byte sectors
  boot[0x0D] = 1;                        // one sector a cluster
  for (int i = 0; i < 8; ++i) boot[0x30 + i] = 0xFF;
  boot[0x30] = 0xFE;  // MFT at cluster 2^64 - 2
  boot[0x40] = 0xF6;  // 1024-byte records
  boot[0x44] = 0xF4;  // 4096-byte index blocks
  part.sectors[0] = boot;
  std::vector<uint8_t> rec(1024, 0);
  std::memcpy(rec.data(), "FILE", 4);
  rec[0x04] = 0x30;  // update sequence at 0x30: number 1, then the two sectors' ends
  rec[0x30] = 1;
  rec[510] = rec[1022] = 1;
  rec[0x14] = 0x38;  // first attribute
  uint8_t* a = rec.data() + 0x38;
  a[0] = 0x70;  // $VOLUME_INFORMATION, resident, 12 bytes at 0x18
  a[4] = 0x28;
  a[0x0A] = 0x18;
  a[0x10] = 12;
  a[0x14] = 0x18;
  a[0x18 + 8] = 3, a[0x18 + 9] = 1;
  std::memset(rec.data() + 0x38 + 0x28, 0xFF, 4);  // end of attributes
  part.sectors[4].assign(rec.begin(), rec.begin() + 512);
  part.sectors[5].assign(rec.begin() + 512, rec.end());
  EXPECT_EQ(qvtest::ErrorId([&] { NtfsLib::QvNtfsVolume v(part); }), kVdVolumeUnreadable);
  // The same record where an MFT at cluster 0 has its fourth record (sector 6) opens the volume.
  std::fill(boot.begin() + 0x30, boot.begin() + 0x38, 0);
  part.sectors[0] = boot;
  part.sectors[6] = part.sectors[4];
  part.sectors[7] = part.sectors[5];
  EXPECT_EQ(qvtest::ErrorId([&] { NtfsLib::QvNtfsVolume v(part); }), 0);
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

// An entry walk that cannot reach the entry closing its node lists the folder short: the folder
// cannot be read.
TEST(VDiskNtfsHostile, IndexEntryOfLengthZeroMakesTheFolderUnreadable) {
  VD_NEED_FIXTURES();
  size_t listed = 0;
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
        QvVFileInfo e;
        while (root && root->GetNext(e)) ++listed;
      });
  EXPECT_EQ(code, kVdCorrupt);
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

// The raw disk of a partition image: an MBR naming it at sector 2048.
std::vector<uint8_t> DiskOf(const std::vector<uint8_t>& part) {
  std::vector<uint8_t> raw(kPart, 0);
  raw[446] = 0x80;
  raw[450] = 7;
  Put32(raw, 454, 2048);
  Put32(raw, 458, uint32_t(part.size() / 512));
  raw[510] = 0x55;
  raw[511] = 0xAA;
  raw.insert(raw.end(), part.begin(), part.end());
  return raw;
}

// Edits a record or INDX block of size bytes at at as NTFS sees it (fix-up undone), then protects it
// again, so that an edit may cover a sector's last two bytes.
void EditBlock(std::vector<uint8_t>& p, size_t at, size_t size, const std::function<void(uint8_t*)>& edit) {
  uint8_t* b = p.data() + at;
  ASSERT_TRUE(NtfsLib::QvFixUpBlock(b, size, 512));
  edit(b);
  const size_t usa = b[4] | (b[5] << 8);
  for (size_t i = 0; i < size / 512; ++i) {
    uint8_t* end = b + (i + 1) * 512 - 2;
    std::memcpy(b + usa + 2 + 2 * i, end, 2);
    std::memcpy(end, b + usa, 2);
  }
}

uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// The offsets of the index entries that name a file (not the $FILE_NAME attributes of records).
std::vector<size_t> EntriesOf(const std::vector<uint8_t>& p, const std::u16string& name) {
  std::vector<uint8_t> pat;
  for (char16_t c : name) pat.insert(pat.end(), {uint8_t(c), uint8_t(c >> 8)});
  std::vector<size_t> out;
  for (auto it = std::search(p.begin(), p.end(), pat.begin(), pat.end()); it != p.end();
       it = std::search(it + 1, p.end(), pat.begin(), pat.end())) {
    const size_t at = size_t(it - p.begin());
    if (at < 0x52 + 0x18 || p[at - 2] != name.size()) continue;
    const size_t key = at - 0x42;
    if (p[key - 0x18] == 0x30 && p[key - 0x17] == 0) continue;  // a resident $FILE_NAME attribute
    out.push_back(key - 0x10);
  }
  return out;
}

// The INDX blocks (4096 bytes) holding a name.
std::vector<size_t> BlocksOf(const std::vector<uint8_t>& p, const std::u16string& name) {
  std::vector<size_t> out;
  for (size_t e : EntriesOf(p, name)) {
    const size_t b = e / 4096 * 4096;
    // Only entries in the block's used part (a split leaves stale copies after it).
    if (std::memcmp(p.data() + b, "INDX", 4) == 0 && e - b < 0x18 + Le(p.data() + b + 0x1C, 4)) out.push_back(b);
  }
  return out;
}

// Gives the closing entry of an INDX block a sub-node: the VCN of the block itself, or vcn.
void PointClosingEntryAt(std::vector<uint8_t>& p, size_t block, int64_t vcn = -1) {
  EditBlock(p, block, 4096, [&](uint8_t* b) {
    const size_t first = 0x18 + Le(b + 0x18, 4);
    size_t at = first;
    while (at + 0x10 <= 4096 && !(b[at + 0x0C] & 2)) at += Le(b + at + 8, 2);
    ASSERT_LT(at + 0x18, size_t(4096));
    ASSERT_EQ(Le(b + at + 8, 2), 0x10u);
    b[at + 8] = 0x18;
    b[at + 0x0C] |= 1;
    const uint64_t target = vcn < 0 ? Le(b + 0x10, 8) : uint64_t(vcn);
    for (int i = 0; i < 8; ++i) b[at + 0x10 + i] = uint8_t(target >> (8 * i));
    Put32(p, block + 0x1C, uint32_t(Le(b + 0x1C, 4) + 8));
  });
}

struct Listing {
  std::vector<std::string> names;
  QvLib::QvErrorInfo load, extract;
  int asked = 0;
  std::vector<std::pair<int, std::string>> messages;
};

// Loads a disk image and extracts it all into out, answering "no" to every climbing name.
Listing LoadAndExtract(const std::string& image, const std::string& out) {
  QvRegisterVDiskFormat();  // the format's message rows
  QvVDiskFile f(QvLib::FidString(image.c_str()));
  Answering cb;
  f.SetCallbacks(&cb);
  Listing l;
  if (!f.Load(0, -1, nullptr, l.load)) {
    l.messages = cb.messages;
    return l;
  }
  for (long long i = 0; i < f.GetNumberOfFiles(); ++i) {
    QvFileDetails d;
    QvLib::QvErrorInfo e;
    l.names.push_back(f.GetFileInArchive(i, d, e) ? std::string(d.Filename().Utf8()) : "");
  }
  std::filesystem::create_directories(out);
  QvArcExtractOptions o(f.SupportInfo());
  o.SetExtractTo(QvLib::FidString(out.c_str()));
  o.SetProcessAllFiles(true);
  f.ExtractFiles(o, l.extract);
  l.asked = cb.asked;
  l.messages = cb.messages;
  return l;
}

// Expects a load that failed as a damaged image, with one message naming the folder it could not
// read (the root's message names the image) and nothing listed or extracted.
void ExpectUnreadableFolder(const Listing& l, int message, const std::string& named, const std::string& out) {
  EXPECT_EQ(l.load.id, kQvArcBadArchive);
  EXPECT_EQ(l.load.level, QvLib::kQvLevelFatal);
  EXPECT_TRUE(l.names.empty());
  ASSERT_EQ(l.messages.size(), 1u);
  EXPECT_EQ(l.messages[0].first, message);
  EXPECT_NE(l.messages[0].second.find("\"" + named + "\""), std::string::npos) << l.messages[0].second;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Files and folders below root, relative.
std::set<std::string> Below(const std::string& root) {
  std::set<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(root))
    out.insert(std::filesystem::relative(e.path(), root).string());
  return out;
}

bool HaveFolders() { return std::filesystem::exists(vdtest::Fx("ntfs/folders.img")); }

std::u16string WithNul(const char16_t* a, const char16_t* b) {
  std::u16string s(a);
  s.push_back(u'\0');
  return s + b;
}

TEST(VDiskNtfsHostile, FoldersNamedToClimbOrToBreakPaths) {
  VD_NEED_FIXTURES();
  if (!HaveFolders()) GTEST_SKIP() << "no FUSE here: the folder volume was not made";
  auto part = vdtest::Slurp(vdtest::Fx("ntfs/folders.img"));
  Rename(part, u"u2", u"..");
  Rename(part, u"Q", u".");
  Rename(part, u"s_x", u"s/x");
  Rename(part, u"n_x", WithNul(u"n", u"x"));
  qvtest::TempDir t;
  WriteFixedVhd(t / "h.vhd", DiskOf(part));
  const std::string out = t / "deep/er/out";
  Listing l = LoadAndExtract(t / "h.vhd", out);
  ASSERT_EQ(l.load.level, QvLib::kQvLevelNone) << l.load.id;
  const std::set<std::string> names(l.names.begin(), l.names.end());
  // The renamed folders are members; nothing is listed below "..", "." or "s/x", which lead nowhere.
  for (const char* n : {"..", ".", "s/x", "n_x", "n_x/g.txt", "keep.txt", "lp/c1/one.txt"}) EXPECT_TRUE(names.count(n)) << n;
  for (const std::string& n : l.names) {
    EXPECT_EQ(n.find('\0'), std::string::npos);
    EXPECT_NE(n.rfind("../", 0), 0u) << n;
    EXPECT_NE(n.rfind("./", 0), 0u) << n;
  }
  EXPECT_GE(l.asked, 1);  // the folder ".." was asked about and refused
  // Only the target holds anything new, and it holds what could be named.
  std::set<std::string> outside;
  for (auto& e : std::filesystem::recursive_directory_iterator(t.path())) {
    const std::string s = e.path().string();
    if (s.rfind(out, 0) != 0 && s != t / "h.vhd" && s != t / "deep" && s != t / "deep/er") outside.insert(s);
  }
  EXPECT_TRUE(outside.empty()) << *outside.begin();
  const std::set<std::string> got = Below(out);
  for (const char* n : {"keep.txt", "n_x/g.txt", "s/x", "lp/f.txt", "lp/c2/two.txt"}) EXPECT_TRUE(got.count(n)) << n;
  EXPECT_FALSE(got.count("in.txt") || got.count("dot.txt"));
}

TEST(VDiskNtfsHostile, FolderEntriesLeadingBackToTheirParentAreNotEntered) {
  VD_NEED_FIXTURES();
  if (!HaveFolders()) GTEST_SKIP() << "no FUSE here: the folder volume was not made";
  auto part = vdtest::Slurp(vdtest::Fx("ntfs/folders.img"));
  // lp/c1 and lp/c2 both name lp's own record: the walk would double at every level.
  const auto lp = EntriesOf(part, u"lp");
  ASSERT_EQ(lp.size(), 1u);
  const uint64_t self = Le(part.data() + lp[0], 6);
  for (const char16_t* n : {u"c1", u"c2"}) {
    const auto e = EntriesOf(part, n);
    ASSERT_EQ(e.size(), 1u);
    const size_t rec = e[0] / 1024 * 1024;
    ASSERT_EQ(std::memcmp(part.data() + rec, "FILE", 4), 0);  // lp's index lies in its record
    EditBlock(part, rec, 1024, [&](uint8_t* b) {
      for (int i = 0; i < 6; ++i) b[e[0] - rec + i] = uint8_t(self >> (8 * i));
    });
  }
  qvtest::TempDir t;
  WriteFixedVhd(t / "h.vhd", DiskOf(part));
  Listing l = LoadAndExtract(t / "h.vhd", t / "out");
  ASSERT_EQ(l.load.level, QvLib::kQvLevelNone) << l.load.id;
  const std::set<std::string> names(l.names.begin(), l.names.end());
  EXPECT_EQ(names.size(), l.names.size());  // nothing listed twice
  for (const char* n : {"lp", "lp/f.txt", "lp/c1", "lp/c2", "big/entry number 299 with a longer name.txt"})
    EXPECT_TRUE(names.count(n)) << n;
  EXPECT_EQ(std::count_if(l.names.begin(), l.names.end(),
                          [](const std::string& n) { return n.rfind("lp/c", 0) == 0 && n.size() > 5; }),
            0);  // lp/c1 and lp/c2 are listed, never entered
  EXPECT_EQ(l.extract.level, QvLib::kQvLevelNone) << l.extract.id;
  EXPECT_TRUE(std::filesystem::is_directory(t / "out/lp/c2"));
  EXPECT_TRUE(std::filesystem::exists(t / "out/lp/f.txt"));
}

TEST(VDiskNtfsHostile, IndexBlockCyclesMakeTheFolderUnreadable) {
  VD_NEED_FIXTURES();
  if (!HaveFolders()) GTEST_SKIP() << "no FUSE here: the folder volume was not made";
  const auto base = vdtest::Slurp(vdtest::Fx("ntfs/folders.img"));
  const auto leaves = BlocksOf(base, u"entry number 123 with a longer name.txt");
  ASSERT_EQ(leaves.size(), 1u);
  const struct { const char* what; std::function<void(std::vector<uint8_t>&)> patch; } cases[] = {
      {"a leaf block that is its own sub-node", [&](auto& p) { PointClosingEntryAt(p, leaves[0]); }},
      {"a leaf block whose sub-node is the first block", [&](auto& p) { PointClosingEntryAt(p, leaves[0], 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto part = base;
    c.patch(part);
    qvtest::TempDir t;
    WriteFixedVhd(t / "h.vhd", DiskOf(part));
    ExpectUnreadableFolder(LoadAndExtract(t / "h.vhd", t / "out"), 2163, "big", t / "out");
    // A lookup of a file in the folder finds no reader; the folder itself fails with its code.
    int64_t read = -1;
    EXPECT_EQ(VolumeCode([](auto&) {}, [&](QvNtfs& fs) {
      QvVFileInfo e;
      e.path = e.name = QvLib::FidString("big/entry number 123 with a longer name.txt");
      read = fs.GetFileIO(e) ? 1 : 0;
      EXPECT_NE(fs.GetFileFolder(QvLib::FidString("lp")), nullptr);
      fs.GetFileFolder(QvLib::FidString("big"));
    }, DiskOf(part)), kVdCorrupt);
    EXPECT_EQ(read, 0);
  }
  // The root's own block in a cycle: the volume has no listing, and loading fails with its code.
  auto part = base;
  const auto root = BlocksOf(part, u"keep.txt");
  ASSERT_EQ(root.size(), 1u);
  PointClosingEntryAt(part, root[0]);
  qvtest::TempDir t;
  WriteFixedVhd(t / "h.vhd", DiskOf(part));
  ExpectUnreadableFolder(LoadAndExtract(t / "h.vhd", t / "out"), 2164, t / "h.vhd", t / "out");
}

// An $INDEX_ALLOCATION whose run lies past the end of the volume: the folder's blocks cannot be
// read, so loading fails naming the folder, where it had listed the folder empty.
TEST(VDiskNtfsHostile, IndexBlocksPastTheVolumeMakeTheFolderUnreadable) {
  VD_NEED_FIXTURES();
  if (!HaveFolders()) GTEST_SKIP() << "no FUSE here: the folder volume was not made";
  const auto base = vdtest::Slurp(vdtest::Fx("ntfs/folders.img"));
  const uint64_t cluster = Le(base.data() + 0x0B, 2) * base[0x0D];
  const size_t mft = size_t(Le(base.data() + 0x30, 8) * cluster);
  const auto big = EntriesOf(base, u"big");
  ASSERT_EQ(big.size(), 1u);
  const struct { const char* what; uint64_t record; int message; } cases[] = {
      {"a folder", Le(base.data() + big[0], 6), 2163},
      {"the root", 5, 2164},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto part = base;
    const size_t rec = mft + size_t(c.record) * 1024;
    ASSERT_EQ(std::memcmp(part.data() + rec, "FILE", 4), 0);
    const size_t at = AttrOf(part, rec, 0xA0);
    ASSERT_NE(at, 0u);
    const size_t alloc = at - rec;
    EditBlock(part, rec, 1024, [&](uint8_t* b) {
      uint8_t* a = b + alloc;
      const uint64_t clusters = Le(a + 0x18, 8) - Le(a + 0x10, 8) + 1;
      const size_t runs = size_t(Le(a + 0x20, 2));
      ASSERT_LE(clusters, 255u);
      ASSERT_GE(Le(a + 4, 4), runs + 7);
      // One run of the same length, 16 GiB into a volume of 8 MiB.
      const uint8_t list[] = {0x41, uint8_t(clusters), 0x00, 0x00, 0x40, 0x00, 0x00};
      std::memcpy(a + runs, list, sizeof list);
    });
    qvtest::TempDir t;
    WriteFixedVhd(t / "h.vhd", DiskOf(part));
    const std::string named = c.record == 5 ? t / "h.vhd" : std::string("big");
    ExpectUnreadableFolder(LoadAndExtract(t / "h.vhd", t / "out"), c.message, named, t / "out");
  }
}

// Attribute-list entries of length 0 (or shorter than an entry's header) end the list: the extents
// they would have led to are missing, so the file reads as damaged, with its code, and nothing of it
// is left behind.
TEST(VDiskNtfsHostile, AttributeListEntriesTooShortEndTheList) {
  VD_NEED_FIXTURES();
  if (!std::filesystem::exists(vdtest::Fx("ntfs/tree.img"))) GTEST_SKIP() << "no FUSE here: the mounted tree was not made";
  const auto base = vdtest::Slurp(vdtest::Fx("ntfs/tree.img"));
  // The base record, by the index entry's reference (its $FILE_NAME may lie in an extension record).
  const auto entries = EntriesOf(base, u"scattered.bin");
  ASSERT_FALSE(entries.empty());
  const uint64_t number = Le(base.data() + entries[0], 6);
  const size_t rec = size_t(Le(base.data() + 0x30, 8) * 4096 + number * 1024);
  ASSERT_EQ(std::memcmp(base.data() + rec, "FILE", 4), 0);
  ASSERT_EQ(Le(base.data() + rec + 0x2C, 4), number);
  const size_t list = AttrOf(base, rec, 0x20);
  // The list's bytes: resident in the record, or in the clusters of its first run.
  size_t value = 0, value_len = 0;
  if (base[list + 8] == 0) {
    value = list + (base[list + 0x14] | (base[list + 0x15] << 8));
    value_len = base[list + 0x10] | (base[list + 0x11] << 8);
  } else {
    const size_t rl = list + (base[list + 0x20] | (base[list + 0x21] << 8));
    const int lb = base[rl] & 15, ob = base[rl] >> 4;
    value = size_t(Le(base.data() + rl + 1 + lb, ob) * 4096);
    value_len = size_t(Le(base.data() + list + 0x30, 8));
    ASSERT_LE(value_len, Le(base.data() + rl + 1, lb) * 4096);
  }
  for (uint8_t len : {uint8_t(0), uint8_t(8)}) {
    SCOPED_TRACE(int(len));
    auto part = base;
    // The first entry that names another record, and so every one after it.
    auto cut = [&](uint8_t* b) {
      for (size_t at = 0; at + 0x1A <= value_len;) {
        if (Le(b + at + 0x10, 6) != number) {
          b[at + 4] = len;
          b[at + 5] = 0;
          return;
        }
        at += Le(b + at + 4, 2);
      }
      ADD_FAILURE() << "no entry of an extension record";
    };
    if (base[list + 8] == 0)
      EditBlock(part, rec, 1024, [&](uint8_t* b) { cut(b + (value - rec)); });
    else
      cut(part.data() + value);
    int64_t got = 0;
    EXPECT_EQ(VolumeCode([](auto&) {}, [&](QvNtfs& fs) {
      got = ReadRootFile(fs, "scattered.bin");
      EXPECT_EQ(ReadRootFile(fs, "plain.txt"), 6);
    }, DiskOf(part)), 0);
    EXPECT_EQ(got, -2);
    qvtest::TempDir t;
    WriteFixedVhd(t / "h.vhd", DiskOf(part));
    Opened opened(t / "h.vhd");
    ASSERT_TRUE(opened.ok) << opened.e.id;
    QvVDiskFile& f = opened.f;
    QvLib::QvErrorInfo& e = opened.e;
    QvArcExtractOptions o(f.SupportInfo());
    o.SetExtractTo(QvLib::FidString((t / "out").c_str()));
    o.AddIncludeFile(QvExtractFile(QvLib::FidString("scattered.bin"), 0));
    std::filesystem::create_directories(t / "out");
    EXPECT_FALSE(f.ExtractFiles(o, e));
    EXPECT_EQ(e.id, 2203);
    EXPECT_FALSE(std::filesystem::exists(t / "out/scattered.bin"));
  }
}

// Times of a directory entry at the edges: 0 (no time recorded) and stamps past 9999 list without a
// date, the year 3000 lists as it is, and every such file extracts with its bytes.
TEST(VDiskNtfsHostile, EntryTimesAtTheEdges) {
  VD_NEED_FIXTURES();
  const auto base = vdtest::Slurp(vdtest::Fx("ntfs/c4096.img.raw"));
  ASSERT_FALSE(base.empty());
  const uint64_t y3000 = (32503680000ULL + 11644473600ULL) * 10000000ULL;
  const struct { const char* what; uint64_t stamp; bool dated; } cases[] = {
      {"0", 0, false}, {"the year 3000", y3000, true}, {"past 9999", 0x7FFFFFFFFFFFFFFFULL, false}, {"all ones", ~0ULL, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> part(base.begin() + kPart, base.end());
    const auto entries = EntriesOf(part, u"small.txt");
    ASSERT_FALSE(entries.empty());
    for (size_t e : entries) {
      // The entry lies in the root's record or in an INDX block: edited as NTFS sees it.
      const bool record = std::memcmp(part.data() + e / 1024 * 1024, "FILE", 4) == 0;
      const size_t block = record ? e / 1024 * 1024 : e / 4096 * 4096, size = record ? 1024 : 4096;
      EditBlock(part, block, size, [&](uint8_t* b) {
        for (size_t field : {0x08, 0x10, 0x18, 0x20})
          for (int i = 0; i < 8; ++i) b[e - block + 0x10 + field + i] = uint8_t(c.stamp >> (8 * i));
      });
    }
    qvtest::TempDir t;
    auto raw = DiskOf(part);
    WriteFixedVhd(t / "h.vhd", raw);
    Opened opened(t / "h.vhd");
    ASSERT_TRUE(opened.ok) << opened.e.id;
    QvVDiskFile& f = opened.f;
    QvLib::QvErrorInfo& e = opened.e;
    QvFileDetails d;
    ASSERT_TRUE(f.GetFileInArchive(f.NameToIndex(QvLib::FidString("small.txt"), e), d, e));
    EXPECT_EQ(d.TimeStamp().IsSet(), c.dated);
    if (c.dated) {  // local time: New Year's Eve of 2999 west of UTC
      EXPECT_NEAR(d.TimeStamp().GetYear(), 3000, 1);
    }
    std::filesystem::create_directories(t / "out");
    QvArcExtractOptions o(f.SupportInfo());
    o.SetExtractTo(QvLib::FidString((t / "out").c_str()));
    o.SetProcessAllFiles(true);
    EXPECT_TRUE(f.ExtractFiles(o, e)) << e.id;
    EXPECT_EQ(vdtest::Slurp(t / "out/small.txt"), std::vector<uint8_t>({'s', 'm', 'a', 'l', 'l', '\n'}));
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

// The disk-image layers over arbitrary bytes: a VHD file, a VMDK descriptor, a VMDK sparse extent
// with its grains, an MBR; the NTFS reader: a file record with its attributes and run lists, an INDX
// block, LZNT1 units, and a whole volume listed and read from an in-memory partition (each file read
// whole, read with its holes passed over, which must give the same bytes, and copied). Each image is
// opened and read over a bounded number of sectors (a crafted size may claim terabytes of
// unallocated space); the layers' codes and the unknown failure of a
// non-numeric descriptor field are answers, anything else (a crash, a sanitizer report, a hang, an
// allocation beyond the limit) is a fault. File-based targets write the input to one file per process.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QvArcLib/VDisk/QvLznt1.h"
#include "QvArcLib/VDisk/QvMBR.h"
#include "QvArcLib/VDisk/QvNtfs.h"
#include "QvArcLib/VDisk/QvNtfsVolume.h"
#include "QvArcLib/VDisk/QvVdWalk.h"
#include "QvArcLib/VDisk/QvVDiskFactory.h"
#include "QvArcLib/VDisk/QvVhdFile.h"
#include "QvArcLib/VDisk/QvVmdkDescriptor.h"
#include "QvArcLib/VDisk/QvVmdkFile.h"
#include "QvLib/QvError.h"

namespace {

[[maybe_unused]] std::string FileWith(const uint8_t* data, size_t size, const char* ext) {
  static std::string dir;
  if (dir.empty()) {
    char t[] = "/tmp/qvfuzz-vdisk-XXXXXX";
    if (mkdtemp(t) == nullptr) __builtin_trap();
    dir = t;
  }
  const std::string path = dir + "/image" + ext;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path;
}

// Reads the first sectors and a few further out, 4096 sectors at most. Sectors the disk says lie in
// its file as they are must hold what reading them gives (a located run the file cuts short is left).
[[maybe_unused]] void ReadSome(VDiskLib::QvVirtualDisk& disk) {
  std::vector<uint8_t> buf(256 * 512), direct;
  for (int64_t first : {int64_t{0}, int64_t{256}, int64_t{1000}, int64_t{4095}, int64_t{1} << 20, int64_t{1} << 31}) {
    for (int64_t s = first; s < first + 1024; s += 256) {
      const int64_t got = disk.ReadSectors(s, s + 255, buf.data(), buf.size());
      int fd = -1;
      uint64_t at = 0;
      const uint64_t n = disk.LocateSectors(s, 256, fd, at);
      if (n > 256) __builtin_trap();
      if (n > 0 && got > 0 && at <= uint64_t(INT64_MAX)) {
        const uint64_t same = std::min<uint64_t>(n, uint64_t(got));
        direct.resize(same * 512);
        if (::pread(fd, direct.data(), direct.size(), off_t(at)) == ssize_t(direct.size()) &&
            std::memcmp(direct.data(), buf.data(), direct.size()) != 0)
          __builtin_trap();
      }
      if (got < 256) break;
    }
  }
}

class Mem : public VDiskLib::QvVirtualDisk {
 public:
  Mem(const uint8_t* d, size_t n, int fd = -1) : d_(d), n_(n), fd_(fd) {}
  // With a descriptor holding the same bytes, every sector is located in it; a request past the end
  // means a layer above let a read leave its partition.
  uint64_t LocateSectors(int64_t first, uint64_t count, int& fd, uint64_t& offset) override {
    const uint64_t sectors = n_ / 512;
    if (fd_ < 0 || first < 0 || uint64_t(first) >= sectors) return 0;
    if (count > sectors - uint64_t(first)) __builtin_trap();
    fd = fd_;
    offset = uint64_t(first) * 512;
    return count;
  }
  void Open() override {}
  bool Close() override { return true; }
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override {
    const int64_t count = int64_t(n_ / 512);
    if (first < 0 || last < first || size < uint64_t(last - first + 1) * 512) return -1;
    const int64_t end = last < count - 1 ? last : count - 1;
    if (first > end) return 0;
    std::memcpy(buffer, d_ + first * 512, size_t(end - first + 1) * 512);
    return end - first + 1;
  }
  uint32_t SectorSize() const override { return 512; }

 private:
  const uint8_t* d_;
  size_t n_;
  int fd_;
};

template <class F>
void Guard(F f) {
  try {
    f();
  } catch (const QvLib::QvError&) {
  } catch (const std::invalid_argument&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(QV_FUZZ_VHD)
  const std::string path = FileWith(data, size, ".vhd");
  Guard([&] {
    auto disk = VDiskLib::CreateVhdFile(path);
    disk->Open();
    ReadSome(*disk);
  });
#elif defined(QV_FUZZ_DESCRIPTOR)
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Guard([&] {
    VDiskLib::QvDescriptorFile d;
    d.ReadString(text);
  });
  VDiskLib::QvStrParser lines(text, VDiskLib::QvStrParser::kLines);
  std::string line;
  for (size_t i = 0; i < lines.Count() && i < 64 && lines.GetElement(i, line); ++i)
    Guard([&] {
      VDiskLib::QvExtentDescriptor e;
      e.Read(line);
    });
#elif defined(QV_FUZZ_SPARSE)
  const std::string path = FileWith(data, size, ".vmdk");
  Guard([&] {
    VDiskLib::QvVmdkFile disk(path);
    disk.Open();
    ReadSome(disk);
  });
#elif defined(QV_FUZZ_MBR)
  VDiskLib::QvMBR mbr(std::make_shared<Mem>(data, size));
  Guard([&] {
    mbr.Open();
    std::vector<uint8_t> buf(64 * 1024), bpb;
    do {
      mbr.GetBPB(bpb);
      for (int32_t cs : {512, 4096, 65536}) {
        mbr.SetClusterSize(cs);
        for (int64_t c : {int64_t{0}, int64_t{1}, int64_t(mbr.SectorCount() * 512 / cs) - 1, int64_t(mbr.SectorCount())})
          mbr.ReadClusters(c, c, buf.data(), buf.size());
      }
      mbr.ReadSectors(0, 7, buf.data(), buf.size());
      mbr.ReadSectors(int64_t(mbr.SectorCount()) - 1, int64_t(mbr.SectorCount()) - 1, buf.data(), buf.size());
    } while (mbr.NextPartition());
  });
#elif defined(QV_FUZZ_NTFS_RECORD)
  // One record of 1024 bytes (the input's first bytes) in 512-byte sectors.
  std::vector<uint8_t> rec(data, data + std::min<size_t>(size, 1024));
  rec.resize(1024);
  NtfsLib::QvRecord r;
  NtfsLib::QvParseRecordBuffer(rec, 512, r, {});
  for (const NtfsLib::QvAttr& a : r.attrs) {
    uint64_t clusters = 0;
    for (const NtfsLib::QvRun& run : a.runs) clusters += run.count;
    (void)clusters;
  }
#elif defined(QV_FUZZ_NTFS_INDEX)
  // A root whose one entry points at sub-node 0; every VCN reads the input as its INDX block.
  std::vector<uint8_t> root(0x18, 0);
  root[8] = 0x18;
  root[0x0C] = 3;
  auto block = [&](uint64_t, std::vector<uint8_t>& b) {
    b.assign(data, data + std::min<size_t>(size, 65536));
    b.resize(4096 > b.size() ? 4096 : (b.size() + 511) / 512 * 512);
    return NtfsLib::QvFixUpBlock(b.data(), b.size(), 512);
  };
  std::vector<uint64_t> visited;
  std::vector<VDiskLib::QvNtfsEntry> entries;
  VDiskLib::QvWalkIndexNode(root.data(), root.data() + root.size(), block, visited, 0, entries);
  VDiskLib::QvLocalTimes times;
  for (const auto& e : entries) {
    VDiskLib::QvVFileInfo info;
    VDiskLib::QvNtfsEntryToFileInfo(e, info, times);
  }
#elif defined(QV_FUZZ_LZNT1)
  std::vector<uint8_t> out(16 * 4096);
  NtfsLib::QvLznt1DecodeUnit(data, size, out.data(), out.size());
  if (size > 2) NtfsLib::QvLznt1DecodeChunk(data + 2, size - 2, out.data(), 4096);
#elif defined(QV_FUZZ_NTFS_VOLUME)
  // The input is the partition; an MBR in front of it makes the disk.
  std::vector<uint8_t> disk(512 + size / 512 * 512, 0);
  if (size >= 512) std::memcpy(disk.data() + 512, data, size / 512 * 512);
  disk[446] = 0x80;
  disk[450] = 7;
  disk[454] = 1;
  const uint32_t count = uint32_t(size / 512);
  std::memcpy(disk.data() + 458, &count, 4);
  disk[510] = 0x55;
  disk[511] = 0xAA;
  // The same bytes in a memory file, so that files are also copied straight from the disk.
  static const int held = ::memfd_create("qvfuzz-disk", 0);
  static const int sink = ::open("/dev/null", O_WRONLY);
  if (held < 0 || sink < 0 || ::ftruncate(held, 0) != 0 || ::pwrite(held, disk.data(), disk.size(), 0) != ssize_t(disk.size()))
    __builtin_trap();
  Guard([&] {
    auto mbr = std::make_unique<VDiskLib::QvMBR>(std::make_shared<Mem>(disk.data(), disk.size(), held));
    mbr->Open();
    VDiskLib::QvNtfs fs(std::move(mbr));
    std::vector<char> buf(1 << 16);
    size_t entries = 0;
    VDiskLib::QvWalkFileSystem(fs, [&](const VDiskLib::QvVFileInfo& e, const QvLib::FidString&) {
      if (++entries > 2000) return false;
      if (e.attributes.Directory()) return true;
      VDiskLib::QvVFileInfo located = e;
      // What Read gives, and what passing over holes and reading the rest gives, must agree: a hole
      // reads as zeros.
      constexpr size_t kBudget = 64 << 16;
      std::vector<uint8_t> read, skipped;
      auto io = fs.GetFileIO(located);
      if (io && io->Open()) {
        while (read.size() < kBudget) {
          const int64_t n = io->Read(buf.data(), uint32_t(buf.size()));
          if (n <= 0) break;
          read.insert(read.end(), buf.data(), buf.data() + n);
        }
        io->Close();
      }
      io = fs.GetFileIO(located);
      if (io && io->Open()) {
        while (skipped.size() < kBudget) {
          const uint64_t hole = io->SkipHole(kBudget - skipped.size());
          if (hole > kBudget - skipped.size()) __builtin_trap();
          if (hole > 0) {
            skipped.resize(skipped.size() + size_t(hole), 0);
            continue;
          }
          const int64_t n = io->Read(buf.data(), uint32_t(buf.size()));
          if (n <= 0) break;
          skipped.insert(skipped.end(), buf.data(), buf.data() + n);
        }
        io->Close();
      }
      const size_t same = std::min(read.size(), skipped.size());
      if (same > 0 && std::memcmp(read.data(), skipped.data(), same) != 0) __builtin_trap();
      io = fs.GetFileIO(located);
      if (io && io->Open()) {
        for (int i = 0; i < 64; ++i) {
          if (io->SkipHole(buf.size()) > 0) continue;
          int64_t n = io->SendTo(sink, uint32_t(buf.size()));
          if (n == VDiskLib::kVdNotInPlace) n = io->Read(buf.data(), uint32_t(buf.size()));
          if (n <= 0) break;
        }
        io->Close();
      }
      return true;
    });
  });
#endif
  return 0;
}

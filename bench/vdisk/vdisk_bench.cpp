// qv_vdisk_bench read IMAGE: reads the whole disk through the layers in 1 MiB requests and prints the
// bytes read; qv_vdisk_bench extract IMAGE PATH OUT: copies one file of the image's NTFS volume to OUT
// in 512 KiB reads, as the archive class does.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/VDisk/QvNtfs.h"
#include "QvArcLib/VDisk/QvVDiskFactory.h"
#include "QvLib/QvError.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_vdisk_bench read IMAGE | extract IMAGE PATH OUT\n");
    return 2;
  }
  try {
    const std::string cmd = argv[1];
    if (cmd == "read") {
      auto disk = VDiskLib::QvCreateVirtualDisk(argv[2]);
      disk->Open();
      std::vector<uint8_t> buf(1 << 20);
      uint64_t total = 0;
      for (int64_t s = 0;; s += 2048) {
        const int64_t got = disk->ReadSectors(s, s + 2047, buf.data(), buf.size());
        if (got <= 0) break;
        total += uint64_t(got) * 512;
        if (got < 2048) break;
      }
      std::printf("%llu\n", static_cast<unsigned long long>(total));
      return 0;
    }
    if (cmd == "extract" && argc == 5) {
      VDiskLib::QvNtfs fs(argv[2]);
      VDiskLib::QvVFileInfo e;
      e.path = QvLib::FidString(argv[3]);
      auto io = fs.GetFileIO(e);
      if (!io || !io->Open()) return 1;
      FILE* out = std::fopen(argv[4], "wb");
      if (out == nullptr) return 1;
      std::vector<char> buf(0x80000);
      for (;;) {
        const int64_t n = io->Read(buf.data(), uint32_t(buf.size()));
        if (n < 0) return 1;
        if (n == 0) break;
        if (std::fwrite(buf.data(), 1, size_t(n), out) != size_t(n)) return 1;
      }
      return std::fclose(out) == 0 ? 0 : 1;
    }
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "error %d\n", e.GetID());
    return 1;
  }
  return 2;
}

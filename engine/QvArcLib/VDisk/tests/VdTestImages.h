// Shared helpers of the disk-image tests: the fixture folder made once per test program by
// vdisk_fixtures.py, whole-disk reads through the layers, and an in-memory disk.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QvArcLib/VDisk/QvVDiskFactory.h"
#include "QvArcLib/VDisk/QvVDiskLayers.h"
#include "testsupport/QvTestErrors.h"
#include "testsupport/QvTestFiles.h"

namespace vdtest {

inline std::string Script() { return std::string(QV_SOURCE_DIR) + "/engine/QvArcLib/VDisk/tests/vdisk_fixtures.py"; }

inline bool HaveTools() {
  for (const char* t : {"qemu-img", "qemu-io", "mkntfs", "ntfscp", "ntfscat", "python3"})
    if (!qvtest::Have(t)) return false;
  return true;
}

// The fixture folder, made once for every test program of the build (under a lock, as ctest runs the
// programs in parallel) and made again when the script changes: not ready (the tests skip) when the
// tools are missing.
class Fixtures {
 public:
  static Fixtures& Get() {
    static Fixtures f;
    return f;
  }
  bool Ready() const { return ready_; }
  std::string operator/(const std::string& name) const { return dir_ + "/" + name; }

 private:
  Fixtures() : dir_(std::string(QV_BINARY_DIR) + "/test-fixtures/vdisk") {
    if (!HaveTools()) return;
    std::filesystem::create_directories(dir_ + ".lock.d");
    const int lock = ::open((dir_ + ".lock.d/lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
      ADD_FAILURE() << "cannot lock the fixture folder";
      return;
    }
    const std::string stamp = dir_ + "/made";
    std::error_code ec;
    const bool fresh = std::filesystem::exists(stamp, ec) &&
                       std::filesystem::last_write_time(stamp, ec) > std::filesystem::last_write_time(Script(), ec);
    ready_ = true;
    if (!fresh) {
      std::filesystem::remove_all(dir_, ec);
      for (const char* step : {"disks", "vhdchild", "vhdbig", "vmdkchild", "streamend", "cowd", "ntfs", "folders", "sparse"}) {
        if (qvtest::Run("python3 " + Script() + " " + step + " " + dir_) != 0) {
          ADD_FAILURE() << "fixture step " << step << " failed";
          ready_ = false;
        }
      }
      if (ready_) qvtest::WriteAll(stamp, std::string_view("made\n"));
    }
    ::close(lock);
  }
  std::string dir_;
  bool ready_ = false;
};

#define VD_NEED_FIXTURES()                                                              \
  do {                                                                                  \
    if (!vdtest::Fixtures::Get().Ready()) GTEST_SKIP() << "qemu-img, mkntfs or python3 missing"; \
  } while (0)

inline std::string Fx(const std::string& name) { return vdtest::Fixtures::Get() / name; }

// The whole disk, read in requests of chunk sectors until a short read.
inline std::vector<uint8_t> ReadWhole(VDiskLib::QvVirtualDisk& disk, int64_t chunk = 2048) {
  std::vector<uint8_t> all, buf(size_t(chunk) * 512);
  for (int64_t s = 0;; s += chunk) {
    const int64_t got = disk.ReadSectors(s, s + chunk - 1, buf.data(), buf.size());
    if (got <= 0) break;
    all.insert(all.end(), buf.begin(), buf.begin() + got * 512);
    if (got < chunk) break;
  }
  return all;
}

// A whole file in one read (the shared ReadAll goes a character at a time, slow on images).
inline std::vector<uint8_t> Slurp(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  out.resize(n > 0 ? size_t(n) : 0);
  if (!out.empty() && std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
  std::fclose(f);
  return out;
}

// Opens an image by its extension and reads it whole.
inline std::vector<uint8_t> OpenAndRead(const std::string& path, int64_t chunk = 2048) {
  auto disk = VDiskLib::QvCreateVirtualDisk(path);
  disk->Open();
  return ReadWhole(*disk, chunk);
}

// The error code of opening and reading an image whole (0 when it reads).
inline int OpenReadCode(const std::string& path) {
  return qvtest::ErrorId([&] { OpenAndRead(path); });
}

// A disk held in memory.
class MemDisk : public VDiskLib::QvVirtualDisk {
 public:
  explicit MemDisk(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  void Open() override {}
  bool Close() override { return true; }
  int64_t ReadSectors(int64_t first, int64_t last, void* buffer, uint64_t size) override {
    const int64_t count = int64_t(bytes_.size() / 512);
    if (first < 0 || last < first || size < uint64_t(last - first + 1) * 512) return -1;
    const int64_t end = std::min(last, count - 1);
    if (first > end) return 0;
    std::memcpy(buffer, bytes_.data() + first * 512, size_t(end - first + 1) * 512);
    return end - first + 1;
  }
  uint32_t SectorSize() const override { return 512; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace vdtest

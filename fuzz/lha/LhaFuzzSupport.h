// Shared by the LHA fuzz targets: a coder object that swallows reports, and an in-memory file
// (memfd) that LhaFile opens by its /proc name.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "QvArcLib/Lha/CLha.h"

namespace lhafuzz {

class QuietLha : public QvArcLib::CLha {
 public:
  bool start_indicator(const std::string&, uint64_t, const char*, int) override { return true; }
  bool finish_indicator(const std::string&, const char*) override { return true; }
  bool finish_indicator2(const std::string&, const char*, int) override { return true; }
  bool put_indicator(uint64_t) override { return true; }
  void warning(int, const std::string& = {}, const std::string& = {}) override {}
  void error(int, const std::string& = {}, const std::string& = {}) override {}
  [[noreturn]] void fatal_error(int n, const std::string& = {}, const std::string& = {}) override { throw n; }
};

class MemFile {
 public:
  MemFile(const uint8_t* data, size_t size) {
    fd_ = memfd_create("lhafuzz", MFD_CLOEXEC);
    if (fd_ >= 0 && size > 0 && write(fd_, data, size) != static_cast<ssize_t>(size)) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~MemFile() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

}  // namespace lhafuzz

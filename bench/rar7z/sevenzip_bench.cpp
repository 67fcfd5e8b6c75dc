// Extracts every item of a 7z archive into a folder through the engine's 7z reader and prints the wall
// time. Usage: qv_7z_bench ARCHIVE OUTDIR
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "QvArcLib/7z/C7zOpenVolume.h"
#include "QvArcLib/7z/Qv7zReader.h"

namespace fs = std::filesystem;
using namespace QvArcLib;

namespace {

// Holds at most one open file: BeginItem stores the descriptor in fd and EndItem closes it, so one
// file's pair must finish before the next begins.
struct Sink : Qv7zExtractSink {
  fs::path target;
  int fd = -1;
  int BeginItem(uint32_t, const Qv7zItem& item) override {
    const fs::path out = target / Qv7zToUtf8(item.path);
    if (item.isDir) {
      fs::create_directories(out);
      return 0;
    }
    // A file's folder may have no item of its own or come later in the archive.
    fs::create_directories(out.parent_path());
    // O_TRUNC lets a repeated run overwrite its earlier output; O_NOFOLLOW makes the open fail
    // when the final name is a symbolic link.
    fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    return fd < 0 ? -2 : fd;
  }
  bool EndItem(uint32_t, int32_t result) override {
    if (fd >= 0) ::close(fd);
    // Without the reset, EndItem after a folder would close the old descriptor number again.
    fd = -1;
    return result == 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE OUTDIR\n", argv[0]);
    return 2;
  }
  if (std::getenv("QV_ENGINE_BIN_PATH") == nullptr) QvSetEngineBinPath(QV_BINARY_DIR "/lib");
  // The time covers constructing the module and opening the archive as well as extraction.
  const auto start = std::chrono::steady_clock::now();
  Qv7zModule module;
  Qv7zReader reader(module, Qv7zFromUtf8(argv[1]));
  if (int r = reader.Open(nullptr); r != 0) {
    std::fprintf(stderr, "open failed: %d\n", r);
    return 1;
  }
  Sink sink;
  sink.target = argv[2];
  if (int r = reader.Extract(nullptr, false, sink); r != 0) {
    std::fprintf(stderr, "extract failed: %d\n", r);
    return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f\n", s);
  return 0;
}

// Times the rclone-backed service on a local remote (an alias over a temporary folder, its own rclone
// configuration) against rclone's commands on the same remote: the first request (the daemon's start-up),
// a listing of FILES files (default 10,000) against `rclone lsjson`, and an upload and a download of MiB
// MiB (default 1024) against `rclone copyto`. Prints each time, the ratios and the resident memory before
// and after the transfers.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <stratoline/CloudServiceFactory.h>

using namespace Stratoline;
using Clock = std::chrono::steady_clock;

// Reads the second field of /proc/self/statm, which counts resident pages of this process alone,
// so memory used by rclone's own processes is not in it. With 4096-byte pages, 500 resident pages
// give 500 * (4096 / 1024) = 2000 KiB.
static long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The time includes starting the shell and the command's own process. A failing command is
// reported on stderr, but its time is still returned.
static double TimeCommand(const std::string& cmd) {
  auto start = Clock::now();
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", cmd.c_str());
  return Seconds(start);
}

// Turns a callback-style call into a blocking one: start gets the promise, its callback sets the
// value, and get() sleeps until then. The promise is shared because a std::promise cannot be
// copied, while a callback holding a shared pointer can. The callback may set the value once only;
// a second set_value throws. T is named by the caller, as it cannot be deduced from start.
template <class T, class F>
static T Wait(F start) {
  auto p = std::make_shared<std::promise<T>>();
  auto f = p->get_future();
  start(p);
  return f.get();
}

int main(int argc, char** argv) {
  int files = argc > 1 ? std::atoi(argv[1]) : 10000;
  long mib = argc > 2 ? std::atol(argv[2]) : 1024;
  std::string base = std::filesystem::temp_directory_path() / "stratoline-bench-XXXXXX";
  if (!mkdtemp(base.data())) return 1;
  std::string account = base + "/account";
  std::filesystem::create_directories(account + "/many");
  // The temporary stream closes at the end of the statement, so the configuration is complete on
  // disk before any rclone reads it through RCLONE_CONFIG.
  std::ofstream(base + "/rclone.conf") << "[bench]\ntype = alias\nremote = " << account << "\n";
  ::setenv("RCLONE_CONFIG", (base + "/rclone.conf").c_str(), 1);
  for (int i = 0; i < files; ++i) std::ofstream(account + "/many/file" + std::to_string(i) + ".txt") << i;
  if (!CloudServiceFactory::rcloneAvailable()) {
    std::fprintf(stderr, "rclone 1.60 or later is missing\n");
    return 1;
  }
  auto service = CloudServiceFactory::newService(CloudKind::Dropbox, "bench");
  // This clock covers both the root lookup and the top listing, which keeps the start-up out of
  // the timing of the big folder below.
  auto start = Clock::now();
  auto root = Wait<std::shared_ptr<CloudFolder>>([&](auto p) {
    service->loadKnownFolderWithKey(kKnownFolderRoot, [p](std::shared_ptr<CloudFolder> f, CloudErrorPtr) { p->set_value(f); });
  });
  auto top = Wait<std::vector<std::shared_ptr<CloudEntry>>>([&](auto p) {
    root->listWithCompletionBlock([p](std::vector<std::shared_ptr<CloudEntry>> e, CloudErrorPtr) { p->set_value(e); });
  });
  std::printf("daemon start-up and first listing: %.3f s\n", Seconds(start));
  std::shared_ptr<CloudFolder> many;
  for (auto& e : top) {
    if (e->name() == "many") many = AsCloudFolder(e);
  }
  start = Clock::now();
  auto listed = Wait<size_t>([&](auto p) {
    many->listWithCompletionBlock([p](std::vector<std::shared_ptr<CloudEntry>> e, CloudErrorPtr) { p->set_value(e.size()); });
  });
  double ours = Seconds(start);
  double peer = TimeCommand("rclone lsjson bench:many > /dev/null");
  std::printf("list %zu files: %.3f s, rclone lsjson %.3f s, ratio %.2f\n", listed, ours, peer, ours / peer);

  std::string big = base + "/big.bin";
  // Run for its effect only; the time is dropped. Random bytes leave nothing for compression to
  // gain.
  TimeCommand("head -c " + std::to_string(mib) + "M /dev/urandom > '" + big + "'");
  // Taken after the listings, so their entries are already counted and the later difference
  // belongs to the transfers.
  long before = ResidentKiB();
  start = Clock::now();
  auto file = Wait<std::shared_ptr<CloudFile>>([&](auto p) {
    root->uploadFile("big.bin", big, [p](std::shared_ptr<CloudFile> f, CloudErrorPtr) { p->set_value(f); }, nullptr);
  });
  double up = Seconds(start);
  // The peer writes to a name of its own: copyto skips a destination that already matches its
  // source, so reusing big.bin could time no copy at all.
  double peerUp = TimeCommand("rclone copyto '" + big + "' bench:peer.bin");
  start = Clock::now();
  Wait<bool>([&](auto p) {
    // A null error pointer means success, hence the negation.
    file->downloadFileIntoPath(base + "/back.bin", [p](CloudErrorPtr e) { p->set_value(!e); }, nullptr);
  });
  double down = Seconds(start);
  double peerDown = TimeCommand("rclone copyto bench:peer.bin '" + base + "/peer-back.bin'");
  long after = ResidentKiB();
  std::printf("upload %ld MiB: %.3f s, rclone copyto %.3f s, ratio %.2f\n", mib, up, peerUp, up / peerUp);
  std::printf("download %ld MiB: %.3f s, rclone copyto %.3f s, ratio %.2f\n", mib, down, peerDown, down / peerDown);
  std::printf("resident memory: %ld KiB before the transfers, %ld KiB after\n", before, after);
  // Stopped before the removal, since the remote and its configuration live under base.
  CloudServiceFactory::stopRclone();
  std::filesystem::remove_all(base);
  return 0;
}

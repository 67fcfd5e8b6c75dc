// Queues COUNT small uploads (default 10,000 files of 256 bytes) as one task group into a local-folder
// account, twice (the second round into a fresh account folder, so that memory growth between the rounds
// shows a leak), and compares the time of a round with cp -r of the same files. Prints the times, the
// ratio and the resident memory after each round.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <stratoline/LocalFolderService.h>

#include "treeloom/NCloudRoot.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/TaskGroup.h"

using namespace Treeloom;
using Clock = std::chrono::steady_clock;

// Gives 0 if statm cannot be read, as both fields start at zero.
static long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Uploads src/f0 to src/f(count-1) into the named account and blocks until the group ends. The
// account folder must start empty, or the count of stored files at the end would not match. The
// seconds are returned even when ok comes out false.
static double UploadRound(const std::string& base, const std::string& account, int count, bool& ok) {
  Stratoline::LocalFolderService::Options options;
  options.accountFolder = base + "/" + account;
  options.accountIdentifier = account;
  auto service = Stratoline::LocalFolderService::create(options);
  auto root = std::make_shared<NCloudRoot>(service);
  // The callbacks hold references to these locals, so the function must not go on to return before
  // they have run; the polling loops see to that. The root is listed before the clock starts, so
  // listing is not part of the round's time.
  std::atomic<bool> listed{false};
  root->LoadContent([&] { listed = true; }, true);
  while (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::atomic<int> completions{0};
  std::atomic<bool> done{false};
  auto start = Clock::now();
  // The group's completion sets done, which ends the wait below. The group is owned here and
  // deleted only after its result has been read.
  auto* group = new TaskGroup(nullptr, [&](Task*) { done = true; }, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    auto file = std::make_shared<NLocalFile>(base + "/src/f" + std::to_string(i));
    // Creating and adding the tasks falls inside the timed part. The counter is atomic, so
    // completions may arrive on any thread.
    group->AddSubTask(file->UploadTo(root, nullptr, [&](Task*) { completions++; }, nullptr));
  }
  group->PrepareToStart();
  while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double seconds = Seconds(start);
  ok = group->Result() == 0 && completions == count;
  delete group;
  // Counts what really lies in the account folder, so an upload reported as complete but not
  // stored fails the round. The iterator does not descend into subfolders, and a folder adds 0.
  int stored = 0;
  for (auto& e : std::filesystem::directory_iterator(options.accountFolder)) stored += e.is_regular_file();
  ok = ok && stored == count;
  return seconds;
}

int main(int argc, char** argv) {
  int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  int bytes = argc > 2 ? std::atoi(argv[2]) : 256;
  char templ[] = "/tmp/qv-treeloom-bench-XXXXXX";
  // mkdtemp fills in the X characters in place, so the template has to be a writable array and not
  // a literal.
  std::string base = ::mkdtemp(templ);
  std::filesystem::create_directories(base + "/src");
  std::string content(size_t(bytes), 'q');
  for (int i = 0; i < count; ++i) std::ofstream(base + "/src/f" + std::to_string(i), std::ios::binary) << content;

  auto cpStart = Clock::now();
  // The target does not exist yet, so cp creates it as the copy of src; an existing folder would
  // receive src inside it.
  std::string cp = "cp -r '" + base + "/src' '" + base + "/peer'";
  if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  double cpSeconds = Seconds(cpStart);

  long before = ResidentKiB();
  bool ok1 = false, ok2 = false;
  double first = UploadRound(base, "round1", count, ok1);
  long afterFirst = ResidentKiB();
  double second = UploadRound(base, "round2", count, ok2);
  long afterSecond = ResidentKiB();

  std::printf("treeloom uploads: %d files of %d bytes\n", count, bytes);
  std::printf("  round 1: %.3f s (%s)   round 2: %.3f s (%s)   limit 10 s\n", first, ok1 ? "all stored" : "FAILED",
              second, ok2 ? "all stored" : "FAILED");
  std::printf("  cp -r of the same files: %.3f s   ratio treeloom/cp: %.1f\n", cpSeconds,
              cpSeconds > 0 ? first / cpSeconds : 0.0);
  // Growth is measured from the end of round 1, which leaves out what the first round allocates
  // once. Readings of 9000, 12000 and 12100 KiB print +100.
  std::printf("  resident memory: %ld KiB before, %ld KiB after round 1, %ld KiB after round 2 (growth %+ld KiB)\n",
              before, afterFirst, afterSecond, afterSecond - afterFirst);
  // With an error code the removal does not throw, so a failed clean-up leaves the exit status
  // alone.
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
  // Success needs both rounds fully stored and each under 10 s; the cp ratio and the memory growth
  // are printed but do not decide it.
  return ok1 && ok2 && first < 10.0 && second < 10.0 ? 0 : 1;
}

// The process's one rclone: its program (found once; only version 1.60 or later counts), the daemon
// `rclone rcd` on a loopback port with a random user and password given through its environment,
// remote-control calls (JSON POSTs through libcurl), byte ranges through the daemon's object server, the
// short rclone commands (listremotes, config create ...), and the worker threads that make these
// blocking calls. The daemon starts on first use, is restarted once if it dies, and is told to quit when
// the process ends. Every call has an overall time limit and a largest answer; a call past either fails
// and closes its connection, and rclone, seeing it close, stops the call's work. The daemon keeps the
// remotes it has opened: when the configuration file changes (a sign-in, a sign-out, an edit elsewhere)
// it forgets them before the next call, so every call reaches a remote as the file now describes it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "Subprocess.h"
#include "TimedPool.h"
#include "stratoline/CloudError.h"

namespace Stratoline {

struct RcReply {
  nlohmann::json body;
  CloudErrorPtr error;
};

class Rclone {
 public:
  static Rclone& Shared();

  // The program's path, empty when no rclone 1.60 or later is on PATH. Checked on the first call.
  static std::string Program();
  // "rclone v1.60.1" gives {1, 60}; {0, 0} when unreadable.
  static std::pair<int, int> ParseVersion(const std::string& versionOutput);

  // The OAuth client of a remote type ("dropbox", ...), given to every rclone child's environment.
  void SetClient(const std::string& type, const std::string& id, const std::string& secret);

  // Blocking; for worker threads. cancel, when set, aborts the call (kCSErrorCancelled); a call past its
  // limit fails with kCSErrorTimeout, a listing of more than ListingCap() items with kCSErrorOperationFailed.
  RcReply Call(const std::string& method, const nlohmann::json& params, const std::atomic<bool>* cancel = nullptr);

  // The longest a call may take: a listing 60 s, a call that copies, moves or deletes files or folders in
  // one go 30 min, a byte range ("range") 120 s, any other call (the start of a job among them) 30 s.
  static std::chrono::milliseconds CallLimit(const std::string& method, bool async);
  // The most items one listing may give, and the largest answer of any call. rclone gathers a listing
  // whole before it answers, so a listing is also stopped (as one of too many items) once the daemon's
  // memory has grown by ListingMemory() while it runs.
  static size_t ListingCap();
  static int64_t ListingMemory();
  static constexpr size_t kMaxAnswerBytes = size_t(64) << 20;
  // For tests: another limit for a method, or another cap (zero: the usual one again).
  static void SetCallLimitForTesting(const std::string& method, std::chrono::milliseconds limit);
  static void SetListingCapForTesting(size_t cap);
  static void SetListingMemoryForTesting(int64_t bytes);

  // After Quova changed the remotes: the daemon forgets the remotes it has opened (nothing when none runs).
  void RemotesChanged();
  // The bytes [offset, offset + length) of remote:path, fewer at the end.
  CloudErrorPtr GetRange(const std::string& remote, const std::string& path, int64_t offset, int64_t length,
                         std::vector<uint8_t>& data, const std::atomic<bool>* cancel);
  // An rclone command with the children's environment (never the daemon's credentials).
  ChildResult RunCommand(const std::vector<std::string>& args, const std::function<void(pid_t)>& started = {});

  // core/quit; with wait, until the daemon has ended (the next call then starts a new one), a daemon
  // that is starting included.
  void Quit(bool wait = true);

  TimedPool& Workers() { return _workers; }

  // For tests: the running daemon's pid (-1 when none) and its credentials.
  pid_t DaemonPid();
  std::string RcPassword();
  std::string RcUser();

 private:
  Rclone();
  // The remotes opened under an older configuration file are forgotten (fscache/clear).
  CloudErrorPtr ForgetOutdatedRemotes();
  struct State;
  State& _s;
  TimedPool _workers;
};

}  // namespace Stratoline

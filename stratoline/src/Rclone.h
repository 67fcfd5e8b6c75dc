// The process's one rclone: its program (found once; only version 1.60 or later counts), the daemon
// `rclone rcd` on a loopback port with a random user and password given through its environment,
// remote-control calls (JSON POSTs through libcurl), byte ranges through the daemon's object server, the
// short rclone commands (listremotes, config create ...), and the worker threads that make these
// blocking calls. The daemon starts on first use, is restarted once if it dies, and is told to quit when
// the process ends.
#pragma once

#include <sys/types.h>

#include <atomic>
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

  // Blocking; for worker threads. cancel, when set, aborts the call (kCSErrorCancelled).
  RcReply Call(const std::string& method, const nlohmann::json& params, const std::atomic<bool>* cancel = nullptr);
  // The bytes [offset, offset + length) of remote:path, fewer at the end.
  CloudErrorPtr GetRange(const std::string& remote, const std::string& path, int64_t offset, int64_t length,
                         std::vector<uint8_t>& data, const std::atomic<bool>* cancel);
  // An rclone command with the children's environment (never the daemon's credentials).
  ChildResult RunCommand(const std::vector<std::string>& args, const std::function<void(pid_t)>& started = {});

  // core/quit; with wait, until the daemon has ended (the next call then starts a new one).
  void Quit(bool wait = true);

  TimedPool& Workers() { return _workers; }

  // For tests: the running daemon's pid (-1 when none) and its credentials.
  pid_t DaemonPid();
  std::string RcPassword();
  std::string RcUser();

 private:
  Rclone();
  struct State;
  State& _s;
  TimedPool _workers;
};

}  // namespace Stratoline

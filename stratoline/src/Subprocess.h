// Child programs (rclone and its commands): started with fork and exec from the calling thread, standard
// input from /dev/null, output and errors on pipes, no other inherited descriptor, and a parent-death
// signal, so a child never outlives the thread that started it (every caller here runs on a thread that
// lives as long as the process). Secrets go to children only through the environment, never argv.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Stratoline {

struct ChildSpec {
  std::string program;  // full path
  std::vector<std::string> argv;  // argv[0] included
  std::vector<std::string> env;  // "NAME=value" each, the whole environment
};

struct Child {
  pid_t pid = -1;
  int outFd = -1;  // the child's standard output
  int errFd = -1;  // the child's standard error
};

// The started child, or pid -1 (errno set).
Child SpawnChild(const ChildSpec& spec);

struct ChildResult {
  bool started = false;
  int exitCode = -1;  // -1 when the child was killed by a signal
  std::string out, err;
};

// Runs the child to its end, collecting what it writes; started gets its pid before the wait.
ChildResult RunChild(const ChildSpec& spec, const std::function<void(pid_t)>& started = {});

// This process's environment less the variables named in drop (and those starting with a drop entry that
// ends in "*"), with set added.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set,
                                          const std::vector<std::string>& drop);

// The full path of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);

}  // namespace Stratoline

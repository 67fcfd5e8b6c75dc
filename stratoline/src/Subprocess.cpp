// Starting and reaping child programs (see Subprocess.h). Everything the child needs is prepared before
// the fork, so between fork and exec it calls only async-signal-safe functions.
#include "Subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Starts child programs with their output and errors on pipes, and collects what they write.
// SpawnChild forks and hands back the pid with two read ends, which its caller must close and
// reap. RunChild does that itself, draining both pipes before it waits for the exit status.
// ChildEnvironment and FindProgram supply the environment and the program path that a ChildSpec
// needs.
extern char** environ;

namespace Stratoline {
namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

Child SpawnChild(const ChildSpec& spec) {
  Child child;
  if (spec.program.empty() || spec.argv.empty()) {
    errno = ENOENT;
    return child;
  }
  // Both arrays point into spec's strings and end with the null that execve requires. They are
  // built here because allocating memory between fork and exec is not async-signal-safe.
  std::vector<char*> argv, envp;
  for (auto& a : spec.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : spec.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return child;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return child;
  }
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull < 0 || ::dup2(devnull, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) ::_exit(127);
    ::close_range(3, ~0U, 0);
    // Blocked and ignored signals survive an exec, so the mask is emptied, despite the set's name,
    // and SIGPIPE is put back to its default.
    sigset_t all;
    sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after prctl; a changed parent id shows that
    // it died before, and the child leaves.
    if (::getppid() != parent) ::_exit(127);
    ::execve(spec.program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  int saved = errno;
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]);
    ::close(err[0]);
    errno = saved;
    return child;
  }
  child.pid = pid;
  child.outFd = out[0];
  child.errFd = err[0];
  return child;
}

ChildResult RunChild(const ChildSpec& spec, const std::function<void(pid_t)>& started) {
  ChildResult result;
  Child child = SpawnChild(spec);
  if (child.pid < 0) return result;
  result.started = true;
  if (started) started(child.pid);
  char buf[8192];
  // Both pipes are polled together: a child that fills one while the parent waits on the other
  // would block, and neither would go on. An end that closes becomes -1 and leaves the set, and
  // the loop is over when both have.
  while (child.outFd >= 0 || child.errFd >= 0) {
    pollfd fds[2];
    int n = 0;
    if (child.outFd >= 0) fds[n++] = {child.outFd, POLLIN, 0};
    if (child.errFd >= 0) fds[n++] = {child.errFd, POLLIN, 0};
    if (::poll(fds, nfds_t(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      bool isOut = fds[i].fd == child.outFd;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        CloseQuietly(isOut ? child.outFd : child.errFd);
        continue;
      }
      (isOut ? result.out : result.err).append(buf, size_t(got));
    }
  }
  CloseQuietly(child.outFd);
  CloseQuietly(child.errFd);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set,
                                          const std::vector<std::string>& drop) {
  auto dropped = [&](const std::string& entry) {
    std::string name = entry.substr(0, entry.find('='));
    for (auto& d : drop) {
      // An entry "ABC_*" drops "ABC_X" by comparing the first four characters; without the star
      // the whole name must match.
      if (!d.empty() && d.back() == '*' ? name.compare(0, d.size() - 1, d, 0, d.size() - 1) == 0 : name == d) {
        return true;
      }
    }
    // Inherited values of the names in set go as well, so no older value stands beside the new
    // one.
    for (auto& [k, v] : set) {
      if (name == k) return true;
    }
    return false;
  };
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (!dropped(*e)) env.emplace_back(*e);
  }
  for (auto& [k, v] : set) env.push_back(k + "=" + v);
  return env;
}

std::string FindProgram(const std::string& name) {
  // A name with a slash is taken as a path and tested as it is, without a search.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string full = dir + "/" + name;
      if (::access(full.c_str(), X_OK) == 0) return full;
    }
    start = end + 1;
  }
  return {};
}

}  // namespace Stratoline

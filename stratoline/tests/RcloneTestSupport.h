// Test helpers for the rclone-backed service: a fresh HOME, XDG folders, TMPDIR and rclone configuration
// per test, the environment put back after it (the daemon is stopped after each test, so the next one
// starts its own), remotes written straight into that configuration, `rclone serve webdav` and the python3 WebDAV stand-in on 127.0.0.1
// (passwords through the environment only), and waiting on service calls.
#pragma once

#include <signal.h>
#include <stratoline/CloudServiceFactory.h>
#include <stratoline/StratolineLog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <regex>

#include "../src/Rclone.h"
#include "../src/RcloneRemotes.h"
#include "../src/Subprocess.h"
#include "AsyncSupport.h"
#include "testsupport/QvTestEnv.h"

namespace qvtest {

using Entries = std::vector<std::shared_ptr<Stratoline::CloudEntry>>;

// A server child (rclone serve webdav, the stand-in) on a loopback port read from its output.
struct Server {
  pid_t pid = -1;
  int port = 0;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
  ~Server() { Stop(); }
  void Stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
};

// Starts spec and reads fd (its stdout or stderr) until pattern's first group gives the port.
inline bool StartServer(Server& server, const Stratoline::ChildSpec& spec, bool portOnStdout,
                        const std::string& pattern) {
  Stratoline::Child child = Stratoline::SpawnChild(spec);
  if (child.pid < 0) return false;
  server.pid = child.pid;
  int fd = portOnStdout ? child.outFd : child.errFd;
  ::close(portOnStdout ? child.errFd : child.outFd);
  std::string text;
  std::regex re(pattern);
  char buf[1024];
  auto end = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < end) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
    std::smatch m;
    if (std::regex_search(text, m, re)) {
      server.port = std::stoi(m[1].str());
      // Keep draining the server's output so it never blocks on a full pipe.
      std::thread([fd] {
        char b[1024];
        while (::read(fd, b, sizeof b) > 0) {
        }
        ::close(fd);
      }).detach();
      return true;
    }
  }
  ::close(fd);
  return false;
}

class RcloneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone 1.60 or later is missing";
    for (const char* d : {"home", "data", "config", "cache", "tmp"}) std::filesystem::create_directories(dir / d);
    env.Set("HOME", dir / "home");
    env.Set("XDG_DATA_HOME", dir / "data");
    env.Set("XDG_CONFIG_HOME", dir / "config");
    env.Set("XDG_CACHE_HOME", dir / "cache");
    env.Set("TMPDIR", dir / "tmp");
    env.Set("RCLONE_CONFIG", config());
    WriteFile(config(), "");
    Stratoline::SetLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex);
      logLines.push_back(line);
    });
    Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "alias");
  }

  void TearDown() override {
    Stratoline::CloudServiceFactory::setLoginChooser(nullptr);
    Stratoline::CloudServiceFactory::stopRclone();
    Stratoline::SetLogSink(nullptr);
    for (auto kind : {Stratoline::CloudKind::Dropbox, Stratoline::CloudKind::GoogleDrive,
                      Stratoline::CloudKind::OneDrive}) {
      Stratoline::CloudServiceFactory::setRemoteTypeForTesting(
          kind, kind == Stratoline::CloudKind::Dropbox ? "dropbox"
                : kind == Stratoline::CloudKind::GoogleDrive ? "drive" : "onedrive");
    }
    // The next fixture's folder is made under the TMPDIR this one found, not under this one's.
    env.Restore();
  }

  std::string config() const { return dir / "rclone.conf"; }

  // Appends a remote section to the configuration.
  void AddRemote(const std::string& name, const std::vector<std::pair<std::string, std::string>>& settings) {
    std::string text = ReadFile(config()) + "\n[" + name + "]\n";
    for (auto& [k, v] : settings) text += k + " = " + v + "\n";
    WriteFile(config(), text);
    Stratoline::RemotesChanged();
  }

  // A remote over a local folder (made when missing).
  std::string AddLocalRemote(const std::string& name, const std::string& folder) {
    std::filesystem::create_directories(folder);
    AddRemote(name, {{"type", "alias"}, {"remote", folder}});
    return folder;
  }

  // rclone's obscured form of a password, which goes through a file, never a command line.
  std::string Obscure(const std::string& password) {
    WriteFile(dir / "pw", password);
    std::string out = Capture("rclone obscure - < '" + (dir / "pw") + "'");
    std::filesystem::remove(dir / "pw");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  // rclone serve webdav over folder, its password in its environment.
  bool ServeWebdav(Server& server, const std::string& folder, const std::string& user, const std::string& password) {
    std::filesystem::create_directories(folder);
    Stratoline::ChildSpec spec;
    spec.program = Stratoline::Rclone::Program();
    spec.argv = {"rclone", "serve", "webdav", "--addr", "127.0.0.1:0", folder};
    spec.env = Stratoline::ChildEnvironment({{"RCLONE_USER", user}, {"RCLONE_PASS", password}}, {"RCLONE_RC_*"});
    return StartServer(server, spec, false, "started on http://127\\.0\\.0\\.1:([0-9]+)/");
  }

  void AddWebdavRemote(const std::string& name, const Server& server, const std::string& user,
                       const std::string& password) {
    AddRemote(name, {{"type", "webdav"}, {"url", server.url()}, {"vendor", "other"}, {"user", user},
                     {"pass", Obscure(password)}});
  }

  std::shared_ptr<Stratoline::CloudService> Service(const std::string& remote) {
    return Stratoline::CloudServiceFactory::newService(Stratoline::CloudKind::Dropbox, remote);
  }

  static std::shared_ptr<Stratoline::CloudFolder> Root(const std::shared_ptr<Stratoline::CloudService>& service) {
    auto [root, error] = Await<std::shared_ptr<Stratoline::CloudFolder>, Stratoline::CloudErrorPtr>(
        [&](auto cb) { service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot, cb); });
    EXPECT_FALSE(error) << error->localizedDescription;
    return root;
  }

  static Entries List(const std::shared_ptr<Stratoline::CloudFolder>& folder, Stratoline::CloudErrorPtr* err = nullptr) {
    auto [entries, error] = Await<Entries, Stratoline::CloudErrorPtr>(
        [&](auto cb) { folder->listWithCompletionBlock(cb); }, 30s);
    if (err) {
      *err = error;
    } else {
      EXPECT_FALSE(error) << error->localizedDescription;
    }
    return entries;
  }

  static std::vector<std::string> Names(const Entries& entries) {
    std::vector<std::string> names;
    for (auto& e : entries) names.push_back(e->name());
    std::sort(names.begin(), names.end());
    return names;
  }

  static std::shared_ptr<Stratoline::CloudEntry> Child(const std::shared_ptr<Stratoline::CloudFolder>& folder,
                                                       const std::string& name) {
    for (auto& e : List(folder)) {
      if (e->name() == name) return e;
    }
    return nullptr;
  }

  static long Code(const Stratoline::CloudErrorPtr& e) { return e ? e->code : 0; }

  std::vector<std::string> LogLines() {
    std::lock_guard<std::mutex> lock(logMutex);
    return logLines;
  }

  TempDir dir;
  EnvScope env;
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

}  // namespace qvtest

// The rclone daemon and the calls to it (see Rclone.h). One thread, living as long as the process, starts
// every daemon (so the daemon's parent-death signal follows the process, not a passing thread), reads its
// log for the port and then drains the log until the daemon ends. What the threads read is never destroyed,
// as they may still run while the process ends. Calls that find the daemon dead after
// its one restart answer kCSErrorNetworkDisconnected.
#include "Rclone.h"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <sys/stat.h>
#include <thread>

#include "RcloneErrors.h"
#include "stratoline/StratolineLog.h"

namespace Stratoline {

namespace {

using namespace std::chrono_literals;

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n > 0) got += size_t(n);
  }
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : raw) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// A call's answer, cut off (the transfer then fails) once it would pass the largest answer.
struct AnswerSink {
  std::string text;
  bool tooLarge = false;
};

size_t AppendToAnswer(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<AnswerSink*>(target);
  size_t n = size * count;
  if (sink->text.size() + n > Rclone::kMaxAnswerBytes) {
    sink->tooLarge = true;
    return 0;
  }
  sink->text.append(data, n);
  return n;
}

struct Limits {
  std::mutex m;
  std::map<std::string, std::chrono::milliseconds> forTesting;
  size_t listingCap = 0;
  int64_t listingMemory = 0;
};

Limits& TheLimits() {
  static Limits* l = new Limits;
  return *l;
}

constexpr size_t kListingCap = 100000;
// What rclone's memory may grow by while a listing is under way: a listing of the most items takes
// about a quarter of it, and one that never ends is stopped here rather than at its time limit.
constexpr int64_t kListingMemory = int64_t(256) << 20;

// The resident size of a process, from /proc; -1 when unreadable.
int64_t ResidentBytes(pid_t pid) {
  if (pid <= 0) return -1;
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/statm").c_str(), "r");
  if (!f) return -1;
  long long size = 0, resident = -1;
  const int got = std::fscanf(f, "%lld %lld", &size, &resident);
  std::fclose(f);
  return got == 2 && resident >= 0 ? int64_t(resident) * ::sysconf(_SC_PAGESIZE) : -1;
}

// What a call's progress callback watches: the cancel flag, and for a listing the daemon's memory.
struct CallWatch {
  const std::atomic<bool>* cancel = nullptr;
  pid_t daemon = -1;
  int64_t memoryLimit = -1;  // the resident size past which a listing is stopped; -1: not watched
  std::chrono::steady_clock::time_point nextLook{};
  bool overMemory = false;
};

int WatchCall(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* watch = static_cast<CallWatch*>(data);
  if (watch->cancel && watch->cancel->load()) return 1;
  if (watch->memoryLimit < 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (now < watch->nextLook) return 0;
  watch->nextLook = now + std::chrono::milliseconds(200);
  if (ResidentBytes(watch->daemon) > watch->memoryLimit) {
    watch->overMemory = true;
    return 1;
  }
  return 0;
}

// Calls whose work rclone does in one go however many files it has to copy, move or delete.
bool IsWholeTransfer(const std::string& method) {
  return method == "operations/copyfile" || method == "operations/movefile" || method == "operations/purge" ||
         method == "sync/move" || method == "sync/copy";
}

// Calls that go to a remote, and so first see whether the configuration changed.
bool ReachesRemote(const std::string& method) {
  return method.rfind("operations/", 0) == 0 || method.rfind("sync/", 0) == 0;
}

// The configuration file's identity: a rewrite (rclone renames a new file into place) or an edit changes it.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtime = st.st_mtim;
  return stamp;
}

// The last line of `rclone config file`: the path of the configuration rclone uses.
std::string ConfigFilePath(const std::vector<std::string>& env) {
  ChildResult result = RunChild({Rclone::Program(), {"rclone", "config", "file"}, env});
  std::string last;
  size_t start = 0;
  while (start < result.out.size()) {
    size_t end = result.out.find('\n', start);
    if (end == std::string::npos) end = result.out.size();
    std::string line = result.out.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) last = line;
    start = end + 1;
  }
  return last.empty() || last[0] != '/' ? std::string() : last;
}

struct RangeSink {
  std::vector<uint8_t>* data;
  size_t limit;
};

size_t AppendToRange(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<RangeSink*>(target);
  size_t n = size * count;
  size_t room = sink->limit > sink->data->size() ? sink->limit - sink->data->size() : 0;
  sink->data->insert(sink->data->end(), data, data + std::min(n, room));
  return n;
}

int AbortWhenCancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* cancel = static_cast<const std::atomic<bool>*>(flag);
  return cancel && cancel->load() ? 1 : 0;
}

CloudErrorPtr CurlError(CURLcode code) {
  switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return MakeCloudError(kCSErrorCancelled);
    case CURLE_OPERATION_TIMEDOUT: return MakeCloudError(kCSErrorTimeout);
    case CURLE_COULDNT_CONNECT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE: return MakeCloudError(kCSErrorNetworkDisconnected);
    default: return MakeCloudError(kCSErrorOperationFailed, curl_easy_strerror(code));
  }
}

// One easy handle a thread. Each call opens a loopback connection of its own (SetDaemonOptions): a
// call made after the daemon died is then refused and goes to the restarted daemon, where a connection
// kept from an earlier call would fail it as if it had been in flight.
CURL* ThreadHandle() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  thread_local CURL* handle = curl_easy_init();
  curl_easy_reset(handle);
  return handle;
}

// The options every request to the daemon has: loopback HTTP only, no proxy, the daemon's credentials,
// and an abort when cancel (if given) is set.
void SetDaemonOptions(CURL* h, const std::string& url, const std::string& user, const std::string& password,
                      const std::atomic<bool>* cancel) {
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
  curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
  curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
}

// A path's components percent-encoded, the slashes kept.
std::string EncodePath(CURL* handle, const std::string& path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    char* part = curl_easy_escape(handle, path.data() + start, int(end - start));
    if (!out.empty() || start > 0) out += "/";
    out += part ? part : "";
    curl_free(part);
    start = end + 1;
  }
  return out;
}

}  // namespace

struct Rclone::State {
  std::mutex m;
  std::condition_variable cv;
  enum class Phase { Stopped, Starting, Running, Broken } phase = Phase::Stopped;
  bool quitting = false;
  bool died = false;  // the last daemon ended without being told to
  int restartsLeft = 1;
  bool threadStarted = false;
  bool atExitRegistered = false;
  pid_t pid = -1;
  int port = 0;
  uint64_t generation = 0;  // one more for every daemon started
  std::string user, password;
  std::map<std::string, std::string> clientEnv;
  // The configuration the running daemon read, and its stamp when the daemon last forgot its remotes.
  std::mutex configMutex;  // held while a change is seen and the remotes forgotten
  std::string configPath;
  FileStamp configStamp;
  bool configStampValid = false;

  std::vector<std::string> ChildEnv(bool daemon) {
    std::vector<std::pair<std::string, std::string>> set(clientEnv.begin(), clientEnv.end());
    if (daemon) {
      set.emplace_back("RCLONE_RC_USER", user);
      set.emplace_back("RCLONE_RC_PASS", password);
    }
    return ChildEnvironment(set, {"RCLONE_RC_*"});
  }

  void DaemonThread() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return phase == Phase::Starting; });
      user = "quova-" + RandomHex(8);
      password = RandomHex(32);
      ChildSpec spec;
      spec.program = Program();
      spec.argv = {"rclone", "rcd", "--rc-addr", "127.0.0.1:0", "--rc-serve", "--use-json-log"};
      spec.env = ChildEnv(true);
      std::vector<std::string> commandEnv = ChildEnv(false);
      lock.unlock();
      auto started = std::chrono::steady_clock::now();
      {
        // Taken before the daemon reads the file, so any later change is seen.
        std::lock_guard<std::mutex> config(configMutex);
        configPath = ConfigFilePath(commandEnv);
        configStamp = StampOf(configPath);
        configStampValid = true;
      }
      Child child = SpawnChild(spec);
      int foundPort = 0;
      std::string log;
      if (child.pid > 0) {
        ::close(child.outFd);
        static const std::regex& serving = *new std::regex("Serving remote control on http://127\\.0\\.0\\.1:([0-9]+)/");
        auto deadline = std::chrono::steady_clock::now() + 15s;
        char buf[4096];
        while (foundPort == 0) {
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
          if (left.count() <= 0) break;
          pollfd p{child.errFd, POLLIN, 0};
          int r = ::poll(&p, 1, int(left.count()));
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) break;
          ssize_t n = ::read(child.errFd, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          log.append(buf, size_t(n));
          std::smatch match;
          if (std::regex_search(log, match, serving)) foundPort = std::atoi(match[1].str().c_str());
        }
      }
      lock.lock();
      if (foundPort == 0) {
        if (child.pid > 0) {
          ::kill(child.pid, SIGKILL);
          ::close(child.errFd);
          ::waitpid(child.pid, nullptr, 0);
        }
        Log("rclone's daemon did not start");
        phase = Phase::Broken;
        cv.notify_all();
        continue;
      }
      pid = child.pid;
      port = foundPort;
      ++generation;
      phase = Phase::Running;
      quitting = false;
      Log("rclone's daemon started in " +
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()) +
          " ms");
      cv.notify_all();
      lock.unlock();
      char buf[4096];
      for (;;) {
        ssize_t n = ::read(child.errFd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
      }
      ::close(child.errFd);
      while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      lock.lock();
      died = !quitting;
      if (died) Log("rclone's daemon ended unexpectedly");
      pid = -1;
      port = 0;
      phase = Phase::Stopped;
      cv.notify_all();
    }
  }

  // The port of a running daemon, starting one when needed; 0 when none can run. gen gets the daemon's
  // generation.
  int Ensure(uint64_t* gen = nullptr) {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      if (phase == Phase::Running) {
        if (gen) *gen = generation;
        return port;
      }
      if (phase == Phase::Broken) return 0;
      if (phase == Phase::Starting) {
        cv.wait(lock, [&] { return phase != Phase::Starting; });
        continue;
      }
      if (Program().empty()) return 0;
      if (died) {
        if (restartsLeft == 0) return 0;
        --restartsLeft;
        died = false;
      }
      if (!threadStarted) {
        threadStarted = true;
        std::thread([this] { DaemonThread(); }).detach();
      }
      if (!atExitRegistered) {
        atExitRegistered = true;
        std::atexit([] { Rclone::Shared().Quit(false); });
      }
      phase = Phase::Starting;
      cv.notify_all();
    }
  }

  std::pair<std::string, std::string> Credentials() {
    std::lock_guard<std::mutex> lock(m);
    return {user, password};
  }

  // After a refused connection: true when daemon gen has ended (its end may reach the daemon thread a
  // moment after the port closed).
  bool Ended(uint64_t gen) {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, 2s, [&] { return generation != gen || phase != Phase::Running; });
  }
};

Rclone::Rclone() : _s(*new State), _workers(8, {}) {}

Rclone& Rclone::Shared() {
  static Rclone* r = new Rclone;
  return *r;
}

std::pair<int, int> Rclone::ParseVersion(const std::string& output) {
  static const std::regex& version = *new std::regex("rclone v([0-9]+)\\.([0-9]+)");
  std::smatch match;
  if (!std::regex_search(output, match, version)) return {0, 0};
  return {std::atoi(match[1].str().c_str()), std::atoi(match[2].str().c_str())};
}

std::string Rclone::Program() {
  // Never destroyed: worker threads still ask for it while the process ends.
  static const std::string& program = *new std::string([] {
    std::string path = FindProgram("rclone");
    if (path.empty()) return std::string();
    ChildSpec spec{path, {"rclone", "version"}, ChildEnvironment({}, {"RCLONE_RC_*"})};
    // Run from a thread that lives on, like every other child (a parent-death signal follows its thread).
    ChildResult result;
    std::thread([&] { result = RunChild(spec); }).join();
    auto [major, minor] = ParseVersion(result.out);
    if (major > 1 || (major == 1 && minor >= 60)) return path;
    Log("rclone is missing or older than 1.60");
    return std::string();
  }());
  return program;
}

void Rclone::SetClient(const std::string& type, const std::string& id, const std::string& secret) {
  std::string prefix = "RCLONE_";
  for (char c : type) prefix += char(std::toupper(static_cast<unsigned char>(c)));
  std::lock_guard<std::mutex> lock(_s.m);
  if (id.empty()) {
    _s.clientEnv.erase(prefix + "_CLIENT_ID");
    _s.clientEnv.erase(prefix + "_CLIENT_SECRET");
    return;
  }
  _s.clientEnv[prefix + "_CLIENT_ID"] = id;
  if (secret.empty()) {
    _s.clientEnv.erase(prefix + "_CLIENT_SECRET");
  } else {
    _s.clientEnv[prefix + "_CLIENT_SECRET"] = secret;
  }
}

std::chrono::milliseconds Rclone::CallLimit(const std::string& method, bool async) {
  {
    auto& limits = TheLimits();
    std::lock_guard<std::mutex> lock(limits.m);
    auto it = limits.forTesting.find(method);
    if (it != limits.forTesting.end()) return it->second;
  }
  if (async) return 30s;
  if (method == "operations/list") return 60s;
  if (IsWholeTransfer(method)) return 30min;
  if (method == "core/quit") return 5s;
  if (method == "range") return 120s;
  return 30s;
}

size_t Rclone::ListingCap() {
  auto& limits = TheLimits();
  std::lock_guard<std::mutex> lock(limits.m);
  return limits.listingCap ? limits.listingCap : kListingCap;
}

void Rclone::SetCallLimitForTesting(const std::string& method, std::chrono::milliseconds limit) {
  auto& limits = TheLimits();
  std::lock_guard<std::mutex> lock(limits.m);
  if (limit.count() > 0) {
    limits.forTesting[method] = limit;
  } else {
    limits.forTesting.erase(method);
  }
}

int64_t Rclone::ListingMemory() {
  auto& limits = TheLimits();
  std::lock_guard<std::mutex> lock(limits.m);
  return limits.listingMemory ? limits.listingMemory : kListingMemory;
}

void Rclone::SetListingMemoryForTesting(int64_t bytes) {
  auto& limits = TheLimits();
  std::lock_guard<std::mutex> lock(limits.m);
  limits.listingMemory = bytes;
}

void Rclone::SetListingCapForTesting(size_t cap) {
  auto& limits = TheLimits();
  std::lock_guard<std::mutex> lock(limits.m);
  limits.listingCap = cap;
}

void Rclone::RemotesChanged() {
  std::lock_guard<std::mutex> config(_s.configMutex);
  _s.configStampValid = false;
}

CloudErrorPtr Rclone::ForgetOutdatedRemotes() {
  std::lock_guard<std::mutex> config(_s.configMutex);
  FileStamp now = StampOf(_s.configPath);
  if (_s.configStampValid && now == _s.configStamp) return nullptr;
  RcReply cleared = Call("fscache/clear", nlohmann::json::object());
  if (cleared.error) return cleared.error;
  _s.configStamp = now;
  _s.configStampValid = true;
  return nullptr;
}

RcReply Rclone::Call(const std::string& method, const nlohmann::json& params, const std::atomic<bool>* cancel) {
  RcReply reply;
  if (cancel && cancel->load()) {
    reply.error = MakeCloudError(kCSErrorCancelled);
    return reply;
  }
  uint64_t gen = 0;
  int port = _s.Ensure(&gen);
  if (port == 0) {
    reply.error = MakeCloudError(kCSErrorNetworkDisconnected, "rclone is not running.");
    return reply;
  }
  if (ReachesRemote(method)) {
    if (auto error = ForgetOutdatedRemotes()) {
      reply.error = error;
      return reply;
    }
  }
  const bool listing = method == "operations/list";
  const auto limit = CallLimit(method, params.is_object() && params.contains("_async"));
  auto [user, password] = _s.Credentials();
  CURL* h = ThreadHandle();
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + method;
  std::string body;
  try {
    body = params.dump();
  } catch (const nlohmann::json::exception&) {
    // A name or path that is no UTF-8 text cannot be sent.
    reply.error = MakeCloudError(kCSErrorInvalidFile, "Invalid name.");
    return reply;
  }
  AnswerSink answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  SetDaemonOptions(h, url, user, password, cancel);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(body.size()));
  curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToAnswer);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(limit.count()));
  CallWatch watch;
  watch.cancel = cancel;
  if (listing) {
    watch.daemon = DaemonPid();
    const int64_t now = ResidentBytes(watch.daemon);
    if (now >= 0) watch.memoryLimit = now + ListingMemory();
  }
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, WatchCall);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &watch);
  CURLcode code = curl_easy_perform(h);
  curl_slist_free_all(headers);
  // A daemon that died before this call reached it: the call never arrived, so it may go to the next one.
  if (code == CURLE_COULDNT_CONNECT && method != "core/quit" && _s.Ended(gen)) return Call(method, params, cancel);
  const std::string tooMany = "The folder lists more than " + std::to_string(ListingCap()) + " items.";
  if ((code == CURLE_WRITE_ERROR && answer.tooLarge) || (code == CURLE_ABORTED_BY_CALLBACK && watch.overMemory)) {
    reply.error = MakeCloudError(kCSErrorOperationFailed, listing ? tooMany : "rclone's answer is too large.");
    return reply;
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    reply.error = MakeCloudError(kCSErrorTimeout, "The cloud did not answer within " + std::to_string(std::max<long long>(1, seconds)) +
                                                      (seconds == 1 ? " second." : " seconds."));
    return reply;
  }
  if (code != CURLE_OK) {
    reply.error = CurlError(code);
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  reply.body = nlohmann::json::parse(answer.text, nullptr, false);
  if (status == 200 && listing && reply.body.is_object()) {
    auto list = reply.body.find("list");
    if (list != reply.body.end() && list->is_array() && list->size() > ListingCap()) {
      reply.body = nlohmann::json();
      reply.error = MakeCloudError(kCSErrorOperationFailed, tooMany);
      return reply;
    }
  }
  if (status == 200 && !reply.body.is_discarded()) return reply;
  std::string text;
  if (reply.body.is_object() && reply.body.contains("error") && reply.body["error"].is_string()) {
    text = reply.body["error"].get<std::string>();
  } else {
    text = "rclone answered " + std::to_string(status) + ".";
  }
  reply.error = RcloneError(int(status), text);
  return reply;
}

CloudErrorPtr Rclone::GetRange(const std::string& remote, const std::string& path, int64_t offset, int64_t length,
                               std::vector<uint8_t>& data, const std::atomic<bool>* cancel) {
  data.clear();
  if (length <= 0 || offset < 0) return nullptr;
  int port = _s.Ensure();
  if (port == 0) return MakeCloudError(kCSErrorNetworkDisconnected, "rclone is not running.");
  if (auto error = ForgetOutdatedRemotes()) return error;
  auto [user, password] = _s.Credentials();
  CURL* h = ThreadHandle();
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/" + EncodePath(h, "[" + remote + ":]") + "/" +
                    EncodePath(h, path);
  std::string range = std::to_string(offset) + "-" + std::to_string(offset + length - 1);
  RangeSink sink{&data, size_t(length)};
  SetDaemonOptions(h, url, user, password, cancel);
  curl_easy_setopt(h, CURLOPT_RANGE, range.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(CallLimit("range", false).count()));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, AppendToRange);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  CURLcode code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    data.clear();
    return CurlError(code);
  }
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status == 416) {
    data.clear();
    return nullptr;
  }
  if (status == 200) {
    // The whole object came back: keep the asked part.
    std::vector<uint8_t> whole;
    whole.swap(data);
    if (offset < int64_t(whole.size())) {
      auto end = std::min<int64_t>(int64_t(whole.size()), offset + length);
      data.assign(whole.begin() + offset, whole.begin() + end);
    }
    return nullptr;
  }
  if (status != 206) {
    std::string text(data.begin(), data.end());
    data.clear();
    return RcloneError(int(status), text.empty() ? "rclone answered " + std::to_string(status) + "." : text);
  }
  return nullptr;
}

ChildResult Rclone::RunCommand(const std::vector<std::string>& args, const std::function<void(pid_t)>& started) {
  ChildSpec spec;
  spec.program = Program();
  if (spec.program.empty()) return {};
  spec.argv.push_back("rclone");
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  {
    std::lock_guard<std::mutex> lock(_s.m);
    spec.env = _s.ChildEnv(false);
  }
  return RunChild(spec, started);
}

void Rclone::Quit(bool wait) {
  pid_t pid;
  {
    std::unique_lock<std::mutex> lock(_s.m);
    // A daemon still starting would run on once started, on the environment it was started with: with
    // wait, its start is waited for (it ends within its start limit) and it is told to quit.
    if (wait) _s.cv.wait(lock, [&] { return _s.phase != State::Phase::Starting; });
    if (_s.phase != State::Phase::Running) return;
    _s.quitting = true;
    pid = _s.pid;
  }
  Call("core/quit", nlohmann::json::object());
  if (!wait) return;
  std::unique_lock<std::mutex> lock(_s.m);
  if (!_s.cv.wait_for(lock, 3s, [&] { return _s.phase != State::Phase::Running; })) {
    ::kill(pid, SIGKILL);
    _s.cv.wait_for(lock, 3s, [&] { return _s.phase != State::Phase::Running; });
  }
}

pid_t Rclone::DaemonPid() {
  std::lock_guard<std::mutex> lock(_s.m);
  return _s.pid;
}

std::string Rclone::RcPassword() {
  std::lock_guard<std::mutex> lock(_s.m);
  return _s.password;
}

std::string Rclone::RcUser() {
  std::lock_guard<std::mutex> lock(_s.m);
  return _s.user;
}

}  // namespace Stratoline

// An rclone copy job and its handle (see RcloneTransfer.h). The job is started, then polled on a worker
// thread every 100 ms until rclone reports it finished; a cancellation stops it with job/stop, and the
// transfer answers kCSErrorCancelled once rclone has let go of the files and what it left is removed.
#include "RcloneTransfer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "JsonFields.h"
#include "PathNames.h"
#include "Rclone.h"
#include "RcloneErrors.h"

namespace Stratoline {
namespace {

using namespace std::chrono_literals;

// Files up to this size go in one blocking call; larger ones run as a job that reports progress.
constexpr int64_t kOneCallBytes = int64_t(1) << 20;

// Moves files and folder trees between the local disk and an rclone remote, and reads byte ranges.
// Each starter builds a request, lets the account's gate refuse early, continues on a worker and
// returns the request at once. A copy goes through Start, then Poll until its job ends, then
// Finish, whose callback checks the result, puts it in place or cleans up, and answers the caller.
// Refusals and failed preparations are answered directly, so that callback runs only for jobs that
// were started. A range read uses no job and answers through its own request.
class RcloneJob final : public CloudRequest, public std::enable_shared_from_this<RcloneJob> {
 public:
  // finish runs once on a worker with the job's outcome (null, kCSErrorCancelled or the failure) and
  // answers the caller.
  RcloneJob(int64_t size, ProgressBlock progress, std::function<void(CloudErrorPtr)> finish)
      : _size(size), _progress(std::move(progress)), _finish(std::move(finish)) {}

  // The call the job makes (a file copy unless set) and whether its progress is the bytes of the whole
  // group (a tree) rather than of the one file in transfer.
  void SetTotal(int64_t bytes) { _size = bytes; }
  // Must be called before Start: both fields are plain, and the worker reads them without a lock.
  void SetMethod(std::string method, bool wholeGroup) {
    _method = std::move(method);
    _wholeGroup = wholeGroup;
  }

  // The closure holds a reference to the job, which therefore lives on even if the caller drops
  // the request. It is mutable because params gains a member before the job call.
  void Start(nlohmann::json params) {
    auto self = shared_from_this();
    RcloneAccount::Work([self, params]() mutable {
      // A cancel that comes this early starts no copy, yet Finish still runs so that the part file
      // or new folder made beforehand is removed.
      if (self->_cancelled) return self->Finish(MakeCloudError(kCSErrorCancelled));
      // A size of exactly 1,048,576 bytes still takes the one call, and 1,048,577 becomes a job. A
      // negative size is unknown and becomes a job too, as does a tree of whatever size.
      if (!self->_wholeGroup && self->_size >= 0 && self->_size <= kOneCallBytes) {
        // A small file is copied in one call, left to end even when cancelled meanwhile (the caller
        // then removes what it wrote): a job's start and polls would cost more than the copy.
        auto reply = Rclone::Shared().Call("operations/copyfile", params);
        if (self->_cancelled) return self->Finish(MakeCloudError(kCSErrorCancelled));
        if (reply.error) return self->Finish(reply.error);
        if (self->_progress) self->_progress(1.0);
        return self->Finish(nullptr);
      }
      // With _async rclone answers at once with a job id instead of holding the call open until
      // the copy ends.
      params["_async"] = true;
      auto reply = Rclone::Shared().Call(self->_method, params);
      if (reply.error) return self->Finish(reply.error);
      // Stored before the first Poll, which reads it. A cancel that came while it was still -1
      // sent no stop, and Poll makes up for that.
      self->_jobId = IntField(reply.body, "jobid");
      if (self->_jobId < 0) return self->Finish(MakeCloudError(kCSErrorOperationFailed, "rclone gave no job."));
      self->Poll();
    });
  }

  // Only the first call acts. The stop is sent from a worker, so the caller does not wait for
  // rclone; the answer comes later, once the copy has ended.
  void cancelRequests() override {
    if (_cancelled.exchange(true)) return;
    auto self = shared_from_this();
    RcloneAccount::Work([self] { self->Stop(); });
  }

 private:
  // Reached from both cancelRequests and Poll, perhaps at the same time; the exchange lets one
  // job/stop through. While the id is -1 the flag stays false, so a later call can still send it.
  void Stop() {
    if (_jobId >= 0 && !_stopSent.exchange(true)) Rclone::Shared().Call("job/stop", {{"jobid", _jobId.load()}});
  }

  // One round of polling: it either ends in Finish or posts the next round, so rounds never
  // overlap and _reported needs no lock.
  void Poll() {
    if (_cancelled) Stop();
    auto status = Rclone::Shared().Call("job/status", {{"jobid", _jobId.load()}});
    if (status.error) return Finish(_cancelled ? MakeCloudError(kCSErrorCancelled) : status.error);
    if (BoolField(status.body, "finished")) {
      // Comes before the success test: a job that completed just before the stop reached it still
      // counts as cancelled, and the callback does not take it for a success.
      if (_cancelled) return Finish(MakeCloudError(kCSErrorCancelled));
      if (BoolField(status.body, "success")) {
        if (_progress) _progress(1.0);
        return Finish(nullptr);
      }
      return Finish(RcloneError(0, StringField(status.body, "error", "The transfer failed.")));
    }
    // A size of 0 or -1 is nothing to divide by, so such a job reports no steps on the way, only
    // the final 1.0.
    if (_progress && _size > 0 && !_cancelled) {
      auto stats = Rclone::Shared().Call("core/stats", {{"group", "job/" + std::to_string(_jobId.load())}});
      int64_t bytes = -1;
      if (_wholeGroup) {
        if (!stats.error && stats.body.is_object()) bytes = IntField(stats.body, "bytes");
      } else {
        // A single-file job has one transfer, so the first element is the one wanted. The list may
        // be absent before the copy begins or after it ends, which leaves bytes at -1.
        auto t = stats.body.is_object() ? stats.body.find("transferring") : stats.body.end();
        if (!stats.error && t != stats.body.end() && t->is_array() && !t->empty() && (*t)[0].is_object()) {
          bytes = IntField((*t)[0], "bytes");
        }
      }
      // With 50 of 200 bytes moved this gives 0.25. At 200 of 200 it is held to 0.99, because 1.0
      // is kept for a job that rclone has reported successful.
      double fraction = bytes < 0 ? 0 : std::min(0.99, double(bytes) / double(_size));
      // Only a rise is reported, so the caller sees no step back when a count is missing for one
      // round and the fraction falls to 0.
      if (fraction > _reported) {
        _reported = fraction;
        _progress(fraction);
      }
    }
    auto self = shared_from_this();
    // A delayed post frees the worker between polls, where a sleep would hold it.
    Rclone::Shared().Workers().Post([self] { self->Poll(); }, 100ms);
  }

  // Moves the callback out before calling it, so a second call would do nothing and whatever the
  // callbacks captured is released when the job is over. A moved-from std::function has no
  // specified state, hence the explicit null.
  void Finish(CloudErrorPtr error) {
    auto finish = std::move(_finish);
    _finish = nullptr;
    _progress = nullptr;
    if (finish) finish(error);
  }

  std::atomic<int64_t> _size;
  std::string _method = "operations/copyfile";
  bool _wholeGroup = false;
  ProgressBlock _progress;
  std::function<void(CloudErrorPtr)> _finish;
  std::atomic<bool> _cancelled{false};
  std::atomic<bool> _stopSent{false};
  // Stays -1 until rclone has given an id; atomic because a cancel reads it from another thread.
  std::atomic<int64_t> _jobId{-1};
  double _reported = 0;
};

// A new empty hidden file in dir, made exclusively; its name goes to partName.
int MakePartFile(const std::string& dir, std::string& partName) {
  // A name clash or a short random read moves on to the next try; any other failure of open
  // returns at once, with its errno left for the caller.
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char raw[8];
    if (::getrandom(raw, sizeof raw, 0) != sizeof raw) continue;
    // Eight bytes give 16 digits and a terminator. Each snprintf writes two digits and a zero that
    // the next one overwrites, so bytes 0x0a and 0xff become "0aff".
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    partName = std::string(".stratoline-part-") + hex;
    int fd = ::open((dir + "/" + partName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Whether the downloaded part file is the listed item: its size where the listing gave one, and its hash
// where the listing gave one (rclone hashes the local file the same way). Null when it is.
CloudErrorPtr CheckArrived(const RcloneItem& item, const std::string& dir, const std::string& part) {
  struct stat st {};
  // lstat does not follow links, so a symbolic link in the part file's place fails the check
  // rather than standing for its target.
  if (::lstat((dir + "/" + part).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return MakeCloudError(kCSErrorOperationFailed, "The downloaded file is missing.");
  if (item.sizeKnown && int64_t(st.st_size) != item.size) {
    return MakeCloudError(kCSErrorOperationFailed, "\"" + item.name + "\" arrived with " + std::to_string(st.st_size) +
                                                       " bytes where the cloud lists " + std::to_string(item.size) + ".");
  }
  // Without a listed hash the size is all there is to compare; with neither listed, being a
  // regular file is enough.
  if (item.hash.empty()) return nullptr;
  auto reply = Rclone::Shared().Call(
      "operations/stat",
      {{"fs", ":local:" + dir},
       {"remote", part},
       {"opt", {{"noMimeType", true}, {"showHash", true}, {"hashTypes", nlohmann::json::array({item.hashType})}}}});
  if (reply.error) return reply.error;
  auto found = reply.body.is_object() ? reply.body.find("item") : reply.body.end();
  std::string local;
  if (found != reply.body.end() && found->is_object()) {
    auto hashes = found->find("Hashes");
    if (hashes != found->end()) local = StringField(*hashes, item.hashType.c_str());
  }
  // Hex digests may differ in letter case alone, so both sides are lowered: "AB12" and "ab12"
  // match.
  auto lower = [](std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // A hash that rclone did not give counts as a mismatch, so a file that cannot be verified is not
  // renamed into place.
  if (local.empty() || lower(local) != lower(item.hash)) {
    return MakeCloudError(kCSErrorOperationFailed,
                          "\"" + item.name + "\" arrived damaged: its " + item.hashType + " differs from the cloud's.");
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<CloudRequest> StartDownload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                            const std::string& localPath, ErrorBlock completion,
                                            ProgressBlock progress) {
  // Made absolute before the work moves to another thread, so a later change of the working
  // directory cannot move the target.
  std::string target = std::filesystem::absolute(localPath).lexically_normal().string();
  std::string dir = std::filesystem::path(target).parent_path().string();
  // Shared because the callback is built before the worker has chosen the name; both use the same
  // string.
  auto part = std::make_shared<std::string>();
  auto job = std::make_shared<RcloneJob>(item.size, std::move(progress), [=](CloudErrorPtr error) {
    std::string partPath = dir + "/" + *part;
    if (!error) error = CheckArrived(item, dir, *part);
    // The part file lies in the target's own folder, so the rename replaces the target in one step
    // and a reader never meets a half-written file.
    if (!error && ::rename(partPath.c_str(), target.c_str()) != 0) {
      error = MakeCloudError(kCSErrorOperationFailed, std::strerror(errno));
    }
    if (error && !part->empty()) ::unlink(partPath.c_str());
    RcloneAccount::Answer([=] { completion(error); });
  });
  if (auto error = account->Gate()) {
    RcloneAccount::Answer([=] { completion(error); });
    return job;
  }
  account->Track(job);
  RcloneAccount::Work([=] {
    int fd = MakePartFile(dir, *part);
    if (fd < 0) {
      // Kept at once, before later calls can change errno.
      int err = errno;
      part->clear();
      auto error = MakeCloudError(kCSErrorOperationFailed, std::strerror(err));
      return RcloneAccount::Answer([=] { completion(error); });
    }
    ::close(fd);
    job->Start({{"srcFs", account->Fs()}, {"srcRemote", item.path}, {"dstFs", ":local:" + dir}, {"dstRemote", *part}});
  });
  return job;
}

// The name is looked up twice: before the copy, to refuse a folder and learn whether the name is
// free, and after it, to build the entry the caller receives.
std::shared_ptr<CloudRequest> StartUpload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                          const std::shared_ptr<CloudFolder>& folderEntry, const std::string& name,
                                          const std::string& fromPath, FileBlock completion, ProgressBlock progress) {
  std::string source = std::filesystem::absolute(fromPath).lexically_normal().string();
  struct stat st {};
  bool isFile = ::stat(source.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // Set on the worker once the lookup finds the name unused. It stays false for an upload over an
  // existing file, so a failure does not delete that file.
  auto wasFree = std::make_shared<std::atomic<bool>>(false);
  std::string target = JoinRel(folder.path, name);
  auto job = std::make_shared<RcloneJob>(int64_t(st.st_size), std::move(progress), [=](CloudErrorPtr error) {
    std::shared_ptr<CloudFile> file;
    if (!error) {
      CloudErrorPtr statError;
      auto item = account->Stat(folder.path, name, statError);
      if (item && !item->isDir) {
        file = AsCloudFile(account->MakeEntry(*item, folderEntry));
      } else {
        error = statError ? statError : MakeCloudError(kCSErrorNotFound);
      }
    }
    if (error && *wasFree) Rclone::Shared().Call("operations/deletefile", {{"fs", account->Fs()}, {"remote", target}});
    RcloneAccount::Answer([=] { completion(file, error); });
  });
  CloudErrorPtr refused = account->Gate();
  if (!refused && !IsSafeComponent(name)) refused = MakeCloudError(kCSErrorInvalidFile, "Invalid name.");
  if (!refused && !isFile) refused = MakeCloudError(kCSErrorNotFound, "The file to upload was not found.");
  if (refused) {
    RcloneAccount::Answer([=] { completion(nullptr, refused); });
    return job;
  }
  account->Track(job);
  int64_t size = int64_t(st.st_size);
  RcloneAccount::Work([=] {
    auto answer = [&](CloudErrorPtr error) { RcloneAccount::Answer([=] { completion(nullptr, error); }); };
    if (size > MaxUploadSizeForType(account->RemoteType())) return answer(MakeCloudError(kCSErrorFileTooLarge));
    CloudErrorPtr error;
    auto existing = account->Stat(folder.path, name, error);
    // With the lookup failed, nobody knows whether the name is free, and so whether a later
    // cleanup may delete it; the upload stops here.
    if (error) return answer(error);
    if (existing && existing->isDir) return answer(MakeCloudError(kCSErrorInvalidFile, "A folder of that name exists."));
    *wasFree = !existing;
    // rclone takes a folder and a name in it: "/data/a.txt" splits into "/data" and "a.txt". For
    // "/a.txt" the slash is at 0 and the substring would be empty, so "/" is given instead.
    auto slash = source.rfind('/');
    std::string dir = slash == 0 ? "/" : source.substr(0, slash);
    job->Start({{"srcFs", ":local:" + dir}, {"srcRemote", source.substr(slash + 1)}, {"dstFs", account->Fs()},
                {"dstRemote", target}});
  });
  return job;
}

namespace {

// A local tree the one-call copy can carry as it is: only folders and regular files, every name one that
// a listing gives back unchanged, no file larger than the remote takes. Its files' paths (from the top)
// and sizes, and its folders.
struct LocalTree {
  // Keyed by path relative to the top, such as "a/b.txt", so a local and a remote tree compare
  // equal wherever their roots are.
  std::map<std::string, int64_t> files;
  // Its sorted order is what std::includes requires when an upload is checked.
  std::set<std::string> folders;
  int64_t bytes = 0;
};

// A name the tree copies carry: a safe component that a listing gives back as it is (UTF-8, no control
// characters, quotes or backslashes); other names go file by file.
bool PlainName(const std::string& name) {
  if (!IsSafeComponent(name)) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"') return false;
  // The parser rejects invalid UTF-8. Quotes and backslashes were refused above, so the name
  // cannot end the string early or form an escape.
  return nlohmann::json::accept("\"" + name + "\"");
}

// A refusal leaves tree partly filled, so its contents count only after true. An upload uses this
// as the inventory before the copy, a download as the check after it.
bool ReadLocalTree(const std::string& top, int64_t maxFileSize, LocalTree& tree) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::recursive_directory_iterator it(top, fs::directory_options::none, ec), end;
  if (ec) return false;
  for (; it != end; it.increment(ec)) {
    if (ec) return false;
    const fs::directory_entry& e = *it;
    std::string rel = e.path().lexically_relative(top).string();
    for (const auto& part : e.path().lexically_relative(top))
      if (!PlainName(part.string())) return false;
    // Links are not followed, so a symbolic link is neither folder nor regular file here and
    // refuses the whole tree.
    auto status = e.symlink_status(ec);
    if (ec) return false;
    if (fs::is_directory(status)) {
      tree.folders.insert(rel);
    } else if (fs::is_regular_file(status)) {
      int64_t size = int64_t(e.file_size(ec));
      if (ec || size > maxFileSize) return false;
      tree.files[rel] = size;
      tree.bytes += size;
    } else {
      return false;
    }
  }
  return true;
}

// The remote tree below target as a listing gives it; false when a name in it cannot be a local name or
// a file's size is unknown.
bool ListRemoteTree(const std::shared_ptr<RcloneAccount>& account, const std::string& target, LocalTree& tree,
                    CloudErrorPtr& error) {
  auto reply = Rclone::Shared().Call(
      "operations/list",
      {{"fs", account->Fs()}, {"remote", target}, {"opt", {{"recurse", true}, {"noMimeType", true}, {"noModTime", true}}}});
  if (reply.error) {
    error = reply.error;
    return false;
  }
  auto list = reply.body.is_object() ? reply.body.find("list") : reply.body.end();
  // False with error still null tells the caller that the tree cannot be taken, as opposed to a
  // request that failed.
  if (list == reply.body.end() || !list->is_array()) return false;
  // With target "docs" the prefix is "docs/", and "docs/a/b.txt" becomes "a/b.txt". An empty
  // target is the remote's root, where nothing is cut off.
  const std::string prefix = target.empty() ? std::string() : target + "/";
  for (auto& j : *list) {
    std::string path = StringField(j, "Path");
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rel = path.substr(prefix.size());
    size_t start = 0;
    // Checks each part between slashes: for "a/b" start goes 0, 2, then 4, which is past the
    // length 3 and ends the loop.
    while (start <= rel.size()) {
      size_t end = rel.find('/', start);
      if (end == std::string::npos) end = rel.size();
      if (!PlainName(rel.substr(start, end - start))) return false;
      start = end + 1;
    }
    if (BoolField(j, "IsDir")) {
      tree.folders.insert(rel);
      continue;
    }
    int64_t size = IntField(j, "Size");
    if (size < 0) return false;
    tree.files[rel] = size;
    tree.bytes += size;
  }
  return true;
}

}  // namespace

std::shared_ptr<CloudRequest> StartTreeUpload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                              const std::shared_ptr<CloudFolder>& folderEntry, const std::string& name,
                                              const std::string& fromDir, FolderBlock completion,
                                              ProgressBlock progress) {
  // Normalizing keeps a final slash, so the loop below strips "/a/b/" to "/a/b" and leaves "/"
  // alone. With the slash kept, the later lstat would follow a link instead of seeing it.
  std::string source = std::filesystem::absolute(fromDir).lexically_normal().string();
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  std::string target = JoinRel(folder.path, name);
  auto tree = std::make_shared<LocalTree>();
  auto made = std::make_shared<std::atomic<bool>>(false);
  auto job = std::make_shared<RcloneJob>(-1, std::move(progress), [=](CloudErrorPtr error) {
    std::shared_ptr<CloudFolder> result;
    if (!error) {
      // Every file arrived with its size, and every folder.
      CloudErrorPtr listError;
      LocalTree arrived;
      // File paths and sizes must match exactly, so an unexpected file fails the copy too; folders
      // need only include the local ones.
      if (!ListRemoteTree(account, target, arrived, listError) || arrived.files != tree->files ||
          !std::includes(arrived.folders.begin(), arrived.folders.end(), tree->folders.begin(), tree->folders.end())) {
        error = listError ? listError : MakeCloudError(kCSErrorOperationFailed, "Not every file arrived.");
      }
    }
    if (!error) {
      CloudErrorPtr statError;
      auto item = account->Stat(folder.path, name, statError);
      if (item && item->isDir) {
        result = AsCloudFolder(account->MakeEntry(*item, folderEntry));
      } else {
        error = statError ? statError : MakeCloudError(kCSErrorNotFound);
      }
    }
    // What a failed or cancelled copy left goes: the folder was made for it.
    if (error && *made) Rclone::Shared().Call("operations/purge", {{"fs", account->Fs()}, {"remote", target}});
    RcloneAccount::Answer([=] { completion(result, error); });
  });
  job->SetMethod("sync/copy", true);
  struct stat st {};
  CloudErrorPtr refused = account->Gate();
  if (!refused && !IsSafeComponent(name)) refused = MakeCloudError(kCSErrorInvalidFile, "Invalid name.");
  if (!refused && (::lstat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    refused = MakeCloudError(kCSErrorNotFound, "The folder to upload was not found.");
  if (refused) {
    RcloneAccount::Answer([=] { completion(nullptr, refused); });
    return job;
  }
  account->Track(job);
  RcloneAccount::Work([=] {
    auto answer = [&](CloudErrorPtr error) { RcloneAccount::Answer([=] { completion(nullptr, error); }); };
    // Read before the remote is touched, so a tree that cannot be carried leaves nothing behind.
    if (!ReadLocalTree(source, MaxUploadSizeForType(account->RemoteType()), *tree))
      return answer(MakeCloudError(kCSErrorInvalidFile, "The folder cannot be copied in one request."));
    CloudErrorPtr error;
    auto existing = account->Stat(folder.path, name, error);
    if (error) return answer(error);
    // Unlike a single file's upload, a tree never goes over something existing, since a failure
    // purges the whole target.
    if (existing) return answer(MakeCloudError(kCSErrorFolderRefused, "An item of that name exists."));
    auto reply = Rclone::Shared().Call("operations/mkdir", {{"fs", account->Fs()}, {"remote", target}});
    // Up to here there is nothing to purge and failures are answered directly; once the flag below
    // is set, the outcome has to go through the job's callback.
    if (reply.error) return answer(reply.error);
    *made = true;
    job->SetTotal(tree->bytes);
    // createEmptySrcDirs is needed because the final check expects empty folders as well.
    // NoCheckDest skips looking for existing files in a folder that was just made.
    job->Start({{"srcFs", ":local:" + source}, {"dstFs", account->Fs(target)}, {"createEmptySrcDirs", true},
                {"_config", {{"NoCheckDest", true}}}});
  });
  return job;
}

namespace {

// A new empty hidden folder in dir, made exclusively (with the usual permissions); its path goes to path.
bool MakePartFolder(const std::string& dir, std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    unsigned char raw[8];
    if (::getrandom(raw, sizeof raw, 0) != sizeof raw) continue;
    char hex[17];
    for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02x", raw[i]);
    path = dir + "/.stratoline-part-" + hex;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

}  // namespace

std::shared_ptr<CloudRequest> StartTreeDownload(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& folder,
                                                const std::string& localDir, const std::string& name,
                                                ErrorBlock completion, ProgressBlock progress) {
  std::string dir = std::filesystem::absolute(localDir).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // For "/" the folder part is dropped, which gives "/name" and not "//name".
  const std::string target = (dir == "/" ? std::string() : dir) + "/" + name;
  auto remote = std::make_shared<LocalTree>();
  auto part = std::make_shared<std::string>();
  auto job = std::make_shared<RcloneJob>(-1, std::move(progress), [=](CloudErrorPtr error) {
    if (!error) {
      // Exactly the listed tree, and nothing else, is in the hidden folder.
      LocalTree local;
      // INT64_MAX lifts the size limit, since the remote's upload limit has no bearing on files
      // already downloaded.
      if (!ReadLocalTree(*part, INT64_MAX, local) || local.files != remote->files || local.folders != remote->folders) {
        error = MakeCloudError(kCSErrorOperationFailed, "Not every file arrived.");
      }
    }
    // The name was free when the worker looked, but may have been taken during the copy.
    // RENAME_NOREPLACE makes test and rename one step, and EEXIST is then reported as a refusal.
    if (!error && ::renameat2(AT_FDCWD, part->c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      error = MakeCloudError(errno == EEXIST ? kCSErrorFolderRefused : kCSErrorOperationFailed, std::strerror(errno));
    }
    if (error) {
      // A removal error goes into ec and is dropped, so the caller still gets the reason the copy
      // failed.
      std::error_code ec;
      std::filesystem::remove_all(*part, ec);
    }
    RcloneAccount::Answer([=] { completion(error); });
  });
  job->SetMethod("sync/copy", true);
  struct stat st {};
  CloudErrorPtr refused = account->Gate();
  if (!refused && !IsSafeComponent(name)) refused = MakeCloudError(kCSErrorInvalidFile, "Invalid name.");
  if (!refused && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
    refused = MakeCloudError(kCSErrorNotFound, "The local folder was not found.");
  if (refused) {
    RcloneAccount::Answer([=] { completion(refused); });
    return job;
  }
  account->Track(job);
  RcloneAccount::Work([=] {
    auto answer = [&](CloudErrorPtr error) { RcloneAccount::Answer([=] { completion(error); }); };
    struct stat existing {};
    // lstat finds a dangling link too, which also occupies the name.
    if (::lstat(target.c_str(), &existing) == 0)
      return answer(MakeCloudError(kCSErrorFolderRefused, "An item of that name exists."));
    CloudErrorPtr error;
    if (!ListRemoteTree(account, folder.path, *remote, error))
      return answer(error ? error : MakeCloudError(kCSErrorInvalidFile, "The folder cannot be copied in one request."));
    if (!MakePartFolder(dir, *part)) return answer(MakeCloudError(kCSErrorOperationFailed, std::strerror(errno)));
    // Set before Start, so the first poll already has a total to divide by.
    job->SetTotal(remote->bytes);
    job->Start({{"srcFs", account->Fs(folder.path)}, {"dstFs", ":local:" + *part}, {"createEmptySrcDirs", true},
                {"_config", {{"NoCheckDest", true}}}});
  });
  return job;
}

namespace {

// Answers a range read once, with whichever comes first: the cancellation or the worker's result.
// Unlike a copy job it does not wait for the read to stop, as there are no written files to
// remove.
class RangeRequest final : public CloudRequest, public std::enable_shared_from_this<RangeRequest> {
 public:
  explicit RangeRequest(DataBlock completion) : _completion(std::move(completion)) {}

  void cancelRequests() override {
    if (cancelled.exchange(true)) return;
    Answer({}, MakeCloudError(kCSErrorCancelled));
  }

  void Answer(std::vector<uint8_t> data, CloudErrorPtr error) {
    // Decides the race between a cancel and the worker; the later one's data and error are
    // dropped.
    if (_answered.exchange(true)) return;
    auto completion = std::move(_completion);
    RcloneAccount::Answer([completion, data = std::move(data), error] { completion(data, error); });
  }

  // Public because StartRange hands its address to GetRange; the worker's closure keeps the
  // request, and so the flag, alive during that call.
  std::atomic<bool> cancelled{false};

 private:
  std::atomic<bool> _answered{false};
  DataBlock _completion;
};

}  // namespace

std::shared_ptr<CloudRequest> StartRange(const std::shared_ptr<RcloneAccount>& account, const RcloneItem& item,
                                         int64_t offset, int64_t length, DataBlock completion) {
  auto request = std::make_shared<RangeRequest>(std::move(completion));
  if (auto error = account->Gate()) {
    request->Answer({}, error);
    return request;
  }
  account->Track(request);
  RcloneAccount::Work([=] {
    std::vector<uint8_t> data;
    auto error = Rclone::Shared().GetRange(account->Remote(), item.path, offset, length, data, &request->cancelled);
    request->Answer(std::move(data), error);
  });
  return request;
}

}  // namespace Stratoline

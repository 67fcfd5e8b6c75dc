// Requests of local-folder entries. Each one is submitted to the backend, which answers on a completion
// thread; the work is done when the answer is due. Uploads and downloads copy in chunks into a hidden
// part file beside the target ("." + "stratoline-part-"), reporting progress per chunk and checking for a
// cancellation between chunks, and rename the part file into place only when it is complete; listings
// never show part files.
#include "LocalEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "LocalRequest.h"

namespace Stratoline {
namespace {

using Op = LocalFolderService::Op;
constexpr const char* kPartPrefix = ".stratoline-part-";
constexpr size_t kChunk = 256 * 1024;

CloudErrorPtr SystemError(long code, int err) { return MakeCloudError(code, std::strerror(err)); }

CloudErrorPtr NotFound() { return MakeCloudError(kCSErrorNotFound); }

// Copies in to out in chunks; false with errno set, or with errno 0 when cancelled.
bool CopyChunks(int in, int out, int64_t total, LocalRequest& request, const ProgressBlock& progress) {
  std::vector<char> buf(kChunk);
  int64_t done = 0;
  for (;;) {
    if (request.Cancelled()) {
      errno = 0;
      return false;
    }
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf.data() + off, size_t(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      off += w;
    }
    done += n;
    if (progress && total > 0) progress(std::min(1.0, double(done) / double(total)));
  }
  if (progress) progress(1.0);
  return true;
}

// A new part file in folder; its path goes to partPath.
int MakePartFile(const std::string& folder, std::string& partPath) {
  std::string templ = folder + "/" + kPartPrefix + "XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd >= 0) partPath = name.data();
  return fd;
}

// Copies in (total bytes) into the part file out, closes both and renames the part file to target; a
// failed or cancelled copy removes the part file. False on failure, with the errno of the failing step
// in err (0 when the copy was cancelled).
bool CopyIntoPlace(int in, int out, const std::string& part, const std::string& target, int64_t total,
                   LocalRequest& request, const ProgressBlock& progress, int& err) {
  bool ok = CopyChunks(in, out, total, request, progress);
  err = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(part.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) ::unlink(part.c_str());
  return ok;
}

std::string ParentDir(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || n.rfind(kPartPrefix, 0) == 0) continue;
    names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

}  // namespace

std::shared_ptr<CloudFolder> LocalParent(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item) {
  if (item.relPath.empty()) return nullptr;
  auto slash = item.relPath.rfind('/');
  std::string parentRel = slash == std::string::npos ? std::string() : item.relPath.substr(0, slash);
  auto parent = backend->Stat(parentRel);
  if (!parent || parent->isFile) return nullptr;
  return std::make_shared<LocalFolderEntry>(backend, *parent);
}

void LocalRename(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, const std::string& name,
                 EntryBlock completion) {
  backend->Submit(Op::Rename, [backend, item, name, completion](CloudErrorPtr error) {
    if (error) return completion(nullptr, error);
    if (!IsSafeComponent(name)) return completion(nullptr, MakeCloudError(kCSErrorInvalidFile, "Invalid name."));
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel || rel->empty()) return completion(nullptr, NotFound());
    auto slash = rel->rfind('/');
    std::string folderRel = slash == std::string::npos ? std::string() : rel->substr(0, slash);
    std::string target = JoinRel(folderRel, name);
    struct stat st {};
    if (::lstat(backend->AbsPath(target).c_str(), &st) == 0) {
      return completion(nullptr, MakeCloudError(kCSErrorOperationFailed, "An item of that name exists."));
    }
    if (::rename(backend->AbsPath(*rel).c_str(), backend->AbsPath(target).c_str()) != 0) {
      return completion(nullptr, SystemError(kCSErrorOperationFailed, errno));
    }
    auto renamed = backend->Stat(target);
    if (!renamed) return completion(nullptr, NotFound());
    completion(backend->MakeEntry(*renamed), nullptr);
  });
}

void LocalDelete(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, ErrorBlock completion) {
  backend->Submit(Op::Delete, [backend, item, completion](CloudErrorPtr error) {
    if (error) return completion(error);
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return completion(NotFound());
    if (rel->empty()) return completion(MakeCloudError(kCSErrorFolderRefused, "The top folder cannot be deleted."));
    std::error_code ec;
    std::filesystem::remove_all(backend->AbsPath(*rel), ec);
    if (ec) return completion(MakeCloudError(kCSErrorOperationFailed, ec.message()));
    completion(nullptr);
  });
}

void LocalShareLink(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, LinkBlock completion) {
  backend->Submit(Op::ShareLink, [backend, item, completion](CloudErrorPtr error) {
    if (error) return completion(std::string(), error);
    if (!backend->Resolve(item.id, item.relPath)) return completion(std::string(), NotFound());
    completion(backend->ShareToken(item.id), nullptr);
  });
}

// ---- files

LocalFileEntry::LocalFileEntry(std::shared_ptr<LocalBackend> backend, LocalItem item)
    : _backend(std::move(backend)), _item(std::move(item)) {}

std::shared_ptr<CloudFolder> LocalFileEntry::parent() const { return LocalParent(_backend, _item); }

void LocalFileEntry::renameToName(const std::string& name, EntryBlock completion) {
  LocalRename(_backend, _item, name, std::move(completion));
}

void LocalFileEntry::deleteWithCompletionBlock(ErrorBlock completion) {
  LocalDelete(_backend, _item, std::move(completion));
}

void LocalFileEntry::loadSharableLinkWithCompletionBlock(LinkBlock completion) {
  LocalShareLink(_backend, _item, std::move(completion));
}

std::shared_ptr<CloudRequest> LocalFileEntry::downloadFileIntoPath(const std::string& localPath,
                                                                   ErrorBlock completion, ProgressBlock progress) {
  auto request = std::make_shared<LocalRequest>(
      [completion] { completion(MakeCloudError(kCSErrorCancelled)); });
  _backend->Track(request);
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::Download, [backend, item, localPath, completion, progress, request](CloudErrorPtr error) {
    if (request->Cancelled()) return;  // the cancellation answers
    auto fail = [&](CloudErrorPtr e) {
      if (request->Claim()) completion(e);
    };
    if (error) return fail(error);
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return fail(NotFound());
    int in = ::open(backend->AbsPath(*rel).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return fail(SystemError(kCSErrorNotFound, errno));
    struct stat st {};
    ::fstat(in, &st);
    std::string part;
    int out = MakePartFile(ParentDir(localPath), part);
    if (out >= 0) ::fchmod(out, 0644);
    if (out < 0) {
      int err = errno;
      ::close(in);
      return fail(SystemError(kCSErrorInvalidFile, err));
    }
    int err = 0;
    if (!CopyIntoPlace(in, out, part, localPath, st.st_size, *request, progress, err)) {
      if (err == 0) return;  // cancelled: the cancellation answers
      return fail(SystemError(kCSErrorOperationFailed, err));
    }
    if (request->Claim()) completion(nullptr);
  });
  return request;
}

std::shared_ptr<CloudRequest> LocalFileEntry::downloadFileWithRange(int64_t offset, int64_t length,
                                                                    DataBlock completion) {
  auto request = std::make_shared<LocalRequest>(
      [completion] { completion({}, MakeCloudError(kCSErrorCancelled)); });
  _backend->Track(request);
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::DownloadRange, [backend, item, offset, length, completion, request](CloudErrorPtr error) {
    if (request->Cancelled() || !request->Claim()) return;
    if (error) return completion({}, error);
    if (offset < 0 || length < 0) return completion({}, MakeCloudError(kCSErrorInvalidFile, "Invalid range."));
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return completion({}, NotFound());
    int in = ::open(backend->AbsPath(*rel).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return completion({}, SystemError(kCSErrorNotFound, errno));
    struct stat st {};
    ::fstat(in, &st);
    int64_t size = st.st_size;
    int64_t begin = std::min(offset, size);
    int64_t count = std::min(length, size - begin);
    std::vector<uint8_t> data(static_cast<size_t>(count));
    int64_t got = 0;
    while (got < count) {
      ssize_t n = ::pread(in, data.data() + got, size_t(count - got), begin + got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    ::close(in);
    data.resize(size_t(got));
    completion(std::move(data), nullptr);
  });
  return request;
}

// ---- folders

LocalFolderEntry::LocalFolderEntry(std::shared_ptr<LocalBackend> backend, LocalItem item)
    : _backend(std::move(backend)), _item(std::move(item)) {}

std::shared_ptr<CloudFolder> LocalFolderEntry::parent() const { return LocalParent(_backend, _item); }

void LocalFolderEntry::renameToName(const std::string& name, EntryBlock completion) {
  LocalRename(_backend, _item, name, std::move(completion));
}

void LocalFolderEntry::deleteWithCompletionBlock(ErrorBlock completion) {
  LocalDelete(_backend, _item, std::move(completion));
}

void LocalFolderEntry::loadSharableLinkWithCompletionBlock(LinkBlock completion) {
  LocalShareLink(_backend, _item, std::move(completion));
}

void LocalFolderEntry::listWithCompletionBlock(EntriesBlock completion) {
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::List, [backend, item, completion](CloudErrorPtr error) {
    if (error) return completion({}, error);
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return completion({}, NotFound());
    std::vector<std::shared_ptr<CloudEntry>> entries;
    for (auto& n : ListNames(backend->AbsPath(*rel))) {
      if (auto child = backend->Stat(JoinRel(*rel, n))) entries.push_back(backend->MakeEntry(*child));
    }
    completion(std::move(entries), nullptr);
  });
}

void LocalFolderEntry::findForName(const std::string& name, EntriesBlock completion) {
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::Find, [backend, item, name, completion](CloudErrorPtr error) {
    if (error) return completion({}, error);
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return completion({}, NotFound());
    bool scan;
    {
      std::lock_guard<std::mutex> lock(backend->m);
      scan = backend->substringSearch || !backend->reportedNames.empty();
    }
    std::vector<std::shared_ptr<CloudEntry>> found;
    if (!scan) {
      if (IsSafeComponent(name)) {
        if (auto child = backend->Stat(JoinRel(*rel, name))) found.push_back(backend->MakeEntry(*child));
      }
      return completion(std::move(found), nullptr);
    }
    bool substrings;
    {
      std::lock_guard<std::mutex> lock(backend->m);
      substrings = backend->substringSearch;
    }
    for (auto& n : ListNames(backend->AbsPath(*rel))) {
      auto child = backend->Stat(JoinRel(*rel, n));
      if (!child) continue;
      bool match = substrings ? child->name.find(name) != std::string::npos : child->name == name;
      if (match) found.push_back(backend->MakeEntry(*child));
    }
    // Inexact matches first, as some searches answer.
    std::stable_partition(found.begin(), found.end(), [&](auto& e) { return e->name() != name; });
    completion(std::move(found), nullptr);
  });
}

void LocalFolderEntry::createFolder(const std::string& name, FolderBlock completion) {
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::CreateFolder, [backend, item, name, completion](CloudErrorPtr error) {
    if (error) return completion(nullptr, error);
    if (!IsSafeComponent(name)) return completion(nullptr, MakeCloudError(kCSErrorInvalidFile, "Invalid name."));
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return completion(nullptr, NotFound());
    std::string target = JoinRel(*rel, name);
    if (::mkdir(backend->AbsPath(target).c_str(), 0777) != 0) {
      int err = errno;
      return completion(nullptr, SystemError(err == EEXIST ? kCSErrorFolderRefused : kCSErrorOperationFailed, err));
    }
    auto made = backend->Stat(target);
    if (!made) return completion(nullptr, NotFound());
    completion(std::make_shared<LocalFolderEntry>(backend, *made), nullptr);
  });
}

std::shared_ptr<CloudRequest> LocalFolderEntry::uploadFile(const std::string& name, const std::string& fromPath,
                                                           FileBlock completion, ProgressBlock progress) {
  auto request = std::make_shared<LocalRequest>(
      [completion] { completion(nullptr, MakeCloudError(kCSErrorCancelled)); });
  _backend->Track(request);
  auto backend = _backend;
  LocalItem item = _item;
  backend->Submit(Op::Upload, [backend, item, name, fromPath, completion, progress, request](CloudErrorPtr error) {
    if (request->Cancelled()) return;
    auto fail = [&](CloudErrorPtr e) {
      if (request->Claim()) completion(nullptr, e);
    };
    if (error) return fail(error);
    if (!IsSafeComponent(name)) return fail(MakeCloudError(kCSErrorInvalidFile, "Invalid name."));
    auto rel = backend->Resolve(item.id, item.relPath);
    if (!rel) return fail(NotFound());
    int in = ::open(fromPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(SystemError(kCSErrorNotFound, errno));
    struct stat st {};
    ::fstat(in, &st);
    CloudQuota quota = backend->Quota();
    if (st.st_size > quota.maxUploadSize) {
      ::close(in);
      return fail(MakeCloudError(kCSErrorFileTooLarge));
    }
    if (st.st_size > quota.available) {
      ::close(in);
      return fail(MakeCloudError(kCSErrorNotEnoughSpace));
    }
    std::string target = backend->AbsPath(JoinRel(*rel, name));
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
      ::close(in);
      return fail(MakeCloudError(kCSErrorInvalidFile, "A folder of that name exists."));
    }
    std::string part;
    int out = MakePartFile(backend->AbsPath(*rel), part);
    if (out < 0) {
      int err = errno;
      ::close(in);
      return fail(SystemError(kCSErrorOperationFailed, err));
    }
    int err = 0;
    if (!CopyIntoPlace(in, out, part, target, st.st_size, *request, progress, err)) {
      if (err == 0) return;
      return fail(SystemError(kCSErrorOperationFailed, err));
    }
    auto made = backend->Stat(JoinRel(*rel, name));
    if (!made) return fail(NotFound());
    if (request->Claim()) completion(std::make_shared<LocalFileEntry>(backend, *made), nullptr);
  });
  return request;
}

}  // namespace Stratoline

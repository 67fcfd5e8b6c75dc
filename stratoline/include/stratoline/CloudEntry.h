// Entries of a cloud account: files and folders. An entry is a snapshot of the item when the service
// produced it (name, dates, size); operations on it address the item by its entry identifier. Where the
// service has identifiers of its own (local folders, backends that list IDs), it stays the same across
// renames; elsewhere it is the item's path, and a rename answers the entry with its new identifier. Every operation returns at once; its completion runs exactly once, later, on
// one of the framework's completion threads, never on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stratoline/CloudError.h"
#include "stratoline/CloudRequest.h"

namespace Stratoline {

class CloudEntry;
class CloudFile;
class CloudFolder;

using ErrorBlock = std::function<void(CloudErrorPtr)>;
using EntryBlock = std::function<void(std::shared_ptr<CloudEntry>, CloudErrorPtr)>;
using FileBlock = std::function<void(std::shared_ptr<CloudFile>, CloudErrorPtr)>;
using FolderBlock = std::function<void(std::shared_ptr<CloudFolder>, CloudErrorPtr)>;
using EntriesBlock = std::function<void(std::vector<std::shared_ptr<CloudEntry>>, CloudErrorPtr)>;
using LinkBlock = std::function<void(std::string, CloudErrorPtr)>;
using DataBlock = std::function<void(std::vector<uint8_t>, CloudErrorPtr)>;
using ProgressBlock = std::function<void(double)>;  // fraction 0 to 1

class CloudEntry {
 public:
  virtual ~CloudEntry() = default;

  virtual std::string entryId() const = 0;
  virtual std::string name() const = 0;
  // The folder that holds the entry; null for an account's top folder.
  virtual std::shared_ptr<CloudFolder> parent() const = 0;
  // Seconds since 1970-01-01 UTC with fraction; empty when the service does not know.
  virtual std::optional<double> createdDate() const = 0;
  virtual std::optional<double> modifiedDate() const = 0;
  // True for files (CloudFile), false for folders (CloudFolder).
  virtual bool isFile() const = 0;

  // The renamed entry comes back (same entryId, new name).
  virtual void renameToName(const std::string& name, EntryBlock completion) = 0;
  virtual void deleteWithCompletionBlock(ErrorBlock completion) = 0;
  // A link that gives others access to the item; the same item gives the same link.
  virtual void loadSharableLinkWithCompletionBlock(LinkBlock completion) = 0;
};

class CloudFile : public CloudEntry {
 public:
  bool isFile() const override { return true; }
  virtual std::optional<int64_t> fileSize() const = 0;

  // Stores the file's content at localPath (full path of the new local file).
  virtual std::shared_ptr<CloudRequest> downloadFileIntoPath(const std::string& localPath, ErrorBlock completion,
                                                             ProgressBlock progress) = 0;
  // The bytes [offset, offset + length) of the file, fewer at its end.
  virtual std::shared_ptr<CloudRequest> downloadFileWithRange(int64_t offset, int64_t length,
                                                              DataBlock completion) = 0;
};

class CloudFolder : public CloudEntry {
 public:
  bool isFile() const override { return false; }

  virtual void listWithCompletionBlock(EntriesBlock completion) = 0;
  // The entries named exactly so (services may answer more: callers check the names); empty when none.
  virtual void findForName(const std::string& name, EntriesBlock completion) = 0;
  virtual void createFolder(const std::string& name, FolderBlock completion) = 0;
  virtual std::shared_ptr<CloudRequest> uploadFile(const std::string& name, const std::string& fromPath,
                                                   FileBlock completion, ProgressBlock progress) = 0;

  // Whether uploadFolderTree can be asked; services without it take a folder file by file.
  virtual bool canUploadFolderTree() const { return false; }
  // Copies the local folder tree at fromDir into a new folder `name` here in one request; answers the new
  // folder once every file has arrived. A taken name, a tree the service cannot carry in one request, a
  // failure or a cancel answers an error, and nothing of the new folder stays. Only for services that
  // can; the others answer kCSErrorOperationFailed.
  virtual std::shared_ptr<CloudRequest> uploadFolderTree(const std::string& name, const std::string& fromDir,
                                                         FolderBlock completion, ProgressBlock progress);
  // Whether downloadFolderTree can be asked; services without it give a folder file by file.
  virtual bool canDownloadFolderTree() const { return false; }
  // Copies this folder's whole tree into a new local folder localDir/name in one request; answers once
  // every file has arrived. A taken name, a tree with a name that cannot be a local file name, a failure
  // or a cancel answers an error, and nothing of the new folder stays. Only for services that can; the
  // others answer kCSErrorOperationFailed.
  virtual std::shared_ptr<CloudRequest> downloadFolderTree(const std::string& localDir, const std::string& name,
                                                           ErrorBlock completion, ProgressBlock progress);
};

inline std::shared_ptr<CloudFile> AsCloudFile(const std::shared_ptr<CloudEntry>& e) {
  return std::dynamic_pointer_cast<CloudFile>(e);
}
inline std::shared_ptr<CloudFolder> AsCloudFolder(const std::shared_ptr<CloudEntry>& e) {
  return std::dynamic_pointer_cast<CloudFolder>(e);
}

}  // namespace Stratoline

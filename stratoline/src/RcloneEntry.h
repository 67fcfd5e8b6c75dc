// Entries of a remote-backed account: a snapshot of one item (its path from the remote's root, its ID
// where the backend lists one) and the folder it was listed in. Requests address the item by its path;
// a rename answers a new entry at the new path, keeping a backend ID.
#pragma once

#include <memory>

#include "RcloneAccount.h"
#include "stratoline/CloudEntry.h"

namespace Stratoline {

// Presents one remote item, a file or a folder, through the abstract CloudFile and CloudFolder
// interfaces. The inline getters answer from the RcloneItem handed over at construction, so
// reading a name, date or size sends no request. The other operations report through completion
// blocks, and transfers also return a CloudRequest. Each entry shares ownership of its account and
// of its parent folder, so a held entry keeps both alive.
class RcloneFileEntry final : public CloudFile {
 public:
  RcloneFileEntry(std::shared_ptr<RcloneAccount> account, RcloneItem item, std::shared_ptr<CloudFolder> parent);

  std::string entryId() const override { return _item.id; }
  std::string name() const override { return _item.name; }
  std::shared_ptr<CloudFolder> parent() const override { return _parent; }
  // No creation date is given for any item, so callers must cope with nullopt even where
  // modifiedDate has a value.
  std::optional<double> createdDate() const override { return std::nullopt; }
  std::optional<double> modifiedDate() const override { return _item.modified; }
  std::optional<int64_t> fileSize() const override { return _item.size; }

  void renameToName(const std::string& name, EntryBlock completion) override;
  void deleteWithCompletionBlock(ErrorBlock completion) override;
  void loadSharableLinkWithCompletionBlock(LinkBlock completion) override;
  std::shared_ptr<CloudRequest> downloadFileIntoPath(const std::string& localPath, ErrorBlock completion,
                                                     ProgressBlock progress) override;
  std::shared_ptr<CloudRequest> downloadFileWithRange(int64_t offset, int64_t length,
                                                      DataBlock completion) override;

 private:
  std::shared_ptr<RcloneAccount> _account;
  RcloneItem _item;
  // An owning link upwards: holding a deep entry keeps its whole chain of folders alive. Folder
  // entries store no list of children, so these links form no ownership cycle.
  std::shared_ptr<CloudFolder> _parent;
};

// Must be owned by a shared_ptr: shared_from_this throws std::bad_weak_ptr on an instance that is
// not. The pointer it gives is of the kind a child's constructor takes as parent.
class RcloneFolderEntry final : public CloudFolder, public std::enable_shared_from_this<RcloneFolderEntry> {
 public:
  RcloneFolderEntry(std::shared_ptr<RcloneAccount> account, RcloneItem item, std::shared_ptr<CloudFolder> parent);

  std::string entryId() const override { return _item.id; }
  std::string name() const override { return _item.name; }
  std::shared_ptr<CloudFolder> parent() const override { return _parent; }
  std::optional<double> createdDate() const override { return std::nullopt; }
  std::optional<double> modifiedDate() const override { return _item.modified; }

  void renameToName(const std::string& name, EntryBlock completion) override;
  void deleteWithCompletionBlock(ErrorBlock completion) override;
  void loadSharableLinkWithCompletionBlock(LinkBlock completion) override;
  void listWithCompletionBlock(EntriesBlock completion) override;
  void findForName(const std::string& name, EntriesBlock completion) override;
  void createFolder(const std::string& name, FolderBlock completion) override;
  std::shared_ptr<CloudRequest> uploadFile(const std::string& name, const std::string& fromPath,
                                           FileBlock completion, ProgressBlock progress) override;
  // Answers for every remote type alike, without looking at the account, so uploadFolderTree has
  // to cope with each of them.
  bool canUploadFolderTree() const override { return true; }
  std::shared_ptr<CloudRequest> uploadFolderTree(const std::string& name, const std::string& fromDir,
                                                 FolderBlock completion, ProgressBlock progress) override;
  bool canDownloadFolderTree() const override { return true; }
  std::shared_ptr<CloudRequest> downloadFolderTree(const std::string& localDir, const std::string& name,
                                                   ErrorBlock completion, ProgressBlock progress) override;

 private:
  std::shared_ptr<RcloneAccount> _account;
  RcloneItem _item;
  std::shared_ptr<CloudFolder> _parent;
};

}  // namespace Stratoline

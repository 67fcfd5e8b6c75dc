// Entries of the local-folder service: a snapshot of one item (LocalItem) and the backend that answers
// its requests. Requests find the item again by its identifier, so an entry kept across a rename still
// addresses the renamed item.
#pragma once

#include <memory>

#include "LocalBackend.h"
#include "stratoline/CloudEntry.h"

namespace Stratoline {

class LocalFileEntry final : public CloudFile {
 public:
  LocalFileEntry(std::shared_ptr<LocalBackend> backend, LocalItem item);

  std::string entryId() const override { return _item.id; }
  std::string name() const override { return _item.name; }
  std::shared_ptr<CloudFolder> parent() const override;
  std::optional<double> createdDate() const override { return _item.created; }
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
  std::shared_ptr<LocalBackend> _backend;
  LocalItem _item;
};

class LocalFolderEntry final : public CloudFolder {
 public:
  LocalFolderEntry(std::shared_ptr<LocalBackend> backend, LocalItem item);

  std::string entryId() const override { return _item.id; }
  std::string name() const override { return _item.name; }
  std::shared_ptr<CloudFolder> parent() const override;
  std::optional<double> createdDate() const override { return _item.created; }
  std::optional<double> modifiedDate() const override { return _item.modified; }

  void renameToName(const std::string& name, EntryBlock completion) override;
  void deleteWithCompletionBlock(ErrorBlock completion) override;
  void loadSharableLinkWithCompletionBlock(LinkBlock completion) override;
  void listWithCompletionBlock(EntriesBlock completion) override;
  void findForName(const std::string& name, EntriesBlock completion) override;
  void createFolder(const std::string& name, FolderBlock completion) override;
  std::shared_ptr<CloudRequest> uploadFile(const std::string& name, const std::string& fromPath,
                                           FileBlock completion, ProgressBlock progress) override;

 private:
  std::shared_ptr<LocalBackend> _backend;
  LocalItem _item;
};

// Shared by both kinds.
void LocalRename(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, const std::string& name,
                 EntryBlock completion);
void LocalDelete(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, ErrorBlock completion);
void LocalShareLink(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item, LinkBlock completion);
std::shared_ptr<CloudFolder> LocalParent(const std::shared_ptr<LocalBackend>& backend, const LocalItem& item);

}  // namespace Stratoline

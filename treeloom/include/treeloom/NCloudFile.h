// A file of a cloud account, over its Stratoline file entry and the account's service. Operations answer
// as those of NCloudFolder do.
#pragma once

#include <stratoline/CloudService.h>

#include "treeloom/NCloudFolder.h"
#include "treeloom/NFile.h"

namespace Treeloom {

class NCloudFile : public NFile {
 public:
  NCloudFile(std::string path, std::shared_ptr<Stratoline::CloudFile> entry,
             std::shared_ptr<Stratoline::CloudService> service);

  std::shared_ptr<Stratoline::CloudFile> _entry;
  std::shared_ptr<Stratoline::CloudService> _service;
  std::string _share_link;
  // The name a download writes the file under when the application gives one (a checked and cleaned
  // form of the entry's name); empty: the entry's own name.
  std::string _downloadName;

  void Delete(DeleteCallback callback) override;
  // Also keeps the recent cloud files list pointing at the renamed file.
  void Rename(std::string newName, RenameCallback callback) override;
  int FileType() override { return kNodeCloudFile; }
  void LoadShareLink(ShareLinkCallback callback);

  // A new download task of this file into target, not started, owned by the caller.
  Task* DownloadTo(std::shared_ptr<NLocalFolder> target, TaskProgressCallback progress,
                   TaskCompletionCallback completion, TaskAlertCallback alert);

  std::shared_ptr<Stratoline::CloudFile> Entry() const;
  void SetEntry(std::shared_ptr<Stratoline::CloudFile> entry);
  std::string ShareLink() const;
  void SetShareLink(std::string link);

  static constexpr const char* kLogName = "NCloudFile";
  static constexpr const char* kDeleteFailedLine = "Delete file failed:";
  static constexpr const char* kRenameFailedLine = "Rename file failed:";
  static constexpr bool kKeepsRecentFiles = true;

  std::shared_ptr<NCloudFile> get_shared_ptr() { return std::static_pointer_cast<NCloudFile>(shared_from_this()); }
};

}  // namespace Treeloom

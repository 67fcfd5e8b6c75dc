// A folder of a cloud account, over its Stratoline folder entry and the account's service. Operations
// return at once and answer exactly once on the service's completion threads (a successful listing on the
// main queue; a signed-out service answers at once on the caller's thread). A pending operation keeps its
// node alive. Rate-limited requests are sent again after the waits of the retry policy; when it gives up,
// the operation answers with the rate-limit failure.
#pragma once

#include <stratoline/CloudService.h>

#include "treeloom/NFolder.h"
#include "treeloom/TaskCodes.h"

namespace Treeloom {

class NLocalFolder;

inline constexpr const char* kCopyLinkEmailNotVerified = "kCopyLinkToPasteboardEmailNotVerified";
inline constexpr const char* kNotLoggedInText = "Cloud service is not logged in";

// Gets the link, kCopyLinkEmailNotVerified, or an empty text when the link could not be loaded.
using ShareLinkCallback = std::function<void(std::string)>;

class NCloudFolder : public NFolder {
 public:
  NCloudFolder(std::string path, std::shared_ptr<Stratoline::CloudFolder> entry,
               std::shared_ptr<Stratoline::CloudService> service);
  ~NCloudFolder() override;

  std::shared_ptr<Stratoline::CloudFolder> _entry;
  std::shared_ptr<Stratoline::CloudService> _service;
  std::string _share_link;

  // Code 0 and an empty text, or the service's code and text; the node stays in its folder on failure.
  void Delete(DeleteCallback callback) override;
  // 0, 2001 when the parent has an item of that name, or the service's code of the failure.
  void Rename(std::string newName, RenameCallback callback) override;
  // Empties the children and lists the folder; after a failure the folder stays empty and LastListError
  // tells why.
  void LoadContent(LoadContentCallback callback, bool force) override;
  int FileType() override { return kNodeCloudFolder; }
  // The entry named exactly so, or an empty node (with the failure's text, if any).
  void LoadChild(std::string name, LoadChildCallback callback) override;
  // 0 with the new folder, 3001 when the name is taken or refused (403), 1013 when signed out, else 1001.
  void CreateSubFolder(std::string name, CreateSubFolderCallback callback) override;

  std::shared_ptr<NItem> ConvertEntryToChildItem(std::shared_ptr<Stratoline::CloudEntry> entry,
                                                 std::shared_ptr<Stratoline::CloudService> service);
  void LoadShareLink(ShareLinkCallback callback);

  // A new download task of this folder tree into target, not started, owned by the caller.
  Task* DownloadTo(std::shared_ptr<NLocalFolder> target, TaskProgressCallback progress,
                   TaskCompletionCallback completion, TaskCompletionCallback itemCompletion, TaskAlertCallback alert);

  std::shared_ptr<Stratoline::CloudFolder> Entry() const;
  void SetEntry(std::shared_ptr<Stratoline::CloudFolder> entry);
  std::string ShareLink() const;
  void SetShareLink(std::string link);
  // 0 after a successful listing, else the service's code (1013 when signed out).
  int64_t LastListError() const { return _lastListError.load(); }

  static constexpr const char* kLogName = "NCloudFolder";
  static constexpr const char* kDeleteFailedLine = "Delete folder failed:";
  static constexpr const char* kRenameFailedLine = "Rename folder failed:";
  static constexpr bool kKeepsRecentFiles = false;

  std::shared_ptr<NCloudFolder> get_shared_ptr() {
    return std::static_pointer_cast<NCloudFolder>(shared_from_this());
  }

 protected:
  void ListFolder(LoadContentCallback callback, bool force, int retry);
  void LoadChildAttempt(std::string name, LoadChildCallback callback, int retry);
  void CreateSubFolderAttempt(std::string name, CreateSubFolderCallback callback, int retry);
  // Lists again after a rate limit (a root looks its top folder up again first).
  virtual void RestartListing(LoadContentCallback callback, bool force, int retry);

  std::atomic<int64_t> _lastListError{0};
};

}  // namespace Treeloom

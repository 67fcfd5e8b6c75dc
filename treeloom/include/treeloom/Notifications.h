// Notifications that Treeloom posts for the application (by name, with no object), and the store of the
// recently opened cloud files that the application owns. Both have stand-ins until the application
// installs its own: notifications go nowhere and the recent files live in memory.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Treeloom {

inline constexpr const char* kQXClearRecentNotification = "QXClearRecentNotification";
inline constexpr const char* kQXLoadingIconStopAnimationNotification = "QXLoadingIconStopAnimationNotification";

using NotificationSink = std::function<void(const std::string& name)>;
void SetNotificationSink(NotificationSink sink);
void PostNotification(const std::string& name);

// One element of the recent cloud files list: the cloud file's entry id and its value texts (element 1:
// URL text of the local copy; element 4: entry id of the folder that holds the file).
struct RecentCloudFile {
  std::string entryId;
  std::vector<std::string> values;
};

class RecentCloudFilesStore {
 public:
  virtual ~RecentCloudFilesStore() = default;
  virtual std::vector<RecentCloudFile> Load() = 0;
  // Stores the whole list and writes it to disk.
  virtual void Save(const std::vector<RecentCloudFile>& list) = 0;
  // Reads the list, lets change edit it and, when it answers true, saves it, all under the store's one
  // lock, so that no other change of the list falls between the read and the write. True when saved.
  virtual bool Update(const std::function<bool(std::vector<RecentCloudFile>&)>& change);

 protected:
  // The lock of Update; a store's own Load and Save may take it too (it is recursive).
  std::recursive_mutex& UpdateMutex() { return _updateMutex; }

 private:
  std::recursive_mutex _updateMutex;
};

void SetRecentCloudFilesStore(std::shared_ptr<RecentCloudFilesStore> store);
std::shared_ptr<RecentCloudFilesStore> GetRecentCloudFilesStore();

// After a cloud file was renamed from oldName to newName (newEntryId, in the folder parentEntryId): the
// first record of the old name with the same extension (without case), that folder and another id takes
// the new id; the list is saved and kQXClearRecentNotification posted. True when a record changed.
bool UpdateRecentCloudFilesAfterRename(const std::string& oldName, const std::string& newName,
                                       const std::string& newEntryId, const std::string& parentEntryId);

// The last path component of a URL text, percent escapes removed.
std::string LastComponentOfURL(const std::string& url);

}  // namespace Treeloom

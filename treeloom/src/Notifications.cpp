// Notifications to the application and the recent cloud files list kept in step with cloud renames.
#include "treeloom/Notifications.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace Treeloom {
namespace {

// Never destroyed: completion threads may still post while the process ends.
std::mutex& StateMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
NotificationSink& Sink() {
  static NotificationSink* sink = new NotificationSink;
  return *sink;
}

class MemoryRecentCloudFilesStore : public RecentCloudFilesStore {
 public:
  std::vector<RecentCloudFile> Load() override {
    std::lock_guard<std::mutex> lock(_m);
    return _list;
  }
  void Save(const std::vector<RecentCloudFile>& list) override {
    std::lock_guard<std::mutex> lock(_m);
    _list = list;
  }

 private:
  std::mutex _m;
  std::vector<RecentCloudFile> _list;
};

std::shared_ptr<RecentCloudFilesStore>& Store() {
  static auto* store = new std::shared_ptr<RecentCloudFilesStore>(std::make_shared<MemoryRecentCloudFilesStore>());
  return *store;
}

std::string Extension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool RecentCloudFilesStore::Update(const std::function<bool(std::vector<RecentCloudFile>&)>& change) {
  std::lock_guard<std::recursive_mutex> lock(_updateMutex);
  auto list = Load();
  if (!change(list)) return false;
  Save(list);
  return true;
}

void SetNotificationSink(NotificationSink sink) {
  std::lock_guard<std::mutex> lock(StateMutex());
  Sink() = std::move(sink);
}

void PostNotification(const std::string& name) {
  NotificationSink sink;
  {
    std::lock_guard<std::mutex> lock(StateMutex());
    sink = Sink();
  }
  if (sink) sink(name);
}

void SetRecentCloudFilesStore(std::shared_ptr<RecentCloudFilesStore> store) {
  std::lock_guard<std::mutex> lock(StateMutex());
  Store() = std::move(store);
}

std::shared_ptr<RecentCloudFilesStore> GetRecentCloudFilesStore() {
  std::lock_guard<std::mutex> lock(StateMutex());
  return Store();
}

std::string LastComponentOfURL(const std::string& url) {
  std::string path = url;
  auto cut = path.find_first_of("?#");
  if (cut != std::string::npos) path.resize(cut);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  auto slash = path.rfind('/');
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string out;
  for (size_t i = 0; i < last.size(); ++i) {
    if (last[i] == '%' && i + 2 < last.size()) {
      int hi = HexValue(last[i + 1]), lo = HexValue(last[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(last[i]);
  }
  return out;
}

bool UpdateRecentCloudFilesAfterRename(const std::string& oldName, const std::string& newName,
                                       const std::string& newEntryId, const std::string& parentEntryId) {
  auto store = GetRecentCloudFilesStore();
  if (!store) return false;
  const bool changed = store->Update([&](std::vector<RecentCloudFile>& list) {
    for (auto& record : list) {
      if (record.values.size() < 5) continue;
      std::string stored = LastComponentOfURL(record.values[1]);
      if (Extension(newName) == Extension(stored) && stored == oldName && record.values[4] == parentEntryId &&
          record.entryId != newEntryId) {
        record.entryId = newEntryId;
        return true;
      }
    }
    return false;
  });
  if (changed) PostNotification(kQXClearRecentNotification);
  return changed;
}

}  // namespace Treeloom

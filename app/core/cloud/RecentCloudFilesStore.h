// The recent cloud files record ("kRecentCloudFilesArray") as the cloud file tree's store: every read,
// change and write goes through one lock, so a rename in the tree, the upload's refresh and the
// application's own changes never lose each other's edits. install() makes it the tree's store.
#pragma once

#include <QVariantList>
#include <functional>
#include <memory>

#include "treeloom/Notifications.h"

namespace quova {

class RecentCloudFilesStore final : public Treeloom::RecentCloudFilesStore {
 public:
  static constexpr const char* kKey = "kRecentCloudFilesArray";

  std::vector<Treeloom::RecentCloudFile> Load() override;
  void Save(const std::vector<Treeloom::RecentCloudFile>& list) override;

  // The record in the application's form (one-key maps), read or changed under the same lock.
  QVariantList records();
  void changeRecords(const std::function<void(QVariantList&)>& change);
  void setRecords(const QVariantList& list);
  // Holds the lock over a read and the write that follows it.
  std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock<std::recursive_mutex>(UpdateMutex()); }

  // The one store, installed with the tree on first use.
  static std::shared_ptr<RecentCloudFilesStore> shared();
  static void install();
};

}  // namespace quova

// Conversion between the user default's one-key maps and the tree's records, under the update lock.
#include "core/cloud/RecentCloudFilesStore.h"

#include <QStringList>
#include <QVariantMap>

#include "platform/UserDefaults.h"

namespace quova {

std::vector<Treeloom::RecentCloudFile> RecentCloudFilesStore::Load() {
  std::lock_guard lock(UpdateMutex());
  std::vector<Treeloom::RecentCloudFile> out;
  for (const QVariant& record : UserDefaults::standard().arrayForKey(kKey)) {
    const QVariantMap map = record.toMap();
    if (map.size() != 1) continue;
    Treeloom::RecentCloudFile file;
    file.entryId = map.firstKey().toStdString();
    for (const QString& v : map.first().toStringList()) file.values.push_back(v.toStdString());
    out.push_back(std::move(file));
  }
  return out;
}

void RecentCloudFilesStore::Save(const std::vector<Treeloom::RecentCloudFile>& list) {
  std::lock_guard lock(UpdateMutex());
  QVariantList records;
  for (const auto& file : list) {
    QStringList values;
    for (const auto& v : file.values) values << QString::fromStdString(v);
    records << QVariantMap{{QString::fromStdString(file.entryId), values}};
  }
  UserDefaults::standard().setObject(kKey, records);
}

QVariantList RecentCloudFilesStore::records() {
  std::lock_guard lock(UpdateMutex());
  return UserDefaults::standard().arrayForKey(kKey);
}

void RecentCloudFilesStore::changeRecords(const std::function<void(QVariantList&)>& change) {
  std::lock_guard lock(UpdateMutex());
  QVariantList list = UserDefaults::standard().arrayForKey(kKey);
  change(list);
  UserDefaults::standard().setObject(kKey, list);
}

void RecentCloudFilesStore::setRecords(const QVariantList& list) {
  std::lock_guard lock(UpdateMutex());
  UserDefaults::standard().setObject(kKey, list);
}

std::shared_ptr<RecentCloudFilesStore> RecentCloudFilesStore::shared() {
  static auto* store = new std::shared_ptr<RecentCloudFilesStore>(std::make_shared<RecentCloudFilesStore>());
  return *store;
}

void RecentCloudFilesStore::install() { Treeloom::SetRecentCloudFilesStore(shared()); }

}  // namespace quova

// Pictures are held by the entry's address with a weak reference to the entry, so a picture is never
// answered for a later entry that happens to reuse a freed one's address; the table drops the pictures
// of entries that went whenever it has grown by half since the last sweep.
#include "core/documents/EntryPreviewImages.h"

#include <mutex>
#include <unordered_map>

#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/QXZipRootFolder.h"

namespace quova::EntryPreviewImages {

namespace {
struct Pictures {
  std::weak_ptr<QXZipEntry> owner;
  QImage image, icon;
};
struct Table {
  std::mutex mutex;
  std::unordered_map<const QXZipEntry*, Pictures> byEntry;
  std::size_t sweptAt = 64;
};
Table& table() {
  static Table t;
  return t;
}
// The live pictures of the entry, or null (the table's lock held).
const Pictures* find(const QXZipEntry* entry) {
  auto& t = table();
  const auto it = t.byEntry.find(entry);
  if (it == t.byEntry.end()) return nullptr;
  const auto owner = it->second.owner.lock();
  return owner.get() == entry ? &it->second : nullptr;
}
}  // namespace

QImage previewImage(const QXZipEntry* entry) {
  std::lock_guard lock(table().mutex);
  const Pictures* p = find(entry);
  return p ? p->image : QImage();
}

QImage previewIcon(const QXZipEntry* entry) {
  std::lock_guard lock(table().mutex);
  const Pictures* p = find(entry);
  return p ? p->icon : QImage();
}

bool hasPreviewImage(const QXZipEntry* entry) {
  std::lock_guard lock(table().mutex);
  const Pictures* p = find(entry);
  return p && !p->image.isNull();
}

void setPreview(const EntryPtr& entry, const QImage& image, const QImage& icon) {
  if (!entry) return;
  auto* root = dynamic_cast<QXZipRootFolder*>(entry->getRoot());
  EntryTreeNotifier* notifier = root ? root->treeNotifier() : nullptr;
  const QStringList keys{"imageVersion"};
  if (notifier) emit notifier->entryKeysAboutToChange(entry.get(), keys);
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    Pictures& p = t.byEntry[entry.get()];
    if (p.owner.lock() != entry) p = Pictures{entry, {}, {}};
    p.image = image;
    if (!icon.isNull()) p.icon = icon;
    if (t.byEntry.size() > t.sweptAt) {
      for (auto it = t.byEntry.begin(); it != t.byEntry.end();)
        it = it->second.owner.expired() ? t.byEntry.erase(it) : std::next(it);
      t.sweptAt = std::max<std::size_t>(64, t.byEntry.size() * 3 / 2);
    }
  }
  entry->bumpImageVersion();
  if (notifier) emit notifier->entryKeysChanged(entry.get(), keys);
}

void clearAll() {
  std::lock_guard lock(table().mutex);
  table().byEntry.clear();
}

}  // namespace quova::EntryPreviewImages

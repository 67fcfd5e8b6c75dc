// Building the entry tree from the engine's member details, on the queue's thread.
//
// One pass reads every member's details by index (no name-to-index search; of two members with one
// name the first index counts, as the engine's lookup would answer), sorts the names, and walks them:
// folders are added one by one so later names find them, files and bundles are gathered per parent and
// added in one insertion per run. Totals, folder byte counts and updates of existing entries are summed
// on the queue's thread and published in one main-thread hop at the end, inside the load's single pair
// of key-change announcements; no hop is made per member.
#include <QHash>
#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "documents/QXZipArchive.h"
#include "documents/MainHop.h"
#include "platform/SystemLog.h"

namespace quova {

namespace {
const QStringList kTotalKeys{"uncompressedBytes", "compressedBytes", "itemCount", "filesCount"};

struct FolderSums {
  int64_t compressed = 0;
  int64_t uncompressed = 0;
  bool encrypted = false;
};
}  // namespace

bool QXZipArchive::isImageExtension(const QString& extension) {
  static const QStringList kImages{"bmp", "jpg", "png", "tiff", "jpeg2000", "gif"};
  return kImages.contains(extension.toLower());
}

bool QXZipArchive::containImageInFiles(const EntryList& entries) {
  for (const auto& e : entries) {
    if (e->isFolder() && !e->isBundle()) {
      if (containImageInFiles(static_cast<QXZipFolder*>(e.get())->children())) return true;
    } else if (isImageExtension(extensionOfPath(e->path()))) {
      return true;
    }
  }
  return false;
}

int QXZipArchive::getNumberOfFoldersInZipFolder(const QXZipFolder* folder) {
  int n = 0;
  for (const auto& child : folder->children())
    if (child->isFolder()) n += 1 + getNumberOfFoldersInZipFolder(static_cast<QXZipFolder*>(child.get()));
  return n;
}

void QXZipArchive::forceLoadChildrenOf(const std::optional<QString>& prefix, bool includeBundleContents) {
  loadChildren(prefix ? std::optional<QStringList>(QStringList{*prefix}) : std::nullopt, includeBundleContents, false);
}

void QXZipArchive::updateChildrenOf(const std::optional<QStringList>& prefixes, bool includeBundleContents) {
  loadChildren(prefixes, includeBundleContents, true);
}

void QXZipArchive::refreshFileEntries() {
  hopAndWait([&] { root_->removeAllChildren(); });
  update();
}

void QXZipArchive::loadChildren(const std::optional<QStringList>& prefixes, bool includeBundleContents, bool isUpdate) {
  QvArchive* engine = qvArchive_.get();
  if (!engine) return;
  if (!engine->fullyLoaded()) {
    QvErrorRef error;
    if (!engine->loadWithPassword(password().toStdString(), &error))
      SystemLog::shared().write(QString("%1 (Line: %2) Load failed").arg(Q_FUNC_INFO).arg(__LINE__));
  }
  hopAndWait([&] { emit keysAboutToChange(kTotalKeys); });

  // Every member's details by index; a name's first index is the one it maps back to.
  std::vector<std::unique_ptr<QvFileDetails>> details;
  std::vector<std::string> names;  // by index
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = engine->fileInArchive(i, &error);
    if (!d || error) break;
    std::string name = d->filename();
    if (!hasImages_.load()) {
      const QString qname = QString::fromStdString(name);
      if (isImageExtension(extensionOfPath(qname)) && !pathIsInBundle(qname)) hasImages_.store(true);
    }
    names.push_back(std::move(name));
    details.push_back(std::move(d));
  }
  // The indexes in name order; equal names stay in index order, so a run's first is the name's first.
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });

  const bool registerBundles = !isUpdate || type() == "lha";
  QHash<QString, QXZipEntry*> pathMap;
  std::unordered_map<QXZipEntry*, FolderSums> sums;
  std::vector<std::pair<QXZipEntry*, const QvFileDetails*>> updates;
  EntryList batch;
  QXZipFolder* batchParent = nullptr;
  bool handedBatch = false;
  uint64_t totalCompressed = 0, totalUncompressed = 0;

  const auto flush = [&] {
    if (!batchParent || batch.isEmpty()) return;
    hopAndWait([&] {
      if (isUpdate)
        batchParent->updateChildrenObjects(batch);
      else
        batchParent->addChildrenObjects(batch);
    });
    batch.clear();
    handedBatch = true;
  };

  size_t runFirst = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || names[order[k]] != names[order[k - 1]]) runFirst = order[k];
    const size_t index = runFirst;
    const std::string& stdName = names[index];
    const QvFileDetails* d = details[index].get();
    QString name = QString::fromStdString(stdName);
    const int64_t csize = d->compressedSize(), usize = d->uncompressedSize();
    if (csize >= 1) totalCompressed += uint64_t(csize);
    if (usize >= 1) totalUncompressed += uint64_t(usize);

    // The folders above the name, nearest first; the name is inside a bundle when one of them is one.
    const QStringList ancestors = ancestorsOfPath(name);
    QString bundleRoot;
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && bundleRoot.isEmpty(); ++it)
      if (*it != "/" && pathIsBundle(*it)) bundleRoot = *it;
    const bool inBundle = !bundleRoot.isEmpty();
    if (inBundle && registerBundles && !pathMap.contains(bundleRoot)) {
      QXZipFolder* bundle = root_.get();
      QString under;
      for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (*it != "/" && pathIsInBundle(*it)) {
          bundle = root_->parentEntryByCreatingIntermediateFoldersForPath(*it);
          under = bundle->path();
          break;
        }
      }
      pathMap.insert(under, bundle);
    }
    if (!pathMap.isEmpty())
      for (const QString& a : ancestors) {
        QXZipEntry* holder = pathMap.value(a, nullptr);
        if (!holder) continue;
        FolderSums& s = sums[holder];
        s.compressed += csize;
        s.uncompressed += usize;
        if (d->encrypted()) s.encrypted = true;
      }
    if (inBundle && !includeBundleContents) continue;
    if (prefixes) {
      bool match = false;
      for (const QString& p : *prefixes)
        if (name.startsWith(p)) match = true;
      if (!match) continue;
    }

    QXZipEntry* existing = pathMap.value(name, nullptr);
    if (!existing) existing = root_->entryForPath(name);
    if (existing) {
      updates.emplace_back(existing, d);
      pathMap.insert(name, existing);
      continue;
    }
    QXZipFolder* parent = root_->parentEntryByCreatingIntermediateFoldersForPath(name);
    if (batchParent && batchParent != parent) flush();

    EntryPtr entry;
    if (d->isDirectory()) {
      auto folder = std::make_shared<QXZipFolder>(std::make_unique<QvFileDetails>(*d));
      if (!name.endsWith('/')) name += '/';
      folder->setPath(name);
      entry = folder;
      if (folder->isBundle())
        batch.append(entry);
      else
        hopAndWait([&] { parent->addChildrenObject(entry); });
    } else {
      entry = std::make_shared<QXZipEntry>(std::make_unique<QvFileDetails>(*d));
      batch.append(entry);
    }
    pathMap.insert(name, entry.get());
    if (const auto p = takeMemberPassword(name)) entry->setPassword(*p);
    batchParent = parent;
  }
  flush();

  hopAndWait([&] {
    for (const auto& [entry, d] : updates) {
      if (isUpdate) entry->setIsDecrypted(false);
      entry->updateFromFileDetails(*d);
    }
    for (const auto& [entry, s] : sums) {
      if (QvFileDetails* own = entry->fileDetails()) {
        own->setCompressedSize(own->compressedSize() + s.compressed);
        own->setUncompressedSize(own->uncompressedSize() + s.uncompressed);
      }
      if (s.encrypted && entry->isFolder()) static_cast<QXZipFolder*>(entry)->setHasEncryptedChildren(true);
    }
    setTotals(totalCompressed, totalUncompressed);
    emit keysChanged(kTotalKeys);
  });
  if (isUpdate && handedBatch)
    if (auto d = delegate()) hopAndWait([&] { d->updateView(); });
}

void QXZipArchive::removeSubFilesOfChildren(const EntryList& entries) {
  if (entries.size() == 1) {
    hopAndWait([&] { root_->removeSubFilesOfChildrenObject(entries.first()); });
    return;
  }
  EntryList collected;
  const auto removeCollected = [&] {
    if (collected.isEmpty()) return;
    hopAndWait([&] {
      root_->removeSubFilesOfChildrenObjects(collected.first(collected.size() - 1));
      root_->removeSubFilesOfChildrenObject(collected.last());
    });
    collected.clear();
  };
  for (const auto& e : entries) {
    if (!e->isFolder() || e->isBundle()) {
      collected.append(e);
      continue;
    }
    const QString path = e->path();
    for (const auto& f : root_->subFilesOfChildren())
      if (f->path().startsWith(path)) collected.append(f);
    removeCollected();
  }
  removeCollected();
}

void QXZipArchive::pruneEmptyFoldersOnFolder(QXZipFolder* folder) {
  const EntryList children = folder->children();
  for (const auto& child : children) {
    if (!child->isFolder()) continue;
    auto* sub = static_cast<QXZipFolder*>(child.get());
    if (sub->children().isEmpty())
      hopAndWait([&] { folder->removeChildrenObject(child); });
    else
      pruneEmptyFoldersOnFolder(sub);
  }
}

}  // namespace quova

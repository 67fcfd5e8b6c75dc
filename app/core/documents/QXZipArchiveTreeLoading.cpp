// Building the entry tree from the engine's member details, on the queue's thread.
//
// One pass reads every member's details by index (no name-to-index search; of two members with one
// name the first index counts, as the engine's lookup would answer), sorts the names, and walks them:
// folders are added one by one so later names find them, files and bundles are gathered per parent and
// added in one insertion per run. Names in order mostly share their predecessor's folder, so the last
// folder found is kept; each entry takes over its member's details instead of copying them. Totals, folder byte counts and updates of existing entries are summed
// on the queue's thread and published in one main-thread hop at the end, inside the load's single pair
// of key-change announcements; no hop is made per member.
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "core/documents/DocumentLog.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

namespace {

// A stored name's extension could be an image's: false only when it is plainly ASCII and none of them
// (anything else is left to the QString rules). Mirrors extensionOfPath on the UTF-8 bytes.
bool mayHaveImageExtension(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string ext(last.substr(dot + 1));
  for (char& c : ext) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext == "bmp" || ext == "jpg" || ext == "png" || ext == "tiff" || ext == "jpeg2000" || ext == "gif";
}

// Some folder above the name may be a bundle: a component followed by "/" ends in a bundle extension.
bool hasBundleComponent(std::string_view name) {
  for (const std::string_view ext : {".app/", ".pages/", ".numbers/", ".key/"})
    if (name.find(ext) != std::string_view::npos) return true;
  return false;
}

struct FolderSums {
  int64_t compressed = 0;
  int64_t uncompressed = 0;
  bool encrypted = false;
};
}  // namespace

const QStringList& QXZipArchive::totalKeys() {
  static const QStringList keys{"uncompressedBytes", "compressedBytes", "itemCount", "filesCount"};
  return keys;
}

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
      logAt(Q_FUNC_INFO, __LINE__, "Load failed");
  }
  bool treeHadEntries = false;
  hopAndWait([&] {
    treeHadEntries = root_->countOfChildren() > 0;
    emit keysAboutToChange(totalKeys());
  });

  // Every member's details by index; a name's first index is the one it maps back to. `raw` keeps each
  // index's details reachable after an entry has taken them over.
  std::vector<std::unique_ptr<QvFileDetails>> details;
  std::vector<const QvFileDetails*> raw;
  std::vector<std::string> names;  // by index
  const auto expected = size_t(std::clamp<int64_t>(engine->numberOfFiles(), 0, int64_t(1) << 20));
  details.reserve(expected);
  raw.reserve(expected);
  names.reserve(expected);
  for (int64_t i = 0;; ++i) {
    QvErrorRef error;
    auto d = engine->fileInArchive(i, &error);
    if (!d || error) break;
    std::string name = d->filename();
    if (!hasImages_.load() && mayHaveImageExtension(name)) {
      const QString qname = QString::fromStdString(name);
      if (isImageExtension(extensionOfPath(qname)) && !pathIsInBundle(qname)) hasImages_.store(true);
    }
    names.push_back(std::move(name));
    raw.push_back(d.get());
    details.push_back(std::move(d));
  }
  // The names in order; equal names stay in index order, so a run's first is the name's first.
  struct Named {
    std::string_view name;
    size_t index;
  };
  std::vector<Named> order;
  order.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) order.push_back({names[i], i});
  std::sort(order.begin(), order.end(), [](const Named& a, const Named& b) {
    const int c = a.name.compare(b.name);
    return c < 0 || (c == 0 && a.index < b.index);
  });

  const bool registerBundles = !isUpdate || type() == "lha";
  QHash<QString, QXZipEntry*> pathMap;
  bool pathMapHasFolderKey = false;  // only keys ending in "/" can be a member's ancestor
  // A name without a final "/" is looked up only by the members of its own run (equal names are
  // adjacent in order), so the run keeps its entry instead of the map; unless a bundle folder is
  // noted under such a name, after which every key goes in the map.
  QXZipEntry* runEntry = nullptr;
  bool everyKeyInMap = false;
  const auto isRunKey = [&](const QString& key) { return !everyKeyInMap && !key.isEmpty() && !key.endsWith('/'); };
  const auto remember = [&](const QString& key, QXZipEntry* entry) {
    if (isRunKey(key)) {
      runEntry = entry;
      return;
    }
    pathMap.insert(key, entry);
    if (key.endsWith('/')) pathMapHasFolderKey = true;
  };
  const auto lookUp = [&](const QString& key) { return isRunKey(key) ? runEntry : pathMap.value(key, nullptr); };
  std::unordered_map<QXZipEntry*, FolderSums> sums;
  std::vector<std::pair<QXZipEntry*, const QvFileDetails*>> updates;
  EntryList batch;
  QXZipFolder* batchParent = nullptr;
  bool batchHasFolder = false;
  bool handedBatch = false;
  uint64_t totalCompressed = 0, totalUncompressed = 0;

  // The folder a path goes in, creating the missing ones. Names in order mostly share their
  // predecessor's folder, so the last answer is kept until a folder joins the tree. Every folder path
  // a lookup walks is noted: in a tree that started empty, only those (and "/", the root) can be found
  // by a path that no entry of this pass holds.
  QString cachedKey;
  QXZipFolder* cachedParent = nullptr;
  QSet<QString> walkedFolders;
  const auto parentFor = [&](const QString& path) -> QXZipFolder* {
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/') --end;
    const qsizetype slash = end > 0 ? path.lastIndexOf(u'/', end - 1) : -1;
    const QStringView key = QStringView(path).left(slash + 1);
    if (cachedParent && key == cachedKey) return cachedParent;
    QXZipFolder* parent = root_->parentEntryByCreatingIntermediateFoldersForPath(path);
    QString partial;
    for (const QStringView part : key.tokenize(u'/', Qt::SkipEmptyParts)) {
      if (!partial.isEmpty()) partial += u'/';
      partial += part;
      walkedFolders.insert(partial + u'/');
    }
    cachedKey = key.toString();
    cachedParent = parent;
    return parent;
  };

  const auto flush = [&] {
    if (!batchParent || batch.isEmpty()) return;
    hopAndWait([&] {
      if (isUpdate)
        batchParent->updateChildrenObjects(batch);
      else
        batchParent->addChildrenObjects(batch);
    });
    batch.clear();
    if (batchHasFolder) cachedParent = nullptr;
    batchHasFolder = false;
    handedBatch = true;
  };

  size_t runFirst = 0;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k == 0 || order[k].name != order[k - 1].name) {
      runFirst = order[k].index;
      runEntry = nullptr;
    }
    const size_t index = runFirst;
    const std::string& stdName = names[index];
    const QvFileDetails* d = raw[index];
    QString name = QString::fromStdString(stdName);
    const int64_t csize = d->compressedSize(), usize = d->uncompressedSize();
    if (csize >= 1) totalCompressed += uint64_t(csize);
    if (usize >= 1) totalUncompressed += uint64_t(usize);
    // "./" names the folder the archive's members are in: no entry of its own.
    if (QXZipRootFolder::isCurrentFolderPath(name)) continue;

    // The folders above the name, nearest first, are needed only when one may be a bundle or a
    // folder that sums up its contents.
    const bool mayBeInBundle = hasBundleComponent(stdName);
    QStringList ancestors;
    if (mayBeInBundle || pathMapHasFolderKey) ancestors = ancestorsOfPath(name);
    // The name is inside a bundle when one of the folders above it is one.
    QString bundleRoot;
    if (mayBeInBundle)
      for (auto it = ancestors.rbegin(); it != ancestors.rend() && bundleRoot.isEmpty(); ++it)
        if (*it != "/" && pathIsBundle(*it)) bundleRoot = *it;
    const bool inBundle = !bundleRoot.isEmpty();
    if (inBundle && registerBundles && !pathMap.contains(bundleRoot)) {
      QXZipFolder* bundle = root_.get();
      QString under;
      for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (*it != "/" && pathIsInBundle(*it)) {
          bundle = parentFor(*it);
          under = bundle->path();
          break;
        }
      }
      if (isRunKey(under)) {
        everyKeyInMap = true;
        if (runEntry) pathMap.insert(name, runEntry);
      }
      remember(under, bundle);
    }
    if (pathMapHasFolderKey)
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

    QXZipEntry* existing = lookUp(name);
    if (!existing && (treeHadEntries || name == u"/" || walkedFolders.contains(name)))
      existing = root_->entryForPath(name);
    if (existing) {
      // A reload after a change finds most entries as they were: those are compared here, so the
      // main thread's hop holds only the entries that change.
      if (isUpdate || !existing->hasSameDetails(*d)) updates.emplace_back(existing, d);
      remember(name, existing);
      continue;
    }
    QXZipFolder* parent = parentFor(name);
    if (batchParent && batchParent != parent) flush();

    // The entry takes over its index's details; a second entry of one index gets a copy.
    std::unique_ptr<QvFileDetails> own =
        details[index] ? std::move(details[index]) : std::make_unique<QvFileDetails>(*d);
    EntryPtr entry;
    if (d->isDirectory()) {
      auto folder = std::make_shared<QXZipFolder>(std::move(own));
      if (!name.endsWith('/')) name += '/';
      folder->setPath(name);
      entry = folder;
      if (folder->isBundle()) {
        batch.append(entry);
        batchHasFolder = true;
      } else {
        hopAndWait([&] { parent->addChildrenObject(entry); });
        cachedParent = nullptr;
      }
    } else {
      entry = std::make_shared<QXZipEntry>(std::move(own), name);
      batch.append(entry);
    }
    remember(name, entry.get());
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
    emit keysChanged(totalKeys());
  });
  if (isUpdate && handedBatch)
    if (auto d = delegate()) hopAndWait([&] { d->updateView(); });
  // A reload of a large tree leaves a hundred thousand details no entry took, which take tens of
  // milliseconds to free: a pool thread frees them (their texts' counts are atomic).
  struct Leftovers {
    std::vector<std::unique_ptr<QvFileDetails>> details;
    std::vector<std::string> names;
    QHash<QString, QXZipEntry*> pathMap;
    QSet<QString> walkedFolders;
  };
  auto leftovers = std::make_shared<Leftovers>(
      Leftovers{std::move(details), std::move(names), std::move(pathMap), std::move(walkedFolders)});
  QThreadPool::globalInstance()->start([leftovers = std::move(leftovers)]() mutable { leftovers.reset(); });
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

void QXZipArchive::removeFromParents(const EntryList& entries) {
  // One hop per entry kept the main thread busy with a thousand hops in a row.
  constexpr qsizetype kPerHop = 256;
  for (qsizetype from = 0; from < entries.size(); from += kPerHop) {
    const qsizetype to = std::min(entries.size(), from + kPerHop);
    hopAndWait([&] {
      for (qsizetype i = from; i < to; ++i)
        if (QXZipFolder* parent = entries[i]->parent()) parent->removeChildrenObject(entries[i]);
    });
  }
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

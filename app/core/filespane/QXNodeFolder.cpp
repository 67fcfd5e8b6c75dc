// Listings reuse earlier nodes by path; the change operations work on the cached list after a fresh
// listing, as the pane's views will read the folder again anyway.
#include "core/filespane/QXNodeFolder.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QHash>
#include <QSet>

namespace quova {

// Keeps a folder's children in cached_ and merges each new listing into it by path bytes, so that
// known nodes stay the same objects. A worker can prepare a listing with matchListing and
// makeNodes, which touch no member, and adoptMatchedListing then takes the result; children() does
// all of it in one blocking call. The change operations edit cached_, raise changes_ and emit
// childrenChanged, while the flat list subFiles_ has its own signal. A node must be owned by a
// shared_ptr, as the methods call shared_from_this().
FolderPtr QXNodeFolder::make(const QString& path) { return make(path.toUtf8()); }
FolderPtr QXNodeFolder::make(const QByteArray& localPath) { return FolderPtr(new QXNodeFolder(localPath)); }

NodeList QXNodeFolder::makeNodes(const FolderListingResult& listing) {
  NodeList nodes;
  nodes.reserve(listing.entries.size());
  QThread* main = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
  for (const ListedEntry& e : listing.entries) {
    FolderPtr n = make(e.localPath);
    n->setListedAsDirectory(e.isDirectory);
    // A QObject can only be pushed away by the thread it lives in, so the handover has to happen
    // here, before the main thread sees the node. Without an application object the nodes stay
    // with the thread that made them.
    if (main && QThread::currentThread() != main) n->moveToThread(main);
    nodes.push_back(std::move(n));
  }
  return nodes;
}

QSet<QByteArray> QXNodeFolder::pathsWithKnownKinds(const NodeList& nodes) {
  QSet<QByteArray> paths;
  for (const NodePtr& n : nodes)
    if (auto* file = qobject_cast<QXFileNode*>(n.get()); file && file->knownKind()) paths.insert(file->localPath());
  return paths;
}

// Known paths /a, /b and a listing of /b, /c give {1, -1}. Should a known path occur twice, its
// last position wins.
QList<qsizetype> QXNodeFolder::matchListing(const FolderListingResult& listing, const QList<QByteArray>& knownPaths) {
  QList<qsizetype> match(listing.entries.size(), -1);
  if (knownPaths.isEmpty()) return match;
  QHash<QByteArray, qsizetype> at;
  at.reserve(knownPaths.size());
  for (qsizetype i = 0; i < knownPaths.size(); ++i) at.insert(knownPaths[i], i);
  for (qsizetype i = 0; i < listing.entries.size(); ++i) match[i] = at.value(listing.entries[i].localPath, -1);
  return match;
}

// An entry beyond the end of `match` counts as new. The nodes keep the listing's order, which
// adoptMatchedListing relies on when it takes them one after another.
NodeList QXNodeFolder::makeNodes(const FolderListingResult& listing, const QList<qsizetype>& match) {
  FolderListingResult fresh;
  for (qsizetype i = 0; i < listing.entries.size(); ++i)
    if (match.value(i, -1) < 0) fresh.entries.push_back(listing.entries[i]);
  return makeNodes(fresh);
}

NodeList QXNodeFolder::adoptMatchedListing(const FolderListingResult& listing, const NodeList& known,
                                           const QList<qsizetype>& match, const NodeList& made) {
  // Each -1 adds one, so {1, -1} needs exactly one made node. In the fallback `made` is passed on
  // only when every entry was new; otherwise its positions would not line up with the listing's.
  qsizetype fresh = 0;
  for (qsizetype m : match) fresh += m < 0;
  // The children changed while the listing was made (or the answer does not fit): matched here.
  if (cached_ != known || match.size() != listing.entries.size() || fresh != made.size())
    return adoptListing(listing, fresh == listing.entries.size() ? made : NodeList{});
  auto self = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
  NodeList list;
  list.reserve(listing.entries.size());
  qsizetype next = 0;
  for (qsizetype i = 0; i < listing.entries.size(); ++i) {
    // With match {1, -1, 0} the list becomes known[1], made[0], known[0]. The positions are not
    // checked, so `match` must come from the paths of `known` in the same order.
    NodePtr n = match[i] >= 0 ? known[match[i]] : made[next++];
    auto* file = static_cast<QXFileNode*>(n.get());
    file->setParent(self);
    file->setListedAsDirectory(listing.entries[i].isDirectory);
    if (const auto& stamp = listing.entries[i].stamp) file->setListedStamp(*stamp);
    list.push_back(std::move(n));
  }
  // Neither changes_ nor childrenChanged is touched when a listing is taken: observers that read
  // the folder again on the signal would set off another round.
  cached_ = list;
  return list;
}

NodeList QXNodeFolder::adoptListing(const FolderListingResult& listing, const NodeList& made) {
  QHash<QByteArray, NodePtr> known;
  known.reserve(cached_.size());
  for (const NodePtr& n : cached_) known.insert(n->localPath(), n);
  auto self = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
  // `made` is used only if it has one node per entry, since it is read by the entry's position;
  // otherwise the missing nodes are made here, on the calling thread.
  const bool prebuilt = made.size() == listing.entries.size();
  NodeList list;
  list.reserve(listing.entries.size());
  for (qsizetype i = 0; i < listing.entries.size(); ++i) {
    const ListedEntry& e = listing.entries[i];
    NodePtr n = known.isEmpty() ? NodePtr() : known.value(e.localPath);
    if (!n) n = prebuilt ? made[i] : make(e.localPath);
    auto* file = static_cast<QXFileNode*>(n.get());
    file->setParent(self);
    file->setListedAsDirectory(e.isDirectory);
    // An entry without a stamp leaves the node's known Kind as it is.
    if (e.stamp) file->setListedStamp(*e.stamp);
    list.push_back(std::move(n));
  }
  cached_ = list;
  return list;
}

// Reads the disk on the calling thread. For something that is no folder the answer is an empty
// list, not nullopt, and cached_ stays untouched.
std::optional<NodeList> QXNodeFolder::children() {
  if (!isDirectory()) return NodeList{};
  return adoptListing(FolderListing::list(localPath(), pathsWithKnownKinds(cached_)));
}

// With nullopt the cached list stays and only the signal goes out, so that views read the folder
// again; an empty list really empties it.
void QXNodeFolder::setChildren(std::optional<NodeList> children) {
  if (children) {
    auto self = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
    for (const NodePtr& n : *children)
      if (auto* f = qobject_cast<QXFileNode*>(n.get())) f->setParent(self);
    cached_ = *children;
  }
  ++changes_;
  emit childrenChanged();
}

std::optional<NodeList> QXNodeFolder::childrenNoPackageContents() {
  if (isBundle()) return std::nullopt;
  return children();
}

// The top of the parent chain is remembered weakly: a root remembers itself too, and a strong
// pointer would keep it alive for ever. Once the remembered root is gone, the chain is climbed
// again.
FolderPtr QXNodeFolder::getRoot() {
  if (auto r = root_.lock()) return r;
  FolderPtr node = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
  while (auto p = node->parent()) node = p;
  root_ = node;
  return node;
}

// The path {2, 0} takes the third child of this folder, then the first child of that one. Each
// step calls children(), so the positions count in the order of a listing made now.
NodePtr QXNodeFolder::entryByFollowingIndexPath(const QList<int>& path) {
  NodePtr node = shared_from_this();
  if (!isFolder()) return node;
  for (int index : path) {
    const std::optional<NodeList> kids = node->children();
    if (!kids || index < 0 || index >= kids->size()) return {};
    node = (*kids)[index];
  }
  return node;
}

void QXNodeFolder::addChildrenObject(const NodePtr& node) {
  if (!node) return;
  // The fresh listing may already hold the item under a node of its own, hence the check by path
  // below; that node then stays and the given one is not added.
  children();
  auto self = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
  if (auto* f = qobject_cast<QXFileNode*>(node.get())) f->setParent(self);
  bool present = false;
  for (const NodePtr& n : cached_) present = present || n->localPath() == node->localPath();
  if (!present) cached_.push_back(node);
  ++changes_;
  emit childrenChanged();
}

void QXNodeFolder::removeChildrenObject(const NodePtr& node) {
  if (!node) return;
  children();
  for (qsizetype i = 0; i < cached_.size(); ++i)
    if (cached_[i]->localPath() == node->localPath()) {
      // The match is by path, so the node in the list may be another object than the one given; it
      // is the listed one that loses its parent.
      if (auto* f = qobject_cast<QXFileNode*>(cached_[i].get())) f->setParent({});
      cached_.removeAt(i);
      ++changes_;
      emit childrenChanged();
      return;
    }
}

// Works on the list as last taken, without a fresh listing; the next children() brings back
// whatever is still on the disk.
void QXNodeFolder::removeAllChildren() {
  for (const NodePtr& n : cached_)
    if (auto* f = qobject_cast<QXFileNode*>(n.get())) f->setParent({});
  cached_.clear();
  ++changes_;
  emit childrenChanged();
}

void QXNodeFolder::addChildrenObjects(const NodeList& nodes) {
  children();
  auto self = std::static_pointer_cast<QXNodeFolder>(shared_from_this());
  for (const NodePtr& n : nodes)
    if (auto* f = qobject_cast<QXFileNode*>(n.get())) f->setParent(self);
  cached_.append(nodes);
  ++changes_;
  emit childrenChanged();
  getRoot()->addSubFilesOfChildrenObjects(nodes);
}

void QXNodeFolder::setSubFilesOfChildren(const NodeList& files) {
  subFiles_ = files;
  emit subFilesChanged();
}

// Goes down through children(), reading the disk at each folder, and emits once for each file it
// adds.
void QXNodeFolder::addSubFilesOfChildrenObject(const NodePtr& node) {
  if (!node) return;
  if (!node->isFolder()) {
    subFiles_.push_back(node);
    emit subFilesChanged();
    return;
  }
  if (const auto kids = node->children())
    for (const NodePtr& n : *kids) addSubFilesOfChildrenObject(n);
}

void QXNodeFolder::addSubFilesOfChildrenObjects(const NodeList& nodes) {
  subFiles_.append(nodes);
  emit subFilesChanged();
}

namespace {
// lstat does not follow links, so a link whose target is missing still counts as present.
bool present(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0;
}
}  // namespace

void QXNodeFolder::removeSubFileRecursively(const NodePtr& node, bool& changed) {
  // A folder's files go by their paths, so a folder already gone from the disk leaves none behind.
  const QByteArray path = node->localPath();
  // The slash keeps the removal of /a/b from taking /a/bc along.
  const QByteArray below = path + '/';
  const bool folder = node->isFolder() || !present(path);
  const qsizetype before = subFiles_.size();
  subFiles_.removeIf([&](const NodePtr& n) {
    const QByteArray p = n->localPath();
    return p == path || (folder && p.startsWith(below));
  });
  // An earlier true is kept, so one flag can gather the outcome of several calls.
  changed = changed || subFiles_.size() != before;
}

void QXNodeFolder::removeSubFilesOfChildrenObject(const NodePtr& node) {
  if (!node) return;
  bool changed = false;
  removeSubFileRecursively(node, changed);
  if (changed) emit subFilesChanged();
}

void QXNodeFolder::removeSubFilesOfChildrenObjects(const NodeList& nodes, bool goneFromDisk) {
  // One pass over the list and one change however many nodes go: a path of the nodes, or a path below
  // one of them that is a folder (or already gone from the disk).
  QSet<QByteArray> exact, folders;
  exact.reserve(nodes.size());
  for (const NodePtr& node : nodes) {
    if (!node) continue;
    const QByteArray path = node->localPath();
    exact.insert(path);
    if (goneFromDisk || node->isFolder() || !present(path)) folders.insert(path);
  }
  if (exact.isEmpty()) return;
  // For /a/b/c.txt this looks up /a/b, then /a, and stops before the empty path left of the first
  // slash. The cost per file is its depth, however many folders go.
  auto below = [&](const QByteArray& path) {
    for (qsizetype slash = path.lastIndexOf('/'); slash > 0; slash = path.lastIndexOf('/', slash - 1))
      if (folders.contains(path.left(slash))) return true;
    return false;
  };
  const qsizetype before = subFiles_.size();
  subFiles_.removeIf([&](const NodePtr& n) {
    const QByteArray p = n->localPath();
    return exact.contains(p) || (!folders.isEmpty() && below(p));
  });
  if (subFiles_.size() != before) emit subFilesChanged();
}

}  // namespace quova

// Folder mutations keep the child list, the folder list, the root's flat list and the two path indexes
// in step, and announce each change through the root's notifier (no notifier while the folder is not
// yet in a tree).
#include "core/documents/QXZipFolder.h"

#include <QSet>
#include <functional>
#include <vector>

#include "core/documents/DocumentStrings.h"
#include "core/documents/EntryTreeNotifier.h"
#include "core/documents/QXZipRootFolder.h"

namespace quova {

// A folder made without details starts with an empty path and keeps it until setPath is called.
QXZipFolder::QXZipFolder(std::unique_ptr<QvFileDetails> details) : QXZipEntry(std::move(details)) {
  if (details_) path_ = QString::fromStdString(details_->filename());
}

// The path is held twice, here and as the filename in the details, and both must change together.
void QXZipFolder::setPath(const QString& path) {
  path_ = path;
  if (details_) details_->setFilename(path.toStdString());
}

QString QXZipFolder::filename() const { return QXZipEntry::filename(); }

// The extension alone decides, without asking isBundle(): a path ending in ".numbers" gives
// "Numbers document", while an extension outside these four falls through to "Folder".
QString QXZipFolder::kind() const {
  const QString ext = extensionOfPath(path());
  if (ext == "app") return localizedString("Application");
  if (ext == "numbers") return localizedString("Numbers document");
  if (ext == "pages") return localizedString("Pages document");
  if (ext == "key") return localizedString("Keynote document");
  return localizedString("Folder");
}

// A plain folder has no type even when its name contains a dot.
QString QXZipFolder::fileType() const { return isBundle() ? extensionOfPath(path()) : QString(); }

QString QXZipFolder::fileTypeIconName() const {
  // Tested before isBundle(), so an application gets its own icon even where both tests hold.
  if (isAppBundle()) return "application-x-executable";
  if (isBundle()) return QXZipEntry::fileTypeIconName();
  return "folder";
}

// The sizes recorded in the details win; a folder without details is measured by adding up its
// children.
int64_t QXZipFolder::compressedBytes() const {
  return details_ ? details_->compressedSize() : totalCompressedBytes();
}
int64_t QXZipFolder::uncompressedBytes() const {
  return details_ ? details_->uncompressedSize() : totalUncompressedBytes();
}

// Recurses through subfolders by their totals, since compressedBytes() of a folder with details
// would give the recorded size instead of the sum. An empty folder gives 0.
int64_t QXZipFolder::totalCompressedBytes() const {
  int64_t sum = 0;
  for (const auto& child : children_) {
    const int64_t n = child->isFolder() ? child->totalCompressedBytes() : child->compressedBytes();
    // A negative size makes the whole total negative at once: children of 100, -1 and 50 give -1,
    // not 149.
    if (n < 0) return n;
    sum += n;
  }
  return sum;
}

int64_t QXZipFolder::totalUncompressedBytes() const {
  int64_t sum = 0;
  for (const auto& child : children_) {
    const int64_t n = child->isFolder() ? child->totalUncompressedBytes() : child->uncompressedBytes();
    if (n < 0) return n;
    sum += n;
  }
  return sum;
}

// Encrypted children count for a bundle alone, which is shown as one item; a plain folder answers
// for its own entry.
bool QXZipFolder::isEncrypted() const {
  if (isBundle() && hasEncryptedChildren()) return true;
  return QXZipEntry::isEncrypted();
}

EntryList QXZipFolder::childrenNoPackageContents() const { return isBundle() ? EntryList{} : children_; }
EntryList QXZipFolder::folderChildrenNoPackageContents() const {
  return isBundle() ? EntryList{} : folderChildren_;
}

// Null when the top of the tree is not a QXZipRootFolder, so callers must test the result before
// emitting.
EntryTreeNotifier* QXZipFolder::notifier() const {
  auto* root = dynamic_cast<QXZipRootFolder*>(getRoot());
  return root ? root->treeNotifier() : nullptr;
}

// The indexes hold raw pointers, kept valid by the owning pointers in children_. Two folders of
// the same path leave the second one indexed and sharedFolderPaths_ at 1; two files leave the
// first one indexed and sharedFilePaths_ at 1.
void QXZipFolder::indexChild(const EntryPtr& entry) {
  const QString path = entry->path();
  if (entry->isFolder()) {
    auto it = folderIndex_.find(path);
    if (it == folderIndex_.end()) {
      folderIndex_.insert(path, static_cast<QXZipFolder*>(entry.get()));
    } else {
      *it = static_cast<QXZipFolder*>(entry.get());
      ++sharedFolderPaths_;
    }
  } else if (!fileIndex_.contains(path)) {
    fileIndex_.insert(path, entry.get());
  } else {
    ++sharedFilePaths_;
  }
}

// Finds the entry by its present path, which must therefore be the path it was indexed under.
void QXZipFolder::unindexChild(const EntryPtr& entry) {
  // The children are searched for another of the same path only while some path is shared.
  const QString path = entry->path();
  if (entry->isFolder()) {
    const auto at = folderIndex_.find(path);
    if (at == folderIndex_.end()) return;
    // Another folder of this path holds the index slot, so the slot stays and just the surplus
    // count goes down.
    if (*at != entry.get()) {
      --sharedFolderPaths_;
      return;
    }
    folderIndex_.erase(at);
    if (sharedFolderPaths_ == 0) return;
    // Searched from the back because the last folder of a path wins. With A, B and C on one path
    // and C leaving, B takes the slot and the count drops from 2 to 1.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it)
      if ((*it)->isFolder() && *it != entry && (*it)->path() == path) {
        folderIndex_.insert(path, static_cast<QXZipFolder*>(it->get()));
        --sharedFolderPaths_;
        break;
      }
  } else {
    const auto at = fileIndex_.find(path);
    if (at == fileIndex_.end()) return;
    if (*at != entry.get()) {
      --sharedFilePaths_;
      return;
    }
    fileIndex_.erase(at);
    if (sharedFilePaths_ == 0) return;
    // Searched from the front, since for files the first one of a path wins.
    for (const auto& child : children_)
      if (!child->isFolder() && child != entry && child->path() == path) {
        fileIndex_.insert(path, child.get());
        --sharedFilePaths_;
        break;
      }
  }
}

// Changes children_ and the path indexes; the folder list and the root's flat list are left to the
// callers. A position out of range is clamped and the announced range is inclusive: two entries
// inserted at 10 into three children are announced as rows 3 to 4.
void QXZipFolder::insertChildren(const EntryList& entries, int at) {
  if (entries.isEmpty()) return;
  at = std::clamp(at, 0, int(children_.size()));
  EntryTreeNotifier* n = notifier();
  const int last = at + int(entries.size()) - 1;
  // Must come before children_ changes, and be matched by childrenInserted with the same range, so
  // that listeners see the old rows first and the new ones after.
  if (n) emit n->childrenAboutToBeInserted(this, at, last);
  auto me = self();
  for (int i = 0; i < entries.size(); ++i) {
    entries[i]->setParent(me);
    children_.insert(at + i, entries[i]);
  }
  // Indexed in the order given, so of two folders with one path in the same batch the later one
  // wins.
  for (const auto& e : entries) indexChild(e);
  if (n) emit n->childrenInserted(this, at, last);
}

// A range that does not fit is ignored as a whole, not trimmed: with five children, first 4 and
// count 2 remove nothing.
void QXZipFolder::removeChildrenAt(int first, int count) {
  if (first < 0 || count <= 0 || first + count > children_.size()) return;
  EntryTreeNotifier* n = notifier();
  if (n) emit n->childrenAboutToBeRemoved(this, first, first + count - 1);
  // This copy keeps the entries alive after children_ lets them go, while they are unindexed and
  // lose their parent.
  const EntryList gone = children_.mid(first, count);
  children_.remove(first, count);
  // Runs after the removal from children_, so unindexChild cannot pick a replacement that is
  // leaving in the same batch.
  for (const auto& e : gone) {
    unindexChild(e);
    e->setParent(nullptr);
  }
  if (n) emit n->childrenRemoved(this, first, first + count - 1);
}

// Puts the entry in both lists without testing its kind, so it is meant for a folder; the root's
// flat list is not touched.
void QXZipFolder::addChildrenObject(const EntryPtr& entry) {
  insertChildren({entry}, int(children_.size()));
  folderChildren_.append(entry);
}

// The entries join the end of the root's flat list as given, without descending into their
// children.
void QXZipFolder::addChildrenObjects(const EntryList& entries) {
  if (entries.isEmpty()) return;
  insertChildren(entries, int(children_.size()));
  if (QXZipFolder* root = getRoot()) root->insertSubFilesOfChildren(entries, int(root->subFiles_.size()));
}

// Ends with the same lists as addChildrenObjects, but announces the last flat row separately:
// three entries added to ten rows are announced as 10 to 11, then 12 to 12. With a single entry
// the first call gets an empty list and does nothing.
void QXZipFolder::updateChildrenObjects(const EntryList& entries) {
  if (entries.isEmpty()) return;
  insertChildren(entries, int(children_.size()));
  if (QXZipFolder* root = getRoot()) {
    root->insertSubFilesOfChildren(entries.first(entries.size() - 1), int(root->subFiles_.size()));
    root->insertSubFilesOfChildren({entries.last()}, int(root->subFiles_.size()));
  }
}

// Works on this folder's own flat list, so callers go through the root. The rows are announced
// once, after they are in place.
void QXZipFolder::insertSubFilesOfChildren(const EntryList& entries, int at) {
  if (entries.isEmpty()) return;
  at = std::clamp(at, 0, int(subFiles_.size()));
  for (int i = 0; i < entries.size(); ++i) subFiles_.insert(at + i, entries[i]);
  if (EntryTreeNotifier* n = notifier()) emit n->subFilesInserted(at, at + int(entries.size()) - 1);
}

// An entry that is not a child leaves children_ unchanged. Its rows in the flat list need
// removeSubFilesOfChildrenObject on the root as well.
void QXZipFolder::removeChildrenObject(const EntryPtr& entry) {
  folderChildren_.removeOne(entry);
  const int at = indexOfChild(entry.get());
  if (at >= 0) removeChildrenAt(at, 1);
}

void QXZipFolder::removeSubFilesOfChildrenObject(const EntryPtr& entry) {
  const auto at = subFiles_.indexOf(entry);
  if (at >= 0) {
    subFiles_.removeAt(at);
    if (EntryTreeNotifier* n = notifier()) emit n->subFilesRemoved(int(at), int(at));
  }
  // Descends even when the entry itself had no row, because a folder missing from the flat list
  // can still have files in it.
  if (entry->isFolder())
    for (const auto& child : static_cast<QXZipFolder*>(entry.get())->children_) removeSubFilesOfChildrenObject(child);
}

void QXZipFolder::removeSubFilesOfChildrenObjects(const EntryList& entries) {
  if (entries.size() == 1) return removeSubFilesOfChildrenObject(entries.first());
  // One pass over the list for them all (a thousand entries of a large tree each looked up and removed
  // alone held the main thread for seconds); each run of neighbours is announced as one range, from the
  // back, so a listener's copy of the list removes each at the rows it had.
  QSet<const QXZipEntry*> gone;
  // Gathers each entry with its whole subtree by identity, so a different entry of the same path
  // keeps its row.
  std::function<void(const EntryPtr&)> collect = [&](const EntryPtr& e) {
    gone.insert(e.get());
    if (e->isFolder())
      for (const auto& child : static_cast<QXZipFolder*>(e.get())->children_) collect(child);
  };
  for (const auto& e : entries) collect(e);
  // Each announced range costs a list view's model a pass over all its rows: past this many the list is
  // announced as replaced, and the runs past it are only counted.
  constexpr int kRangesAnnounced = 32;
  std::pair<int, int> runs[kRangesAnnounced];
  // Starting at -2 keeps row 0 from passing as the neighbour of a previous row; with -1 it would
  // try to extend a run before the first one exists.
  int runCount = 0, lastLeaving = -2;
  std::vector<bool> leaving(std::size_t(subFiles_.size()));
  for (int i = 0; i < subFiles_.size(); ++i) {
    if (!gone.contains(subFiles_[i].get())) continue;
    leaving[std::size_t(i)] = true;
    // Leaving rows 2, 3 and 7 become the runs 2 to 3 and 7 to 7. The count goes on past the
    // array's end, so both writes check it first.
    if (lastLeaving == i - 1) {
      if (runCount <= kRangesAnnounced) runs[runCount - 1].second = i;
    } else if (++runCount <= kRangesAnnounced) {
      runs[runCount - 1] = {i, i};
    }
    lastLeaving = i;
  }
  if (runCount == 0) return;
  EntryTreeNotifier* n = notifier();
  const bool replace = n && runCount > kRangesAnnounced;
  // A listener's copy let go first, the list is compacted in place rather than copied.
  if (replace) emit n->subFilesAboutToBeReplaced();
  EntryPtr* rows = subFiles_.data();
  qsizetype kept = 0;
  // Keeps the order of the remaining rows. kept never passes i, so a row is moved only into a slot
  // that has already been dealt with.
  for (qsizetype i = 0; i < subFiles_.size(); ++i)
    if (!leaving[std::size_t(i)]) {
      if (kept != i) rows[kept] = std::move(rows[i]);
      ++kept;
    }
  // Cuts off the tail, which now holds moved-out pointers and entries that are leaving.
  subFiles_.resize(kept);
  if (!n) return;
  if (replace) {
    emit n->subFilesReplaced();
    return;
  }
  // Here runCount is at most kRangesAnnounced, so each run has its slot. For the runs 2 to 3 and 7
  // to 7, row 7 goes first; the other way round it would already have become row 5.
  for (int r = runCount - 1; r >= 0; --r) emit n->subFilesRemoved(runs[r].first, runs[r].second);
}

void QXZipFolder::removeAllChildren() {
  children_.clear();
  folderChildren_.clear();
  subFiles_.clear();
  folderIndex_.clear();
  fileIndex_.clear();
  // The counts belong to the indexes and must be cleared with them, as unindexChild relies on zero
  // to skip its search.
  sharedFolderPaths_ = sharedFilePaths_ = 0;
  if (EntryTreeNotifier* n = notifier()) emit n->treeReset();
}

// The same entries in the same order cause no reset. The folder list and the flat list are not
// changed here.
void QXZipFolder::setChildren(const EntryList& children) {
  if (children == children_) return;
  // The old children lose their parent before the new ones get theirs, so an entry present in both
  // lists ends with this folder as its parent.
  for (const auto& c : children_) c->setParent(nullptr);
  children_ = children;
  folderIndex_.clear();
  fileIndex_.clear();
  sharedFolderPaths_ = sharedFilePaths_ = 0;
  auto me = self();
  for (const auto& c : children_) {
    c->setParent(me);
    indexChild(c);
  }
  if (EntryTreeNotifier* n = notifier()) emit n->treeReset();
}

// An empty path gives this folder itself, and {1, 0} gives the first child of the second child. A
// path that leads on through a file gives null.
QXZipEntry* QXZipFolder::entryByFollowingIndexPath(const QList<int>& indexPath) {
  QXZipEntry* entry = this;
  for (int index : indexPath) {
    if (!entry->isFolder()) return nullptr;
    auto* folder = static_cast<QXZipFolder*>(entry);
    if (index < 0 || index >= folder->countOfChildren()) return nullptr;
    entry = folder->children_[index].get();
  }
  return entry;
}

// Compares by identity, not path, and gives -1 when the entry is not a direct child.
int QXZipFolder::indexOfChild(const QXZipEntry* entry) const {
  for (int i = 0; i < children_.size(); ++i)
    if (children_[i].get() == entry) return i;
  return -1;
}

}  // namespace quova

/*
 * Presents a lazily listed tree of picker items to Qt's views. setRoot() replaces the tree and
 * lists the top folder, and fetchMore() lists a lower one. A listing is turned into sorted Node
 * rows off the main thread, and its answer inserts them into the tree on the main thread.
 * generation_ tells an answer whether its tree still stands; the sort key and allowedVersion_ tell
 * it whether the prepared rows need sorting or flagging again. Indexes carry a Node pointer, so
 * each row is its own heap object that stays put when its vector is reordered.
 */
#include "core/picker/PickerItemModel.h"

#include "base/shell/TextUtilities.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace quova::picker {

struct PickerItemModel::Node {
  // The row's flags, worked out when the row is made and again when the test changes: the views ask
  // them of every row they lay out.
  Qt::ItemFlags flags = Qt::NoItemFlags;
  int flagsVersion = -1;
  PickerItemRef item;
  Node* parent = nullptr;
  // The position in the parent's kids, kept so that an index can be made without a search;
  // whatever reorders kids must renumber it.
  int row = 0;
  std::vector<std::unique_ptr<Node>> kids;
  // Set once a listing has answered, even without rows, so an empty folder is not fetched again on
  // every request.
  bool fetched = false;
  bool fetching = false;
};

namespace {

double modifiedOf(const PickerItemRef& item) {
  return item.entry() ? item.entry()->modifiedDate().value_or(0) : 0;
}

// Rows let go of in one piece beyond this many are freed on a pool thread: freeing a hundred thousand
// took the main thread as long as taking them in.
constexpr size_t kFreeOnPoolFrom = 4096;

// Below the limit the rows are freed on the calling thread as the parameter goes: 4095 are freed
// there, 4096 on the pool. The caller must read the count before it moves the rows out.
template <typename Rows>
void release(Rows rows, size_t count) {
  if (count < kFreeOnPoolFrom) return;
  auto held = std::make_shared<Rows>(std::move(rows));
  // The task holds the only reference, so the rows are freed there whichever side finishes first.
  QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

// Without a test every item may be picked. A refused item stays enabled and only loses its
// selectable flag.
Qt::ItemFlags flagsOf(const PickerItemRef& item, const std::function<bool(const PickerItemRef&)>& allowed) {
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  if (!allowed || allowed(item)) f |= Qt::ItemIsSelectable;
  if (item.isLeaf()) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace

PickerItemModel::PickerItemModel(QObject* parent) : QAbstractItemModel(parent) {}
// Defined here because freeing root_ needs the complete Node, which the header only declares.
PickerItemModel::~PickerItemModel() {
  const size_t count = root_ ? root_->kids.size() : 0;
  release(std::move(root_), count);
}

// "notes.tar.gz" gives "GZ file", and a file without an extension "Document". Sorting by kind
// compares this translated text, so folders are placed by their word and not ahead of the files.
QString PickerItemModel::kindOf(const PickerItemRef& item) {
  if (!item.isLeaf()) return tr("Folder");
  const QString ext = QFileInfo(item.name()).suffix();
  return ext.isEmpty() ? tr("Document") : ext.toUpper() + " " + tr("file");
}

void PickerItemModel::setRoot(const std::optional<PickerItemRef>& folder) {
  beginResetModel();
  // Answers to earlier listings now hold an old generation and return before they touch their
  // nodes, which are let go of below. They no longer count pending_ down either, so it restarts at
  // 0.
  ++generation_;
  pending_ = 0;
  const size_t count = root_ ? root_->kids.size() : 0;
  release(std::move(root_), count);
  root_.reset();
  if (folder) {
    root_ = std::make_unique<Node>();
    root_->item = *folder;
  }
  endResetModel();
  if (root_) fetch(root_.get());
}

void PickerItemModel::refresh() {
  if (!root_) return;
  // The optional made for this call copies the item, so it outlives the root that setRoot() lets
  // go of.
  setRoot(root_->item);
}

void PickerItemModel::setAllowed(std::function<bool(const PickerItemRef&)> allowed) {
  allowed_ = std::move(allowed);
  // A listing under way carries the older number, which tells its answer to flag the rows again.
  ++allowedVersion_;
  if (root_) markFlags(root_.get());
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

void PickerItemModel::setSortKey(const QString& key, bool ascending) {
  sortKey_ = key;
  ascending_ = ascending;
  if (root_) {
    emit layoutAboutToBeChanged();
    // The nodes behind the persistent indexes are noted first, because sorting changes only their
    // rows. An index on row 0 whose node sorts to row 3 is then remapped to row 3, so selections
    // follow their items.
    const QModelIndexList before = persistentIndexList();
    QList<Node*> nodes;
    for (const QModelIndex& i : before) nodes << nodeOf(i);
    sortNode(root_.get(), true);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
      Node* n = nodes[i];
      after << (n ? createIndex(n->row, before[i].column(), n) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
  }
  emit sortChanged(key, ascending);
}

void PickerItemModel::sort(int column, Qt::SortOrder order) {
  // In the order of the Column values, since the column number picks the key.
  static const char* keys[] = {"name", "modDate", "size", "kind"};
  if (column < 0 || column >= kColumnCount) return;
  setSortKey(keys[column], order == Qt::AscendingOrder);
}

// Static, so the listing's thread can sort without reading the model's members. Descending tests c
// > 0 rather than negating the ascending answer, so equal items are less in neither direction, as
// std::stable_sort requires. An unknown key leaves c at 0 and the order unchanged.
bool PickerItemModel::lessThan(const QString& sortKey_, bool ascending_, const PickerItemRef& a, const PickerItemRef& b) {
  int c = 0;
  if (sortKey_ == "name") c = QString::compare(a.name(), b.name(), Qt::CaseInsensitive);
  else if (sortKey_ == "modDate") c = modifiedOf(a) < modifiedOf(b) ? -1 : (modifiedOf(a) > modifiedOf(b) ? 1 : 0);
  else if (sortKey_ == "size") c = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  else if (sortKey_ == "kind") c = QString::compare(kindOf(a), kindOf(b));
  return ascending_ ? c < 0 : c > 0;
}

// Renumbers the rows even when an empty key sorts nothing.
void PickerItemModel::sortNode(Node* node, bool recursive) {
  if (!sortKey_.isEmpty())
    std::stable_sort(node->kids.begin(), node->kids.end(),
                     [this](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) { return lessThan(a->item, b->item); });
  for (size_t i = 0; i < node->kids.size(); ++i) {
    node->kids[i]->row = int(i);
    if (recursive) sortNode(node->kids[i].get(), true);
  }
}

void PickerItemModel::markFlags(Node* node) {
  for (auto& k : node->kids) {
    k->flags = flagsOf(k->item, allowed_);
    k->flagsVersion = allowedVersion_;
    markFlags(k.get());
  }
}

void PickerItemModel::fetch(Node* node) {
  if (node->fetching) return;
  node->fetching = true;
  ++pending_;
  const int generation = generation_;
  QPointer<PickerItemModel> self(this);
  // The listing is sorted and made into rows on the service's thread (a hundred thousand rows took the
  // main thread tens of milliseconds to make); a sort order changed meanwhile sorts it again here. The
  // rows only note their parent there, which the main thread alone reads.
  const QString key = sortKey_;
  const bool ascending = ascending_;
  // Carries the rows from the listing's thread to the answer, which ignores its own item list. If
  // no rows were made, the folder ends up fetched and empty.
  auto made = std::make_shared<std::vector<std::unique_ptr<Node>>>();
  const int flagsVersion = allowedVersion_;
  auto prepareOffMainThread = [key, ascending, made, node, allowed = allowed_, flagsVersion](QList<PickerItemRef>& items) {
    if (!key.isEmpty())
      std::stable_sort(items.begin(), items.end(),
                       [&](const PickerItemRef& a, const PickerItemRef& b) { return lessThan(key, ascending, a, b); });
    made->reserve(size_t(items.size()));
    for (PickerItemRef& c : items) {
      auto n = std::make_unique<Node>();
      n->item = std::move(c);
      n->flags = flagsOf(n->item, allowed);
      n->flagsVersion = flagsVersion;
      n->parent = node;
      n->row = int(made->size());
      made->push_back(std::move(n));
    }
    // The moved-from items would be freed on the main thread with the answer.
    items.clear();
  };
  node->item.reloadChildren([self, node, generation, key, ascending, made](QList<PickerItemRef>, QString) {
    // Must come before any use of node, which may have been freed with its tree by setRoot().
    if (!self || self->generation_ != generation) return;
    --self->pending_;
    node->fetching = false;
    // Set before the row signals, so a view that calls canFetchMore() from within them is not told
    // to fetch again.
    node->fetched = true;
    std::vector<std::unique_ptr<Node>> kids = std::move(*made);
    const QModelIndex parent = self->indexOfNode(node);
    // Qt wants each removal or insertion between its begin and end calls, with a last row not
    // below the first; an empty list would give -1, hence the tests for empty. The old rows are
    // freed only after the views have been told they are gone.
    if (!node->kids.empty()) {
      self->beginRemoveRows(parent, 0, int(node->kids.size()) - 1);
      std::vector<std::unique_ptr<Node>> old = std::move(node->kids);
      node->kids.clear();
      self->endRemoveRows();
      const size_t count = old.size();
      release(std::move(old), count);
    }
    if (!kids.empty()) {
      // A temporary parent lets the rows be sorted and flagged before the views learn of them.
      // Their parent pointers already name node, not this holder.
      Node holder;
      holder.kids = std::move(kids);
      // Sorting again numbers the rows again.
      if (key != self->sortKey_ || ascending != self->ascending_) self->sortNode(&holder, false);
      // So does a test changed meanwhile.
      for (auto& k : holder.kids)
        if (k->flagsVersion != self->allowedVersion_) {
          k->flags = flagsOf(k->item, self->allowed_);
          k->flagsVersion = self->allowedVersion_;
        }
      self->beginInsertRows(parent, 0, int(holder.kids.size()) - 1);
      node->kids = std::move(holder.kids);
      self->endInsertRows();
    }
    if (node == self->root_.get()) emit self->rootListed();
  }, prepareOffMainThread);
}

// An invalid index stands for the shown folder, so the result is null when nothing is shown.
// indexOfNode() is the reverse and gives the root an invalid index.
PickerItemModel::Node* PickerItemModel::nodeOf(const QModelIndex& index) const {
  if (!index.isValid()) return root_.get();
  return static_cast<Node*>(index.internalPointer());
}

QModelIndex PickerItemModel::indexOfNode(Node* node) const {
  if (!node || node == root_.get()) return {};
  return createIndex(node->row, 0, node);
}

const PickerItemRef* PickerItemModel::itemAt(const QModelIndex& index) const {
  // Without this test an invalid index would return the shown folder itself.
  if (!index.isValid()) return nullptr;
  return &nodeOf(index)->item;
}

QList<PickerItemRef> PickerItemModel::topItems() const {
  QList<PickerItemRef> out;
  if (!root_) return out;
  for (auto& k : root_->kids) out << k->item;
  return out;
}

bool PickerItemModel::isRootListed() const { return root_ && root_->fetched; }

QModelIndex PickerItemModel::index(int row, int column, const QModelIndex& parent) const {
  Node* p = nodeOf(parent);
  if (!p || row < 0 || row >= int(p->kids.size()) || column < 0 || column >= kColumnCount) return {};
  return createIndex(row, column, p->kids[size_t(row)].get());
}

QModelIndex PickerItemModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  Node* n = nodeOf(child);
  return indexOfNode(n->parent);
}

int PickerItemModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children.
  if (parent.column() > 0) return 0;
  Node* p = nodeOf(parent);
  return p ? int(p->kids.size()) : 0;
}

int PickerItemModel::columnCount(const QModelIndex&) const { return kColumnCount; }

QVariant PickerItemModel::data(const QModelIndex& index, int role) const {
  const PickerItemRef* item = itemAt(index);
  if (!item) return {};
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case kName: return item->name();
        case kModified: {
          const double t = modifiedOf(*item);
          return t > 0 ? QLocale().toString(QDateTime::fromSecsSinceEpoch(qint64(t)), QLocale::ShortFormat) : QString("--");
        }
        case kSize: return item->isLeaf() ? QLocale().formattedDataSize(item->size()) : QString("--");
        case kKind: return kindOf(*item);
      }
      return {};
    case Qt::ToolTipRole: return index.column() == kName ? TextUtilities::plainToolTip(item->name()) : QVariant();
    // Reads the stored flags, so painting a row does not run the test.
    case kAllowedRole: return bool(nodeOf(index)->flags & Qt::ItemIsSelectable);
    case kIsFolderRole: return !item->isLeaf();
    default: return {};
  }
}

QVariant PickerItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName: return tr("Name");
    case kModified: return tr("Date Modified");
    case kSize: return tr("Size");
    case kKind: return tr("Kind");
  }
  return {};
}

Qt::ItemFlags PickerItemModel::flags(const QModelIndex& index) const {
  return index.isValid() ? nodeOf(index)->flags : Qt::NoItemFlags;
}

bool PickerItemModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return root_ != nullptr;
  if (parent.column() > 0) return false;
  Node* n = nodeOf(parent);
  // A folder not yet listed claims children so that views offer to expand it; once listed as empty
  // it stops doing so.
  return !n->item.isLeaf() && (!n->fetched || !n->kids.empty());
}

bool PickerItemModel::canFetchMore(const QModelIndex& parent) const {
  Node* n = nodeOf(parent);
  return n && !n->item.isLeaf() && !n->fetched && !n->fetching;
}

void PickerItemModel::fetchMore(const QModelIndex& parent) {
  Node* n = nodeOf(parent);
  if (n && !n->item.isLeaf()) fetch(n);
}

}  // namespace quova::picker

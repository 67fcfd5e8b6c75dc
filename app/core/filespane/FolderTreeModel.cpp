// Items mirror the loaded part of the tree; each knows its row. A listing rebuilds one item's rows:
// the rows of nodes gone are removed as rows, then the items of nodes still there are reused and
// ordered with the new ones in one layout change that moves the persistent indexes with them.
#include "core/filespane/FolderTreeModel.h"

#include <QSet>
#include <algorithm>

#include "core/filespane/ChildrenLoading.h"
#include "core/filespane/Kinds.h"
#include "core/filespane/NodeDisplay.h"
#include "core/filespane/NodeSort.h"
#include "core/filespane/QXFileNode.h"
#include "core/filespane/Thumbnails.h"

namespace quova {

struct FolderTreeModel::Item {
  NodePtr node;
  Item* parent = nullptr;
  int row = 0;
  std::vector<std::unique_ptr<Item>> kids;
  bool loaded = false, loading = false;
  quint64 generation = 0;
  QMetaObject::Connection watch;
  ~Item() { QObject::disconnect(watch); }
};

FolderTreeModel::FolderTreeModel(bool expandable, QObject* parent) : QAbstractItemModel(parent), expandable_(expandable) {
  connect(&Thumbnails::shared(), &Thumbnails::thumbnailReady, this, &FolderTreeModel::onThumbnail);
  connect(&Kinds::shared(), &Kinds::kindReady, this, &FolderTreeModel::onKind);
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::setRootNode(const NodePtr& node) {
  beginResetModel();
  byNode_.clear();
  unindexed_.clear();
  root_.reset();
  ++generation_;
  if (node) {
    root_ = std::make_unique<Item>();
    root_->node = node;
  }
  endResetModel();
  if (root_) load(root_.get());
}

void FolderTreeModel::watch(Item* item) {
  // The folder's "children" changed: its rows are read again (a node set nothing to them, or a cloud
  // listing that arrived).
  item->watch = connect(item->node.get(), &QXBaseNode::childrenChanged, this, [this, item] {
    if (!item->loading) load(item);
  });
}

NodePtr FolderTreeModel::rootNode() const { return root_ ? root_->node : NodePtr(); }

NodePtr FolderTreeModel::nodeAt(const QModelIndex& index) const {
  Item* i = itemOf(index);
  return i && i != root_.get() ? i->node : NodePtr();
}

FolderTreeModel::Item* FolderTreeModel::itemOf(const QModelIndex& index) const {
  if (!index.isValid()) return root_.get();
  return static_cast<Item*>(index.internalPointer());
}

FolderTreeModel::Item* FolderTreeModel::findItem(Item* from, const QXBaseNode* node) const {
  (void)from;
  indexPending();
  return byNode_.value(node);
}

void FolderTreeModel::indexPending() const {
  for (const Item* parent : unindexed_) {
    byNode_.reserve(byNode_.size() + qsizetype(parent->kids.size()));
    for (const auto& k : parent->kids) byNode_.insert(k->node.get(), k.get());
  }
  unindexed_.clear();
}

QModelIndex FolderTreeModel::indexOfNode(const QXBaseNode* node) const {
  Item* i = findItem(root_.get(), node);
  return i ? createIndex(i->row, 0, i) : QModelIndex();
}

NodeList FolderTreeModel::topNodes() const {
  NodeList out;
  if (root_)
    for (auto& k : root_->kids) out << k->node;
  return out;
}

void FolderTreeModel::reloadChildren(const QXBaseNode* node) {
  Item* i = node ? (node == rootNode().get() ? root_.get() : findItem(root_.get(), node)) : root_.get();
  if (i) load(i);
}

bool FolderTreeModel::isLoading() const {
  std::function<bool(const Item*)> any = [&](const Item* i) {
    if (i->loading) return true;
    for (auto& k : i->kids)
      if (any(k.get())) return true;
    return false;
  };
  return root_ && any(root_.get());
}

void FolderTreeModel::load(Item* item) {
  // A folder is watched from its first listing on: before it, its children are not shown.
  if (!item->watch) watch(item);
  item->loading = true;
  const quint64 gen = ++item->generation;
  const quint64 modelGen = generation_;
  NodePtr node = item->node;
  ChildrenLoading::load(node, this, [this, item, gen, modelGen, node](std::optional<NodeList> children) {
    // The item may be gone (a new root, a folder that was itself re-listed away): it is looked up again.
    if (modelGen != generation_) return;
    Item* live = node == rootNode() ? root_.get() : findItem(root_.get(), node.get());
    if (live != item || item->generation != gen) return;
    item->loading = false;
    item->loaded = true;
    take(item, children.value_or(NodeList{}));
    emit childrenLoaded(node.get());
  });
}

namespace {
// The Kind the column shows when known; else read now, since the sort needs every row's, and kept.
QString kindForSort(QXBaseNode& node) {
  auto* file = qobject_cast<QXFileNode*>(&node);
  if (!file) return node.documentKind();
  if (!file->knownKind()) {
    const FileStamp stamp = FileStamp::of(file->localPath());
    file->setKnownKind(file->documentKind(), stamp);
  }
  return *file->knownKind();
}
}  // namespace

void FolderTreeModel::sortItems(std::vector<std::unique_ptr<Item>>& items) const {
  std::vector<Item*> order;
  for (auto& i : items) order.push_back(i.get());
  sortOrder(order);
  QHash<const Item*, size_t> at;
  for (size_t r = 0; r < items.size(); ++r) at.insert(items[r].get(), r);
  std::vector<std::unique_ptr<Item>> sorted;
  sorted.reserve(items.size());
  for (Item* i : order) sorted.push_back(std::move(items[at.value(i)]));
  items = std::move(sorted);
}

void FolderTreeModel::sortOrder(std::vector<Item*>& items) const {
  if (sortColumn_ == NodeDisplay::Name) {
    // The listing's order; descending reverses it.
    if (sortOrder_ == Qt::DescendingOrder) std::reverse(items.begin(), items.end());
    return;
  }
  struct Key {
    QDateTime date;
    qint64 size;
    QString kind;
  };
  QHash<const Item*, Key> keys;
  for (auto& i : items) {
    Key k;
    if (sortColumn_ == NodeDisplay::DateModified) k.date = i->node->modificationDate();
    if (sortColumn_ == NodeDisplay::Size) k.size = i->node->size();
    if (sortColumn_ == NodeDisplay::Kind) k.kind = kindForSort(*i->node);
    keys.insert(i, k);
  }
  const int col = sortColumn_;
  std::stable_sort(items.begin(), items.end(), [&](const Item* a, const Item* b) {
    const Key& ka = keys[a];
    const Key& kb = keys[b];
    if (col == NodeDisplay::DateModified) return ka.date < kb.date;
    if (col == NodeDisplay::Size) return ka.size < kb.size;
    return NodeSort::lessThan(ka.kind, kb.kind);
  });
  if (sortOrder_ == Qt::DescendingOrder) std::reverse(items.begin(), items.end());
}

void FolderTreeModel::take(Item* item, const NodeList& children) {
  const bool wasEmpty = item->kids.empty();
  if (wasEmpty && children.isEmpty()) return;
  const QModelIndex parentIndex = item == root_.get() ? QModelIndex() : createIndex(item->row, 0, item);
  if (wasEmpty) {
    // New rows only: inserted, so that views keep their state.
    std::vector<std::unique_ptr<Item>> fresh;
    for (const NodePtr& n : children) {
      auto k = std::make_unique<Item>();
      k->node = n;
      k->parent = item;
      fresh.push_back(std::move(k));
    }
    sortItems(fresh);
    beginInsertRows(parentIndex, 0, int(fresh.size()) - 1);
    item->kids = std::move(fresh);
    for (size_t r = 0; r < item->kids.size(); ++r) item->kids[r]->row = int(r);
    unindexed_.push_back(item);
    endInsertRows();
    return;
  }
  // Items are about to go: every row must be known first.
  indexPending();
  // Rows whose nodes are listed no more go as removed rows, each run from the end, so that views and
  // assistive tools drop them (a layout change that let them go left an assistive tool's query with
  // an index of a freed row); one layout change then orders the rest with the new rows.
  QSet<const QXBaseNode*> listed;
  for (const NodePtr& n : children) listed.insert(n.get());
  std::function<void(const Item*)> forget = [&](const Item* i) {
    if (byNode_.value(i->node.get()) == i) byNode_.remove(i->node.get());
    for (auto& k : i->kids) forget(k.get());
  };
  for (int last = int(item->kids.size()) - 1; last >= 0;) {
    if (listed.contains(item->kids[size_t(last)]->node.get())) {
      --last;
      continue;
    }
    int first = last;
    while (first > 0 && !listed.contains(item->kids[size_t(first - 1)]->node.get())) --first;
    beginRemoveRows(parentIndex, first, last);
    for (int r = first; r <= last; ++r) forget(item->kids[size_t(r)].get());
    item->kids.erase(item->kids.begin() + first, item->kids.begin() + last + 1);
    for (size_t r = size_t(first); r < item->kids.size(); ++r) item->kids[r]->row = int(r);
    endRemoveRows();
    last = first - 1;
  }
  // The new order is worked out over the rows as they stand: the views read them until
  // layoutAboutToBeChanged has gone out, so nothing moves out of the kids before it.
  QHash<const QXBaseNode*, size_t> keptAt;
  for (size_t r = 0; r < item->kids.size(); ++r) keptAt.insert(item->kids[r]->node.get(), r);
  std::vector<std::unique_ptr<Item>> born;
  std::vector<Item*> order;
  order.reserve(size_t(children.size()));
  for (const NodePtr& n : children) {
    if (auto at = keptAt.find(n.get()); at != keptAt.end()) {
      order.push_back(item->kids[*at].get());
      keptAt.erase(at);
    } else {
      auto k = std::make_unique<Item>();
      k->node = n;
      k->parent = item;
      byNode_.insert(n.get(), k.get());
      order.push_back(k.get());
      born.push_back(std::move(k));
    }
  }
  sortOrder(order);
  bool moved = !born.empty();
  for (size_t r = 0; r < order.size() && !moved; ++r) moved = order[r]->row != int(r);
  if (!moved) return;
  emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)});
  QHash<const Item*, std::unique_ptr<Item>*> owner;
  for (auto& k : item->kids) owner.insert(k.get(), &k);
  for (auto& k : born) owner.insert(k.get(), &k);
  std::vector<std::unique_ptr<Item>> next;
  next.reserve(order.size());
  for (Item* i : order) next.push_back(std::move(*owner.value(i)));
  for (size_t r = 0; r < next.size(); ++r) next[r]->row = int(r);
  QModelIndexList from, to;
  for (const QModelIndex& p : persistentIndexList()) {
    const Item* i = static_cast<const Item*>(p.internalPointer());
    if (!p.isValid() || !i || i->parent != item) continue;  // a removed row's index is invalid
    from << p;
    to << createIndex(i->row, p.column(), const_cast<Item*>(i));
  }
  changePersistentIndexList(from, to);
  item->kids = std::move(next);
  emit layoutChanged({QPersistentModelIndex(parentIndex)});
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
  Item* p = itemOf(parent);
  if (!p || row < 0 || row >= int(p->kids.size()) || column < 0 || column >= columnCount()) return {};
  return createIndex(row, column, p->kids[row].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& index) const {
  Item* i = itemOf(index);
  if (!i || i == root_.get() || !i->parent || i->parent == root_.get()) return {};
  return createIndex(i->parent->row, 0, i->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  Item* p = itemOf(parent);
  return p ? int(p->kids.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return expandable_ ? NodeDisplay::ColumnCount : 1; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
  Item* i = itemOf(index);
  if (!index.isValid() || !i) return {};
  if (role == NodeDisplay::NodeRole) return QVariant::fromValue(static_cast<void*>(i->node.get()));
  if (role == Qt::DecorationRole && index.column() == 0)
    if (auto f = std::dynamic_pointer_cast<QXFileNode>(i->node)) Thumbnails::shared().request(f);
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == NodeDisplay::Kind)
    if (auto f = std::dynamic_pointer_cast<QXFileNode>(i->node)) return Kinds::shared().kindFor(f);
  return NodeDisplay::data(*i->node, index.column(), role);
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return NodeDisplay::columnTitle(section);
  return {};
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const {
  Item* p = itemOf(parent);
  if (!p) return false;
  if (p == root_.get()) return !p->kids.empty();
  if (!expandable_) return false;
  return !p->node->isLeaf() && (!p->loaded || !p->kids.empty());
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const {
  Item* p = itemOf(parent);
  return p && p != root_.get() && expandable_ && !p->node->isLeaf() && !p->loaded && !p->loading;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) load(itemOf(parent));
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  if (!expandable_ || itemOf(index)->node->isLeaf()) f |= Qt::ItemNeverHasChildren;
  return f;
}

void FolderTreeModel::sort(int column, Qt::SortOrder order) {
  if (!root_ || column < 0 || column >= NodeDisplay::ColumnCount) return;
  // Going back to the name order re-lists nothing: the name order is recomputed from the names.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList persistent = persistentIndexList();
  sortColumn_ = column;
  sortOrder_ = order;
  std::function<void(Item*)> sortAll = [&](Item* i) {
    if (column == NodeDisplay::Name) {
      QStringList names;
      for (auto& k : i->kids) names << k->node->name();
      std::vector<std::unique_ptr<Item>> sorted;
      for (qsizetype at : NodeSort::order(names)) sorted.push_back(std::move(i->kids[at]));
      i->kids = std::move(sorted);
    }
    sortItems(i->kids);
    for (size_t r = 0; r < i->kids.size(); ++r) i->kids[r]->row = int(r);
    for (auto& k : i->kids) sortAll(k.get());
  };
  sortAll(root_.get());
  QModelIndexList to;
  for (const QModelIndex& p : persistent) {
    Item* i = static_cast<Item*>(p.internalPointer());
    to << (p.isValid() && i ? createIndex(i->row, p.column(), i) : QModelIndex());
  }
  changePersistentIndexList(persistent, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderTreeModel::onThumbnail(QXBaseNode* node) {
  const QModelIndex i = indexOfNode(node);
  if (i.isValid()) emit dataChanged(i, i, {Qt::DecorationRole});
}

void FolderTreeModel::onKind(QXBaseNode* node) {
  if (!expandable_) return;  // one column: no Kind shown
  const QModelIndex i = indexOfNode(node);
  if (!i.isValid()) return;
  const QModelIndex kind = i.siblingAtColumn(NodeDisplay::Kind);
  emit dataChanged(kind, kind, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace quova

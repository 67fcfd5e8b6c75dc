// A reset per change of the list: the gathering hands it over in one step.
#include "core/filespane/FlatFilesModel.h"

#include "core/filespane/Kinds.h"
#include "core/filespane/NodeDisplay.h"
#include "core/filespane/Thumbnails.h"

namespace quova {

// Shows the root's flat file list as a table, with thumbnails and kinds filled in as they become
// ready. setRoot watches the root and refresh takes a copy of its list; data asks the shared
// services, whose later signals come back with a node that rowOf maps to a row to repaint.
FlatFilesModel::FlatFilesModel(QObject* parent) : QAbstractTableModel(parent) {
  connect(&Thumbnails::shared(), &Thumbnails::thumbnailReady, this, &FlatFilesModel::onThumbnail);
  connect(&Kinds::shared(), &Kinds::kindReady, this, &FlatFilesModel::onKind);
}

void FlatFilesModel::setRoot(const NodePtr& root) {
  // Without this, the former root would go on resetting the model.
  disconnect(watch_);
  root_ = root;
  if (root_) watch_ = connect(root_.get(), &QXBaseNode::subFilesChanged, this, &FlatFilesModel::refresh);
  refresh();
}

void FlatFilesModel::refresh() {
  beginResetModel();
  rows_ = root_ ? root_->subFilesOfChildren() : NodeList{};
  // The map is keyed by node address and holds old row numbers, so it must be dropped with the
  // rows it was made from.
  rowOf_.clear();
  rowsIndexed_ = false;
  endResetModel();
}

int FlatFilesModel::rowOf(const QXBaseNode* node) const {
  // The map is built on the first lookup after a refresh, so a list nobody searches costs nothing.
  // A node that is not listed gives -1.
  if (!rowsIndexed_) {
    rowOf_.reserve(rows_.size());
    for (int r = 0; r < rows_.size(); ++r) rowOf_.insert(rows_[r].get(), r);
    rowsIndexed_ = true;
  }
  return rowOf_.value(node, -1);
}

NodePtr FlatFilesModel::nodeAt(const QModelIndex& index) const {
  return index.isValid() && index.row() < rows_.size() ? rows_[index.row()] : NodePtr();
}

QModelIndex FlatFilesModel::indexOfNode(const QXBaseNode* node) const {
  const int r = rowOf(node);
  return r < 0 ? QModelIndex() : index(r, 0);
}

int FlatFilesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int FlatFilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NodeDisplay::ColumnCount; }

QVariant FlatFilesModel::data(const QModelIndex& index, int role) const {
  const NodePtr n = nodeAt(index);
  if (!n) return {};
  if (role == NodeDisplay::NodeRole) return QVariant::fromValue(static_cast<void*>(n.get()));
  // This only asks for the thumbnail; the value returned below is what the node has now, and
  // onThumbnail repaints the cell later.
  if (role == Qt::DecorationRole && index.column() == 0)
    if (auto f = std::dynamic_pointer_cast<QXFileNode>(n)) Thumbnails::shared().request(f);
  if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.column() == NodeDisplay::Kind)
    if (auto f = std::dynamic_pointer_cast<QXFileNode>(n)) return Kinds::shared().kindFor(f);
  return NodeDisplay::data(*n, index.column(), role);
}

QVariant FlatFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return NodeDisplay::columnTitle(section);
  return {};
}

Qt::ItemFlags FlatFilesModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren
                         : Qt::NoItemFlags;
}

void FlatFilesModel::onThumbnail(QXBaseNode* node) {
  const int r = rowOf(node);
  // The services are shared, so signals also come for nodes this model does not list; those are
  // dropped.
  if (r >= 0) emit dataChanged(index(r, 0), index(r, 0), {Qt::DecorationRole});
}

void FlatFilesModel::onKind(QXBaseNode* node) {
  const int r = rowOf(node);
  if (r >= 0) emit dataChanged(index(r, NodeDisplay::Kind), index(r, NodeDisplay::Kind), {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace quova

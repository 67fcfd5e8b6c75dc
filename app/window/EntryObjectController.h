// One object controller of the archive pane: an entry model seen through a sort proxy that follows the
// pane's shared sort descriptor, and a selection model over the sorted rows. It answers the arranged
// objects (the top-level rows in sorted order), the content (the model's own order) and the selected
// objects, and selects by entry.
#pragma once

#include <QHash>
#include <functional>
#include <QItemSelectionModel>
#include <QList>
#include <QSortFilterProxyModel>

#include "window/EntryModels.h"
#include "window/EntrySortKeys.h"

namespace quova {

class EntrySortProxy final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit EntrySortProxy(QObject* parent = nullptr);
  void setKey(const QString& key) {
    key_ = key;
    fastKey_ = key == "filename"            ? FastKey::Name
               : key == "kind"              ? FastKey::Kind
               : key == "uncompressedBytes" ? FastKey::Uncompressed
               : key == "compressedBytes"   ? FastKey::Compressed
                                            : FastKey::Other;
    names_.clear();
  }
  // Rows whose entry the filter refuses are left out (no filter: every row).
  void setRowFilter(std::function<bool(const QXZipEntry&)> filter);
  // Whether a row has children, asked of the source: nothing is filtered, and mapping every folder the
  // view draws would sort each one's rows.
  bool hasChildren(const QModelIndex& parent = {}) const override;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  // Display names (or kinds) by entry while sorting by them: a sort compares each row many times.
  // Emptied whenever rows go or change or the key changes, so a text never outlives its entry.
  QString nameOf(const QXZipEntry* entry) const;
  QString key_ = "filename";
  // The keys compared without naming them at each comparison.
  enum class FastKey { Name, Kind, Uncompressed, Compressed, Other } fastKey_ = FastKey::Name;
  mutable QHash<const QXZipEntry*, QString> names_;
  std::function<bool(const QXZipEntry&)> filter_;
};

class EntryObjectController : public QObject {
  Q_OBJECT
 public:
  // Takes ownership of the model.
  EntryObjectController(EntryModelBase* model, EntrySortDescriptor* sort, QObject* parent = nullptr);

  EntryModelBase* sourceModel() const { return model_; }
  QAbstractItemModel* arrangedModel() const { return proxy_; }
  QItemSelectionModel* selectionModel() const { return selection_; }

  QList<QXZipEntry*> arrangedObjects() const;
  // The top-level rows in the model's own order.
  QList<QXZipEntry*> content() const;
  QList<QXZipEntry*> selectedObjects() const;
  // The selection as index paths of the sorted model (rows from the top level down).
  QList<QList<int>> selectionIndexPaths() const;
  void setSelectionIndexPaths(const QList<QList<int>>& paths);
  void setSelectedObjects(const QList<QXZipEntry*>& entries);
  void clearSelection();
  // The search's filter on the rows (empty: none).
  void setRowFilter(std::function<bool(const QXZipEntry&)> filter) { proxy_->setRowFilter(std::move(filter)); }
  // Whether the rows keep their sorted places as they come; turned back on, the rows are sorted again.
  void setDynamicSorting(bool on);
  // The sorted index of an entry (top-level rows for lists; anywhere for the tree).
  QModelIndex arrangedIndexOf(const QXZipEntry* entry) const;
  QList<int> indexPathOf(const QModelIndex& arranged) const;
  QModelIndex indexAtPath(const QList<int>& path) const;

 signals:
  void selectionChanged();

 private:
  void applySort();
  EntryModelBase* model_;
  EntrySortDescriptor* sort_;
  EntrySortProxy* proxy_;
  QItemSelectionModel* selection_;
};

}  // namespace quova

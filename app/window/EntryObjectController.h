// One object controller of the archive pane: an entry model seen through a sort proxy that follows the
// pane's shared sort descriptor, and a selection model over the sorted rows. It answers the arranged
// objects (the top-level rows in sorted order), the content (the model's own order) and the selected
// objects, and selects by entry.
#pragma once

#include <QHash>
#include <functional>
#include <memory>
#include <vector>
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
  // The rows' places in sorted order by source row, worked out beforehand: while set, a sort only
  // compares two numbers. Empty: compare the entries.
  void setRanks(std::vector<int> ranks) { ranks_ = std::move(ranks); }
  // Whether the key is one whose values can be taken from the entries and sorted away from them.
  bool keySortsApart() const { return fastKey_ != FastKey::Other; }
  // The key's value of every row (names or kinds as text, sizes as numbers), in source-row order.
  struct RowKeys {
    QString key;  // the descriptor's key they were taken for
    QStringList texts;
    std::vector<uint64_t> numbers;
  };
  // Adds the keys of the source rows [from, to) (the main thread alone reads the entries).
  void addRowKeys(RowKeys& keys, int from, int to) const;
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
  std::vector<int> ranks_;
  // The source as an entry model (null for any other): a sort of a long list asks it at each comparison.
  const EntryModelBase* entrySource_ = nullptr;
  // Whether the source is a list (no row has children): a view's layout asks of every row.
  bool flatSource_ = false;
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
  // Whether a top-level row of the model is a folder (content() without the list).
  bool contentHasFolder() const;
  QList<QXZipEntry*> selectedObjects() const;
  // The selection as index paths of the sorted model (rows from the top level down).
  QList<QList<int>> selectionIndexPaths() const;
  void setSelectionIndexPaths(const QList<QList<int>>& paths);
  void setSelectedObjects(const QList<QXZipEntry*>& entries);
  void clearSelection();
  // The search's filter on the rows (empty: none).
  void setRowFilter(std::function<bool(const QXZipEntry&)> filter) { proxy_->setRowFilter(std::move(filter)); }
  // Whether the rows keep their sorted places as they come; turned back on, the rows are sorted again.
  // A long list is put in order away from the main thread first (isArranging() meanwhile, and
  // arranged() once it is sorted), so that turning it on never stalls the window.
  void setDynamicSorting(bool on);
  bool isArranging() const { return arranging_; }
  // Lists longer than this are arranged away from the main thread.
  static constexpr int kArrangeApartRows = 20000;
  // The rows whose keys are taken in one turn of the event loop.
  static constexpr int kKeysPerTurn = 4000;
  // The sorted index of an entry (top-level rows for lists; anywhere for the tree).
  QModelIndex arrangedIndexOf(const QXZipEntry* entry) const;
  QList<int> indexPathOf(const QModelIndex& arranged) const;
  QModelIndex indexAtPath(const QList<int>& path) const;

 signals:
  void selectionChanged();
  void arranged();

 private:
  void applySort();
  // A long list taken again whole (a reset) after rows went keeps the order it had: the rows' places
  // before it stand for the comparisons while the proxy sorts it again, so the sort compares numbers.
  void keepOrderOverResets();
  // Turns sorting on at once (the ranks, when given, stand for the comparisons).
  void sortNow(std::vector<int> ranks);
  // Takes the rows' keys a slice per turn of the event loop, then sorts them on a pool thread.
  void arrangeApart();
  void takeKeys(std::shared_ptr<EntrySortProxy::RowKeys> keys, int from, quint64 changes);
  void sortKeysApart(std::shared_ptr<EntrySortProxy::RowKeys> keys, quint64 changes);
  EntryModelBase* model_;
  EntrySortDescriptor* sort_;
  EntrySortProxy* proxy_;
  QItemSelectionModel* selection_;
  bool arranging_ = false;
  bool wantSorting_ = false;
  // Counts the source's changes: an arrangement made before the latest one is thrown away.
  quint64 changes_ = 0;
  // Each source row's entry and shown place (-1: not shown), taken as the source is about to be reset.
  struct Place {
    const QXZipEntry* entry;
    int place;
  };
  std::vector<Place> places_;
};

}  // namespace quova

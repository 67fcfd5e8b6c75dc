// The order of the archive pane's rows: how two entries compare under the sort descriptor's key (names
// and kinds ignoring case, sizes as numbers, any other key through compareEntriesByKey), the search's
// row filter, and ranks worked out beforehand that stand for the comparisons while they are set. Both
// arranging proxies (the tree's and the lists') compare through it, so their orders are the same.
// EntryArranger is what the object controller asks of either proxy.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QAbstractProxyModel;

namespace quova {

class QXZipEntry;

class EntryOrder {
 public:
  EntryOrder() = default;
  EntryOrder(const EntryOrder&) = delete;
  EntryOrder& operator=(const EntryOrder&) = delete;
  ~EntryOrder();

  void setKey(const QString& key);
  // Whether the key is one whose values can be taken from the entries and sorted away from them.
  bool keySortsApart() const { return fastKey_ != FastKey::Other; }
  // The key's value of every row (names or kinds as text, sizes as numbers), in source-row order.
  struct RowKeys {
    QString key;  // the descriptor's key they were taken for
    QStringList texts;
    std::vector<uint64_t> numbers;
  };
  // Adds the keys of the model's top rows [from, to) (the main thread alone reads the entries).
  void addRowKeys(const QAbstractItemModel& model, RowKeys& keys, int from, int to) const;

  // The rows' places in sorted order by source row: while set, a comparison of two rows both ranked
  // compares two numbers. Empty: compare the entries.
  void setRanks(std::vector<int> ranks) { ranks_ = std::move(ranks); }
  // Rows whose entry the filter refuses are left out (no filter: every row). Returns whether it changed
  // (no filter after none is no change).
  bool setFilter(std::function<bool(const QXZipEntry&)> filter);
  bool accepts(const QXZipEntry* entry) const { return !filter_ || !entry || filter_(*entry); }

  // Whether a comes before b in ascending order; rowA and rowB are their source rows (for the ranks).
  bool less(const QXZipEntry* a, const QXZipEntry* b, int rowA, int rowB) const;
  // Lets go of the texts kept for comparing (on a pool thread): rows went or changed.
  void forgetTexts();

 private:
  // Display names (or kinds) by entry while sorting by them: a sort compares each row many times.
  // Emptied whenever rows go or change or the key changes, so a text never outlives its entry.
  QString textOf(const QXZipEntry* entry) const;
  QString key_ = "filename";
  // The keys compared without naming them at each comparison.
  enum class FastKey { Name, Kind, Uncompressed, Compressed, Other } fastKey_ = FastKey::Name;
  mutable QHash<const QXZipEntry*, QString> texts_;
  std::function<bool(const QXZipEntry&)> filter_;
  std::vector<int> ranks_;
};

// What the object controller asks of the proxy that arranges its rows.
class EntryArranger {
 public:
  virtual ~EntryArranger() = default;
  virtual QAbstractProxyModel* proxyModel() = 0;
  virtual EntryOrder& order() = 0;
  // The sort column (-1: none) and direction in force.
  virtual int arrangedColumn() const = 0;
  virtual Qt::SortOrder arrangedOrder() const = 0;
  // Sorts by column 0 in that direction.
  virtual void arrangeBy(Qt::SortOrder order) = 0;
  // Filters and sorts every row again.
  virtual void arrangeAgain() = 0;
  // Whether rows keep their sorted places as they come and change (turned on, the rows are sorted).
  virtual bool keepsArranging() const = 0;
  virtual void setKeepsArranging(bool on) = 0;
  // The filter changed: rows are shown or hidden by it again.
  virtual void filterAgain() = 0;
};

}  // namespace quova

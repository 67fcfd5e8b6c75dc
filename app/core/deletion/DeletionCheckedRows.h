// The check boxes of the deletion schedule's two lists: which rows are checked (by a key of each row, so
// a new sort order keeps them), the select button's toggle and its title.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quova {

class DeletionCheckedRows {
 public:
  // The rows' keys in table order; checks of keys no longer present are dropped.
  void setRows(const QStringList& keys);
  const QStringList& rows() const { return rows_; }
  void clear() { checked_.clear(); }

  bool isChecked(const QString& key) const { return checked_.contains(key); }
  // The checked keys in row order.
  QStringList checkedRows() const;
  bool allChecked() const { return !rows_.isEmpty() && checked_.size() == rows_.size(); }
  bool anyChecked() const { return !checked_.isEmpty(); }

  // The select button: all rows checked unless every one is, then none.
  void toggleAll();
  // One row's check box (or a click on the row).
  void toggle(const QString& key);
  // "Deselect All" while every row is checked, else "Select All".
  QString selectButtonTitle() const;

 private:
  QStringList rows_;
  QSet<QString> checked_;
};

}  // namespace quova

// Checks are kept by key; the row order only decides the order of checkedRows().
#include "core/deletion/DeletionCheckedRows.h"

namespace quova {

// Keeps the checked keys a subset of the current rows: setRows() drops vanished keys and toggle()
// ignores unknown ones. allChecked() relies on this, since it compares only the two sizes.
void DeletionCheckedRows::setRows(const QStringList& keys) {
  rows_ = keys;
  const QSet<QString> present(keys.begin(), keys.end());
  checked_.intersect(present);
}

QStringList DeletionCheckedRows::checkedRows() const {
  QStringList out;
  for (const QString& k : rows_)
    if (checked_.contains(k)) out << k;
  return out;
}

void DeletionCheckedRows::toggleAll() {
  if (allChecked()) checked_.clear();
  else checked_ = QSet<QString>(rows_.begin(), rows_.end());
}

void DeletionCheckedRows::toggle(const QString& key) {
  if (!rows_.contains(key)) return;
  // remove() returns false for an unchecked key, and only then is it inserted.
  if (!checked_.remove(key)) checked_.insert(key);
}

QString DeletionCheckedRows::selectButtonTitle() const {
  return allChecked() ? QStringLiteral("Deselect All") : QStringLiteral("Select All");
}

}  // namespace quova

// The collator and the pairwise comparison behind the files pane's order.
#include "core/filespane/NodeSort.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>

namespace quova::NodeSort {

QCollator collator() {
  // The C locale collates by code points (no case folding, no numbers): English rules stand in for it.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator c{locale};
  c.setCaseSensitivity(Qt::CaseInsensitive);
  c.setNumericMode(true);
  c.setIgnorePunctuation(false);
  return c;
}

QList<qsizetype> order(const QStringList& names) {
  const QCollator c = collator();
  std::vector<QCollatorSortKey> keys;
  keys.reserve(names.size());
  for (const QString& n : names) keys.push_back(c.sortKey(n.normalized(QString::NormalizationForm_KC)));
  QList<qsizetype> idx(names.size());
  for (qsizetype i = 0; i < idx.size(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](qsizetype a, qsizetype b) {
    const int r = keys[a].compare(keys[b]);
    if (r != 0) return r < 0;
    return names[a] < names[b];
  });
  return idx;
}

bool lessThan(const QString& a, const QString& b) {
  const QCollator c = collator();
  const int r = c.compare(a.normalized(QString::NormalizationForm_KC), b.normalized(QString::NormalizationForm_KC));
  if (r != 0) return r < 0;
  return a < b;
}

}  // namespace quova::NodeSort

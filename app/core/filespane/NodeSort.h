// The order of the files pane's lists: the locale's collation, ignoring case, digit runs by value
// (file2 before file10), compared over the names' compatibility (NFKC) forms so that full-width and
// half-width letters are equal; names still equal then are ordered by their UTF-16 code units, so the
// order is total and the same at every listing.
#pragma once

#include <QCollator>
#include <QList>
#include <QString>
#include <functional>

namespace quova::NodeSort {

// A collator set up for the order above, in the user's locale. A collator is not shared between
// threads: each sort makes its own.
QCollator collator();

// The positions of the names in sorted order.
QList<qsizetype> order(const QStringList& names);

// Sorts items by the name nameOf gives.
template <typename T>
void sortByName(QList<T>& items, const std::function<QString(const T&)>& nameOf) {
  QStringList names;
  names.reserve(items.size());
  for (const T& i : items) names.push_back(nameOf(i));
  const QList<qsizetype> sorted = order(names);
  QList<T> out;
  out.reserve(items.size());
  for (qsizetype i : sorted) out.push_back(std::move(items[i]));
  items = std::move(out);
}

// Whether a comes before b in that order.
bool lessThan(const QString& a, const QString& b);

}  // namespace quova::NodeSort

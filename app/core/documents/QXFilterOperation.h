// Include and exclude filters. A filter is a map with "IncludeFilterList" and "ExcludeFilterList"
// (lists of wildcard patterns with "*" and "?"; one entry may hold several patterns separated by ";").
// The filter operation applies one filter to copies on disk by deleting what it rejects: items chosen
// directly meet only the exclude patterns, files inside chosen folders the include and then the exclude
// patterns, and folders emptied inside chosen folders go too unless the include list holds "*.*".
// Links are files: the walk never follows one out of the tree.
//
// The wildcard test is the recursive rule of the filters (a "?" before the end matches nothing once the
// name is used up; after a "*" the rest is tried against the empty name only when the name is empty),
// computed over memoized positions, so its time is the name's length times the pattern's.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quova {

class QXFilterOperation {
 public:
  QVariantMap filter() const { return filter_; }
  void setFilter(const QVariantMap& filter) { filter_ = filter; }
  // Applies the filter to the paths as items chosen directly.
  void filterFiles(const QStringList& paths);
  // Splits every entry holding ";" into its parts, appended at the end.
  static QStringList clearFilters(QStringList patterns);
  void filterFiles(const QStringList& paths, bool insideFolder);
  // The wildcard test of a string against a pattern, ignoring case.
  static bool marchString(const QString& string, const QString& pattern);
  // Whether a file's name passes one pattern (base and extension each by the wildcard test).
  static bool fileMatchesPattern(const QString& path, const QString& pattern);
  // What the last filterFiles removed, in its order, each with the pattern that excluded it (empty:
  // it matched no include pattern; for a folder, none of its files did).
  struct Removal {
    QString path;
    QString excludedBy;
  };
  const QList<Removal>& removed() const { return removed_; }
  const QStringList& includeFilters() const { return include_; }
  const QStringList& excludeFilters() const { return exclude_; }

  // The title of a filter in every filter menu; index 0 is the default filter's form.
  static QString filterTitle(const QVariantMap& filter, int index);
  static QVariantMap defaultFilter();
  // The user default "Filter", made the one-filter default list when it is absent or empty.
  static QVariantList filterList();

 private:
  QVariantMap filter_;
  QStringList include_;
  QStringList exclude_;
  QList<Removal> removed_;
};

}  // namespace quova

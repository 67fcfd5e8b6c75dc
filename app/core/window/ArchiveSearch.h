// The archive pane's search: the text of the search field filters the flat controller to the entries
// below the folder of the current history step whose names hold the text (EntrySearch: an exact folder
// prefix, a case-insensitive wildcard pattern for the text). While a search is on, the pane shows its
// results in the flat table whatever the view type; clearing the field shows the folder again. From
// the flat view with an empty field the flat table lists every entry of the archive.
#pragma once

#include <QObject>

namespace quova {

class QXZipArchiveViewController;

class ArchiveSearch : public QObject {
  Q_OBJECT
 public:
  explicit ArchiveSearch(QXZipArchiveViewController* controller, QObject* parent = nullptr);

  // Mode 1: the search field's text changed; mode 0: the flat view came into view.
  void createSearchPredicate(int mode);
  // The field's action: takes its text and filters.
  void updateFilter(const QString& text);
  bool isShowingResults() const { return showing_; }

 signals:
  // The pane shows the results (true) or its view type again (false).
  void resultsShown(bool shown);

 private:
  QXZipArchiveViewController* controller_;
  bool showing_ = false;
};

}  // namespace quova

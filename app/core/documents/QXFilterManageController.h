// The filter editor: the stored filter list ("Filter") on the left, the include and exclude patterns
// of the selected filter on the right, each list with its add and delete buttons. The editor works on
// copies: the selected filter's patterns are committed back into the list (and the list stored, and
// "FilterNeedsUpdateNotification" posted with [last operation, selected index]) after every accepted
// change. Its rules: an include list never becomes empty ("*.*" takes the last place), "*.*" is never
// an exclude pattern, a pattern is never in a list twice, a filter whose two lists end up empty is
// deleted, and the list always begins with a filter (the plain default filter at index 0 cannot be
// deleted). Refusals show an alert and leave the rejected text in its row for editing. Main thread.
#pragma once

#include <QStringList>
#include <QVariantList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace quova {

class QXFilterManageController : public QWidget {
  Q_OBJECT

 public:
  enum LastOperation { Edit = 0, DeleteFilter = 1, AddFilter = 2 };
  enum class List { Include, Exclude };

  explicit QXFilterManageController(QWidget* parent = nullptr);

  // Button actions.
  void addFilterAction();
  void deleteFilterAction();
  void addIncludeFilterAction();
  void deleteIncludeFilterAction();
  void addExcludeFilterAction();
  void deleteExcludeFilterAction();
  // The end of editing a pattern's row with its new text.
  void controlTextDidEndEditing(List list, int row, const QString& text);
  // Drops "*.*" from the exclude patterns and a last pattern repeating an earlier one; commits when
  // anything went.
  void checkFilter();

  // State, for the owner and the tests.
  int selectIndex() const { return selectIndex_; }
  int lastOperation() const { return lastOperation_; }
  const QVariantList& filterListArray() const { return filters_; }
  const QStringList& includeArray() const { return include_; }
  const QStringList& excludeArray() const { return exclude_; }
  QListWidget* filterList() const { return filterList_; }
  QListWidget* includeList() const { return includeList_; }
  QListWidget* excludeList() const { return excludeList_; }
  QPushButton* deleteFilterButton() const { return deleteFilter_; }
  QPushButton* deleteIncludeFilterButton() const { return deleteInclude_; }
  QPushButton* deleteExcludeFilterButton() const { return deleteExclude_; }
  // Opens the editor on a pattern row (the add actions do so after the current event).
  void startEditing(List list, int row);
  // The row being edited and its text, when a pattern editor is open.
  bool editingText(List list, int* row, QString* text) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void filterSelectionChanged();
  void updateDatasource();
  void reloadFilterList();
  void reloadPatternLists();
  void selectFilterRow(int row);
  void reselect();
  void commitAndReselect();
  void removeSelectedFilter();
  void updateDeleteButtons();
  void alertLater(const QString& message, List list, int row);
  void alertNow(const QString& message);
  void closeEditor(List list);
  void finishEditing();
  QListWidget* listWidget(List list) const { return list == List::Include ? includeList_ : excludeList_; }
  QStringList& patterns(List list) { return list == List::Include ? include_ : exclude_; }

  bool continuousOperate_ = false;
  bool filterListNeedScrollToBottom_ = false;
  bool includeListNeedScrollToBottom_ = false;
  bool excludeListNeedScrollToBottom_ = false;
  int lastOperation_ = Edit;
  int selectIndex_ = -1;
  QVariantList filters_;
  QStringList include_;
  QStringList exclude_;
  bool reloading_ = false;

  QListWidget* filterList_;
  QListWidget* includeList_;
  QListWidget* excludeList_;
  QPushButton* addFilter_;
  QPushButton* deleteFilter_;
  QPushButton* addInclude_;
  QPushButton* deleteInclude_;
  QPushButton* addExclude_;
  QPushButton* deleteExclude_;
};

}  // namespace quova

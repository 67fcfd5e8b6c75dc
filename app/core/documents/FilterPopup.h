// The filter pop-up of the add panels' accessory, the drop window and the scripted add and e-mail
// dialogs: one item per filter of the user default "Filter" (the one default filter is stored there
// first when it is empty), titled by the filter-title rule. When the filter list is edited while the
// pop-up shows ("FilterNeedsUpdateNotification" with [operation, index]: 0 edit, 1 delete, 2 add), it
// is rebuilt and the filter chosen before (delete) or the edited or added one is chosen again, or item
// 0 when it is gone. Only a script's pop-up stores its choice in "ScriptSelectFilter", which the next
// scripted add consumes; the others hand the chosen index to their owner.
#pragma once

#include <QComboBox>
#include <QVariantList>

namespace quova {

class FilterPopup : public QComboBox {
  Q_OBJECT

 public:
  explicit FilterPopup(QWidget* parent = nullptr);
  ~FilterPopup() override;

  // A script's pop-up keeps "ScriptSelectFilter" at what it shows.
  void setStoresScriptFilter(bool stores) { storesScriptFilter_ = stores; }
  bool storesScriptFilter() const { return storesScriptFilter_; }

  // Rebuilds the items from the stored list.
  void initFilterMenu();
  // Rebuilds the items and chooses item 0.
  void initFilterList();
  // Rebuilds the items and chooses the given index again (item 0 when it is gone).
  void showFilterAt(int index);
  // The user picks an item: it is chosen and filterSelected is emitted.
  void filterSelectAction(int index);
  void updateFilterList(int operation, int index);

  int selectFilterIndex() const { return selectFilterIndex_; }
  QString lastSelectFilter() const { return lastSelectFilter_; }
  QVariantList filterListArray() const { return filters_; }

 signals:
  void filterSelected(int index);
  // The list was edited elsewhere and the pop-up chose again.
  void filterListUpdated(int index);

 private:
  void choose(int item);

  QVariantList filters_;
  int selectFilterIndex_ = 0;
  QString lastSelectFilter_;
  bool storesScriptFilter_ = false;
};

}  // namespace quova

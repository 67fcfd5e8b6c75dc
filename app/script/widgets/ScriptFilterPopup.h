// The filter pop-up of the scripted add and e-mail dialogs: one item per filter of the user default
// "Filter" (the one default filter is stored there first when it is empty), titled by the filter-title
// rule. The chosen index goes to "ScriptSelectFilter", which the next scripted add consumes. When the
// filter list is edited while the pop-up shows ("FilterNeedsUpdateNotification" with [operation,
// index]: 0 edit, 1 delete, 2 add), it is rebuilt, the filter chosen before (delete) or the edited or
// added one is chosen again, and that index is stored too, so the next add uses what the pop-up shows.
#pragma once

#include <QComboBox>
#include <QVariantList>

namespace quova {

class ScriptFilterPopup : public QComboBox {
  Q_OBJECT

 public:
  explicit ScriptFilterPopup(QWidget* parent = nullptr);
  ~ScriptFilterPopup() override;

  void initFilterMenu();
  void initFilterList();
  void filterSelectAction(int index);
  void updateFilterList(int operation, int index);

  int selectFilterIndex() const { return selectFilterIndex_; }
  QString lastSelectFilter() const { return lastSelectFilter_; }
  QVariantList filterListArray() const { return filters_; }

 private:
  void choose(int item);

  QVariantList filters_;
  int selectFilterIndex_ = 0;
  QString lastSelectFilter_;
};

}  // namespace quova

// The pop-up observes the filter editor's notification from creation until it goes.
#include "core/documents/FilterPopup.h"

#include "base/shell/TextUtilities.h"
#include "core/documents/QXFilterOperation.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace quova {

// Mirrors the stored filter list as combo-box items and keeps the shown item, selectFilterIndex_,
// lastSelectFilter_ and the tooltip in step through choose(). User picks arrive by the activated
// signal, list edits by the notification, which rebuilds the items before choosing again. Qt emits
// activated only for user picks, so setCurrentIndex() does not lead back into
// filterSelectAction().
FilterPopup::FilterPopup(QWidget* parent) : QComboBox(parent) {
  setObjectName("filterSelectButton");
  connect(this, QOverload<int>::of(&QComboBox::activated), this, &FilterPopup::filterSelectAction);
  NotificationCenter::defaultCenter().addObserver(
      "FilterNeedsUpdateNotification",
      [this](const Notification& n) {
        const QVariantList l = n.object.toList();
        updateFilterList(l.value(0).toInt(), l.value(1).toInt());
      },
      this);
}

// The observer's lambda holds this, so it must not outlive the object.
FilterPopup::~FilterPopup() { NotificationCenter::defaultCenter().removeObserver(this); }

// Leaves selectFilterIndex_ and lastSelectFilter_ as they were, so the caller has to choose an
// item afterwards.
void FilterPopup::initFilterMenu() {
  // filterList() stores the one default filter when "Filter" is empty.
  filters_ = QXFilterOperation::filterList();
  clear();
  for (int i = 0; i < filters_.size(); ++i) addItem(QXFilterOperation::filterTitle(filters_[i].toMap(), i));
}

void FilterPopup::initFilterList() {
  initFilterMenu();
  if (storesScriptFilter_) UserDefaults::standard().setInteger("ScriptSelectFilter", 0);
  selectFilterIndex_ = 0;
  setCurrentIndex(0);
  setToolTip(TextUtilities::plainToolTip(itemText(0)));
  // An earlier title is kept: updateFilterList() calls this first and then, after a delete,
  // searches for that title.
  if (lastSelectFilter_.isEmpty()) lastSelectFilter_ = itemText(0);
}

void FilterPopup::showFilterAt(int index) {
  initFilterMenu();
  choose(index >= 0 && index < count() ? index : 0);
}

void FilterPopup::choose(int item) {
  selectFilterIndex_ = item;
  lastSelectFilter_ = itemText(item);
  setToolTip(TextUtilities::plainToolTip(lastSelectFilter_));
  setCurrentIndex(item);
  if (storesScriptFilter_) UserDefaults::standard().setInteger("ScriptSelectFilter", item);
}

void FilterPopup::filterSelectAction(int index) {
  if (index < 0 || index >= count()) return;
  choose(index);
  emit filterSelected(index);
}

void FilterPopup::updateFilterList(int operation, int index) {
  initFilterList();
  QString wanted;
  if (operation == 1) wanted = lastSelectFilter_;
  else if (index >= 0 && index < filters_.size()) wanted = QXFilterOperation::filterTitle(filters_[index].toMap(), index);
  // A delete shifts indexes, hence the search by title: with item 2 chosen and item 0 deleted,
  // that filter now sits at 1.
  const int item = findText(wanted);
  if (item >= 0) choose(item);
  emit filterListUpdated(selectFilterIndex_);
}

}  // namespace quova

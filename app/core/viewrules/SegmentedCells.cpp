// Each cell looks at the selected segment's tag when it is asked; the view-type cell writes the default
// first, so the choice is kept even when the tag sends nothing.
#include "core/viewrules/SegmentedCells.h"

#include "platform/UserDefaults.h"

namespace quova {

void QXSegmentedCell::setSegments(const QList<int>& tags, const QList<bool>& hasMenu) {
  tags_ = tags;
  menus_ = hasMenu;
  while (menus_.size() < tags_.size()) menus_ << false;
}

int QXSegmentedCell::selectedTag() const {
  return selected_ >= 0 && selected_ < tags_.size() ? tags_[selected_] : -1;
}

QString QXSegmentedCell::action() {
  if (selected_ >= 0 && selected_ < menus_.size() && menus_[selected_]) return {};
  return action_;
}

QString QXBackNForwardSegmentedCell::action() {
  switch (selectedTag()) {
    case 0: return "goBack:";
    case 1: return "goForward:";
    default: return {};
  }
}

QString QXViewTypeSegmentedCell::action() {
  const int tag = selectedTag();
  UserDefaults& d = defaults_ ? *defaults_ : UserDefaults::standard();
  d.setInteger(picker_ ? kCloudPickerKey : kMainWindowKey, tag);
  static const char* const actions[] = {"viewIcons:", "viewList:", "viewTree:", "viewFlow:", "viewFlat:"};
  return tag >= 0 && tag < 5 ? QString(actions[tag]) : QString();
}

}  // namespace quova

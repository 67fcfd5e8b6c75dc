// Each function follows its view's order of tests: the first rule that applies decides.
#include "core/filespane/PaneClickRules.h"

namespace quova::pane {

namespace {
bool has(Qt::KeyboardModifiers m, Qt::KeyboardModifier k) { return m.testFlag(k); }

// The list's and the tables' press on a row once a context click is ruled out.
Click rowPress(const ClickInput& in) {
  // Shift is tested before Control, so both together extend the range. With nothing selected there
  // is no range to extend, and the row is selected alone.
  if (has(in.modifiers, Qt::ShiftModifier)) return in.anySelected ? Click::AddRange : Click::SelectOnly;
  if (has(in.modifiers, Qt::ControlModifier)) return Click::Toggle;
  // A press on a selected row acts late, which leaves time for a second click, whose answer drops
  // the timer in outlineClick and tableClick.
  if (in.selected) return in.hit ? Click::DelayedRename : Click::DelayedSelect;
  return Click::SelectOnly;
}
}  // namespace

ClickAnswer outlineClick(const ClickInput& in) {
  ClickAnswer out;
  out.cancelTimer = true;
  if (in.clickCount == 2 || in.onDisclosure) return out;
  const Qt::KeyboardModifiers m = in.modifiers;
  // Tested before the row, so a context click below the last row still brings the menu.
  if (has(m, Qt::MetaModifier)) {
    out.action = Click::ContextMenu;
  } else if (!in.onRow) {
    // Below the last row: a plain click selects nothing, a modified one changes nothing.
    out.action = (has(m, Qt::ShiftModifier) || has(m, Qt::ControlModifier)) ? Click::Nothing : Click::ClearSelection;
  } else {
    out.action = rowPress(in);
  }
  return out;
}

ClickAnswer tableClick(const ClickInput& in) {
  ClickAnswer out;
  out.cancelTimer = true;
  if (in.clickCount >= 2) return out;
  // The blank part of an unselected row is left to the view, even with modifiers. Past this test a
  // press without a hit is on a selected row, so an unmodified one ends as DelayedSelect.
  if (!in.onRow || (!in.hit && !in.selected)) return out;
  out.action = has(in.modifiers, Qt::MetaModifier) ? Click::SelectThenMenu : rowPress(in);
  return out;
}

ClickAnswer browserClick(const ClickInput& in) {
  ClickAnswer out;
  // A double click leaves the timer of its first click running.
  if (in.clickCount == 2) return out;
  out.cancelTimer = true;
  if (!in.onRow) return out;
  // Set before the hit test, so in the picker a press on the blank part of a file's row also gives
  // its name.
  out.saveAsName = in.picker && in.leaf;
  if (!in.hit && !in.selected) return out;
  const Qt::KeyboardModifiers m = in.modifiers;
  // Control comes first here and selects the row alone; unlike rowPress, nothing is toggled.
  if (has(m, Qt::ControlModifier)) {
    out.action = Click::SelectOnly;
  } else if (has(m, Qt::ShiftModifier)) {
    out.action = in.anySelected ? Click::SetRange : Click::SelectOnly;
  } else if (!in.selected) {
    out.action = Click::ViewsOwn;
  } else {
    // In the picker a press on the name of a selected row gives DelayedSelect, never a rename.
    out.action = !in.picker && in.onName ? Click::DelayedRename : Click::DelayedSelect;
  }
  return out;
}

RightClick rightClick(bool selected, bool hit) {
  if (selected) return RightClick::Keep;
  return hit ? RightClick::SelectOnly : RightClick::DeselectAll;
}

// Differs from rightClick for a selected row that was not hit: this one deselects all, the other
// keeps the selection.
RightClick browserRightClick(bool selected, bool hit) {
  if (!hit) return RightClick::DeselectAll;
  return selected ? RightClick::Keep : RightClick::SelectOnly;
}

Drag rowDrag(bool onRow, bool hit, bool selected) {
  if (!onRow) return Drag::ViewsOwn;
  if (!hit && !selected) return Drag::SelectThenViewsOwn;
  return Drag::Selection;
}

Drag browserDrag(bool picker, bool anySelected) {
  if (picker) return Drag::Nothing;
  return anySelected ? Drag::Selection : Drag::ViewsOwn;
}

Drag flowDrag(int focusedIndex, int pressedIndex) {
  // Without the test for a negative index, -1 and -1 would match and drag a selection with no
  // cover focused.
  if (focusedIndex < 0 || focusedIndex != pressedIndex) return Drag::ViewsOwn;
  return Drag::Selection;
}

// With 5 items, Right from index 4 gives -1 and Left gives 3. An index at or past the count, left
// from a longer list, never steps.
int tableArrowStep(Qt::Key key, int selectedIndex, int count) {
  if (selectedIndex < 0) return -1;
  if (key == Qt::Key_Right && selectedIndex < count - 1) return selectedIndex + 1;
  if (key == Qt::Key_Left && selectedIndex > 0 && selectedIndex < count) return selectedIndex - 1;
  return -1;
}

bool browserRightMovesDown(Qt::KeyboardModifiers modifiers, bool activeIsFolder, int selectedCount, bool picker) {
  if (picker) return false;
  // Only these three modifiers stop the move; other flags, such as the keypad's, do not.
  if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) return false;
  return !activeIsFolder && selectedCount <= 1;
}

// Only the last accepted text is remembered: "a", "a" gives true then false, while "a", "b", "a"
// is accepted each time. After reset() the same text passes again.
bool RenameRequests::request(const QString& text) {
  if (text.isEmpty() || text == last_) return false;
  last_ = text;
  return true;
}

}  // namespace quova::pane

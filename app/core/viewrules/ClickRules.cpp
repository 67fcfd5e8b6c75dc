// Each function follows its view's order of tests: the first rule that applies decides.
#include "core/viewrules/ClickRules.h"

namespace quova::views {

namespace {
bool has(Qt::KeyboardModifiers m, Qt::KeyboardModifier k) { return m.testFlag(k); }
}  // namespace

PressOutcome iconPress(const PressInput& in) {
  PressOutcome out;
  if (!in.onItem) {
    out.action = Press::PassThrough;
    out.clearSelection = true;
    return out;
  }
  // The item view first: a press on the name of a selected item renames at once where the format can;
  // a press on the name that cannot rename (or already edits) reports no double click.
  bool reportDouble = in.clickCount >= 2;
  if (in.onName && in.selected) {
    if (!in.editing && in.canRename)
      out.renameNow = true;
    else
      reportDouble = false;
  }
  out.reportDoubleClick = reportDouble;
  const Qt::KeyboardModifiers m = in.modifiers;
  if (has(m, Qt::MetaModifier)) {
    out.action = Press::Menu;
    out.selectBeforeMenu = true;
  } else if (has(m, Qt::ControlModifier) || has(m, Qt::ShiftModifier)) {
    out.action = Press::Toggle;
  } else {
    out.action = in.selected ? Press::Keep : Press::SelectOnly;
  }
  return out;
}

PressOutcome outlinePress(const PressInput& in) {
  PressOutcome out;
  if (in.clickCount == 2) return out;  // the double click, a pending timer left running
  out.cancelTimer = true;
  if (!in.onItem || in.onDisclosure || (!in.onContent && !in.selected)) return out;
  const Qt::KeyboardModifiers m = in.modifiers;
  if (has(m, Qt::MetaModifier)) {
    out.action = Press::Menu;
  } else if (has(m, Qt::ShiftModifier)) {
    out.action = Press::AddRange;
  } else if (has(m, Qt::ControlModifier)) {
    out.action = Press::Toggle;
  } else if (!in.selected) {
    out.action = Press::SelectOnly;
  } else {
    out.action = in.onContent && in.canRename ? Press::StartRenameTimer : Press::StartSelectTimer;
  }
  return out;
}

PressOutcome tablePress(const PressInput& in) {
  PressOutcome out;
  out.cancelTimer = true;
  if (in.clickCount >= 2) return out;
  if (!in.onItem || (!in.onContent && !in.selected)) return out;
  const Qt::KeyboardModifiers m = in.modifiers;
  if (has(m, Qt::MetaModifier)) {
    out.action = Press::Menu;
    out.selectBeforeMenu = true;
  } else if (has(m, Qt::ShiftModifier)) {
    out.action = Press::AddRange;
  } else if (has(m, Qt::ControlModifier)) {
    out.action = Press::Toggle;
  } else if (!in.selected) {
    out.action = Press::SelectOnly;
  } else {
    // The table leaves the format's rename support to the controller when the timer fires.
    out.action = in.onContent ? Press::StartRenameTimer : Press::StartSelectTimer;
  }
  return out;
}

PressOutcome browserPress(const PressInput& in) {
  PressOutcome out;
  if (in.clickCount == 2) return out;
  out.cancelTimer = true;
  if (!in.onItem || (!in.onContent && !in.selected)) return out;
  const Qt::KeyboardModifiers m = in.modifiers;
  if (has(m, Qt::ControlModifier)) {
    out.action = Press::SelectOnly;
  } else if (has(m, Qt::ShiftModifier)) {
    out.action = Press::SetRange;
  } else if (in.selected) {
    out.action = in.onName && in.canRename ? Press::StartRenameTimer : Press::StartSelectTimer;
  } else {
    out.action = Press::PassThrough;
  }
  return out;
}

RightPress listRightPress(bool selected, bool onContent) {
  if (selected) return RightPress::Keep;
  return onContent ? RightPress::SelectOnly : RightPress::DeselectAll;
}

RightPress browserRightPress(bool selected, bool onContent) {
  if (!onContent) return RightPress::DeselectAll;
  return selected ? RightPress::Keep : RightPress::SelectOnly;
}

RightPress iconRightPress(bool onItem, bool selected) {
  if (!onItem) return RightPress::Keep;
  return selected ? RightPress::Keep : RightPress::SelectOnly;
}

}  // namespace quova::views

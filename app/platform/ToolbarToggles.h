// Checkable actions shown in a tool bar take an assistive tool's toggle as a click. Qt's accessibility
// toggles a tool button without triggering the action it shows (only a click triggers it), so the page
// or mode the action stands for would never follow; after such a toggle the action is triggered, as a
// click would, and the action and its button end in the state a click leaves.
#pragma once

class QToolBar;

namespace quova {

// For the checkable actions the bar shows now.
void triggerActionsOnToggle(QToolBar* bar);

}  // namespace quova

// The click rules of the archive pane's content views, as pure functions: each takes what a press hit
// (an item or nothing, its name or its icon, whether it is selected, the modifiers, the click count,
// whether the format renames) and answers what the view does. The widgets call them from their event
// handlers and carry the answer out, so the tables in the tests cover the rules without widgets.
// Keys: Command is Ctrl (Qt::ControlModifier), Control is Meta (Qt::MetaModifier).
#pragma once

#include <Qt>

namespace quova::views {

enum class Press {
  PassThrough,       // the view's own handling (rubber band, deselection, double click, disclosure)
  SelectOnly,        // the item alone becomes the selection
  Toggle,            // the item leaves or joins the selection
  AddRange,          // the range from the anchor to the item, both included, joins the selection
  SetRange,          // the selection becomes the range from the anchor to the item
  Keep,              // the selection stays as it is (a drag may carry all of it)
  StartSelectTimer,  // in half a second the item alone becomes the selection
  StartRenameTimer,  // in half a second the item's name opens for editing
  Menu,              // the context menu (after the selection the outcome names)
  Ignore,            // nothing at all
};

struct PressInput {
  bool onItem = false;        // the press lies on an item (a row, a cell, an item view)
  bool onName = false;        // on the item's name (the text part)
  bool onContent = false;     // on the icon or the name (the row's cell answered a hit)
  bool onDisclosure = false;  // on the outline's expand arrow
  bool selected = false;      // the item is already selected
  bool canRename = false;     // the archive's format renames members
  bool editing = false;       // the item's name is being edited already
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  int clickCount = 1;
};

struct PressOutcome {
  Press action = Press::PassThrough;
  bool cancelTimer = false;        // a pending select or rename timer is cancelled first
  bool selectBeforeMenu = false;   // Menu: the item alone is selected first
  bool clearSelection = false;     // the owner's selection state is cleared (icons: empty space)
  bool renameNow = false;          // icons: the name opens for editing at once
  bool reportDoubleClick = false;  // icons: the owner hears of the double click
  bool operator==(const PressOutcome&) const = default;
};

// The icon grid (a press on an item view, then the grid's own rules).
PressOutcome iconPress(const PressInput& in);
// The outline of the folder tree.
PressOutcome outlinePress(const PressInput& in);
// The flat tables (the flat list and the cover flow's list).
PressOutcome tablePress(const PressInput& in);
// A column of the column browser.
PressOutcome browserPress(const PressInput& in);

enum class RightPress { Keep, SelectOnly, DeselectAll };
// The right press of the list views and the browser (then the menu shows).
RightPress listRightPress(bool selected, bool onContent);
RightPress browserRightPress(bool selected, bool onContent);
RightPress iconRightPress(bool onItem, bool selected);

}  // namespace quova::views

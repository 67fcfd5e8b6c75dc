// The click rules of the files pane's list, table and column views, as pure functions: each takes what
// a press hit (a row, its icon or name, whether it is selected, the modifiers, the click count) and
// answers what the view does; the widgets carry the answer out, so tables in the tests cover the rules.
// Keys: Command is Ctrl (Qt::ControlModifier), Control is Meta (Qt::MetaModifier).
#pragma once

#include <QString>
#include <Qt>

namespace quova::pane {

enum class Click {
  ViewsOwn,        // the view's own handling (double click, disclosure, rubber band)
  SelectOnly,      // the row alone becomes the selection
  ClearSelection,  // nothing stays selected
  Toggle,          // the row leaves or joins the selection
  AddRange,        // the rows from the anchor to the row join the selection
  SetRange,        // the selection becomes the rows from the anchor to the row
  DelayedSelect,   // in half a second the row alone becomes the selection
  DelayedRename,   // in half a second the row's name opens for editing
  ContextMenu,     // a context click (the right press rules, then the menu)
  SelectThenMenu,  // the row alone is selected, then the menu shows
  Nothing,
};

struct ClickInput {
  bool onRow = false;         // the press lies on a row
  bool hit = false;           // on the row's icon or name
  bool onName = false;        // on the name itself (the column browser's rename area)
  bool onDisclosure = false;  // on the outline's expand arrow
  bool selected = false;      // the row is already selected
  bool anySelected = false;   // some row is selected
  bool picker = false;        // the column browser serves the cloud picker
  bool leaf = false;          // the row's item is a leaf (a file)
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  int clickCount = 1;
};

struct ClickAnswer {
  Click action = Click::ViewsOwn;
  bool cancelTimer = false;  // a pending delayed select or rename is dropped first
  bool saveAsName = false;   // the picker's save-as name takes the row's name
  bool operator==(const ClickAnswer&) const = default;
};

// The list with expandable folders.
ClickAnswer outlineClick(const ClickInput& in);
// The flat list and the list under the flow.
ClickAnswer tableClick(const ClickInput& in);
// A column of the column browser.
ClickAnswer browserClick(const ClickInput& in);

enum class RightClick { Keep, SelectOnly, DeselectAll };
RightClick rightClick(bool selected, bool hit);
RightClick browserRightClick(bool selected, bool hit);

enum class Drag { ViewsOwn, SelectThenViewsOwn, Selection, Nothing };
// A drag from a row of the list or table: the selection goes out as files, except from a row the press
// did not hit that is not selected (the view's rubber band, that row selected first).
Drag rowDrag(bool onRow, bool hit, bool selected);
// The column browser: the selection, when there is one; none in the picker.
Drag browserDrag(bool picker, bool anySelected);
// The flow: the selection when the press was on the focused cover.
Drag flowDrag(int focusedIndex, int pressedIndex);

// The table's Left and Right keys step the selection among `count` items (-1: no change).
int tableArrowStep(Qt::Key key, int selectedIndex, int count);
// The column browser's Right key on a file moves down instead (a folder opens its column as usual).
bool browserRightMovesDown(Qt::KeyboardModifiers modifiers, bool activeIsFolder, int selectedCount, bool picker);

// The column browser's rename requests: an empty name keeps the editor open, and the same text given
// twice is asked for once.
class RenameRequests {
 public:
  // True when the name goes to the pane; false keeps the editor open.
  bool request(const QString& text);
  void reset() { last_.clear(); }

 private:
  QString last_;
};

}  // namespace quova::pane

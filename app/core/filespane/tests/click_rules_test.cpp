// The files pane's click rules as tables: the list's, the tables' and the column browser's presses, the
// right presses, what a drag carries, the tables' arrow keys, Right on a file in the columns, and the
// column browser's rename requests.
#include <gtest/gtest.h>

#include "core/filespane/PaneClickRules.h"

using namespace quova::pane;

namespace {

// The press tables feed hand-made ClickInput values to pure rule functions and compare the whole
// ClickAnswer, so the rules run without a window or a view. on() builds a press on a row and
// below() a press past the last one; a test then changes single fields for the cases these two
// don't cover. The drag, right press and arrow checks pass plain values instead. Only the rename
// requests keep state between calls, so the order of the lines in that last test matters.
constexpr auto None = Qt::NoModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
// Meta is what the tables' texts call Control, apart from Ctrl, which is Qt::ControlModifier.
// Mixing them up changes the answer: on an unselected outline row Meta opens the context menu and
// Ctrl toggles.
constexpr auto Meta = Qt::MetaModifier;

// The last two fields have defaults so that a row names them only where the browser's answer
// differs. The outline's and the table's rows leave both out.
struct Row {
  const char* what;
  ClickInput in;
  Click action;
  // Whether a waiting delayed click is dropped. It is true even for presses left to the view; the
  // browser's double click is the one row that expects false.
  bool cancel = true;
  bool saveAs = false;
};

// A press on a row. The hit also counts as being on the name, so a press on an icon has to clear
// onName afterwards.
ClickInput on(bool selected, bool hit, Qt::KeyboardModifiers m = None, int clicks = 1) {
  ClickInput in;
  in.onRow = true;
  in.hit = hit;
  in.onName = hit;
  in.selected = selected;
  // True for an unselected row too: the selection is then held by some other row, which gives
  // Shift a range to add to.
  in.anySelected = true;
  in.modifiers = m;
  in.clickCount = clicks;
  return in;
}

// onRow, hit and selected keep ClickInput's own defaults, so these cases also depend on a default
// input meaning no row.
ClickInput below(Qt::KeyboardModifiers m = None) {
  ClickInput in;
  in.modifiers = m;
  in.anySelected = true;
  return in;
}

}  // namespace

TEST(PaneClickRules, Outline) {
  // Without the disclosure flag the same input would select the row alone, as the table's empty
  // part case shows.
  ClickInput arrow = on(false, false);
  arrow.onDisclosure = true;
  // Differs from the plain Shift case in one field: with no selection there is no range to extend,
  // so AddRange becomes SelectOnly.
  ClickInput firstShift = on(false, true, Shift);
  firstShift.anySelected = false;
  const Row rows[] = {
      {"a double click is the view's, the timer dropped", on(true, true, None, 2), Click::ViewsOwn},
      {"the expand arrow is the view's", arrow, Click::ViewsOwn},
      {"Control is a context click", on(false, true, Meta), Click::ContextMenu},
      {"Shift adds the range", on(false, true, Shift), Click::AddRange},
      {"Shift with nothing selected selects the row", firstShift, Click::SelectOnly},
      {"Ctrl toggles a selected row", on(true, true, Ctrl), Click::Toggle},
      {"Ctrl toggles an unselected row", on(false, false, Ctrl), Click::Toggle},
      {"a selected row's name: the rename in half a second", on(true, true), Click::DelayedRename},
      {"a selected row's empty part: selected alone in half a second", on(true, false), Click::DelayedSelect},
      {"an unselected row is selected alone", on(false, true), Click::SelectOnly},
      {"an unselected row's empty part too", on(false, false), Click::SelectOnly},
      {"below the last row: nothing selected", below(), Click::ClearSelection},
      {"below the last row with Shift: no change", below(Shift), Click::Nothing},
      {"below the last row with Ctrl: no change", below(Ctrl), Click::Nothing},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The third member is fixed to false, as saveAs belongs to the browser's picker. The cancel
    // default means that each outline press here drops a waiting click.
    EXPECT_EQ(outlineClick(r.in), (ClickAnswer{r.action, r.cancel, false}));
  }
}

// Two answers part from the outline's: empty space and an unselected row's empty part stay with
// the view instead of changing the selection, and Meta selects the row before the menu comes.
TEST(PaneClickRules, Table) {
  const Row rows[] = {
      {"a double click is the view's", on(true, true, None, 2), Click::ViewsOwn},
      {"no hit on an unselected row is the table's", on(false, false), Click::ViewsOwn},
      {"below the last row is the table's", below(), Click::ViewsOwn},
      {"Control selects the row alone, then the menu", on(false, true, Meta), Click::SelectThenMenu},
      {"Shift adds the range", on(false, true, Shift), Click::AddRange},
      {"Ctrl toggles", on(true, true, Ctrl), Click::Toggle},
      {"a selected row's name: the rename in half a second", on(true, true), Click::DelayedRename},
      {"a selected row's empty part: selected alone in half a second", on(true, false), Click::DelayedSelect},
      {"an unselected row's name: selected alone", on(false, true), Click::SelectOnly},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(tableClick(r.in), (ClickAnswer{r.action, r.cancel, false}));
  }
}

TEST(PaneClickRules, ColumnBrowserAndItsPicker) {
  ClickInput icon = on(true, true);
  // Still a hit on a selected row, but off the name: that alone turns the delayed rename into a
  // delayed select.
  icon.onName = false;
  ClickInput pickedFile = on(true, true);
  pickedFile.picker = true;
  pickedFile.leaf = true;
  // The copy keeps picker set. It then changes two fields, leaf and selected, so this case is an
  // unselected folder, while the file before it is a selected leaf.
  ClickInput pickedFolder = pickedFile;
  pickedFolder.leaf = false;
  pickedFolder.selected = false;
  const Row rows[] = {
      {"a double click leaves the first click's timer running", on(true, true, None, 2), Click::ViewsOwn, false},
      {"below the last row is the column's", below(), Click::ViewsOwn},
      {"no hit on an unselected row is the column's", on(false, false), Click::ViewsOwn},
      {"Ctrl selects the row alone", on(false, true, Ctrl), Click::SelectOnly},
      {"Shift sets the range", on(false, true, Shift), Click::SetRange},
      {"an unselected row is the column's", on(false, true), Click::ViewsOwn},
      {"a selected name: the rename in half a second", on(true, true), Click::DelayedRename},
      {"a selected icon: selected alone in half a second", icon, Click::DelayedSelect},
      {"the picker never renames, and takes a file's name", pickedFile, Click::DelayedSelect, true, true},
      {"the picker takes no folder's name", pickedFolder, Click::ViewsOwn, true, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Here saveAs is compared as well: the picked file expects true and the other rows false.
    EXPECT_EQ(browserClick(r.in), (ClickAnswer{r.action, r.cancel, r.saveAs}));
  }
}

TEST(PaneClickRules, RightPressesAndDrags) {
  EXPECT_EQ(rightClick(true, false), RightClick::Keep);
  EXPECT_EQ(rightClick(false, true), RightClick::SelectOnly);
  EXPECT_EQ(rightClick(false, false), RightClick::DeselectAll);  // empty space, or a row's empty part
  EXPECT_EQ(browserRightClick(true, true), RightClick::Keep);
  EXPECT_EQ(browserRightClick(false, true), RightClick::SelectOnly);
  // The same two values give Keep from rightClick above, so the two functions can't replace each
  // other.
  EXPECT_EQ(browserRightClick(true, false), RightClick::DeselectAll);

  EXPECT_EQ(rowDrag(false, false, false), Drag::ViewsOwn);
  EXPECT_EQ(rowDrag(true, false, false), Drag::SelectThenViewsOwn);
  // Once the first value is true, either of the other two is enough to carry the selection; with
  // both false the row is selected first.
  EXPECT_EQ(rowDrag(true, true, false), Drag::Selection);
  EXPECT_EQ(rowDrag(true, false, true), Drag::Selection);
  EXPECT_EQ(browserDrag(false, true), Drag::Selection);
  EXPECT_EQ(browserDrag(false, false), Drag::ViewsOwn);
  // The first value wins over the second, which alone would have given Selection.
  EXPECT_EQ(browserDrag(true, true), Drag::Nothing);
  EXPECT_EQ(flowDrag(2, 2), Drag::Selection);
  EXPECT_EQ(flowDrag(2, 3), Drag::ViewsOwn);
  // Equal indexes are not enough: -1 and -1 match but stand for no item, so the view keeps the
  // drag.
  EXPECT_EQ(flowDrag(-1, -1), Drag::ViewsOwn);
}

TEST(PaneClickRules, ArrowKeys) {
  struct {
    Qt::Key key;
    // next is the index to go to, or -1 for no step. The ends don't wrap: Right at 4 of 5 gives
    // -1, not 0, and a start at -1 gives no step in either direction.
    int at, count, next;
  } const rows[] = {
      {Qt::Key_Right, 0, 5, 1}, {Qt::Key_Right, 4, 5, -1}, {Qt::Key_Left, 3, 5, 2},
      {Qt::Key_Left, 0, 5, -1}, {Qt::Key_Left, -1, 5, -1}, {Qt::Key_Right, -1, 5, -1},
  };
  for (const auto& r : rows) EXPECT_EQ(tableArrowStep(r.key, r.at, r.count), r.next) << r.at << " of " << r.count;
  EXPECT_TRUE(browserRightMovesDown(None, false, 1, false));
  // No selection counts like a single file here; two selected rows are what stops the move.
  EXPECT_TRUE(browserRightMovesDown(None, false, 0, false));
  EXPECT_FALSE(browserRightMovesDown(None, true, 1, false));   // a folder opens its column
  EXPECT_FALSE(browserRightMovesDown(None, false, 2, false));  // several selected
  EXPECT_FALSE(browserRightMovesDown(Shift, false, 1, false));
  EXPECT_FALSE(browserRightMovesDown(None, false, 1, true));   // the picker's columns
}

TEST(PaneClickRules, BrowserRenameRequests) {
  RenameRequests r;
  EXPECT_FALSE(r.request(""));  // an empty name keeps the editor open
  EXPECT_TRUE(r.request("notes.txt"));
  EXPECT_FALSE(r.request("notes.txt"));  // the same text twice: one request
  EXPECT_TRUE(r.request("notes2.txt"));
  // Forgets the last accepted text, so the name refused as a repeat a moment ago would now count
  // as a new request.
  r.reset();
  EXPECT_TRUE(r.request("notes2.txt"));
}

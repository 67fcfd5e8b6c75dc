// The content views' rules without widgets: a table of presses per view, the right presses, the
// picker's stepping with every third item allowed (Shift included), typed names, the search matcher
// and the cover flow's geometry.
#include <gtest/gtest.h>

#include "core/viewrules/ClickRules.h"
#include "core/viewrules/ItemStepping.h"
#include "core/viewrules/TypedNames.h"
#include "core/window/CoverFlowGeometry.h"
#include "core/window/EntrySearch.h"
#include "platform/ClickTimer.h"
#include "platform/Clock.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;
using namespace quova::views;

namespace {

constexpr auto kNone = Qt::NoModifier;
// The rows' "Command" is Qt's ControlModifier and their "Control" is MetaModifier, the mapping Qt
// itself uses on macOS. Swapping the two constants would send the toggle rows to the menu and the
// menu rows to the toggle.
constexpr auto kCmd = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtl = Qt::MetaModifier;

// One press and the answer expected of it; the text goes into the failure message, so it is what
// identifies a failing row.
struct Row {
  const char* what;
  PressInput in;
  Press action;
  bool cancelTimer;
};

// Builds a press that hits an item. The defaults describe a plain single click where renaming is
// possible, so a row names only what differs. The disclosure and editing flags have no parameter
// here and are set by the tests that need them.
PressInput On(bool selected, bool content, bool name, Qt::KeyboardModifiers m = kNone, bool rename = true, int clicks = 1) {
  PressInput in;
  in.onItem = true;
  in.selected = selected;
  in.onContent = content;
  in.onName = name;
  in.modifiers = m;
  in.canRename = rename;
  in.clickCount = clicks;
  return in;
}
PressInput Empty() { return PressInput{}; }

// The rule comes in as a function pointer, so the outline, table and browser share one runner. The
// checks are EXPECTs, so a wrong row does not hide the rows after it, and the enum is cast to int
// to be printed as a number.
void RunTable(const char* view, PressOutcome (*rule)(const PressInput&), const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    const PressOutcome out = rule(r.in);
    EXPECT_EQ(int(out.action), int(r.action)) << view << ": " << r.what;
    EXPECT_EQ(out.cancelTimer, r.cancelTimer) << view << ": " << r.what;
  }
}

// Beside the text, the selection decides: an unselected row lets the press through, while a
// selected one starts the select timer. On a selected name, canRename chooses between the rename
// timer and the select timer.
TEST(ClickRulesTest, OutlineRows) {
  PressInput disclosure = On(false, false, false);
  disclosure.onDisclosure = true;
  RunTable("outline", outlinePress, {
      {"double click leaves the timer", On(true, true, true, kNone, true, 2), Press::PassThrough, false},
      {"empty space", Empty(), Press::PassThrough, true},
      {"disclosure arrow", disclosure, Press::PassThrough, true},
      {"beside the text of an unselected row", On(false, false, false), Press::PassThrough, true},
      {"Control-click is the menu", On(false, true, true, kCtl), Press::Menu, true},
      {"Shift extends", On(false, true, true, kShift), Press::AddRange, true},
      {"Command toggles", On(true, true, true, kCmd), Press::Toggle, true},
      {"plain on unselected", On(false, true, true), Press::SelectOnly, true},
      {"plain on a selected name renames later", On(true, true, true), Press::StartRenameTimer, true},
      {"plain on a selected name without rename", On(true, true, true, kNone, false), Press::StartSelectTimer, true},
      {"plain beside a selected row's text", On(true, false, false), Press::StartSelectTimer, true},
  });
}

// Two answers differ from the outline's for the same input: a double click cancels the pending
// timer, and a selected name starts the rename timer even when canRename is false.
TEST(ClickRulesTest, TableRows) {
  RunTable("table", tablePress, {
      {"double click cancels the timer", On(true, true, true, kNone, true, 2), Press::PassThrough, true},
      {"triple click too", On(true, true, true, kNone, true, 3), Press::PassThrough, true},
      {"Control-click selects, then the menu", On(false, true, true, kCtl), Press::Menu, true},
      {"Shift extends", On(false, true, true, kShift), Press::AddRange, true},
      {"Command toggles", On(false, true, true, kCmd), Press::Toggle, true},
      {"plain on unselected", On(false, true, true), Press::SelectOnly, true},
      {"selected name: the timer, the controller decides", On(true, true, true, kNone, false), Press::StartRenameTimer, true},
      {"beside a selected row's text", On(true, false, false), Press::StartSelectTimer, true},
  });
  // Both views answer Control-click with Press::Menu, so the table of rows cannot tell them apart.
  // The difference is in selectBeforeMenu, which Row does not carry.
  EXPECT_TRUE(tablePress(On(false, true, true, kCtl)).selectBeforeMenu);
  EXPECT_FALSE(outlinePress(On(false, true, true, kCtl)).selectBeforeMenu);
}

// The modifiers work differently here: Command gives SelectOnly even on a selected cell, where the
// outline toggles, and Shift gives SetRange instead of AddRange. A plain press on an unselected
// cell is passed through, not turned into SelectOnly.
TEST(ClickRulesTest, BrowserRows) {
  RunTable("browser", browserPress, {
      {"double click leaves the timer", On(true, true, true, kNone, true, 2), Press::PassThrough, false},
      {"no cell", Empty(), Press::PassThrough, true},
      {"beside the text, unselected", On(false, false, false), Press::PassThrough, true},
      {"Command selects it alone", On(true, true, true, kCmd), Press::SelectOnly, true},
      {"Shift selects the range", On(false, true, true, kShift), Press::SetRange, true},
      {"selected name renames later", On(true, true, true), Press::StartRenameTimer, true},
      {"selected icon selects later", On(true, true, false), Press::StartSelectTimer, true},
      {"selected name, no rename", On(true, true, true, kNone, false), Press::StartSelectTimer, true},
      {"unselected", On(false, true, true), Press::PassThrough, true},
  });
}

// Icons rename at once instead of starting a timer, so these rows check renameNow and
// reportDoubleClick in place of cancelTimer and cannot go through RunTable.
TEST(ClickRulesTest, IconRows) {
  struct IconRow {
    const char* what;
    PressInput in;
    Press action;
    bool renameNow, reportDouble;
  };
  // Apart from the editing flag this is the same press as the row that renames at once, so the
  // flag alone must keep a second rename from starting.
  PressInput editing = On(true, true, true);
  editing.editing = true;
  const std::vector<IconRow> rows = {
      {"plain on unselected", On(false, true, false), Press::SelectOnly, false, false},
      {"plain on a selected one keeps the selection", On(true, true, false), Press::Keep, false, false},
      {"name of a selected one renames at once", On(true, true, true), Press::Keep, true, false},
      {"name, no rename support", On(true, true, true, kNone, false), Press::Keep, false, false},
      {"double click on the name of a selected one: no double click", On(true, true, true, kNone, true, 2),
       Press::Keep, true, true},
      {"double click without rename support is not reported", On(true, true, true, kNone, false, 2), Press::Keep,
       false, false},
      {"already editing", editing, Press::Keep, false, false},
      {"second click of a double click on an unselected name", On(false, true, true, kNone, true, 2),
       Press::SelectOnly, false, true},
      {"Command toggles", On(true, true, false, kCmd), Press::Toggle, false, false},
      {"Shift toggles too", On(false, true, false, kShift), Press::Toggle, false, false},
      {"Control-click menu", On(false, true, false, kCtl), Press::Menu, false, false},
  };
  for (const IconRow& r : rows) {
    const PressOutcome out = iconPress(r.in);
    EXPECT_EQ(int(out.action), int(r.action)) << r.what;
    EXPECT_EQ(out.renameNow, r.renameNow) << r.what;
    EXPECT_EQ(out.reportDoubleClick, r.reportDouble) << r.what;
  }
  // The double click on the name of a selected item starts the edit and is reported.
  EXPECT_TRUE(iconPress(On(true, true, true, kNone, true, 2)).reportDoubleClick);
  // PassThrough by itself says nothing about the selection; the separate clearSelection flag is
  // what empties it on a press beside the icons.
  const PressOutcome empty = iconPress(Empty());
  EXPECT_EQ(empty.action, Press::PassThrough);
  EXPECT_TRUE(empty.clearSelection);
}

TEST(ClickRulesTest, RightPresses) {
  // The two flags do not mean the same to each rule: (true, false) gives Keep for the list,
  // DeselectAll for the browser and SelectOnly for the icons. A call cannot be moved from one rule
  // to another with its arguments unchanged.
  EXPECT_EQ(listRightPress(true, false), RightPress::Keep);
  EXPECT_EQ(listRightPress(false, true), RightPress::SelectOnly);
  EXPECT_EQ(listRightPress(false, false), RightPress::DeselectAll);
  EXPECT_EQ(browserRightPress(true, true), RightPress::Keep);
  EXPECT_EQ(browserRightPress(false, true), RightPress::SelectOnly);
  EXPECT_EQ(browserRightPress(true, false), RightPress::DeselectAll);
  EXPECT_EQ(iconRightPress(true, false), RightPress::SelectOnly);
  EXPECT_EQ(iconRightPress(true, true), RightPress::Keep);
}

TEST(ItemSteppingTest, EveryThirdItemAllowed) {
  // Of ten items this allows 0, 3, 6 and 9. An empty Allowed, written {} below, lets every item
  // through.
  const Allowed third = [](int i) { return i % 3 == 0; };
  // The range takes both ends.
  EXPECT_EQ(indexSetFromIndex(3, 9, third), (QList<int>{3, 6, 9}));
  // The ends may come in either order; the result is ascending all the same.
  EXPECT_EQ(indexSetFromIndex(9, 3, {}), (QList<int>{3, 4, 5, 6, 7, 8, 9}));
  struct Step {
    int index, count, expected;
  };
  // The walk repeats the whole step until it meets an allowed item: from 1 by 4 it passes 5 and
  // takes 9, not the nearer 6. A step past the end is held at the edge, so 8 by 4 would be 12 and
  // becomes 9, and 0 by -1 stays at 0.
  for (const Step& s : std::vector<Step>{{0, 1, 3}, {3, 1, 6}, {9, 1, 9}, {9, -1, 6}, {0, -1, 0}, {1, 4, 9}, {9, 4, 9}, {8, 4, 9}}) {
    EXPECT_EQ(indexOfItemAfterIndex(s.index, s.count, 10, third), s.expected) << s.index << " by " << s.count;
  }
  // With no items, or none allowed, the walk has to end with kNotFound instead of turning between
  // the edges for ever.
  EXPECT_EQ(indexOfItemAfterIndex(0, 1, 0, third), kNotFound);
  EXPECT_EQ(indexOfItemAfterIndex(0, 1, 10, [](int) { return false; }), kNotFound);
  EXPECT_EQ(indexOfItemAfterIndex(4, 1, 10, {}), 5);
  EXPECT_EQ(indexOfItemAfterIndex(9, 1, 10, {}), 9);  // turns at the edge and takes the last inside

  // The grid moved the selection onto a disallowed item: the step goes on to the next allowed one.
  EXPECT_EQ(stepSelection({4}, Arrow::Right, false, 4, 12, third), (QList<int>{6}));
  // The index passed in is where the grid has already put the selection. Going left, 3 is the
  // first allowed item after 4; going right, 5 is passed over for 6.
  EXPECT_EQ(stepSelection({4}, Arrow::Left, false, 4, 12, third), (QList<int>{3}));
  EXPECT_EQ(stepSelection({7}, Arrow::Down, false, 4, 12, third), (QList<int>{3}));  // 11, the edge, back by 11, 7, 3
  EXPECT_EQ(stepSelection({5}, Arrow::Up, false, 4, 12, third), (QList<int>{0}));  // 1, the edge at 0
  // Shift: the range from the last selected to the found item, both ends, joins the allowed selection.
  EXPECT_EQ(stepSelection({3, 4}, Arrow::Right, true, 4, 12, third), (QList<int>{3, 6}));
  // The last selected is 1, and the step passes 2 and finds 3. The range 1 to 3 adds only 3, the
  // old selection keeps 0, and 1 drops out because it is not allowed.
  EXPECT_EQ(stepSelection({0, 1}, Arrow::Right, true, 4, 12, third), (QList<int>{0, 3}));
  // Already allowed at both ends: nothing more.
  EXPECT_EQ(stepSelection({3, 6}, Arrow::Right, false, 4, 12, third), (QList<int>{3, 6}));
  EXPECT_EQ(stepSelection({}, Arrow::Right, false, 4, 0, third), (QList<int>{}));
}

// Entry paths separate their folders with "/", so a slash left in a typed name would read as
// another folder level. An empty name comes back empty, not replaced by another.
TEST(TypedNamesTest, SlashesBecomeDashes) {
  EXPECT_EQ(sanitizedTypedName("a/b"), "a-b");
  EXPECT_EQ(sanitizedTypedName("a\\b/c"), "a-b-c");
  EXPECT_EQ(sanitizedTypedName("plain name.txt"), "plain name.txt");
  EXPECT_EQ(sanitizedTypedName(""), "");
}

TEST(EntrySearchTest, WildcardsAndTheFolderPrefix) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // The pattern has to cover the whole text, ignoring case: "*" takes any run, even an empty one,
  // and "?" exactly one character. Brackets, dots and plus signs stand for themselves, so "[a]"
  // matches the text "[a]" and not "a".
  for (const Case& c : std::vector<Case>{{"*read*", "README.txt", true},
                                         {"*read*", "thread.c", true},
                                         {"*read*", "red.txt", false},
                                         {"a?c", "abc", true},
                                         {"a?c", "ac", false},
                                         {"a?c", "abbc", false},
                                         {"*.TXT", "x.txt", true},
                                         {"*", "", true},
                                         {"a*b*c", "aXbYc", true},
                                         {"a*b*c", "aXcYb", false},
                                         {"[a]", "a", false},
                                         {"[a]", "[a]", true},
                                         {"(.+)*", "(.+)zz", true}}) {
    EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
  // The typed text may stand anywhere in the name and ignores case, and subfolders of the prefix
  // are searched too, as thread.c in src/lib/ shows.
  const EntrySearch search("src/", "read");
  EXPECT_TRUE(search.matches("src/README.txt", "README.txt"));
  EXPECT_TRUE(search.matches("src/lib/thread.c", "thread.c"));
  EXPECT_FALSE(search.matches("other/README.txt", "README.txt"));
  EXPECT_FALSE(search.matches("src/", "src"));
  // The folder is an exact prefix: "a*" is no pattern there, and "docs/" is not "Docs/".
  EXPECT_FALSE(EntrySearch("a*/", "x").matches("ab/x", "x"));
  EXPECT_TRUE(EntrySearch("a*/", "x").matches("a*/x", "x"));
  EXPECT_FALSE(EntrySearch("docs/", "x").matches("Docs/x", "x"));
  // An empty folder prefix puts no limit on the path.
  EXPECT_TRUE(EntrySearch("", "x").matches("Docs/x", "x"));
  EXPECT_TRUE(EntrySearch("", "?").matches("a", "a"));
  EXPECT_FALSE(EntrySearch("", "??").matches("a", "a"));
}

TEST(CoverFlowGeometryTest, PlacesAndHits) {
  // Ten covers with the focus on index 4, in a view 800 wide, so the focused one is centred at x =
  // 400.
  const CoverFlowGeometry g(QSizeF(800, 300), 10, 4);
  const CoverPlace focused = g.place(4);
  EXPECT_NEAR(focused.rect.center().x(), 400, 0.01);
  EXPECT_EQ(focused.shade, 0.0);
  const CoverPlace left = g.place(3), right = g.place(5), far = g.place(8);
  EXPECT_LT(left.rect.width(), focused.rect.width());
  EXPECT_LT(left.rect.center().x(), 400);
  EXPECT_GT(right.rect.center().x(), 400);
  // Neighbours lie at equal distances on both sides; the tolerance allows for floating-point
  // rounding.
  EXPECT_NEAR(400 - left.rect.center().x(), right.rect.center().x() - 400, 0.01);
  EXPECT_GT(far.shade, right.shade);
  EXPECT_EQ(left.rect.bottom(), focused.rect.bottom());
  // The focused cover is painted last and wins where covers overlap.
  const QList<CoverPlace> order = g.paintOrder();
  ASSERT_FALSE(order.isEmpty());
  EXPECT_EQ(order.last().index, 4);
  EXPECT_EQ(g.cellIndexAtLocation(focused.rect.center()), 4);
  // A point just inside the lower left corner still belongs to the focused cover, so hit testing
  // has to follow the paint order from the top down.
  EXPECT_EQ(g.cellIndexAtLocation(QPointF(focused.rect.left() + 1, focused.rect.bottom() - 1)), 4);
  EXPECT_EQ(g.cellIndexAtLocation(QPointF(right.rect.right() - 1, right.rect.center().y())), 5);
  EXPECT_EQ(g.cellIndexAtLocation(QPointF(400, 295)), -1);
  EXPECT_GT(g.titleRect().top(), focused.rect.bottom());
  // Valid indexes are 0 to 9; one past the end gives an empty rectangle.
  EXPECT_TRUE(g.place(10).rect.isEmpty());
  EXPECT_TRUE(CoverFlowGeometry(QSizeF(800, 300), 0, 0).paintOrder().isEmpty());
  // A focus beyond the last cover is brought back to it: 9 of 3 covers becomes 2.
  EXPECT_EQ(CoverFlowGeometry(QSizeF(800, 300), 3, 9).focused(), 2);

  using K = CoverFlowGeometry::Key;
  // The arrow keys stop at the ends and do not wrap round. With no covers there is nothing to
  // focus, and the answer is -1, as for a point that hits no cover.
  EXPECT_EQ(CoverFlowGeometry::focusAfterKey(0, 5, K::Left), 0);
  EXPECT_EQ(CoverFlowGeometry::focusAfterKey(4, 5, K::Right), 4);
  EXPECT_EQ(CoverFlowGeometry::focusAfterKey(2, 5, K::Home), 0);
  EXPECT_EQ(CoverFlowGeometry::focusAfterKey(2, 5, K::End), 4);
  EXPECT_EQ(CoverFlowGeometry::focusAfterKey(0, 0, K::End), -1);
}

TEST(ClickTimerTest, RunsOnceAfterHalfASecondUnlessCancelled) {
  FakeClock clock;
  // The fake clock is installed before the first start, so time passes only through advance() and
  // the test never really waits.
  Clock::setShared(&clock);
  int fired = 0;
  {
    ClickTimer timer;
    timer.start([&] { ++fired; });
    // 499 ms and then 1 ms more pin the delay to 500 ms from both sides.
    clock.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(fired, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isPending());
    timer.start([&] { ++fired; });
    // The different increments tell which callback ran: 1 + 10 gives 11, whereas 12 would mean
    // that the replaced one had fired as well.
    timer.start([&] { fired += 10; });  // replaces the first
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(fired, 11);
    timer.start([&] { ++fired; });
    timer.cancel();
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(fired, 11);
    // Left pending on purpose as the block ends, so that the timer is destroyed before its time is
    // up.
    timer.start([&] { ++fired; });
  }
  clock.advance(std::chrono::milliseconds(600));  // a destroyed timer never fires
  EXPECT_EQ(fired, 11);
  // The clock is a local of this test, so the shared pointer must be cleared before it goes out of
  // scope, or later users would reach a destroyed object.
  Clock::setShared(nullptr);
}

}  // namespace

// The deletion schedule's three windows over the real store, offscreen, with a fixed clock: days typed
// past the cap, the add dialog's first day, the list's controls for checked entries with equal and with
// different days left, applying a new day and taking entries out, a click on a row, sorting, the
// change dialog, one dialog for several items, the failed list's delete, and the empty-days alert.
// Each window state is saved as a screen in the light and the dark look.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "core/deletion/DeletionCheckedRows.h"
#include "core/deletion/DeletionExpiry.h"
#include "core/deletion/DeletionScheduleListRules.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/common/QXCheckboxCellView.h"
#include "ui/common/QXIntOnlyTextField.h"
#include "ui/deletion/DeletionDaysRow.h"
#include "ui/deletion/QXScheduleForDeletionConfigWindowController.h"
#include "ui/deletion/QXScheduleForDeletionFailedDetailWindowController.h"
#include "ui/deletion/QXScheduleForDeletionWindowController.h"

using namespace quova;
using Store = QXScheduleForDeletionHelper;

namespace {

// Drives the deletion windows against the real store while the fixture swaps in a settings file, a
// fixed clock, a scheduler and a scripted prompter as the shared services. A test first puts
// entries into the store, then builds a window, which reads them, then calls its actions or sends
// key and mouse events, and finally compares widgets and stored records. Each prompt has to be
// announced before the action that raises it, and an announced prompt that does not come fails the
// test at tear-down. The two rule tests do without the fixture and check the plain date, check and
// control logic. Expected dates count from this day.
const QDate kToday(2026, 3, 7);

// The shared services receive the addresses of this fixture's members, so they are registered in
// SetUp and unregistered in TearDown, while the members are still alive.
class DeletionWindows : public ::testing::Test {
 protected:
  // The folder is made before the settings object that names a file in it. The services are
  // registered before a test body runs, because windows and store calls look them up through the
  // shared accessors.
  void SetUp() override {
    QDir().mkpath(QDir::tempPath() + "/s4d");
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QDir::tempPath() + "/s4d/Quova.ini"));
    Clock::setShared(&clock);
    Scheduler::setShared(&scheduler);
    // Turns a complaint from the prompter into a test failure that carries its reason, without
    // stopping the test at that point.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  void TearDown() override {
    // Catches the opposite case as well: a prompt that was announced but not shown is still in the
    // queue here.
    EXPECT_EQ(prompter.remaining(), 0u);
    Prompter::setShared(nullptr);
    Scheduler::setShared(nullptr);
    Clock::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // Expiry falls at 23:59 local time of the day, the same moment the expiry rules give, so the
  // results can be compared with whole stored dates. A negative number gives a day already past.
  static QDateTime inDays(int days) { return QDateTime(kToday.addDays(days), QTime(23, 59), Qt::LocalTime); }
  // Uses the store's own day string, so an expected label follows the store's format instead of
  // repeating it by hand.
  static QString keyIn(int days) { return Store::getDateStringFromDate(inDays(days)); }
  // Makes a real file of one byte. The parent folder is created from the full path, so a name such
  // as "several/fresh.txt" works too.
  QString file(const QString& name) {
    const QString p = QDir::tempPath() + "/files/" + name;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    return p;
  }
  // Writes to the store directly, without a dialog. Call it before building a window that should
  // show the entry, since the window reads the store when it is made.
  QString schedule(const QString& name, int days) {
    const QString p = file(name);
    Store::addDeletionScheduledForNode(DeletionNode::local(p), inDays(days));
    return p;
  }
  // A cell without an item adds an empty string, so an index in the result is still the row
  // number.
  static QStringList column(QTableWidget* t, int c) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) out << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
  }
  // Gives false both for an unchecked box and for a cell that holds no check box cell, so only a
  // true result proves that the box is there.
  static bool checkedAt(QTableWidget* t, int row) {
    auto* cell = qobject_cast<QXCheckboxCellView*>(t->cellWidget(row, 0));
    return cell && cell->checkBox()->isChecked();
  }
  // Compares the whole path in column 1 and gives -1 when it is not listed. Rows move with sorting
  // and reloading, so look the row up again after either.
  static int rowOf(QTableWidget* t, const QString& path) { return int(column(t, 1).indexOf(path)); }
  // Sends key events, as a user would, so the field's handling runs after each key. The selected
  // text is deleted first, which lets an empty text leave the field empty.
  static void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }
  // Waits for the alert posted to the main thread.
  void waitForAlerts() { EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 2000)); }
  // Looks for a part of a line in the whole log, so a line from an earlier prompt in the same test
  // matches as well.
  bool logHas(const QString& text) const {
    for (const QString& line : prompter.log())
      if (line.contains(text)) return true;
    return false;
  }

  // Noon lies well before the 23:59 expiry, so an entry scheduled for today is not yet due.
  FakeClock clock{QDateTime(kToday, QTime(12, 0), Qt::LocalTime)};
  RecordingScheduler scheduler;
  ScriptedPrompter prompter;
};

}  // namespace

// Runs at 9:00 and still expects 23:59, which shows that the hour of the clock does not enter into
// the expiry.
TEST(DeletionWindowRules, DaysAndDates) {
  FakeClock clock{QDateTime(kToday, QTime(9, 0), Qt::LocalTime)};
  // The clock is a local variable here and no fixture cleans up, so the test takes the
  // registration back itself at its end.
  Clock::setShared(&clock);
  EXPECT_EQ(DeletionExpiry::expireDateForDays(0), QDateTime(kToday, QTime(23, 59), Qt::LocalTime));
  // 24 days remain in March after the 7th, and 6 more lead to April 6.
  EXPECT_EQ(DeletionExpiry::expireDateForDays(30), QDateTime(QDate(2026, 4, 6), QTime(23, 59), Qt::LocalTime));
  // 1825 is five times 365, but 29 February 2028 lies in between, so the result is March 6, one
  // day short of the same date in 2031. The string has month, day and year without leading zeros.
  EXPECT_EQ(DeletionExpiry::dateStringForDays(1825), "3-6-2031");
  const struct {
    const char* typed;
    const char* shown;
  } caps[] = {{"", ""}, {"7", "7"}, {"1825", "1825"}, {"1826", "1825"}, {"2000", "1825"},
              {"99999999999999999999", "1825"}, {"01826", "1825"}, {"0", "0"}};
  // The cap works on the number and not on the length: "01826" has five digits and becomes "1825".
  // The row of twenty nines does not fit a 64-bit integer and must still end at the cap. An empty
  // text stays empty and does not turn into "0".
  for (const auto& c : caps) EXPECT_EQ(DeletionExpiry::cappedDaysText(c.typed), c.shown) << c.typed;
  // An empty text gives no value at all, which keeps it apart from 0 days, meaning today.
  EXPECT_FALSE(DeletionExpiry::daysFromText(""));
  EXPECT_EQ(DeletionExpiry::daysFromText("2000"), 1825);
  Clock::setShared(nullptr);
}

// Checks the two helpers behind the list without a window: the set of checked rows, and the rules
// that turn the checked entries' days left into control states and an apply action.
TEST(DeletionWindowRules, CheckedRowsAndTheListsControls) {
  DeletionCheckedRows rows;
  rows.setRows({"a", "b"});
  EXPECT_EQ(rows.selectButtonTitle(), "Select All");
  rows.toggle("a");
  EXPECT_EQ(rows.selectButtonTitle(), "Select All");
  rows.toggle("b");
  EXPECT_EQ(rows.selectButtonTitle(), "Deselect All");
  // With all rows checked this clears them; with none checked, the next call checks them all.
  rows.toggleAll();
  EXPECT_FALSE(rows.anyChecked());
  rows.toggleAll();
  EXPECT_EQ(rows.checkedRows(), QStringList({"a", "b"}));
  rows.setRows({"b", "c"});  // a row that went keeps no check
  EXPECT_EQ(rows.checkedRows(), QStringList({"b"}));

  // With no entry checked the controls are off, yet the change option stays the chosen one, ready
  // for the first check.
  const auto none = DeletionScheduleListRules::controlsFor({});
  EXPECT_FALSE(none.enabled);
  EXPECT_TRUE(none.changeChosen);
  // Two entries with 4 days each share one value, so the days can be shown and edited for both.
  const auto equal = DeletionScheduleListRules::controlsFor({4, 4});
  EXPECT_TRUE(equal.dateOptionsEnabled && equal.changeChosen && !equal.multipleDays);
  // With 3 and 5 days left there is no common value to show: the days read "0", the date is empty
  // and the change option is off. The controls as a whole stay enabled, which leaves removal
  // possible.
  const auto different = DeletionScheduleListRules::controlsFor({3, 5});
  EXPECT_TRUE(different.enabled);
  EXPECT_FALSE(different.dateOptionsEnabled || different.changeOptionEnabled || different.changeChosen);
  EXPECT_EQ(different.daysText, "0");
  EXPECT_TRUE(different.dateLabel.isEmpty());

  using A = DeletionListApply;
  // The removal choice is settled before the days are looked at, so an empty field does not block
  // it. With the change option chosen, entries with different days just refresh the list, an empty
  // text is refused, and "10" is applied.
  EXPECT_EQ(DeletionScheduleListRules::applyFor(false, false, ""), A::AskRemove);
  EXPECT_EQ(DeletionScheduleListRules::applyFor(true, true, "0"), A::RefreshOnly);
  EXPECT_EQ(DeletionScheduleListRules::applyFor(true, false, ""), A::EmptyDays);
  EXPECT_EQ(DeletionScheduleListRules::applyFor(true, false, "10"), A::Change);
}

// The same typing and stepping runs through the list and both dialogs, so a days row that is wired
// differently in one of them shows up under its name.
TEST_F(DeletionWindows, DaysTypedPastTheCapShow1825InEveryField) {
  schedule("listed.txt", 3);
  const QString scheduled = schedule("scheduled.txt", 9);
  QXScheduleForDeletionWindowController list;
  // The list's days field is disabled until an entry is checked, so without this the typing below
  // would have no effect there. Which of the two entries sits in row 0 does not matter.
  list.checkBoxClicked(0);
  QXScheduleForDeletionConfigWindowController add(DeletionNode::local(file("new.txt")));
  QXScheduleForDeletionConfigWindowController change(DeletionNode::local(scheduled));
  const struct {
    const char* name;
    DeletionDaysRow* row;
    QString suffix;
  } cases[] = {{"list", list.daysRow(), ""}, {"add", add.addDaysRow(), ")"}, {"change", change.changeDaysRow(), ")"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The keys arrive one by one: 2, 20 and 200 are under the cap, and the last 0 makes 2000,
    // which the field replaces with 1825.
    type(c.row->daysField(), "2000");
    EXPECT_EQ(c.row->daysField()->text(), "1825");
    // Field, stepper, label and date are checked apart, because each could keep the uncapped
    // number on its own.
    EXPECT_EQ(c.row->stepper()->value(), 1825);
    EXPECT_EQ(c.row->dateLabel()->text(), keyIn(1825) + c.suffix);
    EXPECT_EQ(c.row->expireDate(), inDays(1825));
    // The stepper stops at the cap and writes its value into the field.
    QTest::mouseClick(c.row->stepper()->upButton(), Qt::LeftButton);
    EXPECT_EQ(c.row->daysField()->text(), "1825");
    QTest::mouseClick(c.row->stepper()->downButton(), Qt::LeftButton);
    // One step down from 1825 gives 1824, which also proves that the stepper had followed the
    // typed value and did not start from an older one.
    EXPECT_EQ(c.row->daysField()->text(), "1824");
    EXPECT_EQ(c.row->dateLabel()->text(), keyIn(1824) + c.suffix);
  }
  qvtest::SaveScreens(&add, "deletion-add-capped");
}

// Follows one dialog through a refused and then an accepted add, so it also checks that a refusal
// leaves the dialog usable.
TEST_F(DeletionWindows, TheAddDialogStartsAtThirtyDaysAndAddsTheItem) {
  const QString path = file("report.txt");
  QXScheduleForDeletionConfigWindowController dialog(DeletionNode::local(path));
  EXPECT_FALSE(dialog.underScheduleDeletion());
  EXPECT_EQ(dialog.windowTitle(), "Add to the Deletion Schedule");
  // A dialog for an unscheduled item has no edit view, so code that reaches for that view has to
  // expect null.
  EXPECT_EQ(dialog.editView(), nullptr);
  EXPECT_EQ(dialog.addDaysRow()->dateLabel()->text(), keyIn(30) + ")");
  EXPECT_EQ(dialog.addDaysRow()->daysField()->text(), "30");
  EXPECT_EQ(dialog.expireDate(), inDays(30));
  qvtest::SaveScreens(&dialog, "deletion-add");

  // An empty field is refused with the alert, later on the main thread, and nothing is stored.
  type(dialog.addDaysRow()->daysField(), "");
  // Announced before the action. The alert itself is posted, so it appears once the event loop
  // runs in the wait below.
  prompter.expectAlert("Quova", "OK");
  dialog.addAction();
  waitForAlerts();
  EXPECT_TRUE(logHas("Expiration days cannot be empty."));
  EXPECT_FALSE(Store::hasDeletionScheduledForPath(path));
  // The result is still 0, the value of a dialog that has not been accepted.
  EXPECT_EQ(dialog.result(), 0);

  type(dialog.addDaysRow()->daysField(), "12");
  dialog.addAction();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const auto record = Store::findScheduledItemWithFullPath(path);
  // Stops the test here when there is no record, since the next line dereferences it.
  ASSERT_TRUE(record);
  EXPECT_EQ(record->expireDate, inDays(12));
}

// Each block builds its own dialog, so the second one starts from what the first one stored.
TEST_F(DeletionWindows, TheChangeDialogChangesTheDayOrTakesTheItemOut) {
  const QString path = schedule("plan.txt", 6);
  {
    QXScheduleForDeletionConfigWindowController dialog(DeletionNode::local(path));
    EXPECT_TRUE(dialog.underScheduleDeletion());
    EXPECT_EQ(dialog.windowTitle(), "Change the Deletion Schedule");
    // The mirror of the add case: a scheduled item gets the edit view and the add view is null.
    EXPECT_EQ(dialog.addToView(), nullptr);
    // The entry lies 6 days after the fixed clock's day, and the field opens with that distance.
    EXPECT_EQ(dialog.changeDaysRow()->daysField()->text(), "6");
    EXPECT_EQ(dialog.changeDaysRow()->dateLabel()->text(), keyIn(6) + ")");
    EXPECT_TRUE(dialog.changeExpirationBtn()->isChecked());
    EXPECT_FALSE(dialog.removeExpireDateLabel()->isEnabled());
    qvtest::SaveScreens(&dialog, "deletion-change");
    type(dialog.changeDaysRow()->daysField(), "7");
    dialog.changeExpireDateAction();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Store::findScheduledItemWithFullPath(path)->expireDate, inDays(7));
  }
  {
    QXScheduleForDeletionConfigWindowController dialog(DeletionNode::local(path));
    // Clicks the button instead of setting its state, so the handler that switches the two option
    // areas runs too.
    dialog.removeExpirationBtn()->click();
    EXPECT_FALSE(dialog.changeExpireDateView()->isEnabled());
    EXPECT_TRUE(dialog.removeExpireDateLabel()->isEnabled());
    qvtest::SaveScreens(&dialog, "deletion-change-remove");
    // "No" leaves the dialog open and the item scheduled; "Yes" takes it out and closes.
    prompter.expectAlert("Quova", "No, leave it in the deletion schedule");
    dialog.changeExpireDateAction();
    // After "No" the dialog has no accepted result, and the same dialog is used again for "Yes"
    // below.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(Store::hasDeletionScheduledForPath(path));
    EXPECT_TRUE(logHas("Are you sure you want to remove the file/folder from the deletion schedule?"));
    prompter.expectAlert("Quova", "Yes, remove it from the deletion schedule");
    dialog.changeExpireDateAction();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(Store::hasDeletionScheduledForPath(path));
  }
}

// Several items share one dialog: the add view while any of them is not scheduled (a scheduled one
// moves to the day added), the change view once all are, and a change or a removal applies to each.
TEST_F(DeletionWindows, SeveralItemsAreAddedChangedAndTakenOutTogether) {
  // One item is new and the other already lies 6 days ahead, the mixed case that decides which
  // view is built.
  const QString fresh = file("several/fresh.txt");
  const QString planned = schedule("several/planned.txt", 6);
  const QList<DeletionNode> nodes = {DeletionNode::local(fresh), DeletionNode::local(planned)};
  {
    QXScheduleForDeletionConfigWindowController dialog(nodes);
    EXPECT_FALSE(dialog.underScheduleDeletion());
    EXPECT_EQ(dialog.windowTitle(), "Add to the Deletion Schedule");
    // Ends the test when the view is null, as the loop below searches inside it.
    ASSERT_NE(dialog.addToView(), nullptr);
    QStringList texts;
    for (const QLabel* l : dialog.addToView()->findChildren<QLabel*>()) texts << l->text();
    // The number of items is part of the sentence. On a mismatch the message prints the labels
    // that were found.
    EXPECT_TRUE(texts.contains("Delete these 2 items from your computer or cloud in:")) << texts.join('|').toStdString();
    qvtest::SaveScreens(&dialog, "deletion-add-several");
    type(dialog.addDaysRow()->daysField(), "9");
    dialog.addAction();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // The new item is added and the scheduled one moves from day 6 to day 9, so both must now hold
  // the same date.
  for (const QString& p : {fresh, planned}) {
    const auto record = Store::findScheduledItemWithFullPath(p);
    ASSERT_TRUE(record) << p.toStdString();
    EXPECT_EQ(record->expireDate, inDays(9)) << p.toStdString();
  }
  // Each path is listed once, the moved one no longer under its old day.
  QStringList listed;
  for (const auto& item : Store::allScheduledItems()) listed << item.fullPath;
  listed.sort();
  // The store's order is not part of the check: the list was sorted, and "fresh" comes before
  // "planned" in the same folder.
  EXPECT_EQ(listed, (QStringList{fresh, planned}));
  {
    QXScheduleForDeletionConfigWindowController dialog(nodes);
    EXPECT_TRUE(dialog.underScheduleDeletion());
    EXPECT_EQ(dialog.windowTitle(), "Change the Deletion Schedule");
    // Both entries now share day 9, so the dialog can open with one number for the two.
    EXPECT_EQ(dialog.changeDaysRow()->daysField()->text(), "9");
    type(dialog.changeDaysRow()->daysField(), "4");
    dialog.changeExpireDateAction();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(Store::findScheduledItemWithFullPath(fresh)->expireDate, inDays(4));
  EXPECT_EQ(Store::findScheduledItemWithFullPath(planned)->expireDate, inDays(4));
  {
    QXScheduleForDeletionConfigWindowController dialog(nodes);
    dialog.removeExpirationBtn()->click();
    EXPECT_EQ(dialog.removeExpireDateLabel()->text(), "The items stay where they are.");
    // One question covers both items, so a single prompt is announced for the two removals.
    prompter.expectAlert("Quova", "Yes, remove it from the deletion schedule");
    dialog.changeExpireDateAction();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(Store::hasDeletionScheduledForPath(fresh));
  EXPECT_FALSE(Store::hasDeletionScheduledForPath(planned));
}

// Goes from nothing checked to one entry, then to two with different days, and ends with an empty
// list, using the same window throughout.
TEST_F(DeletionWindows, TheListsControlsFollowTheCheckedEntries) {
  const QString three = schedule("three.txt", 3), five = schedule("five.txt", 5);
  QXScheduleForDeletionWindowController list;
  QTableWidget* t = list.tableView();
  ASSERT_EQ(t->rowCount(), 2);
  EXPECT_FALSE(list.changeExpirationBtn()->isEnabled());
  EXPECT_FALSE(list.daysRow()->daysField()->isEnabled());
  // Select All depends on there being rows, not on checks, so it is available while the options
  // are still off.
  EXPECT_TRUE(list.selectAllBtn()->isEnabled());
  qvtest::SaveScreens(&list, "deletion-list");

  list.checkBoxClicked(rowOf(t, three));
  EXPECT_EQ(list.daysRow()->daysField()->text(), "3");
  EXPECT_EQ(list.daysRow()->dateLabel()->text(), keyIn(3));
  EXPECT_TRUE(list.changeExpirationBtn()->isChecked());
  EXPECT_FALSE(list.removeExpirationLabel()->isEnabled());
  // One of two rows is checked. The title changes when the last unchecked row is checked, as the
  // next step shows.
  EXPECT_EQ(list.selectAllBtn()->text(), "Select All");
  qvtest::SaveScreens(&list, "deletion-list-one");

  list.checkBoxClicked(rowOf(t, five));
  EXPECT_EQ(list.selectAllBtn()->text(), "Deselect All");
  // The checked entries now have 3 and 5 days left, which switches the window to its mixed state.
  EXPECT_TRUE(list.selectMultiExpireDates());
  EXPECT_FALSE(list.daysRow()->daysField()->isEnabled());
  EXPECT_EQ(list.daysRow()->daysField()->text(), "0");
  EXPECT_TRUE(list.daysRow()->dateLabel()->text().isEmpty());
  EXPECT_FALSE(list.changeExpirationBtn()->isEnabled());
  // The window itself moves the choice to removal, so applying asks the removal question without a
  // click on that option.
  EXPECT_TRUE(list.removeExpirationBtn()->isChecked());
  qvtest::SaveScreens(&list, "deletion-list-different-days");

  // Applying asks the removal question; "No" keeps both.
  prompter.expectAlert("Quova", "No, leave it in the deletion schedule");
  list.applyBtnAction();
  EXPECT_TRUE(logHas("Are you sure you want to remove the file/folder from the deletion schedule?"));
  EXPECT_EQ(Store::allScheduledItems().size(), 2);
  prompter.expectAlert("Quova", "Yes, remove it from the deletion schedule");
  // No row is checked again after the "No", so this also shows that a refused removal keeps the
  // checks.
  list.applyBtnAction();
  EXPECT_TRUE(Store::allScheduledItems().isEmpty());
  EXPECT_EQ(t->rowCount(), 0);
  // Without rows there is nothing to select, and the button goes off.
  EXPECT_FALSE(list.selectAllBtn()->isEnabled());
  qvtest::SaveScreens(&list, "deletion-list-empty");
}

// The third entry, at 20 days, stays unchecked and serves as the control: a change that reached
// unchecked rows would move it.
TEST_F(DeletionWindows, ApplyingTenDaysMovesEveryCheckedEntry) {
  const QString a = schedule("a.txt", 4), b = schedule("b.txt", 4), other = schedule("c.txt", 20);
  QXScheduleForDeletionWindowController list;
  list.checkBoxClicked(rowOf(list.tableView(), a));
  list.checkBoxClicked(rowOf(list.tableView(), b));
  // Both checked entries have 4 days left, so they count as one value and the days field can be
  // edited.
  EXPECT_FALSE(list.selectMultiExpireDates());
  EXPECT_TRUE(list.changeExpirationBtn()->isChecked());
  EXPECT_EQ(list.daysRow()->daysField()->text(), "4");
  type(list.daysRow()->daysField(), "10");
  list.applyBtnAction();
  for (const QString& p : {a, b}) EXPECT_EQ(Store::findScheduledItemWithFullPath(p)->expireDate, inDays(10)) << p.toStdString();
  EXPECT_EQ(Store::findScheduledItemWithFullPath(other)->expireDate, inDays(20));
  // The list reloaded: nothing checked, the new days shown.
  EXPECT_TRUE(list.selectedItems().isEmpty());
  // Counts cells that are exactly "10"; the two moved entries give 2, and the third still shows
  // its 20 days.
  EXPECT_EQ(column(list.tableView(), 3).count("10"), 2);

  // An empty days field is refused; nothing changes.
  list.checkBoxClicked(rowOf(list.tableView(), other));
  // The reload cleared the checks, so the third entry was checked just before this; its days field
  // is enabled and can be emptied.
  type(list.daysRow()->daysField(), "");
  prompter.expectAlert("Quova", "OK");
  list.applyBtnAction();
  waitForAlerts();
  EXPECT_TRUE(logHas("Expiration days cannot be empty."));
  EXPECT_EQ(Store::findScheduledItemWithFullPath(other)->expireDate, inDays(20));
}

TEST_F(DeletionWindows, ARowClickChecksItAndLeavesNoSelection) {
  schedule("one.txt", 2);
  schedule("two.txt", 8);
  QXScheduleForDeletionWindowController list;
  list.show();
  // The window must be on screen before cell rectangles and mouse positions mean anything.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QTableWidget* t = list.tableView();
  // Column 2 is away from the check box in column 0, so the click tests the row and not the box.
  const QRect cell = t->visualItemRect(t->item(1, 2));
  // An item view takes its mouse events on the viewport, and the item rectangle is in the
  // viewport's coordinates as well.
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(checkedAt(t, 1));
  EXPECT_FALSE(checkedAt(t, 0));
  // The click must leave no highlighted cells, which could be mistaken for a second kind of
  // selection beside the checks.
  EXPECT_TRUE(t->selectionModel()->selectedIndexes().isEmpty());
  EXPECT_EQ(list.selectedItems().size(), 1);
  // The check box itself toggles the row the same way.
  auto* box = qobject_cast<QXCheckboxCellView*>(t->cellWidget(0, 0))->checkBox();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(checkedAt(t, 0));
  EXPECT_EQ(list.selectAllBtn()->text(), "Deselect All");
  // Both rows are checked at this point, so the action clears them; the second call finds none
  // checked and checks both.
  list.selectAllAction();
  EXPECT_FALSE(checkedAt(t, 0) || checkedAt(t, 1));
  EXPECT_EQ(list.selectAllBtn()->text(), "Select All");
  list.selectAllAction();
  EXPECT_TRUE(checkedAt(t, 0) && checkedAt(t, 1));
  qvtest::SaveScreens(&list, "deletion-list-all-checked");
}

// The three entries lie 2 days back, 1 day ahead and 12 days ahead, so the order by days differs
// from the order by path.
TEST_F(DeletionWindows, SortingKeepsTheChecksAndADueEntryShowsZero) {
  const QString due = schedule("due.txt", -2), later = schedule("later.txt", 12), soon = schedule("soon.txt", 1);
  QXScheduleForDeletionWindowController list;
  QTableWidget* t = list.tableView();
  list.checkBoxClicked(rowOf(t, later));
  // Changing the header's indicator emits its sort signal, so the order changes through the header
  // and not by a direct call to the window's sort method.
  t->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
  EXPECT_EQ(column(t, 1), QStringList({due, soon, later}));
  // The entry that was due two days ago shows "0" and not "-2".
  EXPECT_EQ(column(t, 3), QStringList({"0", "1", "12"}));
  // The check belongs to the entry and not to the row number: "later.txt" is in row 2 here and in
  // row 1 after the next sort, checked both times.
  EXPECT_TRUE(checkedAt(t, 2));
  t->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
  EXPECT_EQ(column(t, 1), QStringList({soon, later, due}));
  EXPECT_TRUE(checkedAt(t, 1));
  EXPECT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems()[0].fullPath, later);
}

TEST_F(DeletionWindows, TheFailedListDeletesWithoutAsking) {
  const QString a = schedule("a.txt", -1), b = schedule("b.txt", -1);
  // The failures are kept by path beside the schedule, so both entries are still scheduled while
  // they are listed here.
  Store::addFailedInfo({{a, "This item was replaced after it was scheduled."}, {b, "No network connection."}});
  QXScheduleForDeletionFailedDetailWindowController failed;
  QTableWidget* t = failed.tableView();
  ASSERT_EQ(t->rowCount(), 2);
  EXPECT_EQ(column(t, 2).count("No network connection."), 1);
  EXPECT_FALSE(failed.deleteBtn()->isEnabled());
  qvtest::SaveScreens(&failed, "deletion-failed");
  failed.checkBoxClicked(rowOf(t, a));
  EXPECT_TRUE(failed.deleteBtn()->isEnabled());
  qvtest::SaveScreens(&failed, "deletion-failed-checked");
  failed.deleteAction();  // no prompt is expected
  // The list is reloaded after the delete, so the remaining row is the unchecked entry, and with
  // no check left the button goes off again.
  EXPECT_EQ(column(t, 1), QStringList({b}));
  EXPECT_FALSE(failed.deleteBtn()->isEnabled());
  EXPECT_FALSE(Store::hasDeletionScheduledForPath(a));
  EXPECT_TRUE(Store::hasDeletionScheduledForPath(b));
  // The failure record goes together with the schedule entry; otherwise the list would show a path
  // that is no longer scheduled.
  EXPECT_EQ(Store::failedInfo().keys(), QStringList({b}));
  EXPECT_TRUE(QFileInfo::exists(a));  // the file itself stays
}

TEST_F(DeletionWindows, TheWindowsRunModallyThroughThePrompter) {
  schedule("x.txt", 5);
  const struct {
    const char* name;
    // Each function builds its window as a temporary inside the call, so the window lives exactly
    // as long as its modal run.
    std::function<int()> open;
  } cases[] = {
      {"QXScheduleForDeletionWindowController", [] { return QXScheduleForDeletionWindowController().showModal(); }},
      {"QXScheduleForDeletionFailedDetailWindowController",
       [] { return QXScheduleForDeletionFailedDetailWindowController().showModal(); }},
      {"QXScheduleForDeletionConfigWindowController",
       [this] { return QXScheduleForDeletionConfigWindowController(DeletionNode::local(file("y.txt"))).showModal(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool filled = false;
    // The script names the window class it expects and rejects it. The callback sets a local flag
    // by reference, which holds because the call below does not return before the dialog has
    // ended.
    prompter.expect({"dialog", c.name, "reject", [&](QDialog*) { filled = true; }});
    EXPECT_EQ(c.open(), QDialog::Rejected);
    // Rejected is 0, the same as an untouched result, so the return value alone would not prove
    // that the dialog had reached the prompter.
    EXPECT_TRUE(filled);
  }
}

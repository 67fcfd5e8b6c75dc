// The filter window's rules as sequences of clicks and edits, each ending on the sample label and the
// lists, and the messages the window shows on the way.
#include <gtest/gtest.h>

#include <functional>

#include "core/backup/BackupFilterModel.h"

using namespace quova;
using List = BackupFilterModel::List;

namespace {

// Plays clicks and edits on BackupFilterModel and checks what its window would show. A Step pairs
// one call on the model with the message that call must return, and the small builders below make
// the steps. The first test runs a row's steps in order on one fresh model, comparing the message
// after each step and the label, lists and delete state after the last. The second test loads a
// job's filter, then follows the edited flag and the request to put a row in edit, which can be
// taken once.
struct Step {
  std::function<QString(BackupFilterModel&)> run;
  QString message;  // what the window shows; "" for nothing
};

// The optional is the text of a field still open when the button is pressed; nullopt means there
// is none. An open text is committed before the new row is added: with *.pdf in the second row the
// list becomes *.*, *.pdf and an empty row. A repeated *.* returns the message instead and adds no
// row.
Step addInclude(std::optional<QString> editing = std::nullopt, QString msg = {}) {
  return {[editing](BackupFilterModel& m) { return m.addInclude(editing); }, msg};
}
Step addExclude(std::optional<QString> editing = std::nullopt, QString msg = {}) {
  return {[editing](BackupFilterModel& m) { return m.addExclude(editing); }, msg};
}
// Captures by value, because the step runs after this function's own arguments are gone.
Step edit(List list, int row, QString text, QString msg = {}) {
  return {[=](BackupFilterModel& m) { return m.endEditing(list, row, text); }, msg};
}
// The lambda returns an empty string only to fit the signature of run, so such a step always
// expects no message.
Step deleteInclude(int row) { return {[row](BackupFilterModel& m) { m.deleteInclude(row); return QString(); }, {}}; }
Step deleteExclude(int row) { return {[row](BackupFilterModel& m) { m.deleteExclude(row); return QString(); }, {}}; }
Step select(int row) { return {[row](BackupFilterModel& m) { m.selectFilter(row); return QString(); }, {}}; }
Step addFilter() { return {[](BackupFilterModel& m) { m.addFilter(); return QString(); }, {}}; }
Step deleteFilter() { return {[](BackupFilterModel& m) { m.deleteFilter(); return QString(); }, {}}; }

}  // namespace

TEST(BackupFilterModel, EditingSequences) {
  const QString dup = BackupFilterModel::duplicateMessage();
  const QString all = BackupFilterModel::excludeAllMessage();
  struct Case {
    const char* name;
    QList<Step> steps;
    QString label;
    QStringList include, exclude;
    // A refused, repeated or still empty row does not count as a change: *.* plus an empty row
    // still gives false here.
    bool canDelete;
  };
  // The label and the lists may disagree. The lists keep a row that was refused or is still empty,
  // while the label leaves it out. In the last row the label still shows *.doc of the first
  // filter, but the lists show *.x of the second one, which adding it has selected.
  const QList<Case> cases = {
      {"new", {}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"doc, txt and tmp",
       {edit(List::Include, 0, "*.doc"), addInclude(), edit(List::Include, 1, "*.txt"), addExclude(),
        edit(List::Exclude, 0, "*.tmp")},
       "Filter: (+*.doc,*.txt; -*.tmp)", {"*.doc", "*.txt"}, {"*.tmp"}, true},
      {"semicolon shown as comma", {edit(List::Include, 0, "*.a;*.b")}, "Filter: (+*.a,*.b)", {"*.a;*.b"}, {}, true},
      {"deleting the last include leaves *.*",
       {edit(List::Include, 0, "*.doc"), deleteInclude(0)}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"*.* as exclude is refused and kept for correction",
       {addExclude(), edit(List::Exclude, 0, "*.*", all)}, "Filter: (+*.*)", {"*.*"}, {"*.*"}, false},
      {"the refused exclude goes at the next selection",
       {addExclude(), edit(List::Exclude, 0, "*.*", all), select(0)}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"a repeated include is reported and kept in edit",
       {addInclude(), edit(List::Include, 1, "*.*", dup)}, "Filter: (+*.*)", {"*.*", "*.*"}, {}, false},
      {"the add button commits the field being edited",
       {addInclude(), addInclude(QString("*.pdf"))}, "Filter: (+*.*,*.pdf)", {"*.*", "*.pdf", ""}, {}, true},
      {"the add button refuses a repeated field",
       {addInclude(), addInclude(QString("*.*"), dup)}, "Filter: (+*.*)", {"*.*", "*.*"}, {}, false},
      {"add while the new row is still empty does nothing",
       {addInclude(), addInclude()}, "Filter: (+*.*)", {"*.*", ""}, {}, false},
      {"an add-exclude with *.* in the field",
       {addExclude(), addExclude(QString("*.*"), all)}, "Filter: (+*.*)", {"*.*"}, {"*.*"}, false},
      {"clearing the only include resets to the default",
       {edit(List::Include, 0, "*.doc"), edit(List::Include, 0, "")}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"deleting an exclude", {addExclude(), edit(List::Exclude, 0, "*.o"), deleteExclude(0)}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"deleting the default first filter keeps a default one",
       {deleteFilter()}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"deleting an edited first filter resets it",
       {edit(List::Include, 0, "*.doc"), deleteFilter()}, "Filter: (+*.*)", {"*.*"}, {}, false},
      {"a second filter starts as the default and leaves the first alone",
       {edit(List::Include, 0, "*.doc"), addFilter(), edit(List::Include, 0, "*.x")},
       "Filter: (+*.doc)", {"*.x"}, {}, true},
  };
  for (const Case& c : cases) {
    BackupFilterModel m;
    // Later steps depend on the state left by earlier ones, so the order within a row matters. A
    // null QString compares equal to "", so either form counts as no message.
    for (const Step& s : c.steps) EXPECT_EQ(s.run(m), s.message) << c.name;
    EXPECT_EQ(m.sampleLabel(), c.label) << c.name;
    EXPECT_EQ(m.include(), c.include) << c.name;
    EXPECT_EQ(m.exclude(), c.exclude) << c.name;
    EXPECT_EQ(m.canDeleteFilter(), c.canDelete) << c.name;
  }
}

TEST(BackupFilterModel, EditFlagAndJobFilters) {
  BackupFilterModel m;
  EXPECT_FALSE(m.hasEdited());
  // Loading replaces the default *.* and must not count as an edit by the user.
  m.updateFromBackupFile({BackupFilter{{"*.doc"}, {"*.tmp"}}});
  EXPECT_FALSE(m.hasEdited());
  EXPECT_EQ(m.include(), QStringList{"*.doc"});
  EXPECT_EQ(m.sampleLabel(), "Filter: (+*.doc; -*.tmp)");
  // The loaded filter fills row 0, so the new empty row gets index 1, which the edit request must
  // name.
  m.addInclude(std::nullopt);
  EXPECT_TRUE(m.hasEdited());
  // Taking the request also clears it, hence the second call below finds nothing.
  const auto e = m.takeEditRequest();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->list, List::Include);
  EXPECT_EQ(e->row, 1);
  EXPECT_FALSE(m.takeEditRequest());
}

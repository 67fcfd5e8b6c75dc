// The filter editor offscreen: the first reader's default list, adding a filter and typing its
// patterns, the refusals ("*.*" as an exclude pattern, a pattern twice) that leave the text in its row
// and store nothing, the last include pattern replaced by "*.*", the first filter that always comes
// back, a filter whose lists end up empty deleted, the clean-up, the notice to the filter menus, and a
// change of look reaching the whole editor.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "DocumentFixture.h"
#include "core/documents/QXFilterManageController.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"

using namespace quova;
using List = QXFilterManageController::List;

namespace {

QVariantMap Filter(const QStringList& include, const QStringList& exclude) {
  return {{"IncludeFilterList", include}, {"ExcludeFilterList", exclude}};
}

class FilterEditorTest : public qvdoc::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    NotificationCenter::defaultCenter().addObserver(
        "FilterNeedsUpdateNotification", [this](const Notification& n) { notices << n.object.toList(); }, this);
  }
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    UserDefaults::setStandard(nullptr);
    DocumentTest::TearDown();
  }
  QVariantList Stored() const { return UserDefaults::standard().arrayForKey("Filter"); }
  QStringList Rows(QListWidget* list) const {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  // Types text into the open pattern editor and leaves the field.
  void Type(QXFilterManageController& editor, List list, const QString& text) {
    QListWidget* widget = list == List::Include ? editor.includeList() : editor.excludeList();
    ASSERT_TRUE(qvdoc::WaitFor([&] { return editor.editingText(list, nullptr, nullptr); }, 2000));
    auto* field = widget->findChild<QLineEdit*>("patternEditor");
    ASSERT_NE(field, nullptr);
    field->setText(text);
    emit field->editingFinished();
    QTest::qWait(1);
  }
  QList<QVariantList> notices;
};

TEST_F(FilterEditorTest, TheDefaultListAddingAFilterAndTypingItsPatterns) {
  QXFilterManageController editor;
  editor.resize(560, 320);
  editor.show();
  // The first reader stores the one default filter; it cannot be deleted.
  EXPECT_EQ(Stored(), (QVariantList{Filter({"*.*"}, {})}));
  EXPECT_EQ(Rows(editor.filterList()), QStringList{"Default Filter (+*.*)"});
  EXPECT_EQ(editor.selectIndex(), 0);
  EXPECT_FALSE(editor.deleteFilterButton()->isEnabled());
  EXPECT_EQ(Rows(editor.includeList()), QStringList{"*.*"});
  qvtest::SaveScreens(&editor, "filter-editor");

  // A new filter lives only in the editor until its first commit; its include pattern is edited.
  editor.addFilterAction();
  EXPECT_EQ(editor.filterListArray().size(), 2);
  EXPECT_EQ(Stored().size(), 1);
  EXPECT_EQ(editor.selectIndex(), 1);
  EXPECT_EQ(editor.lastOperation(), QXFilterManageController::AddFilter);
  Type(editor, List::Include, "*.txt");
  EXPECT_EQ(Stored(), (QVariantList{Filter({"*.*"}, {}), Filter({"*.txt"}, {})}));
  EXPECT_EQ(Rows(editor.filterList()), (QStringList{"Default Filter (+*.*)", "+*.txt"}));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_EQ(notices.last(), (QVariantList{quint32(0), qint64(1)}));

  // An exclude pattern: "*.*" is refused and stays in its row; nothing of it is stored.
  editor.addExcludeFilterAction();
  EXPECT_EQ(Stored().last(), Filter({"*.txt"}, {""}));
  prompter.expectAlert("", "OK");
  Type(editor, List::Exclude, "*.*");
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("*.* can not be used as an exclude pattern."));
  EXPECT_EQ(Rows(editor.excludeList()), QStringList{"*.*"});
  EXPECT_EQ(Stored().last(), Filter({"*.txt"}, {""}));
  Type(editor, List::Exclude, "*.bak");  // editing resumed on the row
  EXPECT_EQ(Stored().last(), Filter({"*.txt"}, {"*.bak"}));
  EXPECT_EQ(Rows(editor.filterList()).last(), "+*.txt; -*.bak");

  // A second include pattern equal to the first is refused the same way.
  editor.addIncludeFilterAction();
  prompter.expectAlert("", "OK");
  Type(editor, List::Include, "*.txt");
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  EXPECT_TRUE(prompter.log().join('\n').contains("This pattern already exists in the filter."));
  EXPECT_EQ(Rows(editor.includeList()), (QStringList{"*.txt", "*.txt"}));
  Type(editor, List::Include, "*.md");
  EXPECT_EQ(Stored().last(), Filter({"*.txt", "*.md"}, {"*.bak"}));
  qvtest::SaveScreens(&editor, "filter-editor-patterns");
}

TEST_F(FilterEditorTest, TheListsNeverLoseTheirLastPlaces) {
  UserDefaults::standard().setObject("Filter", QVariantList{Filter({"*.c"}, {}), Filter({"*.h", "*.hpp"}, {"*.bak"})});
  QXFilterManageController editor;
  editor.show();
  // The first filter is not the plain default: it can be deleted, and a default one takes its place.
  EXPECT_TRUE(editor.deleteFilterButton()->isEnabled());
  editor.deleteFilterAction();
  EXPECT_EQ(Stored(), (QVariantList{Filter({"*.*"}, {}), Filter({"*.h", "*.hpp"}, {"*.bak"})}));
  EXPECT_EQ(editor.selectIndex(), 1);  // the last row is selected
  EXPECT_EQ(notices.last(), (QVariantList{quint32(1), qint64(1)}));
  EXPECT_EQ(Rows(editor.includeList()), (QStringList{"*.h", "*.hpp"}));

  // Deleting include patterns: the last one left becomes "*.*".
  editor.includeList()->setCurrentRow(0);
  editor.deleteIncludeFilterAction();
  EXPECT_EQ(Stored().last(), Filter({"*.hpp"}, {"*.bak"}));
  EXPECT_EQ(editor.includeList()->currentRow(), 0);
  editor.includeList()->setCurrentRow(0);
  editor.deleteIncludeFilterAction();
  EXPECT_EQ(Stored().last(), Filter({"*.*"}, {"*.bak"}));

  // Emptying the include pattern with no other left puts "*.*" back; emptying the exclude one then
  // leaves an include list only.
  editor.startEditing(List::Include, 0);
  Type(editor, List::Include, "");
  EXPECT_EQ(Stored().last(), Filter({"*.*"}, {"*.bak"}));
  editor.excludeList()->setCurrentRow(0);
  editor.deleteExcludeFilterAction();
  EXPECT_EQ(Stored().last(), Filter({"*.*"}, {}));
  EXPECT_FALSE(editor.deleteExcludeFilterButton()->isEnabled());
}

TEST_F(FilterEditorTest, AFilterWhoseListsEndUpEmptyIsDeletedAndTheCleanUp) {
  // Stored by an older editor: "*.*" among the excludes, a repeated last pattern, empty patterns.
  UserDefaults::standard().setObject(
      "Filter", QVariantList{Filter({"*.*"}, {}), Filter({"*.a", "*.a"}, {"*.*", "*.b"}), Filter({""}, {"*.c"})});
  QXFilterManageController editor;
  editor.show();
  editor.filterList()->setCurrentRow(1);  // as a click does
  EXPECT_EQ(editor.selectIndex(), 1);
  editor.checkFilter();  // as when the editor is hidden
  EXPECT_EQ(Stored().value(1), Filter({"*.a"}, {"*.b"}));
  EXPECT_EQ(Rows(editor.filterList()).value(1), "+*.a; -*.b");

  // The third filter has only an empty include pattern: emptying its exclude pattern leaves no
  // pattern at all, so the filter goes and the first filter is selected.
  editor.filterList()->setCurrentRow(2);
  editor.startEditing(List::Exclude, 0);
  Type(editor, List::Exclude, "");
  EXPECT_EQ(Stored(), (QVariantList{Filter({"*.*"}, {}), Filter({"*.a"}, {"*.b"})}));
  EXPECT_EQ(editor.selectIndex(), 0);
  EXPECT_EQ(Rows(editor.includeList()), QStringList{"*.*"});
}

// A change of the application's look reaches everything inside the editor's two frames: the labels,
// lists and buttons there once kept the light look, the labels dark on the dark window.
TEST_F(FilterEditorTest, TheWholeEditorFollowsAChangeOfLook) {
  QXFilterManageController editor;
  editor.resize(560, 320);
  editor.show();
  const QPalette before = QApplication::palette();
  for (const QPalette& look : {qvtest::DarkPalette(), qvtest::LightPalette()}) {
    QApplication::setPalette(look);
    QCoreApplication::processEvents();
    SCOPED_TRACE(look.color(QPalette::Window).name().toStdString());
    for (QLabel* label : editor.findChildren<QLabel*>()) {
      EXPECT_EQ(label->palette().color(QPalette::WindowText).name(), look.color(QPalette::WindowText).name())
          << label->text().toStdString();
    }
    for (QListWidget* list : {editor.filterList(), editor.includeList(), editor.excludeList()}) {
      const std::string name = list->objectName().toStdString();
      EXPECT_EQ(list->palette().color(QPalette::Base).name(), look.color(QPalette::Base).name()) << name;
      EXPECT_EQ(list->palette().color(QPalette::Text).name(), look.color(QPalette::Text).name()) << name;
    }
    EXPECT_EQ(editor.deleteFilterButton()->palette().color(QPalette::Button).name(),
              look.color(QPalette::Button).name());
  }
  QApplication::setPalette(before);
}

}  // namespace

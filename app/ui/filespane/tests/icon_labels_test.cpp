// The files pane's icon view draws its names as two-line icon labels and renames in place: a press on
// the label of a selected item opens the editor at once, a slash typed shows as "-", the name goes to
// the pane's rename (the file takes it, keeping its extension), and an empty or unchanged name renames
// nothing.
// Screens of the labels and the editor, light and dark.
#include <QDir>
#include <QFileInfo>
#include <QListView>
#include <QTest>

#include "core/filespane/tests/PaneRig.h"
#include "platform/NameEditor.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/filespane/FileIconDelegate.h"
#include "ui/filespane/FilesPaneView.h"

using namespace quova;
using namespace fptest;

namespace {

QModelIndex rowNamed(QAbstractItemView* v, const QString& name) {
  for (int r = 0; r < v->model()->rowCount(); ++r)
    if (v->model()->index(r, 0).data().toString() == name) return v->model()->index(r, 0);
  return {};
}

TEST(FilesPaneIconLabels, ALabelOfASelectedItemRenamesInPlace) {
  ScriptedPrompter prompter;
  prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
  Prompter::setShared(&prompter);
  const QString dir = makeFolder(root() + "/Labels");
  makeFile(dir + "/a.txt");
  makeFile(dir + "/holiday photos from the beach in the summer of last year.jpg");
  makeFile(dir + "/report.odt");
  PaneRig rig(0);
  FilesPaneView view(rig.pane.get());
  view.resize(560, 360);
  view.show();
  rig.load(dir);
  auto* icons = qobject_cast<QListView*>(view.view(0));
  ASSERT_NE(icons, nullptr);
  QCoreApplication::processEvents();
  const QModelIndex a = rowNamed(icons, "a.txt"), report = rowNamed(icons, "report.odt");
  ASSERT_TRUE(a.isValid() && report.isValid());
  icons->selectionModel()->select(a, QItemSelectionModel::ClearAndSelect);
  icons->selectionModel()->select(rowNamed(icons, "holiday photos from the beach in the summer of last year.jpg"),
                                  QItemSelectionModel::Select);
  QApplication::setActiveWindow(&view);
  QCoreApplication::processEvents();
  qvtest::SaveScreens(&view, "filespane-icon-labels");

  // The label of an item not selected selects as usual; a selected one's opens the editor.
  const auto labelOf = [&](const QModelIndex& i) { return FileIconDelegate::labelRect(icons->visualRect(i)).center() - QPoint(0, 4); };
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, labelOf(report));
  EXPECT_FALSE(view.iconNameEditor()->isEditing());
  EXPECT_EQ(rig.selectedNames(), QStringList{"report.odt"});
  QTest::qWait(QApplication::doubleClickInterval() + 50);  // a second press, not a double click
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, labelOf(report));
  ASSERT_TRUE(view.iconNameEditor()->isEditing());
  EXPECT_EQ(view.iconNameEditor()->text(), "report.odt");
  qvtest::SaveScreens(&view, "filespane-icon-label-editing");
  view.iconNameEditor()->selectAll();
  QTest::keyClicks(view.iconNameEditor(), "q1/q2.odt");
  EXPECT_EQ(view.iconNameEditor()->text(), "q1-q2.odt");
  QTest::keyClick(view.iconNameEditor(), Qt::Key_Return);
  EXPECT_FALSE(view.iconNameEditor()->isEditing());
  EXPECT_TRUE(QFileInfo::exists(dir + "/q1-q2.odt"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/report.odt"));
  ASSERT_TRUE(rig.settle());
  const QModelIndex renamed = rowNamed(icons, "q1-q2.odt");
  ASSERT_TRUE(renamed.isValid());
  icons->selectionModel()->select(renamed, QItemSelectionModel::ClearAndSelect);
  const auto renames = [&] { return QDir(dir).entryList(QDir::Files).join(','); };
  const QString before = renames();
  EXPECT_EQ(prompter.remaining(), 0u);

  // An empty name brings the old one back and renames nothing.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, labelOf(renamed));
  ASSERT_TRUE(view.iconNameEditor()->isEditing());
  view.iconNameEditor()->clear();
  QTest::keyClick(view.iconNameEditor(), Qt::Key_Return);
  EXPECT_EQ(renames(), before);

  // Nor does the name left as it was, committed by a press elsewhere.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, labelOf(renamed));
  ASSERT_TRUE(view.iconNameEditor()->isEditing());
  EXPECT_EQ(view.iconNameEditor()->text(), "q1-q2.odt");
  QTest::mouseClick(icons->viewport(), Qt::LeftButton, {}, labelOf(rowNamed(icons, "a.txt")));
  EXPECT_FALSE(view.iconNameEditor()->isEditing());
  EXPECT_EQ(renames(), before);
  EXPECT_EQ(prompter.remaining(), 0u);
  Prompter::setShared(nullptr);
}

}  // namespace

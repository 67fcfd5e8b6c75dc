// The toolbar's search over a Zip archive made at test time: names below the folder shown (and only
// there), clearing, the flat view with an empty field, "?" as one character, a folder whose name holds
// "*" and folders that differ only in case; Ctrl+F and Escape on the field; the result saved as a screen.
#include <QToolBar>

#include "ViewsFixture.h"
#include "core/window/ArchiveSearch.h"
#include "testsupport/QtPrinters.h"
#include "ui/views/SearchField.h"

using namespace quova;
using qvviews::ViewsTest;
using qvwin::Sh;
using qvwin::WriteFile;

namespace {

class SearchTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    for (const char* f : {"src/README.txt", "src/lib/thread.c", "src/lib/notes.md", "other/README.txt", "a*/x.txt",
                          "ab/x.txt", "Docs/x.txt", "docs/x.txt", "top.txt"})
      WriteFile(path(QString("tree/") + f), f);
    Sh(path("tree"), "zip -qr ../s.zip .");
    open(path("s.zip"));
  }
  // The names the flat table shows, sorted.
  QStringList results() {
    QStringList out;
    QAbstractItemModel* m = vc()->zipArchiveFlatArrayController()->arrangedModel();
    for (int r = 0; r < m->rowCount(); ++r) out << entryOfIndex(m->index(r, 0))->path();
    out.sort();
    return out;
  }
  void enter(const QString& folder) {
    vc()->navigateToObject(doc.rootFolder()->entryForPath(folder));
    QCoreApplication::processEvents();
  }
  void search(const QString& text) {
    window->searchField()->setText(text);
    QCoreApplication::processEvents();
  }
};

TEST_F(SearchTest, FindsNamesBelowTheFolderOnly) {
  enter("src/");
  search("read");
  EXPECT_EQ(results(), (QStringList{"src/README.txt", "src/lib/thread.c"}));
  EXPECT_TRUE(window->search()->isShowingResults());
  EXPECT_TRUE(window->contentView(4)->isVisible());
  qvtest::SaveScreens(window.get(), "views-search");
  search("thr??d");
  EXPECT_EQ(results(), QStringList{"src/lib/thread.c"});
  search("thr?d");
  EXPECT_EQ(results(), QStringList());
  // Clearing shows the folder again, unfiltered.
  search("");
  EXPECT_FALSE(window->search()->isShowingResults());
  EXPECT_EQ(vc()->representedObject()->path(), "src/");
  EXPECT_FALSE(window->contentView(4)->isVisible());
  // The flat view with an empty field lists every file of the archive.
  vc()->viewFlat();
  QCoreApplication::processEvents();
  EXPECT_EQ(results().size(), 9);
}

TEST_F(SearchTest, TheFolderIsAnExactPrefix) {
  enter("a*/");
  search("x");
  EXPECT_EQ(results(), QStringList{"a*/x.txt"});
  search("");
  enter("docs/");
  search("X");
  EXPECT_EQ(results(), QStringList{"docs/x.txt"});
}

TEST_F(SearchTest, CtrlFFocusesTheFieldAndEscapeClearsIt) {
  window->activateWindow();
  list(1)->setFocus();
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->searchField()->hasFocus());
  QTest::keyClicks(window->searchField(), "top");
  EXPECT_EQ(results(), QStringList{"top.txt"});
  QTest::keyClick(window->searchField(), Qt::Key_Escape);
  EXPECT_EQ(window->searchField()->text(), "");
  EXPECT_EQ(vc()->searchText, "");
  EXPECT_FALSE(window->search()->isShowingResults());
}

}  // namespace

// Menu mnemonics: each title of one menu gets a letter of its own (marked letters kept while free, then
// the starts of words, then any letter), literal "&" survives, and a menu or menu bar that shows gets
// them on its visible items, again after a validation retitled an item.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include "platform/MenuMnemonics.h"
#include "platform/MnemonicTitles.h"

using namespace quova;

namespace {

// The mnemonics of the titles; each must be there and differ from the others.
void expectOneLetterEach(const QStringList& titles) {
  QSet<QChar> seen;
  for (const QString& t : titles) {
    if (t.isEmpty()) continue;
    const QChar m = MnemonicTitles::mnemonic(t);
    EXPECT_FALSE(m.isNull()) << t.toStdString();
    EXPECT_FALSE(seen.contains(m)) << t.toStdString();
    seen.insert(m);
  }
}

}  // namespace

TEST(MnemonicTitles, EachTitleOfAMenuGetsALetterOfItsOwn) {
  const struct {
    const char* name;
    QStringList titles;
    QStringList expected;
  } cases[] = {
      {"first letters", {"File", "View", "Tools", "Help"}, {"&File", "&View", "&Tools", "&Help"}},
      {"a taken first letter: the next word's", {"Open...", "Open Recent"}, {"&Open...", "Open &Recent"}},
      {"no free word start: any free letter", {"Open", "Open from Dropbox", "Open from OneDrive"},
       {"&Open", "Open &from Dropbox", "O&pen from OneDrive"}},
      {"marked letters kept", {"New", "E&xit", "&Edit"}, {"&New", "E&xit", "&Edit"}},
      {"a marked letter another has first is given up", {"&Save", "&Select All"}, {"&Save", "Select &All"}},
      {"letters are compared without case", {"Add", "add more"}, {"&Add", "add &more"}},
      {"separators left as they are", {"Close", "", "Quit"}, {"&Close", "", "&Quit"}},
      {"a literal ampersand", {"Zip && Burn", "Zoom"}, {"&Zip && Burn", "Z&oom"}},
      {"digits", {"7z", "7 days"}, {"&7z", "7 &days"}},
      {"nothing free: no marker", {"ab", "ba", "a", "b"}, {"&ab", "&ba", "a", "b"}},
      {"a short title takes a letter the others can give up", {"Close", "Lose", "Cl"}, {"C&lose", "L&ose", "&Cl"}},
      {"assigned again: unchanged", {"&File", "&View"}, {"&File", "&View"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MnemonicTitles::assign(c.titles), c.expected);
  }
}

TEST(MnemonicTitles, PlainTitlesReadAsShownAndOutsideTextIsEscaped) {
  const struct {
    QString title, plain;
    QChar mnemonic;
  } cases[] = {{"&File", "File", 'f'},        {"Save &As...", "Save As...", 'a'},
               {"Zip && Burn", "Zip & Burn", QChar()}, {"&&&Copy", "&Copy", 'c'},
               {"trailing &", "trailing ", QChar()},   {"none", "none", QChar()}};
  for (const auto& c : cases) {
    EXPECT_EQ(MnemonicTitles::plain(c.title), c.plain) << c.title.toStdString();
    EXPECT_EQ(MnemonicTitles::mnemonic(c.title), c.mnemonic) << c.title.toStdString();
  }
  const QString path = "/home/u/R&D/Q&A.qjf";
  EXPECT_EQ(MnemonicTitles::plain(MnemonicTitles::escaped(path)), path);
  EXPECT_TRUE(MnemonicTitles::mnemonic(MnemonicTitles::escaped(path)).isNull());
  // An escaped name among other titles keeps its ampersands and gets a letter of its own.
  const QStringList given = MnemonicTitles::assign({MnemonicTitles::escaped("R&D.zip"), "Clear Menu"});
  EXPECT_EQ(MnemonicTitles::plain(given[0]), "R&D.zip");
  expectOneLetterEach(given);
}

TEST(MenuMnemonics, MenusAndMenuBarsGetTheirLettersWhenTheyShow) {
  MenuMnemonics::install();
  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu("File");
  QMenu* view = window.menuBar()->addMenu("View");
  QAction* paste = file->addAction("Paste Item");
  file->addAction("Print");
  QAction* hidden = file->addAction("Paste All");
  hidden->setVisible(false);
  file->addSeparator();
  file->addAction("Close");
  view->addAction("as Icons");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(file->title(), "&File");
  EXPECT_EQ(view->title(), "&View");
  // A menu bar title added later gets one too, of its own.
  QMenu* tools = window.menuBar()->addMenu("Tools and Files");
  EXPECT_EQ(tools->title(), "&Tools and Files");

  file->popup(window.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  QStringList shown;
  for (QAction* a : file->actions())
    if (a->isVisible() && !a->isSeparator()) shown << a->text();
  EXPECT_EQ(shown, (QStringList{"&Paste Item", "P&rint", "&Close"}));
  EXPECT_EQ(hidden->text(), "Paste All");  // not shown: left as it is
  file->hide();

  // Retitled while closed (as a validation does), it gets a letter again when it opens.
  paste->setText("Paste 2 Items");
  file->popup(window.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  EXPECT_EQ(paste->text(), "&Paste 2 Items");
  file->hide();

  // An item shown again among them: the letters are given again, one each.
  hidden->setVisible(true);
  file->popup(window.mapToGlobal(QPoint(0, 0)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  QStringList now;
  for (QAction* a : file->actions())
    if (a->isVisible() && !a->isSeparator()) now << a->text();
  EXPECT_EQ(now.size(), 4);
  expectOneLetterEach(now);
  file->hide();
}

// Text and view utilities as tables: middle truncation (also down to fewer than three characters),
// trimming, linked ranges, plain tool tips, where-from lines from extended attributes set with setfattr, the table hit
// test, the pre-order tree search and image pixel sizes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolTip>

#include "base/shell/FileMetadata.h"
#include "base/shell/TextUtilities.h"
#include "base/shell/ViewUtilities.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"

using namespace quova;

// Checks text, metadata and view helpers against real Qt objects: measured fonts, a visible tool
// tip, a shown table, an item model and files in the test root. Each test builds its own input, so
// none depends on what another left behind. Where a helper reads outside state, that state comes
// first: attributes are written before the where-from line is asked for, and the table is shown
// and laid out before its cells are hit-tested.
TEST(TextUtilities, MiddleTruncationShortensByTwoUntilItFitsOrIsTooShort) {
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  const QFontMetrics fm(font);
  const QString name = "Quarterly report of the northern region 2024.zip";
  EXPECT_EQ(TextUtilities::middleTruncate(name, 10000, fm), name);
  // Half the measured width instead of a fixed pixel count forces a cut whichever font the system
  // puts in place of the one asked for.
  const int target = fm.horizontalAdvance(name) / 2;
  const QString cut = TextUtilities::middleTruncate(name, target, fm);
  EXPECT_LE(fm.horizontalAdvance(cut), target);
  EXPECT_TRUE(cut.contains(QChar(0x2026)));
  EXPECT_TRUE(cut.startsWith("Quarterly"));
  EXPECT_TRUE(cut.endsWith("2024.zip"));
  // The name has 48 characters, so every result, ellipsis included, has an even length such as 46
  // or 44; a step of one could give 47.
  EXPECT_EQ((name.size() - cut.size()) % 2, 0);
  // Nothing fits in one pixel: it stops with fewer than three characters instead of looping.
  const QString tiny = TextUtilities::middleTruncate(name, 1, fm);
  EXPECT_LT(tiny.size(), 3);
  EXPECT_EQ(TextUtilities::middleTruncate("", 1, fm), "");
  // Two characters are already below the limit, so the text comes back uncut although it is wider
  // than one pixel.
  EXPECT_EQ(TextUtilities::middleTruncate("ab", 1, fm), "ab");
}

TEST(TextUtilities, TrimmingKeepsNewlines) {
  // A newline ends the trimming on its side: in " a \n" the leading space goes, but the space
  // before the newline stays, and "\n a" is left whole.
  const struct { const char* in; const char* out; } cases[] = {
      {"  name  ", "name"}, {"\tname\t", "name"}, {" a \n", "a \n"}, {"\n a", "\n a"}, {"   ", ""}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(TextUtilities::trimmedString(c.in), QString(c.out)) << c.in;
}

TEST(TextUtilities, LinkedRangesCoverWhatReplacedThePlaceholder) {
  const auto whole = TextUtilities::hyperlinkFromString("Open folder", "file:///home/u");
  EXPECT_EQ(whole.linkStart, 0);
  EXPECT_EQ(whole.linkLength, 11);
  EXPECT_TRUE(whole.underline);
  EXPECT_TRUE(whole.color.isValid());
  // The format has 9 characters before the placeholder and 6 after it, so in the 24-character
  // sentence the link starts at 9 and is 24 - 9 - 6 = 9 long.
  const auto part = TextUtilities::hyperlinkedAttributedStringForString("Saved in Documents today", "Saved in %@ today", "file:///d");
  EXPECT_EQ(part.text.mid(part.linkStart, part.linkLength), "Documents");
  EXPECT_FALSE(part.color.isValid());
  // With no valid colour set, the style holds the underline alone.
  EXPECT_EQ(part.toHtml(), "Saved in <a href=\"file:///d\" style=\"text-decoration:underline;\">Documents</a> today");
  const auto none = TextUtilities::hyperlinkedAttributedStringForString("x", "no placeholder", "l");
  EXPECT_EQ(none.linkLength, 0);
}

// The tool tip shows each name as its characters, whatever markup it looks like.
TEST(TextUtilities, PlainToolTipsShowTheTextAsItStands) {
  const QString names[] = {"<a href=\"smb:evil.example\">CLICK ME", "<h1>BIG <b>bold.txt", "a & b.zip",
                           "&lt;not an entity&gt;", "two\nlines", "  spaced  out  ", "plain.txt"};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QToolTip::showText(QPoint(20, 20), TextUtilities::plainToolTip(name));
    QLabel* tip = nullptr;
    // QToolTip gives no access to its label, so it is found among the top-level widgets by the
    // object name Qt gives it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "qtooltip_label" && w->isVisible()) tip = qobject_cast<QLabel*>(w);
    ASSERT_NE(tip, nullptr);
    // Laying the label's text out as rich text and reading it back gives what the user sees, so
    // markup, entities, line breaks and repeated spaces must all survive the round trip.
    QTextDocument shown;
    shown.setHtml(tip->text());
    EXPECT_EQ(shown.toPlainText(), name);
    QToolTip::hideText();
  }
  // Qt hides the tip only for an empty string, so an empty name must not gain any wrapping markup.
  EXPECT_EQ(TextUtilities::plainToolTip(""), "");
}

TEST(FileMetadata, WhereFromLinesFromExtendedAttributes) {
  if (std::system("command -v setfattr >/dev/null") != 0) GTEST_SKIP() << "setfattr missing";
  const QString dir = qvtest::TestRoot();
  auto make = [&](const QString& name) {
    QFile f(dir + "/" + name);
    f.open(QIODevice::WriteOnly);
    return dir + "/" + name;
  };
  const QString downloaded = make("d.zip"), mailed = make("m.zip"), both = make("b.zip"), plain = make("p.zip");
  auto set = [](const QString& file, const char* name, const char* value) {
    // The single quotes keep the shell from taking the ? in the address as a wildcard. The exit
    // status is returned so that a refused attribute stops the test before any line is compared.
    return std::system(QString("setfattr -n %1 -v '%2' '%3'").arg(name, value, file).toUtf8().constData());
  };
  ASSERT_EQ(set(downloaded, "user.xdg.origin.url", "https://downloads.example.org/files/d.zip?x=1"), 0);
  ASSERT_EQ(set(mailed, "user.xdg.origin.email.from", "ann@example.org"), 0);
  // With both attributes present the download address wins, and the sender does not appear in the
  // line.
  ASSERT_EQ(set(both, "user.xdg.origin.url", "https://b.example.net/b.zip"), 0);
  ASSERT_EQ(set(both, "user.xdg.origin.email.from", "bob@example.org"), 0);

  const struct { QString path; const char* text; const char* linked; const char* link; } cases[] = {
      {downloaded, "Downloaded from downloads.example.org", "downloads.example.org", "https://downloads.example.org/files/d.zip?x=1"},
      {mailed, "Emailed from ann@example.org", "ann@example.org", "mailto:ann@example.org"},
      {both, "Downloaded from b.example.net", "b.example.net", "https://b.example.net/b.zip"},
  };
  for (const auto& c : cases) {
    const auto line = FileMetadata::metadataAttributedStringForPath(c.path);
    ASSERT_TRUE(line.has_value()) << c.path.toStdString();
    EXPECT_EQ(line->text, QString(c.text));
    // Only the host or the mail address is linked in the text, while the link itself keeps the
    // full address with its query, or gains the mailto: prefix.
    EXPECT_EQ(line->text.mid(line->linkStart, line->linkLength), QString(c.linked));
    EXPECT_EQ(line->link, QString(c.link));
  }
  EXPECT_FALSE(FileMetadata::metadataAttributedStringForPath(plain).has_value());
  EXPECT_FALSE(FileMetadata::metadataAttributedStringForPath(dir + "/missing.zip").has_value());
}

TEST(ViewUtilities, TheHitTestNamesTheCellOrNoRow) {
  QTableWidget table(3, 2);
  table.resize(300, 300);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) table.setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
  table.show();
  // Cell rectangles come from the laid-out view, so the pending show and layout events have to run
  // first.
  QApplication::processEvents();
  const QRect cell = table.visualRect(table.model()->index(1, 1));
  // visualRect is relative to the viewport, which lies right of and below the headers, while the
  // hit test takes a point in the table's own coordinates.
  const QPointF inWindow = table.viewport()->mapTo(&table, cell.center());
  const TableCellInfo hit = ViewUtilities::getCellInfo(&table, inWindow);
  EXPECT_EQ(hit.row, 1);
  EXPECT_EQ(hit.column, 1);
  EXPECT_EQ(hit.cellFrame, cell);
  EXPECT_EQ(hit.cell.data().toString(), "1,1");
  const QRect last = table.visualRect(table.model()->index(2, 0));
  // The point lies 20 pixels under the last row, in the empty part of the viewport. It is still
  // below column 0, yet the column is -1 too: without a row no cell is named.
  const TableCellInfo below = ViewUtilities::getCellInfo(&table, table.viewport()->mapTo(&table, last.bottomLeft() + QPoint(2, 20)));
  EXPECT_EQ(below.row, -1);
  EXPECT_EQ(below.column, -1);
  qvtest::SaveScreens(&table, "hit-test-table");
}

TEST(ViewUtilities, TreeSearchFindsTheFirstNodeInPreOrder) {
  QStandardItemModel model;
  auto node = [](const char* name, int object) {
    // No delete is needed: appendRow hands the item to its parent or to the model.
    auto* i = new QStandardItem(name);
    i->setData(object, Qt::UserRole);
    return i;
  };
  QStandardItem* a = node("a", 1);
  QStandardItem* a1 = node("a1", 7);
  a->appendRow(a1);
  a1->appendRow(node("a1x", 9));
  model.appendRow(a);
  QStandardItem* b = node("b", 9);  // the same object, met later in pre-order
  model.appendRow(b);
  // a1x lies two levels down but comes before b in pre-order; a search level by level would return
  // b.
  EXPECT_EQ(ViewUtilities::indexPathOfObject(&model, 9).data().toString(), "a1x");
  EXPECT_EQ(ViewUtilities::indexPathOfObject(&model, 7).data().toString(), "a1");
  EXPECT_FALSE(ViewUtilities::indexPathOfObject(&model, 5).isValid());
}

TEST(ViewUtilities, PixelSizeOfAnImageFile) {
  const QString png = qvtest::TestRoot() + "/i.png";
  QImage(37, 19, QImage::Format_RGB32).save(png);
  // The sides differ, so a swap of width and height would show.
  EXPECT_EQ(ViewUtilities::pixelSize(png), QSize(37, 19));
  EXPECT_TRUE(ViewUtilities::pixelSize(qvtest::TestRoot() + "/none.png").isEmpty());
}

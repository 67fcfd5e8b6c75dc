// Watermarks drawn on pictures (DejaVu Sans, so that the measurements do not depend on the desktop)
// and on PDF pages (a plain page, a page turned 90 degrees and one whose crop box lies away from the
// origin), read back with qpdf and poppler; the watermark operation in place and into a new folder.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QImage>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QPixmap>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>

#include "core/documents/WatermarkComposer.h"
#include "core/sharing/PDFWaterMarkHelper.h"
#include "core/sharing/PdfTools.h"
#include "core/sharing/QXAddWatermarkOperation.h"
#include "core/sharing/WatermarkLayout.h"
#include "core/sharing/WatermarkPainter.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/ImageCodec.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"

using namespace quova;
using namespace qvpeer;

namespace {

// The font family set here is process-wide state, so TearDown clears it again and tests outside
// this fixture do not inherit DejaVu Sans.
class Watermarks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Where the family is not installed the setting stays untouched. mark() still asks for DejaVu
    // Sans by name and Qt then substitutes another font, so the tests compare against the laid-out
    // box and not against fixed pixel numbers.
    if (QFontDatabase::families().contains("DejaVu Sans")) WatermarkComposer::setSystemFontFamily("DejaVu Sans");
  }
  void TearDown() override { WatermarkComposer::setSystemFontFamily({}); }
  // Placement runs from 0 to 8 and direction from 0 to 3 in these tests. Placement 4 is the middle
  // of the page, which the PDF tests below check against page centres.
  static WatermarkText mark(int placement, int direction, QColor color = Qt::black) {
    QFont font("DejaVu Sans");
    font.setPointSizeF(25);
    return {"Quova Mark 2026", color, font, placement, direction};
  }
};

// The box of the pixels that differ from white (y down); empty when none does.
QRect changedBox(const QImage& image) {
  // The bounds start inside out, so the first differing pixel sets all four of them. right stays
  // -1 when no pixel differs, and the return below tests that.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffff) != 0xffffff) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // Both corners are inclusive in this QRect constructor: one changed pixel at (3, 4) gives a box
  // of 1 by 1, not an empty one, so even a single dot counts as a change.
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

TEST_F(Watermarks, ThePixelsDrawnLieInTheLaidOutBoxInEveryPlaceAndDirection) {
  QImage white(900, 600, QImage::Format_RGB32);
  white.fill(Qt::white);
  // All 4 x 9 = 36 combinations are drawn on the same white picture. Each one starts from the
  // untouched source because imageWatermark returns a new image.
  for (int direction = 0; direction < 4; ++direction)
    for (int placement = 0; placement < 9; ++placement) {
      const WatermarkText m = mark(placement, direction);
      const QImage marked = WatermarkPainter::imageWatermark(white, m);
      const QRect ink = changedBox(marked);
      // Without this check an empty box would reach the containment test below and say nothing
      // about where the mark was drawn.
      ASSERT_FALSE(ink.isNull()) << placement << "/" << direction;
      // The layout's line box, turned about its origin, in the picture's y-down pixels.
      const QRectF box = WatermarkPainter::layoutOnImage(white.size(), m);
      QTransform t;
      // The layout measures y upwards from the bottom edge. In a picture 600 high a layout y of 50
      // therefore becomes pixel row 550, and the turn changes its sign for the same reason.
      t.translate(box.x(), 600 - box.y());
      t.rotateRadians(-double(WatermarkLayout::angle(direction)));
      // The line box rises from its origin, so with y down it spans -height to 0. Turned boxes are
      // compared by their upright bounding rectangle, the same kind of box that changedBox
      // returns.
      const QRectF expected = t.map(QPolygonF(QRectF(0, -box.height(), box.width(), box.height()))).boundingRect();
      // Two pixels of slack on each side allow for smoothed glyph edges and rounding.
      EXPECT_TRUE(expected.adjusted(-2, -2, 2, 2).contains(QRectF(ink))) << placement << "/" << direction;
      // Lying inside the box is not enough, since a lone dot would pass too. The ink's own box has
      // to cover more than a tenth of the expected area.
      EXPECT_GT(ink.width() * ink.height(), 0.1 * expected.width() * expected.height()) << placement << "/" << direction;
      EXPECT_EQ(marked.size(), white.size());
    }
  EXPECT_TRUE(changedBox(white).isNull());  // the source is left alone
  QImage small(480, 320, QImage::Format_RGB32);
  small.fill(Qt::white);
  QLabel shown;
  // A half-transparent mark in the middle is put in a label and saved as a screen picture. This
  // part asserts nothing about its look.
  shown.setPixmap(QPixmap::fromImage(WatermarkPainter::imageWatermark(small, mark(4, 2, QColor(0, 0, 0, 128)))));
  shown.adjustSize();
  qvtest::SaveScreens(&shown, "watermark_marked_image");
}

TEST_F(Watermarks, ATransparentColourChangesNothing) {
  QImage white(400, 300, QImage::Format_RGB32);
  white.fill(Qt::white);
  // The colour has alpha 0, so the whole drawing path runs but must leave each pixel white.
  EXPECT_TRUE(changedBox(WatermarkPainter::imageWatermark(white, mark(4, 2, QColor(0, 0, 0, 0)))).isNull());
}

TEST_F(Watermarks, TheOperationMarksPicturesAndPdfFilesInPlace) {
  const QString dir = folder("inplace");
  QImage white(800, 600, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(white.save(dir + "/a.jpg"));
  QDir().mkpath(dir + "/sub");
  ASSERT_TRUE(white.save(dir + "/sub/d.png"));
  // The format is given explicitly, so the file holds PNG data under a .heic name. The operation
  // is expected to leave it byte for byte as it was, although its content could be read as a
  // picture.
  ASSERT_TRUE(white.save(dir + "/pic.heic", "png"));
  write(dir + "/c.txt", "text");
  // Each page is passed to the script as text, rotation and crop box, parted by bars; an empty
  // last part gives no crop box. The capital .PDF checks that the ending is matched without regard
  // to case.
  ASSERT_EQ(run(python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", dir + "/b.PDF", "Body|0|"}).code, 0);
  // The run overwrites these paths, so the earlier bytes must be taken now to have something to
  // compare with.
  const QByteArray pdf = bytes(dir + "/b.PDF"), heic = bytes(dir + "/pic.heic");
  auto op = std::make_shared<QXAddWatermarkOperation>(nullptr, QStringList{dir}, 8, 0, "Mark", Qt::black,
                                                      WatermarkComposer::systemFont(25));
  op->setBasePath(dir);
  // With overwriting on, the results take the place of the sources. That is why the checks below
  // read the same paths again.
  op->setOverwriteFiles(true);
  ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
  EXPECT_FALSE(changedBox(ImageCodec::read(dir + "/a.jpg")).isNull());
  EXPECT_FALSE(changedBox(ImageCodec::read(dir + "/sub/d.png")).isNull());
  EXPECT_EQ(bytes(dir + "/c.txt"), "text");
  EXPECT_EQ(bytes(dir + "/pic.heic"), heic);
  EXPECT_NE(bytes(dir + "/b.PDF"), pdf);
  if (have("pdftotext")) {
    // The "-" sends the extracted text to standard output, where it can be searched for the mark.
    EXPECT_TRUE(run("pdftotext", {dir + "/b.PDF", "-"}).out.contains("Mark"));
  }
}

TEST_F(Watermarks, IntoANewFolderEveryFileIsWrittenThere) {
  const QString base = folder("x");
  QImage white(640, 480, QImage::Format_RGB32);
  white.fill(Qt::white);
  QDir().mkpath(base + "/sub");
  ASSERT_TRUE(white.save(base + "/sub/d.png"));
  ASSERT_EQ(run(python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", base + "/sub/r.pdf", "Body|0|"}).code, 0);
  const QByteArray png = bytes(base + "/sub/d.png"), pdf = bytes(base + "/sub/r.pdf");
  // The two files are named one by one and not through their folder, and overwriting is not
  // switched on, so the results go to a new folder.
  auto op = std::make_shared<QXAddWatermarkOperation>(nullptr, QStringList{base + "/sub/d.png", base + "/sub/r.pdf"},
                                                      4, 2, "Mark", Qt::black, WatermarkComposer::systemFont(25));
  op->setBasePath(base);
  ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
  // The base path is read only after the run, because by then it names the output folder. The file
  // paths are checked to have moved there too, keeping their "sub/" part below the base.
  const QString out = op->basePath();
  EXPECT_EQ(op->filePaths(), (QStringList{out + "/sub/d.png", out + "/sub/r.pdf"}));
  EXPECT_FALSE(changedBox(ImageCodec::read(out + "/sub/d.png")).isNull());
  EXPECT_TRUE(QFile::exists(out + "/sub/r.pdf"));
  EXPECT_EQ(bytes(base + "/sub/d.png"), png);  // the user's files stay
  EXPECT_EQ(bytes(base + "/sub/r.pdf"), pdf);
}

// ---- PDF pages ----

class PdfWatermarks : public Watermarks {
 protected:
  void SetUp() override {
    Watermarks::SetUp();
    // A skip in SetUp returns at once and the test body does not run, so dir and source may stay
    // empty here.
    if (!have("qpdf") || !have("pdftotext") || !have("pdfinfo")) GTEST_SKIP() << "qpdf or poppler-utils is not installed";
    dir = folder("pdf");
    source = dir + "/three.pdf";
    // The three pages cover the cases the placing must handle: upright, turned by 90 degrees, and
    // cropped to the rectangle from (100, 100) to (500, 700). A failed assertion here also keeps
    // the test body from running.
    ASSERT_EQ(run(python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", source, "Body one|0|", "Body two|90|",
                             "Body three|0|100 100 500 700"})
                  .code,
              0);
  }
  QString dir, source;
};

// Every word of each page with its box, from pdftotext -bbox.
struct Word {
  QString text;
  // In points, with y counted down from the top of the page, as pdftotext reports it.
  QRectF box;
};
// The page lines of `pdfinfo -box`: sizes, rotation and every box.
QStringList pageBoxes(const QString& pdf) {
  // The space after "Page" in the pattern keeps out the "Pages:" line with the total. The last
  // page of 99 lies beyond these short files, so it simply takes in all their pages.
  return run("pdfinfo", {"-box", "-f", "1", "-l", "99", pdf}).out.split('\n').filter(QRegularExpression("^Page "));
}

// The result has one list for each page, in page order, even for a page without words. pageSizes
// may be null when the caller does not need the sizes.
QList<QList<Word>> words(const QString& pdf, QList<QSizeF>* pageSizes) {
  const Ran r = run("pdftotext", {"-bbox", pdf, "-"});
  QList<QList<Word>> pages;
  static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const QRegularExpression word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (const QString& line : r.out.split('\n')) {
    // A page line opens a new list and the word lines after it go into that list. A word line
    // before the first page line is dropped, as there is no list to hold it.
    if (const auto m = page.match(line); m.hasMatch()) {
      pages.append(QList<Word>());
      if (pageSizes) pageSizes->append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    } else if (const auto w = word.match(line); w.hasMatch() && !pages.isEmpty()) {
      // Compatibility normalisation splits ligatures into plain letters, so a word whose "fi" was
      // drawn as one glyph still compares equal to the typed text.
      pages.last().append({w.captured(5).normalized(QString::NormalizationForm_KC),
                           QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                  QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
  }
  return pages;
}

TEST_F(PdfWatermarks, EveryShownPageGetsTheMarkCentredAndKeepsItsBoxesAndLinks) {
  const QStringList boxes = pageBoxes(source);
  // pdfinfo prints seven lines for a page: size, rotation and five boxes. Three pages make 3 x 7 =
  // 21, which proves that the comparison further down really has something to compare.
  ASSERT_EQ(boxes.size(), 21);
  WatermarkText m = mark(4, 0);
  m.text = "QUOVAMARK";
  QString error;
  // Source and target are the same path, so the marked file replaces the one it was read from.
  ASSERT_EQ(PDFWaterMarkHelper::addWaterMarkToPdf(source, source, m, &error), PDFWaterMarkHelper::Result::Marked)
      << error.toStdString();
  EXPECT_EQ(run("qpdf", {"--check", source}).code, 0);
  // The lines are compared as text: a changed size, rotation or box on one page is enough to fail.
  EXPECT_EQ(pageBoxes(source), boxes);
  const QList<QList<Word>> pages = words(source, nullptr);
  ASSERT_EQ(pages.size(), 3);
  const char* bodies[] = {"one", "two", "three"};
  // An upright page of 612 x 792 points has its centre at (306, 396), and turned it is (396, 306).
  // The crop box has its centre at x = (100 + 500) / 2 = 300 and y = (100 + 700) / 2 = 400 from
  // the bottom, hence 792 - 400 from the top.
  const QPointF centres[] = {{306, 396}, {396, 306}, {300, 792 - 400}};
  for (int i = 0; i < 3; ++i) {
    const Word* found = nullptr;
    bool body = false;
    for (const Word& w : pages[i]) {
      if (w.text == "QUOVAMARK") found = &w;
      // "Body one" arrives as two words, so the second one tells the pages apart and shows that
      // the original text is still on its own page.
      if (w.text == bodies[i]) body = true;
    }
    // This has to stop the test, because found is dereferenced in the checks that follow.
    ASSERT_TRUE(found) << "page " << i + 1;
    EXPECT_TRUE(body) << "page " << i + 1;
    // pdftotext reads turned pages as shown and cropped pages in their media box's frame. The mark's
    // line box is centred; the word's box lies a descent lower than it.
    EXPECT_NEAR(found->box.center().x(), centres[i].x(), 2) << "page " << i + 1;
    EXPECT_NEAR(found->box.center().y(), centres[i].y(), 8) << "page " << i + 1;
  }
  const QString json = run("qpdf", {"--json", source}).out;
  // The outline and the link sit outside the page content, so a tool that only copied what the
  // pages show would lose them.
  EXPECT_TRUE(json.contains("/Outlines"));
  EXPECT_TRUE(json.contains("https://example.invalid/"));
  if (have("pdftoppm")) {
    ASSERT_EQ(run("pdftoppm", {"-png", "-r", "50", "-f", "2", "-l", "2", source, dir + "/page"}).code, 0);
    // pdftoppm adds a page number to the given name, with a width that depends on the page count,
    // so the file is looked up by pattern.
    const QStringList made = QDir(dir).entryList({"page*.png"});
    ASSERT_FALSE(made.isEmpty());
    QLabel shown;
    shown.setPixmap(QPixmap(dir + "/" + made.first()));
    shown.adjustSize();
    qvtest::SaveScreens(&shown, "watermark_pdf_page");
  }
}

// Pages of one shown size share one drawn mark, stored once; each page, in any order of sizes, gets the
// mark of its own size, centred as shown.
TEST_F(PdfWatermarks, PagesOfOneSizeShareOneMarkAndEachIsCentredAsShown) {
  const QString mixed = dir + "/mixed.pdf";
  // The two shown sizes alternate from page to page. A mark reused merely from the page before
  // would be off centre on the next one.
  ASSERT_EQ(run(python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", mixed, "Body one|0|", "Body two|90|",
                           "Body three|0|", "Body four|90|", "Body five|0|"})
                .code,
            0);
  WatermarkText m = mark(4, 0);
  m.text = "QUOVAMARK";
  QString error;
  ASSERT_EQ(PDFWaterMarkHelper::addWaterMarkToPdf(mixed, mixed, m, &error), PDFWaterMarkHelper::Result::Marked)
      << error.toStdString();
  EXPECT_EQ(run("qpdf", {"--check", mixed}).code, 0);
  const QList<QList<Word>> pages = words(mixed, nullptr);
  ASSERT_EQ(pages.size(), 5);
  for (int i = 0; i < 5; ++i) {
    const Word* found = nullptr;
    for (const Word& w : pages[i])
      if (w.text == "QUOVAMARK") found = &w;
    ASSERT_TRUE(found) << "page " << i + 1;
    const QPointF centre = i % 2 ? QPointF(396, 306) : QPointF(306, 396);  // turned pages as shown
    EXPECT_NEAR(found->box.center().x(), centre.x(), 2) << "page " << i + 1;
    EXPECT_NEAR(found->box.center().y(), centre.y(), 8) << "page " << i + 1;
  }
  // Only the object dump is asked for, and the form objects in it are counted. Five pages with two
  // shown sizes must give 2; a mark stored for each page would give 5.
  const QString json = run("qpdf", {"--json", "--json-key=qpdf", mixed}).out;
  EXPECT_EQ(json.count(QRegularExpression(R"("/Subtype": "/Form")")), 2);
}

// A relative name beginning with "-" is read as a path, never as an option.
TEST_F(PdfWatermarks, ANameLikeAnOptionIsMarkedAsAFile) {
  // The name begins like qpdf's own --check option, so a command line that passed it on unchanged
  // would misread it.
  const QString dashed = "--check.pdf";
  ASSERT_TRUE(QFile::copy(source, dir + "/" + dashed));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir));
  QString error;
  const PDFWaterMarkHelper::Result r = PDFWaterMarkHelper::addWaterMarkToPdf(dashed, dashed, mark(4, 0), &error);
  // The current folder belongs to the whole process. It is put back before the result is asserted,
  // since a failed assertion returns at once and would leave later tests in the wrong folder.
  QDir::setCurrent(before);
  ASSERT_EQ(r, PDFWaterMarkHelper::Result::Marked) << error.toStdString();
  EXPECT_EQ(run("qpdf", {"--check", dir + "/" + dashed}).code, 0);
  EXPECT_NE(bytes(dir + "/" + dashed), bytes(source));
  // The two files are three.pdf and the dashed copy. Hidden files are listed too, so a leftover
  // temporary file with a leading dot would be counted.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no stray files beside them
}

TEST_F(PdfWatermarks, LockedAndDamagedFilesAreLeftAsTheyWere) {
  const QString locked = dir + "/locked.pdf", truncated = dir + "/truncated.pdf";
  // The first password, "u", is needed to open the file at all; "o" is the owner's. The marking
  // call is given neither.
  ASSERT_EQ(run("qpdf", {"--encrypt", "u", "o", "256", "--", source, locked}).code, 0);
  QByteArray whole = bytes(source);
  // A PDF keeps its cross-reference data and trailer at the end, so the first half alone lacks
  // both.
  write(truncated, whole.left(whole.size() / 2));
  for (const QString& f : {locked, truncated}) {
    const QByteArray before = bytes(f);
    QString error;
    // LeftAlone is expected as a result of its own, apart from Marked, and the bytes are compared
    // as well so that the report and the file must agree.
    EXPECT_EQ(PDFWaterMarkHelper::addWaterMarkToPdf(f, f, mark(4, 0), &error), PDFWaterMarkHelper::Result::LeftAlone)
        << f.toStdString();
    EXPECT_EQ(bytes(f), before) << f.toStdString();
  }
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no stray files beside them
}

// A file locked only against changes opens without a password: it is marked and keeps its lock.
TEST_F(PdfWatermarks, AFileLockedOnlyAgainstChangesIsMarkedAndStaysLocked) {
  const QString owned = dir + "/owned.pdf";
  // An empty user password lets anyone open the file, while the owner password "o" still guards
  // the permissions.
  ASSERT_EQ(run("qpdf", {"--encrypt", "", "o", "256", "--", source, owned}).code, 0);
  WatermarkText m = mark(4, 0);
  m.text = "QUOVAMARK";
  QString error;
  ASSERT_EQ(PDFWaterMarkHelper::addWaterMarkToPdf(owned, owned, m, &error), PDFWaterMarkHelper::Result::Marked)
      << error.toStdString();
  EXPECT_EQ(run("qpdf", {"--requires-password", owned}).code, 3);  // encrypted, no password needed
  // The text is read without giving a password, and one mark on each of the three pages makes 3.
  EXPECT_EQ(run("pdftotext", {owned, "-"}).out.count("QUOVAMARK"), 3);
}

// Killed while it marks a long file, the program leaves the source as it was or wholly marked, never
// half written: the new file only takes the source's name once it is complete and checked.
TEST(PdfWatermarkKill, AProcessKilledMidRunLeavesTheSourceWhole) {
  // The test binary plays both parts. With the variable set it is the child, which marks the named
  // file and returns; without it, it is the parent that starts and kills such children.
  const QByteArray target = qgetenv("QV_PICTURES_MARK");
  if (!target.isEmpty()) {
    QString error;
    const WatermarkText mark{"Killed mark", Qt::black, WatermarkComposer::systemFont(25), 4, 2};
    // The result is not looked at here, because the child may be killed at any point and the
    // parent judges the file alone.
    PDFWaterMarkHelper::addWaterMarkToPdf(QString::fromLocal8Bit(target), QString::fromLocal8Bit(target), mark, &error);
    return;
  }
  if (!have("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  const QString dir = folder("kill");
  const QString source = dir + "/long.pdf";
  QStringList pages{QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", source};
  // Four hundred pages, upright and turned in turn, make the marking long enough for a kill to
  // fall inside it.
  for (int i = 0; i < 400; ++i) pages << QString("Page %1|%2|").arg(i).arg(i % 2 ? 90 : 0);
  ASSERT_EQ(run(python(), pages).code, 0);
  const QByteArray before = bytes(source);
  // The delays are in milliseconds and aim at different stages of the run. The rounds share one
  // source, so once a round has replaced it the next child marks an already marked file, and the
  // full check below applies from then on.
  for (int delay : {50, 200, 600}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_PICTURES_MARK", source);
    child.setProcessEnvironment(env);
    // The filter keeps the child to this one test; without it the child would run the whole suite.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PdfWatermarkKill.*"});
    ASSERT_TRUE(child.waitForStarted());
    QTest::qWait(delay);
    // On Unix this sends SIGKILL, which the child cannot catch, so none of its own clean-up code
    // runs.
    child.kill();
    child.waitForFinished();
    const QByteArray now = bytes(source);
    if (now == before) continue;
    // Replaced: then wholly, with every page.
    EXPECT_EQ(run("qpdf", {"--check", source}).code, 0) << delay;
    // A sound file could still have lost pages, so the count is checked besides the structure.
    EXPECT_EQ(PdfTools::pageCount(source), 400) << delay;
  }
}

}  // namespace

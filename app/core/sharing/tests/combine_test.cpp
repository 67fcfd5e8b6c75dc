// Combining pictures and PDF files into one PDF: page order and content, a damaged source, the local
// items' copy beside the sources, and the written file read back with qpdf and poppler.
#include <gtest/gtest.h>

#include <QImage>

#include "core/sharing/PdfTools.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/sharing/tests/CapturingPrompter.h"
#include "core/sharing/tests/PeerTools.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
using namespace qvpeer;

namespace {

// Combines pictures and PDF files with QXCombineToPdfOperation and checks the written file with
// qpdf and the poppler tools rather than with the code that wrote it. Before each test the fixture
// makes three sources in one folder: a.jpg, the three-page report.pdf and b.png. Most tests set
// the operation's options, call runHere, which gives the outcome directly, and then look at the
// PDF, the failure text and which files are left in the folder. Two call PdfTools directly, for
// the choice to keep JPEG bytes and for the check of a written file.
class Combine : public ::testing::Test {
 protected:
  // A failed assertion here, like a skip, keeps the test body from running, so each body can rely
  // on the three sources being there.
  void SetUp() override {
    if (!have("qpdf") || !have("pdfinfo") || !have("pdfimages") || !have("pdftotext") || !have("convert"))
      GTEST_SKIP() << "qpdf, poppler-utils or ImageMagick is not installed";
    dir = folder("combine");
    ASSERT_TRUE(magick({"-size", "300x200", "gradient:red-blue", dir + "/a.jpg"}));
    ASSERT_EQ(run(python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", dir + "/report.pdf", "Report one|0|",
                             "Report two|0|", "Report three|0|"})
                  .code,
              0);
    ASSERT_TRUE(magick({"-size", "64x48", "plasma:", "-depth", "8", dir + "/b.png"}));
  }
  QString dir;
};

// Reads the number after the "Pages:" label, whose six characters mid(6) cuts off. Without such a
// line, as when pdfinfo cannot read the file, the result is -1, which equals no expected count.
int pages(const QString& pdf) {
  const QString info = run("pdfinfo", {pdf}).out;
  for (const QString& line : info.split('\n'))
    if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
  return -1;
}

TEST_F(Combine, FilesModeKeepsTheOrderAndThePixels) {
  // The copy is needed because the operation deletes b.png, and because plasma: draws a random
  // picture that could not be made again for the comparison.
  const QString reference = folder("reference") + "/b.png";
  ASSERT_TRUE(QFile::copy(dir + "/b.png", reference));
  auto op = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/a.jpg", dir + "/report.pdf", dir + "/b.png"},
                                                      dir, "all.pdf");
  op->setDisplayAlertOnError(false);
  op->setRemoveOriginFiles(true);
  ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
  const QString all = dir + "/all.pdf";
  EXPECT_EQ(op->writtenPdf(), all);
  EXPECT_EQ(run("qpdf", {"--check", all}).code, 0);
  // One page for each picture and three for the report: 1 + 3 + 1 = 5.
  EXPECT_EQ(pages(all), 5);
  const char* texts[] = {"one", "two", "three"};
  // The report's pages follow the JPEG's, so page 2 holds "one" and page 4 "three"; the index p -
  // 2 pairs them. The final "-" sends the text to standard output, where run() collects it.
  for (int p = 2; p <= 4; ++p)
    EXPECT_TRUE(run("pdftotext", {"-f", QString::number(p), "-l", QString::number(p), all, "-"}).out.contains(texts[p - 2]))
        << p;
  // The table starts with a title line and a line of dashes, so the first picture is list[2] and
  // two pictures need at least four lines. After simplified(), field 0 is the page and field 8 the
  // encoding. run() trims the output, so the last entry is a real row and not an empty string.
  const QStringList list = run("pdfimages", {"-list", all}).out.split('\n');
  ASSERT_GE(list.size(), 4);
  // Page 1 holds the JPEG's own bytes, page 5 the PNG's pixels.
  EXPECT_EQ(list[2].simplified().split(' ').value(0), "1");
  EXPECT_EQ(list[2].simplified().split(' ').value(8), "jpeg");
  EXPECT_EQ(list.last().simplified().split(' ').value(0), "5");
  EXPECT_EQ(list.last().simplified().split(' ').value(8), "image");
  // The PNG's exact pixels on page 5.
  ASSERT_EQ(run("pdfimages", {"-f", "5", "-l", "5", "-png", all, dir + "/out"}).code, 0);
  // pdfimages adds a dash and a number to the prefix it is given, hence the pattern.
  const QStringList extracted = QDir(dir).entryList({"out-*.png"});
  ASSERT_FALSE(extracted.isEmpty());
  // The AE metric counts the pixels that differ, and compare prints it to standard error, so the
  // count is read from err; "0" means the pictures are equal.
  const Ran ae = run("compare", {"-metric", "AE", dir + "/" + extracted.first(), reference, "null:"});
  EXPECT_EQ(ae.err, "0") << ae.err.toStdString();
  for (const char* gone : {"a.jpg", "report.pdf", "b.png"}) EXPECT_FALSE(QFile::exists(dir + "/" + gone)) << gone;
}

// Written over one of its own sources, the new file is not removed with the other sources.
TEST_F(Combine, ATargetNamedAsASourceIsKeptWhenTheSourcesGo) {
  auto op = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/report.pdf", dir + "/a.jpg"}, dir,
                                                      "report.pdf");
  op->setDisplayAlertOnError(false);
  op->setRemoveOriginFiles(true);
  ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
  // Three old pages and one picture make 4, so the old report.pdf was read in full before the new
  // file took its name.
  EXPECT_EQ(pages(dir + "/report.pdf"), 4);
  EXPECT_FALSE(QFile::exists(dir + "/a.jpg"));
}

// A JPEG's bytes may go into the PDF unchanged only if they show the picture correctly by
// themselves. The CMYK, turned, non-JPEG and truncated inputs must all be refused, and the
// combined file then shows the two outcomes side by side.
TEST_F(Combine, JpegBytesStayOnlyForUprightGreyAndRgbPictures) {
  const QString grey = dir + "/grey.jpg", cmyk = dir + "/cmyk.jpg", turned = dir + "/turned.jpg";
  ASSERT_TRUE(magick({"-size", "40x30", "gradient:", "-colorspace", "Gray", grey}));
  ASSERT_TRUE(magick({"-size", "40x30", "gradient:red-blue", "-colorspace", "CMYK", cmyk}));
  ASSERT_TRUE(magick({"-size", "40x30", "gradient:", turned}));
  if (have("exiftool")) {
    // Orientation 6 is a quarter turn noted only in the metadata, with the pixels left as they
    // are; -n lets exiftool take the value as a number.
    ASSERT_EQ(run("exiftool", {"-overwrite_original", "-Orientation=6", "-n", turned}).code, 0);
  }
  EXPECT_TRUE(PdfTools::jpegKeepsItsBytes(bytes(dir + "/a.jpg")));
  EXPECT_TRUE(PdfTools::jpegKeepsItsBytes(bytes(grey)));
  EXPECT_FALSE(PdfTools::jpegKeepsItsBytes(bytes(cmyk)));
  if (have("exiftool")) {
    EXPECT_FALSE(PdfTools::jpegKeepsItsBytes(bytes(turned)));
  }
  EXPECT_FALSE(PdfTools::jpegKeepsItsBytes(bytes(dir + "/b.png")));
  EXPECT_FALSE(PdfTools::jpegKeepsItsBytes(bytes(dir + "/a.jpg").left(20)));
  QString damaged, error;
  ASSERT_TRUE(QXCombineToPdfOperation::combineFiles({grey, cmyk}, dir + "/two.pdf", &damaged, &error)) << error.toStdString();
  const QStringList list = run("pdfimages", {"-list", dir + "/two.pdf"}).out.split('\n');
  // Two heading lines and one row for each picture. Field 5 is the colour space; the grey JPEG
  // keeps its encoding, while the CMYK one is stored as plain image data.
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[2].simplified().split(' ').value(5), "gray");
  EXPECT_EQ(list[2].simplified().split(' ').value(8), "jpeg");
  EXPECT_EQ(list[3].simplified().split(' ').value(8), "image");
}

TEST_F(Combine, ADamagedSourceIsNamedAndNothingIsWrittenOrDeleted) {
  write(dir + "/broken.png", "\x89PNG\r\n\x1a\nbroken");
  auto op = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/a.jpg", dir + "/broken.png", dir + "/b.png"},
                                                      dir, "all.pdf");
  op->setRemoveOriginFiles(true);
  // It has to exist before runHere, since its constructor makes it the shared prompter that
  // receives the alert. This test leaves the operation's alerts switched on for that reason.
  CapturingPrompter prompter;
  EXPECT_FALSE(op->runHere());
  ASSERT_TRUE(prompter.saveFirstAlert("picture_damaged_file_alert"));
  // The alert and failureText carry the same sentence, which names the file without its folder.
  EXPECT_EQ(prompter.alerts.front().informativeText, "The file broken.png may be damaged and Quova cann't convert it");
  EXPECT_EQ(op->failureCode(), 1);
  EXPECT_EQ(op->failureText(), "The file broken.png may be damaged and Quova cann't convert it");
  EXPECT_FALSE(QFile::exists(dir + "/all.pdf"));
  for (const char* kept : {"a.jpg", "broken.png", "b.png"}) EXPECT_TRUE(QFile::exists(dir + "/" + kept)) << kept;
  // The three sources of the fixture and broken.png. Hidden files are counted too, so a temporary
  // file with a leading dot would show.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A locked or damaged PDF file is named as the picture is, the first such source in the list, and
// nothing is written or deleted.
TEST_F(Combine, ALockedOrDamagedPdfSourceIsNamedFirstInTheList) {
  // The file has a user password, so it is intact but cannot be opened without it.
  ASSERT_EQ(run("qpdf", {"--encrypt", "u", "o", "256", "--", dir + "/report.pdf", dir + "/locked.pdf"}).code, 0);
  const QByteArray report = bytes(dir + "/report.pdf");
  // The second half holds the cross-reference table and the trailer, which a PDF keeps at its end.
  write(dir + "/cut.pdf", report.left(report.size() / 2));
  write(dir + "/broken.png", "\x89PNG\r\n\x1a\nbroken");
  // The last two cases put a bad PDF before a bad picture and the other way round. The expected
  // names show that the order of the list decides, not the kind of file.
  const struct {
    QStringList files;
    const char* named;
  } cases[] = {
      {{"a.jpg", "locked.pdf", "b.png"}, "locked.pdf"},
      {{"report.pdf", "cut.pdf"}, "cut.pdf"},
      {{"a.jpg", "cut.pdf", "broken.png"}, "cut.pdf"},
      {{"a.jpg", "broken.png", "locked.pdf"}, "broken.png"},
  };
  for (const auto& c : cases) {
    QStringList files;
    for (const QString& f : c.files) files << dir + "/" + f;
    auto op = std::make_shared<QXCombineToPdfOperation>(nullptr, files, dir, "all.pdf");
    op->setRemoveOriginFiles(true);
    op->setDisplayAlertOnError(false);
    EXPECT_FALSE(op->runHere()) << c.named;
    EXPECT_EQ(op->failureCode(), 1) << c.named;
    EXPECT_EQ(op->failureText(), QString("The file %1 may be damaged and Quova cann't convert it").arg(c.named));
    EXPECT_FALSE(QFile::exists(dir + "/all.pdf")) << c.named;
    for (const QString& f : files) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  }
  // Three sources from the fixture plus locked.pdf, cut.pdf and broken.png.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 6);  // no stray files beside them
}

TEST_F(Combine, LocalItemsAreCopiedBesideThemAndAnExistingPdfIsKept) {
  ASSERT_TRUE(QFile::rename(dir + "/a.jpg", dir + "/photo.jpg"));
  ASSERT_TRUE(QFile::rename(dir + "/b.png", dir + "/scan.png"));
  // With no name given, the PDF takes the first source's name, so photo.jpg leads to photo.pdf in
  // the same folder.
  auto op = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/photo.jpg", dir + "/scan.png"}, dir);
  op->setDisplayAlertOnError(false);
  ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
  EXPECT_EQ(op->writtenPdf(), dir + "/photo.pdf");
  EXPECT_EQ(pages(dir + "/photo.pdf"), 2);
  // Again: photo.pdf is there and stays as it was.
  const QByteArray first = bytes(dir + "/photo.pdf");
  auto again = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/photo.jpg", dir + "/scan.png"}, dir);
  again->setDisplayAlertOnError(false);
  // A derived name does not replace an existing file, whereas the name given outright in the test
  // with report.pdf does.
  EXPECT_FALSE(again->runHere());
  EXPECT_TRUE(again->failureText().contains("photo.pdf")) << again->failureText().toStdString();
  EXPECT_EQ(bytes(dir + "/photo.pdf"), first);
  // A link of that name, dangling or leading to another file, is kept and never written through.
  const QString elsewhere = folder("elsewhere");
  write(elsewhere + "/kept.pdf", "the user's file");
  // The second target does not exist. QFile::exists follows links and answers false for such a
  // dangling one, so a check by that call alone would take the name for free.
  for (const QString& to : {elsewhere + "/kept.pdf", elsewhere + "/gone.pdf"}) {
    SCOPED_TRACE(to.toStdString());
    // In the first round this removes the PDF written above, in the second the link of the round
    // before; removing a link leaves its target in place.
    ASSERT_TRUE(QFile::remove(dir + "/photo.pdf"));
    ASSERT_TRUE(QFile::link(to, dir + "/photo.pdf"));
    auto linked = std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/photo.jpg", dir + "/scan.png"}, dir);
    linked->setDisplayAlertOnError(false);
    EXPECT_FALSE(linked->runHere());
    EXPECT_TRUE(linked->failureText().contains("a file of that name is already in")) << linked->failureText().toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/photo.pdf").isSymLink());
    EXPECT_EQ(bytes(elsewhere + "/kept.pdf"), "the user's file");
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/gone.pdf"));
  }
}

}  // namespace

TEST_F(Combine, TheWrittenFilesCheckAgreesWithQpdfCheck) {
  // A good file, one cut short, and one whose compressed content stream is not zlib data.
  const QString good = dir + "/report.pdf";
  // The local name hides the bytes() helper even inside its own initializer, so the file is read
  // here by hand.
  const QByteArray bytes = [&] {
    QFile f(good);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(bytes.isEmpty());
  write(dir + "/cut.pdf", bytes.left(bytes.size() * 6 / 10));
  // Without object streams the dictionaries stay readable in the file, so the search for
  // /FlateDecode below can find one; compressing the streams makes sure there is one.
  ASSERT_EQ(run("qpdf", {"--compress-streams=y", "--object-streams=disable", good, dir + "/packed.pdf"}).code, 0);
  QFile packed(dir + "/packed.pdf");
  ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
  QByteArray broken = packed.readAll();
  const qsizetype data = broken.indexOf("/FlateDecode");
  const qsizetype start = data < 0 ? -1 : broken.indexOf("stream\n", data);
  ASSERT_GE(start, 0);
  // The 7 skips "stream\n", and the next 20 bytes, the zlib header among them, are overwritten.
  // Two 'x' bytes are no valid header: 0x7878 is 30840, which leaves 26 when divided by 31 instead
  // of 0. The file's length does not change, so its offsets still hold and only the stream's data
  // is bad.
  for (qsizetype i = start + 7; i < start + 27 && i < broken.size(); ++i) broken[i] = 'x';
  write(dir + "/broken.pdf", broken);
  const struct {
    const char* name;
    bool passes;
  } cases[] = {{"report.pdf", true}, {"cut.pdf", false}, {"broken.pdf", false}};
  for (const auto& c : cases) {
    const QString path = dir + "/" + c.name;
    QString why;
    // The start value of -1 makes sure that the 3 expected below was set by the check.
    int count = -1;
    EXPECT_EQ(PdfTools::check(path, &why, &count), c.passes) << c.name << ": " << why.toStdString();
    EXPECT_EQ(run("qpdf", {"--check", path}).code == 0, c.passes) << c.name;
    if (c.passes) {
      EXPECT_EQ(count, 3);
    } else {
      EXPECT_FALSE(why.isEmpty()) << c.name;
    }
  }
}

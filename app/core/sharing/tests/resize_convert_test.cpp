// Photo resizing and image conversion on pictures that ImageMagick makes at test time, read back
// with identify, PIL and exiftool; a link among the files never followed; the resolution a source
// declared kept; each tool's usage event.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "base/analytics/QXTallyportHelper.h"
#include "base/analytics/tests/TallyportRecorder.h"
#include "core/documents/QXZipOperationDelegate.h"
#include "core/sharing/QXAddWatermarkOperation.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/sharing/tests/CapturingPrompter.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/ImageCodec.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
using namespace qvpeer;

namespace {

// Runs the picture tools on files made at test time and reads the results back with outside
// programs, so that an error shared by the program's own reader and writer still shows. Each
// operation gets its files, then a base path and options, and is run synchronously with runHere.
// Afterwards its basePath, files or writtenFiles tell where the results are. With overwriting on,
// the resize and watermark tools work on the given files; with it off, they fill a new folder and
// move basePath there. Missing outside programs lead to a skip, not a failure. This delegate keeps
// the reported counts and percentages for later comparison.
class ProgressRecorder : public QXZipOperationDelegate {
 public:
  void archivingOperationStartedArchivingFileCount(QXZipOperation*, int64_t count) override { started.push_back(count); }
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t progress) override {
    progress_.push_back(int(progress));
  }
  std::vector<int64_t> started;
  std::vector<int> progress_;
};

// Returns only whether the run succeeded. A picture left alone also counts as success, so callers
// must check the files themselves. Alerts are off so that a failure ends in the return value.
bool resizeInPlace(const QStringList& files, int quality, const QString& base) {
  auto op = std::make_shared<QXResizeOperation>(nullptr, files, quality);
  op->setBasePath(base);
  op->setOverwriteFiles(true);
  op->setDisplayAlertOnError(false);
  return op->runHere();
}

class PictureTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("convert") || !have("identify")) GTEST_SKIP() << "ImageMagick is not installed";
  }
};

TEST_F(PictureTools, ResizeFitsTheBoxUnturned) {
  const QString dir = folder("fit");
  const struct {
    const char* size;
    int quality;
    // The smaller of the two ratios decides. 4000x3000 into 1280x1024 gives min(0.32, 0.341), so
    // 1280x960. The upright 2304x2880 is limited by a height of 2304, a factor of 0.8, and 2304 *
    // 0.8 = 1843.2 becomes 1843; the box is not turned to suit an upright picture.
    const char* expected;
  } cases[] = {{"4000x3000", 3, "1280 960 JPEG"}, {"3000x3000", 4, "768 768 JPEG"}, {"2304x2880", 1, "1843 2304 JPEG"}};
  for (const auto& c : cases) {
    const QString file = dir + "/" + c.size + ".jpg";
    ASSERT_TRUE(magick({"-size", c.size, "gradient:red-blue", file}));
    EXPECT_TRUE(resizeInPlace({file}, c.quality, dir));
    EXPECT_EQ(identify(file), c.expected) << c.size;
  }
}

TEST_F(PictureTools, ResizeLeavesWhatNeedsNoChange) {
  const QString dir = folder("keep");
  // Exactly the box of size 3, the boundary case: it already fits, so it must not be encoded
  // again.
  ASSERT_TRUE(magick({"-size", "1280x1024", "gradient:", dir + "/box.jpg"}));
  ASSERT_TRUE(magick({"-size", "2000x2000", "gradient:", dir + "/IMG_1.JPG"}));
  ASSERT_TRUE(magick({"-size", "2000x2000", "gradient:", "png:" + dir + "/x.jpg"}));
  for (const char* name : {"photo.heic", "photo.webp", "scan.jp2"}) write(dir + "/" + name, "not decoded " + QByteArray(name));
  // Real WebP data next to the undecodable files shows that this type is left alone even when its
  // content is valid and larger than the box.
  ASSERT_TRUE(magick({"-size", "2000x2000", "gradient:", dir + "/real.webp"}));
  // The folder itself is handed to the operation below, so this list and the saved bytes cover
  // what the run finds inside it.
  const QStringList all = QDir(dir).entryList(QDir::Files);
  QHash<QString, QByteArray> before;
  for (const QString& f : all) before[f] = bytes(dir + "/" + f);

  // Sizes 0 and 7 do nothing.
  for (int quality : {0, 7}) {
    auto op = std::make_shared<QXResizeOperation>(nullptr, QStringList{dir}, quality);
    auto rec = std::make_shared<ProgressRecorder>();
    op->setDelegate(rec);
    op->setBasePath(dir);
    EXPECT_TRUE(op->runHere());
    // No start is reported and files() still names the source folder, although overwriting was not
    // switched on: these sizes end before a new folder is made.
    EXPECT_TRUE(rec->started.empty());
    EXPECT_EQ(op->files(), QStringList{dir});
    for (const QString& f : all) EXPECT_EQ(bytes(dir + "/" + f), before[f]) << f.toStdString();
  }

  EXPECT_TRUE(resizeInPlace({dir}, 3, dir));
  // Bytes are compared rather than dimensions, since a needless JPEG rewrite would keep the size
  // but lose quality.
  EXPECT_EQ(bytes(dir + "/box.jpg"), before["box.jpg"]);
  EXPECT_EQ(identify(dir + "/IMG_1.JPG"), "1024 1024 JPEG");
  EXPECT_EQ(identify(dir + "/x.jpg"), "1024 1024 JPEG");  // PNG data written as JPEG
  for (const char* name : {"photo.heic", "photo.webp", "scan.jp2", "real.webp"})
    EXPECT_EQ(bytes(dir + "/" + name), before[name]) << name;
}

TEST_F(PictureTools, ResizeIntoANewFolderKeepsTheLayoutAndReportsProgress) {
  const QString base = folder("src");
  // The first attempt fails when the pics folder does not exist yet; the second half then creates
  // it and tries again.
  ASSERT_TRUE(magick({"-size", "3000x2000", "gradient:", base + "/pics/a.jpg"}) ||
              (QDir().mkpath(base + "/pics") && magick({"-size", "3000x2000", "gradient:", base + "/pics/a.jpg"})));
  ASSERT_TRUE(magick({"-size", "100x100", "xc:red", base + "/pics/b.png"}));
  write(base + "/pics/notes.txt", "notes");
  // Overwriting is left off, which is what sends the results to a new folder.
  auto op = std::make_shared<QXResizeOperation>(nullptr, QStringList{base + "/pics"}, 5);
  auto rec = std::make_shared<ProgressRecorder>();
  op->setDelegate(rec);
  op->setBasePath(base);
  ASSERT_TRUE(op->runHere());
  EXPECT_EQ(rec->started, std::vector<int64_t>{0});
  // Three files are found, so the percentages are 0/3, 1/3 and 2/3 cut to whole numbers: 0, 33 and
  // 66. Files that are merely copied count too, and no final 100 is reported.
  EXPECT_EQ(rec->progress_, (std::vector<int>{0, 33, 66}));
  const QString out = op->basePath();
  EXPECT_NE(out, base);
  EXPECT_TRUE(QFileInfo(out).fileName().startsWith("qvRO."));
  // The paths are moved to the new folder with their part below the base path kept, so a following
  // step can work on files() directly.
  EXPECT_EQ(op->files(), QStringList{out + "/pics"});
  // The width decides: 800 / 3000 of 2000 is 533.33, which becomes 533.
  EXPECT_EQ(identify(out + "/pics/a.jpg"), "800 533 JPEG");
  EXPECT_EQ(bytes(out + "/pics/b.png"), bytes(base + "/pics/b.png"));
  EXPECT_EQ(bytes(out + "/pics/notes.txt"), "notes");
  EXPECT_EQ(identify(base + "/pics/a.jpg"), "3000 2000 JPEG");  // the source stays
}

// A link among the files leads outside: no tool writes through it. In place it stays as it is; into a
// new folder a picture link gives the picture worked on as a file, and another link stays a link.
TEST_F(PictureTools, NoToolWritesThroughALinkAmongTheFiles) {
  const QString away = folder("away");
  ASSERT_TRUE(magick({"-size", "3000x2000", "gradient:", away + "/photo.jpg"}));
  write(away + "/secret.txt", "secret");
  // Taken before any tool runs; the link's target must still have these bytes after each of them.
  const QByteArray photo = bytes(away + "/photo.jpg");
  const QString base = folder("linked");
  ASSERT_TRUE(QFile::link(away + "/photo.jpg", base + "/l.jpg"));
  ASSERT_TRUE(QFile::link(away + "/secret.txt", base + "/s.txt"));
  const QStringList files{base + "/l.jpg", base + "/s.txt"};
  // The in-place pass comes first and has to leave the links standing, because the second pass
  // uses the same two links as its sources.
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace ? "in place" : "into a new folder");
    std::vector<std::shared_ptr<PictureOperation>> ops{
        std::make_shared<QXResizeOperation>(nullptr, files, 5),
        std::make_shared<QXAddWatermarkOperation>(nullptr, files, 4, 0, "Mark", QColor(Qt::black), QFont())};
    for (const auto& op : ops) {
      op->setBasePath(base);
      op->setOverwriteFiles(inPlace);
      op->setDisplayAlertOnError(false);
      ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
      EXPECT_EQ(bytes(away + "/photo.jpg"), photo);
      EXPECT_TRUE(QFileInfo(base + "/l.jpg").isSymLink());
      if (!inPlace) {
        const QString out = op->basePath();
        ASSERT_NE(out, base);
        EXPECT_FALSE(QFileInfo(out + "/l.jpg").isSymLink());
        // Only the resize changes dimensions; the watermark draws on the picture at its full 3000
        // x 2000. The cast tells which of the two tools is being checked.
        EXPECT_EQ(identify(out + "/l.jpg"), dynamic_cast<QXResizeOperation*>(op.get()) ? "800 533 JPEG" : "3000 2000 JPEG");
        EXPECT_TRUE(QFileInfo(out + "/s.txt").isSymLink());
      }
    }
  }
  auto convert = std::make_shared<QXImageConvertOperation>(nullptr, files);
  convert->setBasePath(base);
  // Option 3 writes PNG, so a followed link would appear as l.png among the written files.
  convert->setConvertOption(3);
  ASSERT_TRUE(convert->runHere());
  EXPECT_TRUE(convert->writtenFiles().isEmpty());
  EXPECT_EQ(bytes(away + "/photo.jpg"), photo);
}

// Qt's writers put a resolution into every file: the tools keep the one their source declared, or
// none, so a shrunk photo's page in a PDF is its pixel size at 72 dpi as an untouched one's is.
TEST_F(PictureTools, RewrittenPicturesKeepTheResolutionTheirSourceDeclared) {
  if (!have("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  const QString dir = folder("density");
  const QString format = "%x %y %U";
  for (const char* ext : {"jpg", "png", "tif", "bmp"}) {
    for (const bool declared : {true, false}) {
      const QString name = QString("%1-%2").arg(declared ? "d" : "n", ext);
      SCOPED_TRACE(name.toStdString());
      const QString source = dir + "/" + name + "." + ext;
      QStringList args{"-size", "1000x800", "gradient:red-blue"};
      // The undeclared case is stripped of its metadata, so the source gives no resolution that a
      // tool could carry over.
      args << (declared ? QStringList{"-units", "PixelsPerInch", "-density", "300"} : QStringList{"-strip"}) << source;
      ASSERT_TRUE(magick(args));
      // Read from the source rather than written out here, because the file formats store
      // resolution in different units and identify reports them accordingly.
      const QString expected = identify(source, format);
      for (const char* tool : {"resize", "watermark", "convert"}) {
        SCOPED_TRACE(tool);
        const QString work = dir + "/" + name + "-" + tool;
        // Each tool gets its own folder and a fresh copy, since the run overwrites its input and
        // the next tool needs the untouched source.
        QDir().mkpath(work);
        const QString copy = work + "/" + name + "." + ext;
        ASSERT_TRUE(QFile::copy(source, copy));
        std::shared_ptr<PictureOperation> op;
        QString out = copy;
        if (QString(tool) == "resize") {
          // Size 6 takes 1000x800 down to 600x480, so the file is really rewritten and not skipped
          // as already fitting.
          op = std::make_shared<QXResizeOperation>(nullptr, QStringList{copy}, 6);
        } else if (QString(tool) == "watermark") {
          op = std::make_shared<QXAddWatermarkOperation>(nullptr, QStringList{copy}, 4, 0, "Mark", QColor(Qt::black), QFont());
        } else {
          auto c = std::make_shared<QXImageConvertOperation>(nullptr, QStringList{copy});
          // A file that already has the target type gives no output, so PNG goes to JPEG and the
          // other types go to PNG.
          c->setConvertOption(QString(ext) == "png" ? 2 : 3);
          out = work + "/" + name + (QString(ext) == "png" ? ".jpg" : ".png");
          op = c;
        }
        op->setBasePath(work);
        op->setOverwriteFiles(true);
        op->setDisplayAlertOnError(false);
        ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
        // For a conversion the unit may change: 300 dots per inch is 300 / 2.54 = 118.1 per
        // centimetre, so both spellings are accepted below.
        const QString got = identify(out, format);
        // A declaration made in another unit reads back in that unit.
        if (QString(tool) == "convert" && declared)
          EXPECT_TRUE(got.startsWith("300 300 PixelsPerInch") || got.startsWith("118.1")) << got.toStdString();
        else if (QString(tool) == "convert")
          EXPECT_TRUE(got.endsWith("Undefined")) << got.toStdString();
        else
          EXPECT_EQ(got, expected);
      }
    }
  }
  // The shrunk photo as a PDF page: 600 x 480 pixels at 72 dpi, or at its 300.
  for (const bool declared : {false, true}) {
    // These are the results the resize pass above left behind for jpg, so this loop has to run
    // after it and depends on its folder names.
    const QString photo = dir + QString("/%1-jpg-resize/%1-jpg.jpg").arg(declared ? "d" : "n");
    auto pdf = std::make_shared<QXImageConvertOperation>(nullptr, QStringList{photo});
    pdf->setBasePath(QFileInfo(photo).path());
    pdf->setConvertOption(5);
    ASSERT_TRUE(pdf->runHere());
    const QString info = run("pdfinfo", {pdf->writtenFiles().value(0)}).out;
    // At 300 dpi the page is 600 / 300 * 72 = 144 by 480 / 300 * 72 = 115.2 points. With no
    // resolution one pixel becomes one point.
    EXPECT_TRUE(info.contains(declared ? "144 x 115.2 pts" : "600 x 480 pts")) << info.toStdString();
  }
}

TEST_F(PictureTools, ResizeAppliesTheOrientationAndDropsTheMetadata) {
  if (!have("exiftool") || !have("compare")) GTEST_SKIP() << "exiftool or compare is not installed";
  const QString dir = folder("orient");
  const QString photo = dir + "/turned.jpg", expected = dir + "/expected.png";
  // The white block in one corner makes the picture asymmetric, so a turn in the wrong direction
  // would lower the PSNR below.
  ASSERT_TRUE(magick({"-size", "2000x1000", "gradient:red-blue", "-fill", "white", "-draw", "rectangle 0,0 400,200",
                      photo}));
  // Orientation 6 asks for a quarter turn on display, so the stored 2000x1000 is seen as
  // 1000x2000.
  ASSERT_EQ(run("exiftool", {"-overwrite_original", "-Orientation=6", "-n", "-Artist=someone", photo}).code, 0);
  // The reference is made before the resize, which overwrites the photo and drops the tag that
  // auto-orient needs.
  ASSERT_TRUE(magick({photo, "-auto-orient", "-resize", "640x480", expected}));
  EXPECT_TRUE(resizeInPlace({photo}, 6, dir));
  // The box applies to the turned picture: 480 / 2000 = 0.24, giving 240x480. Fitting before
  // turning would give 640x320 and then 320x640.
  EXPECT_EQ(identify(photo), "240 480 JPEG");
  const Ran psnr = run("compare", {"-metric", "PSNR", photo, expected, "null:"});
  // compare prints the metric to its error stream. Its exit code is not checked, because it is
  // also non-zero for images that merely differ. A threshold is used since JPEG loss and another
  // scaler rule out equality.
  EXPECT_GE(psnr.err.toDouble(), 30.0) << psnr.err.toStdString();
  // Three -s options print bare values, so empty output means that no EXIF tag is left, the artist
  // included.
  EXPECT_EQ(run("exiftool", {"-s", "-s", "-s", "-EXIF:all", photo}).out, "");
}

TEST_F(PictureTools, GifAndJpeg2000OutputsOpenInPil) {
  if (run(python(), {"-c", "import PIL"}).code != 0) GTEST_SKIP() << "PIL is not installed";
  const QString dir = folder("types");
  QImage image(1500, 1200, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  // Input is recognised by its content, but the output type follows the file name, so this PNG
  // data has to come back as a real GIF.
  ASSERT_TRUE(image.save(dir + "/a.gif", "png"));  // PNG data: decoded by content
  const QByteArray j2k = ImageCodec::encode(image, ImageCodec::Jpeg2000);
  ASSERT_FALSE(j2k.isEmpty());
  write(dir + "/b.jpeg2000", j2k);
  ASSERT_EQ(ImageCodec::decode(j2k).size(), image.size());
  EXPECT_TRUE(resizeInPlace({dir + "/a.gif", dir + "/b.jpeg2000"}, 6, dir));
  // load() makes PIL decode the pixels; open() alone reads little more than the header and would
  // accept a truncated file.
  const char* script =
      "import sys\nfrom PIL import Image\nfor p in sys.argv[1:]:\n im=Image.open(p); im.load(); print(im.format, im.size[0], im.size[1])";
  const Ran r = run(python(), {"-c", script, dir + "/a.gif", dir + "/b.jpeg2000"});
  EXPECT_EQ(r.out, "GIF 600 480\nJPEG2000 600 480") << r.err.toStdString();
}

// Every reader keeps to Qt's image allocation limit: a JPEG 2000 header claiming a picture past it is
// refused before OpenJPEG allocates its sample planes, as Qt's own readers refuse theirs.
TEST(ImageCodecLimits, PicturesPastTheAllocationLimitAreRefusedBeforeDecoding) {
  QImage image(1500, 1200, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  const QByteArray jp2 = ImageCodec::encode(image, ImageCodec::Jpeg2000);
  const QByteArray png = ImageCodec::encode(image, ImageCodec::Png);
  ASSERT_FALSE(jp2.isEmpty());
  ASSERT_FALSE(png.isEmpty());
  // The bare codestream with its image and tile sizes raised to 12000 x 12000 (576 MB of pixels).
  const qsizetype at = jp2.indexOf(QByteArray("\xff\x4f\xff\x51", 4));
  ASSERT_GE(at, 0);
  QByteArray huge = jp2.mid(at);
  // Counted from the start of the codestream, these are the image width and height and the tile
  // width and height. The tile is raised with the image so that it remains a single tile.
  for (int field : {8, 12, 24, 28}) {
    const quint32 v = 12000;
    // The fields are big-endian, highest byte first: 12000 is 0x2EE0 and is written as 00 00 2E
    // E0.
    for (int b = 0; b < 4; ++b) huge[field + b] = char((v >> (24 - 8 * b)) & 0xff);
  }
  QString error;
  EXPECT_TRUE(ImageCodec::decode(huge, &error).isNull());
  EXPECT_EQ(error, "The picture is too large");

  // The limit applies to the whole process, so it is saved here and put back before the last
  // check.
  const int saved = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(1);  // MiB: below the 7 MB of either picture
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {{"jp2", jp2}, {"png", png}};
  for (const auto& c : cases) {
    EXPECT_TRUE(ImageCodec::decode(c.bytes).isNull()) << c.name;
  }
  QImageReader::setAllocationLimit(saved);
  // The same bytes decode once the limit is back, which shows that the limit caused the refusals
  // and not the data.
  for (const auto& c : cases) EXPECT_EQ(ImageCodec::decode(c.bytes).size(), image.size()) << c.name;
}

TEST_F(PictureTools, ACancelledNewFolderRunRemovesItsFolder) {
  const QString base = folder("cancel");
  ASSERT_TRUE(magick({"-size", "900x900", "xc:red", base + "/a.png"}));
  auto op = std::make_shared<QXResizeOperation>(nullptr, QStringList{base + "/a.png"}, 6);
  op->setBasePath(base);
  // Cancelled before it starts, so the run has to notice the request by itself and return false.
  op->cancel();
  EXPECT_FALSE(op->runHere());
  // The base path must not be left pointing at a folder that was removed.
  EXPECT_EQ(op->basePath(), base);
  EXPECT_TRUE(QDir(qvtest::TestRoot()).entryList({"qvRO.*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// ---- conversion ----

QStringList convert(const QStringList& files, int option, bool remove = false) {
  auto op = std::make_shared<QXImageConvertOperation>(nullptr, files);
  // The base path comes from the first file alone, so callers pass files from one folder.
  op->setBasePath(QFileInfo(files.value(0)).path());
  op->setConvertOption(option);
  op->setRemoveOriginFiles(remove);
  op->setDisplayAlertOnError(false);
  // Skipped and unreadable pictures do not make the run fail; a test sees them only as names
  // absent from the returned list.
  EXPECT_TRUE(op->runHere()) << op->failureText().toStdString();
  return op->writtenFiles();
}

TEST_F(PictureTools, ConvertWritesEachTargetType) {
  const QString dir = folder("targets");
  ASSERT_TRUE(magick({"-size", "320x200", "gradient:", dir + "/src.png"}));
  const struct {
    int option;
    const char* name;
    const char* type;
  } cases[] = {{0, "src.bmp", "BMP"}, {1, "src.gif", "GIF"}, {2, "src.jpg", "JPEG"}, {4, "src.tif", "TIFF"}};
  for (const auto& c : cases) {
    EXPECT_EQ(convert({dir + "/src.png"}, c.option), QStringList{dir + "/" + c.name});
    EXPECT_TRUE(identify(dir + "/" + c.name).startsWith(QString("320 200 ") + c.type)) << c.name;
  }
  // Shows the quality used for JPEG output when the caller sets none.
  EXPECT_EQ(identify(dir + "/src.jpg", "%Q"), "50");
  QFile::remove(dir + "/src.jpg");
  EXPECT_EQ(convert({dir + "/src.gif"}, 3), QStringList{dir + "/src 2.png"});  // src.png is a source's name
}

TEST_F(PictureTools, ConvertedNamesNeverReplaceSourcesOrEachOther) {
  const QString dir = folder("names");
  for (const char* name : {"a.png", "a.JPG", "b.png", "b.bmp", "x.tif", "y.TIFF", "z.gif"})
    ASSERT_TRUE(magick({"-size", "40x30", "xc:green", dir + "/" + name}));
  const QByteArray aJpg = bytes(dir + "/a.JPG");
  // a.JPG is already a JPEG and is skipped, yet it still occupies the name: a.jpg is compared
  // without regard to case, so the converted a.png becomes "a 2.jpg".
  EXPECT_EQ(convert({dir + "/a.png", dir + "/a.JPG"}, 2), QStringList{dir + "/a 2.jpg"});
  EXPECT_EQ(bytes(dir + "/a.JPG"), aJpg);
  // Both want b.jpg; the first in the list gets it and the second is numbered, so the order of the
  // input matters.
  EXPECT_EQ(convert({dir + "/b.png", dir + "/b.bmp"}, 2), (QStringList{dir + "/b.jpg", dir + "/b 2.jpg"}));
  // Either spelling of the TIFF extension counts as already converted, leaving z.gif as the only
  // file written.
  EXPECT_EQ(convert({dir + "/x.tif", dir + "/y.TIFF", dir + "/z.gif"}, 4), QStringList{dir + "/z.tif"});
  EXPECT_EQ(identify(dir + "/z.tif"), "40 30 TIFF");
}

TEST_F(PictureTools, ADamagedPictureGivesNoOutput) {
  const QString dir = folder("damaged");
  // The signature is right but the content is not, so the failure comes from decoding and not from
  // recognising the type.
  write(dir + "/c.png", "\x89PNG\r\n\x1a\nbroken");
  ASSERT_TRUE(magick({"-size", "40x30", "xc:blue", dir + "/c.jpg"}));
  const QByteArray good = bytes(dir + "/c.jpg");
  // Neither file gives output: c.png cannot be decoded, and c.jpg already has the target type.
  EXPECT_TRUE(convert({dir + "/c.png", dir + "/c.jpg"}, 2).isEmpty());
  EXPECT_EQ(bytes(dir + "/c.jpg"), good);
}

// A named pipe that is named as a picture is no picture: the run gives nothing for it and never waits on it.
TEST_F(PictureTools, ANamedPipeAmongThePicturesIsSkippedAtOnce) {
  const QString dir = folder("pipe");
  // Opening a pipe for reading blocks until something opens it for writing. Nothing does so here,
  // so a tool that opened it the plain way would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/p.png").constData(), 0600), 0);
  EXPECT_TRUE(convert({dir + "/p.png"}, 2).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir + "/p.jpg"));
}

TEST_F(PictureTools, PdfTargetMakesPagesOfThePicturesSize) {
  if (!have("pdfinfo") || !have("pdfimages")) GTEST_SKIP() << "poppler-utils is not installed";
  const QString dir = folder("topdf");
  ASSERT_TRUE(magick({"-size", "3000x2000", "gradient:", "-units", "PixelsPerInch", "-density", "300", dir + "/scan.png"}));
  write(dir + "/report.pdf", "%PDF-1.4 not touched");
  const QByteArray report = bytes(dir + "/report.pdf");
  // Removal of originals is on, but it concerns converted files only: scan.png goes, while
  // report.pdf, already a PDF, is neither listed nor deleted.
  EXPECT_EQ(convert({dir + "/scan.png", dir + "/report.pdf"}, 5, true), QStringList{dir + "/scan.pdf"});
  EXPECT_FALSE(QFile::exists(dir + "/scan.png"));
  EXPECT_EQ(bytes(dir + "/report.pdf"), report);
  const QString info = run("pdfinfo", {dir + "/scan.pdf"}).out;
  // 3000 / 300 * 72 = 720 and 2000 / 300 * 72 = 480 points.
  EXPECT_TRUE(info.simplified().contains("Page size: 720 x 480 pts")) << info.toStdString();
  const QStringList images = run("pdfimages", {"-list", dir + "/scan.pdf"}).out.split('\n');
  ASSERT_GE(images.size(), 3);
  // pdfimages prints two heading lines first, so index 2 is the first image. Columns 3 and 4 hold
  // its pixel width and height, which shows that the picture was not scaled down for the page.
  const QStringList fields = images[2].simplified().split(' ');
  EXPECT_EQ(fields.value(3), "3000");
  EXPECT_EQ(fields.value(4), "2000");
}

TEST_F(PictureTools, EachToolSendsItsConversionEventUnlessTheUserOptedOut) {
  const QString dir = folder("events");
  ASSERT_TRUE(magick({"-size", "900x700", "xc:red", dir + "/a.png"}));
  UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
  qvtest::TallyportRecorder::install();
  auto& helper = QXTallyportHelper::sharedQXTallyportHelper();
  for (const bool optedOut : {false, true}) {
    SCOPED_TRACE(optedOut ? "opted out" : "sending");
    UserDefaults::standard().setBool("AnalyticsDoNotSend", optedOut);
    // The helper is shared by the whole process and has to read the setting again after it
    // changes.
    helper.readOptOut();
    qvtest::TallyportRecorder::shared().clear();
    std::vector<std::shared_ptr<PictureOperation>> ops;
    ops.push_back(std::make_shared<QXResizeOperation>(nullptr, QStringList{dir + "/a.png"}, 6));
    ops.push_back(std::make_shared<QXAddWatermarkOperation>(nullptr, QStringList{dir + "/a.png"}, 4, 0, "Mark", QColor(Qt::black), QFont()));
    // Option 2 reports a plain conversion, while option 5 reports the same event type as the
    // combine operation added last.
    for (int option : {2, 5}) {
      auto c = std::make_shared<QXImageConvertOperation>(nullptr, QStringList{dir + "/a.png"});
      c->setConvertOption(option);
      ops.push_back(c);
    }
    ops.push_back(std::make_shared<QXCombineToPdfOperation>(nullptr, QStringList{dir + "/a.png"}, dir, "all.pdf"));
    for (const auto& op : ops) {
      // All five work on the same a.png one after another, so the later ones get the picture
      // already shrunk and marked; only the events matter here.
      op->setBasePath(dir);
      op->setOverwriteFiles(true);
      op->setDisplayAlertOnError(false);
      ASSERT_TRUE(op->runHere()) << op->failureText().toStdString();
    }
    QStringList sent;
    for (const auto& e : qvtest::TallyportRecorder::shared().events()) sent << e.name + " " + e.data;
    if (optedOut)
      EXPECT_TRUE(sent.isEmpty()) << sent.join(" / ").toStdString();
    else
      EXPECT_EQ(sent, (QStringList{"feature.conversion conversion-type=resize|", "feature.conversion conversion-type=watermark|",
                                   "feature.conversion conversion-type=convert|", "feature.conversion conversion-type=convert-to-pdf|",
                                   "feature.conversion conversion-type=convert-to-pdf|"}));
  }
  // The second pass left tracking switched off in the shared helper, so it is switched on again
  // for later tests.
  helper.setDisableTrackEvent(false);
  qvtest::TallyportRecorder::remove();
  UserDefaults::setStandard(nullptr);
}

TEST(ConvertToOnePdf, WhichSelectionsCanBeCombined) {
  const struct {
    QStringList paths;
    bool expected;
  } cases[] = {
      {{}, true},
      {{"/p/a.jpg", "/p/b.PNG", "/p/c.tiff"}, true},
      {{"/p/a.jpg", "/p/r.pdf"}, false},
      {{"/p/a.jpg", "/p/notes.txt"}, false},
      {{"/p/a.jpg", "/q/b.png"}, false},
  };
  // An empty selection is accepted. Otherwise each file must have a picture extension, in either
  // case, and all must lie in one folder; a single PDF or text file rules out the whole selection.
  for (const auto& c : cases)
    EXPECT_EQ(QXImageConvertOperation::supportConvertToPdfWithFiles(c.paths), c.expected) << c.paths.join(",").toStdString();
}

// A write that fails (a full 4 MiB file system, mounted in a namespace of the test's own) ends the
// run with the error, leaves the picture as it was in place and no folder behind otherwise.
TEST(FullDisk, AFailedWriteStopsTheRunAndLeavesNoFolder) {
  // The test runs in two roles. Without the variable it starts this same program again inside a
  // private mount; with it, the code below the return does the real work on the small disk.
  if (qEnvironmentVariableIsEmpty("QV_PICTURES_FULL_DISK")) {
    if (!have("unshare")) GTEST_SKIP() << "unshare is not installed";
    const QString mountPoint = folder("tmpfs");
    const Ran r = run("unshare", {"-rm", "sh", "-c",
                                  "mount -t tmpfs -o size=4m none \"$0\" || exit 77; QV_APP_TEST_TMP=\"$0\" "
                                  "QV_PICTURES_FULL_DISK=1 exec \"$1\" --gtest_filter=FullDisk.*",
                                  mountPoint, QCoreApplication::applicationFilePath()});
    // Code 77 is the script's own sign that mounting failed. That and a refused namespace are
    // limits of the machine, so they skip the test rather than fail it.
    if (r.code == 77 || r.code == -1 || r.err.contains("unshare:")) GTEST_SKIP() << "no tmpfs of our own: " << r.err.toStdString();
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    return;
  }
  const QString dir = folder("full");
  // JPEG data in a file named .bmp: resized, it is written as a BMP far larger than the disk.
  QImage photo(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < photo.height(); ++y)
    for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x % 256, y % 256, 128));
  ASSERT_TRUE(photo.save(dir + "/x.bmp", "jpeg"));
  const QByteArray before = bytes(dir + "/x.bmp");
  auto inPlace = std::make_shared<QXResizeOperation>(nullptr, QStringList{dir + "/x.bmp"}, 1);
  inPlace->setBasePath(dir);
  inPlace->setOverwriteFiles(true);
  // Alerts stay on for this operation, so the prompter has to exist before the run to catch the
  // one it shows.
  CapturingPrompter prompter;
  EXPECT_FALSE(inPlace->runHere());
  ASSERT_TRUE(prompter.saveFirstAlert("picture_write_error_alert"));
  EXPECT_EQ(prompter.alerts.front().informativeText, inPlace->failureText());
  EXPECT_TRUE(inPlace->failureText().startsWith(QString::fromUtf8("\u201cx.bmp\u201d could not be written: ")))
      << inPlace->failureText().toStdString();
  EXPECT_EQ(bytes(dir + "/x.bmp"), before);
  // Hidden files are listed as well, so a partly written temporary file beside the picture would
  // be noticed.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"x.bmp"});
  auto intoFolder = std::make_shared<QXResizeOperation>(nullptr, QStringList{dir + "/x.bmp"}, 1);
  intoFolder->setBasePath(dir);
  intoFolder->setDisplayAlertOnError(false);
  EXPECT_FALSE(intoFolder->runHere());
  EXPECT_TRUE(intoFolder->failureText().contains("could not be written")) << intoFolder->failureText().toStdString();
  // After the failure both paths point at the source again, so a caller never receives names
  // inside the removed folder.
  EXPECT_EQ(intoFolder->basePath(), dir);
  EXPECT_EQ(intoFolder->files(), QStringList{dir + "/x.bmp"});
  QStringList left;
  QDirIterator it(qgetenv("TMPDIR"), {"qvRO.*"}, QDir::Dirs | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) left << it.next();
  EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

}  // namespace

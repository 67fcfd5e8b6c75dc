// The add's picture pre-steps with the real picture tools installed, as the program installs them:
// photos resized, marked and converted on copies before they go into a real Zip archive, the user's
// files left as they were (also those that links among the sources lead to, which go in as the files
// they lead to); a picture that cannot be converted added as it is, also beside ones whose names start
// like its own; a conversion resizing its photos to the size picked in the convert panel; and the
// archive conversions, which leave what a link member leads to as it was.
#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>

#include "core/documents/PictureSteps.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXConvertAndProtectArchiveOperation.h"
#include "core/documents/QXConvertOperation.h"
#include "core/documents/QXConvertPanel.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/sharing/PictureStepsInstaller.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/Panels.h"

using namespace quova;

namespace {

// Runs the add and convert operations against real zip archives with the real picture steps
// installed, then reads the archives back with unzip and identify. The fixture puts the steps into
// the shared PictureSteps before each test and empties it afterwards, so the steps are in place
// before an operation runs. The add tests build sources under "mine", load a small zip holding
// keep.txt, set every option before Run, and compare member names, picture sizes and the bytes of
// the source files. The conversion tests start from archives holding photos, some beside a link.
class AddSteps : public qvops::OperationTest {
 protected:
  // A skip here keeps the test body from running, but GoogleTest still calls TearDown, so the
  // shared steps are emptied in that case too.
  void SetUp() override {
    OperationTest::SetUp();
    if (!qvpeer::have("identify") || !qvpeer::have("zip")) GTEST_SKIP() << "ImageMagick or zip is not installed";
    installPictureSteps();
    // This is a copy of the installed steps, so it must be taken after the install, and the
    // changed member counts only once the copy is handed back with set.
    PictureSteps steps = PictureSteps::current();
    // Fixed settings make the mark the same in every run. Black text on the white photos is what
    // lets the first test find the mark by looking for a pixel that is not white.
    steps.watermarkSettings = [] {
      WatermarkSettings s;
      s.watermarkString = "Quova";
      s.fontColor = QColor(Qt::black);
      return s;
    };
    PictureSteps::set(steps);
  }
  void TearDown() override {
    // The steps are shared state that outlives the fixture, so they are emptied before the base
    // class tears down.
    PictureSteps::set({});
    OperationTest::TearDown();
  }
};

// All three steps are on at once, for a photo named directly and for one found inside a folder,
// with a text file beside them that has to pass through under its own name.
TEST_F(AddSteps, PhotosAreResizedMarkedAndConvertedBeforeTheyAreAdded) {
  QDir().mkpath(path("mine/sub"));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("mine/p1.jpg")));
  ASSERT_TRUE(photo.save(path("mine/sub/p2.png")));
  qvdoc::WriteFile(path("mine/notes.txt"), "notes");
  // Read before the operation runs; the last check compares the user's photo with it byte for
  // byte.
  const QByteArray original = qvpeer::bytes(path("mine/p1.jpg"));
  qvdoc::WriteFile(path("src/keep.txt"), "k");
  Sh("cd src && zip -q ../p.zip keep.txt");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  auto op = std::make_shared<QXAddFilesOperation>(
      &doc, QStringList{path("mine/p1.jpg"), path("mine/sub"), path("mine/notes.txt")});
  // Member names are relative to this folder, which is why the archive lists sub/p2.png and not
  // mine/sub/p2.png.
  op->setBasePath(path("mine"));
  op->setNeedResizePhotos(true);
  op->setResizePhotosSelected(2);  // 1280 x 1024
  op->setNeedAddWatermark(true);
  op->setNeedConvertImage(true);
  op->setConvertImageTypeSelected(3);  // png
  op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success());
  // p1.jpg is stored only under its converted name. p2.png was a PNG already, so its name does not
  // change, and keep.txt shows that the earlier member survived the add.
  EXPECT_EQ(Sh("unzip -Z1 p.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"keep.txt", "notes.txt", "p1.png", "sub/", "sub/p2.png"}));
  Sh("mkdir out && cd out && unzip -q ../p.zip");
  // The photo is fitted into 1280 x 1024 with its proportions kept: 1280/3000 is smaller than
  // 1024/2000, so the width decides, and 2000 * 1280/3000 = 853.3 gives 853.
  EXPECT_EQ(qvpeer::identify(path("out/p1.png")), "1280 853 PNG");
  EXPECT_EQ(qvpeer::identify(path("out/sub/p2.png")), "1280 853 PNG");
  // The mark: some pixels of the white photo are no longer white.
  const QImage marked(path("out/p1.png"));
  bool changed = false;
  // Every second pixel of every second row is enough to meet the text. The mask drops the alpha
  // byte so that only colour counts, and an image that failed to load has no pixels and leaves the
  // flag false.
  for (int y = 0; y < marked.height() && !changed; y += 2)
    for (int x = 0; x < marked.width() && !changed; x += 2) changed = (marked.pixel(x, y) & 0xffffff) != 0xffffff;
  EXPECT_TRUE(changed);
  EXPECT_EQ(qvpeer::bytes(path("mine/p1.jpg")), original);
}

// A picture that fails to convert must neither fail the add nor be lost, and must not be mixed up
// with a neighbour. "b c.png" and "b 2.png" begin with the "b" of the unreadable b.png, so
// matching files by the start of a name would give wrong members here.
TEST_F(AddSteps, APictureThatCannotBeConvertedIsAddedAsItIs) {
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(Qt::green);
  QDir().mkpath(path("mine"));
  ASSERT_TRUE(photo.save(path("mine/a.png")));
  // The PNG signature is right but no valid chunk follows, so the file passes for a PNG by its
  // first bytes and fails only when it is decoded.
  qvdoc::WriteFile(path("mine/broken.png"), "\x89PNG\r\n\x1a\nbroken");
  // Beside pictures whose names start like its own.
  qvdoc::WriteFile(path("mine/b.png"), QByteArray(3000, '\x5a'));
  ASSERT_TRUE(photo.save(path("mine/b c.png")));
  ASSERT_TRUE(photo.save(path("mine/b 2.png")));
  qvdoc::WriteFile(path("src/keep.txt"), "k");
  Sh("cd src && zip -q ../c.zip keep.txt");
  QXZipArchive doc;
  Load(doc, path("c.zip"));
  auto op = std::make_shared<QXAddFilesOperation>(
      &doc, QStringList{path("mine/a.png"), path("mine/broken.png"), path("mine/b.png"), path("mine/b c.png"),
                        path("mine/b 2.png")});
  op->setBasePath(path("mine"));
  op->setNeedConvertImage(true);
  op->setConvertImageTypeSelected(2);  // jpg
  op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success());
  // The three readable pictures appear only as .jpg, and the two unreadable ones keep their .png
  // names.
  EXPECT_EQ(Sh("unzip -Z1 c.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"a.jpg", "b 2.jpg", "b c.jpg", "b.png", "broken.png", "keep.txt"}));
}

// An unreadable file comes back from bytes() as an empty array, so a file that vanished hashes as
// empty input and differs from the digest of its former content.
QByteArray sha(const QString& file) { return QCryptographicHash::hash(qvpeer::bytes(file), QCryptographicHash::Sha256); }

TEST_F(AddSteps, ALinkAmongTheSourcesGoesInAsTheFileItLeadsToWhichStaysAsItWas) {
  if (!qvpeer::have("unzip")) GTEST_SKIP() << "unzip is not installed";
  QDir().mkpath(path("outside"));
  QImage photo(2000, 1500, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("outside/photo.jpg")));
  ASSERT_EQ(qvpeer::run(qvpeer::python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", path("outside/doc.pdf"), "Body|0|"}).code, 0);
  qvdoc::WriteFile(path("outside/notes.txt"), "notes");
  const QStringList originals = {path("outside/photo.jpg"), path("outside/doc.pdf"), path("outside/notes.txt")};
  QList<QByteArray> before;
  // Taken once, in the order of the originals, and compared after every case by the same index.
  // Damage done by one step therefore shows in that step's own trace.
  for (const QString& f : originals) before << sha(f);
  QDir().mkpath(path("mine/sub"));
  ASSERT_TRUE(QFile::link(path("outside/photo.jpg"), path("mine/l.jpg")));
  ASSERT_TRUE(QFile::link(path("outside/photo.jpg"), path("mine/sub/n.jpg")));
  ASSERT_TRUE(QFile::link(path("outside/doc.pdf"), path("mine/l.pdf")));
  ASSERT_TRUE(QFile::link(path("outside/notes.txt"), path("mine/t.txt")));
  // Only the convert step changes names, and only those of the photos; the PDF and the text keep
  // theirs in all three cases.
  const struct {
    const char* step;
    QStringList names;  // what the archive holds
  } cases[] = {{"resize", {"l.jpg", "l.pdf", "sub/", "sub/n.jpg", "t.txt"}},
               {"watermark", {"l.jpg", "l.pdf", "sub/", "sub/n.jpg", "t.txt"}},
               {"convert", {"l.pdf", "l.png", "sub/", "sub/n.png", "t.txt"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const QString zip = QString("%1.zip").arg(c.step);
    qvdoc::WriteFile(path("src/keep.txt"), "k");
    Sh("cd src && zip -q ../" + zip + " keep.txt");
    QXZipArchive doc;
    Load(doc, path(zip));
    auto op = std::make_shared<QXAddFilesOperation>(
        &doc, QStringList{path("mine/l.jpg"), path("mine/sub"), path("mine/l.pdf"), path("mine/t.txt")});
    op->setBasePath(path("mine"));
    // Exactly one step is on in each case, so a changed original points to the step that wrote
    // through the link.
    op->setNeedResizePhotos(QString(c.step) == "resize");
    // The size and the type are chosen in every case. The 2000 x 1500 expected after the watermark
    // and convert cases shows that a chosen size does nothing while resizing is off.
    op->setResizePhotosSelected(2);  // 1280 x 1024
    op->setNeedAddWatermark(QString(c.step) == "watermark");
    op->setNeedConvertImage(QString(c.step) == "convert");
    op->setConvertImageTypeSelected(3);  // png
    op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
    Run(doc, op);
    ASSERT_TRUE(op->success());
    for (int i = 0; i < originals.size(); ++i) EXPECT_EQ(sha(originals[i]), before[i]) << originals[i].toStdString();
    QStringList names = c.names;
    names << "keep.txt";
    names.sort();
    EXPECT_EQ(Sh("unzip -Z1 " + zip + " | sort").split('\n', Qt::SkipEmptyParts), names);
    // The pictures and the PDF went in as files; the text's link stays a link.
    const QString listing = Sh("unzip -Z " + zip);
    // Each member line of the listing begins with its Unix mode, where "-" marks a plain file and
    // "l" a link.
    for (const QString& line : listing.split('\n')) {
      const bool picture = line.contains(".jpg") || line.contains(".png") || line.contains(".pdf");
      // The space before t.txt matters: without it keep.txt would match as well, and that is a
      // plain file, not a link.
      if (line.endsWith(" t.txt") || picture) {
        EXPECT_TRUE(line.startsWith(picture ? "-" : "l")) << line.toStdString();
      }
    }
    const QString out = c.step + QString("-out");
    Sh("mkdir " + out + " && cd " + out + " && unzip -q ../" + zip);
    // The convert case looks at the photo linked from inside the folder, the other two at the one
    // linked at the top, so both depths are covered. For the resize, 1280/2000 = 0.64 is the
    // smaller ratio and 1500 * 0.64 = 960.
    const QString made = QString(c.step) == "convert" ? "/sub/n.png" : "/l.jpg";
    const QString size = QString(c.step) == "resize" ? "1280 960 JPEG" : QString(c.step) == "convert" ? "2000 1500 PNG" : "2000 1500 JPEG";
    EXPECT_EQ(qvpeer::identify(path(out + made)), size);
  }
}

// A convert panel whose user picks the photo size by its title and accepts the typed name.
class PhotoSizePanels final : public Panels {
 public:
  // Both are set by the test before each panel runs: the title to pick and the full path to accept
  // as typed.
  QString size, typed;
  // Goes through every combo box of the accessory and changes only one that has the wanted title.
  // findText matches whole texts by default, so "Large" does not pick "Largest". The choice is
  // made before the name is validated, and a refused name gives an empty result instead of an
  // accepted one.
  PanelResult runModal(const PanelRequest& request) override {
    for (QComboBox* box : request.accessory->findChildren<QComboBox*>())
      if (box->findText(size) >= 0) box->setCurrentIndex(box->findText(size));
    if (request.validate && !request.validate(typed, nullptr)) return {};
    return {true, {typed}, QFileInfo(typed).path()};
  }
  // The answer arrives before this call returns, so a caller sees the sheet finish at once.
  void beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) override {
    done(runModal(request));
  }
};

// The operation is given what the panel reports rather than a fixed option number, so the title,
// the panel's option and the size of the written photo are checked as one chain.
TEST_F(AddSteps, TheConvertPanelsPhotoSizeGivesTheConvertedPhotosSize) {
  QDir().mkpath(path("src"));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("src/p.jpg")));
  Sh("cd src && zip -q ../s.zip p.jpg");
  QXZipArchive doc;
  Load(doc, path("s.zip"));
  PhotoSizePanels panels;
  Panels::setShared(&panels);
  // The photo is 3000 x 2000, so the height is two thirds of the width: 2880 gives 1920, 1280
  // gives 853.3 and so 853, and 800 gives 533.3 and so 533.
  const struct {
    const char* size;
    const char* expected;
  } cases[] = {{"Full Size", "3000 2000 JPEG"}, {"Largest", "2880 1920 JPEG"}, {"Large", "1280 853 JPEG"},
               {"Small", "800 533 JPEG"}};
  for (const auto& c : cases) {
    // The name goes unquoted into shell commands below, so "Full Size" has to become FullSize;
    // with the space, mkdir would make two folders.
    const QString name = QString(c.size).remove(' ');
    panels.size = c.size;
    panels.typed = path(name + ".zip");
    QXConvertPanel panel(&doc);
    ASSERT_EQ(panel.runModal(), 1) << c.size;
    auto op = std::make_shared<QXConvertOperation>(&doc);
    op->setSelectedFiles(doc.rootFolder()->children());
    op->setArchivePath(panel.archivePath());
    op->setSelectedArchiveType(panel.selectedArchiveType());
    op->setSelectedArchiveTypeExtension(panel.selectedArchiveTypeExtension());
    op->setSelectedResizeOption(panel.selectedResizeOption());
    // Nothing is opened after the conversion; the test reads the new zip from disk.
    op->setOpenNewArchive([](const QString&) {});
    Run(doc, op);
    ASSERT_TRUE(op->success()) << c.size;
    Sh("mkdir " + name + " && cd " + name + " && unzip -q ../" + name + ".zip");
    EXPECT_EQ(qvpeer::identify(path(name + "/p.jpg")), c.expected) << c.size;
  }
  Panels::setShared(nullptr);
}

// A link member of an archive: one that leads out of the extraction is not extracted (the engine's
// warning), one that stays inside stays a link; Convert and convert-and-protect never write through
// either, and the file outside stays as it was.
TEST_F(AddSteps, TheArchiveConversionsNeverWriteThroughALinkMember) {
  if (!qvpeer::have("unzip")) GTEST_SKIP() << "unzip is not installed";
  QDir().mkpath(path("outside"));
  QDir().mkpath(path("src"));
  QImage photo(2000, 1500, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("outside/photo.jpg")));
  ASSERT_TRUE(photo.save(path("src/p.jpg")));
  const QByteArray before = sha(path("outside/photo.jpg"));
  // Both folders hold a real p.jpg and a link a.jpg. The link in "out" has an absolute path to the
  // outside photo, while the one in "in" names p.jpg and so resolves beside itself wherever it is
  // extracted.
  Sh("mkdir out in && cp src/p.jpg out/ && cp src/p.jpg in/ && ln -s '" + path("outside/photo.jpg") +
     "' out/a.jpg && ln -s p.jpg in/a.jpg");
  auto linkLine = [&](const QString& zip) {
    for (const QString& line : Sh("unzip -Z " + zip).split('\n'))
      if (line.endsWith(" a.jpg")) return line;
    // With no such member the empty line fails the check for a leading "l", so a lost link is
    // reported like one that became a file.
    return QString();
  };
  const struct {
    const char* folder;
    bool outside;
  } archives[] = {{"in", false}, {"out", true}};
  for (const auto& a : archives) {
    SCOPED_TRACE(a.folder);
    const QString name = a.folder;
    // The -y option stores the link itself; without it zip would pack the file it leads to. The
    // second copy is for convert-and-protect, which changes the archive it has loaded, so both
    // operations start from the same bytes.
    Sh("cd " + name + " && zip -q -y ../" + name + ".zip a.jpg p.jpg && cp ../" + name + ".zip ../" + name + "-cpa.zip");
    // The expected alert and its answer must be queued before the run that raises it. For the "in"
    // archive nothing is queued, so the wait after the run ends at once.
    if (a.outside) prompter.expectAlert("Warning", "OK");
    {
      QXZipArchive doc;
      Load(doc, path(name + ".zip"));
      auto op = std::make_shared<QXConvertOperation>(&doc);
      op->setSelectedFiles(doc.rootFolder()->children());
      op->setArchivePath(path(name + "-converted.zip"));
      op->setSelectedArchiveType("com.quova.zip-archive");
      op->setSelectedArchiveTypeExtension("zip");
      // The numbering differs from the add's: 1280 x 1024 is 3 here and 2 in
      // setResizePhotosSelected.
      op->setSelectedResizeOption(3);  // 1280 x 1024
      op->setOpenNewArchive([](const QString&) {});
      Run(doc, op);
      ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
      EXPECT_EQ(sha(path("outside/photo.jpg")), before);
      EXPECT_EQ(op->success(), !a.outside);
      if (!a.outside) {
        EXPECT_TRUE(linkLine(name + "-converted.zip").startsWith("l")) << linkLine(name + "-converted.zip").toStdString();
        Sh("mkdir " + name + "-conv && cd " + name + "-conv && unzip -q ../" + name + "-converted.zip p.jpg");
        EXPECT_EQ(qvpeer::identify(path(name + "-conv/p.jpg")), "1280 960 JPEG");
      }
    }
    if (a.outside) prompter.expectAlert("Warning", "OK");
    {
      // The digest from before the run shows, in the failing case, that the archive itself was not
      // rewritten.
      const QByteArray archive = sha(path(name + "-cpa.zip"));
      QXZipArchive doc;
      Load(doc, path(name + "-cpa.zip"));
      doc.isInApplyAll = true;
      auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
      cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::ResizePhotos |
                            QXConvertAndProtectArchiveOperation::AddWatermark |
                            QXConvertAndProtectArchiveOperation::ConvertImages);
      cpa->setResizeOption(3);
      cpa->setConvertOption(3);  // png
      cpa->setNeedConvertImage(true);
      Run(doc, cpa);
      ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
      EXPECT_EQ(sha(path("outside/photo.jpg")), before);
      EXPECT_EQ(cpa->success(), !a.outside);
      if (a.outside) {
        EXPECT_EQ(sha(path(name + "-cpa.zip")), archive);
      } else {
        EXPECT_TRUE(linkLine(name + "-cpa.zip").startsWith("l")) << linkLine(name + "-cpa.zip").toStdString();
        // The converted p.png is added beside p.jpg, unlike in the add, where it takes the photo's
        // place. There is no a.png, so the link was not treated as a picture.
        EXPECT_EQ(Sh("unzip -Z1 " + name + "-cpa.zip | sort").split('\n', Qt::SkipEmptyParts),
                  (QStringList{"a.jpg", "p.jpg", "p.png"}));
      }
    }
  }
}

}  // namespace

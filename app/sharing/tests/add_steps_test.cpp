// The add's picture pre-steps with the real picture tools installed, as the program installs them:
// photos resized, marked and converted on copies before they go into a real Zip archive, the user's
// files left as they were; and a conversion resizing its photos to the size picked in the convert panel.
#include <QComboBox>
#include <QImage>

#include "documents/PictureSteps.h"
#include "documents/QXAddFilesOperation.h"
#include "documents/QXConvertOperation.h"
#include "documents/QXConvertPanel.h"
#include "platform/Panels.h"
#include "documents/tests/OpsFixture.h"
#include "sharing/PictureStepsInstaller.h"
#include "sharing/tests/PeerTools.h"

using namespace quova;

namespace {

class AddSteps : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    if (!qvpeer::have("identify") || !qvpeer::have("zip")) GTEST_SKIP() << "ImageMagick or zip is not installed";
    installPictureSteps();
    PictureSteps steps = PictureSteps::current();
    steps.watermarkSettings = [] {
      WatermarkSettings s;
      s.watermarkString = "Quova";
      s.fontColor = QColor(Qt::black);
      return s;
    };
    PictureSteps::set(steps);
  }
  void TearDown() override {
    PictureSteps::set({});
    OperationTest::TearDown();
  }
};

TEST_F(AddSteps, PhotosAreResizedMarkedAndConvertedBeforeTheyAreAdded) {
  QDir().mkpath(path("mine/sub"));
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("mine/p1.jpg")));
  ASSERT_TRUE(photo.save(path("mine/sub/p2.png")));
  qvdoc::WriteFile(path("mine/notes.txt"), "notes");
  const QByteArray original = qvpeer::bytes(path("mine/p1.jpg"));
  qvdoc::WriteFile(path("src/keep.txt"), "k");
  Sh("cd src && zip -q ../p.zip keep.txt");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  auto op = std::make_shared<QXAddFilesOperation>(
      &doc, QStringList{path("mine/p1.jpg"), path("mine/sub"), path("mine/notes.txt")});
  op->setBasePath(path("mine"));
  op->setNeedResizePhotos(true);
  op->setResizePhotosSelected(2);  // 1280 x 1024
  op->setNeedAddWatermark(true);
  op->setNeedConvertImage(true);
  op->setConvertImageTypeSelected(3);  // png
  op->setDelegate(std::make_shared<qvops::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success());
  EXPECT_EQ(Sh("unzip -Z1 p.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"keep.txt", "notes.txt", "p1.png", "sub/", "sub/p2.png"}));
  Sh("mkdir out && cd out && unzip -q ../p.zip");
  EXPECT_EQ(qvpeer::identify(path("out/p1.png")), "1280 853 PNG");
  EXPECT_EQ(qvpeer::identify(path("out/sub/p2.png")), "1280 853 PNG");
  // The mark: some pixels of the white photo are no longer white.
  const QImage marked(path("out/p1.png"));
  bool changed = false;
  for (int y = 0; y < marked.height() && !changed; y += 2)
    for (int x = 0; x < marked.width() && !changed; x += 2) changed = (marked.pixel(x, y) & 0xffffff) != 0xffffff;
  EXPECT_TRUE(changed);
  EXPECT_EQ(qvpeer::bytes(path("mine/p1.jpg")), original);
}

TEST_F(AddSteps, APictureThatCannotBeConvertedIsAddedAsItIs) {
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(Qt::green);
  QDir().mkpath(path("mine"));
  ASSERT_TRUE(photo.save(path("mine/a.png")));
  qvdoc::WriteFile(path("mine/broken.png"), "\x89PNG\r\n\x1a\nbroken");
  qvdoc::WriteFile(path("src/keep.txt"), "k");
  Sh("cd src && zip -q ../c.zip keep.txt");
  QXZipArchive doc;
  Load(doc, path("c.zip"));
  auto op = std::make_shared<QXAddFilesOperation>(&doc, QStringList{path("mine/a.png"), path("mine/broken.png")});
  op->setBasePath(path("mine"));
  op->setNeedConvertImage(true);
  op->setConvertImageTypeSelected(2);  // jpg
  op->setDelegate(std::make_shared<qvops::RecordingOperationDelegate>());
  Run(doc, op);
  ASSERT_TRUE(op->success());
  EXPECT_EQ(Sh("unzip -Z1 c.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"a.jpg", "broken.png", "keep.txt"}));
}

// A convert panel whose user picks the photo size by its title and accepts the typed name.
class PhotoSizePanels final : public Panels {
 public:
  QString size, typed;
  PanelResult runModal(const PanelRequest& request) override {
    for (QComboBox* box : request.accessory->findChildren<QComboBox*>())
      if (box->findText(size) >= 0) box->setCurrentIndex(box->findText(size));
    if (request.validate && !request.validate(typed, nullptr)) return {};
    return {true, {typed}, QFileInfo(typed).path()};
  }
  void beginSheet(QWidget*, const PanelRequest& request, std::function<void(PanelResult)> done) override {
    done(runModal(request));
  }
};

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
  const struct {
    const char* size;
    const char* expected;
  } cases[] = {{"Full Size", "3000 2000 JPEG"}, {"Largest", "2880 1920 JPEG"}, {"Large", "1280 853 JPEG"},
               {"Small", "800 533 JPEG"}};
  for (const auto& c : cases) {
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
    op->setOpenNewArchive([](const QString&) {});
    Run(doc, op);
    ASSERT_TRUE(op->success()) << c.size;
    Sh("mkdir " + name + " && cd " + name + " && unzip -q ../" + name + ".zip");
    EXPECT_EQ(qvpeer::identify(path(name + "/p.jpg")), c.expected) << c.size;
  }
  Panels::setShared(nullptr);
}

}  // namespace

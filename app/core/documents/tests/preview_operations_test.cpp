// The preview queue and its operations on real Zip archives made here: thumbnails of JPEGs, a PDF and a
// text file (and none for an empty file, folders, a damaged picture and encrypted members without a
// password), bundle icons from the bundle's own thumbnail, the order of the requests across windows,
// cancelling while a bundle's password sheet is up, and the temporary folders left behind (none).
#include <QDirIterator>
#include <QPainter>
#include <QImageReader>
#include <QPdfWriter>
#include <QProcess>

#include "OpsFixture.h"
#include "core/documents/EntryPreviewImages.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXBundlePreviewOperation.h"
#include "core/documents/QXFilePreviewOperation.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/QXPreviewOperation.h"
#include "platform/PrivateTempDir.h"
#include "platform/Thumbnailer.h"

using namespace quova;

namespace {

// Makes the parent folders first, so a test can name a nested path straight away. A failed save
// ends only this helper and not the calling test, because ASSERT_TRUE just returns from the
// function it stands in. JPEG is lossy, so tests that use these pictures tell them apart by size
// rather than by exact colour.
void WriteJpeg(const QString& file, QColor colour, QSize size = {64, 48}) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(file, "JPEG"));
}

// The painter is declared after the writer and so is destroyed first; that order ends the painting
// and completes the PDF before the function returns and someone reads the file. The page is an
// upright A5, so its height is the longer side, which the thumbnail test relies on.
void WritePdf(const QString& file) {
  QDir().mkpath(QFileInfo(file).absolutePath());
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QPageSize::A5));
  QPainter p(&writer);
  p.fillRect(QRect(0, 0, 2000, 2000), Qt::blue);
  p.drawText(QPointF(100, 100), "page one");
}

// The private temporary folders the previews made and left ("qvQL.*").
QStringList LeftoverFolders() {
  QStringList out;
  // Without the Subdirectories flag only the top level of the temporary folder is searched, so
  // folders nested inside a match are not listed.
  QDirIterator it(PrivateTempDir::path(), {"qvQL.*"}, QDir::Dirs | QDir::NoDotAndDotDot);
  while (it.hasNext()) out << it.next();
  return out;
}

// A prompter whose sheets stay up until someone ends the dialog; alerts are answered at once.
class HoldingPrompter final : public Prompter {
 public:
  int runAlert(const AlertRequest&) override { return kAlertFirstButton; }
  void beginAlertSheet(QWidget*, const AlertRequest&, std::function<void(int)> done) override {
    if (done) done(kAlertFirstButton);
  }
  int runDialog(QDialog*) override { return QDialog::Rejected; }
  // Returns as soon as the dialog is shown, without an event loop of its own. The answer reaches
  // done only when the dialog finishes, whoever ends it, and held keeps the object names of the
  // sheets in the order they came up.
  void beginDialogSheet(QWidget*, QDialog* dialog, std::function<void(int)> done) override {
    held << dialog->objectName();
    up = dialog;
    // up is cleared before done runs, so a done that puts up another sheet does not have its new
    // pointer wiped afterwards. The connection fires once, giving one entry in ended per sheet. It
    // lives as long as the dialog but captures this, so the prompter must still exist when the
    // dialog finishes.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, done](int code) {
      up = nullptr;
      ended << code;
      if (done) done(code);
    }, Qt::SingleShotConnection);
    dialog->show();
  }
  bool keyWindowIsPanel() const override { return false; }
  QStringList held;
  QList<int> ended;
  // A QPointer, so it also turns null if the dialog is deleted without finishing.
  QPointer<QDialog> up;
};

// The preview queue and the picture store are both reached through static calls and outlive a
// single test. The fixture therefore starts each test without pictures, and empties the queue and
// the store again afterwards.
class PreviewOperationsTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    EntryPreviewImages::clearAll();
  }
  void TearDown() override {
    // Comes first, so that an operation left over from a test that stopped early is ended before
    // the pictures are cleared and the base fixture takes its own things down.
    PreviewQueue::cancelPendingFilePreviews();
    EntryPreviewImages::clearAll();
    OperationTest::TearDown();
  }
  // Waits for the queue to empty and for the posted pictures to land.
  void Drain() {
    ASSERT_TRUE(qvdoc::WaitFor([] { return PreviewQueue::shared().operationCount() == 0; }));
    // An operation count of zero only says that the work has ended. Pictures are posted to the
    // main thread, and this short run of the event loop lets them arrive before the test looks for
    // them.
    QTest::qWait(30);
  }
  // Searches direct children only, by filename(), which for a bundle comes without its extension:
  // App0.app is found as "App0". A missing name is recorded as a failure and gives null, and the
  // test carries on.
  EntryPtr Child(QXZipFolder* folder, const QString& name) {
    for (const EntryPtr& e : folder->children())
      if (e->filename() == name) return e;
    ADD_FAILURE() << "no child " << name.toStdString();
    return nullptr;
  }
  // Null both when nothing has this path and when the entry there is not a folder, so callers
  // assert the result before using it. Folder paths are given with their closing slash, as in
  // "pics/".
  QXZipFolder* Folder(QXZipArchive& doc, const QString& path) {
    return dynamic_cast<QXZipFolder*>(doc.rootFolder()->entryForPath(path));
  }
  // Three application bundles, each with its own thumbnail picture.
  void MakeBundles(const QString& root) {
    for (int i = 0; i < 3; ++i) {
      const QString app = QString("%1/App%2.app").arg(root).arg(i);
      qvdoc::WriteFile(app + "/Contents/Info.plist", "<plist/>");
      // Each bundle's picture has its own width, 40, 41 or 42 pixels, so a test can tell from an
      // icon's size alone which bundle it came from.
      WriteJpeg(app + "/QuickLook/Thumbnail.jpg", QColor(40 * i, 200, 90), QSize(40 + i, 30));
    }
  }
  std::shared_ptr<quova::RecordingOperationDelegate> delegate = std::make_shared<quova::RecordingOperationDelegate>();
};

TEST_F(PreviewOperationsTest, ThumbnailsOfAFolderGoToTheFilesTheyFit) {
  // The number is padded to two digits, so i = 7 gives photo07.jpg; the lookups further down build
  // the names the same way.
  for (int i = 0; i < 20; ++i) WriteJpeg(path(QString("src/pics/photo%1.jpg").arg(i, 2, 10, QChar('0'))), QColor(i * 12, 80, 160));
  WritePdf(path("src/pics/paper.pdf"));
  qvdoc::WriteFile(path("src/pics/notes.txt"), "first line\nsecond line\n");
  qvdoc::WriteFile(path("src/pics/empty.txt"), "");
  // Begins like a JPEG but cannot be decoded. It is not empty, so it is still extracted and
  // counted in the request, and only the making of its picture fails.
  qvdoc::WriteFile(path("src/pics/broken.jpg"), QByteArray("\xff\xd8\xff\xe0 not a picture at all", 26));
  QDir().mkpath(path("src/pics/sub"));
  qvdoc::WriteFile(path("src/pics/sub/inner.txt"), "inner");
  Sh("cd src && zip -qr ../p.zip pics");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  QXZipFolder* pics = Folder(doc, "pics/");
  ASSERT_TRUE(pics);
  const uint64_t before = Child(pics, "photo00.jpg")->imageVersion();

  const auto queued = PreviewQueue::updateFilePreviews(&doc, pics, delegate);
  ASSERT_EQ(queued.size(), 1u);
  // Folders and empty files are never extracted.
  auto* files = dynamic_cast<QXFilePreviewOperation*>(queued[0].get());
  ASSERT_TRUE(files);
  // 20 photos, paper.pdf, notes.txt and broken.jpg make 23. empty.txt and the folder sub are left
  // out, and so is sub/inner.txt, because a request takes the folder's direct children and does
  // not descend.
  EXPECT_EQ(files->filePreviews().size(), 23);
  Drain();

  for (int i = 0; i < 20; ++i) {
    const EntryPtr photo = Child(pics, QString("photo%1.jpg").arg(i, 2, 10, QChar('0')));
    EXPECT_FALSE(EntryPreviewImages::previewImage(photo.get()).isNull()) << i;
    EXPECT_FALSE(EntryPreviewImages::previewIcon(photo.get()).isNull()) << i;
  }
  const EntryPtr photo = Child(pics, "photo00.jpg");
  EXPECT_GT(photo->imageVersion(), before);
  EXPECT_EQ(EntryPreviewImages::previewImage(photo.get()).size(), QSize(64, 48));  // never enlarged
  const EntryPtr pdf = Child(pics, "paper.pdf");
  EXPECT_FALSE(EntryPreviewImages::previewImage(pdf.get()).isNull());
  EXPECT_FALSE(EntryPreviewImages::previewIcon(pdf.get()).isNull());
  // The upright page is limited by its height, which is scaled to the 256 pixel bound, while the
  // width follows the proportions of the page.
  EXPECT_EQ(EntryPreviewImages::previewImage(pdf.get()).height(), 256);
  const EntryPtr text = Child(pics, "notes.txt");
  EXPECT_FALSE(EntryPreviewImages::previewImage(text.get()).isNull());
  EXPECT_TRUE(EntryPreviewImages::previewIcon(text.get()).isNull());
  for (const char* none : {"empty.txt", "broken.jpg", "sub"}) {
    EXPECT_TRUE(EntryPreviewImages::previewImage(Child(pics, none).get()).isNull()) << none;
  }
  EXPECT_EQ(prompter.log(), QStringList());  // no alert, no sheet
  EXPECT_EQ(LeftoverFolders(), QStringList());
  EXPECT_EQ(delegate->callsStartingWith("finished"), QStringList{"finished"});

  // Entries that have their pictures are not extracted again.
  const auto again = PreviewQueue::updateFilePreviews(&doc, pics, delegate);
  // notes.txt has a picture but no icon and is not requested again, so a missing icon alone does
  // not bring a file back. broken.jpg has no picture and is tried once more on each request.
  EXPECT_EQ(dynamic_cast<QXFilePreviewOperation*>(again[0].get())->filePreviews().size(), 1);  // the damaged picture
  Drain();
}

TEST_F(PreviewOperationsTest, EncryptedMembersGetPicturesOnlyWithTheDocumentPassword) {
  WriteJpeg(path("src/locked.jpg"), Qt::red);
  Sh("cd src && zip -q -P secret ../e.zip locked.jpg");
  {
    // Member names stay readable in an encrypted zip, so locked.jpg is listed and can be looked up
    // without the password. The block ends this document before the second one is loaded, which
    // then starts with entries of its own.
    QXZipArchive doc;
    Load(doc, path("e.zip"));
    PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate);
    Drain();
    EXPECT_TRUE(EntryPreviewImages::previewImage(Child(doc.rootFolder().get(), "locked.jpg").get()).isNull());
    EXPECT_EQ(prompter.log(), QStringList());
  }
  QXZipArchive doc;
  Load(doc, path("e.zip"));
  doc.setPassword("secret");
  PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate);
  Drain();
  EXPECT_FALSE(EntryPreviewImages::previewImage(Child(doc.rootFolder().get(), "locked.jpg").get()).isNull());
  EXPECT_EQ(LeftoverFolders(), QStringList());
}

TEST_F(PreviewOperationsTest, BundlesFollowTheFolderRequestInChildOrderAndASecondWindowWaits) {
  MakeBundles(path("src"));
  WriteJpeg(path("src/cover.jpg"), Qt::green);
  Sh("cd src && zip -qr ../b.zip App0.app App1.app App2.app cover.jpg");
  QXZipArchive first, second;
  Load(first, path("b.zip"));
  Load(second, path("b.zip"));

  std::mutex mutex;
  QStringList order;
  // Completion blocks may run away from the main thread, hence the lock around order. Each block
  // copies its name but refers to the test's own mutex and order, so the queue has to be drained
  // before these go out of scope.
  auto record = [&](const std::vector<std::shared_ptr<PreviewQueueOperation>>& ops, const QString& window) {
    for (const auto& op : ops) {
      QString name = window + ":";
      if (auto* b = dynamic_cast<QXBundlePreviewOperation*>(op.get())) name += b->bundleEntry()->filename();
      else name += "files";
      op->setCompletionBlock([&, name] {
        std::lock_guard lock(mutex);
        order << name;
      });
    }
  };
  // The completion blocks are set before the operations can finish: the queue is held by a blocker.
  auto gate = std::make_shared<std::atomic<bool>>(false);
  // The block shares ownership of the gate, because it runs on the queue and must not depend on
  // the test's local variable. While it spins, everything queued behind it waits.
  PreviewQueue::shared().addBlock([gate] {
    while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  const auto a = PreviewQueue::updateFilePreviews(&first, first.rootFolder().get(), delegate);
  const auto b = PreviewQueue::updateFilePreviews(&second, second.rootFolder().get(), nullptr);
  // One request for the folder's files and one for each of the three bundles. The second window
  // passes a null delegate and still gets the same four.
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  record(a, "1");
  record(b, "2");
  gate->store(true);
  Drain();
  EXPECT_EQ(order, (QStringList{"1:files", "1:App0", "1:App1", "1:App2", "2:files", "2:App0", "2:App1", "2:App2"}));
  for (int i = 0; i < 3; ++i) {
    const EntryPtr app = Child(first.rootFolder().get(), QString("App%1").arg(i));
    const QImage icon = EntryPreviewImages::previewIcon(app.get());
    EXPECT_EQ(icon.size(), QSize(40 + i, 30)) << i;
  }
  EXPECT_FALSE(EntryPreviewImages::previewImage(Child(first.rootFolder().get(), "cover.jpg").get()).isNull());
  EXPECT_EQ(LeftoverFolders(), QStringList());
}

TEST_F(PreviewOperationsTest, NothingIsQueuedBeforeTheArchiveHasLoaded) {
  WriteJpeg(path("src/a.jpg"), Qt::red);
  Sh("cd src && zip -q ../a.zip a.jpg");
  QXZipArchive doc;
  // Reads without waiting for the load to finish, unlike the Load helper used elsewhere, so the
  // next line asks for previews of an archive that is not ready yet.
  doc.readFromFile(path("a.zip"), "", nullptr);
  EXPECT_TRUE(PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate).empty());
  EXPECT_EQ(PreviewQueue::shared().operationCount(), 0u);
}

TEST_F(PreviewOperationsTest, CancellingAnswersABundlesPasswordSheetAndReturns) {
  MakeBundles(path("src"));
  Sh("cd src && zip -q -r -P secret ../s.zip App0.app");
  QXZipArchive doc;
  Load(doc, path("s.zip"));
  HoldingPrompter holding;
  // Replaces the fixture's scripted prompter, which would answer the sheet at once. It is put back
  // further down, while holding is still alive, because holding is a local object.
  Prompter::setShared(&holding);
  const auto ops = PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate);
  // The folder's file request is queued even though the archive holds nothing but a bundle, so
  // there are two operations and not one.
  ASSERT_EQ(ops.size(), 2u);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return holding.up != nullptr; }, 20000));
  EXPECT_TRUE(dynamic_cast<QXPasswordSheet*>(holding.up.data()));
  const auto waited = PreviewQueue::cancelPendingFilePreviews();
  EXPECT_LT(waited.count(), 5000);
  EXPECT_EQ(PreviewQueue::shared().operationCount(), 0u);
  // Nothing in the test or in HoldingPrompter ends the dialog, so this single rejection has to
  // come from the cancel itself.
  EXPECT_EQ(holding.ended, QList<int>{QDialog::Rejected});
  QTest::qWait(30);
  // A cancelled request delivers nothing, not even the padlock.
  EXPECT_TRUE(EntryPreviewImages::previewIcon(Child(doc.rootFolder().get(), "App0").get()).isNull());
  Prompter::setShared(&prompter);
  EXPECT_EQ(LeftoverFolders(), QStringList());
}

TEST_F(PreviewOperationsTest, ADeclinedBundlePasswordShowsThePadlockAndIsNotAskedAgain) {
  MakeBundles(path("src"));
  Sh("cd src && zip -q -r -P secret ../s.zip App0.app");
  QXZipArchive doc;
  Load(doc, path("s.zip"));
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "reject", {}});
  // Built by hand instead of through updateFilePreviews, which would add the file request for the
  // folder; the prompter's log then belongs to this one bundle.
  auto op = std::make_shared<QXBundlePreviewOperation>(&doc, Child(doc.rootFolder().get(), "App0"));
  PreviewQueue::addAfterAll(op, true);
  Drain();
  EXPECT_TRUE(op->isEncrypted());
  EXPECT_TRUE(op->userCancelled());
  // The bundle has more than one encrypted member, Info.plist and Thumbnail.jpg, yet the declined
  // sheet may appear only once.
  EXPECT_EQ(prompter.log().filter("sheet dialog").size(), 1) << prompter.log().join("\n").toStdString();
  // The bundle's own thumbnail is 40 by 30, so a 256 by 256 icon can only be the padlock.
  EXPECT_EQ(EntryPreviewImages::previewIcon(op->bundleEntry().get()).size(), QSize(256, 256));
  EXPECT_EQ(LeftoverFolders(), QStringList());
}

TEST_F(PreviewOperationsTest, AClosingWindowStopsItsThumbnailsButNotItsBundleIcons) {
  MakeBundles(path("src"));
  for (int i = 0; i < 5; ++i) WriteJpeg(path(QString("src/p%1.jpg").arg(i)), Qt::yellow);
  Sh("cd src && zip -qr ../w.zip App0.app p0.jpg p1.jpg p2.jpg p3.jpg p4.jpg");
  QXZipArchive doc;
  Load(doc, path("w.zip"));
  auto gate = std::make_shared<std::atomic<bool>>(false);
  PreviewQueue::shared().addBlock([gate] {
    while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  const auto ops = PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate);
  ASSERT_EQ(ops.size(), 2u);
  // Both operations were queued with this delegate and neither has started, as the gate is still
  // closed. The cancel picks out the file request, ops[0], and leaves the bundle request, ops[1],
  // to run once the gate opens.
  PreviewQueue::cancelPreviewsOfDelegate(delegate.get());
  gate->store(true);
  Drain();
  EXPECT_TRUE(ops[0]->isCancelled());
  EXPECT_FALSE(ops[1]->isCancelled());
  EXPECT_TRUE(EntryPreviewImages::previewImage(Child(doc.rootFolder().get(), "p0.jpg").get()).isNull());
  EXPECT_FALSE(EntryPreviewImages::previewIcon(Child(doc.rootFolder().get(), "App0").get()).isNull());
}

TEST(ThumbnailerTest, PicturesOfEachKindAndTheLargePreview) {
  QTemporaryDir dir;
  WriteJpeg(dir.filePath("big.jpg"), Qt::darkCyan, QSize(1200, 600));
  WritePdf(dir.filePath("doc.pdf"));
  qvdoc::WriteFile(dir.filePath("README"), "plain text without an extension\n");
  qvdoc::WriteFile(dir.filePath("data.bin"), QByteArray(100, '\0'));
  // The longer side is fitted to the limit and the proportions are kept: 1200 by 600 becomes 256
  // by 128 at the default size, and 64 by 32 when 64 is asked for.
  EXPECT_EQ(Thumbnailer::thumbnail(dir.filePath("big.jpg")).size(), QSize(256, 128));
  EXPECT_EQ(Thumbnailer::thumbnail(dir.filePath("big.jpg"), 64).size(), QSize(64, 32));
  EXPECT_FALSE(Thumbnailer::thumbnail(dir.filePath("doc.pdf")).isNull());
  EXPECT_FALSE(Thumbnailer::thumbnail(dir.filePath("README")).isNull());
  EXPECT_TRUE(Thumbnailer::thumbnail(dir.filePath("data.bin")).isNull());
  EXPECT_TRUE(Thumbnailer::thumbnail(dir.filePath("missing.jpg")).isNull());
  EXPECT_TRUE(Thumbnailer::isImageOrPdf(dir.filePath("doc.pdf")));
  // No x.PNG was written to the folder, so the answer comes from the name alone, and capitals in
  // the extension do not matter.
  EXPECT_TRUE(Thumbnailer::isImageOrPdf(dir.filePath("x.PNG")));
  EXPECT_FALSE(Thumbnailer::isImageOrPdf(dir.filePath("README")));
  // Square although the picture is twice as wide as it is high, where thumbnail() keeps the
  // proportions in the size of its result.
  EXPECT_EQ(QXFilePreviewOperation::imageWithPreviewOfFileURL(QUrl::fromLocalFile(dir.filePath("big.jpg"))).size(),
            QSize(512, 512));
  EXPECT_TRUE(QXFilePreviewOperation::imageWithPreviewOfFileURL(QUrl::fromLocalFile(dir.filePath("data.bin"))).isNull());
}

TEST(ThumbnailerTest, ATwoColourPictureKeepsItsColoursAtEverySize) {
  QTemporaryDir dir;
  // ImageMagick writes a one-colour fill as a one-bit palette PNG.
  const QString red = dir.filePath("red.png");
  // execute() returns a negative code when the program cannot be started, so a machine without the
  // tool skips the test in the same way as one where the command fails.
  if (QProcess::execute("convert", {"-size", "300x200", "xc:red", red}) != 0) GTEST_SKIP() << "no convert";
  // The test is only worth running on a one-bit image, so a tool that writes another format stops
  // it here instead of letting it pass for the wrong reason.
  ASSERT_EQ(QImageReader(red).imageFormat(), QImage::Format_Mono);
  for (const int size : {512, 256, 128, 64}) {
    const QImage image = Thumbnailer::thumbnail(red, size);
    ASSERT_FALSE(image.isNull()) << size;
    // The limit is capped at the picture's own width, so 512 expects 300 by 200, not an
    // enlargement. QSize::scaled works in whole numbers and drops the fraction: 256 gives 256 by
    // 170, 128 gives 128 by 85 and 64 gives 64 by 42.
    EXPECT_EQ(image.size(), QSize(300, 200).scaled(std::min(size, 300), std::min(size, 300), Qt::KeepAspectRatio)) << size;
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red)) << size;
  }
}

}  // namespace

namespace {

TEST_F(PreviewOperationsTest, AVanishedArchiveGivesNoPicturesAndNoAlert) {
  for (int i = 0; i < 3; ++i) WriteJpeg(path(QString("src/v%1.jpg").arg(i)), Qt::magenta);
  Sh("cd src && zip -q ../v.zip v0.jpg v1.jpg v2.jpg");
  QXZipArchive doc;
  Load(doc, path("v.zip"));
  // The entries were read while the file was there, so the request is still queued for them and
  // fails only when it comes to extract.
  QFile::remove(path("v.zip"));
  PreviewQueue::updateFilePreviews(&doc, doc.rootFolder().get(), delegate);
  Drain();
  EXPECT_TRUE(EntryPreviewImages::previewImage(Child(doc.rootFolder().get(), "v0.jpg").get()).isNull());
  EXPECT_EQ(prompter.log(), QStringList());
  EXPECT_EQ(LeftoverFolders(), QStringList());
}

// The wait for a going document's previews runs the main thread's posted work; what that work asks
// for the document is refused, so nothing of it runs on the document or is left on the queue.
TEST_F(PreviewOperationsTest, AGoingDocumentTakesNoNewPreviewsDuringItsWait) {
  for (int i = 0; i < 3; ++i) WriteJpeg(path(QString("src/w%1.jpg").arg(i)), Qt::green);
  Sh("cd src && zip -q ../w.zip *.jpg");
  auto doc = std::make_unique<QXZipArchive>();
  Load(*doc, path("w.zip"));
  QXZipArchive* going = doc.get();
  std::atomic<int> refreshed{0};
  QXPreviewOperation::setRefreshHook([&](QXPreviewOperation*) { ++refreshed; });
  // A preview shown in its panel stays until it is cancelled: the document's end waits for it.
  const auto shown = std::make_shared<QXPreviewOperation>(going, EntryList{Child(going->rootFolder().get(), "w0.jpg")});
  ASSERT_TRUE(PreviewQueue::addAfterAll(shown, false));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return refreshed == 1; }));
  // These start with the opposite of what is expected, so the checks cannot pass on values the
  // posted block never set.
  bool ran = false, added = true;
  size_t queued = 99;
  std::shared_ptr<QXPreviewOperation> late;
  // Queued, so it does not run here but at the next turn of the event loop, which is the wait
  // inside doc.reset(). It uses the raw pointer going, valid there because the destructor has not
  // returned yet.
  QMetaObject::invokeMethod(qApp, [&] {
    ran = true;
    EXPECT_TRUE(going->isGoing());
    queued = PreviewQueue::updateFilePreviews(going, going->rootFolder().get(), delegate).size();
    late = std::make_shared<QXPreviewOperation>(going, going->rootFolder()->children());
    added = PreviewQueue::addAfterAll(late, false);
  }, Qt::QueuedConnection);
  doc.reset();
  ASSERT_TRUE(ran);
  EXPECT_EQ(queued, 0u);
  EXPECT_FALSE(added);
  // Creating the operation for a going document works; it is the add that refuses it, leaving it
  // cancelled and never started. The refresh count staying at 1 confirms that it never got as far
  // as showing anything.
  EXPECT_TRUE(late->isCancelled());
  EXPECT_FALSE(late->isExecuting());
  EXPECT_TRUE(shown->isFinished());
  EXPECT_EQ(PreviewQueue::shared().operationCount(), 0);
  EXPECT_EQ(refreshed, 1);
  QXPreviewOperation::setRefreshHook({});
}

// A document that goes with none of its previews queued runs no events: its destructor is not a
// place where the main thread's other work may re-enter.
TEST_F(PreviewOperationsTest, ADocumentWithoutPreviewsRunsNoEventsAsItGoes) {
  qvdoc::WriteFile(path("src/a.txt"), "alpha");
  Sh("cd src && zip -qr ../n.zip a.txt");
  auto doc = std::make_unique<QXZipArchive>();
  Load(*doc, path("n.zip"));
  bool ran = false;
  QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
  doc.reset();
  EXPECT_FALSE(ran);
  // Nor does cancelling the previews when none is queued (an add does it first, inside its panel's answer).
  PreviewQueue::cancelPendingFilePreviews();
  EXPECT_FALSE(ran);
  // The counter-check: the block was posted and still waiting, so the earlier false results mean
  // that no events ran, not that there was nothing to run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

TEST_F(PreviewOperationsTest, ADocumentThatGoesStopsItsPreviewsFirst) {
  // Thirty larger pictures give the request enough work that it is likely still busy when the
  // document is destroyed right after queuing it.
  for (int i = 0; i < 30; ++i) WriteJpeg(path(QString("src/g%1.jpg").arg(i)), Qt::gray, QSize(600, 400));
  Sh("cd src && zip -q ../g.zip *.jpg");
  auto doc = std::make_unique<QXZipArchive>();
  Load(*doc, path("g.zip"));
  const auto ops = PreviewQueue::updateFilePreviews(doc.get(), doc->rootFolder().get(), delegate);
  doc.reset();
  // Finished, and not merely cancelled: the destructor has to wait for the operation, which works
  // on the document's entries. ops shares ownership, so the operation can still be asked after the
  // document is gone.
  EXPECT_TRUE(ops[0]->isFinished());
  EXPECT_EQ(PreviewQueue::shared().operationCount(), 0u);
}

}  // namespace

namespace {

TEST_F(PreviewOperationsTest, QuickLookKeepsItsCopiesUntilCancelledAndShowsFailuresEmpty) {
  qvdoc::WriteFile(path("src/docs/a.txt"), "alpha");
  qvdoc::WriteFile(path("src/b.txt"), "beta");
  Sh("cd src && zip -qr ../q.zip docs b.txt");
  QXZipArchive doc;
  Load(doc, path("q.zip"));
  QXZipFolder* docs = Folder(doc, "docs/");
  ASSERT_TRUE(docs);
  // A member that is not in the archive stands for one that fails to extract.
  auto ghost = std::make_shared<QXZipEntry>(QvFileDetails::fileDetails());
  ghost->setPath("docs/ghost.txt");
  // The order here sets the item indexes used below: 0 is a.txt, 1 is b.txt and 2 is the ghost.
  // One refresh covers all three, and the failed member keeps its place and its title.
  const EntryList entries{Child(docs, "a.txt"), Child(doc.rootFolder().get(), "b.txt"), ghost};
  std::atomic<int> refreshed{0};
  QXPreviewOperation::setRefreshHook([&](QXPreviewOperation*) { ++refreshed; });
  auto op = std::make_shared<QXPreviewOperation>(&doc, entries);
  PreviewQueue::addAfterAll(op, false);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return refreshed.load() == 1; }));
  ASSERT_EQ(op->numberOfPreviewItems(), 3);
  EXPECT_EQ(op->previewItemAtIndex(2).title, "ghost.txt");
  QFile a(op->previewItemURL(0).toLocalFile());
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), "alpha");
  EXPECT_TRUE(op->previewItemURL(0).toLocalFile().endsWith("/docs/a.txt"));  // with its path
  const QString empty = op->previewItemURL(2).toLocalFile();
  EXPECT_EQ(QFileInfo(empty).size(), 0);
  // It holds the queue until cancelled; cancelling returns at once, not after a sleep.
  QTest::qWait(50);
  EXPECT_FALSE(op->isFinished());
  const auto waited = PreviewQueue::cancelPendingFilePreviews();
  EXPECT_LT(waited.count(), 1000);
  EXPECT_TRUE(op->isFinished());
  // The operation still knows its URLs after it has ended, but the copies behind them are deleted,
  // so a panel must stop using them once the preview is cancelled.
  EXPECT_FALSE(QFileInfo::exists(op->previewItemURL(0).toLocalFile()));
  EXPECT_FALSE(QFileInfo::exists(empty));
  QXPreviewOperation::setRefreshHook({});
  EXPECT_EQ(prompter.log(), QStringList());
}

}  // namespace

TEST_F(PreviewOperationsTest, ABundleNamedOutOfItsFolderNeverTakesAPictureFromBesideTheCopies) {
  // A bundle's thumbnail beside the private copies' folders, where the member's ".." points.
  WriteJpeg(PrivateTempDir::path() + "/Evil.app/QuickLook/Thumbnail.jpg", Qt::red, QSize(77, 55));
  WriteJpeg(path("inner.jpg"), Qt::blue, QSize(41, 31));
  // Python's zipfile keeps the leading ".." in the member names. The picture inside the archive is
  // 41 by 31 and the one planted outside is 77 by 55, so the icon's size shows which of the two
  // was read.
  Sh("python3 -c \"import zipfile; z=zipfile.ZipFile('dots.zip','w'); "
     "z.writestr('../Evil.app/Contents/Info.plist','<plist/>'); "
     "z.write('inner.jpg','../Evil.app/QuickLook/Thumbnail.jpg'); z.close()\"");
  QXZipArchive doc;
  Load(doc, path("dots.zip"));
  QXZipFolder* up = Folder(doc, "../");
  ASSERT_TRUE(up);
  const EntryPtr app = Child(up, "Evil");
  ASSERT_TRUE(app);
  PreviewQueue::updateFilePreviews(&doc, up, delegate);
  Drain();
  // Rules out only the picture from outside; the bundle's own thumbnail, another icon or none at
  // all would pass.
  EXPECT_NE(EntryPreviewImages::previewIcon(app.get()).size(), QSize(77, 55));
  // This folder lies in the private temporary directory and not in the test's own folder, so the
  // test removes it itself.
  QDir(PrivateTempDir::path() + "/Evil.app").removeRecursively();
}

TEST_F(PreviewOperationsTest, APreviewQueuedWhileTheQueueIsCancelledIsCancelledToo) {
  qvdoc::WriteFile(path("src/a.txt"), "alpha");
  Sh("cd src && zip -qr ../q.zip a.txt");
  QXZipArchive doc;
  Load(doc, path("q.zip"));
  std::atomic<int> refreshed{0};
  QXPreviewOperation::setRefreshHook([&](QXPreviewOperation*) { ++refreshed; });
  // A Quick Look preview holds the queue until it is cancelled; work the main thread runs while the
  // cancel waits for it queues one more.
  auto first = std::make_shared<QXPreviewOperation>(&doc, EntryList{Child(doc.rootFolder().get(), "a.txt")});
  PreviewQueue::addAfterAll(first, false);
  std::shared_ptr<QXPreviewOperation> late;
  QMetaObject::invokeMethod(qApp, [&] {
    late = std::make_shared<QXPreviewOperation>(&doc, EntryList{Child(doc.rootFolder().get(), "a.txt")});
    PreviewQueue::addAfterAll(late, false);
  }, Qt::QueuedConnection);
  // Waiting for first to end runs the posted block, which queues late in the middle of the cancel.
  // The cancel must take in late as well, since a Quick Look preview that nobody cancels would
  // hold the queue for good.
  PreviewQueue::cancelPendingFilePreviews();
  EXPECT_TRUE(first->isFinished());
  // late is set only inside the posted block, so a non-null pointer proves that the block ran
  // during the cancel, before the checks that follow.
  ASSERT_TRUE(late);
  EXPECT_TRUE(late->isFinished());
  EXPECT_EQ(PreviewQueue::shared().operationCount(), 0);
  // The hook refers to the local counter, so it is removed before that goes out of scope.
  QXPreviewOperation::setRefreshHook({});
}

// Convert and e-mail with real archives and the recording mail composer: three chosen photos of an
// open archive mailed shrunk in "Zipped Attachments.zip" (or .zipx) without the member not chosen,
// the open archive unchanged, nothing mailed when the photo step fails, and the replace window's
// answers (Stop as 5).
#include <QImage>

#include "core/documents/PictureSteps.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/documents/tests/PictureDoubles.h"
#include "core/sharing/PictureStepsInstaller.h"
#include "core/sharing/QXConvertAndEmailOperation.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/MailComposer.h"
#include "testsupport/doubles/RecordingMailComposer.h"

using namespace quova;

namespace {

// Drives the convert-and-mail operation from a real zip made by the command-line tools through to
// the message caught by a recording composer. The fixture installs the composer and the picture
// steps as process-wide hooks, so both are set before a test body runs and cleared after it. A
// test loads an archive, hands the operation its files, archive type and resize choice, and runs
// it. It then waits on the event loop and looks at the recorded attachment or at its absence. The
// replace window is asked directly, with scripted answers.
class ConvertEmailTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    // A skip leaves SetUp before the hooks are set, yet TearDown still runs, so TearDown must work
    // when nothing was installed.
    if (!qvpeer::have("identify") || !qvpeer::have("zip")) GTEST_SKIP() << "ImageMagick or zip is not installed";
    MailComposer::setShared(&mail);
    installPictureSteps();  // as the program does
  }
  void TearDown() override {
    PictureSteps::set({});
    // The shared pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    MailComposer::setShared(nullptr);
    OperationTest::TearDown();
  }
  RecordingMailComposer mail;
};

QByteArray sha(const QString& file) { return QCryptographicHash::hash(qvpeer::bytes(file), QCryptographicHash::Sha256); }

}  // namespace

TEST_F(ConvertEmailTest, ChosenPhotosAreMailedShrunkInANewArchive) {
  QDir().mkpath(path("src"));
  // 4000 x 3000 has the same 4:3 shape as the 1024 x 768 box, so the result fills the box exactly
  // with no rounding.
  QImage photo(4000, 3000, QImage::Format_RGB32);
  photo.fill(QColor(200, 90, 30));
  for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) ASSERT_TRUE(photo.save(path("src/") + name, "JPEG", 80));
  qvdoc::WriteFile(path("src/notes.txt"), "not chosen");
  Sh("cd src && zip -q ../album.zip p1.jpg p2.jpg p3.jpg notes.txt");
  const QByteArray before = sha(path("album.zip"));
  QXZipArchive doc;
  Load(doc, path("album.zip"));
  EntryList photos;
  for (const EntryPtr& e : doc.rootFolder()->children())
    if (e->path().endsWith(".jpg")) photos << e;
  ASSERT_EQ(photos.size(), 3);

  struct Case {
    const char* extension;
    const char* type;
  } cases[] = {{"zip", "com.quova.zip-archive"}, {"zipx", "com.quova.zipx-archive"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    auto delegate = std::make_shared<quova::RecordingOperationDelegate>();
    auto op = std::make_shared<QXConvertAndEmailOperation>(&doc);
    op->setDelegate(delegate);
    op->setSelectedFiles(photos);
    op->setSelectedArchiveType(c.type);
    op->setSelectedArchiveTypeExtension(c.extension);
    op->setSelectedResizeOption(4);  // 1024 x 768
    // The composer keeps its messages across both cases, so the wait below compares with the count
    // taken here: 0 to 1 for zip, then 1 to 2 for zipx.
    const int sent = mail.count();
    Run(doc, op);
    // Both conditions are awaited while events are processed, because the next case reuses the
    // same document and must not start while it is busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == sent + 1 && !doc.isBusy(); }, 60000))
        << delegate->calls().join(", ").toStdString();
    // With no attachment value(0) gives an empty string, so the name check fails instead of the
    // test crashing.
    const QString mailed = mail.messages().last().attachments.value(0);
    EXPECT_EQ(QFileInfo(mailed).fileName(), QString("Zipped Attachments.") + c.extension);
    EXPECT_EQ(mailed, op->archivePath());
    EXPECT_TRUE(QFileInfo(QFileInfo(mailed).absolutePath()).fileName().startsWith("QuovaMacConvertNEmail."));
    const QString listing = qvpeer::run("7z", {"l", "-slt", mailed}).out;
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) EXPECT_TRUE(listing.contains(QString("Path = ") + name));
    EXPECT_FALSE(listing.contains("notes.txt"));
    if (QString(c.extension) == "zip") {  // 7z cannot unpack every method a Zipx picks for photos
      const QString out = qvpeer::folder("out");
      ASSERT_EQ(qvpeer::run("7z", {"x", "-o" + out, mailed}).code, 0);
      for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"})
        EXPECT_EQ(qvpeer::identify(out + "/" + name).toStdString(), "1024 768 JPEG");
    }
    EXPECT_TRUE(delegate->calls().contains("finished"));
  }
  // Compared after both runs, so a change made by either one shows.
  EXPECT_EQ(sha(path("album.zip")), before);
}

TEST_F(ConvertEmailTest, AFailedPhotoStepMailsNothing) {
  qvops::PictureDoubles pictures;
  pictures.failing = "resize";
  // Replaces the steps that SetUp installed. This must come after SetUp, and the doubles let plain
  // text pass as p.jpg.
  PictureSteps::set(pictures.steps());
  qvdoc::WriteFile(path("src/p.jpg"), "photo");
  Sh("cd src && zip -q ../p.zip p.jpg");
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  auto op = std::make_shared<QXConvertAndEmailOperation>(&doc);
  op->setDelegate(std::make_shared<quova::RecordingOperationDelegate>());
  op->setSelectedFiles(doc.rootFolder()->children());
  op->setSelectedArchiveType("com.quova.zip-archive");
  op->setSelectedArchiveTypeExtension("zip");
  op->setSelectedResizeOption(4);
  Run(doc, op);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc.isBusy(); }, 60000));
  // The document is already idle here; the extra 50 ms of event processing gives a late message
  // time to arrive before the count is checked.
  QTest::qWait(50);
  // One recorded call means that no further step was asked for after the failing resize.
  EXPECT_EQ(pictures.calls().size(), 1u);
  EXPECT_EQ(mail.count(), 0);
  EXPECT_FALSE(QFileInfo::exists(op->archivePath()));
}

TEST_F(ConvertEmailTest, StopInTheReplaceWindowAnswersFive) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  Sh("cd src && zip -q ../a.zip a.txt");
  QXZipArchive doc;
  Load(doc, path("a.zip"));
  auto op = std::make_shared<QXConvertAndEmailOperation>(&doc);
  struct Case {
    const char* answer;
    // The first two answers pass through as they are, while answer 2 is turned into 5, so a caller
    // cannot use the button's index as the code.
    int code;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 5}};
  for (const Case& c : cases) {
    prompter.expect(PromptStep{"dialog", "ReplaceFileWindow", c.answer, {}});
    EXPECT_EQ(op->replacePromptForOperation(op.get(), "/some/where/a.txt"), c.code) << c.answer;
  }
  // Nothing left over proves that each of the three calls really opened the window.
  EXPECT_EQ(prompter.remaining(), 0u);
}

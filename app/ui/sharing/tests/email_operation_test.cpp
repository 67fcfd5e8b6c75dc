// The e-mail operation with real Zip archives and the recording mail composer: the archive itself for
// no photo size, start and finish only without pictures, pictures shrunk on a copy in a recorded
// "qvEO" folder with an encrypted member encrypted again by the chosen method (7z reads the copy), the
// refusal to mail a member in the clear, a wrong password cancelled, a link's work folder that cannot
// be made (alerted, the delegate told of the cancellation) and a made one whose shrunk copy goes up, no
// password in xdg-email's arguments or the draft, and the stage percentages.
#include <QDesktopServices>
#include <QImage>

#include "base/analytics/tests/TallyportRecorder.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/documents/QXPasswordSheet.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/MailComposer.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "ui/sharing/ShareLinkActions.h"

using namespace quova;

namespace {

// Writes progress into the same call list the base class records to, so a test can check stage
// values and their place between start and finish in one ordered list. The file count is not
// recorded, which keeps an entry as plain as "progress 49".
class ProgressDelegate : public quova::RecordingOperationDelegate {
 public:
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t progress) override {
    add("progress " + QString::number(progress));
  }
};

// Swaps the shared mail composer for a recording one around each test, so nothing leaves the
// machine and the tests read subject, body and attachments back from the mail member.
class EmailOperationTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    // GTEST_SKIP returns from SetUp, so neither the composer nor the event recorder is put in
    // place and the test body does not run. GoogleTest still calls TearDown, which therefore has
    // to cope without them.
    if (!qvpeer::have("7z") || !qvpeer::have("identify")) GTEST_SKIP() << "7z or ImageMagick is not installed";
    MailComposer::setShared(&mail);
    qvtest::TallyportRecorder::install();
    // Tracking is switched on explicitly because the first test reads the recorded share events
    // back.
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
  }
  void TearDown() override {
    // The shared pointer refers to a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    MailComposer::setShared(nullptr);
    qvtest::TallyportRecorder::remove();
    OperationTest::TearDown();
  }

  // Makes a 4000 x 3000 JPEG, well above the photo size the tests ask for, so a shrunk copy
  // differs in both pixels and bytes. A failed ASSERT here leaves just this helper; the calling
  // test runs on.
  void photo(const QString& name) {
    QDir().mkpath(QFileInfo(path(name)).path());
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(path(name), "JPEG", 80));
  }

  // The operation keeps the address of the document, so the document must outlive it. The mail can
  // arrive after Run has returned, which is why callers wait on the composer's count or on the
  // delegate's calls.
  std::shared_ptr<QXEmailOperation> mailArchive(QXZipArchive& doc, int size, std::shared_ptr<QXZipOperationDelegate> delegate) {
    auto op = std::make_shared<QXEmailOperation>(&doc, std::move(delegate), size);
    Run(doc, op);
    return op;
  }

  // Tests compare this hash from before and after a run to show that the user's own archive was
  // not written to.
  QByteArray sha(const QString& file) { return QCryptographicHash::hash(qvpeer::bytes(file), QCryptographicHash::Sha256); }

  RecordingMailComposer mail;
};

}  // namespace

TEST_F(EmailOperationTest, WithoutPhotoSizeOrPicturesTheArchiveItselfIsMailed) {
  qvdoc::WriteFile(path("src/notes.txt"), "notes");
  Sh("cd src && zip -q ../plain.zip notes.txt");
  const QByteArray before = sha(path("plain.zip"));
  QXZipArchive doc;
  Load(doc, path("plain.zip"));
  // Size 0 asks for no shrinking at all, while 3 asks for it on an archive that holds just a text
  // file. Both must end with the original file attached.
  for (const int size : {0, 3}) {
    SCOPED_TRACE(size);
    auto delegate = std::make_shared<ProgressDelegate>();
    auto op = std::make_shared<QXEmailOperation>(&doc, delegate, size);
    op->setShareSource("Ribbon", "Mail");
    Run(doc, op);
    // The recorder is not emptied between rounds, so the expected count is 1 in the first and 2 in
    // the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == (size == 0 ? 1 : 2); }, 5000));
    EXPECT_EQ(mail.messages().last().attachments, QStringList{path("plain.zip")});
    EXPECT_TRUE(mail.messages().last().subject.isEmpty());
    // With size 0 the delegate hears nothing. With size 3 it is told of start and finish, with no
    // progress entry between them because there is no picture to work on.
    EXPECT_EQ(delegate->calls(), size == 0 ? QStringList() : QStringList({"started", "finished"}));
    EXPECT_TRUE(op->tempPath().isEmpty());
  }
  EXPECT_EQ(sha(path("plain.zip")), before);
  const auto events = qvtest::TallyportRecorder::shared().events();
  // One share event for each of the two rounds; the names given to setShareSource come back as
  // ShareSource and ShareType.
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].name, "feature.share");
  EXPECT_TRUE(events[0].data.contains("ShareSource=Ribbon|")) << events[0].data.toStdString();
  EXPECT_TRUE(events[0].data.contains("ShareType=Mail|")) << events[0].data.toStdString();
}

TEST_F(EmailOperationTest, PicturesAreShrunkOnACopyAndAnEncryptedOneIsEncryptedAgain) {
  photo("src/a.jpg");
  photo("src/sub/b.jpg");
  // Two calls on one archive give it mixed members: a.jpg goes in clear, then sub/b.jpg is added
  // under AES-256 with a password. The copy has to keep that difference for each member.
  Sh("cd src && 7z a -tzip ../photos.zip a.jpg >/dev/null && 7z a -tzip -mem=AES256 -ppw ../photos.zip sub/b.jpg >/dev/null");
  // The choice is the number stored in the preference, and the method is the text 7z prints for a
  // member encrypted that way.
  struct Case {
    int choice;
    const char* method;
  } cases[] = {{0, "AES-256"}, {1, "AES-128"}, {2, "ZipCrypto"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // A new case.zip for each round keeps the rounds independent and gives the hash below a file
    // that no earlier round has touched.
    Sh("cp photos.zip case.zip");
    const QByteArray before = sha(path("case.zip"));
    // The source member is AES-256 in all rounds, so the AES-128 and ZipCrypto rounds prove that
    // the new method comes from this preference and not from the source.
    UserDefaults::standard().setInteger("prefsEncryptionMethod", c.choice);
    QXZipArchive doc;
    Load(doc, path("case.zip"));
    doc.setPassword("pw");
    auto delegate = std::make_shared<ProgressDelegate>();
    const int sent = mail.count();
    auto op = mailArchive(doc, 3, delegate);  // 1280 x 1024
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == sent + 1; }, 5000)) << delegate->calls().join(", ").toStdString();
    const QString copy = mail.messages().last().attachments.value(0);
    // The copy sits in a folder of its own, so it can keep the archive's name and the recipient
    // sees "case.zip".
    EXPECT_EQ(QFileInfo(copy).fileName(), "case.zip");
    const QString folder = QFileInfo(copy).absolutePath();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("qvEO."));
    // The folder's bare name must stand in the stored list of temporary directories.
    EXPECT_TRUE(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").contains(QFileInfo(folder).fileName()));
    EXPECT_TRUE(op->deleteFileWhenFinished());
    EXPECT_EQ(sha(path("case.zip")), before);
    const QStringList calls = delegate->calls();
    EXPECT_EQ(calls.first(), "started");
    EXPECT_EQ(calls.last(), "finished");
    // Second stage, half done: one full stage of 33 plus half of the next, 16 after rounding down,
    // gives 49.
    EXPECT_TRUE(calls.contains("progress 49")) << calls.join(", ").toStdString();

    const QString listing = qvpeer::run("7z", {"l", "-slt", copy}).out;
    // 7z separates the entries of its technical listing with an empty line, so each block
    // describes one member and the flags of a.jpg cannot be mistaken for those of sub/b.jpg.
    const QStringList blocks = listing.split("\n\n");
    QString a, b;
    for (const QString& block : blocks) {
      if (block.contains("Path = a.jpg")) a = block;
      if (block.contains("Path = sub/b.jpg")) b = block;
    }
    EXPECT_TRUE(a.contains("Encrypted = -")) << a.toStdString();
    EXPECT_TRUE(b.contains("Encrypted = +")) << b.toStdString();
    EXPECT_TRUE(b.contains(QString("Method = ") + c.method)) << b.toStdString();
    // The test must pass with the right password and fail with a wrong one, which shows that the
    // data is really encrypted and not just marked so in the listing.
    EXPECT_EQ(qvpeer::run("7z", {"t", "-ppw", copy}).code, 0);
    EXPECT_NE(qvpeer::run("7z", {"t", "-pwrong", copy}).code, 0);
    // Every choice unpacks into its own folder, so a picture left from an earlier round cannot
    // satisfy the size checks.
    const QString out = qvpeer::folder(QString("out%1").arg(c.choice));
    ASSERT_EQ(qvpeer::run("7z", {"x", "-ppw", "-o" + out, copy}).code, 0);
    // The picture is fitted into 1280 x 1024 with its shape kept. The width decides: 1280 / 4000 =
    // 0.32, and 3000 x 0.32 = 960, which stays below 1024.
    EXPECT_EQ(qvpeer::identify(out + "/a.jpg").toStdString(), "1280 960 JPEG");
    EXPECT_EQ(qvpeer::identify(out + "/sub/b.jpg").toStdString(), "1280 960 JPEG");
    // Only the copy is left in the work folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).join(","), "case.zip");
    // The copy holds the two members, no more (the first path is the archive's own).
    EXPECT_EQ(listing.count("\nPath = ") - 1, 2) << listing.toStdString();
  }
}

TEST_F(EmailOperationTest, AnEncryptedMemberThatCannotBeEncryptedAgainIsNotMailed) {
  photo("src/a.jpg");
  photo("src/b.jpg");
  Sh("cd src && 7z a -tzip ../e.zip a.jpg >/dev/null && 7z a -tzip -mem=AES256 -ppw ../e.zip b.jpg >/dev/null");
  // 7 lies outside the choices 0 to 2 of the test above. With it b.jpg cannot be encrypted again,
  // and the whole mail is stopped rather than sent with that picture in clear.
  UserDefaults::standard().setInteger("prefsEncryptionMethod", 7);
  QXZipArchive doc;
  Load(doc, path("e.zip"));
  doc.setPassword("pw");
  prompter.expectAlert("Error", "OK");
  auto delegate = std::make_shared<ProgressDelegate>();
  mailArchive(doc, 3, delegate);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 5000));
  // The alert is already answered here; the event loop runs 50 ms longer so that a mail sent late
  // would still be counted by the next check.
  QTest::qWait(50);
  EXPECT_EQ(mail.count(), 0);
  // The alert has to name the member that failed. The clear a.jpg in the same archive is not the
  // cause.
  EXPECT_TRUE(prompter.log().join("\n").contains("\"b.jpg\"")) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(delegate->calls().contains("cancelled"));
  EXPECT_FALSE(delegate->calls().contains("finished"));
}

TEST_F(EmailOperationTest, AWrongPasswordThenCancelMailsNothing) {
  photo("src/a.jpg");
  Sh("cd src && 7z a -tzip -mem=AES256 -ppw ../w.zip a.jpg >/dev/null");
  QXZipArchive doc;
  Load(doc, path("w.zip"));
  // A password is set in advance, but the wrong one, so the operation has to find out that it
  // fails and ask for another. The scripted answer then rejects that sheet.
  doc.setPassword("wrong");
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "reject", {}});
  auto delegate = std::make_shared<ProgressDelegate>();
  mailArchive(doc, 3, delegate);
  // Both conditions are waited for together, since the sheet can be used up before the delegate
  // hears of the cancellation.
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && delegate->calls().contains("cancelled"); }, 20000));
  EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join("\n").toStdString();
  EXPECT_EQ(mail.count(), 0);
  EXPECT_TRUE(delegate->calls().contains("cancelled")) << delegate->calls().join(", ").toStdString();
}

TEST_F(EmailOperationTest, ALinkWorkFolderThatCannotBeMadeCancelsAndAMadeOneHoldsTheUploadedCopy) {
  photo("src/a.jpg");
  Sh("cd src && 7z a -tzip ../l.zip a.jpg >/dev/null");
  QXZipArchive doc;
  Load(doc, path("l.zip"));
  // A file where the share folders would go.
  const QString shares = TemporaryFolders::directory() + "/PickerDownloadAndUploadSubFolder";
  // A share folder left from before would make the write on the next line fail, so it is cleared
  // first. With a plain file at that path, no directory can be created beneath it.
  QDir(shares).removeRecursively();
  qvdoc::WriteFile(shares, "in the way");
  prompter.expectAlert("The folder for the link could not be made.", "OK");
  auto delegate = std::make_shared<ProgressDelegate>();
  auto op = std::make_shared<QXEmailOperation>(&doc, delegate, 3);
  // Turning on link sending is enough for this half, because the run ends at the work folder,
  // before an upload target is needed.
  op->setSendLink(true);
  Run(doc, op);
  EXPECT_EQ(prompter.remaining(), 0u);
  // The start is reported before the folder is tried, so the delegate sees a matched start and
  // cancellation.
  EXPECT_EQ(delegate->calls().first(), "started");
  EXPECT_TRUE(delegate->calls().contains("cancelled")) << delegate->calls().join(", ").toStdString();
  EXPECT_FALSE(delegate->calls().contains("finished"));
  EXPECT_EQ(mail.count(), 0);

  // With the folder there, the shrunk copy is made in a recorded share folder and goes up under its
  // own name; the message holds the uploaded copy's link.
  QFile::remove(shares);
  auto account = qvcloud::LocalAccount(path("linkora"), "Linkora");
  QXEmailOperation::LinkShare link;
  // The account's root is the upload target, so the file is expected directly at linkora/l.zip.
  link.cloudTempFolder = PickerItemRef::initWithCloudService(account);
  link.mailLink = &ShareLinkActions::mailLink;
  auto linked = std::make_shared<QXEmailOperation>(&doc, std::make_shared<ProgressDelegate>(), 3);
  linked->setLinkShare(link);
  Run(doc, linked);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 10000));
  EXPECT_EQ(QFileInfo(linked->tempPath()).absolutePath(), shares);
  // Share folders are listed with their parent's name in front, unlike the "qvEO" folders of the
  // picture test, which are listed by bare name.
  EXPECT_TRUE(UserDefaults::standard().stringArrayForKey("TemporaryDirectories").contains(
      "PickerDownloadAndUploadSubFolder/" + QFileInfo(linked->tempPath()).fileName()));
  // Equal bytes tie the upload to the operation's own file, and the smaller size on the next line
  // shows that this file is the shrunk copy and not the source archive.
  EXPECT_EQ(qvpeer::bytes(path("linkora/l.zip")), qvpeer::bytes(linked->archiveFile()));
  EXPECT_LT(QFileInfo(path("linkora/l.zip")).size(), QFileInfo(path("l.zip")).size());
  EXPECT_TRUE(mail.messages().last().body.startsWith("stratoline-share:")) << mail.messages().last().body.toStdString();
  EXPECT_TRUE(mail.messages().last().attachments.isEmpty());
}

// Takes the file: URL the draft is opened with.
class OpenedDraft : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by slot name, so the class needs Q_OBJECT and the moc include at the end
  // of the file. Renaming open() without changing the string would break the link at run time, not
  // at compile time.
  OpenedDraft() { QDesktopServices::setUrlHandler("file", this, "open"); }
  // Qt keeps a pointer to the handler object, so it must be unregistered before the object goes
  // away.
  ~OpenedDraft() override { QDesktopServices::unsetUrlHandler("file"); }
  QString path;
 public slots:
  void open(const QUrl& url) { path = url.toLocalFile(); }
};

TEST_F(EmailOperationTest, ThePasswordGoesIntoNoArgumentDraftOrText) {
  photo("src/a.jpg");
  Sh("cd src && 7z a -tzip -mem=AES256 -pSecr3t-Pass ../p.zip a.jpg >/dev/null");
  // The desktop composer with a stand-in xdg-email that records its arguments and finds no mail program.
  const QString bin = path("bin");
  QDir().mkpath(bin);
  // The script writes one argument per line and ends with code 3, which sends the composer on to
  // its fallback, a draft opened as a file: URL. In the text just %1 is a place for arg();
  // printf's %s is left alone.
  qvdoc::WriteFile(bin + "/xdg-email", QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit 3\n")
                                           .arg(path("args.txt")).toUtf8());
  // Without the execute permission the script would be passed over in the PATH search.
  QFile::setPermissions(bin + "/xdg-email", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  // The script's folder goes in front so that it wins over an installed xdg-email, while the rest
  // of the path stays usable for other tools.
  qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);
  DesktopMailComposer desktop;
  MailComposer::setShared(&desktop);
  OpenedDraft opened;
  QXZipArchive doc;
  Load(doc, path("p.zip"));
  doc.setPassword("Secr3t-Pass");
  mailArchive(doc, 3, std::make_shared<ProgressDelegate>());
  // The result is kept and not asserted at once: a failed ASSERT leaves the test, and PATH and the
  // shared composer, which points at a local object, must be put back first.
  const bool drafted = QTest::qWaitFor([&] { return !opened.path.isEmpty(); }, 20000);
  qputenv("PATH", oldPath);
  MailComposer::setShared(&mail);
  ASSERT_TRUE(drafted);
  const QByteArray args = qvpeer::bytes(path("args.txt"));
  EXPECT_TRUE(args.contains("--attach")) << args.constData();
  const QByteArray draft = qvpeer::bytes(opened.path);
  EXPECT_TRUE(draft.contains("X-Unsent: 1"));
  for (const QByteArray& text : {args, draft, QByteArray::fromBase64(draft)}) EXPECT_FALSE(text.contains("Secr3t-Pass"));
  // The draft's attachment is the encrypted copy.
  const QString attached = QString::fromUtf8(args).split('\n').value(QString::fromUtf8(args).split('\n').indexOf("--attach") + 1);
  EXPECT_EQ(qvpeer::run("7z", {"t", "-pSecr3t-Pass", attached}).code, 0);
  EXPECT_NE(qvpeer::run("7z", {"t", "-pwrong", attached}).code, 0);
}

// Stages count from 0 and each is worth 33 points, with fractions dropped: stage 1 at 50 is 33 +
// 16 = 49. The end of the last stage is therefore 99, not 100.
TEST(EmailOperationStages, EachStageIsAThird) {
  EXPECT_EQ(QXEmailOperation::operationPercentageForPartialPercentage(0, 100), 33);
  EXPECT_EQ(QXEmailOperation::operationPercentageForPartialPercentage(1, 50), 49);
  EXPECT_EQ(QXEmailOperation::operationPercentageForPartialPercentage(2, 100), 99);
}

#include "email_operation_test.moc"

// The share run end to end with real files, the engine, the picture tools and the recording mail
// composer; every original's sha256 is checked after the run. A single archive is mailed as it is
// (.zipx kept), or wrapped and encrypted when a password is asked (7z tests it with the password and
// fails with another); pictures and a PDF watermarked, shrunk and combined into one PDF whose pages
// add up, the combined originals deleted only once the message was handed over (a failing composer
// keeps them); a link to a photo goes as the photo it leads to, shrunk and marked on the copy while the
// photo stays as it was, and each picture step sends its usage event; a step that fails lets the share
// go on and its end names the step and the files it left; a file that cannot be copied and a link
// delivery end on the failure; two listed
// "x.jpg" arrive as "x.jpg" and "x 2.jpg"; a local copy never replaces a file and says so; links
// through local-folder accounts (Linkora's time-stamped name, Dropbox's share folder, the deletion
// scheduled), a failed upload and a sign-in that does not complete end on the failure page.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "base/analytics/tests/TallyportRecorder.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXZipArchive.h"
#include <QRegularExpression>
#include "core/sharing/tests/PeerTools.h"
#include "core/vaultsend/VaultsendRun.h"
#include "platform/MailComposer.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

// Tests take this digest before and after a run to show that a file's bytes have not changed.
QByteArray sha(const QString& file) { return QCryptographicHash::hash(qvpeer::bytes(file), QCryptographicHash::Sha256); }

// Each test fills a VaultsendChoices, passes it to share() and then looks at the outcome, the
// recorded mail, the events and the files on disk. The mail composer and the prompter are members
// installed as the global ones, so the run under test reaches them without being told.
class ShareRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns from SetUp before anything is installed and the test body does not run.
    // TearDown still does, so it must cope with a fixture that was never set up.
    if (!qvpeer::have("7z") || !qvpeer::have("pdfinfo") || !qvpeer::have("pdftotext") || !qvpeer::have("zip"))
      GTEST_SKIP() << "7z, zip or poppler-utils is not installed";
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    MailComposer::setShared(&mail);
    // A prompt the test did not announce is reported as a failure through this handler. A test
    // that has to live with prompts it does not check replaces it.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    qvtest::TallyportRecorder::install();
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
    root = qvpeer::folder("share");
  }
  void TearDown() override {
    qvtest::TallyportRecorder::remove();
    // The globals point at members of this fixture and must be cleared before those are destroyed.
    Prompter::setShared(nullptr);
    MailComposer::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  QString path(const QString& name) const { return root + "/" + name; }
  // An ASSERT in a helper returns from the helper only, not from the test that called it. Commands
  // run inside root, so they can use relative names.
  void sh(const QString& command) { ASSERT_EQ(qvpeer::run("sh", {"-c", "cd '" + root + "' && " + command}).code, 0) << command.toStdString(); }
  // Every photo is 1600 x 1200, which is what the expected sizes after shrinking are worked out
  // from.
  void photo(const QString& name, QColor color) {
    QDir().mkpath(QFileInfo(path(name)).path());
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path(name), "JPEG", 85));
  }

  // The run asks this factory for its archive. Each call uses a new numbered folder ("new-1",
  // "new-2"), so one test can share twice under the same name. The lambda captures the fixture,
  // which must outlive the run.
  VaultsendRun::NewDocument newDocument() {
    return [this](const QString& name) {
      const QString folder = qvpeer::folder("new-" + QString::number(++made));
      auto* doc = new QXZipArchive;
      doc->createWithName(folder + "/" + name, "zip");
      doc->setFilePath(folder + "/" + name);
      return doc;
    };
  }

  VaultsendOutcome share(const VaultsendChoices& choices, VaultsendRun** kept = nullptr) {
    auto* run = new VaultsendRun(choices, newDocument());
    // The spy must be connected before start(), or an outcome sent during that call would be lost.
    QSignalSpy spy(run, &VaultsendRun::finished);
    run->start();
    // wait() reports only a signal that arrives while it is waiting. The size check accepts a run
    // that had already finished inside start().
    EXPECT_TRUE(spy.wait(60000) || spy.size() == 1);
    // Without a signal there is no argument to read, so the test goes on with a default outcome
    // and the failed expectation above.
    const VaultsendOutcome out = spy.isEmpty() ? VaultsendOutcome{} : spy[0][0].value<VaultsendOutcome>();
    // A caller that passes `kept` takes over the run and has to delete it; otherwise it is deleted
    // here.
    if (kept) *kept = run;
    else run->deleteLater();
    // deleteLater needs the event loop, and this short wait lets the pending deletion happen
    // before the test looks at the results.
    QTest::qWait(20);
    return out;
  }

  QStringList zipNames(const QString& zip) {
    // With -slt 7z prints one "Path = " line for each entry, and -ba drops the header, which would
    // otherwise add the path of the archive itself.
    const QString listing = qvpeer::run("7z", {"l", "-ba", "-slt", zip}).out;
    QStringList names;
    for (const QString& line : listing.split('\n'))
      if (line.startsWith("Path = ")) names << line.mid(7);
    // Sorting makes the comparison independent of the order in the archive. Folders are entries of
    // their own, so tests that share a folder expect its name too.
    names.sort();
    return names;
  }

  RecordingMailComposer mail;
  ScriptedPrompter prompter;
  QString root;
  int made = 0;
};

}  // namespace

TEST_F(ShareRunTest, ASingleArchiveIsMailedAsItIsUnderTheShareName) {
  qvpeer::write(path("src/notes.txt"), QByteArray(4000, 'n'));
  // data.zipx holds the same bytes as backup.zip under another extension, and linked.zip is a
  // relative link to backup.zip.
  sh("cd src && zip -q ../backup.zip notes.txt && cp ../backup.zip ../data.zipx && ln -s backup.zip ../linked.zip");
  const struct {
    const char* file;
    const char* field;
    const char* mailed;
  } cases[] = {{"backup.zip", "backup.zip", "backup.zip"}, {"data.zipx", "data.zipx", "data.zipx"},
               {"backup.zip", "Quarterly", "Quarterly.zip"}, {"linked.zip", "linked.zip", "linked.zip"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mailed);
    const QByteArray before = sha(path(c.file));
    VaultsendChoices choices;
    choices.files = {path(c.file)};
    choices.nameField = c.field;
    // All cases share one composer, so each checks that exactly one message was added to those
    // before it.
    const int sent = mail.count();
    const VaultsendOutcome out = share(choices);
    ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
    ASSERT_EQ(mail.count(), sent + 1);
    // value(0) gives an empty string when nothing is attached, and the name check below then fails
    // instead of the test crashing.
    const QString attached = mail.messages().last().attachments.value(0);
    EXPECT_EQ(QFileInfo(attached).fileName(), c.mailed);
    // The attachment lies in a work folder of the run, so what is mailed is a copy and not the
    // user's own file.
    EXPECT_TRUE(QFileInfo(QFileInfo(attached).path()).fileName().startsWith("qvVS."));
    // Equal digests show that the archive was neither unpacked nor compressed again, even where
    // the name changed.
    EXPECT_EQ(sha(attached), before);
    EXPECT_FALSE(QFileInfo(attached).isSymLink());  // a listed link goes as the archive it leads to
    EXPECT_EQ(sha(path(c.file)), before);
    // Shared unchanged: its size, no reduction.
    EXPECT_EQ(out.compressed, QFileInfo(path(c.file)).size());
    EXPECT_EQ(out.uncompressed, out.compressed);
  }
  const auto events = qvtest::TallyportRecorder::shared().events();
  ASSERT_FALSE(events.isEmpty());
  EXPECT_EQ(events.last().name, "feature.share-type");
  EXPECT_TRUE(events.last().data.contains("type=attachment")) << events.last().data.toStdString();
  EXPECT_TRUE(events.last().data.contains("encryption=no")) << events.last().data.toStdString();
}

TEST_F(ShareRunTest, AnEncryptedShareWrapsTheArchiveUnderThePassword) {
  qvpeer::write(path("src/notes.txt"), QByteArray(4000, 'n'));
  sh("cd src && zip -q ../data.zipx notes.txt");
  const QByteArray before = sha(path("data.zipx"));
  VaultsendChoices choices;
  choices.files = {path("data.zipx")};
  choices.nameField = "data.zipx";
  choices.encrypt = true;
  choices.password = "k7*Q-x9!";
  choices.suggestedPassword = true;
  const VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  ASSERT_EQ(mail.count(), 1);
  const QString zip = mail.messages().last().attachments.value(0);
  // A password cannot be put on the archive as it is, so it becomes the single entry of a new zip,
  // and the new extension follows the old one.
  EXPECT_EQ(QFileInfo(zip).fileName(), "data.zipx.zip");
  EXPECT_EQ(zipNames(zip), QStringList{"data.zipx"});
  EXPECT_EQ(qvpeer::run("7z", {"t", "-pk7*Q-x9!", zip}).code, 0);
  // This is the check that proves the encryption: 7z would pass an unencrypted archive whatever
  // password it was given.
  EXPECT_NE(qvpeer::run("7z", {"t", "-pwrong", zip}).code, 0);
  EXPECT_EQ(sha(path("data.zipx")), before);
  const auto events = qvtest::TallyportRecorder::shared().events();
  ASSERT_FALSE(events.isEmpty());
  // The event tells that the password was the suggested one, as set in the choices above.
  EXPECT_TRUE(events.last().data.contains("std-password=yes")) << events.last().data.toStdString();
}

TEST_F(ShareRunTest, PicturesAndAPdfAreMarkedShrunkAndCombinedAndTheOriginalsGoOnlyOnceMailed) {
  // The failing composer comes first and works on its own set of files, so the second round, which
  // deletes originals, does not depend on what the first one left.
  for (const bool composerFails : {true, false}) {
    SCOPED_TRACE(composerFails ? "failing composer" : "composed");
    const QString set = composerFails ? "a" : "b";
    photo(set + "/one.jpg", QColor(40, 120, 200));
    photo(set + "/two.jpg", QColor(200, 120, 40));
    // The report has two pages. Together with one page for each photo the combined PDF must have
    // four.
    ASSERT_EQ(qvpeer::run(qvpeer::python(), {QV_SOURCE_DIR "/app/core/sharing/tests/make_pdf.py", path(set + "/report.pdf"),
                                             "Page one|0|", "Page two|0|"})
                  .code,
              0);
    // A text file cannot go into the PDF. It shows that such files travel along and that the
    // deletion leaves them alone.
    qvpeer::write(path(set + "/notes.txt"), "keep me");
    const QStringList originals = {path(set + "/one.jpg"), path(set + "/two.jpg"), path(set + "/report.pdf"), path(set + "/notes.txt")};
    QMap<QString, QByteArray> before;
    for (const QString& f : originals) before[f] = sha(f);

    VaultsendChoices choices;
    choices.files = originals;
    choices.nameField = "photos";
    choices.addWatermark = true;
    choices.watermarkText = "SECRET";
    choices.transparency = 0.8;
    choices.reducePhoto = true;
    choices.resizeOption = 5;
    choices.combinePdf = true;
    choices.combineName = "merged.pdf";
    choices.deleteCombinedOriginals = true;
    // Both outcomes record a message, so the archive is checked in the same way whether or not the
    // composer accepted it.
    mail.setOutcome(composerFails ? MailOutcome::Failed : MailOutcome::HandedToMailProgram);
    if (composerFails) prompter.expectAlert("Not able to compose Email", "OK");
    const VaultsendOutcome out = share(choices);
    // Nothing may remain announced: in the failing round this proves that the alert was really
    // shown.
    EXPECT_EQ(prompter.remaining(), 0u);
    EXPECT_EQ(out.succeeded, !composerFails) << out.failure.toStdString();
    const QString zip = mail.messages().last().attachments.value(0);
    EXPECT_EQ(QFileInfo(zip).fileName(), "photos.zip");
    // The three combined files appear only as merged.pdf, and not a second time as single files.
    EXPECT_EQ(zipNames(zip), (QStringList{"merged.pdf", "notes.txt"}));
    const QString out7z = qvpeer::folder("x-" + set);
    ASSERT_EQ(qvpeer::run("7z", {"x", "-o" + out7z, zip}).code, 0);
    const QString merged = out7z + "/merged.pdf";
    EXPECT_TRUE(qvpeer::run("pdfinfo", {merged}).out.contains(QRegularExpression("Pages:\\s+4")))
        << qvpeer::run("pdfinfo", {merged}).out.toStdString();
    // The PDF's own pages carry the mark as text; the photos' pages as pixels, shrunk to 800 x 600.
    for (int page : {3, 4})
      EXPECT_TRUE(qvpeer::run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), merged, "-"}).out.contains("SECRET"))
          << page;
    // pdfimages lists the pictures inside the PDF with their width and height. Option 5 turned
    // 1600 x 1200 into 800 x 600.
    const QString imagePages = qvpeer::run("pdfimages", {"-list", merged}).out;
    EXPECT_TRUE(imagePages.contains(QRegularExpression("\\b800\\s+600\\b"))) << imagePages.toStdString();
    for (const QString& f : originals) {
      const bool combined = !f.endsWith("notes.txt");
      // After a failed message every original must be there with the same bytes. After a
      // successful one the two photos and the report are gone and only notes.txt remains.
      if (composerFails || !combined)
        EXPECT_EQ(sha(f), before[f]) << f.toStdString();
      else
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    }
  }
}

TEST_F(ShareRunTest, ALinkedPhotoGoesAsThePhotoItLeadsToWhichStaysAsItWas) {
  QDir().mkpath(path("elsewhere"));
  // This photo is larger than the chosen size in both directions. Fitting 4000 x 3000 into 1280 x
  // 1024 is limited by the width: 1280 / 4000 is 0.32, and 0.32 * 3000 gives the height of 960
  // expected below.
  QImage big(4000, 3000, QImage::Format_RGB32);
  big.fill(QColor(90, 160, 220));
  ASSERT_TRUE(big.save(path("elsewhere/photo.jpg"), "JPEG", 85));
  const QByteArray before = sha(path("elsewhere/photo.jpg"));
  QDir().mkpath(path("list/sub"));
  // The same photo is reached in two ways, by a listed link and by a link inside a listed folder,
  // because both have to be resolved when the work copies are made.
  ASSERT_TRUE(QFile::link(path("elsewhere/photo.jpg"), path("list/l.jpg")));
  ASSERT_TRUE(QFile::link(path("elsewhere/photo.jpg"), path("list/sub/n.jpg")));
  VaultsendChoices choices;
  choices.files = {path("list/l.jpg"), path("list/sub")};
  choices.nameField = "linked";
  choices.reducePhoto = true;
  choices.resizeOption = 3;  // 1280 x 1024
  choices.addWatermark = true;
  choices.watermarkText = "MARK";
  choices.transparency = 0.8;
  const VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  EXPECT_TRUE(out.stepFailures.isEmpty()) << out.stepFailures.join('\n').toStdString();
  // The picture steps write to the file they are given. Following the link instead of a copy would
  // have shrunk and marked the user's photo here.
  EXPECT_EQ(sha(path("elsewhere/photo.jpg")), before);
  const QString zip = mail.messages().last().attachments.value(0);
  EXPECT_EQ(zipNames(zip), (QStringList{"l.jpg", "sub", "sub/n.jpg"}));
  // Files, not links, in the archive.
  EXPECT_FALSE(qvpeer::run("7z", {"l", "-ba", "-slt", zip}).out.contains("Symbolic Link"));
  const QString x = qvpeer::folder("x-linked");
  ASSERT_EQ(qvpeer::run("7z", {"x", "-o" + x, zip}).code, 0);
  EXPECT_EQ(qvpeer::identify(x + "/l.jpg"), "1280 960 JPEG");
  EXPECT_EQ(qvpeer::identify(x + "/sub/n.jpg"), "1280 960 JPEG");
  QStringList conversions;
  for (const auto& e : qvtest::TallyportRecorder::shared().events())
    if (e.name == "feature.conversion") conversions << e.data;
  // Two pictures went through two steps, yet there are two events and not four: each step reports
  // once for all its pictures, the resize before the watermark.
  EXPECT_EQ(conversions.size(), 2) << conversions.join(" / ").toStdString();
  EXPECT_TRUE(conversions.value(0).contains("conversion-type=resize")) << conversions.value(0).toStdString();
  EXPECT_TRUE(conversions.value(1).contains("conversion-type=watermark")) << conversions.value(1).toStdString();
}

TEST_F(ShareRunTest, AStepThatFailsLetsTheShareGoOnAndItsEndNamesTheFilesLeftAsTheyWere) {
  photo("set/one.jpg", Qt::red);
  // A listed folder takes the combined PDF's name: the combine cannot write it.
  qvpeer::write(path("set/merged.pdf/inside.txt"), "in");
  VaultsendChoices choices;
  choices.files = {path("set/one.jpg"), path("set/merged.pdf")};
  choices.nameField = "failing";
  choices.combinePdf = true;
  choices.combineName = "merged.pdf";
  const VaultsendOutcome out = share(choices);
  // A failed step does not fail the share. The mail still goes out, and the failure is only told
  // in stepFailures.
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  ASSERT_EQ(out.stepFailures.size(), 1);
  EXPECT_TRUE(out.stepFailures[0].startsWith("Combine into one PDF failed: ")) << out.stepFailures[0].toStdString();
  // The message names the photo the step could not combine, and not the folder that was in its
  // way.
  EXPECT_TRUE(out.stepFailures[0].endsWith("Left as they were: one.jpg.")) << out.stepFailures[0].toStdString();
  // The photo is still in the archive as a single file, since its work copy is removed only when
  // the combined PDF has been made.
  EXPECT_EQ(zipNames(mail.messages().last().attachments.value(0)), (QStringList{"merged.pdf", "merged.pdf/inside.txt", "one.jpg"}));
}

TEST_F(ShareRunTest, CombiningWithoutTheDeletionKeepsEveryOriginal) {
  photo("pics/one.jpg", Qt::green);
  photo("pics/deep/two.jpg", Qt::blue);
  const QByteArray one = sha(path("pics/one.jpg")), two = sha(path("pics/deep/two.jpg"));
  VaultsendChoices choices;
  // The folder is listed and not its photos, so the run has to find the pictures at any depth
  // below it.
  choices.files = {path("pics")};
  choices.nameField = "pics";
  choices.combinePdf = true;
  choices.combineName = "all.pdf";
  const VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  // The combined work copies went; their folders stay, empty.
  EXPECT_EQ(zipNames(mail.messages().last().attachments.value(0)), (QStringList{"all.pdf", "pics", "pics/deep"}));
  // deleteCombinedOriginals was not set. The copies were taken out of the archive, but the user's
  // files must keep their bytes.
  EXPECT_EQ(sha(path("pics/one.jpg")), one);
  EXPECT_EQ(sha(path("pics/deep/two.jpg")), two);
  // The originals of a listed folder's combined files are found below it.
  EXPECT_EQ(VaultsendRun::originalsOf({"/w/pics/deep/two.jpg", "/w/x.pdf"}, {"/w/pics", "/w/x.pdf"}, {"/home/u/pics", "/d/x.pdf"}),
            (QStringList{"/home/u/pics/deep/two.jpg", "/d/x.pdf"}));
}

TEST_F(ShareRunTest, AnEntryThatCannotBeCopiedEndsTheRunBeforeAnyStep) {
  photo("one.jpg", Qt::red);
  // A named pipe has a picture's name but no content to copy, and opening one to read normally
  // blocks until something writes to it. The run has to report it and not wait.
  sh("mkfifo pipe.jpg");
  const QByteArray before = sha(path("one.jpg"));
  VaultsendChoices choices;
  choices.files = {path("one.jpg"), path("pipe.jpg")};
  choices.nameField = "x";
  choices.combinePdf = true;
  choices.combineName = "x.pdf";
  // The deletion is asked for on purpose: the photo checked at the end must survive a run that
  // stops early.
  choices.deleteCombinedOriginals = true;
  const VaultsendOutcome out = share(choices);
  EXPECT_FALSE(out.succeeded);
  EXPECT_EQ(out.failure, "\u201Cpipe.jpg\u201D could not be copied.");
  // The photo alone could have been sent, but a share that lacks a listed file is not mailed at
  // all.
  EXPECT_EQ(mail.count(), 0);
  EXPECT_EQ(sha(path("one.jpg")), before);
}

TEST_F(ShareRunTest, TwoEntriesOfOneNameArriveAsXAndX2) {
  qvpeer::write(path("a/x.jpg"), "first");
  qvpeer::write(path("b/x.jpg"), "second");
  VaultsendChoices choices;
  choices.files = {path("a/x.jpg"), path("b/x.jpg")};
  choices.nameField = "two";
  const VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  const QString zip = mail.messages().last().attachments.value(0);
  // The number goes before the extension. "x 2.jpg" sorts first because a space comes before a
  // dot.
  EXPECT_EQ(zipNames(zip), (QStringList{"x 2.jpg", "x.jpg"}));
  // The content shows which file was renamed: the first one listed keeps its name.
  EXPECT_EQ(qvpeer::run("unzip", {"-p", zip, "x 2.jpg"}).out, "second");
  // The five bytes of "first" and the six of "second" make 11, so both files are counted although
  // they share a name.
  EXPECT_EQ(out.uncompressed, 11);
}

TEST_F(ShareRunTest, ALocalCopyNeverReplacesAFileAndTheSuccessSaysItIsMissing) {
  qvpeer::write(path("notes.txt"), QByteArray(3000, 'a'));
  const QString folder = qvpeer::folder("copies");
  // The name the copy would take is already in use, which is what the first of the two runs is
  // about.
  qvpeer::write(folder + "/notes.zip", "already here");
  const QByteArray there = sha(folder + "/notes.zip");
  VaultsendChoices choices;
  choices.files = {path("notes.txt")};
  choices.nameField = "notes";
  choices.saveCopy = true;
  choices.saveCopyPath = folder;
  VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded);
  // The share itself worked, so this is no failure. The outcome carries the folder in which the
  // copy is missing.
  EXPECT_EQ(out.copyNotSavedIn, folder);
  EXPECT_EQ(sha(folder + "/notes.zip"), there);
  // The folder is remembered for next time only after a copy was really saved there; the second
  // run below stores it.
  EXPECT_FALSE(UserDefaults::standard().contains("VaultsendLastSaveLocalPath"));

  QFile::remove(folder + "/notes.zip");
  out = share(choices);
  ASSERT_TRUE(out.succeeded);
  EXPECT_TRUE(out.copyNotSavedIn.isEmpty());
  // The saved copy and the mailed archive are the same file, byte for byte.
  EXPECT_EQ(sha(folder + "/notes.zip"), sha(mail.messages().last().attachments.value(0)));
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendLastSaveLocalPath"), folder);
  // 3000 equal letters compress to far less than the zip's headers add, so the result must be
  // smaller than the source.
  EXPECT_LT(out.compressed, out.uncompressed);
}

TEST_F(ShareRunTest, ALinkUploadsIntoTheAccountAndMailsTheLinkWithItsDeletionScheduled) {
  qvpeer::write(path("photos/a.txt"), QByteArray(5000, 'a'));
  const QByteArray before = sha(path("photos/a.txt"));
  const QString drop = qvpeer::folder("dropbox"), linkora = qvpeer::folder("linkora");
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  // The registry is a singleton that outlives each test. It is emptied before use and again at the
  // end, so no account reaches another test.
  registry.reset();
  // A Dropbox account is found by its identifier, as there may be several, while Linkora is
  // registered once under its name. The two defaults below add the list of identifiers and the
  // email that later appears in the scheduled path.
  registry.multicloudServiceDictionary().insert("drop-1", qvcloud::LocalAccount(drop));
  registry.setCloudService("Linkora", qvcloud::LocalAccount(linkora, "Linkora"));
  UserDefaults::standard().setObject("MultiCloudIdentifiers", QVariantMap{{"Dropbox", QStringList{"drop-1"}}});
  UserDefaults::standard().setObject("CloudEmails", QVariantMap{{"drop-1", "me@example.com"}});

  // Through Linkora: the time-stamped name at the account's root.
  VaultsendChoices choices;
  choices.files = {path("photos")};
  choices.nameField = "photos.zip";
  choices.link = true;
  choices.cloudName = "Linkora";
  VaultsendOutcome out = share(choices);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  const QStringList atRoot = QDir(linkora).entryList(QDir::Files);
  ASSERT_EQ(atRoot.size(), 1);
  // The stamp is eight digits for the date, a space and six for the time, placed before the
  // extension.
  EXPECT_TRUE(QRegularExpression("^photos_\\d{8} \\d{6}\\.zip$").match(atRoot[0]).hasMatch()) << atRoot[0].toStdString();
  ASSERT_EQ(mail.count(), 1);
  // The message for a link has a text but no attachment; the archive is only in the account.
  EXPECT_TRUE(mail.messages().last().attachments.isEmpty());
  EXPECT_FALSE(mail.messages().last().body.isEmpty());
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendUseCloudName"), "Linkora");
  // Linkora was chosen without an identifier, so none is remembered. The Dropbox share below
  // stores one.
  EXPECT_FALSE(UserDefaults::standard().contains("VaultsendLastUseCloudIdentifier"));

  // Through Dropbox: under "Linkora/<time>/", the deletion scheduled at 23:59 seven days on.
  choices.cloudName = "Dropbox";
  choices.accountIdentifier = "drop-1";
  choices.scheduleDeletion = true;
  choices.expireDate = QDateTime(QDate::currentDate(), QTime(23, 59, 0)).addDays(7);
  VaultsendRun* run = nullptr;
  // The run is kept here because its uploaded file is compared with the scheduled item further
  // down.
  out = share(choices, &run);
  ASSERT_TRUE(out.succeeded) << out.failure.toStdString();
  const QStringList times = QDir(drop + "/Linkora").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Each share through Dropbox gets a folder named after its time, and the archive in it keeps its
  // plain name.
  ASSERT_EQ(times.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(drop + "/Linkora/" + times[0] + "/photos.zip"));
  EXPECT_EQ(mail.count(), 2);
  ASSERT_TRUE(run->uploadedFile().has_value());
  const auto scheduled = QXScheduleForDeletionHelper::allScheduledItems();
  // One item although there were two shares: the first one did not ask for a deletion.
  ASSERT_EQ(scheduled.size(), 1);
  // The uploaded file itself, at 23:59 seven days on.
  EXPECT_EQ(scheduled[0].expireDate, QDateTime(QDate::currentDate().addDays(7), QTime(23, 59, 0)));
  EXPECT_EQ(scheduled[0].cloudName, "Dropbox");
  EXPECT_EQ(scheduled[0].cloudIdentifier, "drop-1");
  // The scheduled deletion must point at the very file that was uploaded, so the two entry ids are
  // compared and not just the names.
  EXPECT_EQ(scheduled[0].entryId, run->uploadedFile()->entryId());
  // Named as the picker shows the file, so its mark and its renames find it.
  EXPECT_EQ(scheduled[0].fullPath, "Dropbox(me@example.com)/Linkora/" + times[0] + "/photos.zip");
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendUseCloudName"), "Dropbox");
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendLastUseCloudIdentifier"), "drop-1");
  const auto events = qvtest::TallyportRecorder::shared().events();
  QStringList types;
  for (const auto& e : events)
    if (e.name == "feature.share-type") types << e.data;
  // Each of the two shares sent one event of this kind, and the second belongs to the Dropbox
  // share.
  ASSERT_EQ(types.size(), 2);
  EXPECT_TRUE(types[1].contains("type=link")) << types[1].toStdString();
  // share() left this run to the test. It is deleted while the registry still holds the accounts
  // it used.
  delete run;
  EXPECT_EQ(sha(path("photos/a.txt")), before);
  registry.reset();
}

TEST_F(ShareRunTest, AFailedUploadEndsOnTheFailurePageAndMailsNothing) {
  qvpeer::write(path("notes.txt"), "text");
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.reset();
  auto account = qvcloud::LocalAccount(qvpeer::folder("dropbox"));
  registry.multicloudServiceDictionary().insert("drop-1", account);
  // The account is found and signed in; only the upload itself is made to fail.
  account->failNext(Stratoline::LocalFolderService::Op::Upload, 500, 10, "refused");
  VaultsendChoices choices;
  choices.files = {path("notes.txt")};
  choices.nameField = "notes";
  choices.link = true;
  choices.cloudName = "Dropbox";
  choices.accountIdentifier = "drop-1";
  // The prompts shown by the failing upload are not the subject here, so the handler that would
  // turn them into test failures is replaced by an empty one.
  prompter.setFailureHandler([](const QString&) {});  // the upload's own prompts
  const VaultsendOutcome out = share(choices);
  EXPECT_FALSE(out.succeeded);
  // The message needs the link, and without an upload there is none, so nothing may be mailed.
  EXPECT_EQ(mail.count(), 0);
  registry.reset();
}

TEST_F(ShareRunTest, ASignInBeforeTheUploadThatDoesNotCompleteEndsOnTheFailurePage) {
  qvpeer::write(path("notes.txt"), "text");
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.reset();
  const QString drop = qvpeer::folder("dropbox");
  auto account = qvcloud::LocalAccount(drop);
  registry.multicloudServiceDictionary().insert("drop-1", account);
  VaultsendChoices choices;
  choices.files = {path("notes.txt")};
  choices.nameField = "notes";
  choices.link = true;
  choices.cloudName = "Dropbox";
  choices.accountIdentifier = "drop-1";
  // Cancelled: the user closed the sign-in (said nothing about).
  account->setSignedIn(false);
  account->failNext(Stratoline::LocalFolderService::Op::Login, 1009);
  VaultsendOutcome out = share(choices);
  EXPECT_FALSE(out.succeeded);
  // The failure page names the service, although the cancelled sign-in itself brought up no
  // prompt.
  EXPECT_EQ(out.failure, "The sign-in to Dropbox did not complete.");
  EXPECT_EQ(mail.count(), 0);
  // Completed: the share goes on.
  account->setSignedIn(false);
  out = share(choices);
  EXPECT_TRUE(out.succeeded) << out.failure.toStdString();
  // The count covers both runs, so the single message belongs to the second one.
  EXPECT_EQ(mail.count(), 1);
  registry.reset();
}

TEST_F(ShareRunTest, AnAccountThatCannotSignInEndsOnTheFailurePage) {
  qvpeer::write(path("notes.txt"), "text");
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.reset();
  VaultsendChoices choices;
  choices.files = {path("notes.txt")};
  choices.nameField = "notes";
  choices.link = true;
  choices.cloudName = "Dropbox";
  // The registry was just emptied, so this identifier leads to no account.
  choices.accountIdentifier = "drop-9";
  // No such account here, and no way to sign one in in this test's environment.
  prompter.expectAlert("Sign-in is not available.", "OK");
  const VaultsendOutcome out = share(choices);
  // The announced alert must have been shown, since the user has to learn why the sign-in could
  // not even start.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_FALSE(out.succeeded);
  EXPECT_EQ(out.failure, "The sign-in to Dropbox did not complete.");
  EXPECT_EQ(mail.count(), 0);
  // The chosen service and identifier are remembered although the share failed, unlike the folder
  // of a local copy, which is stored only on success.
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendUseCloudName"), "Dropbox");
  EXPECT_EQ(UserDefaults::standard().stringForKey("VaultsendLastUseCloudIdentifier"), "drop-9");
}

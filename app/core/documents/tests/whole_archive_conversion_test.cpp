// Save as and convert-and-protect against the peers: fixtures made by 7z and zip at test time, the
// results read back by 7z, unzip and lhasa. Encrypted members keep their password and kind of
// encryption; the new archive replaces a file in the way only once it is complete; a failed
// extraction, a read-only folder and a full disk leave everything as it was.
#include <QDialog>
#include <QDirIterator>
#include <QLineEdit>
#include <QThread>
#include <QRegularExpression>
#include <sys/stat.h>

#include "OpsFixture.h"
#include "PictureDoubles.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/PasswordGroups.h"
#include "core/documents/PendingArchiveFile.h"
#include "core/documents/QXConvertAndProtectArchiveOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXSaveAsOperation.h"
#include "platform/DocumentController.h"
#include "testsupport/doubles/StandInWindowArchive.h"

using namespace quova;

namespace {

class Controller : public DocumentController {
 public:
  Document* makeDocument(const QString&) override { return new StandInWindowArchive; }
};

// Fixture for operations that take a whole archive apart and write a new one. Its helpers make an
// archive with mixed encryption, queue the answers to password sheets, and read back what the
// tests compare: the members' methods and any temporary folders left behind.
class WholeArchiveTest : public qvops::OperationTest {
 protected:
  void TearDown() override {
    // The picture steps are shared by all tests, while the doubles behind them live inside one
    // test's body. Clearing them here keeps the next test from calling into doubles that no longer
    // exist.
    PictureSteps::set({});
    qvops::OperationTest::TearDown();
  }
  // x/ with AES-256 and password a, y/ with traditional encryption and password b, z/ in the clear.
  QString MakeMixed() {
    // The .jpg is plain text, which is enough because no test using this archive treats it as a
    // picture. 4.bin is random, so any change to its bytes shows in the hashes.
    Sh("mkdir -p t/x/deep t/y t/z && echo one > t/x/1.txt && echo two > t/x/deep/2.txt && echo three > t/y/3.txt"
       " && head -c 5000 /dev/urandom > t/z/4.bin && echo five > t/x/5.jpg");
    // 7z creates the archive and zip then adds to it, which is how one file comes to hold AES
    // members, traditionally encrypted members and a clear one.
    Sh("cd t && 7z a -tzip -mem=AES256 -pa ../src.zip x >/dev/null && zip -q -P b ../src.zip y/3.txt"
       " && zip -q ../src.zip z/4.bin");
    return path("src.zip");
  }
  void AnswerPasswords(const QStringList& passwords) {
    // One sheet is expected for each password, in the order given, so the list has to follow the
    // order in which the operation meets the groups. The password is captured by value because the
    // step runs long after this loop.
    for (const QString& pw : passwords)
      prompter.expect(PromptStep{"dialog", "PasswordSheet", "accept", [pw](QDialog* d) {
                                   d->findChild<QLineEdit*>("password")->setText(pw);
                                 }});
  }
  QStringList TemporaryLeft(const QString& prefix) {
    // Hidden entries are listed too, so a leftover cannot escape the check by a leading dot.
    return QDir(TemporaryFolders::directory()).entryList({prefix + "*"}, QDir::AllEntries | QDir::Hidden);
  }
  // 7z's "Method" of each member, by path.
  std::map<QString, QString> Methods(const QString& archive) {
    std::map<QString, QString> out;
    QString current;
    for (const QString& line : Sh("7z l -slt '" + archive + "'").split('\n')) {
      // 7z prints a member's path before its method, so the last path seen owns the next method
      // line. The cuts are the label lengths: "Path = " has 7 characters and "Method = " has 9.
      if (line.startsWith("Path = ")) current = line.mid(7);
      if (line.startsWith("Method = ") && !current.isEmpty()) out[current] = line.mid(9);
    }
    return out;
  }
};

// Works on the grouping alone, without archive or fixture. Members are recorded out of order on
// purpose: "b" comes first, yet its batch is last, because batches go by the name of their first
// member.
TEST(PasswordGroupsTest, GroupsFollowTheirFirstMemberAndSplitByFolder) {
  PasswordGroups groups;
  groups.record("q/b.txt", "b", 2);
  groups.record("a/2.txt", "a", 0);
  groups.record("q/a.txt", "b", 2);
  groups.record("a/deep/3.txt", "a", 0);
  groups.record("a/1.txt", "a", 0);
  groups.record("a/1.txt", "other", 1);  // once only
  groups.record("c.txt", "a", 1);        // same password, another method: its own group
  // A new file takes the password and method of the member it was made from, so a/1.png turns up
  // in the first batch. The second call fails because clear.jpg was never recorded, and z.png is
  // then in no batch.
  EXPECT_TRUE(groups.join("a/1.png", "a/1.txt"));
  EXPECT_FALSE(groups.join("z.png", "clear.jpg"));
  QStringList seen;
  // a/ and a/deep/ share password and method and still make two batches, since a batch covers a
  // single folder.
  for (const auto& b : groups.batches())
    seen << QString("%1/%2 [%3] %4").arg(b.password).arg(b.method).arg(b.folder, b.members.join(','));
  EXPECT_EQ(seen, (QStringList{"a/0 [a/] a/1.png,a/1.txt,a/2.txt", "a/0 [a/deep/] a/deep/3.txt",
                               "a/1 [] c.txt", "b/2 [q/] q/a.txt,q/b.txt"}));
  EXPECT_EQ(PasswordGroups::methodCode(3), 1);
  EXPECT_EQ(PasswordGroups::methodCode(6), 2);
  EXPECT_EQ(PasswordGroups::methodCode(5), 0);
}

// Follows a save-as from the password sheets to the new document. The passwords must reach the
// right members, the file in the way must be replaced, and the source document must make room for
// the one opened from the new archive.
TEST_F(WholeArchiveTest, SaveAsKeepsEveryMembersEncryptionAndOpensTheNewArchiveInItsPlace) {
  const QString src = MakeMixed();
  Controller controller;
  auto* doc = new StandInWindowArchive;
  controller.addDocument(doc);
  Load(*doc, src);
  doc->makeWindowControllers();
  // Not an archive at all, so every later reading of this path proves that it was replaced.
  qvdoc::WriteFile(path("out/new.zipx"), "in the way");
  // Two sheets for three folders: z/ is in the clear and asks for nothing.
  AnswerPasswords({"a", "b"});
  auto save = std::make_shared<QXSaveAsOperation>(doc);
  save->setArchivePath(path("out/new.zipx"));
  save->setSelectedArchiveType("com.quova.zipx-archive");
  save->setSelectedArchiveTypeExtension("zipx");
  // A QPointer turns null when its object is destroyed, so the test can wait for the source's end
  // without touching a dead document through doc.
  QPointer<QXZipArchive> source(doc);
  // The source goes once the new archive opens in its place: it is only read while it is there.
  doc->performOperation(save);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return save->isFinished(); }));
  ASSERT_TRUE(save->success()) << (save->lastError() ? save->lastError()->localizedDescription().value_or("") : "");
  // The operation finishing is not yet the end of the source document, so that gets a wait of its
  // own.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return source.isNull(); }));
  ASSERT_EQ(controller.documents().size(), 1);
  EXPECT_EQ(controller.documents()[0]->filePath(), path("out/new.zipx"));
  EXPECT_EQ(controller.recentDocuments().value(0), path("out/new.zipx"));

  const auto methods = Methods(path("out/new.zipx"));
  EXPECT_TRUE(methods.at("x/1.txt").contains("AES-256")) << methods.at("x/1.txt").toStdString();
  EXPECT_TRUE(methods.at("x/deep/2.txt").contains("AES-256"));
  EXPECT_TRUE(methods.at("y/3.txt").contains("ZipCrypto")) << methods.at("y/3.txt").toStdString();
  // Members that were in the clear must stay so, even though the same archive holds two passwords.
  EXPECT_FALSE(methods.at("z/4.bin").contains("AES") || methods.at("z/4.bin").contains("ZipCrypto"));
  int status = -1;
  // Each folder is tested with its own password, as no single one opens the whole archive.
  Sh("7z t -pa out/new.zipx 'x/*' -r >/dev/null", &status);
  EXPECT_EQ(status, 0);
  Sh("7z t -pb out/new.zipx 'y/*' >/dev/null", &status);
  EXPECT_EQ(status, 0);
  Sh("mkdir back && cd back && 7z x -pa ../out/new.zipx 'x/*' 'z/*' -r >/dev/null && 7z x -pb ../out/new.zipx 'y/*' >/dev/null");
  // Compares the extracted contents with the files the source was made from, so the check covers
  // both the extraction and the new archive.
  EXPECT_EQ(qvops::TreeHashes(path("back")), qvops::TreeHashes(path("t")));
  // The extraction goes after the new archive opened, on a thread of its own.
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(TemporaryLeft("qvSaveAs").isEmpty()) << TemporaryLeft("qvSaveAs").join(',').toStdString();
  // Only the new archive may be in the folder: a pending file beside it, hidden or not, would fail
  // this.
  EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"new.zipx"});
}

// The source is of another format here, so its members must be unpacked and packed again. Hashes
// of both trees show that nothing was lost or altered on the way.
TEST_F(WholeArchiveTest, A7zArchiveSavedAsZipxHoldsTheSameFiles) {
  Sh("mkdir -p t/d && echo one > t/d/1.txt && head -c 70000 /dev/urandom > t/2.bin && cd t && 7z a -bd ../x.7z . >/dev/null");
  QXZipArchive doc;
  doc.readFromFile(path("x.7z"), "", nullptr);
  auto load = std::make_shared<QXLoadOperation>(&doc);
  Run(doc, load);
  ASSERT_TRUE(load->success());
  bool completed = false;
  auto save = std::make_shared<QXSaveAsOperation>(&doc);
  save->setArchivePath(path("x.zipx"));
  save->setSelectedArchiveTypeExtension("zipx");
  save->setSaveOnly(true);
  save->setOnCompleteBlock([&] { completed = true; });
  Run(doc, save);
  // The block may run after the operation has finished, so the test waits for the flag rather than
  // reading it at once.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return completed; }));
  Sh("mkdir back && cd back && 7z x ../x.zipx >/dev/null");
  EXPECT_EQ(qvops::TreeHashes(path("back")), qvops::TreeHashes(path("t")));
}

TEST_F(WholeArchiveTest, SaveOnlyRunsItsBlockAndIntoLhaAsksFirst) {
  const QString src = MakeMixed();
  Controller controller;
  auto* doc = new StandInWindowArchive;
  controller.addDocument(doc);
  Load(*doc, src);
  // Both answers are tried on the same document. The cancelled save goes first, so the second one
  // also shows that a refusal leaves the document fit for use.
  struct Case {
    QString answer;
    bool written;
  } cases[] = {{"Cancel", false}, {"Save Without Encryption", true}};
  for (const Case& c : cases) {
    bool completed = false;
    prompter.expectAlert("holds encrypted items, and LHA archives cannot be encrypted.", c.answer);
    // Passwords are expected only when the save goes ahead: after Cancel the question must be the
    // last thing the user sees.
    if (c.written) AnswerPasswords({"a", "b"});
    auto save = std::make_shared<QXSaveAsOperation>(doc);
    save->setArchivePath(path("plain.lha"));
    save->setSelectedArchiveType("public.archive.lha");
    save->setSelectedArchiveTypeExtension("lha");
    save->setSaveOnly(true);
    save->setOnCompleteBlock([&] { completed = true; });
    Run(*doc, save);
    if (c.written) {
      EXPECT_TRUE(qvdoc::WaitFor([&] { return completed; }));
    }
    else QTest::qWait(50);
    // After Cancel the block must not run at all. That cannot be waited for, so the short pause
    // above gives a late call time to show itself.
    EXPECT_EQ(completed, c.written) << c.answer.toStdString();
    EXPECT_EQ(QFileInfo::exists(path("plain.lha")), c.written);
    // Neither answer may leave a pending file next to the target.
    EXPECT_EQ(QDir(dir.path()).entryList({".plain*", "*.qvnew*"}, QDir::Hidden | QDir::AllEntries), QStringList());
  }
  int status = -1;
  Sh("lhasa t plain.lha >/dev/null", &status);
  EXPECT_EQ(status, 0);
  // Save-only: the source stays, no window is opened.
  ASSERT_EQ(controller.documents().size(), 1);
  EXPECT_EQ(controller.documents()[0], doc);
  EXPECT_TRUE(doc->windows().isEmpty());
}

TEST_F(WholeArchiveTest, ADamagedSourceEndsAfterItsAlertAndLeavesTheOldFile) {
  // Stored without compression, so r.bin's 200000 bytes lie in the archive as they are and a byte
  // at a given offset is sure to be file data.
  Sh("mkdir -p t && head -c 200000 /dev/urandom > t/r.bin && echo small > t/s.txt && cd t && zip -q -0 ../src.zip r.bin s.txt");
  // A damaged source: one data byte of r.bin flipped.
  Sh("python3 -c \"import sys; d=bytearray(open('src.zip','rb').read()); d[1000]^=0xff; open('bad.zip','wb').write(d)\"");
  QXZipArchive doc;
  // Loading still works, since the flipped byte is in the data and not in the headers. The damage
  // comes to light only when r.bin is extracted and its checksum does not match.
  Load(doc, path("bad.zip"));
  qvdoc::WriteFile(path("out/kept.zip"), "old bytes");
  prompter.expectAlert("", "OK");
  auto save = std::make_shared<QXSaveAsOperation>(&doc);
  save->setArchivePath(path("out/kept.zip"));
  save->setSelectedArchiveTypeExtension("zip");
  Run(doc, save);
  EXPECT_FALSE(save->success());
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  // The old file may be replaced only by a finished archive, so a failed extraction must leave its
  // bytes alone.
  EXPECT_EQ(Sh("cat out/kept.zip"), "old bytes");
  EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"kept.zip"});
  EXPECT_TRUE(TemporaryLeft("qvSaveAs").isEmpty());

}

// Runs in one of two ways: as an ordinary user on a folder without write permission, or as root by
// starting this same test again where the folder is mounted read-only. The variable
// QV_IN_READ_ONLY tells the inner run that it is the inner one and which folder to use.
TEST_F(WholeArchiveTest, AReadOnlyFolderGivesThePermissionAlertBeforeAnythingIsExtracted) {
  QString locked = path("locked");
  if (!qEnvironmentVariableIsEmpty("QV_IN_READ_ONLY")) {
    locked = qEnvironmentVariable("QV_IN_READ_ONLY");
  } else if (::geteuid() == 0) {
    // Permissions do not bind root: the test re-runs itself where the folder is a read-only mount.
    int status = -1;
    // Tries whether a mount namespace can be had before relying on one; where it cannot, the test
    // is skipped and not failed.
    Sh("unshare -rm true", &status);
    if (status != 0) GTEST_SKIP() << "permissions do not bind root, and mount namespaces are off here";
    const QString self = QCoreApplication::applicationFilePath();
    // The folder is bound onto itself first because only a mount can be made read-only. The test
    // program is handed to sh as $0, and exec makes its exit code the command's own.
    Sh("mkdir -p locked && QV_IN_READ_ONLY='" + locked +
           "' unshare -rm sh -c 'mount --bind \"$QV_IN_READ_ONLY\" \"$QV_IN_READ_ONLY\" && mount -o remount,ro,bind "
           "\"$QV_IN_READ_ONLY\" && exec \"$0\" --gtest_filter=WholeArchiveTest.AReadOnlyFolder*' '" + self +
           "' > ro.log 2>&1",
       &status);
    EXPECT_EQ(status, 0) << Sh("tail -40 ro.log").toStdString();
    // The checks were made by the inner run and reached this one through its exit code.
    return;
  }
  Sh("mkdir -p t && echo small > t/s.txt && cd t && zip -q ../src.zip s.txt");
  QXZipArchive good;
  Load(good, path("src.zip"));
  const bool chmodded = qEnvironmentVariableIsEmpty("QV_IN_READ_ONLY");
  if (chmodded) {
    QDir().mkpath(locked);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  }
  prompter.expectAlert("An error occurred", "OK");
  auto save = std::make_shared<QXSaveAsOperation>(&good);
  save->setArchivePath(locked + "/x.zipx");
  Run(good, save);
  // Made writable again before any check, so a failing ASSERT cannot leave the folder locked.
  if (chmodded) QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  ASSERT_TRUE(save->lastError());
  EXPECT_EQ(save->lastError()->code(), PendingArchiveFile::kNoPermissionCode);
  // Both ways name the folder "locked", since the inner run is given the outer run's folder, so
  // one text fits both.
  EXPECT_EQ(save->lastError()->localizedDescription().value_or(""),
            "\"x.zipx\" could not be saved because you don't have permission to write to the folder \"locked\".");
  EXPECT_TRUE(save->archiveWideExtractTo().isEmpty());  // nothing was extracted
}

// Needs a disk that fills up on demand, so the outer run mounts a small one in a namespace of its
// own and runs the test again inside. The mount is not seen outside and goes away with the
// namespace.
TEST_F(WholeArchiveTest, AFullDiskSaysSoAndChangesNothing) {
  int status = -1;
  Sh("unshare -rm true", &status);
  if (status != 0) GTEST_SKIP() << "unprivileged user and mount namespaces are off here";
  // The test re-runs itself inside a namespace whose out/ is a 4 MiB tmpfs.
  if (qEnvironmentVariableIsEmpty("QV_IN_SMALL_DISK")) {
    const QString self = QCoreApplication::applicationFilePath();
    Sh("mkdir -p out && QV_IN_SMALL_DISK='" + path("out") +
           "' unshare -rm sh -c 'mount -t tmpfs -o size=4m tmpfs \"$QV_IN_SMALL_DISK\" && exec \"$0\" "
           "--gtest_filter=WholeArchiveTest.AFullDiskSaysSoAndChangesNothing' '" + self + "' > small.log 2>&1",
       &status);
    EXPECT_EQ(status, 0) << Sh("tail -40 small.log").toStdString();
    return;
  }
  const QString out = qEnvironmentVariable("QV_IN_SMALL_DISK");
  // 10 MiB of random bytes, stored as they are, cannot fit on a 4 MiB disk. The source lies
  // outside that disk, so it is the writing of the new archive that runs out of room.
  Sh("mkdir -p t && head -c 10485760 /dev/urandom > t/big.bin && cd t && zip -q -0 ../src.zip big.bin");
  // Written by the inner run, because the mount hides whatever out/ held before.
  qvdoc::WriteFile(out + "/big.zip", "old bytes");
  QXZipArchive doc;
  Load(doc, path("src.zip"));
  prompter.expectAlert("", "OK");
  auto save = std::make_shared<QXSaveAsOperation>(&doc);
  save->setArchivePath(out + "/big.zip");
  save->setSelectedArchiveTypeExtension("zip");
  save->setSaveOnly(true);
  Run(doc, save);
  EXPECT_FALSE(save->success());
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  ASSERT_TRUE(save->lastError());
  EXPECT_EQ(save->lastError()->localizedDescription().value_or(""),
            "\u201C" "big.zip\u201D could not be saved: the disk is full. Nothing was changed.")
      << save->lastError()->code() << " " << prompter.log().join('|').toStdString();
  QFile old(out + "/big.zip");
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  // The alert says that nothing was changed; this and the next check hold it to that, for the old
  // file's bytes and for leftovers beside it.
  EXPECT_EQ(old.readAll(), "old bytes");
  EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"big.zip"});
}

// Runs without the Encrypt flag, so each member must come back encrypted, or not, as it was. The
// picture doubles leave a mark in the file for each step they do, and the contents therefore tell
// which steps touched which file and in what order.
TEST_F(WholeArchiveTest, ConvertAndProtectKeepsPasswordsAndMethodsThroughThePictureSteps) {
  qvops::PictureDoubles pictures;
  PictureSteps::set(pictures.steps());
  Sh("mkdir -p t/x t/z t/App.app/Contents && echo jay > t/x/p.jpg && echo tee > t/x/n.txt && echo pee > t/z/q.png"
     " && echo doc > t/z/d.pdf && echo inapp > t/App.app/Contents/i.png");
  Sh("cd t && 7z a -tzip -mem=AES128 -pa ../src.zip x >/dev/null && zip -qr ../src.zip z App.app");
  QXZipArchive doc;
  Load(doc, path("src.zip"));
  AnswerPasswords({"a"});
  // Set by the test as the one who starts the operation; the operation has to clear it when it
  // ends.
  doc.isInApplyAll = true;
  auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::ResizePhotos | QXConvertAndProtectArchiveOperation::ConvertImages);
  cpa->setResizeOption(2);
  cpa->setConvertOption(3);  // png
  cpa->setNeedConvertImage(true);
  Run(doc, cpa);
  ASSERT_TRUE(cpa->success()) << (cpa->lastError() ? cpa->lastError()->localizedDescription().value_or("") : "");
  EXPECT_FALSE(doc.isInApplyAll);
  const auto methods = Methods(path("src.zip"));
  EXPECT_TRUE(methods.at("x/p.jpg").contains("AES-128")) << methods.at("x/p.jpg").toStdString();
  EXPECT_TRUE(methods.at("x/n.txt").contains("AES-128"));
  // The converted copy of an encrypted picture is encrypted as its picture was.
  ASSERT_TRUE(methods.count("x/p.png"));
  EXPECT_TRUE(methods.at("x/p.png").contains("AES-128")) << methods.at("x/p.png").toStdString();
  EXPECT_FALSE(methods.at("z/q.png").contains("AES"));
  Sh("mkdir back && cd back && 7z x -pa ../src.zip >/dev/null");
  auto read = [&](const QString& p) { return Sh("cat 'back/" + p + "'"); };
  // "R" is the mark of resizing and "C" that of converting. The original is resized and kept, and
  // its copy carries "RC": it was made from the resized picture.
  EXPECT_EQ(read("x/p.jpg"), "jay\nR");
  EXPECT_EQ(read("x/p.png"), "jay\nRC");
  // Already a PNG and PNG is the target, so it is resized but not converted.
  EXPECT_EQ(read("z/q.png"), "pee\nR");
  EXPECT_EQ(read("z/d.pdf"), "doc\n");  // PDF files are left alone without the watermark
  // A picture inside a bundle belongs to the bundle and is left as it is.
  EXPECT_EQ(read("App.app/Contents/i.png"), "inapp\n");
  EXPECT_EQ(read("x/n.txt"), "tee\n");
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(TemporaryLeft("qvCPA").isEmpty()) << TemporaryLeft("qvCPA").join(',').toStdString();
}

// Lets each of the three picture steps fail in turn with all three switched on, so a failure is
// tried both before and after other steps have done their work.
TEST_F(WholeArchiveTest, ConvertAndProtectEndsAtAFailedPictureStepWithTheArchiveAsItWas) {
  Sh("mkdir -p t && echo jay > t/p.jpg && echo doc > t/d.pdf && echo tee > t/n.txt");
  Sh("cd t && zip -q ../src.zip p.jpg d.pdf n.txt");
  const QString before = Sh("sha256sum < src.zip");
  for (const char* step : {"resize", "watermark", "convert"}) {
    SCOPED_TRACE(step);
    qvops::PictureDoubles pictures;
    pictures.failing = step;
    PictureSteps::set(pictures.steps());
    QXZipArchive doc;
    Load(doc, path("src.zip"));
    doc.isInApplyAll = true;
    auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
    cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::ResizePhotos | QXConvertAndProtectArchiveOperation::AddWatermark |
                          QXConvertAndProtectArchiveOperation::ConvertImages);
    cpa->setResizeOption(2);
    cpa->setConvertOption(3);
    Run(doc, cpa);
    EXPECT_FALSE(cpa->success());
    EXPECT_FALSE(doc.isInApplyAll);
    // The failing step is the last one called: nothing further is done to the pictures after it.
    EXPECT_EQ(pictures.calls().back().step, step);
    // The same hash as before each round, so the loop can go on using the one archive.
    EXPECT_EQ(Sh("sha256sum < src.zip"), before);
  }
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(TemporaryLeft("qvCPA").isEmpty()) << TemporaryLeft("qvCPA").join(',').toStdString();
}

TEST_F(WholeArchiveTest, ConvertAndProtectWithAPasswordEncryptsAllWithinItsProgressStages) {
  qvops::PictureDoubles pictures;
  PictureSteps::set(pictures.steps());
  Sh("mkdir -p t/x t/z && echo one > t/x/1.txt && echo two > t/z/2.pdf && echo pic > t/z/3.gif");
  Sh("cd t && 7z a -tzip -mem=AES256 -pa ../src.zip x >/dev/null && zip -qr ../src.zip z");
  QXZipArchive doc;
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  Load(doc, path("src.zip"));
  // The old password is still needed to extract x/; the new one is used only when the files are
  // packed again.
  AnswerPasswords({"a"});
  doc.isInApplyAll = true;
  auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  cpa->setDelegate(delegate);
  cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::Encrypt | QXConvertAndProtectArchiveOperation::AddWatermark);
  cpa->setEncryptPassword("new");
  Run(doc, cpa);
  ASSERT_TRUE(cpa->success());
  EXPECT_FALSE(doc.isInApplyAll);
  int status = -1;
  Sh("7z t -pnew src.zip >/dev/null", &status);
  // z/ was in the clear and x/ had another password, so the new password passing for the whole
  // archive shows that both were encrypted anew.
  EXPECT_EQ(status, 0);
  // Folders hold no data to encrypt and may be listed with or without a closing "/", so x and z
  // are left out by name as well.
  for (const auto& [member, method] : Methods(path("src.zip")))
    if (!member.endsWith('/') && member != "x" && member != "z") {
      EXPECT_TRUE(method.contains("AES")) << member.toStdString();
    }
  Sh("mkdir back && cd back && 7z x -pnew ../src.zip >/dev/null");
  EXPECT_EQ(Sh("cat back/z/2.pdf"), "two\nW");  // the watermark takes PDF files as well
  EXPECT_EQ(Sh("cat back/z/3.gif"), "pic\nW");
  QList<int> progress;
  for (const QString& c : delegate->calls())
    if (c.startsWith("progress ")) progress << c.mid(9).toInt();
  ASSERT_FALSE(progress.isEmpty());
  for (int p : progress) EXPECT_TRUE(p >= 0 && p <= 100) << p;
  // A last value of at least 66 shows that the progress got as far as the adding stage.
  EXPECT_GE(progress.last(), 66);
  // The engine repeats its percentage for every file: only a change reaches the delegate.
  for (int i = 1; i < progress.size(); ++i) EXPECT_NE(progress[i], progress[i - 1]) << i;
  // The stages follow each other: extracting below 33, the picture steps below 66, then the add.
  QList<int> stages;
  // 20 gives stage 0, 50 gives 1 and 80 gives 2. A sorted list of stages means the progress never
  // falls back into an earlier one, though it may vary within a stage.
  for (int p : progress) stages << (p < 33 ? 0 : p < 66 ? 1 : 2);
  EXPECT_TRUE(std::is_sorted(stages.begin(), stages.end())) << QStringList([&] {
    QStringList l;
    for (int p : progress) l << QString::number(p);
    return l;
  }()).join(',').toStdString();
}

// The new archive is written beside the old one and renamed over it: the file keeps its mode, nothing
// pending is left in its folder, and the document reads the new file (a later extraction from it
// needs the new password).
TEST_F(WholeArchiveTest, ConvertAndProtectReplacesTheFileOnlyWithTheWholeNewArchive) {
  Sh("mkdir -p t/d && echo one > t/d/1.txt && head -c 200000 /dev/urandom > t/2.bin && cd t && zip -qr ../src.zip d 2.bin"
     " && chmod 640 ../src.zip");
  QXZipArchive doc;
  Load(doc, path("src.zip"));
  // The file number is noted before the run. Renaming a new file over the old one changes it,
  // while writing into the old file would keep it.
  const ino_t before = [&] {
    struct stat st {};
    ::stat(QFile::encodeName(path("src.zip")).constData(), &st);
    return st.st_ino;
  }();
  auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::Encrypt);
  cpa->setEncryptPassword("new");
  Run(doc, cpa);
  ASSERT_TRUE(cpa->success());
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path("src.zip")).constData(), &st), 0);
  EXPECT_NE(st.st_ino, before);  // a new file took the old one's place
  // A new file would normally take its mode from the umask, so 640 has to be carried over from the
  // old one.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(QDir(dir.path()).entryList({".src.zip*"}, QDir::Hidden | QDir::AllEntries), QStringList());
  int status = -1;
  Sh("7z t -pnew src.zip >/dev/null", &status);
  EXPECT_EQ(status, 0);
  for (const char* name : {"d/1.txt", "2.bin"}) {
    const QXZipEntry* e = doc.rootFolder()->entryForPath(name);
    ASSERT_NE(e, nullptr) << name;
    // Asks the document's own tree and not the file, so the entries must have been read again
    // after the replacement.
    EXPECT_TRUE(e->isEncrypted()) << name;
  }
  EXPECT_EQ(doc.password(), "new");
  QDir().mkpath(path("out"));
  auto extract = std::make_shared<QXExtractOperation>(&doc);
  extract->setDestinationPath(path("out"));
  // No password sheet is expected here: the extraction has to manage with the password the
  // document now holds.
  Run(doc, extract);
  EXPECT_EQ(extract->lastError(), nullptr);
  // cmp prints nothing when the files agree and lets cat run only then, so the single line proves
  // both files.
  EXPECT_EQ(Sh("cmp out/2.bin t/2.bin && cat out/d/1.txt"), "one\n");
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(TemporaryLeft("qvCPA").isEmpty());
}

// A rename over the path the document was opened by would replace the link with a file and leave
// the real archive old. The new archive has to be put in the folder the link leads to.
TEST_F(WholeArchiveTest, ConvertAndProtectOfAnArchiveOpenedThroughALinkReplacesTheFileItLeadsTo) {
  Sh("mkdir -p t real links && echo one > t/1.txt && cd t && zip -q ../real/src.zip 1.txt && chmod 640 ../real/src.zip"
     " && ln -s ../real/src.zip ../links/src.zip");
  QXZipArchive doc;
  Load(doc, path("links/src.zip"));
  auto cpa = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  cpa->setWorkflowFlags(QXConvertAndProtectArchiveOperation::Encrypt);
  cpa->setEncryptPassword("new");
  Run(doc, cpa);
  ASSERT_TRUE(cpa->success());
  // The link stays and leads to the new archive; nothing is left beside either.
  EXPECT_TRUE(QFileInfo(path("links/src.zip")).isSymLink());
  // The target is given as a full path even though the link was made with a relative one.
  EXPECT_EQ(QFileInfo(path("links/src.zip")).symLinkTarget(), path("real/src.zip"));
  int status = -1;
  Sh("7z t -pnew real/src.zip >/dev/null", &status);
  EXPECT_EQ(status, 0);
  // A test with a password also passes on an archive in the clear, so the encryption is checked
  // separately.
  EXPECT_TRUE(Sh("7z l -slt real/src.zip").contains("Encrypted = +"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path("real/src.zip")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(QDir(path("links")).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"src.zip"});
  EXPECT_EQ(QDir(path("real")).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"src.zip"});
}

// Three ways to end without a result: cancelled before the start, cancelled during the run, and
// nothing to work on. In each the flag must be cleared, or a later run would be refused as busy.
TEST_F(WholeArchiveTest, ConvertAndProtectClearsApplyAllHoweverItEnds) {
  Sh("mkdir -p t && head -c 3000000 /dev/urandom > t/a.bin && cd t && zip -q ../src.zip a.bin");
  QXZipArchive doc;
  Load(doc, path("src.zip"));
  const QByteArray before = Sh("sha256sum src.zip").toUtf8();
  // Cancelled while it waits behind another operation: it never runs, and apply to all is free again.
  auto blocker = BlockOperation::make([] { QThread::msleep(200); });
  // Holds the queue for 200 ms, so the next operation is sure to be still waiting when it is
  // cancelled.
  doc.operationQueue().addOperation(blocker);
  doc.isInApplyAll = true;
  auto waiting = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  doc.performOperation(waiting);
  waiting->cancel();
  // Checked at once, without a wait: cancelling a waiting operation has to clear the flag itself,
  // since its body will not run to do so.
  EXPECT_FALSE(doc.isInApplyAll);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  // Cancelled while it runs: no alert, no temporary folder left, the archive unchanged.
  doc.isInApplyAll = true;
  auto running = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
  doc.performOperation(running);
  // A short run could be over between two looks, so being finished also ends the wait.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return running->isExecuting() || running->isFinished(); }));
  running->cancel();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return running->isFinished(); }));
  // Its temporary folder goes on the removal worker.
  EXPECT_TRUE(qvdoc::WaitFor([&] { return !doc.isInApplyAll && TemporaryLeft("qvCPA").isEmpty(); }));
  EXPECT_FALSE(doc.isInApplyAll);
  EXPECT_TRUE(TemporaryLeft("qvCPA").isEmpty());
  EXPECT_EQ(Sh("sha256sum src.zip").toUtf8(), before);
  // A new archive with no file yet: nothing is done, and a later run is not refused as busy.
  QXZipArchive fresh;
  fresh.createWithName(path("none.zip"), "zip");
  fresh.isInApplyAll = true;
  auto nothing = std::make_shared<QXConvertAndProtectArchiveOperation>(&fresh);
  // There is no file behind this document, so the operation has to end by itself and must not
  // create one.
  Run(fresh, nothing);
  EXPECT_FALSE(fresh.isInApplyAll);
  EXPECT_FALSE(QFileInfo::exists(path("none.zip")));
}

}  // namespace

namespace {

TEST_F(WholeArchiveTest, RemovingAnExtractionTakesItsWholeTreeAndFollowsNoLink) {
  // Folders two and more levels down (removed side by side), files at every level, and links to a
  // folder and a file outside, which stay as they are.
  Sh("mkdir -p out/keep && echo kept > out/keep/k.txt && echo kept > out/f.txt && mkdir tree && cd tree"
     " && for a in 1 2 3; do for b in 1 2 3 4 5 6 7 8 9; do mkdir -p a$a/b$b/c/d && echo x > a$a/b$b/c/d/x"
     " && echo y > a$a/b$b/y; done; echo z > a$a/z; done && echo top > top.txt"
     " && ln -s ../out/keep a1/b1/c/dirlink && ln -s ../out/f.txt a2/filelink && ln -s ../out toplink");
  // Returns only when the tree is gone, so the next line can check without waiting, unlike
  // removeLater() below.
  ExtractionTree::remove(path("tree"));
  EXPECT_FALSE(QFileInfo::exists(path("tree")));
  // Three links in the tree lead out here. Had the removal followed one of them, these files would
  // be gone.
  EXPECT_EQ(Sh("cat out/keep/k.txt out/f.txt"), "kept\nkept\n");
  // A link given as the tree is taken away itself, never what it points at.
  Sh("ln -s out linked");
  ExtractionTree::remove(path("linked"));
  EXPECT_EQ(Sh("cat out/keep/k.txt"), "kept\n");
  // Asks about the link itself, as exists() would follow it and report on the folder behind it.
  EXPECT_FALSE(QFileInfo(path("linked")).isSymLink());
  // Trees handed over for later go one after another, links again left alone; a missing one is no fault.
  Sh("mkdir -p later1/a/b later2/c && echo x > later1/a/b/x && echo y > later2/c/y && ln -s ../out later2/c/l");
  ExtractionTree::removeLater(path("later1"));
  // Put between two real trees to show that a missing path does not stop the ones queued after it.
  ExtractionTree::removeLater(path("missing"));
  ExtractionTree::removeLater(path("later2"));
  // The trees are removed in the background, so without this wait the checks could run before the
  // work is done.
  ExtractionTree::waitForLaterRemovals();
  EXPECT_FALSE(QFileInfo::exists(path("later1")));
  EXPECT_FALSE(QFileInfo::exists(path("later2")));
  EXPECT_EQ(Sh("cat out/keep/k.txt out/f.txt"), "kept\nkept\n");
}

}  // namespace

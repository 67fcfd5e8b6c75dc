// Link shares of an archive against local-folder accounts posing as the services, with the clipboard
// read back and the recording mail composer: an upload then reuse while the archive is unchanged, and
// a new upload after an edit; Linkora's uniquely named copy in its root and the other services' time
// folders inside "Linkora"; an uploaded file listed only at the fourth lookup, and one never listed; a
// cloud archive's own link; the link mail with its event and completion, and its reuse; share folders
// recorded for removal.
#include <QApplication>
#include <QClipboard>

#include "base/analytics/tests/TallyportRecorder.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/LinkShareUpload.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/QXPasteLinkOperation.h"
#include "core/sharing/SharedCloudFiles.h"
#include "core/sharing/tests/PeerTools.h"
#include "platform/Clock.h"
#include "platform/MailComposer.h"
#include "platform/StringsTable.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "ui/sharing/ShareLinkActions.h"

using namespace quova;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// Fixes the time, the mail composer and the clipboard text before each test, so folder names,
// messages and copied links can be compared exactly. The two accounts are folders on disk, where
// an upload can be read back as a file.
class LinkShareTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    Clock::setShared(&clock);
    MailComposer::setShared(&mail);
    qvtest::TallyportRecorder::install();
    QXTallyportHelper::sharedQXTallyportHelper().setDisableTrackEvent(false);
    // A known starting text lets the first copied link be noticed as a change.
    QApplication::clipboard()->setText("before");
    dropbox = qvcloud::LocalAccount(path("dropbox"), "Dropbox");
    linkora = qvcloud::LocalAccount(path("linkora"), "Linkora");
    qvdoc::WriteFile(path("src/notes.txt"), "notes");
    Sh("cd src && zip -q ../photos.zip notes.txt");
  }
  void TearDown() override {
    // Lets late callbacks and prompts run while the clock and the composer are still in place, and
    // before the prompter is asked whether any expected prompt is left over.
    QTest::qWait(20);
    EXPECT_EQ(prompter.remaining(), 0u);
    MailComposer::setShared(nullptr);
    qvtest::TallyportRecorder::remove();
    Clock::setShared(nullptr);
    OperationTest::TearDown();
  }

  // Turns the callback into a plain return value by running the event loop until it has come. An
  // error is recorded as a failure and an empty reference is returned, so the calling test goes
  // on.
  PickerItemRef folderFor(const std::shared_ptr<Stratoline::CloudService>& service) {
    std::optional<PickerItemRef> folder;
    bool done = false;
    CloudShareFolders::shareFolder(service, [&](std::optional<PickerItemRef> f, QString error) {
      EXPECT_TRUE(f) << error.toStdString();
      folder = f;
      done = true;
    });
    EXPECT_TRUE(qvcloud::WaitFor([&] { return done; }));
    return folder.value_or(PickerItemRef());
  }
  // Copies the link through the folder and waits until the clipboard changes or the share has ended.
  std::shared_ptr<QXPasteLinkOperation> copyLink(QXZipArchive& doc, const PickerItemRef& folder, const QString& provider) {
    // Returns as soon as Run does, which can be before the link has reached the clipboard; callers
    // wait with clipboardChanges. The delegate is shared by all operations of a test.
    auto op = std::make_shared<QXPasteLinkOperation>(&doc, delegate, folder, QString(), &ShareLinkActions::copyLink);
    op->setProvider(provider);
    Run(doc, op);
    return op;
  }
  // The caller passes the text it put on the clipboard itself. A different marker before each copy
  // makes a repeated, identical link count as a change.
  bool clipboardChanges(const QString& from) {
    return QTest::qWaitFor([&] { return QApplication::clipboard()->text() != from; }, 10000);
  }
  // Counts share-link events alone, so other recorded events do not disturb the numbers.
  int shareEvents() {
    int n = 0;
    for (const auto& e : qvtest::TallyportRecorder::shared().events()) n += e.name == "feature.share-link";
    return n;
  }
  // Has to be called before the copy starts, because the success alert comes up during it and must
  // already be expected.
  void expectCopied() { prompter.expectAlert(StringsTable::localized("kCopyLinkToPasteboardTitle"), "OK"); }

  // The folder names come from this time: 2024-03-01 09:05:07 becomes "20240301 090507".
  FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7))};
  RecordingMailComposer mail;
  std::shared_ptr<quova::RecordingOperationDelegate> delegate = std::make_shared<quova::RecordingOperationDelegate>();
  std::shared_ptr<Stratoline::LocalFolderService> dropbox, linkora;
};

}  // namespace

TEST_F(LinkShareTest, ALinkIsReusedOnlyWhileTheArchiveIsUnchanged) {
  QXZipArchive doc;
  Load(doc, path("photos.zip"));
  const PickerItemRef folder = folderFor(dropbox);
  ASSERT_FALSE(folder.isRoot());
  EXPECT_EQ(folder.name(), "20240301 090507");
  EXPECT_TRUE(QFileInfo(path("dropbox/Linkora/20240301 090507")).isDir());

  expectCopied();
  auto first = copyLink(doc, folder, "Dropbox");
  EXPECT_TRUE(first->uploaded());
  ASSERT_TRUE(clipboardChanges("before"));
  const QString link = QApplication::clipboard()->text();
  EXPECT_FALSE(link.isEmpty());
  // Dropbox keeps the archive's name.
  EXPECT_TRUE(QFileInfo(path("dropbox/Linkora/20240301 090507/photos.zip")).isFile());
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  // The event may be recorded after the clipboard has changed, so it is waited for and not checked
  // at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return shareEvents() == 1; }, 5000));
  const auto event = qvtest::TallyportRecorder::shared().events().last();
  EXPECT_TRUE(event.data.contains("share.source=clipboard|")) << event.data.toStdString();
  EXPECT_TRUE(event.data.contains("provider=Dropbox|")) << event.data.toStdString();
  EXPECT_TRUE(event.data.contains("s4del=no")) << event.data.toStdString();

  // Again, unchanged: the same link, no upload, no event.
  QApplication::clipboard()->setText("between");
  expectCopied();
  // The folder is offered again, yet the recorded file is taken. The upload count and the event
  // count both have to stay at 1.
  auto second = copyLink(doc, folder, "Dropbox");
  EXPECT_FALSE(second->uploaded());
  ASSERT_TRUE(clipboardChanges("between"));
  EXPECT_EQ(QApplication::clipboard()->text(), link);
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  EXPECT_EQ(shareEvents(), 1);

  // Another service's share does not take Dropbox's file.
  EXPECT_FALSE(SharedCloudFiles::reusable(&doc, linkora.get()));

  // The archive changes on disk (same name, new bytes): it goes up again, with a link of its own.
  qvdoc::WriteFile(path("src/more.txt"), "more notes");
  // zip adds the member to the existing file, so path and name stay the same and just the content
  // shows that the recorded upload is out of date.
  Sh("cd src && zip -q ../photos.zip more.txt");
  // Two seconds turn 090507 into 090509, so the second upload gets a folder of its own and does
  // not meet the first photos.zip.
  clock.advance(std::chrono::seconds(2));
  const PickerItemRef later = folderFor(dropbox);
  EXPECT_EQ(later.name(), "20240301 090509");
  QApplication::clipboard()->setText("edited");
  expectCopied();
  auto third = copyLink(doc, later, "Dropbox");
  EXPECT_TRUE(third->uploaded());
  ASSERT_TRUE(clipboardChanges("edited"));
  EXPECT_NE(QApplication::clipboard()->text(), link);
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 2);
  // Comparing the bytes shows that the edited archive went up and not a copy kept from the first
  // share.
  EXPECT_EQ(qvpeer::bytes(path("dropbox/Linkora/20240301 090509/photos.zip")), qvpeer::bytes(path("photos.zip")));
}

TEST_F(LinkShareTest, LinkoraGetsAUniquelyNamedCopyInItsRootAndTheCopysFolderIsRecorded) {
  QXZipArchive doc;
  Load(doc, path("photos.zip"));
  // For this service the share folder is the root itself. With no time folder to keep uploads
  // apart, the time goes into the file name instead: photos.zip becomes "photos_20240301
  // 090507.zip".
  const PickerItemRef root = folderFor(linkora);
  EXPECT_TRUE(root.isRoot());
  expectCopied();
  auto op = copyLink(doc, root, "");
  ASSERT_TRUE(clipboardChanges("before"));
  EXPECT_TRUE(QFileInfo(path("linkora/photos_20240301 090507.zip")).isFile());
  // The operation now works on the renamed local copy, which lies in a folder of its own under the
  // share folders; the user's archive keeps its name.
  const QString copy = op->archiveFile();
  EXPECT_EQ(QFileInfo(copy).fileName(), "photos_20240301 090507.zip");
  const QString folder = QFileInfo(copy).absolutePath();
  EXPECT_EQ(QFileInfo(folder).dir().dirName(), "PickerDownloadAndUploadSubFolder");
  EXPECT_TRUE(UserDefaults::standard()
                  .stringArrayForKey("TemporaryDirectories")
                  .contains("PickerDownloadAndUploadSubFolder/" + QFileInfo(folder).fileName()));
  // No provider: no event.
  QTest::qWait(50);
  // The wait above gives a late event time to arrive, so a count of 0 means that none was sent.
  EXPECT_EQ(shareEvents(), 0);
}

TEST_F(LinkShareTest, TheUploadedFileIsLookedUpAgainEverySecondAndTheLastMissAlerts) {
  QXZipArchive doc;
  Load(doc, path("photos.zip"));
  const PickerItemRef folder = folderFor(dropbox);
  for (const bool appears : {true, false}) {
    SCOPED_TRACE(appears);
    // Clears what the first round wrote, so the second round starts with the file absent as well.
    QFile::remove(path("dropbox/Linkora/20240301 090507/late.zip"));
    QStringList delivered;
    // An optional tells a search that is still running from one that ended with false.
    std::optional<bool> ended;
    LinkShareUpload::Request request;
    request.archive = &doc;
    // Nothing is uploaded here. Just the search is run, and the file is put into the folder by
    // hand when the test wants it found.
    request.file = path("late.zip");
    request.folder = folder;
    request.deliver = [&](const PickerItemRef& f) { delivered << f.name(); };
    request.ended = [&](bool found) { ended = found; };
    LinkShareUpload::findUploaded(request);
    // The first lookup and three more a second apart find nothing.
    for (int i = 0; i < 3; ++i) {
      // One pending timer means that the last lookup has answered and the next is scheduled.
      // Advancing the clock earlier would pass the second before there was a timer to fire.
      ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 5000));
      clock.advance(std::chrono::seconds(1));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 5000));
    if (appears) {
      // Three seconds have passed and the next timer is waiting; the file is written before that
      // one fires, so the fourth second finds it.
      qvdoc::WriteFile(path("dropbox/Linkora/20240301 090507/late.zip"), "late");
      clock.advance(std::chrono::seconds(1));
      ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 5000));
      EXPECT_TRUE(*ended);
      EXPECT_EQ(delivered, QStringList{"late.zip"});
      // Finding the file also records it for the archive, which is what lets a later share reuse
      // it.
      EXPECT_EQ(SharedCloudFiles::recorded(&doc).value_or(PickerItemRef()).name(), "late.zip");
      continue;
    }
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingCount() == 1; }, 5000));
    // The alert is announced just before the last tick: three in the loop, one above and this one
    // make five seconds without a result.
    prompter.expectAlert("", "OK");
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 5000));
    EXPECT_FALSE(*ended);
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(prompter.log().join("\n").contains("| Upload file failed, please try again. |")) << prompter.log().join("\n").toStdString();
    // No timer may be left, or the search would go on after it had reported its end.
    EXPECT_EQ(clock.pendingCount(), 0u);
  }
}

TEST_F(LinkShareTest, ACloudArchiveSharesItsOwnFileWithoutAnUpload) {
  // Written straight into the account's folder, so the file is there to be listed while the upload
  // count stays at 0.
  qvdoc::WriteFile(path("dropbox/photos.zip"), qvpeer::bytes(path("photos.zip")));
  std::optional<PickerItemRef> own;
  bool done = false;
  CloudShareFolders::findFile(PickerItemRef::initWithCloudService(dropbox), "photos.zip", [&](std::optional<PickerItemRef> f, QString) {
    own = f;
    done = true;
  });
  ASSERT_TRUE(qvcloud::WaitFor([&] { return done; }));
  ASSERT_TRUE(own);
  QXZipArchive doc;
  Load(doc, path("photos.zip"));
  doc.isCloudFile = true;
  // A share folder may be given or not; in both cases the archive's own cloud file is used and no
  // copy is made.
  for (const bool withFolder : {false, true}) {
    SCOPED_TRACE(withFolder);
    QApplication::clipboard()->setText("before");
    std::optional<PickerItemRef> folder;
    if (withFolder) folder = folderFor(dropbox);
    auto op = std::make_shared<QXPasteLinkOperation>(&doc, delegate, folder, QString(), &ShareLinkActions::copyLink);
    // The reference found above is handed over, so the link is made for that very file.
    op->setRelatedCloudFile(own);
    expectCopied();
    Run(doc, op);
    ASSERT_TRUE(clipboardChanges("before"));
    EXPECT_FALSE(op->uploaded());
  }
  // Checked after the loop, so it covers the round with a folder and the one without.
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 0);
}

TEST_F(LinkShareTest, ALinkMailUploadsOnceThenReusesAndRunsItsCompletionOnlyAfterTheUpload) {
  QXZipArchive doc;
  Load(doc, path("photos.zip"));
  const PickerItemRef folder = folderFor(dropbox);
  int completions = 0;
  QXEmailOperation::LinkShare link;
  link.cloudTempFolder = folder;
  link.mailLink = &ShareLinkActions::mailLink;
  link.completion = [&] { completions++; };
  // Each round has a new operation on the same document, so the reuse in the second comes from
  // what was recorded for the archive and not from state in the operation.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto op = std::make_shared<QXEmailOperation>(&doc, delegate, 0);
    // For a link mail the two values appear in the event as share.source and provider.
    op->setShareSource("mail", "Dropbox");
    op->setLinkShare(link);
    Run(doc, op);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == round + 1; }, 10000));
    // Just the first round uploads, while both compose a message.
    EXPECT_EQ(op->uploadedForLink(), round == 0);
    EXPECT_TRUE(op->composed());
    EXPECT_TRUE(mail.messages().last().attachments.isEmpty());
  }
  // Equal bodies show that the second mail carries the same link as the first.
  EXPECT_EQ(mail.messages()[0].body, mail.messages()[1].body);
  EXPECT_TRUE(mail.messages()[0].body.contains("Shared with Quova")) << mail.messages()[0].body.toStdString();
  EXPECT_EQ(dropbox->requestCount(Op::Upload), 1);
  // Two mails, but one upload, one completion and one event: the reused link sets off none of them
  // again.
  EXPECT_EQ(completions, 1);
  ASSERT_EQ(shareEvents(), 1);
  const auto event = qvtest::TallyportRecorder::shared().events().last();
  EXPECT_TRUE(event.data.contains("share.source=mail|")) << event.data.toStdString();
  EXPECT_TRUE(event.data.contains("provider=Dropbox|")) << event.data.toStdString();
  EXPECT_TRUE(event.data.contains("s4del=no")) << event.data.toStdString();
}

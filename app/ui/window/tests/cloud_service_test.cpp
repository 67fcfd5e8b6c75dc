// The archive window's shared cloud steps on local-folder accounts: signing in (Linkora handing over its
// root, Dropbox running the re-login block and registering the account, a cancelled sign-in silent, an
// error retried on OK and ended on Cancel), the upload folder for links ("linkora" reused, "Linkora"
// made), time-named work folders at one instant, the prompts' single-file mode, and the reminder to
// upload a changed cloud archive (below a second, Cancel, Do Not Save, Save with its upload, a failed
// upload, a local archive).
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/tests/AlertScreens.h"
#include "core/window/tests/CloudItems.h"
#include "core/window/tests/CloudWindowFixture.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/StringsTable.h"
#include "stratoline/CloudError.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/doubles/FakeClock.h"
#include "ui/window/WindowOperationPrompts.h"

using namespace quova;
using Op = Stratoline::LocalFolderService::Op;

namespace {

// Runs `during` while a modal alert is up (the window going meanwhile), then answers as the keeping one.
class DuringAlertPrompter final : public Prompter {
 public:
  // The wrapped prompter is borrowed, not owned, so it must outlive this object. The tests build
  // this one on the stack around `keeping`, which the fixture holds until the test is over.
  explicit DuringAlertPrompter(Prompter* inner) : inner_(inner) {}
  // Optional hook for the next modal alert. While it is empty, runAlert simply forwards.
  std::function<void()> during;
  int runAlert(const AlertRequest& alert) override {
    // The hook is moved out of the member before it is called, so it runs for one alert and a
    // later one goes straight to the inner prompter.
    if (during) std::exchange(during, {})();
    // The scripted answer is taken after the hook has run, so the caller gets its button back with
    // the window already gone.
    return inner_->runAlert(alert);
  }
  void beginAlertSheet(QWidget* w, const AlertRequest& a, std::function<void(int)> done) override {
    inner_->beginAlertSheet(w, a, std::move(done));
  }
  int runDialog(QDialog* dialog) override { return inner_->runDialog(dialog); }
  void beginDialogSheet(QWidget* w, QDialog* d, std::function<void(int)> done) override {
    inner_->beginDialogSheet(w, d, std::move(done));
  }
  bool keyWindowIsPanel() const override { return inner_->keyWindowIsPanel(); }

 private:
  Prompter* inner_;
};

// Fixture whose cloud accounts are folders on disk. Alerts pass through `keeping`, which lists
// them for the checks, and are answered from the steps scripted on `prompter`, so a test scripts
// the one and inspects the other.
class CloudServiceTest : public qvwin::CloudWindowTest {
 protected:
  // Wraps the fixture's own prompter and is installed as the shared one from SetUp to TearDown.
  std::unique_ptr<qvwin::KeepingPrompter> keeping;
  // Names of the watched notifications in the order they came. Repeats are kept, and the tests
  // look for a name rather than compare the whole list.
  QStringList posted;

  void SetUp() override {
    CloudWindowTest::SetUp();
    keeping = std::make_unique<qvwin::KeepingPrompter>(&prompter);
    Prompter::setShared(keeping.get());
    // The three observers are registered with `this` as owner, so TearDown drops them in one call.
    // `name` is captured by value: it points to a string literal and stays valid after the loop.
    for (const char* name : {"QXAccountNeedUpdateNotification", "QXDropboxUpdateAccountIdentifierNotification",
                             "QXUpdateAccountInfoFailedNotification"})
      NotificationCenter::defaultCenter().addObserver(name, [this, name](const Notification&) { posted << name; }, this);
  }
  void TearDown() override {
    // The observers go first, since their blocks write to `posted` and closing the window could
    // still post something.
    NotificationCenter::defaultCenter().removeObserver(this);
    closeWindow();
    // The shared pointer goes back to the plain prompter before `keeping` is destroyed with the
    // fixture.
    Prompter::setShared(&prompter);
    WindowTest::TearDown();
  }
  // Reached through `vc`, so it can't be called once a test has reset the view controller.
  ArchiveCloudService& cloud() { return vc->cloudService(); }
  // The id serves as both the account's identifier and its folder: account("Dropbox", "acc1",
  // true) serves clouds/acc1 under the test directory. Each call makes a new service object, which
  // is why the tests keep the pointer and compare against it.
  std::shared_ptr<Stratoline::LocalFolderService> account(const QString& kind, const QString& id, bool signedIn) {
    return Stratoline::LocalFolderService::create({path("clouds/" + id).toStdString(), id.toStdString(), kind.toStdString(), signedIn});
  }
  void setMtime(const QString& file, const QDateTime& when) {
    // The milliseconds are padded to three digits because touch reads them as a decimal fraction:
    // 5 ms must be written ".005", while ".5" would mean half a second.
    qvdoc::Sh(dir.path(), QString("touch -d '@%1.%2' '%3'")
                              .arg(when.toSecsSinceEpoch())
                              .arg(when.time().msec(), 3, 10, QChar('0'))
                              .arg(file));
  }
  void saveAlertScreen(const QString& name) { qvwin::SaveLastAlertScreens(keeping->alerts, name); }
};

// ---- signing in and the upload folders ----

TEST_F(CloudServiceTest, ASignedOutLinkoraSignsInThenHandsOverItsRoot) {
  open(makeZip());
  auto linkora = account("Linkora", "linkora", false);
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Linkora", linkora);
  std::optional<PickerItemRef> got;
  // The service is signed out, so this call has to sign in first and then go on to the folder by
  // itself. The second block is the re-login path, which must not run for this cloud.
  cloud().getCloudTempFolderWithCloudServiceName("Linkora", [&](const PickerItemRef& folder) { got = folder; },
                                                 [&] { ADD_FAILURE() << "Linkora has no re-login block"; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return got.has_value(); }));
  EXPECT_TRUE(got->isRoot());
  EXPECT_EQ(got->cloudService(), linkora);
  EXPECT_TRUE(linkora->isLogin());
  EXPECT_TRUE(posted.contains("QXAccountNeedUpdateNotification"));
  EXPECT_EQ(cloud().tempRootFolder().size(), 1);
  // Signed in, the root comes at once (no second sign-in).
  got.reset();
  // `got` was emptied just before; otherwise the wait below would pass at once on the folder from
  // the first call.
  cloud().getLinkoraTempFolderOnCloudTempFolderCreatedBlock([&](const PickerItemRef& folder) {
    EXPECT_TRUE(MainThread::isCurrent());
    got = folder;
  });
  ASSERT_TRUE(qvwin::WaitFor([&] { return got.has_value(); }));
  // Still one login after two folder requests: the second call found the service signed in.
  EXPECT_EQ(linkora->requestCount(Op::Login), 1);
}

TEST_F(CloudServiceTest, ASignedOutDropboxSignsInRegistersTheAccountAndRunsTheReLoginBlock) {
  open(makeZip());
  auto dropbox = account("Dropbox", "acc1", false);
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", dropbox);
  // Once registered, the account's service is this one (through rclone a new object on the same remote).
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acc1", dropbox);
  bool relogin = false, folder = false;
  QStringList composed;
  // Stands in for the mail step and records the cloud name it is given, so the test can tell which
  // re-login block ran.
  cloud().composeMailAndInsertTheLinkUsing = [&](const QString& name) { composed << name; };
  // With an explicit re-login block, a signed-out Dropbox ends in that block and not in the folder
  // block, unlike Linkora above.
  cloud().getCloudTempFolderWithCloudServiceName("Dropbox", [&](const PickerItemRef&) { folder = true; }, [&] { relogin = true; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return relogin; }));
  EXPECT_TRUE(dropbox->isLogin());
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().getMutliCloudIdentifierDictionary().value("Dropbox").toStringList(),
            QStringList{"acc1"});
  EXPECT_EQ(QXSingletonCloudServiceDictionary::getInstance().lastLoginCloudService(), dropbox);
  EXPECT_TRUE(posted.contains("QXDropboxUpdateAccountIdentifierNotification"));
  EXPECT_TRUE(posted.contains("QXAccountNeedUpdateNotification"));
  // Nothing signals that a block was not run, so the test allows 50 ms for a late call before
  // checking that neither the folder nor the mail block ran.
  QTest::qWait(50);
  EXPECT_FALSE(folder);
  EXPECT_TRUE(composed.isEmpty());
  // The two-argument form's re-login block composes that cloud's link mail.
  dropbox->setSignedIn(false);
  // The account was signed out again just above, so this call takes the re-login path a second
  // time, now with the default block.
  cloud().getCloudTempFolderWithCloudServiceName("Dropbox", [&](const PickerItemRef&) { folder = true; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return !composed.isEmpty(); }));
  EXPECT_EQ(composed, QStringList{"Dropbox"});
  EXPECT_FALSE(folder);
}

TEST_F(CloudServiceTest, ACancelledSignInIsSilentAndAnErrorRetriesOnOkAndEndsOnCancel) {
  open(makeZip());
  auto dropbox = account("Dropbox", "acc1", false);
  int done = 0;
  // Cancelled (1009): no alert, no block.
  dropbox->failNext(Op::Login, Stratoline::kCSErrorCancelled);
  cloud().loginCloudService(dropbox, [&] { ++done; });
  // A cancelled sign-in calls no block, so the login request itself is what the test can wait for.
  ASSERT_TRUE(qvwin::WaitFor([&] { return dropbox->requestCount(Op::Login) == 1; }));
  QTest::qWait(50);
  EXPECT_TRUE(keeping->alerts.isEmpty());
  EXPECT_EQ(done, 0);
  // An error that keeps coming back: OK tries again, Cancel ends the command.
  dropbox->failNext(Op::Login, Stratoline::kCSErrorOperationFailed, 3, "The daemon did not start.");
  // One scripted answer per failure: the two OKs lead to the second and third attempts, and Cancel
  // after the third ends the loop.
  prompter.expectAlert("The daemon did not start.", "OK");
  prompter.expectAlert("The daemon did not start.", "OK");
  prompter.expectAlert("The daemon did not start.", "Cancel");
  cloud().loginCloudService(dropbox, [&] { ++done; });
  // Waits for the script to be used up and for the third alert to be recorded, so the counts below
  // are not read halfway through the loop.
  ASSERT_TRUE(qvwin::WaitFor([&] { return prompter.remaining() == 0 && keeping->alerts.size() == 3; }));
  QTest::qWait(50);
  // The count covers the whole test so far: one cancelled attempt plus three failed ones makes 4.
  EXPECT_EQ(dropbox->requestCount(Op::Login), 4);
  EXPECT_EQ(keeping->alerts[0].buttons, (QStringList{"OK", "Cancel"}));
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(dropbox->isLogin());
  saveAlertScreen("cloud-sign-in-error");
  // One failure, then OK: the retry signs in and the block runs once.
  dropbox->failNext(Op::Login, Stratoline::kCSErrorOperationFailed, 1, "The daemon did not start.");
  prompter.expectAlert("The daemon did not start.", "OK");
  cloud().loginCloudService(dropbox, [&] { ++done; });
  // `done` is still 0 from the two earlier parts, so reaching 1 shows that this sign-in alone ran
  // the block.
  ASSERT_TRUE(qvwin::WaitFor([&] { return done == 1; }));
  EXPECT_TRUE(dropbox->isLogin());
}

TEST_F(CloudServiceTest, AWindowGoneWhileASignInErrorIsShownTriesNoMore) {
  open(makeZip());
  auto dropbox = account("Dropbox", "acc1", false);
  int done = 0;
  dropbox->failNext(Op::Login, Stratoline::kCSErrorOperationFailed, 1, "The daemon did not start.");
  // The answer is OK, which would normally retry. With the window gone it must not, so the login
  // count stays at 1.
  prompter.expectAlert("The daemon did not start.", "OK");
  DuringAlertPrompter closing(keeping.get());
  // Destroys the view controller from inside the alert, while the sign-in code is still waiting
  // for the answer.
  closing.during = [&] { vc.reset(); };
  Prompter::setShared(&closing);
  cloud().loginCloudService(dropbox, [&] { ++done; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return !vc && prompter.remaining() == 0; }));
  QTest::qWait(50);
  // `closing` lives on the stack, so the shared pointer has to leave it before the test returns.
  Prompter::setShared(keeping.get());
  EXPECT_EQ(dropbox->requestCount(Op::Login), 1);
  EXPECT_EQ(done, 0);
}

TEST_F(CloudServiceTest, AFailedAccountInfoPostsItsNoticeAndRunsNoBlock) {
  open(makeZip());
  auto dropbox = account("Dropbox", "acc1", false);
  // The login itself is left to succeed and the account information request after it fails. That
  // ends in a notification, not in the alert with a retry that a failed login shows.
  dropbox->failNext(Op::AccountInfo, Stratoline::kCSErrorOperationFailed);
  bool done = false;
  cloud().loginCloudService(dropbox, [&] { done = true; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return posted.contains("QXUpdateAccountInfoFailedNotification"); }));
  QTest::qWait(30);
  EXPECT_FALSE(done);
  EXPECT_TRUE(keeping->alerts.isEmpty());
}

TEST_F(CloudServiceTest, TheUploadFolderReusesLinkoraInAnyCaseOrMakesIt) {
  open(makeZip());
  struct Case {
    QString existing;  // "" none
    QString parent;
  };
  // The folder's existing spelling must be kept: "LINKORA" stays "LINKORA", and the spelling
  // "Linkora" is used when the folder has to be made.
  const QList<Case> cases = {{"linkora", "linkora"}, {"LINKORA", "LINKORA"}, {"", "Linkora"}};
  int n = 0;
  for (const Case& k : cases) {
    // A new account per case, acc1 to acc3, gives each its own empty folder, so a parent folder
    // made for one case can't be found by the next.
    const QString id = QString("acc%1").arg(++n);
    auto dropbox = account("Dropbox", id, true);
    QXSingletonCloudServiceDictionary::getInstance().setCloudService("Dropbox", dropbox);
    if (!k.existing.isEmpty()) QDir().mkpath(path("clouds/" + id + "/" + k.existing));
    std::optional<PickerItemRef> got;
    cloud().getCloudTempFolderWithCloudServiceName("Dropbox", [&](const PickerItemRef& folder) { got = folder; }, [] {});
    ASSERT_TRUE(qvwin::WaitFor([&] { return got.has_value(); })) << k.parent.toStdString();
    // The returned folder is the work folder inside the parent, named with eight digits, a space
    // and six digits, such as "20250131 094500".
    EXPECT_TRUE(QRegularExpression("^\\d{8} \\d{6}$").match(got->name()).hasMatch()) << got->name().toStdString();
    // Comparing the whole listing also catches a second folder: on a case-sensitive disk,
    // "Linkora" made beside an existing "linkora" would show up here.
    EXPECT_EQ(QDir(path("clouds/" + id)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{k.parent});
    EXPECT_TRUE(QFileInfo(path("clouds/" + id + "/" + k.parent + "/" + got->name())).isDir());
  }
}

TEST_F(CloudServiceTest, TheServiceByNameIsTheLastAccountOfTheCloud) {
  open(makeZip());
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  auto shared = account("Dropbox", "shared", true);
  registry.setCloudService("Dropbox", shared);
  // No account identifiers are stored for Dropbox yet, so the lookup falls back to the service set
  // under the cloud's name.
  EXPECT_EQ(cloud().cloudServiceWithName("Dropbox"), shared);
  auto first = account("Dropbox", "acc1", true), second = account("Dropbox", "acc2", true);
  registry.multicloudServiceDictionary().insert("acc1", first);
  registry.multicloudServiceDictionary().insert("acc2", second);
  // The stored list decides the order: its last identifier is "acc2", which the dictionary maps to
  // `second`. The dictionary entries supply the objects, not the order.
  UserDefaults::standard().setObject("MultiCloudIdentifiers", QVariantMap{{"Dropbox", QStringList{"acc1", "acc2"}}});
  EXPECT_EQ(cloud().cloudServiceWithName("Dropbox"), second);
  EXPECT_EQ(cloud().cloudServiceWithName("Elsewhere"), nullptr);
}

TEST_F(CloudServiceTest, TheDefaultShareServiceIsSetAfterItsSignIn) {
  open(makeZip());
  auto dropbox = account("Dropbox", "acc1", false);
  bool done = false;
  cloud().configureDefaultCloudService(dropbox, [&] { done = true; });
  // Checked right after the call, while the sign-in is still under way: the default must not be
  // set before it succeeds.
  EXPECT_FALSE(QXSingletonCloudServiceDictionary::isDefaultCloudService(dropbox));
  ASSERT_TRUE(qvwin::WaitFor([&] { return done; }));
  EXPECT_TRUE(QXSingletonCloudServiceDictionary::isDefaultCloudService(dropbox));
}

// ---- work folders and prompts ----

TEST_F(CloudServiceTest, TwoWorkFoldersAtOneInstantDifferAndAFolderThatCannotBeMadeSaysWhy) {
  // The fake clock stands still, so both folder names start with the same second and something
  // other than the time has to tell them apart.
  FakeClock clock;
  Clock::setShared(&clock);
  const QString base = path("tmp/PickerDownloadAndUploadSubFolder");
  QString error;
  const QString a = ArchiveCloudService::createTempFolderAccordingToTimeWithDir(base, &error);
  const QString b = ArchiveCloudService::createTempFolderAccordingToTimeWithDir(base, &error);
  // The shared clock is put back before the checks, and before the local `clock` goes out of
  // scope.
  Clock::setShared(nullptr);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).isDir());
  EXPECT_TRUE(QFileInfo(b).isDir());
  EXPECT_EQ(QFileInfo(a).path(), base);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QString::number(clock.now().toSecsSinceEpoch())));
  qvdoc::WriteFile(path("plain"), "a file");
  // "plain" is a regular file, so no folder can be made beneath it. The failure comes back as an
  // empty path with the reason in `error`.
  EXPECT_TRUE(ArchiveCloudService::createTempFolderAccordingToTimeWithDir(path("plain/sub"), &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(CloudServiceTest, SingleFileModeHidesApplyToAllAndTheRetrySkip) {
  open(makeZip());
  auto owned = std::make_unique<WindowOperationPrompts>();
  // Ownership moves to the view controller on the next line. This raw pointer stays usable for as
  // long as that object keeps the prompts.
  WindowOperationPrompts* prompts = owned.get();
  vc->setOperationPrompts(std::move(owned));
  using P = ArchiveCloudService::Prompt;
  // One expected state per prompt and mode. Apply to All follows the mode in all three windows,
  // while Skip disappears just for a retry in single-file mode.
  struct Case {
    P prompt;
    bool single;
    bool applyAllShown, skipShown;
  };
  for (const Case& k : {Case{P::Retry, true, false, false}, Case{P::Retry, false, true, true},
                        Case{P::Replace, true, false, true}, Case{P::Replace, false, true, true},
                        Case{P::Overwrite, true, false, true}, Case{P::Overwrite, false, true, true}}) {
    // The three controllers have different types, and the conditional expression needs one common
    // type, hence the casts to the base class.
    PromptWindowController* window = k.prompt == P::Retry     ? static_cast<PromptWindowController*>(prompts->retryController())
                                       : k.prompt == P::Replace ? static_cast<PromptWindowController*>(prompts->replaceController())
                                                                : static_cast<PromptWindowController*>(prompts->overwriteController());
    // Ticked beforehand, so the check below proves that configuring clears the box in both modes,
    // even where the box is then hidden.
    window->applyAllButton()->setChecked(true);
    cloud().configureDialogWindowControllerDisplayMode(k.prompt, k.single);
    // isHidden() is used because the window has not been shown: isVisible() would be false for its
    // buttons whatever the mode.
    EXPECT_EQ(!window->applyAllButton()->isHidden(), k.applyAllShown) << int(k.prompt) << k.single;
    EXPECT_FALSE(window->applyAllButton()->isChecked());
    // The skip button is compared for the retry window alone; in the other rows `skipShown` is not
    // read.
    if (k.prompt == P::Retry) {
      EXPECT_EQ(!prompts->retryController()->skipButton()->isHidden(), k.skipShown);
    }
  }
  // Any other window: nothing changes.
  prompts->retryController()->applyAllButton()->setChecked(true);
  // The box ticked just above must stay ticked, which shows that this value reaches none of the
  // reset steps.
  cloud().configureDialogWindowControllerDisplayMode(P::Other, true);
  EXPECT_TRUE(prompts->retryController()->applyAllButton()->isChecked());
}

// ---- the changed cloud archive ----

class ReminderTest : public CloudServiceTest {
 protected:
  // Kept as a field so that a test can make the upload fail after openChanged has set the account
  // up.
  std::shared_ptr<Stratoline::LocalFolderService> dropbox;
  // Path on disk of the file the account serves as docs/a.zip, so the tests can read the cloud
  // side directly.
  QString cloudCopy;
  const QString reminder = StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat");

  // The window's archive stands for the account's docs/a.zip and is newer by `later`.
  void openChanged(qint64 laterMs) {
    dropbox = account("Dropbox", "acc1", true);
    cloudCopy = path("clouds/acc1/docs/a.zip");
    // The text is not a real archive. It only has to differ from the local file, so that its hash
    // tells whether an upload replaced it.
    qvdoc::WriteFile(cloudCopy, "the cloud's older copy");
    open(makeZip("a.zip"));
    doc->isCloudFile = true;
    c->setArchiveCloudFile(qvwin::PickerItemAt(dropbox, "docs/a.zip"), {});
    // The opening time is a whole second, a minute ago, plus 100 ms. A change 800 ms later falls
    // at .900 of the same second, while 2000 ms later is .100 two seconds on. Without the
    // rounding, 800 ms could cross into the next second, depending on when the test runs.
    const QDateTime opened = QDateTime::fromMSecsSinceEpoch(QDateTime::currentDateTime().addSecs(-60).toSecsSinceEpoch() * 1000 + 100);
    vc->setModificationDateWhenOpen(opened);
    // The time is set on the file after opening, so it is the file's time on disk that differs
    // from the one noted at opening.
    setMtime(doc->filePath(), opened.addMSecs(laterMs));
  }
  // Suits the paths that answer before the call returns. An empty result means the block was not
  // run, which differs from false, where it ran and reported no upload. Saving finishes later, so
  // those tests wait with a block of their own.
  std::optional<bool> ask(const QString& service = "Dropbox") {
    std::optional<bool> answer;
    cloud().resolveFileVersionConflicToModifiedCloudFileWithCloudServiceName(service, [&](bool uploaded) { answer = uploaded; });
    return answer;
  }
  // The file is read through standard input, so the output carries no file name and can be
  // compared between two files or with a hashed text.
  QString sha(const QString& file) { return qvdoc::Sh(dir.path(), "sha256sum < '" + file + "'"); }
};

TEST_F(ReminderTest, ADifferenceBelowASecondIsNoChange) {
  openChanged(800);
  EXPECT_EQ(ask(), std::optional<bool>(false));
  EXPECT_TRUE(keeping->alerts.isEmpty());
}

TEST_F(ReminderTest, CancelRunsNothingAndDoNotSaveAnswersNo) {
  openChanged(2000);
  prompter.expectAlert(reminder, "Cancel");
  // Cancel stops the command that asked: the block isn't called at all, rather than being called
  // with false.
  EXPECT_EQ(ask(), std::nullopt);
  ASSERT_EQ(keeping->alerts.size(), 1);
  const AlertRequest& alert = keeping->alerts[0];
  EXPECT_TRUE(alert.informativeText.contains("a.zip"));
  EXPECT_TRUE(alert.informativeText.contains("Dropbox"));
  // The file name has to come before the cloud's name, which catches the two being swapped when
  // the message is filled in.
  EXPECT_LT(alert.informativeText.indexOf("a.zip"), alert.informativeText.indexOf("Dropbox"));
  EXPECT_EQ(alert.buttons, (QStringList{"Save", "Cancel", "Do Not Save"}));
  EXPECT_EQ(alert.windowTitle, "Cloud Archive");
  saveAlertScreen("cloud-changed-archive-reminder");
  QTest::qWait(30);
  prompter.expectAlert(reminder, "Do Not Save");
  EXPECT_EQ(ask(), std::optional<bool>(false));
  // The cloud file still has its first contents after both answers, so neither of them uploaded
  // anything.
  EXPECT_EQ(sha(cloudCopy), qvdoc::Sh(dir.path(), "echo -n \"the cloud's older copy\" | sha256sum"));
}

TEST_F(ReminderTest, AWindowGoneWhileTheReminderIsShownRunsNothing) {
  openChanged(2000);
  prompter.expectAlert(reminder, "Do Not Save");
  DuringAlertPrompter closing(keeping.get());
  closing.during = [&] { vc.reset(); };
  Prompter::setShared(&closing);
  // Taken before the call, because the alert resets `vc` and cloud() goes through it.
  ArchiveCloudService& service = cloud();
  bool ran = false;
  service.resolveFileVersionConflicLinkWithCloudServiceName("Dropbox", [&](bool) { ran = true; });
  // The alert is modal and the call has returned, so the results can be checked at once without
  // waiting.
  Prompter::setShared(keeping.get());
  EXPECT_FALSE(vc);
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_FALSE(ran);
}

TEST_F(ReminderTest, SaveUploadsOverTheCloudFileThenAnswersYes) {
  openChanged(2000);
  prompter.expectAlert(reminder, "Save");
  std::optional<bool> answer;
  // The block must wait for the upload to end and then run on the main thread, although the
  // transfer itself takes time.
  cloud().resolveFileVersionConflicLinkWithCloudServiceName("Dropbox", [&](bool uploaded) {
    EXPECT_TRUE(MainThread::isCurrent());
    answer = uploaded;
  });
  ASSERT_TRUE(qvwin::WaitFor([&] { return answer.has_value(); }));
  EXPECT_TRUE(*answer);
  EXPECT_EQ(sha(cloudCopy), sha(doc->filePath()));
  // Replaced in place: still one file in the folder.
  EXPECT_EQ(QDir(path("clouds/acc1/docs")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.zip"});
}

TEST_F(ReminderTest, AFailedUploadRunsNothing) {
  openChanged(2000);
  // A thousand failures outlast any few retries, so the result does not depend on how often the
  // upload is tried again.
  dropbox->failNext(Op::Upload, Stratoline::kCSErrorOperationFailed, 1000, "The upload broke off.");
  prompter.expectAlert(reminder, "Save");
  std::optional<bool> answer;
  cloud().resolveFileVersionConflicLinkWithCloudServiceName("Dropbox", [&](bool uploaded) { answer = uploaded; });
  ASSERT_TRUE(qvwin::WaitFor([&] { return dropbox->requestCount(Op::Upload) >= 1; }));
  // First the request has to arrive, then the archive has to become idle. Checking earlier would
  // pass simply because the upload was still running.
  ASSERT_TRUE(qvwin::WaitFor([&] { return !doc->isBusy(); }));
  QTest::qWait(50);
  EXPECT_FALSE(answer.has_value());
  EXPECT_EQ(sha(cloudCopy), qvdoc::Sh(dir.path(), "echo -n \"the cloud's older copy\" | sha256sum"));
}

TEST_F(ReminderTest, ALocalArchiveAnswersNoUnread) {
  // `isCloudFile` is not set here, unlike in openChanged, so the answer has to come before any
  // look at the file's time.
  open(makeZip("local.zip"));
  QFile::remove(doc->filePath());  // nothing there to read
  EXPECT_EQ(ask(), std::optional<bool>(false));
  EXPECT_TRUE(keeping->alerts.isEmpty());
}

}  // namespace

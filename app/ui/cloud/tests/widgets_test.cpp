// The views around cloud accounts, driven offscreen: the sign-in prompt's button under each of its three
// flags with successful, cancelled and failed sign-ins, the sign-in chooser in its states (through the
// factory's chooser, with a recording session), the account-identifier button, the require-login window
// and the busy warning, each saved as screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingLoginSession.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/cloud/CloudSignInDialog.h"
#include "ui/cloud/QXAccountIdButton.h"
#include "ui/cloud/QXListWindowView.h"
#include "ui/cloud/QXRequireLoginCloudServiceWindowController.h"

using namespace quova;
using Stratoline::LocalFolderService;

namespace {

// Drives the cloud sign-in widgets with real clicks and compares what they show, post and hand on.
// Local folder services and recording sessions stand in for the clouds, so a test decides how each
// sign-in ends. The fixture swaps in its own defaults and prompter and empties the service
// registry around each test, because all three are shared by the whole process. Its observers
// collect notifications in posted, which a test clears just before the action it measures. What
// arrives late is waited for with the event loop running.
class CloudViews : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(qvtest::TestRoot() + "/defaults.ini"));
    Prompter::setShared(&prompter);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    for (const char* name : {"QXCloudLoginNotification", "RecnetCloudFileNeedLoginCloud",
                             "QXFileExpandedCloudNeedUpdateNotification", "QXAccountNeedUpdateNotification"}) {
      NotificationCenter::defaultCenter().addObserver(name, [this](const Notification& n) {
        // A string object is added after a colon, so a recent file's note reads
        // "RecnetCloudFileNeedLoginCloud:GoogleDrive"; with any other object the name stands
        // alone.
        posted << (n.object.typeId() == QMetaType::QString ? n.name + ":" + n.object.toString() : n.name);
      }, this);
    }
  }
  void TearDown() override {
    // The observers capture this, so they must be gone before the fixture is.
    NotificationCenter::defaultCenter().removeObserver(this);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }

  // A signed-out folder service that goes by the given kind name. The account folder is named
  // after the kind, so two kinds in one test don't share files.
  std::shared_ptr<LocalFolderService> Local(const std::string& kind) {
    LocalFolderService::Options o;
    o.accountFolder = (qvtest::TestRoot() + "/accounts/" + QString::fromStdString(kind)).toStdString();
    o.accountIdentifier = "acct";
    o.kindName = kind;
    o.signedIn = false;
    return LocalFolderService::create(o);
  }

  // Lets late events and notifications arrive, so that a check that something did not happen has
  // some weight.
  static void Settle(int ms = 300) {
    QTest::qWait(ms);
    QCoreApplication::processEvents();
  }

  ScriptedPrompter prompter;
  QStringList posted;
};

// Each case builds a fresh window and service, clicks the button once and compares the
// notifications, the window's visibility and the expanded block.
TEST_F(CloudViews, ThePromptUnderEachFlag) {
  enum Flag { Add, Recent, Browse };
  struct Case {
    Flag flag;
    long failure;  // 0: the sign-in succeeds
    QStringList notes;
    bool closed;
  };
  const QString need = "QXAccountNeedUpdateNotification";
  for (const Case& c : std::vector<Case>{
           {Add, 0, {need, "QXCloudLoginNotification"}, true},
           {Recent, 0, {need, "RecnetCloudFileNeedLoginCloud:GoogleDrive"}, true},
           {Browse, 0, {need, "QXFileExpandedCloudNeedUpdateNotification"}, true},
           {Add, Stratoline::kCSErrorCancelled, {}, false},
           {Browse, Stratoline::kCSErrorInvalidAccount, {}, false},
       }) {
    auto service = Local("GoogleDrive");
    // Armed before the click, as the click is what starts the login.
    if (c.failure) service->failNext(LocalFolderService::Op::Login, c.failure);
    // Only the invalid account brings an alert. A cancelled sign-in must stay silent, so nothing
    // is scripted for it.
    if (c.failure == Stratoline::kCSErrorInvalidAccount) prompter.expectAlert("The account is not signed in.", "OK");
    QWidget window;
    window.resize(727, 450);
    auto* view = new QXListWindowView(&window);
    view->resize(727, 450);
    view->currentCloudServiceName = "Google Drive";
    view->cloudService = service;
    // Browse is the case where both flags are false.
    view->isAddCloud = c.flag == Add;
    view->isRencentCloudFile = c.flag == Recent;
    bool expanded = false;
    view->expandedModeBlock = [&] { expanded = true; };
    view->updateUI();
    window.show();
    ASSERT_TRUE(view->loginButton());
    // The button is centred across the view: (727 - 227) / 2 = 250.
    EXPECT_EQ(view->loginButton()->geometry(), QRect(250, 150, 227, 47));
    // Cleared last, so that notes from the setup don't count as results of the click.
    posted.clear();
    QTest::mouseClick(view->loginButton(), Qt::LeftButton);
    // A successful sign-in closes the window (a loaded machine may take a while); then nothing more comes.
    if (c.closed) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
    }
    // With the invalid account the window stays open, so the used-up alert is the sign that the
    // failure has arrived. In the other cases nothing is scripted and this passes at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
    Settle();
    // The account's own handler posts the update; the prompt's follows.
    QStringList seen = posted;
    // Taken out of both lists, so neither the number of account updates nor their place is
    // checked; the order of the remaining notes is.
    seen.removeAll("QXAccountNeedUpdateNotification");
    QStringList want = c.notes;
    want.removeAll("QXAccountNeedUpdateNotification");
    EXPECT_EQ(seen, want) << int(c.flag) << " " << c.failure;
    EXPECT_EQ(!window.isVisible(), c.closed) << int(c.flag) << " " << c.failure;
    // The block belongs to browsing alone: the other flags must not run it even when the sign-in
    // succeeds.
    EXPECT_EQ(expanded, c.flag == Browse && c.failure == 0);
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join("; ").toStdString();
}

TEST_F(CloudViews, PromptScreensPerCloud) {
  // No service is set here: the name alone is enough to draw the prompt. Spaces are dropped for
  // the screen's name, so "Google Drive" is saved as "cloud-login-prompt-GoogleDrive".
  for (const char* cloud : {"Linkora", "Dropbox", "Google Drive", "OneDrive"}) {
    QXListWindowView view;
    view.resize(727, 450);
    view.currentCloudServiceName = cloud;
    view.updateUI();
    view.show();
    qvtest::SaveScreens(&view, QString("cloud-login-prompt-%1").arg(QString(cloud).remove(' ')));
  }
}

// Looks through the application's top-level widgets, as the test is handed no pointer to the
// dialog. Hidden dialogs are passed over, so null means that none is open, even if a closed one
// has not been deleted yet.
CloudSignInDialog* OpenDialog() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<CloudSignInDialog*>(w); d && d->isVisible()) return d;
  }
  return nullptr;
}

// Runs three sessions in a row. The first two dialogs must be gone before the next chooser opens,
// or OpenDialog() could return the old one.
TEST_F(CloudViews, TheChooserInItsStates) {
  auto chooser = cloudSignInChooser();
  // An existing remote.
  auto first = std::make_shared<RecordingLoginSession>(Stratoline::CloudKind::Dropbox,
                                                  std::vector<Stratoline::RemoteInfo>{{"mine", "dropbox"}, {"other", "dropbox"}});
  chooser(first);
  ASSERT_TRUE(QTest::qWaitFor([] { return OpenDialog() != nullptr; }, 3000));
  CloudSignInDialog* dialog = OpenDialog();
  EXPECT_TRUE(dialog->isModal());
  qvtest::SaveScreens(dialog, "cloud-signin-chooser");
  dialog->findChild<QRadioButton*>("existingRemote")->click();
  // Index 1 is "other". Choosing it, not the first entry, shows that the session gets the remote
  // that was picked.
  dialog->findChild<QComboBox*>("remotes")->setCurrentIndex(1);
  QTest::mouseClick(dialog->findChild<QPushButton*>("signIn"), Qt::LeftButton);
  ASSERT_EQ(first->choices.size(), 1u);
  EXPECT_EQ(first->choices[0].action, Stratoline::LoginChoice::Action::ExistingRemote);
  EXPECT_EQ(first->choices[0].remote, "other");
  // The recording session signs in nowhere, so the test plays its end by hand; the dialog must
  // then close.
  first->finished();
  EXPECT_TRUE(QTest::qWaitFor([] { return OpenDialog() == nullptr; }, 3000));

  // A new account waits for the browser; Cancel stops it.
  auto second = std::make_shared<RecordingLoginSession>(Stratoline::CloudKind::OneDrive, std::vector<Stratoline::RemoteInfo>{});
  chooser(second);
  ASSERT_TRUE(QTest::qWaitFor([] { return OpenDialog() != nullptr; }, 3000));
  dialog = OpenDialog();
  // With an empty list of remotes there is nothing to choose, so signing in below has to ask for a
  // new account.
  EXPECT_FALSE(dialog->findChild<QRadioButton*>("existingRemote")->isEnabled());
  QTest::mouseClick(dialog->findChild<QPushButton*>("signIn"), Qt::LeftButton);
  ASSERT_EQ(second->choices.size(), 1u);
  EXPECT_EQ(second->choices[0].action, Stratoline::LoginChoice::Action::NewAccount);
  EXPECT_TRUE(dialog->isWaiting());
  EXPECT_TRUE(dialog->findChild<QLabel*>("waiting")->isVisible());
  qvtest::SaveScreens(dialog, "cloud-signin-waiting");
  QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  // At least one: the session may be told to cancel more than once.
  EXPECT_GE(second->cancels, 1);
  // The cancelled session still reports its end, and the dialog is expected to be gone after that.
  second->finished();
  EXPECT_TRUE(QTest::qWaitFor([] { return OpenDialog() == nullptr; }, 3000));

  // Linkora: a remote and a folder.
  auto third = std::make_shared<RecordingLoginSession>(Stratoline::CloudKind::Linkora,
                                                  std::vector<Stratoline::RemoteInfo>{{"mine", "drive"}});
  chooser(third);
  ASSERT_TRUE(QTest::qWaitFor([] { return OpenDialog() != nullptr; }, 3000));
  dialog = OpenDialog();
  dialog->findChild<QLineEdit*>("folder")->setText("Shared/Links");
  qvtest::SaveScreens(dialog, "cloud-signin-linkora");
  QTest::mouseClick(dialog->findChild<QPushButton*>("signIn"), Qt::LeftButton);
  ASSERT_EQ(third->choices.size(), 1u);
  EXPECT_EQ(third->choices[0].action, Stratoline::LoginChoice::Action::LinkoraFolder);
  // Nobody touched the list of remotes, so the only entry, "mine", must be taken by itself.
  EXPECT_EQ(third->choices[0].remote, "mine");
  EXPECT_EQ(third->choices[0].folder, "Shared/Links");
  dialog->close();  // closing the window cancels
  EXPECT_GE(third->cancels, 1);
}

// Made directly, not through the chooser, to pass false and an empty list of remotes. The dialog
// must then show its "rcloneMissing" label and keep the sign-in button off.
TEST_F(CloudViews, TheChooserWithoutRclone) {
  CloudSignInDialog dialog(Stratoline::CloudKind::GoogleDrive, false, {});
  // Needed before the check below: isVisible() is false for a child whose window is not shown.
  dialog.show();
  EXPECT_TRUE(dialog.findChild<QLabel*>("rcloneMissing")->isVisible());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("signIn")->isEnabled());
  qvtest::SaveScreens(&dialog, "cloud-signin-rclone-missing");
}

TEST_F(CloudViews, AccountButtonRequireLoginAndBusyWarning) {
  QXAccountIdButton button("Log out");
  button.setCloudIdentifier("Quova Dropbox Auth1.000000");
  EXPECT_EQ(button.accountIdentifier(), "Quova Dropbox Auth1.000000");
  // The identifier must also be readable as a Qt property, for code that knows the button only as
  // a QObject.
  EXPECT_EQ(button.property("cloudIdentifier").toString(), "Quova Dropbox Auth1.000000");

  auto service = Local("OneDrive");
  // Registered before the window is made, because the icon's name comes from the service's name in
  // the registry: "OneDrive" gives "OneDrive_icon_50X50.png".
  QXSingletonCloudServiceDictionary::getInstance().setCloudService("OneDrive", service);
  QXRequireLoginCloudServiceWindowController window(service);
  EXPECT_EQ(window.cloudServiceIconImage(), "OneDrive_icon_50X50.png");
  EXPECT_EQ(window.cloudService(), service);
  window.show();
  EXPECT_TRUE(window.findChild<QLabel*>("message")->text().contains("OneDrive needs you to sign in."));
  qvtest::SaveScreens(&window, "cloud-require-login");

  QMessageBox busy(QMessageBox::Warning, BusyWarningMessage(), BusyWarningMessage(), QMessageBox::Ok);
  busy.setInformativeText(BusyWarningInformativeText("OneDrive"));
  // show() returns at once, where exec() would hold the test until someone pressed OK.
  busy.show();
  qvtest::SaveScreens(&busy, "cloud-busy-warning");
}

}  // namespace

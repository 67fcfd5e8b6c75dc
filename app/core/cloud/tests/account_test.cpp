// Cloud accounts over local-folder services (with their faults) and, for the sign-in as assembled, an
// rclone-backed account picked through a scripted chooser: the archived form, the space figures, sign-in
// outcomes with their notifications and alerts, the identifier pair, sign-out, the default button and
// the busy refusal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;
using Registry = QXSingletonCloudServiceDictionary;
using Stratoline::LocalFolderService;

namespace {

// Gives each test its own defaults file under the test root, a scripted prompter in place of real
// alerts, a reset registry and a log of the account notifications. Tests build accounts over
// services from Local(), act on them, wait with the event loop running, then compare the log with
// the exact list they expect, so both order and surplus notifications count.
class CloudAccount : public ::testing::Test {
 protected:
  void SetUp() override {
    root = qvtest::TestRoot();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    Prompter::setShared(&prompter);
    Registry::getInstance().reset();
    auto& center = NotificationCenter::defaultCenter();
    for (const char* name : {"QXAccountNeedUpdateNotification", "QXCloudLoginNotification", "QXCloudLogoutNotification",
                             "QXCloudLoadQuotaCompleteNotification", "QXUpdateAccountInfoFailedNotification",
                             "QXDropboxUpdateAccountIdentifierNotification"}) {
      center.addObserver(name, [this](const Notification& n) {
        QString line = n.name;
        // Chooses what to log by the exact type of the notification's object. A string list is the
        // identifier pair, and the identifiers registered for Dropbox at that moment follow the
        // bar. "acct,acct|" with nothing after the bar therefore shows that the pair was posted
        // before the identifier was registered. A plain string is appended after a colon; for
        // other objects, such as a service, only the name is logged.
        if (n.object.canConvert<QStringList>() && n.object.typeId() == QMetaType::QStringList) {
          line += ":" + n.object.toStringList().join(",") + "|" +
                  Registry::getInstance().getMutliCloudIdentifierDictionary().value("Dropbox").toStringList().join(",");
        } else if (n.object.typeId() == QMetaType::QString) {
          line += ":" + n.object.toString();
        }
        posted << line;
      }, this);
    }
  }
  // The observers capture this fixture and the shared prompter is one of its members, so both are
  // detached here, before the fixture is destroyed.
  void TearDown() override {
    NotificationCenter::defaultCenter().removeObserver(this);
    Registry::getInstance().reset();
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
    Stratoline::CloudServiceFactory::setLoginChooser(nullptr);
    Stratoline::CloudServiceFactory::stopRclone();
  }

  // The folder is named from kind and identifier, so accounts that differ in either keep separate
  // files. Calling it twice with the same pair gives two distinct service objects over one folder,
  // which the default-cloud test relies on.
  std::shared_ptr<LocalFolderService> Local(const std::string& kind, const std::string& id) {
    LocalFolderService::Options o;
    o.accountFolder = (root + "/accounts/" + QString::fromStdString(kind + "-" + id)).toStdString();
    o.accountIdentifier = id;
    o.kindName = kind;
    return LocalFolderService::create(o);
  }

  // Lets the full time pass whatever happens, so that late or unwanted notifications get a chance
  // to show up before the log is compared.
  static void Settle(int ms = 200) {
    QTest::qWait(ms);
    QCoreApplication::processEvents();
  }

  QString root;
  ScriptedPrompter prompter;
  QStringList posted;
};

TEST_F(CloudAccount, ArchivedFormAndNames) {
  auto a = QXCloudServiceAccount::fromArchive({{"QXCloudServiceName", "Google Drive"}});
  EXPECT_EQ(a->cloudServiceName(), "Google Drive");
  EXPECT_EQ(a->cloudServiceIcon(), "Google Drive_icon_50X50.png");
  // The archived form holds just the cloud's name, so an account restored from it has no service,
  // and the busy check has to cope with that.
  EXPECT_FALSE(a->getCloudService());
  EXPECT_FALSE(a->cloudServiceIsBusy());
  EXPECT_EQ(a->archived(), (QVariantMap{{"QXCloudServiceName", "Google Drive"}}));
  for (const QVariant& record : UserDefaults::standard().arrayForKey("prefsCloudServiceAccountList")) {
    EXPECT_FALSE(QXCloudServiceAccount::fromArchive(record.toMap())->cloudServiceName().isEmpty());
  }
  struct Case {
    QString cloud;
    std::string kind, id;
    QString mail, shown;
  };
  for (const Case& c : std::vector<Case>{{"Google Drive", "GoogleDrive", "g1", "ann@example.org", "Google Drive(ann@example.org)"},
                                         {"Google Drive", "GoogleDrive", "g2", "", "Google Drive"},
                                         {"Linkora", "Linkora", "shared", "lin@example.org", "Linkora"}}) {
    // Reads the whole map, changes one entry and writes it back, so the addresses of earlier rows
    // stay.
    QVariantMap emails = UserDefaults::standard().dictionaryForKey("CloudEmails");
    emails[QString::fromStdString(c.id)] = c.mail;
    UserDefaults::standard().setObject("CloudEmails", emails);
    auto account = QXCloudServiceAccount::create(c.cloud, Local(c.kind, c.id));
    EXPECT_EQ(account->cloudServiceNameWithAccount(), c.shown);
  }
}

TEST_F(CloudAccount, SpaceFigures) {
  struct Case {
    int64_t total, available;
    std::optional<qint64> shownTotal;
    QString words;
  };
  // A total of 0 or -1 means no limit: total() is then empty and the words change to "used of
  // unlimited space", while the 500 available is still reported. Only the row with 2000 has a
  // total to show.
  for (const Case& c : std::vector<Case>{{0, 500, std::nullopt, "used of unlimited space"},
                                         {-1, 500, std::nullopt, "used of unlimited space"},
                                         {2000, 500, 2000, "free of"}}) {
    auto service = Local("Dropbox", "d1");
    service->setQuota({c.total, c.available, 123});
    auto account = QXCloudServiceAccount::create("Dropbox", service);
    account->updateAccountState();
    EXPECT_EQ(account->loginButtonTitle(), "Log out");
    // Checked before the event loop runs again: the account's name is still the placeholder
    // because the service has not answered yet.
    EXPECT_EQ(account->accountName(), AccountLoadingPlaceholder());
    // The upload limit stays empty until the quota has arrived, so it serves as the sign that the
    // space figures can be read. The short wait after it leaves time for the account's name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->maxUploadSize().has_value(); }, 5000));
    Settle(50);
    EXPECT_EQ(account->total(), c.shownTotal);
    EXPECT_EQ(account->available(), c.available);
    EXPECT_EQ(account->spacePlaceHolderString(), c.words);
    EXPECT_EQ(account->maxUploadSize(), 123);
    EXPECT_EQ(account->accountName(), "d1");
  }
  // Signed out: nothing shown; a failed account info posts its cloud's name.
  auto out = Local("OneDrive", "o1");
  out->setSignedIn(false);
  auto account = QXCloudServiceAccount::create("OneDrive", out);
  account->updateAccountState();
  // Null, not the loading placeholder: a signed-out account has no request under way whose answer
  // would replace it.
  EXPECT_TRUE(account->accountName().isNull());
  EXPECT_EQ(account->loginButtonTitle(), "Login");
  EXPECT_FALSE(account->total());
  auto failing = Local("OneDrive", "o2");
  failing->failNext(LocalFolderService::Op::AccountInfo, Stratoline::kCSErrorTimeout);
  posted.clear();
  // The account is not kept in a variable, so the failure has to be reported without the caller
  // holding on to it.
  QXCloudServiceAccount::create("OneDrive", failing)->updateAccountState();
  ASSERT_TRUE(QTest::qWaitFor([&] { return posted.contains("QXUpdateAccountInfoFailedNotification:OneDrive"); }, 5000));
}

TEST_F(CloudAccount, SignInOutcomes) {
  // One row per outcome. Op::Count with code 0 stands for no planned failure, as failNext is
  // called only for a nonzero code.
  struct Case {
    QString cloud;
    std::string kind;
    LocalFolderService::Op failOp;
    long code;
    QStringList notes;  // notifications, in order
    QString alert;      // the alert's message, if any
    bool handled, registered;
  };
  const QString need = "QXAccountNeedUpdateNotification";
  const QString login = "QXCloudLoginNotification";
  // A cancelled sign-in is silent, an invalid account raises an alert, and a timeout on the
  // account info posts the failure with the cloud's name; none of these runs the handler or
  // registers the identifier. On success Dropbox posts its identifier pair ahead of the two common
  // notifications. Linkora runs the handler but is never registered.
  for (const Case& c : std::vector<Case>{
           {"Dropbox", "Dropbox", LocalFolderService::Op::Login, Stratoline::kCSErrorCancelled, {}, "", false, false},
           {"Google Drive", "GoogleDrive", LocalFolderService::Op::Login, Stratoline::kCSErrorInvalidAccount, {},
            "The account is not signed in.", false, false},
           {"OneDrive", "OneDrive", LocalFolderService::Op::AccountInfo, Stratoline::kCSErrorTimeout,
            {"QXUpdateAccountInfoFailedNotification:OneDrive"}, "", false, false},
           {"Google Drive", "GoogleDrive", LocalFolderService::Op::Count, 0, {need, login}, "", true, true},
           {"Dropbox", "Dropbox", LocalFolderService::Op::Count, 0,
            {"QXDropboxUpdateAccountIdentifierNotification:acct,acct|", need, login}, "", true, true},
           {"Linkora", "Linkora", LocalFolderService::Op::Count, 0, {need}, "", true, false},
           {"Linkora", "Linkora", LocalFolderService::Op::Login, Stratoline::kCSErrorCancelled, {}, "", false, false},
       }) {
    // Every row uses the identifier "acct", so one left by an earlier row of the same cloud would
    // falsify the registration check.
    Registry::getInstance().reset();
    UserDefaults::standard().removeObject("MultiCloudIdentifiers");
    auto service = Local(c.kind, "acct");
    service->setSignedIn(false);
    if (c.code) service->failNext(c.failOp, c.code);
    if (!c.alert.isEmpty()) prompter.expectAlert(c.alert, "OK");
    auto account = QXCloudServiceAccount::create(c.cloud, service);
    posted.clear();
    bool handled = false, onMain = false;
    // Posts the login notification itself, as a caller's handler would. Its place after the
    // account update in the expected list thus proves that the update is posted before the handler
    // runs.
    account->loginWithComplementedHandler([&] {
      handled = true;
      onMain = MainThread::isCurrent();
      if (c.cloud != "Linkora") NotificationCenter::defaultCenter().post(login);
    });
    // What is expected arrives (a loaded machine may take a while), then nothing more does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return posted.size() >= c.notes.size() && prompter.remaining() == 0; }, 10000));
    // For a row that expects no notification and no alert the wait above ends at once, so this
    // pause is what would catch an unwanted one.
    Settle(300);
    EXPECT_EQ(posted, c.notes) << c.cloud.toStdString() << " " << c.code;
    EXPECT_EQ(handled, c.handled) << c.cloud.toStdString();
    if (handled) {
      EXPECT_TRUE(onMain);
    }
    EXPECT_EQ(Registry::getInstance().getMutliCloudIdentifierDictionary().value(c.cloud).toStringList().contains("acct"),
              c.registered);
    // Holds for the failed and cancelled rows too: the last login service is the one that tried to
    // sign in, whatever came of it, except for Linkora.
    EXPECT_EQ(Registry::getInstance().lastLoginCloudService() == service, c.cloud != "Linkora");
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join("; ").toStdString();
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(CloudAccount, SignOutAndTheDefault) {
  auto& registry = Registry::getInstance();
  auto service = Local("Dropbox", "d1");
  registry.multicloudServiceDictionary().insert("d1", service);
  registry.addCloudAccountIdentifier("d1", "Dropbox", "d@example.org");
  auto account = QXCloudServiceAccount::create("Dropbox", service);
  account->configureDefaultCloudServiceState();
  account->updateDefaultCloudServiceState();
  EXPECT_EQ(account->defaultCloudButtonTitle(), "Default Cloud");
  // Another object for the same identifier is not the default.
  auto twin = QXCloudServiceAccount::create("Dropbox", Local("Dropbox", "d1"));
  twin->updateDefaultCloudServiceState();
  EXPECT_EQ(twin->defaultCloudButtonTitle(), "Set default");
  posted.clear();
  // The service is signed in, so this one button action takes the sign-out path. Signing out must
  // also clear the stored default, the identifier and its e-mail address.
  account->loginOrLogoutCloudService();
  EXPECT_FALSE(service->isLogin());
  EXPECT_FALSE(UserDefaults::standard().contains("QXDefaultCloudService"));
  EXPECT_TRUE(registry.getMutliCloudIdentifierDictionary().value("Dropbox").toStringList().isEmpty());
  EXPECT_TRUE(Registry::getCloudAccountEmailWithAccountIdentifier("d1").isNull());
  EXPECT_EQ(posted, (QStringList{"QXCloudLogoutNotification", "QXAccountNeedUpdateNotification"}));
  EXPECT_EQ(account->loginButtonTitle(), "Login");

  // Linkora's sign-out removes no identifier.
  registry.addCloudAccountIdentifier("g1", "Google Drive", "");
  auto linkora = QXCloudServiceAccount::create("Linkora", Local("Linkora", "shared"));
  linkora->logoutCloudService();
  EXPECT_EQ(registry.getMutliCloudIdentifierDictionary().value("Google Drive").toStringList(), QStringList{"g1"});
}

TEST_F(CloudAccount, ABusyCloudRefusesTheSignOut) {
  auto& registry = Registry::getInstance();
  auto service = Local("OneDrive", "o1");
  auto account = QXCloudServiceAccount::create("OneDrive", service);
  // Use is counted by cloud name, not by service object, so raising the count for "OneDrive" makes
  // this account busy.
  registry.addUsingCount("OneDrive", 1);
  EXPECT_TRUE(account->cloudServiceIsBusy());
  prompter.expectAlert(BusyWarningMessage(), "OK");
  account->loginOrLogoutCloudService();
  EXPECT_TRUE(service->isLogin());
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("OneDrive is in use")) << prompter.log().join("\n").toStdString();
  registry.addUsingCount("OneDrive", -1);
  EXPECT_FALSE(account->cloudServiceIsBusy());
  service->setSignedIn(false);
  registry.addUsingCount("OneDrive", 1);
  EXPECT_FALSE(account->cloudServiceIsBusy());  // a signed-out service is never busy
}

TEST_F(CloudAccount, AnRcloneAccountSignsInAndRegistersUnderItsRemoteName) {
  if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
  qputenv("RCLONE_CONFIG", (root + "/rclone.conf").toUtf8());
  QDir().mkpath(root + "/served");
  QFile(root + "/rclone.conf").open(QIODevice::WriteOnly);
  // An alias remote over a local folder takes the place of Dropbox's own type, so rclone can
  // create the account without a browser or a network.
  Stratoline::CloudServiceFactory::setRemoteTypeForTesting(Stratoline::CloudKind::Dropbox, "alias",
                                                           {("remote=" + root + "/served").toStdString()});
  // Answers the sign-in's question at once with a new account, where a user would otherwise
  // choose.
  Stratoline::CloudServiceFactory::setLoginChooser([](std::shared_ptr<Stratoline::LoginSession> session) {
    Stratoline::LoginChoice choice;
    choice.action = Stratoline::LoginChoice::Action::NewAccount;
    session->choose(choice);
  });
  auto& registry = Registry::getInstance();
  // The identifier is generated before the sign-in and must come back as the registered identifier
  // and as the remote's section name in rclone's configuration.
  QString id = Registry::generateAccountIdentiferWithCloudName("Dropbox");
  auto service = registry.getCloudServiceWithCloudName("Dropbox", id);
  ASSERT_TRUE(service);
  EXPECT_FALSE(service->isLogin());
  auto account = QXCloudServiceAccount::create("Dropbox", service);
  bool handled = false;
  account->loginWithComplementedHandler([&] { handled = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }, 20000));
  EXPECT_TRUE(service->isLogin());
  EXPECT_EQ(registry.getMutliCloudIdentifierDictionary().value("Dropbox").toStringList(), QStringList{id});
  // Empty but not necessarily absent: this account signs in without an e-mail address, whereas
  // after a sign-out the lookup gives null.
  EXPECT_EQ(Registry::getCloudAccountEmailWithAccountIdentifier(id), "");
  QFile conf(root + "/rclone.conf");
  conf.open(QIODevice::ReadOnly);
  EXPECT_TRUE(conf.readAll().contains(("[" + id + "]").toUtf8()));
  account->logoutCloudService();
  // The remote may leave the configuration some time after logoutCloudService() returns, so the
  // file is opened and read afresh on each poll.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    QFile c(root + "/rclone.conf");
    c.open(QIODevice::ReadOnly);
    return !c.readAll().contains(("[" + id + "]").toUtf8());
  }, 5000));
}

}  // namespace

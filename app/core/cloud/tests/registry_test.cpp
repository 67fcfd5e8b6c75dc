// The account registry over rclone-backed services (accounts are remotes of a fresh rclone
// configuration, over local folders): services by cloud and identifier, the default share service, the
// stored identifier lists and e-mails with their limits and duplicates, what a rejection signs out, and
// the notifications, each as a table of cases.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;
using Registry = QXSingletonCloudServiceDictionary;

namespace {

// Runs the account registry against real rclone remotes that lead to local folders, with defaults
// and a scripted prompter of its own for each test. SetUp puts these in place before it resets the
// registry, which is a single instance shared by the tests. Tests add remotes to the configuration
// file, call the registry, and then compare three places: its answers, the stored defaults and the
// remotes left in the file. Rejections show up as alerts in the prompter's log, which is filled
// only once the main thread's events have run.
class CloudRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves out the test body, but TearDown still runs, so it has to cope with
    // nothing having been set up.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    root = qvtest::TestRoot();
    qputenv("RCLONE_CONFIG", (root + "/rclone.conf").toUtf8());
    QFile conf(root + "/rclone.conf");
    // Opening for writing empties the file, so remotes of an earlier test are gone.
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.close();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(root + "/defaults.ini"));
    Prompter::setShared(&prompter);
    for (auto kind : {Stratoline::CloudKind::Dropbox, Stratoline::CloudKind::GoogleDrive,
                      Stratoline::CloudKind::OneDrive}) {
      // An alias remote merely points to another path, here a local folder, so accounts need no
      // network or sign-in. As the three clouds share the type, it cannot tell which cloud a
      // remote belongs to.
      Stratoline::CloudServiceFactory::setRemoteTypeForTesting(kind, "alias");
    }
    Registry::getInstance().reset();
  }
  void TearDown() override {
    Registry::getInstance().reset();
    // The prompter is a member of the fixture and dies with it, so the shared pointer must be
    // cleared first.
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
    Stratoline::CloudServiceFactory::stopRclone();
  }

  // A remote of the rclone configuration over a local folder.
  void AddRemote(const QString& name) {
    QDir().mkpath(root + "/remotes/" + name);
    QFile conf(root + "/rclone.conf");
    // A failed assertion leaves only this helper; the test that called it goes on.
    ASSERT_TRUE(conf.open(QIODevice::Append));
    // For "mine" this appends a section [mine] whose remote is the folder remotes/mine under the
    // test root.
    conf.write(QString("\n[%1]\ntype = alias\nremote = %2\n").arg(name, root + "/remotes/" + name).toUtf8());
    conf.close();
  }
  // Reads the file afresh on each call, because sign-outs change it while a test runs. The
  // brackets make the whole name count: a section [box10] does not pass for "box1".
  bool HasRemote(const QString& name) {
    QFile conf(root + "/rclone.conf");
    conf.open(QIODevice::ReadOnly);
    return conf.readAll().contains(("[" + name + "]").toUtf8());
  }
  // Looks at the stored defaults and not at the registry, so it shows what would be read back
  // later; a cloud without an entry gives an empty list.
  QStringList Ids(const QString& cloud) {
    return UserDefaults::standard().dictionaryForKey("MultiCloudIdentifiers").value(cloud).toStringList();
  }
  // Runs what was posted to the main thread (the rejection alerts).
  void Settle() {
    QTest::qWait(20);
    QCoreApplication::processEvents();
  }
  // Picks the second field of each alert line in the log, where fields are parted by " | ". The
  // log grows through the whole test, so callers note the size beforehand and look only at what
  // came after.
  QStringList Alerts() {
    QStringList alerts;
    for (const QString& line : prompter.log()) {
      if (line.contains("alert:")) alerts << line.section(" | ", 1, 1);
    }
    return alerts;
  }

  QString root;
  ScriptedPrompter prompter;
};

// Makes a service without rclone and without registering it. The kind name decides which cloud it
// passes for, and the identifier also names its folder.
std::shared_ptr<Stratoline::CloudService> Local(const std::string& kindName, const std::string& id = "x") {
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = (qvtest::TestRoot() + "/local/" + QString::fromStdString(id)).toStdString();
  o.accountIdentifier = id;
  o.kindName = kindName;
  return Stratoline::LocalFolderService::create(o);
}

TEST_F(CloudRegistry, DisplayNamesByClass) {
  struct Case {
    std::string kind;
    QString name;
  };
  for (const Case& c : std::vector<Case>{{"OneDrive", "OneDrive"}, {"GoogleDrive", "Google Drive"},
                                         {"Dropbox", "Dropbox"}, {"Linkora", "Linkora"}, {"LocalFolder", ""},
                                         {"Box", ""}}) {
    EXPECT_EQ(Registry::getCloudServiceName(Local(c.kind)), c.name) << c.kind;
  }
  EXPECT_EQ(Registry::getCloudServiceName(std::shared_ptr<Stratoline::CloudService>()), "");
  auto& r = Registry::getInstance();
  auto a = Local("Dropbox", "a");
  r.setCloudService("Dropbox", a);
  r.setCloudService("Other", a);
  EXPECT_EQ(r.cloudNameOfService(a), "Other");  // the last key holding it
  // A cloud never counted reads as 0. The calls below add to the count instead of setting it: 1 +
  // 1 - 1 leaves 1.
  EXPECT_EQ(r.usingCount("Dropbox"), 0);
  r.addUsingCount("Dropbox", 1);
  r.addUsingCount("Dropbox", 1);
  r.addUsingCount("Dropbox", -1);
  EXPECT_EQ(r.cloudServiceUsingCount().value("Dropbox"), 1);
}

TEST_F(CloudRegistry, ServicesByCloudAndIdentifier) {
  AddRemote("mine");
  auto& r = Registry::getInstance();
  struct Case {
    QString cloud, id;
    bool made;
  };
  // The refused rows cover a missing identifier, a cloud without accounts, an unknown cloud and a
  // wrong letter case. They come first, so "mine" is still unclaimed when Google Drive asks for
  // it.
  for (const Case& c : std::vector<Case>{{"Dropbox", "", false},
                                         {"Dropbox", QString(), false},
                                         {"Linkora", "mine", false},
                                         {"Box", "mine", false},
                                         {"dropbox", "mine", false},
                                         {"Google Drive", "mine", true}}) {
    int before = r.multicloudServiceDictionary().size();
    auto service = r.getCloudServiceWithCloudName(c.cloud, c.id);
    EXPECT_EQ(bool(service), c.made) << c.cloud.toStdString() << " " << c.id.toStdString();
    // A refused request must not leave an empty entry behind in the dictionary.
    EXPECT_EQ(r.multicloudServiceDictionary().size(), before + (c.made ? 1 : 0));
  }
  auto first = r.getCloudServiceWithCloudName("Google Drive", "mine");
  // The same object comes back, so callers asking for one account share one service.
  EXPECT_EQ(r.getCloudServiceWithCloudName("Google Drive", "mine"), first);
  EXPECT_TRUE(first->isLogin());
  EXPECT_EQ(first->className(), "GoogleDriveService");

  // An identifier is one cloud's account: asked for by another cloud it gives nothing and the
  // account's own service stays.
  for (const QString& other : {QString("Dropbox"), QString("OneDrive")}) {
    EXPECT_FALSE(r.getCloudServiceWithCloudName(other, "mine")) << other.toStdString();
  }
  EXPECT_EQ(r.multicloudServiceDictionary().value("mine"), first);
  EXPECT_EQ(r.getCloudServiceWithCloudName("Google Drive", "mine"), first);
}

TEST_F(CloudRegistry, TheDefaultShareService) {
  AddRemote("box1");
  auto& r = Registry::getInstance();
  EXPECT_FALSE(r.getDefaultCloudService());
  // With no default set the mail is null, which differs from the empty mail stored further down
  // for an account without one.
  EXPECT_TRUE(r.getDefaultCloudServiceMail().isNull());
  auto linkora = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  Registry::setAsDefaultCloud(linkora);
  // Linkora is stored by name alone, which is why a Linkora service with any identifier then
  // passes as the default.
  EXPECT_EQ(UserDefaults::standard().dictionaryForKey("QXDefaultCloudService"),
            (QVariantMap{{"DefaultCloudName", "Linkora"}}));
  EXPECT_EQ(r.getDefaultCloudService(), linkora);
  EXPECT_TRUE(Registry::isDefaultCloudService(Local("Linkora", "anything")));
  auto box = r.getCloudServiceWithCloudName("Dropbox", "box1");
  Registry::setAsDefaultCloud(box);
  EXPECT_EQ(UserDefaults::standard().dictionaryForKey("QXDefaultCloudService"),
            (QVariantMap{{"DefaultCloudName", "Dropbox"}, {"DefaultCloudIdentifier", "box1"}, {"DefaultCloudMail", ""}}));
  EXPECT_TRUE(Registry::isDefaultCloudService(box));
  EXPECT_FALSE(Registry::isDefaultCloudService(linkora));
  // For account clouds the name is not enough; the identifier must match too.
  EXPECT_FALSE(Registry::isDefaultCloudService(Local("Dropbox", "other")));
  EXPECT_EQ(r.getDefaultCloudService(), box);

  // A change of default posts both notifications, in order; the current default posts nothing.
  QStringList posted;
  auto& center = NotificationCenter::defaultCenter();
  for (const char* name : {"QXAccountNeedUpdateNotification", "QXDefaultCloudChangedNotification"}) {
    // The observer writes into a local list by reference, so it is removed below before the test
    // ends.
    center.addObserver(name, [&posted](const Notification& n) { posted << n.name; }, this);
  }
  r.updateCloudServiceInDefaultQueue(box);
  EXPECT_TRUE(posted.isEmpty());
  r.updateCloudServiceInDefaultQueue(linkora);
  // No events are run in between, so both notifications have to be posted before the call returns.
  EXPECT_EQ(posted, (QStringList{"QXAccountNeedUpdateNotification", "QXDefaultCloudChangedNotification"}));
  EXPECT_TRUE(Registry::isDefaultCloudService(linkora));
  center.removeObserver(this);
  Registry::removeDefaultCloud();
  EXPECT_FALSE(UserDefaults::standard().contains("QXDefaultCloudService"));
}

TEST_F(CloudRegistry, IdentifierListsAndEmails) {
  auto& r = Registry::getInstance();
  EXPECT_FALSE(UserDefaults::standard().contains("MultiCloudIdentifiers"));
  // Merely reading the dictionary creates its key in the defaults, as the checks before and after
  // show.
  EXPECT_TRUE(r.getMutliCloudIdentifierDictionary().isEmpty());
  EXPECT_TRUE(UserDefaults::standard().contains("MultiCloudIdentifiers"));
  QString made = Registry::generateAccountIdentiferWithCloudName("Google Drive");
  EXPECT_TRUE(QRegularExpression("^Quova Google Drive Auth[0-9]+\\.[0-9]{6}$").match(made).hasMatch()) << made.toStdString();

  struct Step {
    QString id, cloud, email;
    QStringList ids;  // the cloud's list afterwards
    QString alert;    // the rejection shown, if any
  };
  const QString dup = "This account is already signed in.";
  const QString limit = "Quova supports a maximum of 3 accounts per cloud.";
  EXPECT_TRUE(prompter.failures().isEmpty());
  // Rows build on each other. The limit applies to known identifiers too once the list is full: g2
  // could change its e-mail while two were stored, but g3 is refused a new one when there are
  // three.
  for (const Step& s : std::vector<Step>{
           {"g1", "Google Drive", "ann@example.org", {"g1"}, ""},
           {"g2", "Google Drive", "Ann@example.org", {"g1", "g2"}, ""},     // letter case: another account
           {"g3", "Google Drive", "ann@example.org", {"g1", "g2"}, dup},    // duplicate
           {"g2", "Google Drive", "bob@example.org", {"g1", "g2"}, ""},     // known: e-mail replaced
           {"g3", "Google Drive", "", {"g1", "g2", "g3"}, ""},              // no e-mail: no duplicate
           {"g4", "Google Drive", "", {"g1", "g2", "g3"}, limit},           // an empty one matches nothing
           {"g4", "Google Drive", "ann@example.org", {"g1", "g2", "g3"}, dup},  // duplicate before limit
           {"g3", "Google Drive", "new@example.org", {"g1", "g2", "g3"}, limit},
           {"d1", "Dropbox", "ann@example.org", {"d1"}, ""},                // other clouds count apart
       }) {
    // The alert has to be announced before the call, since an unexpected one is held against the
    // prompter's failures.
    if (!s.alert.isEmpty()) prompter.expectAlert("Quova", "OK");
    int alertsBefore = Alerts().size();
    r.addCloudAccountIdentifier(s.id, s.cloud, s.email);
    // The alert is posted to the main thread, so without this the log would not have it yet.
    Settle();
    EXPECT_EQ(Ids(s.cloud), s.ids) << s.id.toStdString() << " " << s.email.toStdString();
    QStringList alerts = Alerts().mid(alertsBefore);
    EXPECT_EQ(alerts, s.alert.isEmpty() ? QStringList() : QStringList{s.alert}) << s.id.toStdString();
  }
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join("; ").toStdString();
  EXPECT_EQ(Registry::getCloudAccountEmailWithAccountIdentifier("g2"), "bob@example.org");
  // g3 was stored without an e-mail and its later change was refused, so it reads as empty; g4 was
  // never stored and reads as null.
  EXPECT_EQ(Registry::getCloudAccountEmailWithAccountIdentifier("g3"), "");
  EXPECT_TRUE(Registry::getCloudAccountEmailWithAccountIdentifier("g4").isNull());

  // Removing forgets the identifier and its e-mail; removing one never stored rewrites both as they were.
  r.removeCloudAccountIdentifier("g2", "Google Drive");
  EXPECT_EQ(Ids("Google Drive"), (QStringList{"g1", "g3"}));
  EXPECT_TRUE(Registry::getCloudAccountEmailWithAccountIdentifier("g2").isNull());
  QVariantMap ids = UserDefaults::standard().dictionaryForKey("MultiCloudIdentifiers");
  QVariantMap emails = UserDefaults::standard().dictionaryForKey("CloudEmails");
  r.removeCloudAccountIdentifier("never", "OneDrive");
  ids["OneDrive"] = QStringList();
  EXPECT_EQ(UserDefaults::standard().dictionaryForKey("MultiCloudIdentifiers").value("Google Drive"),
            ids.value("Google Drive"));
  EXPECT_EQ(UserDefaults::standard().dictionaryForKey("CloudEmails"), emails);
}

TEST_F(CloudRegistry, ARejectedNewAccountIsSignedOutOfEveryCloud) {
  struct Case {
    QString cloud;
    const char* first;
    const char* second;
  };
  const std::vector<Case> cases{{"Dropbox", "Quova Dropbox Auth1.000000", "Quova Dropbox Auth2.000000"},
                                {"Google Drive", "Quova Google Drive Auth1.000000", "Quova Google Drive Auth2.000000"},
                                {"OneDrive", "Quova OneDrive Auth1.000000", "Quova OneDrive Auth2.000000"}};
  // Every remote is there before the first look at rclone's listing (which is kept for a moment).
  for (const Case& c : cases) {
    AddRemote(c.first);
    AddRemote(c.second);
  }
  for (const char* id : {"Quova OneDrive Auth3.000000", "Quova OneDrive Auth4.000000"}) AddRemote(id);
  for (const Case& c : cases) {
    auto& r = Registry::getInstance();
    // The identifier is also the name of the remote, which is how a sign-out can be seen in the
    // configuration file.
    r.addCloudAccountIdentifier(c.first, c.cloud, "same@example.org");
    prompter.expectAlert("Quova", "OK");
    r.addCloudAccountIdentifier(c.second, c.cloud, "same@example.org");
    Settle();
    EXPECT_EQ(Ids(c.cloud), QStringList{c.first});
    // The remote disappears some time after the rejection, so this waits up to five seconds for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HasRemote(c.second); }, 5000)) << c.second;
    EXPECT_TRUE(HasRemote(c.first));
  }
  // A rejected identifier that is already registered stays signed in.
  auto& r = Registry::getInstance();
  for (const char* id : {"Quova OneDrive Auth3.000000", "Quova OneDrive Auth4.000000"}) {
    r.addCloudAccountIdentifier(id, "OneDrive", "");
  }
  // The loop left one OneDrive account, as its second was rejected; these two fill the list to the
  // limit of three.
  EXPECT_EQ(Ids("OneDrive").size(), 3);
  prompter.expectAlert("Quova", "OK");
  r.addCloudAccountIdentifier("Quova OneDrive Auth3.000000", "OneDrive", "other@example.org");
  Settle();
  // There is no event to wait for when nothing should happen, so a wrong removal is given time to
  // show.
  QTest::qWait(300);
  EXPECT_TRUE(HasRemote("Quova OneDrive Auth3.000000"));
}

TEST_F(CloudRegistry, AnAccountAddedOffTheMainThreadIsRegisteredThere) {
  auto& r = Registry::getInstance();
  std::thread([&] { r.addCloudAccountIdentifier("t1", "Dropbox", "t@example.org"); }).join();
  // The worker has finished, but the main thread has run no events since, so the list must still
  // be empty. Only the wait below lets the registration through.
  EXPECT_TRUE(Ids("Dropbox").isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Ids("Dropbox") == QStringList{"t1"}; }, 2000));
}

}  // namespace

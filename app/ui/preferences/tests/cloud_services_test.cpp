// The Cloud services page over local-folder services: empty sections, three Dropbox accounts growing
// the page and the window with its top edge kept, the space text once the quota arrives, Linkora as
// the default, the Dropbox identifier renamed, the failed account information told only when the web
// host is reachable, and signing an account in and out.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/shell/RegisteredDefaults.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "platform/NetworkFlags.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/cloud/QXAccountIdButton.h"
#include "ui/preferences/CloudServicesPage.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/preferences/WatermarkPage.h"
#include "ui/preferences/tests/PreferencesFixture.h"

using namespace quova;
using Registry = QXSingletonCloudServiceDictionary;
using Stratoline::CloudKind;
using Stratoline::CloudServiceFactory;
using Stratoline::LocalFolderService;

namespace {

// Drives the real preferences window against cloud services kept in local folders. A test puts
// accounts into the registry, opens the page, posts the notifications the application would post,
// and reads the labels, buttons and sizes that result. Accounts added before open() are there when
// the page is built; after it, the page has to be told by a notification. Quotas and sign-ins
// arrive later through the event loop, so those checks wait with qWaitFor() for up to five
// seconds.
class CloudServices : public PreferencesFixture {
 protected:
  // The base comes first, as it installs the fresh settings and the prompter. The registry is a
  // singleton shared by the tests of the process, so it is emptied before each one, and the folder
  // base is set before a page can ask for a service.
  void SetUp() override {
    PreferencesFixture::SetUp();
    root = qvtest::TestRoot();
    Registry::getInstance().reset();
    CloudServiceFactory::setLocalFolderBase((root + "/clouds").toStdString());
    for (CloudKind k : {CloudKind::Dropbox, CloudKind::GoogleDrive, CloudKind::OneDrive})
      CloudServiceFactory::enableService(k, "test-client", "test-secret");
  }
  // The base destroys the window and runs the pending events first, so no page is left to see the
  // registry emptied or the folder base cleared.
  void TearDown() override {
    PreferencesFixture::TearDown();
    Registry::getInstance().reset();
    CloudServiceFactory::setLocalFolderBase({});
  }
  // Each account has a folder of its own, named by kind and identifier: "Dropbox" and "d1" give
  // accounts/Dropbox-d1 under the test's root.
  std::shared_ptr<LocalFolderService> local(const QString& kind, const QString& id) {
    LocalFolderService::Options o;
    o.accountFolder = (root + "/accounts/" + kind + "-" + id).toStdString();
    o.accountIdentifier = id.toStdString();
    o.kindName = kind.toStdString();
    return LocalFolderService::create(o);
  }
  // cloud is the name shown on the page and kind the service's own name; they differ for "Google
  // Drive" and "GoogleDrive". The tests that call this with the page already open post the update
  // notification themselves.
  std::shared_ptr<LocalFolderService> addAccount(const QString& cloud, const QString& kind, const QString& id) {
    auto service = local(kind, id);
    Registry::getInstance().multicloudServiceDictionary().insert(id, service);
    Registry::getInstance().addCloudAccountIdentifier(id, cloud, id + "@example.org");
    return service;
  }
  // Hides the base's open(Page), which is why the call inside is qualified.
  CloudServicesPage* open() {
    PreferencesFixture::open(QXPreferencesController::CloudServices);
    return prefs->cloudServices();
  }
  // Gives the texts in the order of the section's child list, which is not the order on screen.
  // Only direct children count, so a widget nested deeper is not picked up.
  static QStringList texts(QWidget* section, const QString& name) {
    QStringList out;
    for (QWidget* w : section->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
      if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
      if (auto* b = qobject_cast<QPushButton*>(w)) out << b->text();
    }
    return out;
  }
  // Several rows have buttons of the same name, so the account identifier tells them apart.
  // Without one it finds the button that carries no account, as in a cloud without accounts or in
  // the Linkora section.
  static QPushButton* buttonOf(QWidget* section, const QString& name, const QString& identifier = {}) {
    for (auto* b : section->findChildren<QXAccountIdButton*>(name, Qt::FindDirectChildrenOnly))
      if (b->accountIdentifier() == identifier) return b;
    return nullptr;
  }

  QString root;
};

}  // namespace

TEST_F(CloudServices, ACloudWithoutAccountsHasAShortSectionWithLogin) {
  CloudServicesPage* page = open();
  for (const QString cloud : {"Google Drive", "Dropbox", "OneDrive"}) {
    SCOPED_TRACE(cloud.toStdString());
    QFrame* s = page->section(cloud);
    // The button's frame below is worked out from this height: its lower edge is 35 above the
    // section's bottom and it is 20 high, so its top is at 65 - 35 - 20 = 10.
    EXPECT_EQ(s->height(), 65);
    EXPECT_EQ(texts(s, "accountLabel"), QStringList{"Not logged in"});
    EXPECT_EQ(texts(s, "loginButton"), QStringList{"Login"});
    EXPECT_EQ(texts(s, "defaultButton"), QStringList{"Set default"});
    EXPECT_EQ(texts(s, "newLoginButton"), QStringList{"New login"});
    // Qt's top-left frames of the bottom-left layout.
    EXPECT_EQ(buttonOf(s, "loginButton")->geometry(), QRect(420, 65 - 35 - 20, 78, 20));
  }
  // Four sections of 65 and 60 of space around them make 320.
  EXPECT_EQ(page->height(), 4 * 65 + 60);
  // From the top: Linkora, Google Drive, Dropbox, OneDrive.
  EXPECT_LT(page->section("Linkora")->y(), page->section("Google Drive")->y());
  EXPECT_LT(page->section("Google Drive")->y(), page->section("Dropbox")->y());
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The last
  // section ends 20 above the page's bottom.
  EXPECT_EQ(page->section("OneDrive")->geometry().bottom() + 1, page->height() - 20);
  qvtest::SaveScreens(prefs.get(), "preferences-cloud-services-0");
}

TEST_F(CloudServices, ThreeDropboxAccountsGrowThePageAndTheWindowDownwards) {
  CloudServicesPage* page = open();
  // A fixed place near the top of the screen leaves room to grow downwards. The window is moved up
  // when it would leave the screen, and the check of its top edge would then fail.
  prefs->setGeometry(80, 90, prefs->width(), prefs->height());
  const QRect before = prefs->geometry();
  // Accounts with a total, so that their space shows.
  const Stratoline::CloudQuota quota{2'000'000'000, 500'000'000, 100'000'000};
  addAccount("Dropbox", "Dropbox", "d1")->setQuota(quota);
  NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification");
  QCoreApplication::processEvents();
  qvtest::SaveScreens(prefs.get(), "preferences-cloud-services-1");
  addAccount("Dropbox", "Dropbox", "d2")->setQuota(quota);
  addAccount("Dropbox", "Dropbox", "d3")->setQuota(quota);
  // No notification is posted for d2 alone, so this one, which carries d3's service, must bring
  // both new rows onto the page.
  NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification", ServiceVariant(Registry::getInstance().multicloudServiceDictionary().value("d3")));
  QFrame* s = page->section("Dropbox");
  // Three accounts make the section 80 higher than the empty one: 65 + 80 = 145. The page and the
  // window below must grow by the same 80, the page to 260 + 80 + 60 = 400.
  EXPECT_EQ(s->height(), 145);
  EXPECT_EQ(texts(s, "loginButton"), (QStringList{"Log out", "Log out", "Log out"}));
  EXPECT_EQ(texts(s, "accountLabel"), (QStringList{"d1@example.org", "d2@example.org", "d3@example.org"}));
  EXPECT_TRUE(texts(s, "newLoginButton").isEmpty());
  EXPECT_EQ(page->height(), 4 * 65 + 80 + 60);
  EXPECT_EQ(prefs->geometry().top(), before.top());
  EXPECT_EQ(prefs->geometry().height(), before.height() + 80);
  // The first account lowest, each button carrying its account.
  EXPECT_GT(buttonOf(s, "loginButton", "d1")->y(), buttonOf(s, "loginButton", "d3")->y());
  // Linkora has a record here although the test added no account for it.
  EXPECT_EQ(page->multiCloudAccounts().keys(), (QList<QString>{"Linkora", "d1", "d2", "d3"}));
  // The quotas come in after the rows are built, so the picture is saved only when no row shows
  // the loading text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !texts(s, "spaceLabel").contains("Loading files."); }, 5000));
  qvtest::SaveScreens(prefs.get(), "preferences-cloud-services-3");
}

TEST_F(CloudServices, ARebuildWhileAnotherPageIsShownLeavesTheWindowAlone) {
  open();
  // The switch resizes the window to the Watermark page, so the geometry to compare with is taken
  // after it.
  prefs->toolbarAction(QXPreferencesController::Watermark)->trigger();
  const QRect before = prefs->geometry();
  addAccount("OneDrive", "OneDrive", "o1");
  addAccount("OneDrive", "OneDrive", "o2");
  NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification");
  EXPECT_EQ(prefs->geometry(), before);
  // Read after the rebuild, so it includes the two new accounts. The window must take up this
  // height only when its page is shown again.
  const int cloudPage = prefs->cloudServices()->height();
  prefs->toolbarAction(QXPreferencesController::CloudServices)->trigger();
  // What surrounds the page keeps its height, so the window changes by exactly the difference
  // between the two pages.
  EXPECT_EQ(prefs->geometry().height(), before.height() + cloudPage - prefs->watermark()->height());
}

TEST_F(CloudServices, TheSpaceShowsOnceTheQuotaArrives) {
  auto service = addAccount("Google Drive", "GoogleDrive", "g1");
  service->setQuota({2'000'000'000, 500'000'000, 100'000'000});
  // Set before the page opens, so that the quota is still on its way when the loading text is
  // checked.
  service->setDelay(std::chrono::milliseconds(300));
  CloudServicesPage* page = open();
  QFrame* s = page->section("Google Drive");
  EXPECT_EQ(texts(s, "spaceLabel"), QStringList{"Loading files."});
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts(s, "spaceLabel") != QStringList{"Loading files."}; }, 5000));
  const QString space = texts(s, "spaceLabel").value(0);
  EXPECT_TRUE(space.startsWith('(') && space.contains(" free of ") && space.endsWith(')')) << space.toStdString();

  // Without a total: the space in use and the free space as far as the cloud tells them, else "unknown",
  // never the loading text once the quota came.
  struct Case {
    const char* id;
    // A -1 is a figure the cloud does not tell. An MB here is 1,048,576 bytes: 300,000,000 /
    // 1,048,576 gives 286.1 and 500,000,000 / 1,048,576 gives 476.8. The first case has
    // 500,000,000 in second place and still reads as unknown, so that figure must not be taken for
    // the free space.
    Stratoline::CloudQuota quota;
    const char* text;
  } cases[] = {
      {"o1", {0, 500'000'000, 100'000'000, -1, -1}, "(Space unknown)"},
      {"o2", {0, 500'000'000, 100'000'000, 300'000'000, -1}, "(286.1 MB used of unlimited space)"},
      {"o3", {0, 500'000'000, 100'000'000, 300'000'000, 500'000'000}, "(286.1 MB used, 476.8 MB free)"},
  };
  QFrame* o = page->section("OneDrive");
  for (const Case& c : cases) {
    // The accounts pile up in the one section, so the wait looks for the case's text among the
    // rows and does not compare the whole list.
    auto unlimited = addAccount("OneDrive", "OneDrive", c.id);
    unlimited->setQuota(c.quota);
    NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification", ServiceVariant(CloudServicePtr(unlimited)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts(o, "spaceLabel").contains(c.text); }, 5000))
        << c.id << ": " << texts(o, "spaceLabel").join(" | ").toStdString();
  }
  EXPECT_FALSE(texts(o, "spaceLabel").contains("Loading files."));
  // The space text belongs in a label of its own; a bracket in the account label would mean that
  // it was added there as well.
  for (const QString& t : texts(o, "accountLabel")) EXPECT_FALSE(t.contains('(')) << t.toStdString();
}

TEST_F(CloudServices, WithLinkoraAsTheDefaultEveryRowOffersSetDefault) {
  auto d1 = addAccount("Dropbox", "Dropbox", "d1");
  // Made the default before the page is built, so the first check shows what the page reads from
  // the settings and the later ones what a click changes.
  Registry::setAsDefaultCloud(d1);
  CloudServicesPage* page = open();
  EXPECT_EQ(texts(page->section("Dropbox"), "defaultButton"), QStringList{"Default cloud"});
  // Linkora's two texts are written with a second capital, unlike those of the other clouds, and
  // the comparisons are exact.
  EXPECT_EQ(texts(page->section("Linkora"), "defaultButton"), QStringList{"Set Default"});
  buttonOf(page->section("Linkora"), "defaultButton")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(texts(page->section("Dropbox"), "defaultButton"), QStringList{"Set default"});
  EXPECT_EQ(texts(page->section("Linkora"), "defaultButton"), QStringList{"Default Cloud"});
  EXPECT_EQ(texts(page->section("OneDrive"), "defaultButton"), QStringList{"Set default"});
  // The default of a cloud without accounts is the stored name without an e-mail.
  UserDefaults::standard().setObject("QXDefaultCloudService", QVariantMap{{"DefaultCloudName", "OneDrive"}});
  // Writing the setting directly does not go through the page's own button, so the page is asked
  // to read it again.
  page->updateCloudServicePage();
  EXPECT_EQ(texts(page->section("OneDrive"), "defaultButton"), QStringList{"Default cloud"});
}

TEST_F(CloudServices, ARenamedDropboxIdentifierKeepsItsRecord) {
  addAccount("Dropbox", "Dropbox", "old-id");
  CloudServicesPage* page = open();
  const auto record = page->multiCloudAccounts().value("old-id");
  // A missing key gives a null record, and two null records would compare equal below, so the
  // record must exist before the rename.
  ASSERT_TRUE(record);
  NotificationCenter::defaultCenter().post("QXDropboxUpdateAccountIdentifierNotification", QStringList{"old-id", "new-id"});
  EXPECT_FALSE(page->multiCloudAccounts().contains("old-id"));
  EXPECT_EQ(page->multiCloudAccounts().value("new-id"), record);
  // Renaming an identifier that has no record must not create one under the new name.
  NotificationCenter::defaultCenter().post("QXDropboxUpdateAccountIdentifierNotification", QStringList{"unknown", "x"});
  EXPECT_FALSE(page->multiCloudAccounts().contains("x"));
}

TEST_F(CloudServices, AFailedAccountLoadAlertsOnlyWhenTheHostIsReachable) {
  CloudServicesPage* page = open();
  const struct { std::uint32_t flags; bool alert; } cases[] = {{ReachabilityFlag::Reachable, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    // The flags are copied into the function because the page keeps it after this turn of the
    // loop.
    page->setReachabilityFlagSource([f = c.flags] { return std::optional<std::uint32_t>(f); });
    // Only the reachable case queues an answer. In the other, an alert would be unexpected and
    // fail the test through the fixture's failure handler.
    if (c.alert) prompter.expectAlert("", "OK");
    NotificationCenter::defaultCenter().post("QXUpdateAccountInfoFailedNotification", QString("Dropbox"));
    // No events are run in between, so the alert must have come during the post itself.
    EXPECT_EQ(prompter.remaining(), 0u);
  }
  // The strings table's text, with the service's name in it.
  const QString log = prompter.log().join('\n');
  EXPECT_FALSE(log.contains("kUpdateAccountInfoFailed")) << log.toStdString();
  EXPECT_TRUE(log.contains("The account information of Dropbox could not be loaded.")) << log.toStdString();
  NotificationCenter::defaultCenter().post("QXUpdateAccountInfoFailedNotification", QString("Linkora"));  // no alert
}

TEST_F(CloudServices, LoginAndLogOutSignAnAccountInAndOut) {
  CloudServicesPage* page = open();
  QFrame* s = page->section("OneDrive");
  buttonOf(s, "loginButton")->click();
  // Signing in ends later through the event loop; the button's new text shows that the page has
  // taken in the account.
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts(s, "loginButton") == QStringList{"Log out"}; }, 5000));
  // The test did not choose the identifier, so it is read from the registry. From here on the
  // row's buttons carry it and are looked up with it.
  const QStringList ids = Registry::getInstance().getMutliCloudIdentifierDictionary().value("OneDrive").toStringList();
  ASSERT_EQ(ids.size(), 1);
  buttonOf(s, "defaultButton", ids[0])->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(texts(s, "defaultButton"), QStringList{"Default cloud"});
  EXPECT_EQ(UserDefaults::standard().dictionaryForKey("QXDefaultCloudService").value("DefaultCloudName"), "OneDrive");
  buttonOf(s, "loginButton", ids[0])->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts(s, "loginButton") == QStringList{"Login"}; }, 5000));
  EXPECT_TRUE(Registry::getInstance().getMutliCloudIdentifierDictionary().value("OneDrive").toStringList().isEmpty());
  // Logging out the account that was the default must also remove the stored default name, or the
  // setting would name a cloud with no account signed in.
  EXPECT_FALSE(UserDefaults::standard().dictionaryForKey("QXDefaultCloudService").contains("DefaultCloudName"));
}

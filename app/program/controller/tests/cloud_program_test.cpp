// The cloud commands of the application as the program assembles it (the real archive windows with their
// services, the real picker window, Stratoline over rclone's webdav server of a folder on 127.0.0.1):
// what the cloud save panel asks for reaches the uploaded archive (its one format chooser, encryption
// of every member with the panel's password, the chosen filter), and a save whose passwords differ
// uploads nothing; Add from a cloud picks in the add mode, whose options reach the add.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "core/cloud/CloudServiceVariant.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/FilterPopup.h"
#include "core/documents/PasswordFields.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/MnemonicTitles.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/ArchiveLinkShares.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "program/controller/tests/AssembledApplicationFixture.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/preferences/CloudServicesPage.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/sharing/QXSystemShareCloudServicePickerWindowController.h"
#include "ui/sharing/ShareLinkActions.h"
#include "ui/window/QXMatrixToolbarItem.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;

namespace {

class CloudProgram : public qvtest::AssembledApplication {
 protected:
  void SetUp() override {
    // The accounts' remotes are in rclone's configuration before the program asks rclone for its remotes.
    if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
    ASSERT_TRUE(serveAccounts());
    AssembledApplication::SetUp();
    prompter.setFailureHandler([this](const QString& why) {
      ADD_FAILURE() << why.toStdString() << "\n" << prompter.log().join("\n").toStdString();
    });
    auto& registry = QXSingletonCloudServiceDictionary::getInstance();
    registry.multicloudServiceDictionary().insert("dav", dav.service());
    registry.addCloudAccountIdentifier("dav", "Dropbox", "dav@localhost");
    // As a sign-in does: the lists of accounts take it up.
    NotificationCenter::defaultCenter().post("QXAccountNeedUpdateNotification", ServiceVariant(dav.service()));
  }
  void TearDown() override {
    if (app) AssembledApplication::TearDown();
    QXSingletonCloudServiceDictionary::getInstance().reset();
    dav.stop();
  }

  // rclone's webdav server of the folder "served" as the Dropbox account "dav", and Linkora as an rclone
  // alias of a local folder (which makes no share links).
  bool serveAccounts() {
    served = qvtest::TestRoot() + "/served";
    QDir().mkpath(served);
    QString out;
    if (!dav.start(served, qvtest::TestRoot() + "/rclone.conf", &out)) {
      ADD_FAILURE() << out.toStdString();
      return false;
    }
    linkoraFolder = qvtest::TestRoot() + "/linkora-alias";
    QDir().mkpath(linkoraFolder);
    QFile conf(qvtest::TestRoot() + "/rclone.conf");
    if (!conf.open(QIODevice::Append)) return false;
    conf.write(QString("\n[Linkora]\ntype = alias\nremote = %1\n").arg(linkoraFolder).toUtf8());
    conf.close();
    Stratoline::CloudServiceFactory::stopRclone();  // the remotes listed so far are forgotten
    return true;
  }

  // 7z's technical listing of an archive in the served folder (the password given, or none).
  static QString sevenZip(const QStringList& args) {
    QProcess p;
    p.start("7z", args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  }

  // The save panel's answer: the name, the format item, the password typed in both fields (none: no
  // encryption), the filter item; Save pressed, as a user presses it.
  static std::function<void(QDialog*)> fillSave(const QString& name, int format, const QString& password,
                                                const QString& verify, int filter = 0) {
    return [=](QDialog* d) {
      d->findChild<QLineEdit*>("saveAsThisName")->setText(name);
      auto* formats = d->findChild<QComboBox*>("saveAsPopupButton");
      formats->setCurrentIndex(format);
      emit formats->activated(format);
      auto* accessory = d->findChild<QXZipAndEmailAccessoryViewController*>();
      ASSERT_NE(accessory, nullptr);
      // One format chooser: the accessory's own is not shown.
      EXPECT_FALSE(accessory->formatPopup()->isVisibleTo(d));
      if (!password.isEmpty()) {
        accessory->encryptButton()->click();
        QTest::keyClicks(accessory->passwordFields()->passwordField(), password);
        QTest::keyClicks(accessory->passwordFields()->verifyPasswordField(), verify);
      }
      if (filter != 0) {
        accessory->filterSelectButton()->setCurrentIndex(filter);
        emit accessory->filterSelectButton()->activated(filter);
      }
      qvtest::SaveScreens(d, "cloud-save-panel-" + name);
      for (QPushButton* b : d->findChildren<QPushButton*>("confirmButton"))
        if (b->isVisibleTo(d) && b->text() == "Save") b->click();
    };
  }

  qvcloud::WebdavAccount dav;
  QString served, linkoraFolder;
};

TEST_F(CloudProgram, TheCloudSavePanelsFormatPasswordAndFilterReachTheUploadedArchive) {
  // A second filter that takes the text files only.
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.txt"}}, {"ExcludeFilterList", QStringList{}}}});
  const QStringList members{"a.txt", "docs/b.txt", "docs/c.bin"};
  struct Case {
    QString name;
    int format;  // 0 Zip, 1 Zipx
    QString password, verify;
    int filter;
    QString uploaded;  // empty: nothing may be uploaded
    QStringList files;
  };
  const Case cases[] = {
      {"enc", 1, "s3cret pass", "s3cret pass", 0, "enc.zipx", members},
      {"same", 0, "other pass", "other pass", 0, "same.zip", members},
      {"texts", 0, "", "", 1, "texts.zip", {"a.txt", "docs/b.txt"}},
      {"differ", 0, "one", "two", 0, "", {}},
  };
  QStringList sources;
  for (const Case& c : cases) sources << makeZip(c.name + "-source.zip", members);
  app->launch(sources, {}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString zip = sources.takeFirst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
    QXZipArchiveWindow* w = windowOf(zip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->archiveViewController()->zipArchive()->isBusy(); }, 20000));
    // Passwords that differ leave the panel open: Cancel then ends it.
    prompter.expect({"dialog", "PickerWindow", "0", fillSave(c.name, c.format, c.password, c.verify, c.filter)});
    QAction* save = w->findChild<QAction*>("saveToDropbox");
    ASSERT_NE(save, nullptr);
    save->trigger();
    if (c.uploaded.isEmpty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
      QTest::qWait(500);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
      EXPECT_EQ(QDir(served).entryList({c.name + "*"}, QDir::Files | QDir::Hidden), QStringList());
      EXPECT_NE(windowOf(zip), nullptr);
      continue;
    }
    const QString file = served + "/" + c.uploaded;
    // The source window closes once the uploaded copy opened in a window of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file) && windowOf(zip) == nullptr; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
    const QString listing = sevenZip({"l", "-slt", "-p" + (c.password.isEmpty() ? QString("none") : c.password), file});
    // The files of the listing, each with whether it is encrypted.
    QMap<QString, bool> files;
    QString path;
    for (const QString& line : listing.split('\n')) {
      if (line.startsWith("Path = ")) path = line.mid(7);
      if (line == "Folder = +" || path == file) path.clear();
      if (line.startsWith("Encrypted = ") && !path.isEmpty()) files[path] = line == "Encrypted = +";
    }
    EXPECT_EQ(files.keys(), c.files) << listing.toStdString();
    EXPECT_TRUE(listing.contains("Type = zip")) << listing.toStdString();
    for (auto it = files.begin(); it != files.end(); ++it) EXPECT_EQ(it.value(), !c.password.isEmpty()) << it.key().toStdString();
    if (!c.password.isEmpty()) {
      // Every file needs the password: 7z tests nothing without it, everything with it.
      EXPECT_FALSE(sevenZip({"t", "-pwrong", file}).contains("Everything is Ok"));
      EXPECT_TRUE(sevenZip({"t", "-p" + c.password, file}).contains("Everything is Ok"));
    }
  }
}

// Add from › Dropbox shows the picker in its add mode, whose options reach the add: the picked files
// go into the archive encrypted with the panel's password.
TEST_F(CloudProgram, AddFromACloudPicksInTheAddModeAndAddsWithItsOptions) {
  {
    QFile f(served + "/cloud.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("from the cloud");
  }
  const QString zip = makeZip("local.zip", {"a.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->isBusy(); }, 20000));
  auto* addFrom = w->findChild<QXMatrixToolbarItem*>("addFromItem");
  ASSERT_NE(addFrom, nullptr);
  QAction* fromDropbox = nullptr;
  for (QAction* a : addFrom->menu()->actions())
    if (a->data().toString() == "addFilesFromDropbox:") fromDropbox = a;
  ASSERT_NE(fromDropbox, nullptr);
  prompter.expect({"dialog", "PickerWindow", "0", [](QDialog* d) {
                     // The add panel with its encryption, filter and add-way options.
                     QWidget* panel = d->findChild<QWidget*>("addFilesView");
                     ASSERT_NE(panel, nullptr);
                     ASSERT_TRUE(panel->isVisibleTo(d));
                     auto* encrypt = panel->findChild<QCheckBox*>("encryptAddFiles");
                     ASSERT_NE(encrypt, nullptr);
                     EXPECT_NE(panel->findChild<QComboBox*>("addWaySelectMenu"), nullptr);
                     encrypt->click();
                     auto* fields = panel->findChild<PasswordFields*>();
                     ASSERT_NE(fields, nullptr);
                     QTest::keyClicks(fields->passwordField(), "add pass");
                     QTest::keyClicks(fields->verifyPasswordField(), "add pass");
                     // The account's listing, then Add with nothing selected: everything listed.
                     auto* list = d->findChild<QAbstractItemView*>();
                     ASSERT_TRUE(QTest::qWaitFor([&] {
                       for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>())
                         if (v->model() && v->model()->rowCount() > 0) return true;
                       return false;
                     }, 20000));
                     (void)list;
                     qvtest::SaveScreens(d, "cloud-add-panel");
                     for (QPushButton* b : panel->findChildren<QPushButton*>("confirmButton")) b->click();
                   }});
  prompter.expect({"dialog", "QXAddCompleteController", "accept", {}});
  fromDropbox->trigger();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return doc->rootFolder()->entryForPath("cloud.txt") && !doc->isBusy() && prompter.remaining() == 0; }, 60000));
  const QString listing = sevenZip({"l", "-slt", "-padd pass", zip});
  EXPECT_TRUE(listing.contains("Path = cloud.txt")) << listing.toStdString();
  EXPECT_TRUE(sevenZip({"x", "-so", "-padd pass", zip, "cloud.txt"}).contains("from the cloud"));
  EXPECT_FALSE(sevenZip({"t", "-pwrong", zip, "cloud.txt"}).contains("Everything is Ok"));
}

// A cloud with two accounts: the toolbar's Add from and Unzip to and the action pane's Save give its
// command a submenu of the accounts, and an account's item shows the picker of that account; Unzip to
// lists Linkora, whose item shows Linkora's picker in the unzip mode.
TEST_F(CloudProgram, TheCloudCommandsOfSeveralAccountsHaveAccountSubmenusAndUnzipToListsLinkora) {
  const QString second = qvtest::TestRoot() + "/second";
  QDir().mkpath(second);
  {
    QFile f(second + "/only-in-the-second.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("acc2", Stratoline::LocalFolderService::create({second.toStdString(), "acc2", "Dropbox", true}));
  registry.addCloudAccountIdentifier("acc2", "Dropbox", "two@localhost");
  const QString linkora = qvtest::TestRoot() + "/linkora";
  QDir().mkpath(linkora);
  registry.setCloudService("Linkora", Stratoline::LocalFolderService::create({linkora.toStdString(), "", "Linkora", true}));
  const QString zip = makeZip("a.zip", {"a.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->archiveViewController()->zipArchive()->isBusy(); }, 20000));
  const auto itemOf = [&](const char* toolbarItem, const QString& action) -> QAction* {
    QMenu* menu = w->findChild<QXMatrixToolbarItem*>(toolbarItem)->menu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->data().toString() == action) return a;
    return nullptr;
  };
  const auto accounts = [](QAction* a) {
    QStringList titles;
    if (a && a->menu())
      for (QAction* sub : a->menu()->actions()) titles << sub->text();
    return titles;
  };
  const QStringList both{"dav@localhost", "two@localhost"};
  EXPECT_EQ(accounts(itemOf("addFromItem", "addFilesFromDropbox:")), both);
  EXPECT_EQ(accounts(itemOf("unzipToItem", "extractFilesToDropbox:")), both);
  QAction* save = w->findChild<QAction*>("saveToDropbox");
  ASSERT_NE(save, nullptr);
  emit qobject_cast<QMenu*>(save->parent())->aboutToShow();
  ASSERT_EQ(accounts(save), both);
  // One account: no submenu.
  EXPECT_TRUE(accounts(itemOf("unzipToItem", "extractFilesToOneDrive:")).isEmpty());

  // The second account's Save shows that account's files.
  QStringList listed;
  const auto shownNames = [&listed](QDialog* d) {
    ASSERT_TRUE(QTest::qWaitFor([&] {
      listed.clear();
      for (QAbstractItemView* v : d->findChildren<QAbstractItemView*>())
        if (v->isVisibleTo(d) && v->model())
          for (int r = 0; r < v->model()->rowCount(); ++r) listed << v->model()->index(r, 0).data().toString();
      return !listed.isEmpty();
    }, 20000));
  };
  prompter.expect({"dialog", "PickerWindow", "0", shownNames});
  save->menu()->actions().at(1)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_EQ(listed, QStringList{"only-in-the-second.txt"});

  // Unzip to › Linkora: Linkora's picker in its unzip mode.
  QAction* toLinkora = itemOf("unzipToItem", "extractFilesToLinkora:");
  ASSERT_NE(toLinkora, nullptr);
  EXPECT_TRUE(toLinkora->isEnabled());
  bool unzipPanel = false;
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) {
                     QWidget* panel = d->findChild<QWidget*>("unzipView");
                     unzipPanel = panel && panel->isVisibleTo(d);
                   }});
  toLinkora->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_TRUE(unzipPanel);
}

// Linkora as an rclone alias of a local folder makes no share links: Copy Link › Linkora says so and
// uploads nothing, the share picker does not offer it, and a link the service refuses for a file says
// the service's reason.
TEST_F(CloudProgram, ALinkRefusalSaysWhyAndACloudWithoutLinksIsNotOffered) {
  const QString zip = makeZip("a.zip", {"a.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->archiveViewController()->zipArchive()->isBusy(); }, 20000));
  const CloudServicePtr linkora = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  ASSERT_TRUE(linkora && linkora->isLogin());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !linkora->canMakeShareLinks(); }, 20000));

  prompter.expectAlert("", "OK");
  ArchiveLinkShares::perform(w->archiveViewController(), "composePasteboardAndInsertTheLinkUsingLinkora:");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_EQ(prompter.log().filter("Linkora cannot make share links.").size(), 1) << prompter.log().join("\n").toStdString();
  QTest::qWait(200);
  EXPECT_TRUE(QDir(linkoraFolder).isEmpty());
  EXPECT_TRUE(prompter.log().filter("not enough space").isEmpty()) << prompter.log().join("\n").toStdString();

  QXSystemShareCloudServicePickerWindowController picker;
  bool offered = true;
  QAbstractItemModel* rows = picker.cloudServiceList()->model();
  for (int row = 0; row < rows->rowCount(); ++row)
    if (rows->index(row, 0).data().toString() == "Linkora") offered = rows->flags(rows->index(row, 0)) & Qt::ItemIsEnabled;
  EXPECT_FALSE(offered);

  // A cloud file whose link the service refuses: the service's reason.
  {
    QFile f(served + "/linked.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const PickerItemRef file = qvcloud::ChildNamed(PickerItemRef::initWithCloudService(dav.service()), "linked.txt");
  prompter.expectAlert("", "OK");
  ShareLinkActions::copyLink(file);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_EQ(prompter.log().filter("This cloud cannot make share links.").size(), 1) << prompter.log().join("\n").toStdString();
}

// The preferences' Cloud Services page shows the space of the rclone webdav account (which reports no
// total) as far as rclone tells it, never nothing once the quota came.
TEST_F(CloudProgram, ThePreferencesShowTheSpaceOfAnAccountWithoutATotal) {
  app->launch({}, {}, false);
  app->preferences().toolbarAction(QXPreferencesController::CloudServices)->trigger();
  CloudServicesPage* page = app->preferences().cloudServices();
  ASSERT_NE(page, nullptr);
  QString shown;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    shown.clear();
    for (QLabel* l : page->section("Dropbox")->findChildren<QLabel*>("spaceLabel", Qt::FindDirectChildrenOnly)) shown = l->text();
    return !shown.isEmpty() && shown != "Loading files.";
  }, 30000)) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith('(') && shown.endsWith(')')) << shown.toStdString();
  qvtest::SaveScreens(&app->preferences(), "preferences-cloud-services-webdav");
}

// Sidebar › Add Cloud › Google Drive, under a window manager (see under-window-manager.sh): the menu
// closes and gives the archive window the focus back, and the sign-in window shows (a window of its
// picture's size), takes the focus and stays until the user closes it.
TEST_F(CloudProgram, TheSidebarsSignInWindowStaysUntilTheUserActs) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a window manager: run under under-window-manager.sh";
  const QString zip = makeZip("a.zip", {"a.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  auto* sidebar = w->findChild<QXSourceListViewController*>();
  ASSERT_NE(sidebar, nullptr);
  emit sidebar->addCloudMenuRequested(sidebar->addCloudEntries());
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  for (QAction* a : menu->actions())
    if (MnemonicTitles::plain(a->text()) == "Google Drive") menu->setActiveAction(a);
  QTest::keyClick(menu, Qt::Key_Return);
  QDialog* signIn = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->objectName() == "listWindow" && top->isVisible()) signIn = qobject_cast<QDialog*>(top);
    return signIn != nullptr;
  }, 10000));
  // The closing menu gave the archive window the focus back; the sign-in window stays and takes it.
  QTest::qWait(1500);
  EXPECT_TRUE(signIn->isVisible());
  EXPECT_TRUE(signIn->windowHandle()->isExposed());
  EXPECT_GE(signIn->width(), 477);
  EXPECT_TRUE(QTest::qWaitForWindowActive(signIn));
  qvtest::SaveScreens(signIn, "cloud-sidebar-sign-in");
  // Until the user closes it.
  QTest::keyClick(signIn, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !signIn->isVisible(); }, 5000));
}

}  // namespace

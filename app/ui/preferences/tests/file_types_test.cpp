// The File types page over a sandboxed XDG folder with two made-up archivers and our own entry: the
// pop-ups' items and defaults, a group's extensions set in order as `xdg-mime query default` then
// reads them, a refusal part-way through the group, and a settings file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>

#include "base/shell/RegisteredDefaults.h"
#include "base/shell/WorkspaceAdditions.h"
#include "platform/DesktopApplications.h"
#include "platform/MimeRegistry.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/preferences/FileTypesPage.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/preferences/tests/PreferencesFixture.h"

using namespace quova;

namespace {

// Checks the page against real desktop entries and a real list of defaults kept below the test
// root. SetUp has to write the entries and redirect the XDG variables before a test calls open(),
// because the pop-ups show what those folders hold. A test then picks a title through choose(),
// which sends the choice along the page's own handler. The outcome is read back from the pop-up,
// from WorkspaceAdditions and, in one test, from the xdg-mime tool, so that the page is not its
// own only witness.
class FileTypes : public PreferencesFixture {
 protected:
  void SetUp() override {
    PreferencesFixture::SetUp();
    const QString root = qvtest::TestRoot();
    apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    QDir().mkpath(root + "/sysdata");
    // MIME types are looked up in a mime folder below each data directory. The link keeps the
    // system's types reachable once XDG_DATA_DIRS names sysdata alone.
    QFile::link("/usr/share/mime", root + "/sysdata/mime");
    QDir().mkpath(root + "/etcxdg");
    // Kept before the overwrite so that TearDown can put them back. A variable that was unset
    // comes back as empty, which the XDG base directory rules treat the same way.
    savedDataDirs = qgetenv("XDG_DATA_DIRS");
    savedConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // With the search path narrowed to the sandbox, archivers installed on the machine cannot add
    // items to the pop-ups and upset the exact lists expected below.
    qputenv("XDG_DATA_DIRS", (root + "/sysdata").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + "/etcxdg").toUtf8());
    QStringList bzip;
    // Extensions may share a type, so a name can occur twice in bzip; it goes into the MimeType
    // line as it is.
    for (const QString e : {"bz", "bz2", "tbz", "tbz2"}) bzip << typesOf(e);
    const QString zip = "application/zip;";
    entry("packer.desktop", "Packer", "ls %U", zip + bzip.join(';') + ";");
    entry("squasher.desktop", "Squasher", "true %f", zip + bzip.join(';') + ";");
    // Our own entry claims zip and lha but neither zipx nor disk images. The tests on an empty
    // current item depend on that gap.
    entry("quova.desktop", "Quova", "echo %F", zip + "application/x-lha;");
  }
  void TearDown() override {
    PreferencesFixture::TearDown();
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
  }
  // Gives each type name Qt matches to the extension, plus the one MimeRegistry picks if Qt's list
  // lacks it. The database object is static and first built from SetUp, after the XDG variables
  // have been changed.
  static QStringList typesOf(const QString& extension) {
    static const QMimeDatabase db;
    QStringList types;
    for (const QMimeType& m : db.mimeTypesForFileName("file." + extension)) types << m.name();
    if (!types.contains(MimeRegistry::typeForExtension(extension))) types << MimeRegistry::typeForExtension(extension);
    return types;
  }
  // The caller ends mimes with a semicolon, as desktop entry lists do. A failed open ends only
  // this helper, so SetUp would carry on without the entry.
  void entry(const QString& id, const QString& name, const QString& exec, const QString& mimes) {
    QFile f(apps + "/" + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n").arg(name, exec, mimes).toUtf8());
  }
  // Asks the desktop's own tool, waiting up to 20 seconds. The trim drops the newline after the
  // entry's name; a tool that fails to start gives an empty string.
  QString xdgMimeDefault(const QString& mime) {
    QProcess p;
    p.start("xdg-mime", {"query", "default", mime});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  FileTypesPage* open() {
    PreferencesFixture::open(QXPreferencesController::FileTypes);
    return prefs->fileTypes();
  }
  static QStringList titles(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
  // Setting the index from code does not emit activated(), so the handler is called by hand. A
  // title that is not in the list gives index -1 and clears the selection.
  static void choose(FileTypesPage* page, QComboBox* c, const QString& title) {
    c->setCurrentIndex(c->findText(title));
    page->setDefaultHandlerForButton(c);
  }

  QString apps;
  QByteArray savedDataDirs, savedConfigDirs;
};

const char* kAlert = "Could not set target application as default handler.";

}  // namespace

TEST_F(FileTypes, APopUpListsThisApplicationFirstAndSelectsTheDefault) {
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("squasher", "zip"));
  FileTypesPage* page = open();
  ASSERT_EQ(FileTypesPage::groups().size(), 11);
  QComboBox* zip = page->popUpForExtension("zip");
  // Our own application comes first, then the default, then the rest: squasher stands before
  // packer because it was made the default above. The titles match the entries' file names without
  // the suffix, not their Name values.
  EXPECT_EQ(titles(zip), (QStringList{"quova", "squasher", "packer"}));
  EXPECT_EQ(zip->currentText(), "squasher");
  // No application declares disk images and none is their default: none is the current one, where
  // Quova was named though its entry does not claim them.
  QComboBox* disks = page->popUpForExtension("vhd");
  EXPECT_EQ(titles(disks), QStringList{"quova"});
  EXPECT_EQ(disks->currentIndex(), -1);
  EXPECT_EQ(disks->currentText(), "");
  QComboBox* bzip = page->popUpForExtension("tbz2");
  EXPECT_EQ(bzip->objectName(), "bzipOpenWithSelecttor");
  EXPECT_EQ(titles(bzip).mid(0, 1), QStringList{"quova"});
  // No default was set for bzip2, so the order of the two archivers is left open here.
  EXPECT_TRUE(titles(bzip).contains("packer") && titles(bzip).contains("squasher"));
  qvtest::SaveScreens(prefs.get(), "preferences-file-types");
}

// In a home where Quova is not installed (no entry of its own), no popup names it as the current
// application: Zipx and the disk images, which nothing else claims, show none.
TEST_F(FileTypes, WithoutItsOwnEntryQuovaIsNeverTheCurrentApplication) {
  ASSERT_TRUE(QFile::remove(apps + "/quova.desktop"));
  FileTypesPage* page = open();
  // Only our own entry declared lha, so removing that entry leaves it without a claimant too.
  for (const char* extension : {"zipx", "vhd", "vmdk", "lha"}) {
    QComboBox* popUp = page->popUpForExtension(extension);
    ASSERT_NE(popUp, nullptr) << extension;
    EXPECT_EQ(popUp->currentIndex(), -1) << extension << ": " << popUp->currentText().toStdString();
    EXPECT_EQ(popUp->placeholderText(), "No application");
  }
  // Zip's is the first application that declares it.
  const QString zip = page->popUpForExtension("zip")->currentText();
  // Both archivers declare zip and no default is stored, so either may come first.
  EXPECT_TRUE(zip == "packer" || zip == "squasher") << zip.toStdString();
  qvtest::SaveScreens(prefs.get(), "preferences-file-types-not-installed");
}

TEST_F(FileTypes, AnArchiverChosenForBzip2IsTheDefaultOfEachOfItsExtensions) {
  if (std::system("command -v xdg-mime >/dev/null") != 0) GTEST_SKIP() << "xdg-mime missing";
  FileTypesPage* page = open();
  choose(page, page->popUpForExtension("bz"), "packer");
  // The choice was made once, through "bz", yet it must hold for the whole group and for each type
  // an extension can resolve to.
  for (const QString e : {"bz", "bz2", "tbz", "tbz2"}) {
    EXPECT_EQ(WorkspaceAdditions::defaultApplicationNameForFileExtension(e), "packer") << e.toStdString();
    for (const QString& t : typesOf(e)) EXPECT_EQ(xdgMimeDefault(t), "packer.desktop") << t.toStdString();
  }
}

TEST_F(FileTypes, ARefusalPartWayKeepsTheEarlierExtensionsAndAlerts) {
  FileTypesPage* page = open();
  QStringList tried;
  // Stands in for the real setter: it notes each extension, refuses "tbz" before anything is
  // written and passes the others on.
  page->setSetter([&tried](const QString& name, const QString& extension) {
    tried << extension;
    return extension != "tbz" && WorkspaceAdditions::setDefaultApplication(name, extension);
  });
  prompter.expectAlert(kAlert, "OK");
  QComboBox* bzip = page->popUpForExtension("bz");
  choose(page, bzip, "squasher");
  // The alert is answered from the event loop, so the test waits until the scripted answer is used
  // up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }));
  // The order is part of the check: the group stops at the first refusal, so "tbz2" is not even
  // tried.
  EXPECT_EQ(tried, (QStringList{"bz", "bz2", "tbz"}));
  EXPECT_EQ(WorkspaceAdditions::defaultApplicationNameForFileExtension("bz"), "squasher");
  EXPECT_EQ(WorkspaceAdditions::defaultApplicationNameForFileExtension("bz2"), "squasher");
  EXPECT_NE(WorkspaceAdditions::defaultApplicationNameForFileExtension("tbz2"), "squasher");
  EXPECT_EQ(bzip->currentText(), "squasher");  // the default of "bz" shown again
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(FileTypes, AReadOnlyMimeAppsListAlertsAndChangesNothing) {
  // Storing a default first makes sure there is a list to protect and a current item to return to.
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("squasher", "zip"));
  const QString list = DesktopApplications::userMimeAppsList();
  QByteArray before;
  if (::geteuid() == 0) {
    // Permissions do not bind root: a folder in the list's place cannot be written either.
    QFile::remove(list);
    ASSERT_TRUE(QDir().mkpath(list));
  } else {
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    before = f.readAll();
    f.close();
    QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  }
  // Read only after the list has been locked or replaced. As root the stored default has just been
  // removed with the file, so the expected name need not be squasher.
  const QString current = WorkspaceAdditions::defaultApplicationNameForFileExtension("zip");
  FileTypesPage* page = open();
  QComboBox* zip = page->popUpForExtension("zip");
  EXPECT_EQ(zip->currentText(), current);
  prompter.expectAlert(kAlert, "OK");
  choose(page, zip, "packer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }));
  // The pop-up had already moved to packer, so this shows that the page puts it back after the
  // failure.
  EXPECT_EQ(zip->currentText(), current);
  EXPECT_EQ(WorkspaceAdditions::defaultApplicationNameForFileExtension("zip"), current);
  // Empty when running as root, where a folder has taken the file's place and there are no bytes
  // to compare.
  if (!before.isEmpty()) {
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }
}

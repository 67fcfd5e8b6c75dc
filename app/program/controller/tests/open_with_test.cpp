// Open With over a sandboxed XDG folder: the applications and the default of an extension, setting the
// default as `xdg-mime query default` then reads it, the submenu's order, and desktop-entry launching
// that expands Exec codes into arguments without a shell.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "base/shell/WorkspaceAdditions.h"
#include "platform/DesktopApplications.h"
#include "platform/UserDefaults.h"
#include "program/controller/MenuAdditions.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

// Gives each test its own desktop: application entries under XDG_DATA_HOME, plus system data and
// config folders that hold nothing but a link to the MIME database. The tests set and read
// defaults through WorkspaceAdditions, build menus through MenuAdditions and launch through
// DesktopApplications, with the real xdg-mime as an independent reader. The environment is
// process-wide, so TearDown puts back what SetUp replaced.
class OpenWith : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
    const QString root = qvtest::TestRoot();
    apps = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QDir().mkpath(apps);
    QDir().mkpath(root + "/sysdata");
    // The system's MIME database without the system's applications.
    QFile::link("/usr/share/mime", root + "/sysdata/mime");
    // Stays empty, so no system-wide default application can compete with the one a test sets.
    QDir().mkpath(root + "/etcxdg");
    savedDataDirs = qgetenv("XDG_DATA_DIRS");
    savedConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // Set in the process environment, so both the code called here and the xdg-mime child process
    // see the same folders.
    qputenv("XDG_DATA_DIRS", (root + "/sysdata").toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + "/etcxdg").toUtf8());
    // xdg-mime accepts an entry only when its program exists.
    entry("archiver.desktop", "Archiver", "ls %U", "application/zip;application/x-7z-compressed;");
    entry("unpacker.desktop", "Unpacker", "true %f", "application/zip;");
    entry("quova.desktop", "Quova", "echo %F", "application/zip;application/x-lha;");
    // Claims zip like the three others, but NoDisplay keeps it out of the list the submenu test
    // expects.
    entry("hidden.desktop", "Hidden", "hidden %f", "application/zip;", "NoDisplay=true\n");
  }
  void TearDown() override {
    qputenv("XDG_DATA_DIRS", savedDataDirs);
    qputenv("XDG_CONFIG_DIRS", savedConfigDirs);
    UserDefaults::setStandard(nullptr);
  }
  // The extra text follows the MimeType line as it is, so it must bring its own newline. The file
  // is closed when the function returns, so the entry is complete on disk before anything reads
  // it.
  void entry(const QString& id, const QString& name, const QString& exec, const QString& mimes, const QString& extra = {}) {
    QFile f(apps + "/" + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n%4").arg(name, exec, mimes, extra).toUtf8());
  }
  QString xdgMimeDefault(const QString& mime) {
    QProcess p;
    p.start("xdg-mime", {"query", "default", mime});  // reads the same environment
    // On a timeout or a failed start the output is empty, and the caller's comparison fails
    // instead of hanging.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }
  QString apps;
  QByteArray savedDataDirs, savedConfigDirs;
};

}  // namespace

TEST_F(OpenWith, TheDefaultWeSetIsTheOneXdgMimeReads) {
  if (std::system("command -v xdg-mime >/dev/null") != 0) GTEST_SKIP() << "xdg-mime missing";
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("unpacker", "zip"));
  EXPECT_EQ(WorkspaceAdditions::defaultApplicationNameForFileExtension("zip"), "unpacker");
  EXPECT_EQ(xdgMimeDefault("application/zip"), "unpacker.desktop");
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("archiver", "zip"));  // replaces, keeps one line
  EXPECT_EQ(xdgMimeDefault("application/zip"), "archiver.desktop");
  // This call gives the entry's full path, while the name variant above gives the file name
  // without its suffix.
  EXPECT_EQ(WorkspaceAdditions::defaultApplicationForFileExtension("zip"), apps + "/archiver.desktop");
  QFile list(DesktopApplications::userMimeAppsList());
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  // Counts over the whole file, whatever the section, so a leftover line from the first setting
  // would make it 2.
  EXPECT_EQ(QString::fromUtf8(list.readAll()).count("application/zip="), 1);

  // True does not prove a change here, hence the second query that still finds the archiver.
  EXPECT_TRUE(WorkspaceAdditions::setDefaultApplication("no such app", "zip"));  // nothing matched: unchanged
  EXPECT_EQ(xdgMimeDefault("application/zip"), "archiver.desktop");
  // Only the quova entry claims application/x-lha, so this also checks the step from the extension
  // to its MIME type.
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("quova", "lha"));
  EXPECT_EQ(xdgMimeDefault("application/x-lha"), "quova.desktop");
}

TEST_F(OpenWith, TheSubmenuListsTheDefaultFirstAndThisApplicationLast) {
  ASSERT_TRUE(WorkspaceAdditions::setDefaultApplication("unpacker", "zip"));
  const auto list = WorkspaceAdditions::applicationListForFileExtension("zip");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, (QStringList{apps + "/unpacker.desktop", apps + "/archiver.desktop", apps + "/quova.desktop",
                                apps + "/quova.desktop"}));  // listed, and appended as this application
  std::unique_ptr<QMenu> menu(MenuAdditions::submenuForOpenWithFileExtension("zip", MenuAdditions::OpenWithTarget::FilesPane));
  QStringList items;
  for (QAction* a : menu->actions()) items << (a->isSeparator() ? QString("---") : a->text());
  // The default stands alone above the separator. Titles are the entries' file names without
  // suffix, not their Name values, which are capitalised.
  EXPECT_EQ(items, (QStringList{"unpacker", "---", "archiver", "quova", "quova"}));
  EXPECT_EQ(menu->actions()[0]->data().toString(), apps + "/unpacker.desktop");
  EXPECT_EQ(menu->actions()[0]->property("quovaAction").toString(), "openSelectionInExpandedWith:");

  // No application means no value rather than an empty list, and the submenu turns that into one
  // disabled item.
  EXPECT_FALSE(WorkspaceAdditions::applicationListForFileExtension("foo").has_value());
  std::unique_ptr<QMenu> none(MenuAdditions::submenuForOpenWithFileExtension("foo", MenuAdditions::OpenWithTarget::ArchivePane));
  ASSERT_EQ(none->actions().size(), 1);
  EXPECT_EQ(none->actions()[0]->text(), "<None>");
  EXPECT_FALSE(none->actions()[0]->isEnabled());

  std::unique_ptr<QMenu> share(MenuAdditions::submenuForShareViaClipboard());
  QStringList titles;
  for (QAction* a : share->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"Using Linkora...", "Using Dropbox...", "Using Google Drive...", "Using OneDrive..."}));
}

TEST_F(OpenWith, ExecCodesBecomeArgumentsWithoutAShell) {
  DesktopEntry e;
  e.name = "Viewer";
  e.path = "/apps/viewer.desktop";
  e.icon = "viewer";
  const QStringList files = {"/home/u/a b.zip", "/home/u/$(touch x).zip"};
  // With two files, %F passes both but %f only the first; %U turns each into a file URL, so the
  // space in "a b.zip" becomes %20. %% gives one percent sign, %d vanishes, and an unclosed quote
  // yields no arguments at all.
  const struct { const char* exec; QStringList args; } cases[] = {
      {"viewer --open %F", {"viewer", "--open", files[0], files[1]}},
      {"viewer %f", {"viewer", files[0]}},
      {"\"/opt/my viewer/bin\" %U", {"/opt/my viewer/bin", "file:///home/u/a%20b.zip", "file:///home/u/$(touch%20x).zip"}},
      {"viewer --name=%c %i %k 100%%", {"viewer", "--name=Viewer", "--icon", "viewer", "/apps/viewer.desktop", "100%"}},
      {"viewer \"quoted \\\"arg\\\"\" %d", {"viewer", "quoted \"arg\""}},
      {"viewer \"unterminated", {}},
  };
  for (const auto& c : cases) {
    e.exec = c.exec;
    EXPECT_EQ(DesktopApplications::commandLine(e, files), c.args) << c.exec;
  }
  // Launching runs the program itself: a file name that looks like a command stays a name.
  const QString dir = qvtest::TestRoot() + "/launch";
  QDir().mkpath(dir);
  DesktopEntry touch;
  touch.exec = "touch %F";
  const QString odd = dir + "/a'b\"c $(echo x) `x`;.zip";  // a shell would have changed this name
  ASSERT_TRUE(DesktopApplications::launch(touch, {odd}));
  QElapsedTimer t;
  // The launched program runs on its own, so the file may appear after launch has returned; poll
  // for up to ten seconds.
  t.start();
  while (!QFileInfo::exists(odd) && t.elapsed() < 10000) QTest::qWait(20);
  EXPECT_TRUE(QFileInfo::exists(odd));
  // Exactly one file shows that the name was not split at its spaces into several arguments.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1);
}

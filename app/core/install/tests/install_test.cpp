// The per-user installation from the build folder: the copy with its marker, the desktop entry, the
// default handlers, the service menus and "localVersion"; Uninstall removes all of it. Also the install
// patterns, the entry's Exec for paths with special characters, the refusals (an unmarked target, a
// folder in the way), the target's fixed name, the service menus' count rule, relaunching the installed
// copy (which touches nothing), the instance lock let go before the copy starts, and the administrator
// helper's answers through a stand-in pkexec.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "base/shell/QXLogger.h"
#include "base/shell/WorkspaceAdditions.h"
#include "core/install/AdminHelper.h"
#include "core/install/AppFolder.h"
#include "core/install/DesktopIntegration.h"
#include "core/install/QXAppSetup.h"
#include "core/install/ServiceMenus.h"
#include "platform/DesktopApplications.h"
#include "platform/InstanceChannel.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/ScriptedPrompter.h"

using namespace quova;

namespace {

// Waits up to a minute and returns standard output followed by standard error, trimmed so that a
// one-line answer can be compared directly. The status is the exit code, or -1 when the program
// crashed.
QString RunTool(const QString& program, const QStringList& args, int* status = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  if (status != nullptr) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// Creates missing parent folders and truncates an existing file, so a test can plant a file at any
// depth. The ASSERT leaves only this helper: a failed open marks the test as failed, but the
// caller goes on.
void Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

// Installs into the real folders under the process's HOME and replaces only what would disturb the
// test run: alerts go to the scripted prompter, while quitting and launching are merely noted in
// the members below.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The defaults of this test's own HOME, not those an earlier test left in the process.
    UserDefaults::setStandard(nullptr);
    Prompter::setShared(&prompter);
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    home = QDir::homePath();
    QCoreApplication::setApplicationVersion("2.9");
    // Both hooks capture this fixture while the set-up object is shared by the tests, so each
    // SetUp puts its own hooks in place of those of the test before.
    QXAppSetup::appSetup().setTerminator([this] { ++terminated; });
    QXAppSetup::appSetup().setLauncher([this](const QString& program, const QStringList&) {
      launched << program;
      return true;
    });
  }
  void TearDown() override {
    Prompter::setShared(nullptr);
    // An alert that a test announced but that never came up is still in the script at this point
    // and fails the test.
    EXPECT_EQ(prompter.remaining(), 0u);
    UserDefaults::setStandard(nullptr);
  }
  QString target() const { return home + "/.local/opt/Quova"; }
  QString dataHome() const { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
  // The extraction reports through a callback, so the event loop has to run until it fires. The
  // callback's bool is ignored; the tests judge by the items found on disk.
  void WaitForMenus() {
    bool done = false;
    QXAppSetup::appSetup().installContextMenu([&](bool) { done = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
  }
  // A small app folder of ours named `name`, with a program that is a shell script.
  QString MakeAppFolder(const QString& name) {
    const QString folder = home + "/src/" + name;
    Write(folder + "/bin/quova", "#!/bin/sh\n");
    QFile(folder + "/bin/quova").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The marker holds the identifier on its first line and the version on its second. Without it
    // the folder would not count as one of ours.
    Write(folder + "/share/quova/app-id", "com.quova.Quova-Mac\n2.9\n");
    // Takes the MIME package from the build folder when it has one, and otherwise writes an empty
    // file, so the path exists in either case.
    Write(folder + "/share/quova/mime/quova.xml", QFile(QV_BINARY_DIR "/share/quova/mime/quova.xml").exists() ? [] {
      QFile f(QV_BINARY_DIR "/share/quova/mime/quova.xml");
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }() : QByteArray());
    return folder;
  }

  // Every file of the installation with its modification time.
  QMap<QString, QDateTime> installedFiles() const {
    QMap<QString, QDateTime> out;
    // The installation is a mix of folder trees and single files, so a root may be either. One
    // that does not exist adds nothing to the map.
    QStringList roots{target(), dataHome() + "/mime", WorkspaceAdditions::ownDesktopEntryPath(),
                      DesktopApplications::userMimeAppsList()};
    roots += ServiceMenus::installedItems();
    for (const QString& r : roots) {
      const QFileInfo info(r);
      if (info.isFile()) out.insert(r, info.lastModified());
      if (!info.isDir()) continue;
      // Hidden and system entries are asked for as well, so dot files and broken links are part of
      // the comparison.
      QDirIterator it(r, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        it.next();
        out.insert(it.filePath(), it.fileInfo().lastModified());
      }
    }
    return out;
  }

  ScriptedPrompter prompter;
  QString home;
  // How often the terminator ran; the process itself keeps running.
  int terminated = 0;
  // Programs handed to the launcher, in order. Their arguments are not kept.
  QStringList launched;
};

// The order matters: the pattern is 0 before anything is recorded, and becomes 1 only after the
// copy, setInstallInfo and the menus. The entry, the handlers and the menus are checked between
// that point and the uninstall, which takes them away again.
TEST_F(InstallTest, InstallFromTheBuildFolderThenUninstallRemovesEverything) {
  ASSERT_TRUE(AppFolder::isMarked(QV_BINARY_DIR)) << "the build folder lacks share/quova/app-id";
  QXAppSetup& setup = QXAppSetup::appSetup();
  EXPECT_EQ(setup.appInstallPattern(), 0);
  ASSERT_TRUE(setup.installInApplications()) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(AppFolder::isMarked(target()));
  EXPECT_TRUE(QFileInfo(target() + "/bin/quova").isExecutable());
  EXPECT_TRUE(QFileInfo::exists(target() + "/share/quova/services.zip"));
  setup.setInstallInfo();
  WaitForMenus();
  EXPECT_EQ(UserDefaults::standard().stringForKey("localVersion"), "2.9");
  EXPECT_EQ(setup.appInstallPattern(), 1);

  const QString entry = WorkspaceAdditions::ownDesktopEntryPath();
  ASSERT_TRUE(QFileInfo::exists(entry));
  // The validator is optional: on a machine without it the check is skipped, not failed.
  if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
    int status = -1;
    const QString out = RunTool("desktop-file-validate", {entry}, &status);
    EXPECT_EQ(status, 0) << out.toStdString();
  }
  EXPECT_TRUE(DesktopIntegration::entryNamesCopy(target()));
  // Wrong answers are gathered instead of asserted one by one, so a single run names each type
  // that has another default.
  QStringList missing;
  for (const QString& type : DesktopIntegration::handledMimeTypes()) {
    int status = -1;
    const QString answer = RunTool("xdg-mime", {"query", "default", type}, &status);
    if (answer != "quova.desktop") missing << type + " -> " + answer;
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
  // Only archive and disk-image types are claimed: a ".vhd" is also VHDL source, which stays another
  // program's.
  QFile entryFile(entry);
  ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
  const QString entryText = QString::fromUtf8(entryFile.readAll());
  EXPECT_TRUE(entryText.contains("application/x-vhd-disk;")) << entryText.toStdString();
  EXPECT_FALSE(entryText.contains("text/")) << entryText.toStdString();
  EXPECT_NE(RunTool("xdg-mime", {"query", "default", "text/x-vhdl"}), "quova.desktop");
  QFile defaults(DesktopApplications::userMimeAppsList());
  ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
  // Looks at single lines because a text type may rightly be in this list for another program;
  // only a line that names quova.desktop must not begin with one.
  for (const QByteArray& line : defaults.readAll().split('\n')) {
    if (line.contains("quova.desktop")) {
      EXPECT_FALSE(line.startsWith("text/")) << line.constData();
    }
  }
  const QStringList menus = ServiceMenus::installedItems();
  EXPECT_EQ(menus.size(), 5) << menus.join(", ").toStdString();
  for (const QString& m : menus) EXPECT_TRUE(QFileInfo(m).isExecutable()) << m.toStdString();
  EXPECT_TRUE(QFileInfo::exists(dataHome() + "/mime/packages/quova.xml"));

  // A stored preference planted before the uninstall, so that its absence afterwards shows that
  // settings are removed along with the files.
  UserDefaults::standard().setBool("firstUseAskMeNextTime", false);
  // The checks follow after all four calls, so they prove the sum of the steps and not which step
  // removes what.
  ASSERT_TRUE(setup.uninstallFromApplications());
  setup.uninstallFromDock();
  setup.uninstallContextMenu();
  setup.cleanup();
  EXPECT_FALSE(QFileInfo::exists(target()));
  EXPECT_FALSE(QFileInfo::exists(entry));
  EXPECT_FALSE(QFileInfo::exists(dataHome() + "/mime/packages/quova.xml"));
  EXPECT_TRUE(ServiceMenus::installedItems().isEmpty());
  EXPECT_FALSE(UserDefaults::standard().contains("firstUseAskMeNextTime"));
  // A list that is gone passes too, since a missing file cannot name the entry.
  QFile list(DesktopApplications::userMimeAppsList());
  if (list.open(QIODevice::ReadOnly)) {
    EXPECT_FALSE(list.readAll().contains("quova.desktop"));
  }
}

// The program as the build makes it: building quova builds the administrator helper beside it (run.sh
// builds only quova), and the program finds its libraries beside itself, never in the build tree, here
// and in the installed copy.
TEST_F(InstallTest, TheProgramComesWithItsHelperAndLooksForLibrariesOnlyBesideItself) {
  const QString build = QString::fromUtf8(QV_BINARY_DIR);
  // Only a Ninja build folder can be asked for a target's inputs. With another generator this part
  // is skipped and the check for the helper file below still applies.
  if (QFileInfo::exists(build + "/build.ninja")) {
    const QStringList inputs = RunTool("ninja", {"-C", build, "-t", "inputs", "bin/quova"}).split('\n');
    EXPECT_TRUE(inputs.contains("bin/quova-admin-helper")) << "building quova does not build its helper";
  }
  EXPECT_TRUE(QFileInfo(build + "/bin/quova-admin-helper").isExecutable());
  ASSERT_TRUE(QXAppSetup::appSetup().installInApplications()) << prompter.log().join("\n").toStdString();
  // The loader replaces $ORIGIN with the folder of the program itself, so bin/../lib is found
  // wherever the app folder is placed. The build path anywhere in the dynamic section would tie
  // the installed copy to the build tree, hence the second check.
  for (const QString& program : {build + "/bin/quova", target() + "/bin/quova"}) {
    const QString dynamic = RunTool("readelf", {"-d", program});
    EXPECT_TRUE(dynamic.contains("Library runpath: [$ORIGIN/../lib]")) << program.toStdString() << "\n" << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(build)) << program.toStdString();
  }
  EXPECT_TRUE(QFileInfo(target() + "/bin/quova-admin-helper").isExecutable());
}

// The pattern compares the recorded version with the running one: 0 for nothing recorded, 1 for
// equal, 2 when the running one is newer, 3 when it is older. From 2.9 to 2.10 gives 2 because 10
// is greater than 9, although as text "2.10" sorts before "2.9". From 3.0.1 to 3.0 gives 3,
// because the extra part makes the recorded version the newer one.
TEST_F(InstallTest, PatternsCompareDigitRunsAsNumbers) {
  const struct {
    const char* recorded;
    const char* running;
    int pattern;
  } cases[] = {{"", "2.9", 0}, {"2.9", "2.9", 1}, {"2.9", "2.10", 2}, {"2.10", "2.9", 3}, {"9.9", "10.2", 2}, {"3.0.1", "3.0", 3}};
  for (const auto& c : cases) {
    // An empty string in the table stands for a key that is absent, so the other branch removes it
    // instead of storing an empty value.
    if (*c.recorded) UserDefaults::standard().setObject("localVersion", QString(c.recorded));
    else UserDefaults::standard().removeObject("localVersion");
    QCoreApplication::setApplicationVersion(c.running);
    EXPECT_EQ(QXAppSetup::appSetup().appInstallPattern(), c.pattern) << c.recorded << " " << c.running;
  }
}

TEST_F(InstallTest, TheTargetIsAlwaysQuovaWhateverTheSourceFolderIsCalled) {
  const QString source = MakeAppFolder("Documents");
  ASSERT_TRUE(QXAppSetup::appSetup().installAppInApplicationsFolder(source));
  EXPECT_TRUE(AppFolder::isMarked(target()));
  EXPECT_FALSE(QFileInfo::exists(home + "/.local/opt/Documents"));
  // A reinstall replaces the marked copy.
  Write(target() + "/share/quova/old-only", "x");
  // The source has no "old-only" file, so its disappearance shows that the old tree is replaced
  // and not merged with the new one.
  ASSERT_TRUE(QXAppSetup::appSetup().installAppInApplicationsFolder(source));
  EXPECT_FALSE(QFileInfo::exists(target() + "/share/quova/old-only"));
  // Hidden entries are listed too, so a temporary or backup folder left behind by the replacement
  // would fail here.
  EXPECT_TRUE(QDir(home + "/.local/opt").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) == QStringList{"Quova"});
}

// Reads the entry's Exec program back as a desktop reads it: the string escapes, then the quoting,
// then the doubled %.
QString ExecProgram(const QString& entryPath) {
  QFile f(entryPath);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString value;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("Exec=")) value = QString::fromUtf8(line.mid(5));
  // The first layer undoes the escapes of the desktop file's strings, the second those inside the
  // quotes. Four backslashes in the file become two here and a single one in the loop below.
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const QChar c = value[++i];
      unescaped += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == 'r' ? QChar('\r') : c;
    } else {
      unescaped += value[i];
    }
  }
  QString program;
  qsizetype i = 0;
  // Inside quotes a backslash protects the character after it, so an escaped quote does not end
  // the program. Without quotes the program ends at the first space.
  if (unescaped.startsWith('"')) {
    for (i = 1; i < unescaped.size() && unescaped[i] != '"'; ++i) {
      if (unescaped[i] == '\\' && i + 1 < unescaped.size()) ++i;
      program += unescaped[i];
    }
  } else {
    program = unescaped.section(' ', 0, 0);
  }
  // The percent sign comes last because its doubling belongs to the Exec field codes, not to the
  // quoting: "50%% off" reads back as "50% off".
  return program.replace("%%", "%");
}

// Each path is written by writeEntry and read back by ExecProgram, so the escaping must survive
// the whole round trip. The names cover a space, a percent sign in the middle and at the end, a
// backslash, quotes, a dollar sign and backticks. Every round writes to the same entry path, and
// no program has to exist in the folder.
TEST_F(InstallTest, TheEntryNamesAProgramWhosePathHasSpecialCharacters) {
  for (const QString& name : {QStringLiteral("plain"), QStringLiteral("50% off"), QStringLiteral("a\\b \"c\" $d`e`"),
                              QStringLiteral("100%")}) {
    SCOPED_TRACE(name.toStdString());
    const QString folder = home + "/apps/" + name;
    QString error;
    ASSERT_TRUE(DesktopIntegration::writeEntry(folder, &error)) << error.toStdString();
    EXPECT_EQ(ExecProgram(WorkspaceAdditions::ownDesktopEntryPath()), folder + "/bin/quova");
    EXPECT_TRUE(DesktopIntegration::entryNamesCopy(folder));
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
      int status = -1;
      const QString out = RunTool("desktop-file-validate", {WorkspaceAdditions::ownDesktopEntryPath()}, &status);
      EXPECT_EQ(status, 0) << out.toStdString();
    }
  }
}

TEST_F(InstallTest, AnUnmarkedTargetIsRefusedAndLeftUntouched) {
  // The target exists but carries no marker, so it has to be taken for the user's own folder.
  Write(target() + "/notes.txt", "mine");
  prompter.expectAlert("Error installing application", "OK");
  EXPECT_FALSE(QXAppSetup::appSetup().installAppInApplicationsFolder(MakeAppFolder("Quova")));
  EXPECT_TRUE(QFileInfo::exists(target() + "/notes.txt"));
  // A marker written before the refusal would make the folder look like one of ours, and a later
  // uninstall would then delete the user's files.
  EXPECT_FALSE(QFileInfo::exists(AppFolder::markerPath(target())));
  // Uninstall refuses it too.
  prompter.expectAlert("Error installing application", "OK");
  EXPECT_FALSE(QXAppSetup::appSetup().uninstallFromApplications());
  EXPECT_TRUE(QFileInfo::exists(target() + "/notes.txt"));
  // The lower call refuses by itself, without relying on its callers, and takes a null error
  // pointer.
  EXPECT_FALSE(AppFolder::removeMarked(target(), nullptr));
}

TEST_F(InstallTest, AnUnwritableTargetShowsItsRealErrorAndRecordsNothing) {
  // With a plain file as the parent, creating the folder fails even for root, which a read-only
  // folder would not ensure.
  Write(home + "/blocked", "a file where the folder should be");
  // This key moves the target away from its default under .local/opt.
  UserDefaults::standard().setObject("QuovaInstalledLocation", home + "/blocked/Quova");
  prompter.expectAlert("Error installing application", "OK");
  EXPECT_FALSE(QXAppSetup::appSetup().installAppInApplicationsFolder(MakeAppFolder("Quova")));
  const QStringList log = prompter.log();
  ASSERT_FALSE(log.isEmpty());
  // The alert has to name the path that failed. The cause is not a full disk, so the text must not
  // speak of space either.
  EXPECT_TRUE(log.join("\n").contains(home + "/blocked")) << log.join("\n").toStdString();
  EXPECT_FALSE(log.join("\n").contains("enough space"));
  // With no version recorded the pattern stays 0, so the next start still sees the program as not
  // installed.
  EXPECT_FALSE(UserDefaults::standard().contains("localVersion"));
}

// Exactly five present items are taken for a set to be replaced by the extracted one, while with
// six nothing is extracted and nothing removed.
TEST_F(InstallTest, FiveMenusAreExtractedAgainSixAreNot) {
  for (int present : {5, 6}) {
    // Clears the five menus that the first round extracted; otherwise the second round would start
    // with eleven items instead of six.
    ServiceMenus::uninstall();
    QStringList made;
    for (int i = 0; i < present; ++i) {
      // Spreads the items over three folders: five give 2, 2 and 1, six give 2 each. The rule
      // therefore has to count across the folders, not within one.
      const QString p = ServiceMenus::folders()[i % 3] + QString("/Quova stale %1").arg(i);
      Write(p, "stale");
      made << p;
    }
    WaitForMenus();
    const QStringList items = ServiceMenus::installedItems();
    if (present == 5) {
      EXPECT_EQ(items.size(), 5) << items.join(", ").toStdString();
      // Five items would also be found if nothing had happened, so the stale names must be gone as
      // well.
      for (const QString& p : made) EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();
    } else {
      EXPECT_EQ(items.size(), 6);
      for (const QString& p : made) EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    }
  }
}

TEST_F(InstallTest, TheOlderEditionAlertComesBackAtEachSetUp) {
  // A folder of this name counts as the older edition even without a marker.
  Write(home + "/.local/opt/Quova Mac/readme", "old");
  // The second run shows that the alert is not remembered: each set-up shows it, asks to quit once
  // more and records no version.
  for (int run = 0; run < 2; ++run) {
    prompter.expectAlert("\"Quova\" is already installed", "OK");
    QXAppSetup::appSetup().setInstallInfo();
    EXPECT_EQ(terminated, run + 1);
    EXPECT_FALSE(UserDefaults::standard().contains("localVersion"));
  }
  // An unmarked older edition is never removed.
  QXAppSetup::appSetup().uninstallQuovaV2();
  EXPECT_TRUE(QFileInfo::exists(home + "/.local/opt/Quova Mac/readme"));
}

TEST_F(InstallTest, RelaunchingTheInstalledCopyGivesPatternOneAndTouchesNothing) {
  QXAppSetup& setup = QXAppSetup::appSetup();
  ASSERT_TRUE(setup.installInApplications()) << prompter.log().join("\n").toStdString();
  // The copy's own version, as the copy records it at its set-up.
  QFile marker(AppFolder::markerPath(target()));
  ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
  // The version is the marker's second line. A marker with one line gives an empty string here,
  // which the next assertion catches.
  const QString version = QString::fromUtf8(marker.readAll()).split('\n').value(1).trimmed();
  ASSERT_FALSE(version.isEmpty());
  // The version recorded below must be the one the copy reports about itself; otherwise the copy
  // would find a different pattern and set itself up again.
  QCoreApplication::setApplicationVersion(version);
  bool setUp = false;
  setup.setInstallInfo([&] { setUp = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return setUp; }, 30000));
  EXPECT_EQ(setup.appInstallPattern(), 1);
  // The copy runs as another process and cannot see this one's memory, so the recorded version has
  // to be stored before it starts.
  UserDefaults::standard().synchronize();
  const QMap<QString, QDateTime> before = installedFiles();
  // Guards against an empty comparison: with no files found, nothing could appear changed.
  ASSERT_GT(before.size(), 10);
  QTest::qWait(1100);  // a rewrite would show in any clock's resolution

  // The installed program itself, started as the desktop starts it: its launch sets up nothing again.
  QProcess copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Lets the real program start on a machine without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  copy.setProcessEnvironment(env);
  copy.start(target() + "/bin/quova", {});
  ASSERT_TRUE(copy.waitForStarted());
  // Reads the file anew at each poll; a log that does not exist yet counts as empty.
  const auto log = [] {
    QFile f(QXLogger::defaultPath());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  // Waits for the launch to get as far as a document, so that any set-up work at start has had its
  // chance to touch files.
  EXPECT_TRUE(QTest::qWaitFor([&] { return log().contains("New document"); }, 30000))
      << log().toStdString() << copy.readAllStandardError().toStdString();
  copy.terminate();
  // The second snapshot is taken only after the copy has ended, so anything it writes while
  // quitting is included.
  EXPECT_TRUE(copy.waitForFinished(20000));
  QStringList changed;
  const QMap<QString, QDateTime> after = installedFiles();
  // A deleted file is reported too: value() then gives an invalid time, which differs from the one
  // recorded.
  for (auto it = before.begin(); it != before.end(); ++it)
    if (after.value(it.key()) != it.value()) changed << it.key();
  for (const QString& added : after.keys())
    if (!before.contains(added)) changed << added + " (new)";
  EXPECT_TRUE(changed.isEmpty()) << changed.join("\n").toStdString();
  EXPECT_EQ(UserDefaults::standard().stringForKey("localVersion"), version);
}

TEST_F(InstallTest, LaunchingTheCopyLetsGoOfTheInstanceFirstThenStartsItAndQuits) {
  // As the program wires it: the instance lock and its socket are released before the copy starts,
  // so the copy becomes the running instance.
  InstanceChannel channel;
  QString error;
  ASSERT_TRUE(channel.listen(&error)) << error.toStdString();
  // Without this the later "not reachable" would prove nothing, since the instance might never
  // have been reachable.
  ASSERT_TRUE(InstanceChannel::instanceReachable());
  QXAppSetup::appSetup().setReleaseInstance([&channel] { channel.close(); });
  // The start values are all the wrong answers, so a launcher that is never called fails the
  // expectations.
  bool reachableAtLaunch = true, copyCouldListen = false;
  int terminatedAtLaunch = -1;
  QXAppSetup::appSetup().setLauncher([&](const QString& program, const QStringList&) {
    launched << program;
    reachableAtLaunch = InstanceChannel::instanceReachable();
    // Plays the part of the started copy: it can listen only if the lock and the socket are
    // already free.
    InstanceChannel next;
    copyCouldListen = next.listen();
    next.close();
    // Zero at this moment and one after the call together show that quitting comes after the
    // launch.
    terminatedAtLaunch = terminated;
    return true;
  });
  QXAppSetup::appSetup().launchInstalledAppAndTerminate();
  // The hook refers to the local channel, and the set-up object outlives this test, so the hook is
  // taken out before the channel is destroyed.
  QXAppSetup::appSetup().setReleaseInstance({});
  EXPECT_EQ(launched, QStringList{target() + "/bin/quova"});
  EXPECT_FALSE(reachableAtLaunch);
  EXPECT_TRUE(copyCouldListen);
  EXPECT_EQ(terminatedAtLaunch, 0);
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(channel.isListening());
}

// pkexec on PATH is a stand-in that answers as the test says.
class AdminHelperTest : public InstallTest {
 protected:
  // The folder is put in front of PATH, so this script is found before a real pkexec while the
  // other tools stay available. A second call overwrites the script with a new answer. Giving both
  // locations the same folder makes the target the system one, which is the case that goes through
  // the helper.
  void StandIn(const QString& body) {
    const QString bin = home + "/fakebin";
    Write(bin + "/pkexec", ("#!/bin/sh\n" + body + "\n").toUtf8());
    QFile(bin + "/pkexec").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
    UserDefaults::standard().setObject("QuovaSystemLocation", home + "/system/Quova");
    UserDefaults::standard().setObject("QuovaInstalledLocation", home + "/system/Quova");
  }
};

TEST_F(AdminHelperTest, TheHelpersReplyDecides) {
  // pkexec exits with 126 when the user dismisses the authentication dialog. For the rest, exit
  // code and text must agree: 0 without "ok" is a failure, and so is 0 with an error line. The
  // error text comes back without its prefix and line end.
  EXPECT_TRUE(AdminHelper::interpret(126, "").cancelled);
  EXPECT_TRUE(AdminHelper::interpret(0, "ok\n").ok);
  EXPECT_FALSE(AdminHelper::interpret(0, "").ok);
  EXPECT_EQ(AdminHelper::interpret(1, "error: disk full\n").error, "disk full");
  EXPECT_FALSE(AdminHelper::interpret(0, "error: x\n").ok);

  // Cancelled: no alert after the authentication alert, nothing copied.
  StandIn("exit 126");
  prompter.expectAlert("The item Quova can't be moved.", "Authenticate");
  EXPECT_FALSE(QXAppSetup::appSetup().installAppInApplicationsFolder(MakeAppFolder("Quova")));
  EXPECT_FALSE(QFileInfo::exists(home + "/system/Quova"));
  // "Cancel" in the authentication alert runs nothing.
  StandIn("touch \"$HOME/ran\"; exit 0");
  prompter.expectAlert("The item Quova can't be moved.", "Cancel");
  EXPECT_FALSE(QXAppSetup::appSetup().installAppInApplicationsFolder(MakeAppFolder("Quova")));
  // The script would have created this file, so its absence shows that it never ran.
  EXPECT_FALSE(QFileInfo::exists(home + "/ran"));
}

// Without pkexec the system install says so at once: nobody is asked to authenticate for nothing.
TEST_F(AdminHelperTest, WithoutPkexecTheSystemInstallSaysSoBeforeAskingToAuthenticate) {
  // Called for its location settings; the PATH it prepares is replaced just below.
  StandIn("exit 0");
  const QByteArray path = qgetenv("PATH");
  // This folder is never created, so no program can be found by name.
  qputenv("PATH", (home + "/empty-bin").toUtf8());
  prompter.expectAlert("Error installing application", "OK");
  EXPECT_FALSE(QXAppSetup::appSetup().installAppInApplicationsFolder(MakeAppFolder("Quova")));
  qputenv("PATH", path);
  const QString log = prompter.log().join("\n");
  EXPECT_TRUE(log.contains("needs pkexec")) << log.toStdString();
  EXPECT_FALSE(log.contains("can't be moved")) << log.toStdString();
  EXPECT_FALSE(QFileInfo::exists(home + "/system/Quova"));
}

TEST_F(AdminHelperTest, AFailedRemovalShowsTheHelpersErrorAndKeepsTheCopy) {
  StandIn("echo 'error: the folder is busy'; exit 1");
  // The marker makes this a copy that may be removed. Without it the uninstall would be refused
  // before the helper is asked, as in the test for an unmarked target.
  Write(home + "/system/Quova/share/quova/app-id", "com.quova.Quova-Mac\n2.9\n");
  prompter.expectAlert("Error installing application", "OK");
  EXPECT_FALSE(QXAppSetup::appSetup().uninstallFromApplications());
  EXPECT_TRUE(prompter.log().join("\n").contains("the folder is busy")) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(QFileInfo::exists(home + "/system/Quova/share/quova/app-id"));
  // The arguments are those given to pkexec, so $2 is the word after the program to run. The
  // script removes nothing: success rests on its reply alone.
  StandIn("[ \"$2\" = remove ] && echo ok");
  EXPECT_TRUE(QXAppSetup::appSetup().uninstallFromApplications());
}

}  // namespace

// User defaults: the registered layer is read but never written, a user value hides it and deleting the
// value brings it back, path keys survive the INI file, URLs are kept as text, the change signal, and the
// save: changes reach the file through the event loop from the writing thread, even while other threads set
// the environment, readers see every write, another program's write is taken in, nothing is lost at the end;
// a file that cannot be read is never written over.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

TEST(UserDefaults, RegisteredValuesAreReadButNeverWritten) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);  // the test environment seeds one; this store starts empty
  {
    UserDefaults d(ini);
    d.registerDefaults({{"flag", true}, {"count", 3}, {"name", "x"}});
    EXPECT_TRUE(d.boolForKey("flag"));
    EXPECT_EQ(d.integerForKey("count"), 3);
    EXPECT_EQ(d.stringForKey("name"), "x");
    EXPECT_FALSE(d.hasUserValue("flag"));
    d.synchronize();
  }
  EXPECT_FALSE(QFile::exists(ini) && QFile(ini).size() > 0);
}

TEST(UserDefaults, UserValueHidesRegisteredAndRemovalRestoresIt) {
  const QString ini = UserDefaults::standardPath();
  {
    UserDefaults d(ini);
    d.registerDefaults({{"prefsDefaultFormat", 0}, {"prefsUpdateNotify", true}});
    d.setInteger("prefsDefaultFormat", 2);
    d.setBool("prefsUpdateNotify", false);
    EXPECT_EQ(d.integerForKey("prefsDefaultFormat"), 2);
  }
  UserDefaults again(ini);  // values come back from the file, typed by the getter
  again.registerDefaults({{"prefsDefaultFormat", 0}, {"prefsUpdateNotify", true}});
  EXPECT_EQ(again.integerForKey("prefsDefaultFormat"), 2);
  EXPECT_FALSE(again.boolForKey("prefsUpdateNotify"));
  again.removeObject("prefsDefaultFormat");
  again.removeObject("prefsUpdateNotify");
  EXPECT_EQ(again.integerForKey("prefsDefaultFormat"), 0);
  EXPECT_TRUE(again.boolForKey("prefsUpdateNotify"));
}

TEST(UserDefaults, PathKeysAndValuesRoundTripThroughTheFile) {
  const QString ini = UserDefaults::standardPath();
  const QStringList keys = {"/home/u/a b/archive.zip", "C:\\dir\\file.zip", "100%/done", "%2F literal",
                            "/home/u/Архив/ファイル.zip", "plain", "a/b\\c%d"};
  {
    UserDefaults d(ini);
    for (int i = 0; i < keys.size(); ++i) d.setObject(keys[i], i + 1);
    d.setUrl("OpenPanelDefaultMacDirKey", QUrl::fromLocalFile("/home/u/Документы"));
    d.setObject("list", QStringList{"a", "b"});
    d.setObject("map", QVariantMap{{"k", "v"}});
  }
  UserDefaults again(ini);
  for (int i = 0; i < keys.size(); ++i) EXPECT_EQ(again.integerForKey(keys[i]), i + 1) << keys[i].toStdString();
  EXPECT_EQ(again.urlForKey("OpenPanelDefaultMacDirKey").toLocalFile(), "/home/u/Документы");
  EXPECT_EQ(again.stringArrayForKey("list"), (QStringList{"a", "b"}));
  EXPECT_EQ(again.dictionaryForKey("map").value("k").toString(), "v");
  // A key holding a "/" is one key, not a group.
  EXPECT_FALSE(again.contains("/home/u/a b"));
}

TEST(UserDefaults, ChangesAreSignalledAndConcurrentUpdatesLoseNothing) {
  UserDefaults d(UserDefaults::standardPath());
  {
    QSignalSpy spy(&d, &UserDefaults::changed);  // a spy is not for several threads: this part only
    d.setObject("k", 1);
    d.removeObject("k");
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), "k");
  }

  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&d, t] {
      for (int i = 0; i < 50; ++i) {
        d.update("names", [&](const QVariant& v) {
          QStringList l = v.toStringList();
          l << QString("%1-%2").arg(t).arg(i);
          return QVariant(l);
        });
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(d.stringArrayForKey("names").size(), 400);
}

namespace {

QByteArray fileText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until the file holds every line, or ten seconds pass.
bool fileComesToHold(const QString& path, const QList<QByteArray>& lines) {
  QDeadlineTimer deadline(10000);
  for (;;) {
    const QByteArray text = fileText(path);
    bool all = true;
    for (const auto& l : lines) all = all && text.contains(l);
    if (all) return true;
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

}  // namespace

TEST(UserDefaults, ChangesReachTheFileThroughTheEventLoopWhileOtherThreadsSetTheEnvironment) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults d(ini);
  // The writing thread must read neither the environment nor the time zone while these change them.
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    for (int i = 0; !stop; ++i) {
      qputenv("QV_SETTINGS_TEST", QByteArray::number(i));
      qputenv("TZ", i % 2 ? "UTC" : "Europe/Paris");
    }
  });
  d.setInteger("alpha", 1);
  d.setObject("beta", "two");
  EXPECT_EQ(d.writesCompleted(), 0u);  // nothing is written before the event loop runs
  ASSERT_TRUE(fileComesToHold(ini, {"alpha=1", "beta=two"})) << fileText(ini).toStdString();
  d.removeObject("beta");
  d.update("alpha", [](const QVariant& v) { return QVariant(v.toInt() + 1); });
  EXPECT_EQ(d.integerForKey("alpha"), 2);  // a read before the write sees the newest value
  ASSERT_TRUE(fileComesToHold(ini, {"alpha=2"}));
  EXPECT_FALSE(fileText(ini).contains("beta"));

  // Changes from other threads while writes run; the last of each reaches the file.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&d, t] {
      for (int i = 0; i < 40; ++i) d.setInteger(QString("t%1").arg(t), i);
    });
  for (int round = 0; round < 100; ++round) {
    d.setInteger("round", round);
    QCoreApplication::processEvents();
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(fileComesToHold(ini, {"t0=39", "t1=39", "t2=39", "t3=39", "round=99"})) << fileText(ini).toStdString();
  stop = true;
  setter.join();
  qunsetenv("QV_SETTINGS_TEST");
  qunsetenv("TZ");
}

TEST(UserDefaults, AReaderOfTheFileSeesEveryWrite) {
  // Writes of the same size in quick succession: a QSettings reader of this process must not take the new
  // file for the one it read before.
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults d(ini);
  for (int round = 0; round < 30; ++round) {
    d.setInteger("value", round % 10);
    d.synchronize();
    QSettings reader(ini, QSettings::IniFormat);
    ASSERT_EQ(reader.value("value").toInt(), round % 10) << round;
  }
}

TEST(UserDefaults, AnotherProgramsWriteIsTakenInWhereThisStoreChangedNothing) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults d(ini);
  d.setObject("mine", "here");
  d.setObject("theirs", "old");
  d.setObject("gone", "soon");
  d.synchronize();
  {
    QSettings other(ini, QSettings::IniFormat);
    other.setValue("theirs", "new");
    other.setValue("added", "by them");
    other.setValue("mine", "overwritten there");
    other.remove("gone");
  }
  d.setObject("mine", "changed here");  // changed here after their write: this store's value holds
  d.synchronize();
  EXPECT_EQ(d.stringForKey("theirs"), "new");
  EXPECT_EQ(d.stringForKey("added"), "by them");
  EXPECT_EQ(d.stringForKey("mine"), "changed here");
  EXPECT_FALSE(d.contains("gone"));
  QSettings reader(ini, QSettings::IniFormat);
  EXPECT_EQ(reader.value("theirs").toString(), "new");
  EXPECT_EQ(reader.value("mine").toString(), "changed here");
}

TEST(UserDefaults, ANewStoreOverTheFileReadsWhatAnotherStillHadToWrite) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults first(ini);
  first.setObject("pending", "yes");  // no event loop has run: not written yet
  UserDefaults second(ini);
  EXPECT_EQ(second.stringForKey("pending"), "yes");
  second.setObject("pending", "changed");
  second.synchronize();
  first.setObject("other", 1);
  first.synchronize();  // takes in the second store's write, as it changed no such key since
  EXPECT_EQ(first.stringForKey("pending"), "changed");
}

TEST(UserDefaults, AnotherProgramsWriteWhileATextIsOnItsWayIsKept) {
  // The other program writes after this store made its text and before the text takes the file's place:
  // the text is dropped and made again over their file, which keeps both changes.
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults d(ini);
  d.setObject("base", 1);
  d.synchronize();
  std::atomic<int> interrupted{0};
  QByteArray theirs = "theirs=written\n";
  d.setBeforeReplace([&] {
    if (interrupted++ > 0) return;
    QFile other(ini + ".other");
    if (other.open(QIODevice::WriteOnly)) other.write(fileText(ini) + theirs);  // one section only
    other.close();
    ::rename(QFile::encodeName(ini + ".other").constData(), QFile::encodeName(ini).constData());
  });
  d.setObject("mine", "too");
  d.synchronize();
  EXPECT_EQ(interrupted.load(), 2);
  EXPECT_EQ(d.stringForKey("theirs"), "written");
  EXPECT_EQ(d.stringForKey("mine"), "too");
  const QByteArray text = fileText(ini);
  EXPECT_TRUE(text.contains("theirs=written") && text.contains("mine=too")) << text.toStdString();

  // The same through the event loop, with no synchronize.
  theirs = "again=theirs\n";
  interrupted = 0;
  d.setObject("later", "also");
  ASSERT_TRUE(fileComesToHold(ini, {"theirs=written", "mine=too", "later=also", "again=theirs"}))
      << fileText(ini).toStdString();
  EXPECT_EQ(interrupted.load(), 2);
  d.setBeforeReplace(nullptr);
}

TEST(UserDefaults, AChangeJustBeforeTheStoreGoesIsWritten) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  for (int round = 0; round < 20; ++round) {
    {
      UserDefaults d(ini);
      d.setInteger("round", round);
      if (round % 2) QCoreApplication::processEvents();  // a write on its way when the store goes
    }
    EXPECT_TRUE(fileText(ini).contains(QString("round=%1").arg(round).toUtf8())) << round;
  }
}

namespace {

// What is at the path, as a file's bytes or what else it is, to see that nothing changed it.
QByteArray whatIsAt(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "nothing";
  if (S_ISLNK(st.st_mode)) return "link to " + QFile::encodeName(QFile::symLinkTarget(path));
  if (!S_ISREG(st.st_mode)) return "mode " + QByteArray::number(st.st_mode & S_IFMT, 8);
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? "file " + f.readAll() : "unopened file";
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// A settings file that cannot be read leaves the store on its defaults, in memory: it says why, takes
// changes without writing them, and the file stays as it was.
TEST(UserDefaults, AnUnreadableFileIsNeverWrittenOver) {
  const QByteArray recent = "[General]\nRecentBackupFiles=/home/u/a.qjf, /home/u/b.qjf\nprefsDefaultFormat=1\n";
  pid_t holder = 0;
  const struct {
    const char* name;
    std::function<void(const QString& ini)> make;
    const char* why;
  } cases[] = {
      {"a folder", [](const QString& ini) { QDir().mkpath(ini); }, "is a folder, not a file"},
      {"a named pipe", [](const QString& ini) { ::mkfifo(QFile::encodeName(ini).constData(), 0600); },
       "is a named pipe, not a file"},
      {"too large",
       [&](const QString& ini) { writeBytes(ini, recent + "pad=" + QByteArray(33 << 20, 'x') + "\n"); },
       "is too large to read (over 32 MB)"},
      {"a format error", [&](const QString& ini) { writeBytes(ini, recent + "a line that is no setting\n"); },
       "is not in the settings format"},
      {"a link to nothing", [](const QString& ini) { QFile::link(ini + ".gone", ini); },
       "is a link to a file that doesn't exist"},
      {"another writer's lock",
       [&](const QString& ini) {
         writeBytes(ini, recent);
         holder = ::fork();
         if (holder == 0) {
           ::pause();
           ::_exit(0);
         }
         writeBytes(ini + ".lock", QByteArray::number(holder) + "\nother\n" + QSysInfo::machineHostName().toUtf8() + "\n");
       },
       "is being written by another program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString ini = qvtest::TestRoot() + "/" + c.name + "/Quova.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
    c.make(ini);
    const QByteArray before = whatIsAt(ini);
    {
      UserDefaults d(ini);
      d.registerDefaults({{"prefsDefaultFormat", 0}});
      EXPECT_TRUE(d.readFailure().startsWith("The settings file \"" + ini + "\" " + c.why))
          << d.readFailure().toStdString();
      EXPECT_EQ(d.integerForKey("prefsDefaultFormat"), 0);  // the default, not a part of the file
      d.setObject("RecentBackupFiles", QStringList{"/home/u/c.qjf"});
      EXPECT_EQ(d.stringArrayForKey("RecentBackupFiles"), QStringList{"/home/u/c.qjf"});  // kept in memory
      QCoreApplication::processEvents();
      d.synchronize();
      EXPECT_EQ(d.writesCompleted(), 0u);
    }
    EXPECT_EQ(whatIsAt(ini), before);
    const QStringList beside = QDir(QFileInfo(ini).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : beside) EXPECT_FALSE(name.contains(".save-")) << name.toStdString();
  }
  if (holder > 0) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
}

// A lock file whose process is gone is stale, and the file is read and written as usual.
TEST(UserDefaults, AStaleLockIsNoReasonNotToRead) {
  const QString ini = qvtest::TestRoot() + "/stale/Quova.ini";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(ini).path()));
  writeBytes(ini, "[General]\nkept=1\n");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  writeBytes(ini + ".lock", QByteArray::number(gone) + "\nother\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  UserDefaults d(ini);
  EXPECT_TRUE(d.readFailure().isEmpty()) << d.readFailure().toStdString();
  EXPECT_EQ(d.integerForKey("kept"), 1);
  d.setObject("added", 2);
  d.synchronize();
  EXPECT_TRUE(fileText(ini).contains("added=2"));
}

// A file broken by another program after the store read it is not written over either: the store keeps
// what it had, with its later changes, in memory, and tells once.
TEST(UserDefaults, AFileThatBreaksLaterIsNotWrittenOverAndTheStoreTells) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  UserDefaults d(ini);
  QSignalSpy failed(&d, &UserDefaults::readFailed);
  d.setObject("RecentBackupFiles", QStringList{"/home/u/a.qjf"});
  d.synchronize();
  ASSERT_TRUE(d.readFailure().isEmpty());
  const QByteArray broken = "[General]\nRecentBackupFiles=/home/u/a.qjf\nbroken line\n";
  {
    QFile other(ini + ".other");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(broken);
  }
  ::rename(QFile::encodeName(ini + ".other").constData(), QFile::encodeName(ini).constData());
  d.setObject("prefsDefaultFormat", 2);
  d.synchronize();
  d.setObject("prefsDefaultFormat", 1);
  d.synchronize();
  EXPECT_EQ(fileText(ini), broken);
  EXPECT_TRUE(d.readFailure().contains("is not in the settings format")) << d.readFailure().toStdString();
  EXPECT_EQ(d.integerForKey("prefsDefaultFormat"), 1);
  EXPECT_EQ(d.stringArrayForKey("RecentBackupFiles"), QStringList{"/home/u/a.qjf"});
  QCoreApplication::processEvents();
  EXPECT_EQ(failed.size(), 1);
}

// User defaults: the registered layer is read but never written, a user value hides it and deleting the
// value brings it back, path keys survive the INI file, URLs are kept as text, the change signal, and the
// save: changes reach the file through the event loop from the writing thread, even while other threads set
// the environment, readers see every write, another program's write is taken in, nothing is lost at the end.
#include <gtest/gtest.h>

#include <stdio.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/UserDefaults.h"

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

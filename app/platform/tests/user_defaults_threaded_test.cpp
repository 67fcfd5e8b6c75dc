// User defaults: the registered layer is read but never written, a user value hides it and deleting the
// value brings it back, path keys survive the INI file, URLs are kept as text, the change signal, and
// changes that reach the file from the store's saving thread, never from the main thread's event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <set>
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

// Runs the main thread's event loop until the file holds every line, or ten seconds pass.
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

TEST(UserDefaults, ChangesReachTheFileFromTheSavingThreadWithoutSynchronize) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  std::mutex m;
  std::set<std::thread::id> writers;
  UserDefaults d(ini);
  d.setSaveObserver([&] {
    std::lock_guard lock(m);
    writers.insert(std::this_thread::get_id());
  });

  // Main-thread changes, with the event loop running: the file is written, and not by the main thread.
  d.setInteger("alpha", 1);
  d.setObject("beta", "two");
  ASSERT_TRUE(fileComesToHold(ini, {"alpha=1", "beta=two"})) << fileText(ini).toStdString();
  d.removeObject("beta");
  d.update("alpha", [](const QVariant& v) { return QVariant(v.toInt() + 1); });
  ASSERT_TRUE(fileComesToHold(ini, {"alpha=2"}));
  EXPECT_FALSE(fileText(ini).contains("beta"));
  {
    std::lock_guard lock(m);
    ASSERT_FALSE(writers.empty());
    EXPECT_EQ(writers.count(std::this_thread::get_id()), 0u);
  }

  // Changes from other threads while saves run; each one reaches the file.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&d, t] {
      for (int i = 0; i < 40; ++i) d.setInteger(QString("t%1").arg(t), i);
    });
  for (auto& th : threads) th.join();
  ASSERT_TRUE(fileComesToHold(ini, {"t0=39", "t1=39", "t2=39", "t3=39"})) << fileText(ini).toStdString();

  // synchronize() writes at once on the calling thread.
  d.setInteger("gamma", 3);
  d.synchronize();
  EXPECT_TRUE(fileText(ini).contains("gamma=3"));
  std::lock_guard lock(m);
  EXPECT_EQ(writers.count(std::this_thread::get_id()), 1u);
}

TEST(UserDefaults, AChangeJustBeforeTheStoreGoesIsWritten) {
  const QString ini = UserDefaults::standardPath();
  QFile::remove(ini);
  for (int round = 0; round < 20; ++round) {
    {
      UserDefaults d(ini);
      d.setInteger("round", round);
    }
    EXPECT_TRUE(fileText(ini).contains(QString("round=%1").arg(round).toUtf8())) << round;
  }
}

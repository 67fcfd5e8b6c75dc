// User defaults: the registered layer is read but never written, a user value hides it and deleting the
// value brings it back, path keys survive the INI file, URLs are kept as text, and the change signal.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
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

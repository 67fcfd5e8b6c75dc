// Recent-file records added from eight threads at once: none is lost, as the dictionary is read,
// changed and written under one lock.
#include <gtest/gtest.h>

#include <QFile>
#include <thread>
#include <vector>

#include "base/shell/QXSandboxFileAccess.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

// Creates 320 empty files, lets eight threads register 40 of them each through the one shared
// access object, joins them and reads the stored dictionary back. Thread and index are both part
// of the file name, so no two additions share a key and a lost write shows as a smaller count.
TEST(FileAccessThreads, EightThreadsAddingRecentRecordsLoseNone) {
  UserDefaults::setStandard(nullptr);
  constexpr int kThreads = 8, kFiles = 40;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kFiles; ++i) {
      QFile f(QString("%1/f-%2-%3").arg(qvtest::TestRoot()).arg(t).arg(i));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kFiles; ++i)
        QXSandboxFileAccess::shareInstance().addSecurityBookmark(
            QUrl::fromLocalFile(QString("%1/f-%2-%3").arg(qvtest::TestRoot()).arg(t).arg(i)));
    });
  for (auto& th : threads) th.join();
  const QVariantMap all = UserDefaults::standard().dictionaryForKey("MRUBookmarks");
  EXPECT_EQ(all.size(), kThreads * kFiles);
  // The key is the plain local path, so a record stored under another file's key fails here even
  // when the count is right.
  for (auto it = all.begin(); it != all.end(); ++it)
    EXPECT_EQ(QXSandboxFileAccess::resolve(it.value().toMap()).url.toLocalFile(), it.key());
  UserDefaults::setStandard(nullptr);
}

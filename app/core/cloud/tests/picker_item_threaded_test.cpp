// Picker items across threads, as the transfers use them: items made on a service's thread by a
// listing, read and copied on other threads (their one node asked for by several at once) while the
// main thread lists the folder again and replaces its cached children, and the last handles of the
// replaced items let go on those threads.
#include <gtest/gtest.h>

#include <QObject>
#include <atomic>
#include <thread>

#include "core/cloud/QXPickerItem.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

TEST(PickerItemThreads, ItemsAreReadAndReleasedOnOtherThreadsWhileTheFolderListsAgain) {
  const QString account = qvtest::TestRoot() + "/threads";
  for (int i = 0; i < 120; ++i) qvcloud::Touch(account + QString("/f%1.txt").arg(i, 3, 10, QChar('0')));
  for (int i = 0; i < 8; ++i) QDir().mkpath(account + QString("/d%1").arg(i));
  auto service = qvcloud::LocalAccount(account);
  const PickerItemRef root = PickerItemRef::initWithCloudService(service);
  int told = 0;
  QObject::connect(root.object(), &QXPickerItem::childrenChanged, [&] { ++told; });

  for (int round = 0; round < 4; ++round) {
    QList<PickerItemRef> listed;
    bool done = false;
    root.reloadChildren([&](QList<PickerItemRef> children, QString) {
      listed = std::move(children);
      done = true;
    });
    ASSERT_TRUE(qvcloud::WaitFor([&] { return done; }));
    ASSERT_EQ(listed.size(), 128);

    // Readers own the only handles beside the cache; the next listing drops the cache's.
    std::atomic<int> nodes{0}, files{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
      readers.emplace_back([items = listed, t, &nodes, &files]() mutable {
        for (int i = t % 2; i < items.size(); i += 2) {
          const PickerItemRef copy = items[i];
          if (copy.innerItem() && copy.innerItem() == items[i].innerItem()) ++nodes;
          if (copy.isLeaf() && !copy.name().isEmpty() && !copy.entryId().isEmpty()) ++files;
        }
        items.clear();
      });
    listed.clear();
    bool again = false;
    root.reloadChildren([&](QList<PickerItemRef>, QString) { again = true; });
    ASSERT_TRUE(qvcloud::WaitFor([&] { return again; }));
    for (auto& r : readers) r.join();
    EXPECT_EQ(nodes.load(), 2 * 128);
    EXPECT_EQ(files.load(), 2 * 120);
  }
  EXPECT_EQ(told, 8);
  ASSERT_TRUE(root.children());
  EXPECT_EQ(root.children()->size(), 128);
}

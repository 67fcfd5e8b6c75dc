// The recent cloud files store over the user defaults: the record's form both ways, and changes from
// many threads (the tree's renames, the application's writes) that all survive under its one lock.
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>
#include <thread>

#include "core/cloud/RecentCloudFilesStore.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

namespace {

// Both tests work on the shared store while a UserDefaults of their own stands in as the standard
// one, so records never carry over between them. The first test follows one record through load,
// save and a rename made by the tree, reading the defaults directly after each change. The second
// mixes the store's two ways of changing the list from several threads and counts what is left.
class RecentStore : public ::testing::Test {
 protected:
  void SetUp() override { UserDefaults::setStandard(std::make_unique<UserDefaults>(QString())); }
  void TearDown() override {
    // One test installs the store for the tree, so the tree is detached before the defaults behind
    // it go away.
    Treeloom::SetRecentCloudFilesStore(nullptr);
    UserDefaults::setStandard(nullptr);
  }
};

TEST_F(RecentStore, ReadsAndWritesTheDefaultsForm) {
  auto store = RecentCloudFilesStore::shared();
  store->setRecords({QVariantMap{{"id1", QStringList{"Dropbox", "file:///c/a.zip", "ann", "NewDownload", "p1"}}},
                     QVariant("not a record")});
  auto list = store->Load();
  // Two entries were stored; the plain string is no record and is skipped, not loaded as an empty
  // one.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].entryId, "id1");
  EXPECT_EQ(list[0].values, (std::vector<std::string>{"Dropbox", "file:///c/a.zip", "ann", "NewDownload", "p1"}));
  list[0].entryId = "id2";
  store->Save(list);
  const QVariantList stored = UserDefaults::standard().arrayForKey("kRecentCloudFilesArray");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].toMap().firstKey(), "id2");
  EXPECT_EQ(stored[0].toMap().first().toStringList().value(4), "p1");

  // Installed, the tree's rename bookkeeping changes the defaults themselves.
  RecentCloudFilesStore::install();
  // The old identifier id2 is not passed: the record is found from the other arguments and takes
  // id3 as its key.
  EXPECT_TRUE(Treeloom::UpdateRecentCloudFilesAfterRename("a.zip", "b.zip", "id3", "p1"));
  EXPECT_EQ(UserDefaults::standard().arrayForKey("kRecentCloudFilesArray")[0].toMap().firstKey(), "id3");
}

TEST_F(RecentStore, ChangesFromManyThreadsAllSurvive) {
  auto store = RecentCloudFilesStore::shared();
  store->setRecords({});
  constexpr int kThreads = 8, kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Of the 25 turns in a thread, 12 go through Update and 13 through changeRecords, so both
        // must hold the same lock.
        if (i % 2)
          store->Update([&](std::vector<Treeloom::RecentCloudFile>& list) {
            list.push_back({"t" + std::to_string(t) + "-" + std::to_string(i), {"Dropbox", "u", "a", "NewDownload", "p"}});
            return true;
          });
        else
          store->changeRecords([&](QVariantList& list) {
            list << QVariantMap{{QString("t%1-%2").arg(t).arg(i), QStringList{"Dropbox", "u", "a", "NewDownload", "p"}}};
          });
      }
    });
  for (auto& th : threads) th.join();
  // 8 times 25 makes 200; a change that overwrote another thread's would leave fewer.
  EXPECT_EQ(store->records().size(), kThreads * kEach);
}

}  // namespace
